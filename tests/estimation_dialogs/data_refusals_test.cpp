// A valid regression refused for its data, typed or from each dialog that runs one: one box
// that names the cause, the term as written and the first observation concerned, and never a
// follow-up calling the equation invalid. The panels are annual, of three individuals, stored
// individual by individual or period by period, balanced or not.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "estimation/analysis/autocorrelation.h"
#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

using Script = std::function<void(HeadlessDialog&)>;

constexpr int kFirstYear = 1990;

class DataRefusalsTest : public DialogsTest {
 protected:
  // Individuals stored one after another, each with its own years.
  void loadByIndividual(const std::vector<std::vector<int>>& years) {
    startPanel(true, static_cast<int>(years.size()));
    for (std::size_t g = 0; g < years.size(); ++g) {
      PanelIndividualGroup& group = work.panelStructure.individualGroups[g];
      group.individual = static_cast<int>(g) + 1;
      group.periodCount = static_cast<int>(years[g].size());
      for (std::size_t p = 0; p < years[g].size(); ++p) {
        std::snprintf(group.periods[p], sizeof group.periods[p], "%d", years[g][p]);
      }
    }
    finishPanel();
  }
  // Periods stored one after another from 1990, each with individuals 1 to its count.
  void loadByPeriod(const std::vector<int>& counts) {
    startPanel(false, static_cast<int>(counts.size()));
    for (std::size_t e = 0; e < counts.size(); ++e) {
      PanelPeriodEntry& entry = work.panelStructure.periodEntries[e];
      entry.individualCount = counts[e];
      std::snprintf(entry.period, sizeof entry.period, "%d", kFirstYear + static_cast<int>(e));
    }
    finishPanel();
  }
  // Six years of the three individuals.
  void loadBalanced(bool byIndividual) {
    if (byIndividual) {
      const std::vector<int> all = {1990, 1991, 1992, 1993, 1994, 1995};
      loadByIndividual({all, all, all});
    } else {
      loadByPeriod({3, 3, 3, 3, 3, 3});
    }
  }

