// Whole transfers as a user runs them: questions, the chooser and a format dialog, the file,
// and what a refusal or a failure leaves of the work and of the files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "shell/ascii/ascii_transfer.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

constexpr int kChooser = 1142;
constexpr int kVariable = 1215;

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
  int run(int mode) { return runAsciiTransfer(work, kNoWindow, mode, 0, 19); }
};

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
  EXPECT_EQ(t.messageTexts().back(), "Error de escritura: " + path);
  EXPECT_EQ(readFile(path), "precious\n");

  t.chooseVariable(t.folder + "/no/such/folder.txt");
  t.run(1);
  EXPECT_EQ(t.messageTexts().back(), "Error al abrir el archivo");
}

}  // namespace
}  // namespace tarsil::testing
