// tarsil-headless: runs a statement file on a work with the headless platform and prints every
// message box and result-window line. A test tool, not a user feature.
//
//   tarsil-headless [--undated N] [--ascii DATA.CSV | --work FILE.TR2] [--save OUT.TR2] [--no]
//                   [--runs] STATEMENTS.TXT
//
// --ascii imports an ASCII data file into a new undated work as the import command does: cells
// cut by commas, the first record holding the series codes. The work has N observations, or
// as many as the file has records.
//
// --runs splits the statement file at every line that holds only "----": each part runs on its
// own, one after the other on the same work, as separate presses of "Procesar" do.
//
// Output: "MSG <caption>: <text>" per message box, "DIALOG <id> <caption>: <texts>" per
// dialog (its static texts, " / " between them; a dialog is closed as Cancel does), "REPORT:
// <text>" per line of a result window (a report, a table, the result of a test of linear
// restrictions), in the order they appear. Exit 0 when the run completed, 1 when it failed
// (statementRunFailed), 2 for a usage or file error.
//
// The statement file must be a regular file of at most 64 MiB, read whole before anything
// runs: a pipe, a device or a folder, a larger file or one the system fails to read is
// refused with exit 2, nothing run and nothing saved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

#include "KOVRAD44/text_encoding.h"
#include "KOVRAD44/work_file_library.h"
#include "shell/app/text_files.h"
#include "shell/ascii/ascii_import.h"
#include "estimation/restriction_test.h"
#include "reports/post_estimation_tables.h"
#include "reports/report_lines.h"
#include "reports/result_window.h"
#include "shell/menu/menu_services.h"

namespace tarsil {
namespace {

constexpr int kUsageError = 2;
// Far above any statement file a test writes; keeps a wrong argument from filling the memory.
constexpr std::size_t kMaxStatementFileBytes = std::size_t{64} << 20;

struct Options {
  int undated = 0;
  std::string workFile;
  std::string asciiFile;
  std::string saveFile;
  bool answerNo = false;
  bool separateRuns = false;
  std::string statementsFile;
};

int usage(const std::string& problem) {
  std::cerr << "tarsil-headless: " << problem << "\n"
            << "usage: tarsil-headless [--undated N] [--ascii DATA.CSV | --work FILE.TR2] "
               "[--save OUT.TR2] [--no] [--runs] STATEMENTS.TXT\n"
            << "STATEMENTS.TXT: a regular file of at most 64 MiB\n";
  return kUsageError;
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& problem) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        problem = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (arg == "--undated") {
      const auto text = value("--undated");
      if (!text) return std::nullopt;
      char* end = nullptr;
      const long n = std::strtol(text->c_str(), &end, 10);
      if (end == text->c_str() || *end != '\0' || n < 1 || n > kMaxObservations) {
        problem = "--undated takes a number of observations from 1 to 4000";
        return std::nullopt;
      }
      options.undated = static_cast<int>(n);
    } else if (arg == "--work") {
      const auto text = value("--work");
      if (!text) return std::nullopt;
      options.workFile = *text;
    } else if (arg == "--ascii") {
      const auto text = value("--ascii");
      if (!text) return std::nullopt;
      options.asciiFile = *text;
    } else if (arg == "--save") {
      const auto text = value("--save");
      if (!text) return std::nullopt;
      options.saveFile = *text;
    } else if (arg == "--no") {
      options.answerNo = true;
    } else if (arg == "--runs") {
      options.separateRuns = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      problem = "unknown option " + arg;
      return std::nullopt;
    } else if (options.statementsFile.empty()) {
      options.statementsFile = arg;
    } else {
      problem = "only one statement file";
      return std::nullopt;
    }
  }
  if (options.statementsFile.empty()) {
    problem = "no statement file";
    return std::nullopt;
  }
  if (options.undated != 0 && !options.workFile.empty()) {
    problem = "--undated and --work exclude each other";
    return std::nullopt;
  }
  if (!options.asciiFile.empty() && !options.workFile.empty()) {
    problem = "--ascii and --work exclude each other";
    return std::nullopt;
  }
  if (options.undated == 0 && options.workFile.empty() && options.asciiFile.empty())
    options.undated = 100;
  return options;
}

