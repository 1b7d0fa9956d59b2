// Whole transfers as a user runs them: questions, the chooser and a format dialog, the file,
// and what a refusal or a failure leaves of the work and of the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KOVRAD44/work_file_library.h"
#include "fixed_text.h"
#include "services.h"
#include "shell/ascii/ascii_transfer.h"
#include "tests/ascii/ascii_test_work.h"
#include "tests/support/no_folder_paths.h"
#include "tests/support/unreplaceable_files.h"

namespace tarsil::testing {
namespace {

constexpr int kChooser = 1142;
constexpr int kVariable = 1215;
constexpr int kFixed = 1216;

struct Transfer : AsciiWork {
  std::string folder;
  explicit Transfer(const std::string& name) : AsciiWork(20), folder(temporaryFolder(name)) {
    asciiTransferState() = AsciiTransferState{};
  }
  // The chooser picks the variable format (codes in the first record) and the file.
  void chooseVariable(const std::string& path, bool codes = true) {
    platform.onDialog(kVariable, [codes](HeadlessDialog& d) {
      if (codes) d.press(1014);
      d.press(kIdOk);
    });
    platform.queueFileName(path);
    platform.onDialog(kChooser, [](HeadlessDialog& d) {
      d.press(5017);
      d.press(5018);
      d.press(kIdOk);
    });
  }
  // The chooser picks the variable format with the dialog's controls pressed in order (then
  // OK), "Otros" separator typed when given, and the file.
  void chooseVariableWith(const std::string& path, std::vector<int> presses,
                          std::string separator = "") {
    platform.onDialog(kVariable, [presses, separator](HeadlessDialog& d) {
      if (!separator.empty()) d.type(161, separator);
      for (int id : presses) d.press(id);
      d.press(kIdOk);
    });
    platform.queueFileName(path);
    platform.onDialog(kChooser, [](HeadlessDialog& d) {
      d.press(5017);
      d.press(5018);
      d.press(kIdOk);
    });
  }
  int run(int mode) { return runAsciiTransfer(work, kNoWindow, mode, 0, 19); }
};

// Controls of the variable-format dialog.
constexpr int kOtherSeparator = 4003;  // its text is a blank unless typed
constexpr int kNoDelimiter = 4005;
constexpr int kLabelsAndSeries = 4206;
constexpr int kCodes = 1014;
constexpr int kLabelsFirst = 1015;
constexpr int kDecimalComma = 1016;

TEST(AsciiTransfer, ImportsAFileChosenInTheChooser) {
  Transfer t("transfer_import");
  const std::string path = t.folder + "/datos.csv";
  writeFile(path, "Y,X\r\n1,2\r\n3,4\r\n");
  t.chooseVariable(path);
  EXPECT_EQ(t.run(0), 0);
  EXPECT_EQ(t.store.seriesCount, 2);
  EXPECT_EQ(t.name(0), "Y");
  EXPECT_EQ(t.store.values[1][1], 4);
  EXPECT_EQ(t.platform.dialogs.front().caption, "Importación de Series");
  ASSERT_EQ(t.platform.fileDialogs.size(), 1u);
  EXPECT_FALSE(t.platform.fileDialogs[0].save);
  EXPECT_EQ(t.platform.fileDialogs[0].request.filters[0].description, "Archivos de texto (*.TXT)");
  EXPECT_TRUE(t.messageTexts().empty());
  EXPECT_EQ(t.platform.cursors.back(), CursorShape::kArrow);
}

TEST(AsciiTransfer, ExportThenImportAsksBeforeReplacing) {
  Transfer t("transfer_round");
  t.addSeries("A", {1.25, 2.5});
  const std::string path = t.folder + "/salida";  // the text-file dialog adds ".txt"
  t.chooseVariable(path);
  t.run(1);
  EXPECT_EQ(readFile(path + ".txt").substr(0, 40), "                 A \n1.25               \n");

  t.chooseVariable(path + ".txt");
  t.platform.queueAnswer(MessageAnswer::kYes);  // "Existen Series": replace
  t.run(0);
  EXPECT_EQ(t.messageTexts(), std::vector<std::string>{"Existen Series ¿Desea sustituirlas?"});
  EXPECT_EQ(t.store.seriesCount, 1);
  EXPECT_EQ(t.store.values[1][0], 2.5);
}

TEST(AsciiTransfer, RefusalsLeaveTheWorkAsItWas) {
  struct Case {
    const char* name;
    std::string file;  // relative to the folder; created as a folder when it ends with "/"
    std::string message;
  };
  const Case cases[] = {
      {"MissingFile", "none.txt", "Error al abrir el archivo"},
      {"Folder", "folder.txt/", "Error al abrir el archivo"},
      {"DashInName", "mis-datos.txt", "Nombre archivo incorrecto"},
      {"NoFileChosen", "", "Nombre archivo incorrecto"},
  };
  for (const Case& c : cases) {
    Transfer t(std::string("transfer_refusal_") + c.name);
    t.addSeries("KEEP", {5, 6});
    std::string path = t.folder + "/" + c.file;
    if (!c.file.empty() && c.file.back() == '/') {
      std::filesystem::create_directories(path);
      path.pop_back();
    }
    if (c.file.empty()) {
      t.platform.onDialog(kVariable, [](HeadlessDialog& d) { d.press(kIdOk); });
      t.platform.onDialog(kChooser, [](HeadlessDialog& d) {
        d.press(5017);
        d.press(kIdOk);
      });
    } else {
      t.chooseVariable(path);
    }
    t.platform.queueAnswer(MessageAnswer::kYes);  // replace
    t.run(0);
    EXPECT_EQ(t.messageTexts().back(), c.message) << c.name;
    EXPECT_EQ(t.store.seriesCount, 1) << c.name;
    EXPECT_EQ(t.name(0), "KEEP") << c.name;
    EXPECT_EQ(t.store.values[1][0], 6) << c.name;
  }
}

TEST(AsciiTransfer, ReplacingTakesTheFilesRowsNotTheReplacedSeriesSample) {
  Transfer t("transfer_replace_rows");
  t.store.observationCount = 4000;
  std::snprintf(t.store.rangeText, sizeof t.store.rangeText, " 1 # %d", 4000);
  initNewWork(t.work, kNoWindow);
  t.addSeries("OLD", {1, 2});
  recomputeSample(t.work);
  ASSERT_EQ(t.work.settings.sampleLast, 1) << "the old series bound the current sample";
  std::string text = "NEW\n";
  for (int k = 0; k < 4000; ++k) text += std::to_string(k) + "\n";
  const std::string path = t.folder + "/largo.txt";
  writeFile(path, text);
  t.chooseVariable(path);
  t.platform.queueAnswer(MessageAnswer::kYes);  // replace
  runAsciiTransfer(t.work, kNoWindow, 0, t.work.settings.sampleFirst, t.work.settings.sampleLast);
  EXPECT_EQ(t.messageTexts(), std::vector<std::string>{"Existen Series ¿Desea sustituirlas?"});
  EXPECT_EQ(t.name(0), "NEW");
  EXPECT_EQ(t.store.lastObservation[0], 3999);
  EXPECT_EQ(t.store.values[3999][0], 3999);

  // Bounds the user set still bound a replacing import, and what falls outside is said.
  t.work.sampleBounds.startYear = 3;
  t.work.sampleBounds.endYear = 5;
  t.chooseVariable(path);
  t.platform.queueAnswer(MessageAnswer::kYes);
  runAsciiTransfer(t.work, kNoWindow, 0, 0, 0);
  EXPECT_EQ(t.messageTexts().back(), "No se han importado 3997 registros: fuera de la muestra");
  EXPECT_EQ(t.platform.messages.back().caption, "Aviso");
  EXPECT_EQ(t.store.firstObservation[0], 2);
  EXPECT_EQ(t.store.lastObservation[0], 4);
  EXPECT_EQ(t.store.values[2][0], 0);
}

// The bytes of a literal without its terminator, NULs inside included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

TEST(AsciiTransfer, ImportRefusalsLeaveTheWorkAsItWas) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"EmptyFile", "", "No hay datos\nEl archivo no tiene registros"},
      {"BlankFile", "  \r\n\r\n   \n", "No hay datos\nEl archivo no tiene registros"},
      {"CodesOnly", "A,B\n", "No hay datos\nEl archivo solo tiene el registro de códigos"},
      {"InvalidCode", "Pg,cpi_u\n1,2\n", "Código de serie no válido:cpi_u"},
      {"RepeatedCode", "x,X\n1,2\n", "Códigos repetidos : X"},
      {"Utf16", bytes("\xFF\xFEY\0,\0X\0\n\0" "1\0,\0" "2\0\n\0"), "El archivo no es de texto"},
      {"Utf16WithoutMark", bytes("Y\0,\0X\0\n\0"), "El archivo no es de texto"},
      {"Binary", bytes("\x7F" "ELF\x02\x01\x01\x03\n"), "El archivo no es de texto"},
  };
  for (const Case& c : cases) {
    Transfer t(std::string("transfer_import_refusal_") + c.name);
    t.addSeries("KEEP", {5, 6});
    const std::string path = t.folder + "/datos.txt";
    writeFile(path, c.bytes);
    t.chooseVariable(path);
    t.platform.queueAnswer(MessageAnswer::kYes);  // replace
    t.run(0);
    EXPECT_EQ(t.messageTexts().back(), c.message) << c.name;
    EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado") << c.name;
    EXPECT_EQ(t.store.seriesCount, 1) << c.name;
    EXPECT_EQ(t.name(0), "KEEP") << c.name;
    EXPECT_EQ(t.store.values[1][0], 6) << c.name;
  }
}

