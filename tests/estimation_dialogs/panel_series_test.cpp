// Every pairing of rows in a panel work stays inside an individual, in both storage orders and
// in unbalanced panels: the recursive SER, the autocorrelation functions, and a forecast
// evaluated in rates or increments.
#include <cmath>
#include <map>
#include <string>
#include <vector>
#include <utility>

#include "estimation/analysis/autocorrelation.h"
#include "estimation/forecast/forecast.h"
#include "tests/estimation_dialogs/panel_fixture.h"

namespace tarsil::testing {
namespace {

class PanelSeriesTest : public PanelTest {
 public:
  // For the cases' formulas.
  using PanelTest::value;
  // The mean of INV over the whole panel.
  double meanInvestment() const {
    double sum = 0;
    for (double v : data.columns[0]) sum += v;
    return sum / static_cast<double>(data.columns[0].size());
  }
};

// SER X = X(-k) rest runs forward inside each firm: each firm's first k years keep their
// values, every later year takes the same firm's year k before. Rests computed row by row
// (by the compiled program), one with a lag of its own (by the evaluator, row by row), and
// one with a whole-sample function (the evaluator over the sample).
TEST_F(PanelSeriesTest, RecursiveSeriesRunsInsideEachIndividual) {
  struct Case {
    const char* statements;
    int lag;
    // The value at a firm's year from the value k years before; the first k years' values.
    double (*next)(const PanelSeriesTest&, double before, int firm, int year);
    double (*start)(const PanelSeriesTest&, int firm, int year);
  };
  const Case cases[] = {
      {"SER C = 1\nSER C = C(-1) + 1", 1,
       [](const PanelSeriesTest&, double before, int, int) { return before + 1; },
       [](const PanelSeriesTest&, int, int) { return 1.0; }},
      {"SER C = INV\nSER C = C(-1) * 0.5 + INV", 1,
       [](const PanelSeriesTest& f, double before, int firm, int year) {
         return before * 0.5 + f.value(0, firm, year);
       },
       [](const PanelSeriesTest& f, int firm, int year) { return f.value(0, firm, year); }},
      {"SER C = 0\nSER C = C(-2) + INV(-1)", 2,
       [](const PanelSeriesTest& f, double before, int firm, int year) {
         return before + f.value(0, firm, year - 1);
       },
       [](const PanelSeriesTest&, int, int) { return 0.0; }},
      {"SER C = VAL\nSER C = C(-1) * 0.5 + MEDSER(INV)", 1,
       [](const PanelSeriesTest& f, double before, int, int) {
         return before * 0.5 + f.meanInvestment();
       },
       [](const PanelSeriesTest& f, int firm, int year) { return f.value(1, firm, year); }},
  };
  for (bool byIndividual : kForms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(formName(byIndividual)) + ": " + c.statements);
      loadPanel(byIndividual);
      platform.messages.clear();
      ASSERT_TRUE(run(c.statements)) << ::testing::PrintToString(messages());
      EXPECT_TRUE(platform.messages.empty()) << ::testing::PrintToString(messages());
      for (int firm = 1; firm <= kFirms; ++firm) {
        std::vector<double> expected;
        for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
          const int i = year - kFirstYear;
          expected.push_back(i < c.lag ? c.start(*this, firm, year)
                                       : c.next(*this, expected[static_cast<std::size_t>(i - c.lag)],
                                                firm, year));
          const int t = row(firm, year);
          ASSERT_TRUE(present("C", t)) << label(t);
          EXPECT_NEAR(seriesAt("C", t), expected.back(), 1e-9 * std::fabs(expected.back()) + 1e-12)
              << label(t);
        }
      }
    }
  }
}