  std::string label(int t) const {
    std::string text(work.seriesStore.periodLabels[t]);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int rowOf(const std::string& text) const {
    for (int t = 0; t < work.seriesStore.observationCount; ++t) {
      if (label(t) == text) return t;
    }
    ADD_FAILURE() << "no observation " << text;
    return 0;
  }

  bool runOver(const std::string& text, int first, int last) {
    runStatements(work, kNoWindow, 0, text, first, last);
    return work.statementState.statementRunFailed == 0;
  }
  // The equation run from the ordinary (MC) or weighted (MCP, weight W) dialog over the
  // current sample; the dialog stays open after the run.
  void fromDialog(int dialog, const std::string& equation) {
    platform.onDialog(dialog, [&](HeadlessDialog& d) {
      if (dialog == kWeightedDialog) d.type(kWeightEdit, "W");
      d.type(kEquationEdit, equation);
      d.press(kIdOk);
      EXPECT_TRUE(d.isOpen());
      d.press(kIdCancel);
    });
    recomputeSample(work);
    if (dialog == kWeightedDialog) {
      openWeightedLeastSquaresDialog(work, kNoWindow, 13, work.settings.sampleFirst,
                                     work.settings.sampleLast);
    } else {
      openLeastSquaresDialog(work, kNoWindow, 8, work.settings.sampleFirst,
                             work.settings.sampleLast);
    }
  }

 private:
  // `count`: individuals stored first, their number; periods first, the number of periods.
  void startPanel(bool byIndividual, int count) {
    work.seriesStore.dataType = kPanel;
    PanelStructure& panel = work.panelStructure;
    resetPanelStructure(panel);
    panel.variableMode = 1;
    panel.firstConcept = byIndividual ? 1 : 0;
    panel.count = count;
  }
  // Y, X, Z and the weight W, from each observation's individual and year: no regressor is a
  // combination of the others over any stretch used here.
  void finishPanel() {
    initNewWork(work, kNoWindow);
    const int rows = work.seriesStore.observationCount;
    std::vector<double> y, x, z, w;
    for (int t = 0; t < rows; ++t) {
      int individual = 0;
      int year = 0;
      const bool byIndividual = work.panelStructure.firstConcept == 1;
      ASSERT_EQ(std::sscanf(label(t).c_str(), "%d-%d", byIndividual ? &individual : &year,
                            byIndividual ? &year : &individual),
                2)
          << label(t);
      const int k = year - kFirstYear;
      x.push_back(1.3 * k + 2.1 * individual + ((7 * k + 3 * individual) % 5) * 0.4);
      z.push_back(((11 * k + 5 * individual) % 7) * 0.9 + individual);
      w.push_back(1.0 + ((k + individual) % 3) * 0.5);
      y.push_back(2.0 + 0.8 * x.back() - 0.5 * z.back() + ((13 * k + individual) % 4) * 0.3);
    }
    addSeries("Y", y);
    addSeries("X", x);
    addSeries("Z", z);
    addSeries("W", w);
    recomputeSample(work);
    platform.messages.clear();
  }
};

// A lag or lead beyond its individual's first or last period, and a period the individual
// lacks between two it has: one box, typed or from the MC or MCP dialog, naming the term and
// the first observation where it is missing, and the sample (as typed, its first and last
// labels) that runs with the most observations.
TEST_F(DataRefusalsTest, PanelShiftsRefusedInOneBoxNamingTermAndObservation) {
  const std::string beyond = "Retardos o adelantos fuera del individuo en datos de panel: ";
  const struct {
    const char* name;
    std::vector<int> periodCounts;  // periods first, individuals 1 to each count; none:
                                    // the balanced panel stored individual by individual
    const char* equation;
    std::string refusal;
  } cases[] = {
      // One individual's six years run; five of them have the lag.
      {"lag, individuals first",
       {}, "Y 1 Y(-1) X",
       beyond + "[Y(-1)] en 2-1990. Ordene los datos por período o tome la muestra de 1-1990 "
                "a 1-1995, que deja 5 observaciones. Pto 6523"},
      {"lead, individuals first",
       {}, "Y 1 X(1) Z",
       beyond + "[X(1)] en 1-1995. Ordene los datos por período o tome la muestra de 1-1990 "
                "a 1-1995, que deja 5 observaciones. Pto 6523"},
      // Individual 3 enters in 1992: from 1992 on, the lags of 1993-1995 (nine observations);
      // a sample from 1992-3 on would lose 1993 too.
      {"lag, periods first, an individual entering late",
       {2, 2, 3, 3, 3, 3}, "Y 1 X(-1) Z",
       beyond + "[X(-1)] en 1992-3. Tome la muestra de 1992-1 a 1995-3, que deja 9 "
                "observaciones. Pto 6523"},
      // Individual 3 leaves after 1993: up to 1994-2, the leads of 1990-1 .. 1992-2.
      {"lead, periods first, an individual leaving early",
       {3, 3, 3, 3, 2, 2}, "Y 1 X(2) Z",
       beyond + "[X(2)] en 1992-3. Tome la muestra de 1990-1 a 1994-2, que deja 8 "
                "observaciones. Pto 6523"},
      // Individual 2 enters in 1991 and individual 3 in 1992: no stretch of more than two
      // observations has its lags, fewer than the three regressors.
      {"lag, periods first, no sample runs",
       {1, 2, 3}, "Y 1 Y(-1) X",
       beyond + "[Y(-1)] en 1991-2. Ninguna muestra deja más observaciones que regresores. "
                "Pto 6523"},
      // Individual 3 lacks 1991: its lag at 1992 is missing inside the individual.
      {"gap, periods first", {3, 2, 3, 3, 3, 3}, "Y 1 X(-1) Z",
       "Existen valores missing: [X(-1)] en 1992-3. Pto 6523"},
  };
  for (const auto& c : cases) {
    const auto load = [&] {
      if (c.periodCounts.empty()) {
        loadBalanced(true);
      } else {
        loadByPeriod(c.periodCounts);
      }
    };
    for (const char* route : {"typed", "MC dialog", "MCP dialog"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + route);
      load();
      const std::string route_(route);
      if (route_ == "typed") {
        EXPECT_FALSE(run(std::string("MC ") + c.equation));
      } else {
        fromDialog(route_ == "MC dialog" ? kOrdinaryDialog : kWeightedDialog, c.equation);
        EXPECT_EQ(work.lastRegression.regressionExists, 0);
      }
      EXPECT_EQ(messages(), std::vector<std::string>{c.refusal});
      if (!platform.messages.empty()) {
        EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
      }
    }
    // The sample named runs, over the number of observations named; a sample one
    // observation wider at either end does not run, or runs over fewer.
    char first[32] = {}, last[32] = {};
    int count = 0;
    const std::size_t at = c.refusal.find("la muestra de ");
    if (at == std::string::npos) continue;
    ASSERT_EQ(std::sscanf(c.refusal.c_str() + at, "la muestra de %31s a %31s que deja %d", first,
                          last, &count),
              3);
    std::string lastLabel(last);
    lastLabel.pop_back();  // the comma
    SCOPED_TRACE(std::string(c.name) + ", the sample named");
    load();
    const int a = rowOf(first);
    const int b = rowOf(lastLabel);
    const std::string statement = std::string("MC ") + c.equation;
    ASSERT_TRUE(runOver(statement, a, b)) << ::testing::PrintToString(messages());
    EXPECT_EQ(work.settings.estimationSampleLast - work.settings.estimationSampleFirst + 1, count);
    for (const auto& [from, to] : {std::pair{a - 1, b}, std::pair{a, b + 1}}) {
      if (from < 0 || to >= work.seriesStore.observationCount) continue;
      if (runOver(statement, from, to)) {
        EXPECT_LE(work.settings.estimationSampleLast - work.settings.estimationSampleFirst + 1,
                  count);
      }
    }
  }
  // The data stored period by period run whole.
  loadBalanced(false);
  EXPECT_TRUE(run("MC Y 1 Y(-1) X")) << ::testing::PrintToString(messages());
}

// An unbalanced panel stored period by period, two individuals in its first year and three
// after: the lag of individual 3 is missing at its first year. A sample that starts after that
// observation leaves three observations for three regressors; the refusal names the one that
// starts a year earlier and runs over six.
TEST_F(DataRefusalsTest, PanelLagRefusalNamesTheSampleWithTheMostObservations) {
  loadByPeriod({2, 3, 3, 3});
  EXPECT_FALSE(run("MC Y 1 Y(-1) X"));
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "Retardos o adelantos fuera del individuo en datos de panel: [Y(-1)] en 1991-3. "
                "Tome la muestra de 1991-1 a 1993-3, que deja 6 observaciones. Pto 6523"});
  ASSERT_TRUE(runOver("MC Y 1 Y(-1) X", rowOf("1991-1"), rowOf("1993-3")));
  EXPECT_EQ(work.settings.estimationSampleFirst, rowOf("1992-1"));
  EXPECT_EQ(work.settings.estimationSampleLast, rowOf("1993-3"));
  ASSERT_TRUE(runOver("MC Y 1 Y(-1) X", rowOf("1992-1"), rowOf("1993-3")));
  EXPECT_EQ(work.settings.estimationSampleLast - work.settings.estimationSampleFirst + 1, 3);
}