// Prints the message boxes recorded since the last call.
class Printer {
 public:
  explicit Printer(HeadlessPlatform& platform) : platform_(platform) {}
  // A dialog as the user sees it: id, caption and the texts of its statics.
  void printDialog(HeadlessDialog& dialog) {
    flushMessages();
    std::string texts;
    for (const ControlTemplate& control : dialog.dialogTemplate().controls) {
      if (control.kind != ControlKind::kStatic) continue;
      std::string text = control.id != kIdStatic ? dialog.text(control.id) : control.text;
      for (char& c : text)
        if (c == '\n') c = ' ';
      if (text.empty()) continue;
      if (!texts.empty()) texts += " / ";
      texts += text;
    }
    std::cout << "DIALOG " << dialog.templateId() << " " << dialog.caption() << ": " << texts
              << "\n";
  }
  // Also lets go of what the platform recorded and the tool has no further use for (the
  // printed messages, the cursor changes, the closed windows), so that a long loop of
  // statements keeps the tool's memory flat.
  void flushMessages() {
    for (const MessageRecord& m : platform_.messages) {
      std::cout << "MSG " << m.caption << ": " << m.text << "\n";
    }
    platform_.messages.clear();
    platform_.cursors.clear();
    platform_.modalWindows.clear();
  }

 private:
  HeadlessPlatform& platform_;
};

// The whole statement file, or nothing with `problem` set. Opened without waiting, so that a
// pipe cannot hold the open, and looked at before it is read: only a regular file within the
// limit is read, and a failed read refuses the whole file.
std::optional<std::string> readStatementFile(const std::string& path, std::string& problem) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info;
  if (fstat(fd, &info) != 0) {
    problem = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = path + " is not a regular file";
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    problem = path + " is larger than 64 MiB";
    return std::nullopt;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxStatementFileBytes) return tooLarge();
  std::string content;
  // A file that grows while it is read (or a system file that tells no size) stops at the limit.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
  for (;;) {
    const ssize_t got = read(fd, piece.get(), kPiece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = "cannot read " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (got == 0) break;
    if (content.size() + static_cast<std::size_t>(got) > kMaxStatementFileBytes) return tooLarge();
    content.append(piece.get(), static_cast<std::size_t>(got));
  }
  return content;
}

