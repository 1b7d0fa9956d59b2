// Opening a work or making a new one forgets the last regression: every test, the forecast and
// the last-regression dialog then answer exactly as a program that has run no regression,
// whatever result objects the opened file holds. Driven through the program's own commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "estimation/dialogs/last_regression_dialog.h"
#include "estimation/forecast/forecast.h"
#include "estimation/forecast/forecast_window.h"
#include "estimation/work_objects.h"
#include "platform/platform.h"
#include "services.h"
#include "tests/menu/menu_fixture.h"

namespace tarsil::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kForecastCommand = 2036;
constexpr int kDurbinHCommand = 2082;
constexpr int kWallisCommand = 2083;
constexpr int kLastRegressionCommand = 2086;

const std::vector<double> kY = {3.70, 2.90,  5.00,  2.70, 8.50,  7.10, 7.50,  5.40, 11.60, 2.90,
                                10.10, 12.80, 8.60, 15.30, 10.70, 17.30, 6.00, 15.50, 6.30, 15.20};
const std::vector<double> kZ = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

// What the user does after the work is in place: each statement run by "Procesar", and the
// menu commands that test, forecast or show the last regression.
struct Step {
  const char* statement;  // nullptr: the menu command
  int command;
};
const Step kSteps[] = {
    {"CR Y 1", 0},
    {"CHN IR 1\nCHN MR 1  BETA(2) = 0\nCHN FR 1", 0},
    {"CWA", 0},
    {"CRA X", 0},
    {"CDU", 0},
    {"CWH", 0},
    {"CWH PC", 0},
    {"CGQ ( X ) 1 8 13 20", 0},
    {nullptr, kWallisCommand},
    {nullptr, kDurbinHCommand},
    {nullptr, kForecastCommand},
    {nullptr, kLastRegressionCommand},
};

std::string stepName(const Step& step) {
  return step.statement != nullptr ? step.statement : "command " + std::to_string(step.command);
}

// The program on the headless platform with a quarterly work of 20 observations (1990.1 to
// 1994.4) and the series Y, X and Z.
struct Program {
  MenuShell shell;

  Program() {
    shell.platform.onDialog(1111, [](HeadlessDialog& d) {
      d.type(101, "DATOS");
      d.press(4003);
      d.press(kIdOk);
    });
    shell.platform.onDialog(1116, [](HeadlessDialog& d) {
      d.type(104, "1990.1");
      d.type(105, "1994.4");
      d.press(kIdOk);
    });
    // Dialog 1182 shows its text; the forecast's options dialog, if it ever opened, is left.
    shell.platform.onDialog(1182, [this](HeadlessDialog& d) {
      shownRegression = d.text(kLastRegressionText);
      d.press(kIdOk);
    });
    shell.platform.onDialog(kForecastOptionsDialog, [this](HeadlessDialog& d) {
      forecastOpened = true;
      d.close();
    });
  }

  void newWork() {
    shell.main->dispatchCommand(kCommandDataType);
    setSeries("Y", kY);
    std::vector<double> x;
    for (int i = 1; i <= 20; ++i) x.push_back(i);
    setSeries("X", x);
    setSeries("Z", kZ);
  }
  void setSeries(const std::string& name, const std::vector<double>& values) {
    SeriesStore& store = shell.work.seriesStore;
    const int j = store.seriesCount++;
    std::string padded = name;
    padded.resize(kNameLength, ' ');
    std::memcpy(store.seriesNames[j], padded.c_str(), kNameLength);
    store.seriesNames[j][kNameLength] = '\0';
    for (std::size_t t = 0; t < values.size(); ++t) {
      store.values[t][j] = values[t];
      store.presence[t][j] = 1;
    }
    store.firstObservation[j] = 0;
    store.lastObservation[j] = static_cast<int16_t>(values.size() - 1);
  }
  // The headless platform is one for the process: the program that made it last is the one
  // its windows, dialogs and messages belong to.
  static void expectCurrent(const Program& program) {
    EXPECT_EQ(&platform(), &program.shell.platform)
        << "a later Program took over the headless platform";
  }
  void process(const std::string& text) {
    expectCurrent(*this);
    shell.edit().setText(text);
    shell.edit().setSelection(0, static_cast<int>(text.size()));
    shell.main->dispatchCommand(kCommandProcess);
  }
  void open(const std::string& file) {
    expectCurrent(*this);
    shell.platform.queueFileName(file);
    shell.main->dispatchCommand(kCommandOpenWork);
  }
  void saveAs(const std::string& file) {
    expectCurrent(*this);
    shell.platform.queueFileName(file);
    shell.main->dispatchCommand(kCommandSaveWorkAs);
  }