// Over part of the panel the recursion starts inside the sample: firm 3's first year when
// the sample is that firm, every firm's 1940 when it is 1940-1954 stored period by period.
// Rows outside the sample keep their values.
TEST_F(PanelSeriesTest, RecursionOverPartOfThePanelStartsAtTheSample) {
  struct Case {
    bool byIndividual;
    int fromFirm, fromYear, toFirm, toYear;
    int startYear;
  };
  const Case cases[] = {{true, 3, 1935, 3, 1954, 1935}, {false, 1, 1940, 10, 1954, 1940}};
  for (const Case& c : cases) {
    SCOPED_TRACE(formName(c.byIndividual));
    loadPanel(c.byIndividual);
    ASSERT_TRUE(run("SER C = 0"));
    const int first = row(c.fromFirm, c.fromYear);
    const int last = row(c.toFirm, c.toYear);
    ASSERT_TRUE(runOver("SER C = C(-1) + 1", first, last)) << ::testing::PrintToString(messages());
    for (int firm = 1; firm <= kFirms; ++firm) {
      for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
        const int t = row(firm, year);
        const bool inside = t >= first && t <= last;
        EXPECT_EQ(seriesAt("C", t), inside ? year - c.startYear : 0) << label(t);
      }
    }
  }
}

// In an unbalanced panel an observation whose individual lacks the period k before keeps its
// value, even when the individual has an earlier one: individual 3's 1992 without its 1991.
TEST_F(PanelSeriesTest, RecursionInAnUnbalancedPanelFollowsThePeriods) {
  for (bool byIndividual : kForms) {
    SCOPED_TRACE(formName(byIndividual));
    const std::map<std::pair<int, int>, int> rowOf = loadUnbalancedPanel(byIndividual);
    ASSERT_TRUE(run("SER C = 5\nSER C = C(-1) + 1")) << ::testing::PrintToString(messages());
    for (const auto& [key, t] : rowOf) {
      // The number of consecutive periods before this one that the individual has.
      int run = 0;
      while (rowOf.count({key.first, key.second - run - 1}) != 0) ++run;
      EXPECT_EQ(seriesAt("C", t), 5 + run) << label(t);
    }
  }
}

// The autocorrelations of a panel series pair each observation with its own firm's years
// before; the denominator is the whole sample's sum of squares about its mean. So both
// storage orders give the same coefficients. R on grunfeld.csv:
//   d <- read.csv("grunfeld.csv")
//   x <- d$INV; m <- mean(x); c0 <- sum((x - m)^2)
//   r <- sapply(1:3, function(k) { s <- 0
//     for (t in seq_along(x)) { p <- which(d$FIRM == d$FIRM[t] & d$YEAR == d$YEAR[t] - k)
//       if (length(p)) s <- s + (x[t] - m) * (x[p] - m) }
//     s / c0 })
//   sprintf("%.12f", r)      0.855850463425 0.712613974355 0.634514927648
//   sprintf("%.12f", sapply(1:3, function(k) tail(solve(toeplitz(c(1, r)[1:k]), r[1:k]), 1)))
//                            0.855850463425 -0.074260027510 0.161209296351
// (the partial autocorrelations from the Yule-Walker equations of each order).
TEST_F(PanelSeriesTest, AutocorrelationsPairObservationsOfTheSameIndividual) {
  const double acf[] = {0.855850463425, 0.712613974355, 0.634514927648};
  const double pacf[] = {0.855850463425, -0.074260027510, 0.161209296351};
  AutocorrelationState& s = autocorrelationState();
  for (bool byIndividual : kForms) {
    SCOPED_TRACE(formName(byIndividual));
    loadPanel(byIndividual);
    s.work = &work;
    s.first = 0;
    s.last = kFirms * kYears - 1;
    s.decimals = 6;
    s.bandType = kUniformBand;
    const std::string name = "INV         ";
    s.command = kAutocorrelationCommand;
    ASSERT_EQ(computeAutocorrelation(3, name, kNoWindow), 1)
        << ::testing::PrintToString(messages());
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(s.coefficients[k], acf[k - 1], 1e-11) << k;
    // The table shows them (the graph and the printouts read the same coefficients).
    s.seriesName = name;
    s.lagCount = 3;
    const AnalysisLines lines = autocorrelationTableLines(s);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().text.find("0.855850"), std::string::npos) << lines.back().text;
    EXPECT_NE(lines.back().text.find("0.634515"), std::string::npos) << lines.back().text;
    s.command = kPartialAutocorrelationCommand;
    platform.messages.clear();
    ASSERT_EQ(computePartialAutocorrelation(3, name, kNoWindow), 1);
    EXPECT_TRUE(platform.messages.empty()) << ::testing::PrintToString(messages());
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(s.coefficients[k], pacf[k - 1], 1e-11) << k;
  }
}