TEST(AsciiTransfer, ImportedCodesAreReachableFromStatements) {
  Transfer t("transfer_statement_names");
  const std::string path = t.folder + "/datos.txt";
  writeFile(path, "Pg,renta\n1,10\n2,20\n");
  t.chooseVariable(path);
  t.run(0);
  ASSERT_TRUE(t.messageTexts().empty());
  runStatements(t.work, kNoWindow, 0, "SER Y = PG + RENTA", 0, 1);
  EXPECT_TRUE(t.messageTexts().empty()) << t.messageTexts().back();
  EXPECT_EQ(t.work.statementState.statementRunFailed, 0);
  ASSERT_EQ(t.name(2), "Y");
  EXPECT_EQ(t.store.values[1][2], 22);
}

// An appended code is compared with the work's series as it will be stored: "keep" beside
// KEEP is refused naming it, and the work keeps one series of that name.
TEST(AsciiTransfer, AnAppendedCodeBesideASeriesOfItsNameIsRefused) {
  for (const char* code : {"keep", "KEEP", " Keep "}) {
    SCOPED_TRACE(code);
    Transfer t(std::string("transfer_append_same_name"));
    t.addSeries("KEEP", {5, 6});
    const std::string path = t.folder + "/datos.txt";
    writeFile(path, std::string(code) + ",NUEVA\n1,2\n");
    t.chooseVariable(path);
    t.platform.queueAnswer(MessageAnswer::kNo);  // append
    t.run(0);
    std::string shown(code);
    shown.erase(0, shown.find_first_not_of(' '));
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(t.messageTexts().back(), "Códigos repetidos : " + shown);
    EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado");
    EXPECT_EQ(t.store.seriesCount, 1);
    EXPECT_EQ(t.store.values[1][0], 6);
  }
}

