// tarsil-headless end to end: a statement file run on a new undated work, its output lines
// and its exit code.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ToolRun {
  std::string output;
  int exitCode = -1;
};

ToolRun runTool(const std::string& arguments) {
  ToolRun run;
  const std::string command = std::string(TARSIL_HEADLESS) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string writeStatements(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(HeadlessTool, RunsAStatementFileEndToEnd) {
  const ToolRun run = runTool("--undated 8 " + std::string(TARSIL_SOURCE_DIR) +
                              "/tests/headless_tool/scenario.txt");
  EXPECT_EQ(run.output,
            "MSG Resultado:   15.0000 \n"
            "MSG Proceso cancelado: Número inadecuado de paréntesis\n");
  EXPECT_EQ(run.exitCode, 1) << "a failing statement fails the run";
}

TEST(HeadlessTool, FailedRunExitsWithOne) {
  const ToolRun run = runTool(writeStatements("fails.txt", "XY = 1\nCAL 1\n"));
  EXPECT_EQ(run.output, "MSG Proceso Cancelado: Funciones o parámetros no válidos: \n (XY)\n");
  EXPECT_EQ(run.exitCode, 1);
}

TEST(HeadlessTool, UsageErrors) {
  EXPECT_EQ(runTool("").exitCode, 2);
  EXPECT_EQ(runTool("--undated 0 x.txt").exitCode, 2);
  EXPECT_EQ(runTool("--undated 5 --work a.tr2 x.txt").exitCode, 2);
  EXPECT_EQ(runTool("--undated 5 /nonexistent/statements.txt").exitCode, 2);
}

TEST(HeadlessTool, SavesAndOpensWorkFiles) {
  const std::string saved = testing::TempDir() + "headless_saved.TR2";
  std::remove(saved.c_str());
  const ToolRun save = runTool("--undated 4 --save " + saved + " " +
                               writeStatements("save.txt", "SER X = 3\nESC K = 7\n"));
  const ToolRun open =
      runTool("--work " + saved + " " + writeStatements("open.txt", "CAL X + K\n"));
  EXPECT_EQ(save.exitCode, 0);
  EXPECT_EQ(open.output, "MSG Resultado:   10.0000 \n");
  EXPECT_EQ(open.exitCode, 0);
}

// The tool's save is the work save: another user's link in a folder anyone may write with the
// sticky bit is not followed, and the file it names stays.
TEST(HeadlessTool, ASaveFollowsNoOtherUsersLinkInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / "headless_shared";
  fs::remove_all(folder);
  fs::create_directories(folder / "compartida");
  chmod((folder / "compartida").c_str(), 01777);
  const std::string victim = (folder / "tesis.TR2").string();
  std::ofstream(victim) << "mi tesis";
  const std::string link = (folder / "compartida" / "t.TR2").string();
  fs::create_symlink(victim, link);
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  const ToolRun save = runTool("--undated 4 --save " + link + " " +
                               writeStatements("planted.txt", "SER X = 3\n"));
  EXPECT_EQ(save.output,
            "MSG Acceso a ficheros de trabajo: "
            "El enlace es de otro usuario y la carpeta no permite seguirlo: " + link + "\n");
  EXPECT_NE(save.exitCode, 0);
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mi tesis");
  fs::remove_all(folder);
}

// A regression answers its question Yes and prints the report window's lines, or No.
TEST(HeadlessTool, PrintsTheReportOrAnswersNo) {
  const std::string statements = writeStatements(
      "mc.txt", "SER X = TEND(1, 1)\nSER Y = 2 + 3 * X + (X - 2 * (X / 2 - 0.5))\nMC Y 1 X\n");
  const ToolRun yes = runTool("--undated 12 " + statements);
  EXPECT_EQ(yes.output.rfind("MSG Aviso: ¿Desea ver la regresion?\nREPORT: Variable Dep.: Y", 0),
            0u)
      << yes.output;
  EXPECT_NE(yes.output.find("REPORT: Regresores   : 1,X"), std::string::npos);
  EXPECT_EQ(yes.exitCode, 0);
  const ToolRun no = runTool("--no --undated 12 " + statements);
  EXPECT_EQ(no.output, "MSG Aviso: ¿Desea ver la regresion?\n");
  EXPECT_EQ(no.exitCode, 0);
}

// A run that stops says why: a statement whose procedure is not in this build stops the run
// at the "No ensamblada" box, which the output shows with its id, caption and text.
TEST(HeadlessTool, ARunThatStopsSaysWhy) {
  for (const char* statement : {"CHN IR 1", "GRAF X", "HIST X"}) {
    const ToolRun run = runTool(
        "--no --undated 12 " +
        writeStatements("stops.txt", "SER X = TEND\n" + std::string(statement) + "\n"));
    if (run.exitCode == 0) continue;  // built: nothing stopped
    EXPECT_EQ(run.exitCode, 1) << statement;
    const std::size_t lastLine = run.output.rfind('\n', run.output.size() - 2);
    const std::string last = run.output.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    EXPECT_TRUE(last.rfind("MSG ", 0) == 0 || last == "DIALOG 1125 Opción del menú: No ensamblada\n")
        << statement << ":\n" << run.output;
  }
}

}  // namespace

// An ASCII data file goes through the real import: codes in the first record, a work of as
// many observations as data records.
TEST(HeadlessTool, ImportsAnAsciiDataFile) {
  const std::string data = writeStatements("data.csv", "X,Y\r\n1,5\r\n2,7\r\n3,9.5\r\n");
  const ToolRun run = runTool("--ascii " + data + " " +
                              writeStatements("sum.txt", "CAL SUMSER(Y) + X(2)\n"));
  EXPECT_EQ(run.output, "MSG Resultado:   24.5000 \n") << "5 + 7 + 9.5, and the third X";
  EXPECT_EQ(runTool("--ascii /nonexistent/data.csv x.txt").exitCode, 2);
  EXPECT_EQ(runTool("--ascii " + data + " --work a.tr2 x.txt").exitCode, 2);
}

TEST(HeadlessTool, PrintsTheRestrictionResultLines) {
  const ToolRun run = runTool(writeStatements(
      "restriction.txt",
      "SER X = TEND(1, 1)\nSER Y = 2 + 3 * X + POT(-1, X)\nMC Y 1 X\n"
      "CHN IR 1\nCHN MR 1  BETA(2) = 3\nCHN FR 1\n"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("REPORT:   BETA(2)=3\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("REPORT:  Estadístico F(  1, 98) :"), std::string::npos)
      << run.output;
}

namespace {

// A folder of this process's own under TMPDIR, removed at the end of the test.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/tarsil-headless-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  bool made() const { return !path_.empty(); }

 private:
  std::string path_;
};

// The lines of the output that begin with `prefix`.
std::string linesStarting(const std::string& output, const std::string& prefix) {
  std::string lines;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = std::min(output.find('\n', at), output.size());
    const std::string line = output.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines += line + "\n";
    at = end + 1;
  }
  return lines;
}

}  // namespace

// With --runs each part of the file runs as its own press of "Procesar" on the same work. A
// regression that failed in one run leaves the test of the next run reading the last one
// that succeeded, as if the failure had not happened.
TEST(HeadlessTool, RunsInTurnAndAFailedRegressionLeavesTheLastOne) {
  TemporaryFolder folder;
  ASSERT_TRUE(folder.made());
  std::string data = "Y,X,Z\n";
  for (int t = 0; t < 40; ++t) {
    const double x = 1 + t + 0.3 * std::sin(0.5 * t);
    const double z = 5 + 4 * std::cos(1.3 * t);
    const double noise = std::sin(1.7 * t) + 0.5 * std::cos(0.9 * t * t);
    const double y = 2 + 0.5 * x + 0.3 * z + noise * x / 10;
    data += std::to_string(y) + "," + std::to_string(x) + "," + std::to_string(z) + "\n";
  }
  const std::string ascii = "--ascii " + folder.file("data.csv", data) + " --runs ";
  const ToolRun alone =
      runTool(ascii + folder.file("alone.txt", "VSR NO\nMC Y 1 X Z\n----\nCWH PC\nCWA\n"));
  const ToolRun afterFailure = runTool(
      ascii + folder.file("after.txt",
                          "VSR NO\nMC Y 1 X Z\n----\nMC (CH) X 1 X\n----\nCWH PC\nCWA\n"));
  EXPECT_EQ(alone.exitCode, 0) << alone.output;
  EXPECT_EQ(afterFailure.exitCode, 1) << "the second run failed";
  EXPECT_EQ(linesStarting(afterFailure.output, "MSG"),
            "MSG Proceso cancelado: Matriz singular. Pto 402\n");
  EXPECT_NE(linesStarting(alone.output, "REPORT: Estadístico Chi-cuadrado"), "");
  EXPECT_EQ(linesStarting(afterFailure.output, "REPORT"), linesStarting(alone.output, "REPORT"));
  EXPECT_EQ(linesStarting(afterFailure.output, "RUN"), "RUN 2\nRUN 3\n");
}

// Residuals that are all 0 (a constant dependent, a regressor equal to the dependent): the
// log-likelihood takes the logarithm of a zero sum and White's n R² divides 0 by 0, so none of
// them is a number; "Indef." is shown, never a confident value.
TEST(HeadlessTool, PerfectFitsShowTheirUnboundedStatisticsUndefined) {
  const ToolRun run = runTool(
      "--undated 12 " + writeStatements("perfect.txt",
                                        "SER X = TEND(1, 1)\nSER K = X * 0 + 5\nMC K 1 X\nCWH\n"
                                        "MC X 1 X\nCWH\n"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string undefinedFit =
      "REPORT: Logaritmo de Verosim. :    Indef.  Criterio AIC         :    Indef.\n";
  EXPECT_EQ(linesStarting(run.output, "REPORT: Logaritmo"), undefinedFit + undefinedFit);
  const std::string undefinedWhite =
      "REPORT: Estadístico Chi-cuadrado ( 2):  Indef. Prob > Chi-cuadrado : Indef.\n";
  EXPECT_EQ(linesStarting(run.output, "REPORT: Estadístico Chi"), undefinedWhite + undefinedWhite);
}

// A typed MGD reports the regression it ran (11 observations, 9 degrees of freedom after the
// lag) and no numerator it never ran; a typed MGN leaves nothing that narrows a later sample.
TEST(HeadlessTool, TypedSubSampleStatementsReportTheirOwnRegression) {
  const ToolRun run = runTool(
      "--undated 12 " +
      writeStatements("typed.txt",
                      "SER X = TEND(1, 1)\nSER Y = X * X - 3 * X\nVSR NO\nMC Y 1 X(-1)\n"
                      "MGD Y 1 X(-1)\nMGN Y 1 X\nCAL SUMSER(Y * 0 + 1)\n"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(linesStarting(run.output, "REPORT: SCR denominador").find("Número de observaciones:  11 "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(linesStarting(run.output, "REPORT: Estadístico F"),
            "REPORT: Estadístico F(Indef.,  9):    Indef.  Prob > F             :    Indef. \n");
  EXPECT_NE(run.output.find("MSG Resultado:   12.0000 \n"), std::string::npos) << run.output;
}

// Typed MGN and MGD statements run over the sample MUEST sets, not over the last regression's
// (tests/fixtures/estimation/changed.csv):
//   scr <- function(m) sum(resid(m)^2)
//   n1 <- lm(Y ~ X + Z, d[1:12, ]); d2 <- lm(Y ~ X + Z, d[19:30, ])
//   f <- (scr(n1) / 9) / (scr(d2) / 9) = 0.4044; pf(f, 9, 9, lower.tail = FALSE) = 0.9032
//   scr(n1) = 38.6714, scr(d2) = 95.6158
TEST(HeadlessTool, TypedSubSampleStatementsRunOverTheSampleInForce) {
  const ToolRun run = runTool(
      "--ascii " + std::string(TARSIL_SOURCE_DIR) + "/tests/fixtures/estimation/changed.csv " +
      writeStatements("typed_sample.txt",
                      "VSR NO\nMC Y 1 X Z\nMUEST 1 12\nMGN Y 1 X Z\nMUEST 19 30\n"
                      "MGD Y 1 X Z\n"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(linesStarting(run.output, "REPORT: SCR"),
            "REPORT: SCR denominador :    95.6158      Número de observaciones:  12 \n"
            "REPORT: SCR numerador   :    38.6714      Número de observaciones:  12 \n");
  EXPECT_EQ(linesStarting(run.output, "REPORT: Estadístico F"),
            "REPORT: Estadístico F(  9,  9):    0.4044  Prob > F             :    0.9032 \n");
}

// Typed MGD statements after a Goldfeld-Quandt test on tests/fixtures/estimation/changed.csv:
// the first has no numerator, the second compares itself with the typed MGN before it, each
// with its own degrees of freedom (Y on 1 and X: 28) and neither under the test's ordering.
//   d <- read.csv("changed.csv"); s1 <- sum(resid(lm(Y ~ X + Z, d))^2) = 201.1768
//   s0 <- sum(resid(lm(Y ~ X, d))^2) = 265.6821; f <- (s1 / 27) / (s0 / 28) = 0.7853
//   pf(f, 27, 28, lower.tail = FALSE) = 0.7338
TEST(HeadlessTool, TypedDenominatorsReportTheirOwnFreedomAndNoOrdering) {
  const ToolRun run = runTool(
      "--ascii " + std::string(TARSIL_SOURCE_DIR) + "/tests/fixtures/estimation/changed.csv " +
      writeStatements("typed_gq.txt",
                      "VSR NO\nMC Y 1 X Z\nCGQ ( LOG(X) ) 1 10 21 30\nMGD Y 1 X\n"
                      "MGN Y 1 X Z\nMGD Y 1 X\n"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(linesStarting(run.output, "REPORT: Variable de ordenación"),
            "REPORT: Variable de ordenación :  LOG(X)                                \n"
            "REPORT: Variable de ordenación :                                        \n"
            "REPORT: Variable de ordenación :                                        \n");
  const std::string numerators = linesStarting(run.output, "REPORT: SCR numerador");
  EXPECT_EQ(numerators.substr(numerators.find('\n') + 1),
            "REPORT: SCR numerador   :     Indef.      Número de observaciones: Indef. \n"
            "REPORT: SCR numerador   :   201.1768      Número de observaciones:  30 \n");
  const std::string fLines = linesStarting(run.output, "REPORT: Estadístico F");
  EXPECT_EQ(fLines.substr(fLines.find('\n') + 1),
            "REPORT: Estadístico F(Indef., 28):    Indef.  Prob > F             :    Indef. \n"
            "REPORT: Estadístico F( 27, 28):    0.7853  Prob > F             :    0.7338 \n");
}

// What is not a regular file within the limit, or fails to be read, is refused before anything
// runs: exit 2, a message naming the cause, nothing saved. A pipe does not hold the open (the
// run is bounded by `timeout`, which would end it with 124), and a device or a large file is
// refused before it is read.
TEST(HeadlessTool, RefusesAStatementFileItCannotReadWhole) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / "headless_unreadable";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string fifo = (folder / "fifo.txt").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = (folder / "sparse.txt").string();
  {
    std::ofstream(sparse) << "SER X = 1\n";
    fs::resize_file(sparse, (std::uintmax_t{64} << 20) + 1);
  }
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {fifo, fifo + " is not a regular file"},
      {folder.string(), folder.string() + " is not a regular file"},
      {"/dev/zero", "/dev/zero is not a regular file"},
      {sparse, sparse + " is larger than 64 MiB"},
      // A regular file whose first read fails with an input/output error.
      {"/proc/self/mem", "cannot read /proc/self/mem: Input/output error"},
  };
  const std::string saved = (folder / "saved.TR2").string();
  for (const Case& c : cases) {
    const std::string command = "timeout 20 " + std::string(TARSIL_HEADLESS) +
                                " --undated 4 --save " + saved + " " + c.path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << c.path;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.path;
    EXPECT_EQ(output.substr(0, output.find('\n')), "tarsil-headless: " + c.message);
    EXPECT_NE(output.find("STATEMENTS.TXT: a regular file of at most 64 MiB"), std::string::npos);
    EXPECT_EQ(output.find("MSG"), std::string::npos) << "nothing ran: " << output;
    EXPECT_FALSE(fs::exists(saved)) << c.path;
  }
  fs::remove_all(folder);
}
