// Every command of the main menu reaches its handler, with the sample it should get, with
// and without a data type.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/platform.h"
#include "shell/app/help_pages.h"
#include "tests/menu/menu_fixture.h"

namespace tarsil::testing {
namespace {

using Calls = std::vector<std::string>;

const std::string kRecomputed = "recomputeSample()";

struct Row {
  int id;
  Calls withDataType;  // handlers reached on a quarterly work
  Calls withoutDataType;  // the same on the no-work state, when they differ
  std::vector<int> dialogsWithDataType = {};
  std::vector<std::string> messagesWithoutDataType = {};
};

// The work-file commands' bracket around the library.
Calls workFileBracket(int id, bool open, bool noType) {
  Calls calls;
  if (open) calls.push_back("resetLeastSquaresMemory()");
  if (noType) calls.push_back("initNewWork()");
  calls.insert(calls.end(), {kRecomputed, "masfichabrir(" + std::to_string(id) + ")", kRecomputed,
                             "clearSampleBounds()"});
  return calls;
}

std::vector<Row> tableRows() {
  const std::string sample = "11,22";  // recomputed
  const std::string earlier = "3,4";   // left by the last recomputation
  std::vector<Row> rows = {
      {2055, workFileBracket(2055, true, false), workFileBracket(2055, true, true)},
      // The quarterly work is named after its file; at start-up "Proyec01" asks (save as).
      {2056, workFileBracket(2056, false, false), workFileBracket(2057, false, true)},
      {2057, workFileBracket(2057, false, false), workFileBracket(2057, false, true)},
      {2020, {"onDataTypeCommand()"}, {}},
      // The editor is not in this build: refused without a data type, else "No ensamblada".
      {2035, {kRecomputed}, {}, {kNotAssembledPage}, {"Tipo de datos no válido"}},
      {2054, {}, {}, {kNotAssembledPage}, {"Tipo de datos no válido"}},
      {2064, {kRecomputed, "showElementList(2064)"}, {}},
      {2065, {kRecomputed, "showElementList(2065)"}, {}},
      {2066, {kRecomputed, "showElementList(2066)"}, {}},
      {2085, {kRecomputed, "showCurrentSample()"}, {}},
      {2038, {"openSampleDialog()"}, {}},
      {2006, {kRecomputed, "runStatements(0,\"SER B = 2\"," + sample + ")"}, {}},
      {2082, {"runStatements(1,\"CDU  \"," + earlier + ")"}, {}},
      {2083, {"runStatements(1,\"CWA  \"," + earlier + ")"}, {}},
      {2004, {kRecomputed, "openLeastSquaresDialog(8," + sample + ")"}, {}},
      {2081, {kRecomputed, "openWeightedLeastSquaresDialog(13," + sample + ")"}, {}},
      {2075, {"openLeastSquaresDialog(9," + earlier + ")"}, {}},
      {2086, {kRecomputed, "showLastRegressionDialog()"}, {}},
      {2012, {"openRestrictionTest()"}, {}},
      {2078, {"openGoldfeldQuandtDialog()"}, {}},
      {2080, {"openWhiteTestDialog()"}, {}},
      {2079, {"openRankTestDialog()"}, {}},
      {2073, {kRecomputed, "openAutocorrelationTest(" + sample + ",2073)"}, {}},
      {2093, {kRecomputed, "openAutocorrelationTest(" + sample + ",2093)"}, {}},
      {2087, {kRecomputed, "openNormalityTest(" + sample + ")"}, {}},
      {2039, {kRecomputed, "runDescriptiveStatistics(" + sample + ")"}, {}},
      {2007, {kRecomputed, "openHistogram(" + sample + ")"}, {}},
      {2036, {"onForecastCommand()"}, {}},
      {2013, {kRecomputed, "showSeriesDialog(" + sample + ",0)"}, {}},
      {2023, {kRecomputed, "showSeriesDialog(" + sample + ",1)"}, {}},
      {2094, {kRecomputed, "showSeriesDialog(" + sample + ",3)"}, {}},
      {2072, {kRecomputed, "runAsciiTransfer(0," + sample + ")", "fillSeriesGrid()"}, {}},
      {2071, {kRecomputed, "runAsciiTransfer(1," + sample + ")"}, {}},
      {2088, {"printEditSelection(\"SER B = 2\")"}, {}},
      {2090, {"runStatementFileCommand(2090)"}, {}},
      {2091, {"runStatementFileCommand(2091)"}, {}},
      {2092, {"runStatementFileCommand(2092)"}, {}},
      // The shell's own commands: no handler of the table runs.
      {2002, {}, {}, {kNotAssembledPage}},
      {2021, {}, {}},
      {2047, {}, {}},
      {2048, {}, {}},
      {2049, {}, {}},
      {2050, {}, {}},
  };
  for (const int help : {2046, 2051, 2053, 2067, 2068, 2069, 2084, 2089, 2096, 2097, 2098, 2100,
                         2101, 2102})
    rows.push_back({help, {}, {}, {helpPageOfCommand(help)}});
  return rows;
}

// A shell whose work is quarterly (named after its file) or in the no-work state, with the
// sample of an earlier recomputation and two statement lines, the second one selected.
struct TableShell {
  Calls calls;
  MenuShell shell{recordingServices(calls)};