// Over part of the panel only pairs inside the sample count: firm 3 alone (stored firm by firm
// it is one stretch of rows) has the autocorrelations of that firm's own series.
// R: x <- d$INV[d$FIRM == 3]; sprintf("%.10f", acf(x, lag.max = 2, plot = FALSE)$acf[2:3])
//   0.6732514497 0.3076208170
TEST_F(PanelSeriesTest, AutocorrelationsOverOneIndividualAreItsOwn) {
  loadPanel(true);
  AutocorrelationState& s = autocorrelationState();
  s.work = &work;
  s.first = row(3, 1935);
  s.last = row(3, 1954);
  s.command = kAutocorrelationCommand;
  ASSERT_EQ(computeAutocorrelation(2, "INV         ", kNoWindow), 1);
  EXPECT_NEAR(s.coefficients[1], 0.6732514497, 1e-9);
  EXPECT_NEAR(s.coefficients[2], 0.3076208170, 1e-9);
}

// The lags reach only as far as some firm of the sample can pair: the twenty years give 19 in
// the whole panel, and the first 100 rows stored period by period (1935-1944 of every firm)
// give 9, whatever the sample's length. A longer lag count is refused; the longest one gives
// R's values (as above, with 1:19 and, for the 100 rows, d <- d[d$YEAR <= 1944, ]):
//   sprintf("%.12f", r[19])   0.031993438275
//   sprintf("%.12f", tail(solve(toeplitz(c(1, r)[1:19]), r[1:19]), 1))   -0.001764166219
//   sprintf("%.12f", r[9]) over 1935-1944   0.072060952986
TEST_F(PanelSeriesTest, LagsReachOnlyAsFarAsAnIndividualPairs) {
  struct Case {
    bool byIndividual;
    bool partial;
    int rows;  // the sample: the first rows
    int lags;
    double last;  // the coefficient of the last lag; NAN: refused
  };
  const Case cases[] = {
      {true, false, 200, 19, 0.031993438275},   {true, false, 200, 20, NAN},
      {true, false, 200, 40, NAN},              {true, true, 200, 19, -0.001764166219},
      {true, true, 200, 20, NAN},               {false, false, 200, 19, 0.031993438275},
      {false, false, 200, 20, NAN},             {false, true, 200, 19, -0.001764166219},
      {false, true, 200, 21, NAN},              {false, false, 100, 9, 0.072060952986},
      {false, false, 100, 10, NAN},             {false, true, 100, 10, NAN},
  };
  AutocorrelationState& s = autocorrelationState();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(formName(c.byIndividual)) + (c.partial ? " PACF " : " ACF ") +
                 std::to_string(c.lags) + " lags over " + std::to_string(c.rows) + " rows");
    loadPanel(c.byIndividual);
    s.work = &work;
    s.first = 0;
    s.last = c.rows - 1;
    s.command = c.partial ? kPartialAutocorrelationCommand : kAutocorrelationCommand;
    platform.messages.clear();
    const int ready = c.partial ? computePartialAutocorrelation(c.lags, "INV         ", kNoWindow)
                                : computeAutocorrelation(c.lags, "INV         ", kNoWindow);
    if (std::isnan(c.last)) {
      EXPECT_EQ(ready, 0);
      EXPECT_EQ(messages(), std::vector<std::string>{"Número de retardos no válido"});
      continue;
    }
    ASSERT_EQ(ready, 1) << ::testing::PrintToString(messages());
    EXPECT_TRUE(platform.messages.empty()) << ::testing::PrintToString(messages());
    EXPECT_NEAR(s.coefficients[static_cast<std::size_t>(c.lags)], c.last, 1e-11);
  }
}