// A gap in a panel stored individual by individual, over a sample inside that individual: the
// individual lacks 1992, so the lag at 1993 is a missing value, not one beyond the individual.
TEST_F(DataRefusalsTest, AGapInsideOneIndividualIsAMissingValue) {
  loadByIndividual({{1990, 1991, 1992, 1993, 1994, 1995},
                    {1990, 1991, 1992, 1993, 1994, 1995},
                    {1990, 1991, 1993, 1994, 1995, 1996}});
  EXPECT_FALSE(runOver("MC Y 1 X(-1) Z", rowOf("3-1990"), rowOf("3-1996")));
  EXPECT_EQ(messages(),
            std::vector<std::string>{"Existen valores missing: [X(-1)] en 3-1993. Pto 6523"});
  // Past the gap the lags are all there.
  platform.messages.clear();
  EXPECT_TRUE(runOver("MC Y 1 X(-1) Z", rowOf("3-1993"), rowOf("3-1996")))
      << ::testing::PrintToString(messages());
  EXPECT_EQ(work.settings.estimationSampleFirst, rowOf("3-1994"));
}

// A series made with a lag (missing at each individual's first period) used in a regression
// over a sample that holds such a period: one box naming the series and that observation,
// typed or from any dialog that runs the regression; a valid equation is never called invalid.
TEST_F(DataRefusalsTest, MissingValuesRefusedInOneBoxNamingSeriesAndObservation) {
  const std::string regressor = "Existen valores missing: [EL] en 2-1990. Pto 62";
  const std::string dependent = "Existen valores missing: [YL] en 2-1990. Pto 62";
  const struct {
    const char* route;
    const char* equation;
    const std::string& refusal;
  } cases[] = {
      {"typed", "Y 1 EL Z", regressor},
      {"typed", "YL 1 X", dependent},
      {"MC dialog", "Y 1 EL Z", regressor},
      {"MC dialog", "YL 1 X", dependent},
      {"MCP dialog", "Y 1 X EL", regressor},
      {"MCP dialog", "YL 1 X", dependent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + ": " + c.equation);
    loadBalanced(true);
    ASSERT_TRUE(run("SER EL = X(-1)\nSER YL = Y(-1)")) << ::testing::PrintToString(messages());
    // The current sample leaves out 1-1990, where both are missing; 2-1990 lies inside it.
    recomputeSample(work);
    ASSERT_EQ(work.settings.sampleFirst, rowOf("1-1991"));
    const std::string route(c.route);
    if (route == "typed") {
      EXPECT_FALSE(run(std::string("MC ") + c.equation));
    } else {
      fromDialog(route == "MC dialog" ? kOrdinaryDialog : kWeightedDialog, c.equation);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{c.refusal});
  }
}