  explicit TableShell(bool withDataType) {
    Workspace& work = shell.work;
    if (withDataType) {
      work.seriesStore.dataType = kQuarterly;
      setWorkName(work, "TRIM");
      work.settings.lastWorkFileName = "TRIM";
    }
    work.settings.sampleFirst = kEarlierFirst;
    work.settings.sampleLast = kEarlierLast;
    shell.edit().setText("SER A = 1\nSER B = 2");
    shell.edit().setSelection(10, 19);
  }
};

TEST(MenuTable, EveryMenuCommandHasARow) {
  HeadlessPlatform platform;
  const Menu* menu = platform.resources().findMenu("MENU1");
  ASSERT_NE(menu, nullptr);
  std::set<int> covered;
  for (const Row& row : tableRows()) covered.insert(row.id);
  for (const int id : menuCommandIds(*menu)) EXPECT_TRUE(covered.count(id)) << id;
}

TEST(MenuTable, EachCommandReachesItsHandlerWithAndWithoutADataType) {
  for (const Row& row : tableRows()) {
    for (const bool withDataType : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "command " << row.id
                                        << (withDataType ? " quarterly" : " no data type"));
      TableShell t(withDataType);
      ASSERT_TRUE(t.shell.created);
      t.shell.main->dispatchCommand(row.id);

      const Calls& expected =
          withDataType || row.withoutDataType.empty() ? row.withDataType : row.withoutDataType;
      EXPECT_EQ(t.calls, expected);
      if (withDataType) {
        EXPECT_EQ(t.shell.platform.dialogIds(), row.dialogsWithDataType);
        EXPECT_TRUE(t.shell.platform.messages.empty());
      } else if (!row.messagesWithoutDataType.empty()) {
        // The refusal: the message alone, and the editor stays hidden.
        EXPECT_EQ(t.shell.messageTexts(), row.messagesWithoutDataType);
        EXPECT_EQ(t.shell.platform.messages[0].caption, "Proceso cancelado");
        EXPECT_EQ(t.shell.platform.messages[0].icon, MessageIcon::kInformation);
        EXPECT_TRUE(t.shell.platform.dialogIds().empty());
        EXPECT_FALSE(t.shell.main->editorWindow()->isVisible());
        EXPECT_TRUE(t.shell.edit().isVisible());
      }
    }
  }
}

TEST(MenuTable, ExitWithoutSeriesEndsAtOnce) {
  TableShell t(true);
  t.shell.main->dispatchCommand(kCommandExit);
  EXPECT_TRUE(t.shell.main->ending());
  EXPECT_EQ(t.shell.platform.quitCode, 0);
}

TEST(MenuTable, LeastSquaresCopiesTheSampleOnlyWhileTheEstimationSampleIsUnset) {
  for (const int id : {2004, 2081}) {
    TableShell t(true);
    WorkSettings& s = t.shell.work.settings;
    t.shell.main->dispatchCommand(id);
    EXPECT_EQ(s.estimationSampleFirst, kRecomputedFirst);
    EXPECT_EQ(s.estimationSampleLast, kRecomputedLast);

    TableShell kept(true);
    WorkSettings& k = kept.shell.work.settings;
    k.estimationSampleFirst = 5;
    k.estimationSampleLast = 9;
    kept.shell.main->dispatchCommand(id);
    EXPECT_EQ(k.estimationSampleFirst, 5);
    EXPECT_EQ(k.estimationSampleLast, 9);
    EXPECT_EQ(k.sampleFirst, kRecomputedFirst);  // the current sample was recomputed
  }
  // The restricted model leaves the estimation sample alone.
  TableShell r(true);
  r.shell.main->dispatchCommand(2075);
  EXPECT_EQ(r.shell.work.settings.estimationSampleLast, 0);
}

TEST(MenuTable, PrintSelectionTakesTheWholeTextWithoutASelection) {
  TableShell t(true);
  t.shell.edit().setSelection(3, 3);
  t.shell.main->dispatchCommand(2088);
  EXPECT_EQ(t.calls, Calls{"printEditSelection(\"SER A = 1\nSER B = 2\")"});
  // The whole text is left selected, as what was printed.
  int start = -1;
  int end = -1;
  t.shell.edit().selection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 19);
}