// Where every individual lacks the pair at some lag, that lag has no coefficient: the table
// says "Indef.", the graph draws no bar there, and the partial autocorrelations, whose
// recursion needs every lag before, are undefined from there on. Individuals 1 and 3 have
// 1990 and 1993, individual 2 has 1991 and 1992: lags 1 and 3 pair, lag 2 does not. R:
//   g <- data.frame(ID=c(1,1,2,2,3,3), YEAR=c(1990,1993,1991,1992,1990,1993), X=c(4,9,2,6,5,1))
//   x <- g$X; m <- mean(x); c0 <- sum((x - m)^2)
//   r3 <- sapply(1:3, function(k) { s <- 0; n <- 0
//     for (t in seq_along(x)) { p <- which(g$ID == g$ID[t] & g$YEAR == g$YEAR[t] - k)
//       if (length(p)) { s <- s + (x[t] - m) * (x[p] - m); n <- n + 1 } }
//     if (n) s / c0 else NA })
//   sprintf("%.12f", r3)     "-0.090361445783" "NA" "-0.096385542169"
TEST_F(PanelSeriesTest, ALagThatNoIndividualPairsIsUndefined) {
  work.seriesStore.dataType = kPanel;
  PanelStructure& panel = work.panelStructure;
  resetPanelStructure(panel);
  panel.variableMode = 1;
  panel.firstConcept = 1;
  panel.count = 3;
  const char* periods[3][2] = {{"1990", "1993"}, {"1991", "1992"}, {"1990", "1993"}};
  for (int g = 0; g < 3; ++g) {
    PanelIndividualGroup& group = panel.individualGroups[g];
    group.individual = g + 1;
    group.periodCount = 2;
    for (int p = 0; p < 2; ++p)
      std::snprintf(group.periods[p], sizeof group.periods[p], "%s", periods[g][p]);
  }
  initNewWork(work, kNoWindow);
  ASSERT_EQ(work.seriesStore.observationCount, 6);
  addSeries("X", {4, 9, 2, 6, 5, 1});
  AutocorrelationState& s = autocorrelationState();
  s.work = &work;
  s.first = 0;
  s.last = 5;
  s.decimals = 6;
  s.seriesName = "X           ";
  s.lagCount = 3;
  for (const int band : {kUniformBand, kWideningBand}) {
    SCOPED_TRACE(band);
    s.bandType = band;
    s.command = kAutocorrelationCommand;
    platform.messages.clear();
    ASSERT_EQ(computeAutocorrelation(3, s.seriesName, kNoWindow), 1)
        << ::testing::PrintToString(messages());
    EXPECT_NEAR(s.coefficients[1], -0.090361445783, 1e-11);
    EXPECT_TRUE(std::isnan(s.coefficients[2])) << s.coefficients[2];
    EXPECT_NEAR(s.coefficients[3], -0.096385542169, 1e-11);
    // The widening band sums the squares of the coefficients there are.
    EXPECT_NEAR(s.bandWidths[3],
                1.96 * std::sqrt((1 + 2 * (0.090361445783 * 0.090361445783 +
                                           0.096385542169 * 0.096385542169)) / 6),
                1e-9);
    const AnalysisLines lines = autocorrelationTableLines(s);
    ASSERT_EQ(lines.size(), 5u);
    const std::string& row = lines.back().text;
    EXPECT_NE(row.find("Indef."), std::string::npos) << row;
    EXPECT_EQ(row.find("0.000"), std::string::npos) << row;
    // The graph: bars at lags 1 and 3 only.
    RecordingCanvas canvas;
    BarPlotGeometry g = screenBarPlotGeometry({820, 510}, 16, 8, 3);
    fitBarsToPlot(g, drawnBarCount(s));
    drawBarPlot(canvas, g, s);
    EXPECT_EQ(canvas.count(RecordingCanvas::OpKind::kFill), 2);
  }
  // A fourth lag no individual reaches is refused.
  platform.messages.clear();
  EXPECT_EQ(computeAutocorrelation(4, s.seriesName, kNoWindow), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Número de retardos no válido"});
  s.command = kPartialAutocorrelationCommand;
  s.bandType = kUniformBand;
  platform.messages.clear();
  ASSERT_EQ(computePartialAutocorrelation(3, s.seriesName, kNoWindow), 1);
  EXPECT_TRUE(platform.messages.empty()) << ::testing::PrintToString(messages());
  EXPECT_NEAR(s.coefficients[1], -0.090361445783, 1e-11);
  EXPECT_TRUE(std::isnan(s.coefficients[2])) << s.coefficients[2];
  EXPECT_TRUE(std::isnan(s.coefficients[3])) << s.coefficients[3];
  const AnalysisLines lines = autocorrelationTableLines(s);
  const std::string& row = lines.back().text;
  EXPECT_EQ(row.substr(row.size() - 15), "         Indef.") << row;
}

// A forecast evaluated in rates or increments compares an observation with its individual's
// previous period: where fewer than two observations have one, the refusal names that cause.
// Individual 3 of the unbalanced panel (individual first) has 1990 and 1992 only.
TEST_F(PanelSeriesTest, ForecastWithoutPreviousPeriodsNamesTheCause) {
  const std::map<std::pair<int, int>, int> rowOf = loadUnbalancedPanel(true);
  ASSERT_TRUE(run("SER Y = LN(X) * 10\nMC Y 1 X"))
      << ::testing::PrintToString(messages());
  ForecastOptions options;
  options.first = rowOf.at({3, 1990});
  options.last = rowOf.at({3, 1992});
  for (EvaluationMode mode : {EvaluationMode::kRates, EvaluationMode::kIncrements}) {
    options.mode = mode;
    platform.messages.clear();
    ForecastResult result;
    EXPECT_EQ(computeForecast(work, kNoWindow, options, result), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Muestra no válida: menos de dos observaciones tienen observado el "
                              "periodo anterior de su individuo. Pto 1"});
    clearComparisonColumns(work, result);
  }
  // Over individual 2's three years the two later ones are compared.
  options.first = rowOf.at({2, 1990});
  options.last = rowOf.at({2, 1992});
  platform.messages.clear();
  ForecastResult result;
  EXPECT_EQ(computeForecast(work, kNoWindow, options, result), 0)
      << ::testing::PrintToString(messages());
  EXPECT_EQ(result.count, 2);
  clearComparisonColumns(work, result);
}


