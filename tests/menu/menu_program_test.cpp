// The command table with the handlers this build links: what is not built says so, and a
// quarterly work typed as statements survives a save and an open.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

#include "reports/report_services.h"
#include "services.h"
#include "shell/app/help_pages.h"
#include "shell/editor/editor_services.h"
#include "tests/menu/menu_fixture.h"

namespace tarsil::testing {
namespace {

namespace fs = std::filesystem;

// Each command whose handler this build lacks shows "No ensamblada" and nothing else.
TEST(MenuProgram, CommandsWithoutAHandlerShowNotAssembled) {
  const MenuServices linked = linkedMenuServices();
  const std::map<int, bool> commands = {
      {2064, bool(linked.showElementList)},          {2065, bool(linked.showElementList)},
      {2066, bool(linked.showElementList)},          {2071, bool(linked.runAsciiTransfer)},
      {2072, bool(linked.runAsciiTransfer)},         {2088, bool(linked.printEditSelection)},
      {2090, bool(linked.runStatementFileCommand)},  {2091, bool(linked.runStatementFileCommand)},
      {2092, bool(linked.runStatementFileCommand)},  {2012, bool(linked.openRestrictionTest)},
      {2078, bool(linked.openGoldfeldQuandtDialog)}, {2079, bool(linked.openRankTestDialog)},
      {2080, bool(linked.openWhiteTestDialog)},      {2073, bool(linked.openAutocorrelationTest)},
      {2093, bool(linked.openAutocorrelationTest)},  {2087, bool(linked.openNormalityTest)},
      {2039, bool(linked.runDescriptiveStatistics)}, {2007, bool(linked.openHistogram)},
      {2036, bool(linked.onForecastCommand)},        {2013, bool(linked.showSeriesDialog)},
      {2023, bool(linked.showSeriesDialog)},         {2094, bool(linked.showSeriesDialog)},
  };
  int missing = 0;
  for (const auto& [id, present] : commands) {
    if (present) continue;
    ++missing;
    MenuShell shell;
    shell.work.seriesStore.dataType = kAnnual;
    shell.main->dispatchCommand(id);
    EXPECT_EQ(shell.platform.dialogIds(), std::vector<int>{kNotAssembledPage}) << id;
    EXPECT_TRUE(shell.platform.messages.empty()) << id;
  }
  // The editor (not in this build without its window procedure) too.
  MenuShell shell;
  shell.work.seriesStore.dataType = kAnnual;
  shell.main->dispatchCommand(kCommandSeriesEditor);
  EXPECT_EQ(shell.platform.dialogIds(), std::vector<int>{kNotAssembledPage});
  RecordProperty("handlers_not_in_build", missing);
}

// The series dialog's four kinds reach their dialogs in this build: the two graph selections,
// the listing selection and the series transformation, not "No ensamblada".
TEST(MenuProgram, SeriesDialogKindsOpenTheirDialogs) {
  const std::pair<int, int> commands[] = {{2013, 1185}, {2023, 1186}, {2094, 1214}};
  for (const auto& [command, dialog] : commands) {
    MenuShell shell;
    shell.work.seriesStore.dataType = kAnnual;
    shell.main->dispatchCommand(command);
    EXPECT_EQ(shell.platform.dialogIds(), std::vector<int>{dialog}) << command;
  }
  MenuShell shell;
  shell.work.seriesStore.dataType = kAnnual;
  showSeriesDialog(shell.work, kNoWindow, 0, 9, 2);  // the editor's "Imprimir"
  EXPECT_EQ(shell.platform.dialogIds(), std::vector<int>{1184});
}

// The program's start fills every entry of the tables through which the lower layers reach
// the handlers above them: none of their commands shows "No ensamblada" in the program.
TEST(MenuProgram, StartFillsEveryLayerService) {
  const ReportServices& reports = reportServices();
  for (PagePainter painter :
       {reports.printMatrixListing, reports.printSeriesListing, reports.printAutocorrelationTable,
        reports.printAutocorrelationGraph, reports.printRestrictionReport,
        reports.printDescriptiveStats, reports.printForecastReport, reports.printNormalityReport,
        reports.printPredictionDiagram})
    EXPECT_NE(painter, nullptr);
  EXPECT_NE(reports.openListingSelection, nullptr);
  EXPECT_NE(reports.openSeriesTransformation, nullptr);
  EXPECT_NE(editorServices().showSeriesDialog, nullptr);
  EXPECT_NE(editorServices().chooseEditorDecimals, nullptr);
}

// "Procesar" runs exactly the selected lines over the recomputed sample.
TEST(MenuProgram, ProcessRunsTheSelectionThroughTheStatementLanguage) {
  MenuShell none;
  none.edit().setText("SER X = 1");
  none.edit().setSelection(0, 9);
  none.main->dispatchCommand(kCommandProcess);
  EXPECT_EQ(none.messageTexts(), std::vector<std::string>{"Tipo de datos no válidos"});

  MenuShell shell;
  shell.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.type(101, "TRIM");
    d.press(4003);
    d.press(kIdOk);
  });
  shell.platform.onDialog(1116, [](HeadlessDialog& d) {
    d.type(104, "1990.1");
    d.type(105, "1994.4");
    d.press(kIdOk);
  });
  shell.main->dispatchCommand(kCommandDataType);
  EXPECT_EQ(shell.title(), "Tarsil: TRIM");
  ASSERT_EQ(shell.work.seriesStore.dataType, kQuarterly);
  shell.edit().setText("SER X = 1.5\nSER Y = X * 2\nSER Z = 7");
  shell.edit().setSelection(0, 25);  // the first two lines
  shell.main->dispatchCommand(kCommandProcess);
  EXPECT_TRUE(shell.platform.messages.empty());
  EXPECT_EQ(shell.work.seriesStore.seriesCount, 2);
  const int y = findSeries(shell.work, "Y");
  ASSERT_GE(y, 0);
  EXPECT_EQ(shell.work.seriesStore.values[19][y], 3.0);
  EXPECT_EQ(findSeries(shell.work, "Z"), -1);