// While the editor hides the statement text, Procesar, Imprimir selección and the opening
// and appending of statement files are greyed and, however they come, neither run, print nor
// change it (nor recompute, nor show anything); Guardar fichero sentencias stays. Shown
// again, they work.
TEST(MenuTable, TheHiddenStatementTextIsNeitherRunNorPrintedNorReplaced) {
  TableShell t(true);
  HeadlessWindow& frame = *t.shell.platform.findWindow(t.shell.main->window()->handle());
  const int hidden[] = {kCommandProcess, kCommandPrintSelection, kCommandOpenStatementFile,
                        kCommandAppendStatementFile};
  t.shell.main->showStatementText(false);
  for (const int id : hidden) {
    EXPECT_FALSE(frame.menuEnabled_[id]) << id;
    t.shell.main->dispatchCommand(id);
  }
  EXPECT_EQ(t.calls, Calls{});
  EXPECT_TRUE(t.shell.platform.messages.empty());
  EXPECT_TRUE(t.shell.platform.dialogIds().empty());
  EXPECT_TRUE(!frame.menuEnabled_.count(2091) || frame.menuEnabled_.at(2091));
  t.shell.main->dispatchCommand(2091);
  EXPECT_EQ(t.calls, Calls{"runStatementFileCommand(2091)"});
  t.calls.clear();
  t.shell.main->showStatementText(true);
  for (const int id : hidden) EXPECT_TRUE(frame.menuEnabled_[id]) << id;
  for (const int id : hidden) t.shell.main->dispatchCommand(id);
  EXPECT_EQ(t.calls, (Calls{kRecomputed, "runStatements(0,\"SER B = 2\",11,22)",
                            "printEditSelection(\"SER B = 2\")", "runStatementFileCommand(2092)",
                            "runStatementFileCommand(2090)"}));
}

// The data-type command sets the title whatever the dialog did.
TEST(MenuTable, DataTypeCommandSetsTheTitleEvenWhenCancelled) {
  TableShell t(false);
  t.shell.main->dispatchCommand(kCommandDataType);
  EXPECT_EQ(t.shell.title(), "Tarsil: Proyec01");
}

// With an editor in the build, its commands show it in the right mode over the statements.
TEST(MenuTable, EditorCommandsShowTheEditorInTheirMode) {
  const std::pair<int, std::pair<int, const char*>> cases[] = {
      {kCommandSeriesEditor, {0, "Editor de series"}},
      {kCommandMatrixEditor, {1, "Editor de matrices"}}};
  for (const auto& [id, expected] : cases) {
    Calls calls;
    WindowProcedure editor;
    MenuShell shell(recordingServices(calls), &editor);
    shell.work.seriesStore.dataType = kAnnual;
    shell.work.settings.editorMode = 1 - expected.first;
    shell.main->dispatchCommand(id);
    EXPECT_EQ(shell.work.settings.editorMode, expected.first);
    Window& window = *shell.main->editorWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.caption(), expected.second);
    EXPECT_TRUE(shell.platform.findWindow(window.handle())->isMaximised());
    EXPECT_FALSE(shell.edit().isVisible());
    EXPECT_TRUE(shell.platform.dialogIds().empty());
  }
}

// Notifications of the edit control and identifiers of no menu do nothing.
TEST(MenuTable, OtherIdentifiersDoNothing) {
  for (const int id : {0, 1, 2003 + 10000, 0x3000078, 2005, 2103}) {
    TableShell t(true);
    t.shell.main->dispatchCommand(id);
    EXPECT_TRUE(t.calls.empty()) << id;
    EXPECT_TRUE(t.shell.platform.dialogIds().empty()) << id;
    EXPECT_TRUE(t.shell.platform.messages.empty()) << id;
  }
}

}  // namespace
}  // namespace tarsil::testing