TEST(AsciiTransfer, AnImportThatDoesNotFitSaysWhatItLeftOut) {
  Transfer t("transfer_left_out");
  for (int j = 0; j < 98; ++j) t.addSeries("S" + std::to_string(j), {1});
  const std::string path = t.folder + "/datos.txt";
  std::string text = "A,B,C\n";
  for (int k = 0; k < 25; ++k) text += "1,2,3\n";
  writeFile(path, text);
  t.chooseVariable(path);
  t.platform.queueAnswer(MessageAnswer::kNo);  // append
  t.run(0);
  EXPECT_EQ(t.store.seriesCount, 99);
  EXPECT_EQ(t.name(98), "A");
  EXPECT_EQ(t.messageTexts().back(),
            "No se han importado 2 series: no caben en el trabajo\n"
            "No se han importado 5 registros: fuera de la muestra");
  EXPECT_EQ(t.platform.messages.back().caption, "Aviso");
}

TEST(AsciiTransfer, AnExportThatWouldNotReadBackIsRefused) {
  struct Case {
    const char* name;
    std::string label;
    bool decimalComma;
    std::string message;
  };
  const Case cases[] = {
      {"LabelWithTheSeparator", "Madrid, ES", false, "Separador no válido para la etiqueta de 2"},
      {"DecimalCommaAsSeparator", "Madrid", true, "Separador no válido para la serie A"},
  };
  for (const Case& c : cases) {
    Transfer t(std::string("transfer_export_refusal_") + c.name);
    t.work.settings.observationLabelsFlag = 1;
    t.addSeries("A", {1.5, 2.5});
    t.setLabel(1, c.label);
    const std::string path = t.folder + "/datos.txt";
    t.platform.onDialog(kVariable, [&c](HeadlessDialog& d) {
      d.press(1015);  // labels in the first field; separator "," and no delimiter
      if (c.decimalComma) d.press(1016);
      d.press(4005);
      d.press(kIdOk);
    });
    t.platform.queueFileName(path);
    t.platform.onDialog(kChooser, [](HeadlessDialog& d) {
      d.press(5017);
      d.press(5018);
      d.press(kIdOk);
    });
    t.run(1);
    EXPECT_EQ(t.messageTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado") << c.name;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
  }
}

TEST(AsciiTransfer, GuardsAndCancels) {
  {
    Transfer t("transfer_no_type");
    t.store.dataType = kNoDataType;
    t.run(0);
    EXPECT_EQ(t.messageTexts(), std::vector<std::string>{"Tipo de datos no válidos"});
    EXPECT_TRUE(t.platform.dialogs.empty());
  }
  {
    Transfer t("transfer_cancel_question");
    t.addSeries("A", {1});
    t.platform.queueAnswer(MessageAnswer::kCancel);
    t.run(0);
    EXPECT_TRUE(t.platform.dialogs.empty());
  }
  {
    Transfer t("transfer_no_format");
    t.platform.onDialog(kChooser, [](HeadlessDialog& d) { d.press(kIdOk); });
    t.run(0);
    EXPECT_EQ(t.messageTexts(), std::vector<std::string>{"Opciones no válidas"});
  }
  {
    Transfer t("transfer_cancelled_file");
    t.platform.onDialog(kChooser, [](HeadlessDialog& d) {
      d.press(5018);  // nothing queued: the file dialog is cancelled, and so is the chooser
      EXPECT_FALSE(d.isOpen());
    });
    t.run(0);
    EXPECT_TRUE(t.messageTexts().empty());
  }
  {
    Transfer t("transfer_decimals");
    t.platform.onDialog(1211, [](HeadlessDialog& d) {
      d.press(6005);
      d.press(kIdOk);
    });
    t.platform.onDialog(kChooser, [](HeadlessDialog& d) {
      d.menu(2007);
      d.menu(2046);
      d.press(kIdCancel);
    });
    t.run(1);
    EXPECT_EQ(t.platform.dialogIds(), (std::vector<int>{kChooser, 1211, 1141}));
    EXPECT_EQ(t.work.settings.decimalsSetting, 2) << "a cancelled chooser changes nothing";
  }
}

TEST(AsciiTransfer, ExportNeverHarmsAnExistingFile) {
  Transfer t("transfer_export_existing");
  t.addSeries("BIG", {1e25});
  const std::string path = t.folder + "/datos.txt";
  writeFile(path, "precious\n");

  t.chooseVariable(path);
  t.platform.queueAnswer(MessageAnswer::kCancel);  // "El archivo ya existe"
  t.run(1);
  EXPECT_EQ(t.platform.messages.back().caption, "Aviso");
  EXPECT_EQ(t.platform.messages.back().icon, MessageIcon::kStop);
  EXPECT_EQ(readFile(path), "precious\n");

  t.chooseVariable(path);
  t.platform.queueAnswer(MessageAnswer::kOk);
  t.run(1);
  EXPECT_EQ(t.messageTexts().back(), "Valor demasiado grande para el campo: BIG");
  EXPECT_EQ(readFile(path), "precious\n");

  t.store.values[0][0] = 1;
  std::vector<double> many(4000, 1.0);
  t.addSeries("MORE", many);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  t.chooseVariable(path);
  t.platform.queueAnswer(MessageAnswer::kOk);
  setrlimit(RLIMIT_FSIZE, &small);
  t.run(1);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  // A write past the file-size limit names its cause.
  EXPECT_EQ(t.messageTexts().back(), "El fichero supera el tamaño máximo permitido: " + path);
  EXPECT_EQ(readFile(path), "precious\n");

  t.chooseVariable(t.folder + "/no/such/folder.txt");
  t.run(1);
  EXPECT_EQ(t.messageTexts().back(), "La carpeta no existe: " + t.folder + "/no");
  // A folder named like the file is said before anything is asked or written.
  const std::string folderPath = t.folder + "/carpeta.txt";
  std::filesystem::create_directory(folderPath);
  const std::size_t shown = t.platform.messages.size();
  t.chooseVariable(folderPath);
  t.run(1);
  ASSERT_EQ(t.platform.messages.size(), shown + 1);
  EXPECT_EQ(t.messageTexts().back(), "Es una carpeta, no un fichero: " + folderPath);
  EXPECT_TRUE(std::filesystem::is_empty(folderPath));
}

// Over an existing file the export asks once, itself: its file dialog does not ask as well.
// What refuses the file is said before that question: a node that is no file (which stays), a
// folder that may not be written.
TEST(AsciiTransfer, AnExportAsksOnceAndOnlyAfterWhatRefusesTheFile) {
  {
    Transfer t("transfer_export_one_question");
    t.addSeries("A", {1, 2});
    const std::string path = t.folder + "/datos.txt";
    writeFile(path, "old\n");
    t.chooseVariable(path);
    t.platform.queueAnswer(MessageAnswer::kOk);
    t.run(1);
    ASSERT_EQ(t.platform.fileDialogs.size(), 1u);
    EXPECT_TRUE(t.platform.fileDialogs[0].save);
    EXPECT_FALSE(t.platform.fileDialogs[0].request.confirmOverwrite);
    EXPECT_EQ(t.messageTexts(), std::vector<std::string>{"El archivo ya existe ¿Sobreescribir?"});
    EXPECT_EQ(readFile(path).substr(0, 20), "                 A \n");
  }
  {
    // A name typed without extension beside the one file that has it in other letters: that
    // file is the one replaced, after the question; no second file is made beside it.
    Transfer t("transfer_export_extension_case");
    t.addSeries("A", {1, 2});
    const std::string path = t.folder + "/datos.tXT";
    writeFile(path, "old\n");
    t.chooseVariable(t.folder + "/datos");
    t.platform.queueAnswer(MessageAnswer::kOk);
    t.run(1);
    EXPECT_EQ(t.messageTexts(), std::vector<std::string>{"El archivo ya existe ¿Sobreescribir?"});
    EXPECT_EQ(readFile(path).substr(0, 20), "                 A \n");
    EXPECT_FALSE(std::filesystem::exists(t.folder + "/datos.txt"));
  }
  {
    Transfer t("transfer_export_fifo");
    t.addSeries("A", {1, 2});
    const std::string fifo = t.folder + "/tubo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    t.chooseVariable(fifo);
    t.run(1);
    EXPECT_EQ(t.messageTexts(), std::vector<std::string>{"Es una tubería, no un fichero: " + fifo});
    EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado");
    EXPECT_EQ(t.platform.messages.back().icon, MessageIcon::kInformation);
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
  // A file in a folder that may not be written, exported to by a user bound by the folder's
  // permissions (root acts as "nobody" in a child process).
  Transfer t("transfer_export_closed");
  t.addSeries("A", {1, 2});
  const std::string closed = t.folder + "/cerrada";
  std::filesystem::create_directory(closed);
  const std::string path = closed + "/datos.txt";
  writeFile(path, "old\n");
  chmod(path.c_str(), 0666);
  chmod(closed.c_str(), 0555);
  for (std::filesystem::path at = t.folder; at.has_parent_path() && at != "/tmp" && at != "/";
       at = at.parent_path()) {
    struct stat info;
    if (stat(at.c_str(), &info) == 0 && info.st_uid == geteuid()) chmod(at.c_str(), info.st_mode | 0711);
  }
  t.chooseVariable(path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(77);
    t.run(1);
    _exit(t.messageTexts() == std::vector<std::string>{"No se puede escribir en la carpeta: " + closed}
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(closed.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the folder's refusal, and no question before it";
  EXPECT_EQ(readFile(path), "old\n");
}

// Another user's link in a folder anyone may write with the sticky bit is not followed: the
// export says so, naming the link, before its question; the file the link names stays as it
// was, or is not made. The user's own link there is followed.
TEST(AsciiTransfer, AnExportFollowsNoOtherUsersLinkInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  Transfer t("transfer_export_planted_link");
  t.addSeries("A", {1, 2});
  const std::string shared = t.folder + "/compartida";
  std::filesystem::create_directory(shared);
  chmod(shared.c_str(), 01777);
  const std::string victim = t.folder + "/tesis.txt";
  writeFile(victim, "mis datos\n");
  const std::string missing = t.folder + "/.profile";
  for (const auto& [name, to] : {std::pair{"t.txt", victim}, std::pair{"d.txt", missing}}) {
    const std::string link = shared + "/" + name;
    std::filesystem::create_symlink(to, link);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    t.platform.messages.clear();
    t.chooseVariable(link);
    t.run(1);
    EXPECT_EQ(t.messageTexts(),
              std::vector<std::string>{
                  "El enlace es de otro usuario y la carpeta no permite seguirlo: " + link});
    EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado");
    EXPECT_EQ(std::filesystem::read_symlink(link), to);
  }
  EXPECT_EQ(readFile(victim), "mis datos\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared),
                          std::filesystem::directory_iterator{}),
            2);

  const std::string own = shared + "/propio.txt";
  std::filesystem::create_symlink(t.folder + "/propio.txt", own);
  t.platform.messages.clear();
  t.chooseVariable(own);
  t.run(1);
  EXPECT_TRUE(t.messageTexts().empty());
  EXPECT_EQ(readFile(t.folder + "/propio.txt").substr(0, 20), "                 A \n");
}

// A file the export may not replace is refused before its question and before anything is
// written, naming the cause in the words every writer uses, under the transfer's caption; the
// file stays as it was. Root meets the marks and another user's file in a shared folder;
// "nobody" (in a child process) a read-only file and another user's file it may not write.
TEST(AsciiTransfer, AnExportSaysWhyAFileCannotBeReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mark files and to give them away";
  for (const UnreplaceableFile& c : unreplaceableFiles()) {
    SCOPED_TRACE(c.name);
    Transfer t(std::string("transfer_unreplaceable_") + c.name);
    t.addSeries("A", {1, 2});
    const std::string path = t.folder + "/datos.txt";
    if (!c.plant(path)) {
      unplant(path);
      continue;  // the file system cannot mark files so
    }
    openTheWayTo(t.folder);
    t.chooseVariable(path);
    const std::vector<std::string> expected = {c.message + path};
    if (c.asNobody) {
      EXPECT_EQ(exitStatusAsNobody([&] {
                  t.run(1);
                  return t.messageTexts() == expected &&
                         t.platform.messages.back().caption == "Proceso cancelado";
                }),
                0)
          << "the refusal, alone, under \"Proceso cancelado\"";
    } else {
      t.run(1);
      EXPECT_EQ(t.messageTexts(), expected);
      EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado");
      EXPECT_EQ(t.platform.messages.back().icon, MessageIcon::kInformation);
    }
    EXPECT_EQ(readFile(path), "antes\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.folder),
                            std::filesystem::directory_iterator{}),
              1);
    unplant(path);
  }
}

// A path that leads to no folder is refused before the export's question and before anything
// is written, naming its cause and the path in the words every writer uses, under the
// transfer's caption.
TEST(AsciiTransfer, AnExportSaysWhyAPathLeadsToNoFolder) {
  Transfer t("transfer_no_folder");
  t.addSeries("A", {1, 2});
  for (const NoFolderPath& c : pathsToNoFolder(t.folder, "datos.txt")) {
    SCOPED_TRACE(c.name);
    t.platform.messages.clear();
    t.chooseVariable(c.path);
    t.run(1);
    EXPECT_EQ(t.messageTexts(), std::vector<std::string>{c.message});
    ASSERT_FALSE(t.platform.messages.empty());
    EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado");
    EXPECT_EQ(t.platform.messages.back().icon, MessageIcon::kInformation);
  }
  EXPECT_EQ(readFile(t.folder + "/informe.txt"), "informe\n");
}

// Free format (a blank separator, no delimiter) with labels in the first field: the stored
// labels are padded with blanks, yet only a blank inside a label stops the export; what is
// written imports back with the same options to the same labels and values.
TEST(AsciiTransfer, BlankSeparatedLabelsExportAndImportBack) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    std::string refusal;  // empty: exported
  };
  const std::vector<Case> cases = {
      {"ShortLabels", {"2000", "2001Q1", "a,b", "Ñu"}, ""},
      {"TwelveCharacters", {"ABCDEFGHIJKL", "x", "1", "y"}, ""},
      {"LeadingBlanks", {"  left", "x", "1", "y"}, ""},
      {"BlankInside", {"2000", "con espacio", "a", "b"}, "Separador no válido para la etiqueta de 2"},
      {"EmptyLabel", {"2000", "", "a", "b"},
       "La etiqueta de 2 está vacía: con el separador blanco se perdería al importar"},
  };
  const std::vector<int> options = {kOtherSeparator, kNoDelimiter, kLabelsFirst, kCodes};
  for (const Case& c : cases) {
    Transfer t(std::string("transfer_free_labels_") + c.name);
    t.work.settings.observationLabelsFlag = 1;
    t.addSeries("PIB", {1.5, -999, -2.25, 1234567.5});
    t.addSeries("X^2", {-999, 0, 7, 8});
    for (int k = 0; k < 4; ++k) t.setLabel(k, c.labels[static_cast<std::size_t>(k)]);
    const std::string path = t.folder + "/libre.txt";
    t.chooseVariableWith(path, options);
    runAsciiTransfer(t.work, kNoWindow, 1, 0, 3);
    if (!c.refusal.empty()) {
      EXPECT_EQ(t.messageTexts(), std::vector<std::string>{c.refusal}) << c.name;
      EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
      continue;
    }
    ASSERT_TRUE(t.messageTexts().empty()) << c.name << ": " << t.messageTexts().front();

    // Import back into a new work, with the same options.
    Transfer back(std::string("transfer_free_labels_back_") + c.name);
    back.chooseVariableWith(path, options);
    runAsciiTransfer(back.work, kNoWindow, 0, 0, 3);
    ASSERT_TRUE(back.messageTexts().empty()) << c.name << ": " << back.messageTexts().front()
                                             << "\n" << readFile(path);
    ASSERT_EQ(back.store.seriesCount, 2) << c.name;
    EXPECT_EQ(back.name(0), "PIB");
    EXPECT_EQ(back.name(1), "X^2");
    for (int k = 0; k < 4; ++k) {
      std::string expected = c.labels[static_cast<std::size_t>(k)];
      expected.erase(0, expected.find_first_not_of(' '));  // the import trims a label
      std::string label = back.label(k);
      label.erase(label.find_last_not_of(' ') + 1);
      EXPECT_EQ(label, expected) << c.name << " row " << k;
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(back.store.presence[k][j], t.store.presence[k][j]) << c.name << " " << j << k;
        EXPECT_EQ(back.store.values[k][j], t.store.values[k][j]) << c.name << " " << j << k;
      }
    }
  }
}