  // What the user meets at one step: the messages, the dialog's text, whether the forecast's
  // options opened and whether the statements failed.
  std::vector<std::string> answer(const Step& step) {
    shell.platform.messages.clear();
    shownRegression.clear();
    forecastOpened = false;
    if (step.statement != nullptr) process(step.statement);
    else shell.main->dispatchCommand(step.command);
    std::vector<std::string> seen = shell.messageTexts();
    if (!shownRegression.empty()) seen.push_back("1182: " + shownRegression);
    if (forecastOpened) seen.push_back("forecast options opened");
    if (step.statement != nullptr)
      seen.push_back(shell.work.statementState.statementRunFailed != 0 ? "failed" : "ran");
    return seen;
  }

  std::string shownRegression;
  bool forecastOpened = false;
};

class ForgottenRegression : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tarsil_forgotten_" + std::to_string(getpid()));
    fs::create_directories(folder);
    file = (folder / "DATOS.tr2").string();
    // What every step gives in a program that has run no regression on this work.
    Program fresh;
    fresh.newWork();
    for (const Step& step : kSteps) before.push_back(fresh.answer(step));
  }
  void TearDown() override { fs::remove_all(folder); }

  // Each step answers as before any regression.
  void expectAsBeforeAnyRegression(Program& program) {
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
      SCOPED_TRACE(stepName(kSteps[i]));
      EXPECT_EQ(program.answer(kSteps[i]), before[i]);
    }
  }
  // A work saved right after a regression: the file holds "_BETA", "_COV", "_RES", "_DW" ...
  void saveAfterRegression(Program& program) {
    program.newWork();
    program.process("VSR NO\nMC Y 1 X Z");
    ASSERT_EQ(program.shell.work.lastRegression.regressionExists, 1);
    program.saveAs(file);
    ASSERT_TRUE(fs::exists(file));
  }

  fs::path folder;
  std::string file;
  std::vector<std::vector<std::string>> before;
};

TEST_F(ForgottenRegression, BeforeAnyRegressionEveryStepRefuses) {
  // The reference itself: nothing is tested, forecast or shown without a regression.
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    SCOPED_TRACE(stepName(kSteps[i]));
    ASSERT_FALSE(before[i].empty());
    EXPECT_NE(before[i].back(), "ran");
    EXPECT_EQ(std::count(before[i].begin(), before[i].end(), "forecast options opened"), 0);
  }
  EXPECT_EQ(before[11], std::vector<std::string>{"1182: No se ha realizado ninguna regresión"});
}

TEST_F(ForgottenRegression, OpeningInTheSameSessionForgetsTheOtherModel) {
  Program program;
  saveAfterRegression(program);
  program.process("MC Y 1 X");
  ASSERT_EQ(program.shell.work.lastRegression.lastRegressorCount, 2);
  program.open(file);
  ASSERT_GE(findMatrix(program.shell.work, "_BETA"), 0);  // the file's results are there
  ASSERT_GE(findSeries(program.shell.work, "_RES"), 0);
  expectAsBeforeAnyRegression(program);
}

TEST_F(ForgottenRegression, AFreshProgramOpeningResultsHasNoRegression) {
  {
    Program saving;
    saveAfterRegression(saving);
  }
  Program program;
  program.open(file);
  ASSERT_GE(findMatrix(program.shell.work, "_COV"), 0);
  ASSERT_GE(findScalar(program.shell.work, "_DW"), 0);
  expectAsBeforeAnyRegression(program);
}

// After the open, what the refusals say is true: they ask for a regression and never deny an
// object that "Relación de matrices" or the series list shows.
TEST_F(ForgottenRegression, RefusalsAfterAnOpenNameNothingTheWorkHolds) {
  Program program;
  saveAfterRegression(program);
  program.open(file);
  ASSERT_GE(findMatrix(program.shell.work, "_BETA"), 0);
  ASSERT_GE(findMatrix(program.shell.work, "_COV"), 0);
  ASSERT_GE(findSeries(program.shell.work, "_RES"), 0);
  const struct {
    Step step;
    const char* message;
  } cases[] = {
      {{"CDU", 0}, "Realize previamente una regresión"},
      {{nullptr, kDurbinHCommand}, "Realize previamente una regresión"},
      {{"CHN IR 1\nCHN MR 1  BETA(2) = 0\nCHN FR 1", 0}, "Realize previamente una regresión"},
      {{"CWA", 0}, "Realize previamente una regresión"},
      {{"CWH", 0}, "Calcule mínimo cuadrado. Pto 263"},
      {{"CR Y 1", 0}, "Calcule mínimo cuadrado. Pto 263"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(stepName(c.step));
    const std::vector<std::string> seen = program.answer(c.step);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), c.message);
  }
  for (const Step& step : kSteps) {
    SCOPED_TRACE(stepName(step));
    for (const std::string& text : program.answer(step))
      for (const char* held : {"_BETA", "_COV", "covarianza", "residuos"})
        EXPECT_EQ(text.find(held), std::string::npos) << text;
  }
}