  shell.edit().setSelection(3, 3);
  shell.main->dispatchCommand(kCommandProcess);
  EXPECT_EQ(shell.messageTexts(), std::vector<std::string>{"No hay datos a procesar. Punto 3."});
}

// The user's road through the work-file library: a new quarterly work, two statements, save
// (which asks for the file), then a later run opens the file and finds the series.
TEST(MenuProgram, SavedWorkComesBackWithItsSeries) {
  const fs::path folder = fs::temp_directory_path() / ("tarsil_menu_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "TRIM.tr2").string();
  {
    MenuShell shell;
    shell.platform.onDialog(1111, [](HeadlessDialog& d) {
      d.type(101, "TRIM");
      d.press(4003);
      d.press(kIdOk);
    });
    shell.platform.onDialog(1116, [](HeadlessDialog& d) {
      d.type(104, "1990.1");
      d.type(105, "1994.4");
      d.press(kIdOk);
    });
    shell.main->dispatchCommand(kCommandDataType);
    shell.edit().setText("SER X = 1.5\nSER Y = X * 2");
    shell.edit().setSelection(0, 25);
    shell.main->dispatchCommand(kCommandProcess);
    EXPECT_TRUE(shell.platform.messages.empty());
    ASSERT_EQ(shell.work.seriesStore.seriesCount, 2);
    shell.platform.queueFileName(file);
    shell.main->dispatchCommand(kCommandSaveWork);
    ASSERT_EQ(shell.platform.fileDialogs.size(), 1u);  // a new work's first save asks
    EXPECT_TRUE(shell.platform.fileDialogs[0].save);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(shell.work.settings.lastWorkFileName, "TRIM");
    // The closing question's Yes saves straight to the file now.
    shell.platform.queueAnswer(MessageAnswer::kYes);
    shell.main->dispatchCommand(kCommandExit);
    EXPECT_EQ(shell.platform.fileDialogs.size(), 1u);
    EXPECT_TRUE(shell.main->ending());
  }
  {
    MenuShell shell;
    shell.platform.queueFileName(file);
    shell.main->dispatchCommand(kCommandOpenWork);
    EXPECT_TRUE(shell.platform.messages.empty());
    EXPECT_EQ(shell.title(), "Tarsil: TRIM");
    EXPECT_EQ(shell.work.settings.lastWorkFileName, "TRIM");
    ASSERT_EQ(shell.work.seriesStore.dataType, kQuarterly);
    ASSERT_EQ(shell.work.seriesStore.seriesCount, 2);
    const int x = findSeries(shell.work, "X");
    const int y = findSeries(shell.work, "Y");
    ASSERT_GE(x, 0);
    ASSERT_GE(y, 0);
    EXPECT_EQ(shell.work.seriesStore.values[0][x], 1.5);
    EXPECT_EQ(shell.work.seriesStore.values[19][y], 3.0);
    EXPECT_EQ(shell.work.seriesStore.observationCount, 20);
    // Sample bounds were cleared and the sample recomputed over the work's data.
    EXPECT_EQ(shell.work.settings.sampleFirst, 0);
    EXPECT_EQ(shell.work.settings.sampleLast, 19);
    // Opened from the file: a save writes to it without asking.
    shell.main->dispatchCommand(kCommandSaveWork);
    EXPECT_EQ(shell.platform.fileDialogs.size(), 1u);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tarsil::testing