// A file from which no value is read: the import is refused, saying what the cells held, and
// the work keeps its series, whether the user answered to replace them or to append.
TEST(AsciiTransfer, AnImportWithoutAnyValueIsRefused) {
  struct Case {
    const char* name;
    std::string text;  // empty: the fixture file
    std::vector<int> options;
    std::string message;
  };
  // R 4.2.2: d <- data.frame(pib=c(1.5,2.25,NA), consumo=c(10,20,30));
  //          write.csv(d, "r_write_csv.csv", row.names=FALSE)
  // Read with "Etiquetas y series" its unquoted numbers stand outside every delimited cell.
  const std::vector<Case> cases = {
      {"DashesAndBlanks", "X,Y\n-,\n ,--\n-, \n", {kCodes},
       "No hay datos\nCeldas de series vacías: 5"},
      {"TextOnly", "EMPRESA\nacme\nbeta\n", {kCodes},
       "No hay datos\nCeldas de series con texto, no números: 2 (la primera: serie EMPRESA, "
       "observación 1: acme)"},
      {"QuotedNumbers", "X,Y\n\"1.5\",\"10\"\n\"2.25\",-\n", {kCodes},
       "No hay datos\nCeldas de series con texto, no números: 3 (la primera: serie X, "
       "observación 1: \"1.5\")\nCeldas de series vacías: 1\n"
       "Si los números están entre delimitadores, elija \"Etiquetas y series\" en el formato "
       "variable"},
      {"RWriteCsvLabelsAndSeries", "", {kCodes, kLabelsAndSeries},
       "No hay datos\nLos registros no tienen celdas de series entre delimitadores"},
      {"LabelsOnlyWhenReplacing", "uno\ndos\n", {kLabelsFirst},
       "No hay datos\nLos registros no tienen celdas de series"},
  };
  for (const Case& c : cases) {
    for (const MessageAnswer answer : {MessageAnswer::kYes, MessageAnswer::kNo}) {
      const bool replace = answer == MessageAnswer::kYes;
      const std::string name = std::string(c.name) + (replace ? "Replace" : "Append");
      if (!replace && c.text == "uno\ndos\n") continue;  // appended labels alone are data
      Transfer t("transfer_no_value_" + name);
      t.work.settings.observationLabelsFlag = 1;
      t.setLabel(0, "keep");
      t.addSeries("KEEP", {5, 6});
      std::string path = t.folder + "/datos.txt";
      if (c.text.empty()) path = std::string(TARSIL_SOURCE_DIR) + "/tests/fixtures/ascii/r_write_csv.csv";
      else writeFile(path, c.text);
      t.chooseVariableWith(path, c.options);
      t.platform.queueAnswer(answer);
      t.run(0);
      EXPECT_EQ(t.messageTexts().back(), c.message) << name;
      EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado") << name;
      EXPECT_EQ(t.store.seriesCount, 1) << name;
      EXPECT_EQ(t.name(0), "KEEP") << name;
      EXPECT_EQ(t.name(1), "") << name;
      EXPECT_EQ(t.store.values[1][0], 6) << name;
      EXPECT_EQ(t.store.presence[1][0], 1) << name;
      EXPECT_EQ(t.label(0), "keep        ") << name;
    }
  }
}