TEST_F(ForgottenRegression, ANewWorkForgetsTheRegressionOfTheOldOne) {
  Program program;
  program.newWork();
  program.process("VSR NO\nMC Y 1 X Z");
  ASSERT_EQ(program.shell.work.lastRegression.regressionExists, 1);
  program.newWork();  // the same data typed again into a new work
  expectAsBeforeAnyRegression(program);
}

TEST_F(ForgottenRegression, ARegressionAfterTheOpenIsTestedAgain) {
  Program program;
  saveAfterRegression(program);
  program.open(file);
  program.process("MC Y 1 X Z\nCWA");
  EXPECT_EQ(program.shell.work.statementState.statementRunFailed, 0)
      << ::testing::PrintToString(program.shell.messageTexts());
  EXPECT_EQ(program.answer({nullptr, kLastRegressionCommand}),
            std::vector<std::string>{"1182: Y  1  X  Z"});
}

// A work saved and opened again gives the same samples as the work that was saved: the file
// keeps no record of who wrote each series, so a series under a name the engine keeps in a work
// comes back as the engine's, and every other as the user's, those under the names of the
// results the engine removes when their statement ends included.
TEST(ReopenedWork, GivesTheSameSamplesAsTheWorkThatWasSaved) {
  const fs::path folder =
      fs::temp_directory_path() / ("tarsil_reopened_" + std::to_string(getpid()));
  fs::create_directories(folder);
  struct Case {
    std::string statements;  // run before the save; "@" runs a forecast over 1994.1-1994.4
    int first;               // the default sample, before the save and after the open
    int last;
  };
  const Case cases[] = {
      {"VSR NO\nMC Y 1 Y(-1)", 0, 19},                           // lagged residuals
      {"VSR NO\nMC Y 1 X\n@", 0, 19},                            // a forecast's outputs
      {"VSR NO\nMCP (X) Y 1 Y(-1)", 0, 19},                      // _RES, _RESN, _VORD
      {"VSR NO\nMC Y 1 Y(-1)\nMGN Y 1 Y(-1)", 0, 19},             // a waiting typed MGN
      {"MUEST 1990.3 1994.2\nSER _MIO = X\nMUEST", 2, 17},
      // The names of series the engine removes at its statement's end, and the residuals of a
      // sub-sample regression with no numerator waiting: the user's whatever the file says.
      // (An MC refuses the first two, as it does without the save.)
      {"SER _DIV = Y(-3)", 3, 19},
      {"SER _PROBT = Y(-3)", 3, 19},
      {"VSR NO\nMC Y 1 X\nSER _DIVW = Y(-3)", 3, 19},
      {"VSR NO\nMC Y 1 X\nSER _PROBTR = Y(-3)", 3, 19},
      {"SER _RESR = Y(-3)", 3, 19},
      {"VSR NO\nMC Y 1 X\nSER _RESW = Y(-3)", 3, 19},
      {"SER _RESGD = Y(-3)", 3, 19},
      {"SER _DIVGN = Y(-3)", 3, 19},
      {"SER _PROBTGD = Y(-3)\nSER _DIVR = Y(-2)", 3, 19},
      {"SER _RESGN = Y(-3)", 3, 19},
  };
  // The statements of a case, and its forecast, in a new work of the program.
  const auto prepare = [](Program& program, const Case& c) {
    program.newWork();
    std::string statements = c.statements;
    const bool forecast = statements.ends_with("\n@");
    if (forecast) statements.resize(statements.size() - 2);
    program.process(statements);
    ASSERT_EQ(program.shell.work.statementState.statementRunFailed, 0)
        << ::testing::PrintToString(program.shell.messageTexts());
    if (forecast) {
      ForecastOptions options;
      options.first = 16;
      options.last = 19;
      ForecastResult result;
      ASSERT_EQ(computeForecast(program.shell.work, kNoWindow, options, result), 0);
      clearComparisonColumns(program.shell.work, result);
      ASSERT_GE(findSeries(program.shell.work, "_DTPVI"), 0);
    }
  };
  // What the next regression gives: its messages and, when it ran, its sample.
  const auto regress = [](Program& program) {
    std::vector<std::string> seen = program.answer({"VSR NO\nMC Y 1 X", 0});
    if (seen.back() == "ran") {
      seen.push_back(std::to_string(program.shell.work.lastRegression.lastSampleFirst) + "-" +
                     std::to_string(program.shell.work.lastRegression.lastSampleLast));
    }
    return seen;
  };
  // The headless platform is one for the whole process, so each program below ends before the
  // next one starts.
  for (const Case& c : cases) {
    std::string trace = c.statements;
    std::replace(trace.begin(), trace.end(), '\n', '/');
    SCOPED_TRACE(trace);
    const std::string file = (folder / "GUARDA.tr2").string();
    fs::remove(file);
    // The next regression gives what it gives without the save.
    std::vector<std::string> unsavedRegression;
    {
      Program unsaved;
      prepare(unsaved, c);
      unsavedRegression = regress(unsaved);
    }
    const bool refused = c.statements.starts_with("SER _DIV ") ||
                         c.statements.starts_with("SER _PROBT ");
    EXPECT_EQ(unsavedRegression.back(),
              refused ? "failed" : std::to_string(c.first) + "-" + std::to_string(c.last));
    {
      Program saving;
      prepare(saving, c);
      recomputeSample(saving.shell.work);
      EXPECT_EQ(saving.shell.work.settings.sampleFirst, c.first);
      EXPECT_EQ(saving.shell.work.settings.sampleLast, c.last);
      saving.saveAs(file);
      ASSERT_TRUE(fs::exists(file));
      // The saved work goes on as before.
      EXPECT_EQ(regress(saving), unsavedRegression);
    }
    Program opening;
    opening.open(file);
    ASSERT_GE(findSeries(opening.shell.work, "Y"), 0);
    recomputeSample(opening.shell.work);
    EXPECT_EQ(opening.shell.work.settings.sampleFirst, c.first);
    EXPECT_EQ(opening.shell.work.settings.sampleLast, c.last);
    EXPECT_EQ(regress(opening), unsavedRegression);
  }
  // The kept names come back as the engine's; the typed MGN's residuals only with the counts
  // its MGD reads.
  {
    const std::string file = (folder / "GUARDADOS.tr2").string();
    {
      Program saving;
      // The typed MGN follows an ordinary regression: after a weighted one it is refused.
      prepare(saving, {"VSR NO\nMCP (X) Y 1 Y(-1)\nMC Y 1 Y(-1)\nMGN Y 1 Y(-1)\n@", 0, 19});
      saving.saveAs(file);
    }
    Program opening;
    opening.open(file);
    for (const char* name : {"_RES", "_RESN", "_VORD", "_RESGN", "_PRED", "_DTPVM", "_DTPVI"}) {
      EXPECT_GE(findSeries(opening.shell.work, name), 0) << name;
      EXPECT_TRUE(isEngineOutputSeries(opening.shell.work, name)) << name;
    }
    // Without its count of regressors (deleted in the scalar list) no numerator waits.
    removeScalarNamed(opening.shell.work, "_NREGGN");
    opening.saveAs(file);
    opening.open(file);
    EXPECT_FALSE(isEngineOutputSeries(opening.shell.work, "_RESGN"));
    EXPECT_TRUE(isEngineOutputSeries(opening.shell.work, "_RES"));
  }
  // What the file cannot tell: residuals the user wrote and saved come back as the engine's.
  {
    const std::string file = (folder / "PROPIOS.tr2").string();
    {
      Program saving;
      saving.newWork();
      saving.process("VSR NO\nMC Y 1 X\nMUEST 1990.3 1994.4\nSER _RES = X\nMUEST");
      recomputeSample(saving.shell.work);
      EXPECT_EQ(saving.shell.work.settings.sampleFirst, 2);
      saving.saveAs(file);
    }
    Program opening;
    opening.open(file);
    recomputeSample(opening.shell.work);
    EXPECT_EQ(opening.shell.work.settings.sampleFirst, 0);
    EXPECT_TRUE(isEngineOutputSeries(opening.shell.work, "_RES"));
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tarsil::testing
