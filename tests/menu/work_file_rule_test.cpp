// When a save asks for a file name, what the work-file commands record, and what they do
// around the library.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "tests/menu/menu_fixture.h"

namespace tarsil::testing {
namespace {

using Calls = std::vector<std::string>;

// The library as the command table sees it: the save and save-as name the work after the
// chosen file; an open reads a work of its own name. Each call takes the next scripted file
// name ("" for a cancelled dialog or a failed read or write).
struct LibraryScript {
  std::deque<std::string> files;
  std::vector<int> commands;

  void install(MenuServices& s) {
    s.masfichabrir = [this](Workspace& work, WindowHandle, int command) {
      commands.push_back(command);
      if (command == kCommandSaveWork) return 1;  // writes to the remembered file
      std::string file;
      if (!files.empty()) {
        file = files.front();
        files.pop_front();
      }
      if (file.empty()) return 0;
      setWorkName(work, file);
      if (command == kCommandOpenWork) work.seriesStore.dataType = kAnnual;
      return 1;
    };
  }
};

struct RuleShell {
  Calls calls;
  LibraryScript library;
  std::unique_ptr<MenuShell> shell;

  RuleShell() {
    MenuServices s = recordingServices(calls);
    library.install(s);
    shell = std::make_unique<MenuShell>(std::move(s));
  }
  Workspace& work() { return shell->work; }
  const std::string& last() { return work().settings.lastWorkFileName; }
  // A new work as the data-type dialog leaves it.
  void newWork(const std::string& name) {
    work().seriesStore.dataType = kQuarterly;
    setWorkName(work(), name);
  }
  int command(int id) { return shell->menu.runWorkFileCommand(id); }
  // The library's commands of the last menu command.
  std::vector<int> take() {
    std::vector<int> taken;
    taken.swap(library.commands);
    return taken;
  }
};

using Commands = std::vector<int>;
constexpr int kOpen = kCommandOpenWork;
constexpr int kSave = kCommandSaveWork;
constexpr int kSaveAs = kCommandSaveWorkAs;

TEST(WorkFileRule, ProposedNameAlwaysAsksAndRecordsOnlyAtTheSecondSave) {
  RuleShell r;
  r.newWork("PROYEC01");
  r.library.files = {"DATOS", "DATOS"};
  EXPECT_EQ(r.command(kSave), 1);
  EXPECT_EQ(r.take(), Commands{kSaveAs});
  EXPECT_EQ(workName(r.work()), "DATOS");
  EXPECT_EQ(r.last(), "PROYEC01");  // what the save as recorded before the library ran
  EXPECT_EQ(r.command(kSave), 1);
  EXPECT_EQ(r.take(), Commands{kSaveAs});  // asks once more, then records the name
  EXPECT_EQ(r.last(), "DATOS");
  EXPECT_EQ(r.command(kSave), 1);
  EXPECT_EQ(r.take(), Commands{kSave});  // from now on straight to the file
}

TEST(WorkFileRule, NoWorkNameNeverMatchesAndTheWorkBecomesUndatedFirst) {
  RuleShell r;  // start-up: "Proyec01", no data type, lastWorkFileName "PROYECT01"
  EXPECT_EQ(workName(r.work()), "Proyec01");
  EXPECT_EQ(r.last(), kNoWorkFileName);
  r.library.files = {""};  // the save as is cancelled
  EXPECT_EQ(r.command(kSave), 0);
  EXPECT_EQ(r.take(), Commands{kSaveAs});
  EXPECT_EQ(r.work().seriesStore.dataType, kUndated);
  EXPECT_EQ(r.work().settings.observationLabelsFlag, 0);
  EXPECT_EQ(r.calls.front(), "initNewWork()");
  EXPECT_EQ(r.shell->title(), "Tarsil: Proyec01");

  // Names are compared with their case: "Proyec01" is not the recorded "PROYEC01".
  RuleShell cased;
  cased.newWork("Proyec01");
  cased.work().settings.lastWorkFileName = "PROYEC01";
  cased.library.files = {"PROYEC01"};
  cased.command(kSave);
  EXPECT_EQ(cased.take(), Commands{kSaveAs});
}

TEST(WorkFileRule, FirstSaveOfANewWorkAlwaysAsks) {
  for (const std::string name : {"PROYEC01", "VENTAS"}) {
    RuleShell r;
    r.newWork(name);
    r.library.files = {"VENTAS"};
    r.command(kSave);
    EXPECT_EQ(r.take(), Commands{kSaveAs}) << name;
  }
}

TEST(WorkFileRule, OpenRecordsTheWorkNameSoTheNextSaveWritesDirectly) {
  RuleShell r;
  r.library.files = {"DATOS"};
  EXPECT_EQ(r.command(kOpen), 1);
  EXPECT_EQ(r.last(), "DATOS");
  EXPECT_EQ(r.shell->title(), "Tarsil: DATOS");
  r.command(kSave);
  EXPECT_EQ(r.take(), (Commands{kOpen, kSave}));
}

// A cancelled or failed open leaves the recorded name as it was, so the next save of the
// work still asks for a file instead of writing over the last file opened or saved.
TEST(WorkFileRule, OpenThatReadsNothingRecordsNothing) {
  RuleShell r;
  r.newWork("VENTAS");
  r.library.files = {""};
  EXPECT_EQ(r.command(kOpen), 0);
  EXPECT_EQ(r.last(), kNoWorkFileName);
  r.library.files = {"VENTAS"};
  r.command(kSave);
  EXPECT_EQ(r.take(), (Commands{kOpen, kSaveAs}));

  // After an open of DATOS, a failed open keeps DATOS: the work is still DATOS's.
  RuleShell opened;
  opened.library.files = {"DATOS", ""};
  opened.command(kOpen);
  opened.command(kOpen);
  EXPECT_EQ(opened.last(), "DATOS");
  opened.command(kSave);
  EXPECT_EQ(opened.take(), (Commands{kOpen, kOpen, kSave}));
}

TEST(WorkFileRule, SaveAsFromTheMenuMakesTheNextSaveAskAgain) {
  RuleShell r;
  r.library.files = {"DATOS", "COPIA", "COPIA"};
  r.command(kOpen);
  r.command(kSaveAs);
  EXPECT_EQ(r.last(), "DATOS");  // the name before the save as
  EXPECT_EQ(workName(r.work()), "COPIA");
  r.command(kSave);
  r.command(kSave);
  EXPECT_EQ(r.take(), (Commands{kOpen, kSaveAs, kSaveAs, kSave}));
}

// A save as that writes nothing (refused, failed or cancelled) changes neither the work's name
// (the library keeps it), nor the title, nor the recorded name: nothing names a file that does
// not hold the work. From the menu and from a save that asks for a file alike.
TEST(WorkFileRule, ASaveAsThatWritesNothingRecordsNothing) {
  for (const int command : {kSaveAs, kSave}) {
    SCOPED_TRACE(command);
    RuleShell r;
    r.library.files = {"DATOS"};
    r.command(kOpen);
    r.newWork("NUEVO");  // a work of its own, not yet saved: a save asks for a file
    r.shell->main->window()->setCaption("Tarsil: NUEVO");
    r.library.files = {""};
    EXPECT_EQ(r.command(command), 0);
    EXPECT_EQ(r.take(), (Commands{kOpen, kSaveAs}));
    EXPECT_EQ(workName(r.work()), "NUEVO");
    EXPECT_EQ(r.shell->title(), "Tarsil: NUEVO");
    EXPECT_EQ(r.last(), "DATOS");
  }
}

// A new work built by the data-type command came from no file, even under the name of the
// file last opened: its first save asks. A cancelled command keeps the work and its file.
TEST(WorkFileRule, NewWorkUnderTheLastFileNameStillAsks) {
  RuleShell r;
  r.library.files = {"DATOS", "OTRO"};
  r.command(kOpen);
  r.shell->menu.services().onDataTypeCommand = [](Workspace& work, WindowHandle) {
    work.seriesStore.dataType = kMonthly;
    setWorkName(work, "DATOS");
    return 1;
  };
  r.shell->main->dispatchCommand(kCommandDataType);
  EXPECT_EQ(r.shell->title(), "Tarsil: DATOS");
  r.command(kSave);
  EXPECT_EQ(r.take(), (Commands{kOpen, kSaveAs}));

  RuleShell cancelled;
  cancelled.library.files = {"DATOS"};
  cancelled.command(kOpen);
  cancelled.shell->main->dispatchCommand(kCommandDataType);  // the recorder changes nothing
  cancelled.command(kSave);
  EXPECT_EQ(cancelled.take(), (Commands{kOpen, kSave}));
}

TEST(WorkFileRule, OpenForgetsTheLastRegressionEvenWhenCancelled) {
  RuleShell r;
  r.newWork("VENTAS");
  LastRegression& last = r.work().lastRegression;
  last.regressionExists = 1;
  std::strcpy(last.lastEquationText, "Y C X");
  std::strcpy(last.lastStatementLine, "MC Y C X");
  last.lastRegressorCount = 2;
  r.library.files = {""};
  r.command(kOpen);
  EXPECT_EQ(last.regressionExists, 0);
  EXPECT_STREQ(last.lastEquationText, "");
  EXPECT_STREQ(last.lastStatementLine, "");
  // The whole record goes, so that no test reads the names or sample of a forgotten regression.
  EXPECT_EQ(last.lastRegressorCount, 0);
  EXPECT_EQ(r.take(), Commands{kOpen});
  EXPECT_EQ(r.calls, (Calls{"resetLeastSquaresMemory()", "recomputeSample()", "recomputeSample()",
                            "clearSampleBounds()"}));
  EXPECT_EQ(r.shell->title(), "Tarsil: VENTAS");
}

// An open forgets whose the old work's series were: the reader says whose the opened ones are
// (by their names). A cancelled open replaces no series, and the engine's results stay its
// results.
TEST(WorkFileRule, AnOpenForgetsWhoseTheOldWorksSeriesWere) {
  RuleShell r;
  r.newWork("VENTAS");
  noteEngineOutputSeries(r.work(), "_RES");
  noteEngineOutputSeries(r.work(), "PRED");
  r.library.files = {""};
  r.command(kOpen);
  EXPECT_TRUE(isEngineOutputSeries(r.work(), "_RES"));
  EXPECT_TRUE(isEngineOutputSeries(r.work(), "pred"));
  r.library.files = {"OTRA"};
  r.command(kOpen);
  EXPECT_FALSE(isEngineOutputSeries(r.work(), "_RES"));
  EXPECT_FALSE(isEngineOutputSeries(r.work(), "PRED"));
  EXPECT_TRUE(r.work().engineOutputSeries.empty());
}

// The closing question's Yes runs the save; a save that did not write keeps the program.
TEST(WorkFileRule, ClosingSavesThroughTheSameRule) {
  for (const bool written : {true, false}) {
    RuleShell r;
    r.newWork("VENTAS");
    r.work().seriesStore.seriesCount = 1;
    r.library.files = {written ? "VENTAS" : ""};
    r.shell->platform.queueAnswer(MessageAnswer::kYes);
    r.shell->main->dispatchCommand(kCommandExit);
    EXPECT_EQ(r.take(), Commands{kSaveAs});
    EXPECT_EQ(r.shell->main->ending(), written);
  }
}

}  // namespace
}  // namespace tarsil::testing