TEST(AsciiTransfer, LabelsAloneAreAppended) {
  Transfer t("transfer_labels_appended");
  t.addSeries("KEEP", {5, 6});
  const std::string path = t.folder + "/etiquetas.txt";
  writeFile(path, "uno\ndos\n");
  t.chooseVariableWith(path, {kLabelsFirst});
  t.platform.queueAnswer(MessageAnswer::kNo);  // append
  t.run(0);
  EXPECT_EQ(t.messageTexts().size(), 1u) << t.messageTexts().back();
  EXPECT_EQ(t.label(1), "dos         ");
  EXPECT_EQ(t.store.seriesCount, 1);
  EXPECT_EQ(t.store.values[1][0], 6);
}

// Cells that are not read whole: the import stores what the value rule gives, and then one
// box under "Aviso" counts each kind and names its first cell.
TEST(AsciiTransfer, CellsNotReadWholeAreSaid) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> options;
    std::string separator;                    // typed as "Otros", when given
    std::vector<std::vector<double>> values;  // per series over the rows; NaN: missing
    std::string notice;                       // empty: no message at all
  };
  const double missing = NAN;
  const std::string longNumber(5000, '9');
  const std::vector<Case> cases = {
      {"EveryKind",
       "EMPRESA,VENTAS,RATIO\nacme,1e400,12abc\nbeta,-1e400,7\ngama," + longNumber + ",3 %\n",
       {kCodes},
       "",
       {{missing, missing, missing}, {missing, missing, missing}, {12, 7, 3}},
       "Celdas con texto, leídas como dato ausente: 3 (la primera: serie EMPRESA, observación 1)\n"
       "Números fuera de rango, leídos como dato ausente: 3 (el primero: serie VENTAS, "
       "observación 1)\n"
       "Números seguidos de otros caracteres, leído solo el número: 2 (el primero: serie RATIO, "
       "observación 1)"},
      {"ThousandsPointUnderDecimalComma",
       "X;Y\n2,5;1\n1.234,5;2\n",
       {kOtherSeparator, kCodes, kDecimalComma},
       ";",
       {{2.5, 1.234}, {1, 2}},
       "Números seguidos de otros caracteres, leído solo el número: 1 (el primero: serie X, "
       "observación 2)"},
      {"TooSmallReadsAsZero", "X\n1e-400\n-1e-400\n4.9e-324\n", {kCodes}, "",
       {{0, 0, 4.9e-324}}, ""},
      {"MissingCellsAreNoFault", "X,Y\n1,-\n,2\n", {kCodes}, "", {{1, missing}, {missing, 2}}, ""},
  };
  for (const Case& c : cases) {
    Transfer t(std::string("transfer_unread_") + c.name);
    const std::string path = t.folder + "/datos.txt";
    writeFile(path, c.text);
    t.chooseVariableWith(path, c.options, c.separator);
    t.run(0);
    if (c.notice.empty()) {
      EXPECT_TRUE(t.messageTexts().empty()) << c.name << ": " << t.messageTexts().front();
    } else {
      EXPECT_EQ(t.messageTexts(), std::vector<std::string>{c.notice}) << c.name;
      EXPECT_EQ(t.platform.messages.back().caption, "Aviso") << c.name;
    }
    ASSERT_EQ(t.store.seriesCount, static_cast<int>(c.values.size())) << c.name;
    for (std::size_t j = 0; j < c.values.size(); ++j)
      for (std::size_t k = 0; k < c.values[j].size(); ++k) {
        const int row = static_cast<int>(k);
        const int col = static_cast<int>(j);
        if (std::isnan(c.values[j][k])) {
          EXPECT_EQ(t.store.presence[row][col], 0) << c.name << " series " << j << " row " << k;
        } else {
          EXPECT_EQ(t.store.presence[row][col], 1) << c.name << " series " << j << " row " << k;
          EXPECT_EQ(t.store.values[row][col], c.values[j][k]) << c.name << " series " << j
                                                             << " row " << k;
        }
      }
  }
}