// The restricted model's dialog, after a regression from the ordinary dialog: its equation
// refused for a missing value is one box too.
TEST_F(DataRefusalsTest, RestrictedModelFromItsDialogRefusedInOneBox) {
  loadBalanced(true);
  ASSERT_TRUE(run("SER EL = X(-1)")) << ::testing::PrintToString(messages());
  platform.messages.clear();
  platform.onDialog(kOrdinaryDialog, [](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 X Z");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  recomputeSample(work);
  openLeastSquaresDialog(work, kNoWindow, 8, work.settings.sampleFirst, work.settings.sampleLast);
  ASSERT_EQ(work.lastRegression.regressionExists, 1) << ::testing::PrintToString(messages());
  platform.messages.clear();
  platform.onDialog(kRestrictedModelDialog, [](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 EL");
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  openLeastSquaresDialog(work, kNoWindow, 9, work.settings.sampleFirst, work.settings.sampleLast);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"Existen valores missing: [EL] en 2-1990. Pto 62"});
}

// The restricted model's dialog refused for what its equation asks of the last regression, or
// for the regression's data changed since it ran: one box naming that cause, no follow-up.
TEST_F(DataRefusalsTest, RestrictedModelRefusalsOfItsDialogAreOneBox) {
  struct Case {
    const char* equation;
    const char* before;  // run after the regression, before the dialog
    const char* cause;
  };
  const Case cases[] = {
      {"X 1 Z", nullptr, "La variable dependiente no es la de la última regresión: [X]"},
      {"Y 1 X Z", nullptr, "El modelo restringido debe tener menos regresores"},
      {"Y 1 X", "SER X = X + 1", "Los datos de la última regresión han cambiado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equation);
    loadBalanced(true);
    platform.onDialog(kOrdinaryDialog, [](HeadlessDialog& d) {
      d.type(kEquationEdit, "Y 1 X Z");
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    openLeastSquaresDialog(work, kNoWindow, 8, work.settings.sampleFirst,
                           work.settings.sampleLast);
    ASSERT_EQ(work.lastRegression.regressionExists, 1) << ::testing::PrintToString(messages());
    if (c.before != nullptr) {
      ASSERT_TRUE(run(c.before));
    }
    platform.messages.clear();
    const std::string equation = c.equation;
    platform.onDialog(kRestrictedModelDialog, [&](HeadlessDialog& d) {
      d.type(kEquationEdit, equation);
      d.press(kIdOk);
      EXPECT_TRUE(d.isOpen());
      d.press(kIdCancel);
    });
    openLeastSquaresDialog(work, kNoWindow, 9, work.settings.sampleFirst,
                           work.settings.sampleLast);
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find(c.cause), std::string::npos) << shown[0];
  }
}


// The residuals of a regression narrowed by its lag are missing at the observation the lag
// left out: the autocorrelation functions of "_RES" over the current sample, from their
// dialogs, refuse in one box naming the series and that observation, as the estimations do.
TEST_F(DataRefusalsTest, AutocorrelationsOfResidualsWithAMissingValueNameSeriesAndObservation) {
  ASSERT_TRUE(run("MC Y 1 Y(-1) X1")) << ::testing::PrintToString(messages());
  recomputeSample(work);
  ASSERT_EQ(work.settings.sampleFirst, 0);
  for (int command : {kAutocorrelationCommand, kPartialAutocorrelationCommand}) {
    SCOPED_TRACE(command);
    platform.messages.clear();
    const int dialog =
        command == kAutocorrelationCommand ? kAutocorrelationDialog : kPartialAutocorrelationDialog;
    platform.onDialog(dialog, [](HeadlessDialog& d) {
      d.type(204, "2");
      d.chooseText(3001, "_RES        ");  // the list holds the stored names
      d.press(kIdOk);
      EXPECT_TRUE(d.isOpen());
      d.press(kIdCancel);
    });
    EXPECT_EQ(openAutocorrelationTest(work, kNoWindow, work.settings.sampleFirst,
                                      work.settings.sampleLast, command),
              0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Existen valores missing: [_RES] en 1"});
    if (!platform.messages.empty()) {
      EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
    }
  }
}


// A name that names no series, in the equation, the weight or the ordering variable of each
// dialog that runs an estimation or a test, or typed: one box naming it and the statement,
// never followed by boxes of the evaluator's steps or one calling the text invalid. A weight
// the evaluator refuses for its form is its one box too.
TEST_F(DataRefusalsTest, AnUnknownNameIsOneBoxFromEveryDialog) {
  // The test dialogs' templates and their ordering field.
  constexpr int kGoldfeldQuandtTemplate = 1161;
  constexpr int kRankTemplate = 1163;
  constexpr int kOrderingField = 246;
  constexpr int kFirstBoundField = 247;
  struct Case {
    const char* route;  // "MC", "MCP", "CR", "CGQ", "CRA" dialogs; "typed"
    const char* weight;  // or ordering variable
    const char* equation;  // or the typed statement
    std::string box;
  };
  const Case cases[] = {
      {"MC", nullptr, "Y 1 NOEXISTE", "Serie no válida: [NOEXISTE][MC Y 1 NOEXISTE]. Pto 664"},
      {"MCP", "NOEXISTE", "Y 1 X1",
       "Serie no válida: [NOEXISTE][MCP ( NOEXISTE ) Y 1 X1]. Pto 8511"},
      {"MCP", "1 / noexiste", "Y 1 X1",
       "Serie no válida: [NOEXISTE][MCP ( 1 / NOEXISTE ) Y 1 X1]. Pto 8511"},
      {"MCP", "W", "Y 1 NOEXISTE",
       "Serie no válida: [NOEXISTE][MCP ( W ) Y 1 NOEXISTE]. Pto 664"},
      {"MCP", "W*", "Y 1 X1", " W* . Pto 1129"},
      {"CR", nullptr, "Y 1 NOEXISTE", "Serie no válida: [NOEXISTE][CR  Y 1 NOEXISTE]. Pto 664"},
      {"CGQ", "NOEXISTE", nullptr,
       "Serie no válida: [NOEXISTE][CGQ ( NOEXISTE ) 1  4  9  12]. Pto 8511"},
      {"CRA", "NOEXISTE", nullptr, "Serie no válida: [NOEXISTE][CRA NOEXISTE]"},
      {"typed", nullptr, "MCP (NOEXISTE) Y 1 X1",
       "Serie no válida: [NOEXISTE][MCP (NOEXISTE) Y 1 X1]. Pto 8511"},
      {"typed", nullptr, "CGQ (NOEXISTE) 1 4 9 12",
       "Serie no válida: [NOEXISTE][CGQ (NOEXISTE) 1 4 9 12]. Pto 8511"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + ": " + (c.weight ? c.weight : "") + " " +
                 (c.equation ? c.equation : ""));
    SetUp();
    // A regression to restrict and to test.
    ASSERT_TRUE(run("MC Y 1 X1 X2")) << ::testing::PrintToString(messages());
    platform.messages.clear();
    const std::string route = c.route;
    const auto script = [&](HeadlessDialog& d) {
      if (route == "CGQ" || route == "CRA") {
        d.type(kOrderingField, c.weight);
        if (route == "CGQ") {
          const char* bounds[] = {"1", "4", "9", "12"};
          for (int i = 0; i < 4; ++i) d.type(kFirstBoundField + i, bounds[i]);
        }
      } else {
        if (c.weight != nullptr) d.type(kWeightEdit, c.weight);
        d.type(kEquationEdit, c.equation);
      }
      d.press(kIdOk);
      EXPECT_TRUE(d.isOpen());
      d.press(kIdCancel);
    };
    recomputeSample(work);
    const int first = work.settings.sampleFirst;
    const int last = work.settings.sampleLast;
    if (route == "typed") {
      EXPECT_FALSE(run(c.equation));
    } else if (route == "MC") {
      platform.onDialog(kOrdinaryDialog, script);
      openLeastSquaresDialog(work, kNoWindow, 8, first, last);
    } else if (route == "MCP") {
      platform.onDialog(kWeightedDialog, script);
      openWeightedLeastSquaresDialog(work, kNoWindow, 13, first, last);
    } else if (route == "CR") {
      // The restricted model follows a regression run from the ordinary dialog.
      platform.onDialog(kOrdinaryDialog, [](HeadlessDialog& d) {
        d.type(kEquationEdit, "Y 1 X1 X2");
        d.press(kIdOk);
        d.press(kIdCancel);
      });
      openLeastSquaresDialog(work, kNoWindow, 8, first, last);
      platform.messages.clear();
      platform.onDialog(kRestrictedModelDialog, script);
      openLeastSquaresDialog(work, kNoWindow, 9, first, last);
    } else if (route == "CGQ") {
      platform.onDialog(kGoldfeldQuandtTemplate, script);
      openGoldfeldQuandtDialog(work, kNoWindow);
    } else {
      platform.onDialog(kRankTemplate, script);
      openRankTestDialog(work, kNoWindow);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{c.box});
  }
}

}  // namespace
}  // namespace tarsil::testing