// A forecast over the panel's first year (stored period by period) with a lagged regressor:
// no firm has the year before, so no observation has a prediction, whatever the comparison;
// the box names the term and the first observation, and that its individual has no previous
// period. From the second year on the lag is there.
TEST_F(PanelSeriesTest, ForecastOverTheFirstPeriodWithALagNamesTheMissingPreviousPeriod) {
  loadPanel(false);
  ASSERT_TRUE(run("MC INV 1 INV(-1) VAL")) << ::testing::PrintToString(messages());
  ForecastOptions options;
  options.first = row(1, kFirstYear);
  options.last = row(kFirms, kFirstYear);
  for (EvaluationMode mode :
       {EvaluationMode::kOriginal, EvaluationMode::kRates, EvaluationMode::kIncrements}) {
    options.mode = mode;
    platform.messages.clear();
    ForecastResult result;
    EXPECT_EQ(computeForecast(work, kNoWindow, options, result), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Muestra no válida: menos de dos observaciones tienen predicción; "
                              "[INV(-1)] en 1935-1 no tiene periodo anterior en su individuo. "
                              "Pto 11"});
    clearComparisonColumns(work, result);
  }
  options.first = row(1, kFirstYear + 1);
  options.last = row(kFirms, kFirstYear + 1);
  options.mode = EvaluationMode::kRates;
  platform.messages.clear();
  ForecastResult result;
  EXPECT_EQ(computeForecast(work, kNoWindow, options, result), 0)
      << ::testing::PrintToString(messages());
  EXPECT_EQ(result.count, kFirms);
  clearComparisonColumns(work, result);
}

}  // namespace
}  // namespace tarsil::testing