// The refused codes a refusal lists after its text, line breaks and ", " taken out; the
// lines it has, and the length of the longest in characters.
struct ListedCodes {
  std::vector<std::string> codes;
  std::size_t lines = 0;
  std::size_t longest = 0;
};

ListedCodes listedCodes(const std::string& message, const std::string& prefix) {
  ListedCodes listed;
  std::istringstream in(message);
  for (std::string line; std::getline(in, line);) {
    ++listed.lines;
    listed.longest = std::max(listed.longest, countCharacters(line));
  }
  if (message.rfind(prefix, 0) != 0) return listed;
  std::string rest = message.substr(prefix.size());
  std::replace(rest.begin(), rest.end(), '\n', ' ');
  std::istringstream cells(rest);
  for (std::string code; std::getline(cells, code, ',');) {
    code.erase(0, code.find_first_not_of(' '));
    listed.codes.push_back(code);
  }
  return listed;
}

// Every refused code is named in the one refusal, as many as the box holds, then "…"; the
// work is as it was.
TEST(AsciiTransfer, TheRefusalNamesEveryRefusedCode) {
  struct Case {
    const char* name;
    std::string codes;                // the first record
    std::vector<std::string> listed;  // the codes the refusal names; "…" last when cut
    std::string message;              // when given, the refusal's whole text
  };
  const std::string invalid = "Código de serie no válido:";
  std::string many;  // 38 codes the name rule refuses, between valid ones
  std::vector<std::string> manyListed;
  for (int k = 1; k <= 38; ++k) {
    many += "EEN_DIS" + std::to_string(k) + ",OK" + std::to_string(k) + ",";
    manyListed.push_back("EEN_DIS" + std::to_string(k));
  }
  many.pop_back();
  std::string tooMany;  // 300 of them do not fit
  std::vector<std::string> tooManyListed;
  for (int k = 1; k <= 300; ++k) {
    tooMany += (k > 1 ? "," : "") + ("MAL_" + std::to_string(1000 + k));
    tooManyListed.push_back("MAL_" + std::to_string(1000 + k));
  }
  const std::vector<Case> cases = {
      {"ThirtyEight", many, manyListed, ""},
      {"MoreThanTheBoxHolds", tooMany, tooManyListed, ""},
      {"EveryReason", "a-b,X,x,mat1,c_d,Esc1,a-b,x", {},
       "Código de serie no válido:a-b, c_d\n"
       "Códigos repetidos : x\n"
       "Código de serie no válido, igual a matriz:mat1\n"
       "Código de serie no válido, igual a escalar:Esc1"},
      // Refused once cut to 8 characters (a digit first): named as read, its shown part cut.
      {"LongCodeIsCut", "1BCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,Y_1", {},
       "Código de serie no válido:1BCDEFGHIJKLMNOPQRSTUVWX…, Y_1"},
  };
  for (const Case& c : cases) {
    Transfer t(std::string("transfer_codes_") + c.name);
    t.addSeries("KEEP", {5, 6});
    t.work.matrixTable.count = 1;
    std::snprintf(t.work.matrixTable.entries[0].name, sizeof t.work.matrixTable.entries[0].name,
                  "%-12s", "MAT1");
    t.work.scalarCount = 1;
    std::snprintf(t.work.scalarTable.entries[0].name, sizeof t.work.scalarTable.entries[0].name,
                  "%-12s", "ESC1");
    const std::string path = t.folder + "/datos.txt";
    const auto cells = std::count(c.codes.begin(), c.codes.end(), ',') + 1;
    std::string record;
    for (long k = 0; k < cells; ++k) record += (k > 0 ? ",1" : "1");
    writeFile(path, c.codes + "\n" + record + "\n");
    t.chooseVariable(path);
    t.platform.queueAnswer(MessageAnswer::kYes);  // replace
    t.run(0);
    const std::string message = t.messageTexts().back();
    EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado") << c.name;
    EXPECT_EQ(t.platform.messages.size(), 2u) << c.name << ": one refusal";
    EXPECT_EQ(t.store.seriesCount, 1) << c.name;
    EXPECT_EQ(t.name(0), "KEEP") << c.name;
    EXPECT_EQ(t.store.values[1][0], 6) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(message, c.message) << c.name;
      continue;
    }
    // A box shows a dozen lines of some 72 characters whole: the codes are wrapped into
    // them, in the file's order, until they are full.
    const ListedCodes listed = listedCodes(message, invalid);
    EXPECT_LE(listed.lines, 12u) << c.name << "\n" << message;
    EXPECT_LE(listed.longest, 75u) << c.name << "\n" << message;
    ASSERT_FALSE(listed.codes.empty()) << c.name << "\n" << message;
    const bool cut = listed.codes.back() == "…";
    const std::size_t named = listed.codes.size() - (cut ? 1 : 0);
    EXPECT_EQ(cut, named < c.listed.size()) << c.name << "\n" << message;
    EXPECT_GE(named, std::min<std::size_t>(c.listed.size(), 60)) << c.name << ": the box is used";
    for (std::size_t k = 0; k < named && k < c.listed.size(); ++k)
      EXPECT_EQ(listed.codes[k], c.listed[k]) << c.name << " code " << k;
  }
}