int runTool(const Options& options) {
  std::string problem;
  const std::optional<std::string> content = readStatementFile(options.statementsFile, problem);
  if (!content) return usage(problem);
  // Decoded as the program reads a statement file.
  const std::string statements = workfile::decodeTextFile(*content);

  HeadlessPlatform platform;
  platform.setDefaultAnswer(options.answerNo ? MessageAnswer::kNo : MessageAnswer::kYes);
  Printer printer(platform);
  platform.onEveryDialog = [&printer](HeadlessDialog& dialog) { printer.printDialog(dialog); };
  platform.onModalWindow("listo", [&printer](HeadlessWindow& window) {
    printer.flushMessages();
    // The lines the window shows, in order; its group rules are not lines. A table shows its
    // title (and the fitted values their heading) above its lines.
    const ReportContext& context = reportContext();
    if (context.contentKind == 2)
      std::cout << "REPORT: " << fittedValuesHeading(context.labelsShown) << "\n";
    if (context.contentKind != 0) std::cout << "REPORT: " << context.contentTitle << "\n";
    const ReportLines& lines = reportLines();
    for (const ReportRow& row : reportRows(reportContext(), lines, 0)) {
      if (row.rule || row.line < 0 || row.line >= static_cast<int>(lines.size())) continue;
      std::cout << "REPORT: " << lines[static_cast<std::size_t>(row.line)].text << "\n";
    }
    window.paint();
  });
  platform.onModalWindow("contraste", [&printer](HeadlessWindow& window) {
    printer.flushMessages();
    for (const std::string& line : restrictionReportLines()) std::cout << "REPORT: " << line << "\n";
    window.paint();
  });

  auto work = std::make_unique<Workspace>();
  if (!createWorkStores(*work, kNoWindow)) {
    printer.flushMessages();
    return kUsageError;
  }
  initWorkSession(*work);

  if (!options.workFile.empty()) {
    if (openWorkFile(*work, options.workFile, kNoWindow) != 1) {
      printer.flushMessages();
      return usage("cannot open the work file " + options.workFile);
    }
  } else {
    std::string data;
    int observations = options.undated;
    if (!options.asciiFile.empty()) {
      TextFileReader reader(options.asciiFile, false);
      for (std::string line; reader.nextLine(line);) data += line + "\n";
      if (reader.status() != TextFileRead::kRead)
        return usage("cannot read the ASCII file " + options.asciiFile);
      if (observations == 0) {
        const auto lines = splitLines(data);
        const auto blank = [](std::string_view line) {
          return line.find_first_not_of(' ') == std::string_view::npos;
        };
        const auto records = lines.size() - static_cast<std::size_t>(
                                                std::count_if(lines.begin(), lines.end(), blank));
        observations = std::clamp(static_cast<int>(records) - 1, 1, kMaxObservations);
      }
    }
    work->seriesStore.dataType = kUndated;
    std::snprintf(work->seriesStore.rangeText, sizeof work->seriesStore.rangeText, " 1 # %d",
                  observations);
    work->seriesStore.observationCount = observations;
    initNewWork(*work, kNoWindow);
    if (!options.asciiFile.empty()) {
      AsciiTransferOptions ascii;
      ascii.variableFormat = 1;
      ascii.separator = ',';
      ascii.firstRecordCodes = 1;
      const AsciiImportResult imported =
          importAsciiText(*work, ascii, {}, data, true, 0, observations - 1);
      if (imported.outcome != AsciiImportResult::Outcome::kImported)
        return usage("cannot import the ASCII file " + options.asciiFile +
                     (imported.code.empty() ? std::string() : ": code " + imported.code));
    }
  }

  // As "Procesar": the sample is recomputed, then the whole text runs as the selection. With
  // --runs each part does so in turn; the tool fails when any of them failed.
  std::vector<std::string> runs;
  if (options.separateRuns) {
    std::string part;
    for (const std::string_view line : splitLines(statements)) {
      if (line == "----") {
        runs.push_back(part);
        part.clear();
      } else {
        part.append(line);
        part += '\n';
      }
    }
    runs.push_back(part);
  } else {
    runs.push_back(statements);
  }
  int result = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) std::cout << "RUN " << i + 1 << "\n";
    recomputeSample(*work);
    runStatements(*work, kNoWindow, 0, runs[i], work->settings.sampleFirst,
                  work->settings.sampleLast);
    printer.flushMessages();
    if (work->statementState.statementRunFailed != 0) result = 1;
  }

  if (!options.saveFile.empty() && writeWorkFile(*work, options.saveFile, kNoWindow) != 1) {
    printer.flushMessages();
    std::cerr << "tarsil-headless: cannot save " << options.saveFile << "\n";
    return kUsageError;
  }
  printer.flushMessages();
  return result;
}

}  // namespace
}  // namespace tarsil

int main(int argc, char** argv) {
  // As the program: a write past the file-size limit fails as a save, the tool goes on.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string problem;
  const auto options = tarsil::parseOptions(argc, argv, problem);
  if (!options) return tarsil::usage(problem);
  tarsil::installLayerServices();
  return tarsil::runTool(*options);
}
