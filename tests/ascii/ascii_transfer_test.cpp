// Whole transfers as a user runs them: questions, the chooser and a format dialog, the file,
// and what a refusal or a failure leaves of the work and of the files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "services.h"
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
      {"EmptyFile", "", "No hay datos"},
      {"BlankFile", "  \r\n\r\n   \n", "No hay datos"},
      {"CodesOnly", "A,B\n", "No hay datos"},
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
  EXPECT_EQ(t.messageTexts().back(), "Error de escritura: " + path);
  EXPECT_EQ(readFile(path), "precious\n");

  t.chooseVariable(t.folder + "/no/such/folder.txt");
  t.run(1);
  EXPECT_EQ(t.messageTexts().back(), "Error al abrir el archivo");
}

}  // namespace
}  // namespace tarsil::testing