std::string fixture(const std::string& name) {
  return std::string(TARSIL_SOURCE_DIR) + "/tests/fixtures/ascii/" + name;
}

// Codes longer than 8 characters are cut and labels take "?" for what the work file cannot
// hold, both said under "Aviso"; a save and a read then give back exactly what was imported.
TEST(AsciiTransfer, WhatAnImportChangedIsSaidAndSavingChangesNothingMore) {
  Transfer t("transfer_changed_on_the_way_in");
  t.chooseVariableWith(fixture("codigos_largos.csv"), {kCodes, kLabelsFirst});
  t.run(0);
  EXPECT_EQ(t.messageTexts(),
            std::vector<std::string>{
                "Códigos de más de 8 caracteres, cortados: 2 (Examination → EXAMINAT, "
                "Population → POPULATI)\n"
                "Textos con caracteres que el fichero de trabajo no puede guardar, guardados con "
                "\"?\": 2 (el primero: \"Łódź\", guardado como \"?ód?\")"});
  EXPECT_EQ(t.platform.messages.back().caption, "Aviso");
  ASSERT_EQ(t.store.seriesCount, 2);
  EXPECT_EQ(t.name(0), "EXAMINAT");
  EXPECT_EQ(t.name(1), "POPULATI");
  const std::vector<std::string> labels = {"?ód?        ", "??          ", "Cádiz       "};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.label(k), labels[static_cast<std::size_t>(k)]);

  const std::string saved = t.folder + "/trabajo.tr2";
  ASSERT_EQ(writeWorkFile(t.work, saved, kNoWindow), 1);
  AsciiWork read(20);
  ASSERT_EQ(readWorkFile(read.work, saved, kNoWindow), 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(read.label(k), labels[static_cast<std::size_t>(k)]);
  EXPECT_EQ(read.name(0), "EXAMINAT");
}

TEST(AsciiTransfer, CodesThatTheCutMakesOneAreRefusedTogether) {
  Transfer t("transfer_cut_codes_equal");
  t.addSeries("KEEP", {5, 6});
  const std::string path = t.folder + "/datos.txt";
  writeFile(path, "Examination,Examinations,Populations,Population,gdp\n1,2,3,4,5\n");
  t.chooseVariable(path);
  t.platform.queueAnswer(MessageAnswer::kYes);  // replace
  t.run(0);
  EXPECT_EQ(t.messageTexts().back(),
            "Códigos iguales al cortarlos a 8 caracteres: Examination y Examinations,\n"
            "Populations y Population");
  EXPECT_EQ(t.platform.messages.back().caption, "Proceso cancelado");
  EXPECT_EQ(t.store.seriesCount, 1);
  EXPECT_EQ(t.name(0), "KEEP");
}

// A fixed-format file whose editor trimmed the trailing blanks of its lines: fields cut short
// read what they hold; those that start past a line's end are missing and said under "Aviso".
TEST(AsciiTransfer, FixedFieldsOfTrimmedLines) {
  Transfer t("transfer_fixed_trimmed");
  t.platform.onDialog(kFixed, [](HeadlessDialog& d) {
    for (const auto& [code, start] : {std::pair{"A", "1"}, {"B", "11"}, {"C", "21"}}) {
      d.type(132, code);
      d.type(133, "N");
      d.type(134, start);
      d.type(135, "10");
      d.press(5020);
    }
    d.press(kIdOk);
  });
  t.platform.queueFileName(fixture("fijo_recortado.txt"));
  t.platform.onDialog(kChooser, [](HeadlessDialog& d) {
    d.press(5019);
    d.press(5018);
    d.press(kIdOk);
  });
  t.run(0);
  EXPECT_EQ(t.messageTexts(),
            std::vector<std::string>{
                "Campos que empiezan después del final de la línea, leídos como dato ausente: 4 "
                "(el primero: serie C, observación 1)"});
  ASSERT_EQ(t.store.seriesCount, 3);
  const double expected[3][4] = {{1.5, 3.5, 7, 9}, {2.5, -4, 8, NAN}, {NAN, 5.5, NAN, NAN}};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 4; ++k) {
      if (std::isnan(expected[j][k])) {
        EXPECT_EQ(t.store.presence[k][j], 0) << j << " " << k;
      } else {
        EXPECT_EQ(t.store.presence[k][j], 1) << j << " " << k;
        EXPECT_EQ(t.store.values[k][j], expected[j][k]) << j << " " << k;
      }
    }
}

// "+-5" is no number: a text cell, missing, and said.
TEST(AsciiTransfer, PlusMinusIsAText) {
  Transfer t("transfer_plus_minus");
  const std::string path = t.folder + "/datos.txt";
  writeFile(path, "X\n+-5\n-5\n");
  t.chooseVariable(path);
  t.run(0);
  EXPECT_EQ(t.messageTexts(),
            std::vector<std::string>{
                "Celdas con texto, leídas como dato ausente: 1 (la primera: serie X, observación 1)"});
  EXPECT_EQ(t.store.presence[0][0], 0);
  EXPECT_EQ(t.store.values[1][0], -5);
}

}  // namespace
}  // namespace tarsil::testing
