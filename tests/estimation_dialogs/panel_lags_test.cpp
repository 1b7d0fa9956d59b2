// Lags and leads in a panel work stay within each individual, in both storage orders: series
// statements, regressions, the tests that follow them, Durbin-Watson, Wallis, the
// autocorrelation-consistent covariance and forecasts.
#include <cmath>
#include <map>
#include <utility>

#include "estimation/forecast/forecast.h"
#include "tests/estimation_dialogs/panel_fixture.h"

namespace tarsil::testing {
namespace {

class PanelLagsTest : public PanelTest {};

// A lag or lead is the same firm's value k years away, and missing where the firm has no such
// year; by the evaluator's general route and by its compiled row-by-row route alike.
TEST_F(PanelLagsTest, SeriesShiftsReadTheSameIndividual) {
  struct Case {
    std::string expression;
    int shift;
    double (*of)(double);
  };
  const Case cases[] = {
      {"INV(-1)", -1, [](double x) { return x; }},
      {"INV(-2)", -2, [](double x) { return x; }},
      {"INV(1)", 1, [](double x) { return x; }},
      {"INV(-1) + 0", -1, [](double x) { return x; }},
      {"LN(INV(-1))", -1, [](double x) { return std::log(x); }},
      {"INV(-K)", -3, [](double x) { return x; }},
  };
  for (bool byIndividual : kForms) {
    loadPanel(byIndividual);
    ASSERT_TRUE(run("ESC K = 3")) << ::testing::PrintToString(messages());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(formName(byIndividual)) + ": " + c.expression);
      ASSERT_TRUE(runOver("SER L = " + c.expression, 0, kFirms * kYears - 1))
          << ::testing::PrintToString(messages());
      for (int firm = 1; firm <= kFirms; ++firm) {
        for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
          const int source = year + c.shift;
          const int t = row(firm, year);
          const bool inside = source >= kFirstYear && source < kFirstYear + kYears;
          ASSERT_EQ(present("L", t), inside) << label(t);
          if (inside) {
            EXPECT_DOUBLE_EQ(seriesAt("L", t), c.of(value(0, firm, source))) << label(t);
          }
        }
      }
    }
  }
}

// In the unbalanced panels of the variable forms a lag or lead is the same individual's
// previous or next period, missing where the individual lacks that period, even when it has
// an earlier one: individual 3 has 1990 and 1992 but not 1991.
TEST_F(PanelLagsTest, UnbalancedPanelsShiftByPeriod) {
  for (bool byIndividual : kForms) {
    SCOPED_TRACE(formName(byIndividual));
    const std::map<std::pair<int, int>, int> rowOf = loadUnbalancedPanel(byIndividual);
    ASSERT_EQ(rowOf.size(), 8u);
    const int rows = work.seriesStore.observationCount;
    for (int shift : {-1, 1}) {
      ASSERT_TRUE(runOver("SER L = X(" + std::to_string(shift) + ")", 0, rows - 1))
          << ::testing::PrintToString(messages());
      for (const auto& [key, t] : rowOf) {
        const bool has = rowOf.count({key.first, key.second + shift}) != 0;
        ASSERT_EQ(present("L", t), has) << label(t) << " shift " << shift;
        if (has) {
          EXPECT_EQ(seriesAt("L", t), 10000.0 * key.first + key.second + shift) << label(t);
        }
      }
    }
  }
}

// Pooled least squares with the lagged dependent, over the observations whose lag is their own
// firm's. gretl on grunfeld.csv's panel:
//   ols invest const invest(-1) value kstock --quiet
//   printf "%d %.10f %.10f %.10f %.10f %.10f %.10f\n", $T, $rsq, $coeff(const),
//     $coeff(invest_1), $coeff(value), $coeff(kstock), $stderr(invest_1)
//   190 0.9521724751 -17.7012361287 0.8741299048 0.0271750514 0.0552697261 0.0373656782
//   series u = $uhat
//   printf "%.10f\n", sum(diff(u)^2)/sum(u^2)       1.3464680259
// (diff of a panel series is taken within each firm; gretl's own $dw for the panel, 1.3464600554,
// is a variant of it.)
// (R agrees: lm(invest ~ lag + value + kstock) with lag <- ave(invest, firm, FUN =
// function(v) c(NA, head(v, -1))).) Stored period by period, those 190 observations are the
// sample from 1936 on; stored firm by firm they are not one stretch of the sample, and the
// regression is refused, naming the cause.
TEST_F(PanelLagsTest, PooledRegressionWithALagStaysWithinEachIndividual) {
  loadPanel(false);
  ASSERT_TRUE(run("MC INV 1 INV(-1) VAL KST")) << ::testing::PrintToString(messages());
  EXPECT_EQ(work.settings.estimationSampleFirst, row(1, 1936));
  EXPECT_EQ(work.settings.estimationSampleLast, row(10, 1954));
  const std::vector<double> beta = matrix("_BETA");
  ASSERT_EQ(beta.size(), 4u);
  const double expected[] = {-17.7012361287, 0.8741299048, 0.0271750514, 0.0552697261};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(beta[j], expected[j], 1e-8 * std::fabs(expected[j]));
  const std::vector<double> cov = matrix("_COV");
  ASSERT_EQ(cov.size(), 16u);
  EXPECT_NEAR(std::sqrt(cov[5]), 0.0373656782, 1e-9);
  ASSERT_FALSE(shown.empty());
  EXPECT_NEAR(shownScalar(shown.back(), "_RC"), 0.9521724751, 1e-9);
  EXPECT_NEAR(scalar("_DW"), 1.3464680259, 1e-9);

  // Durbin's h from that regression: (1 - DW/2) sqrt(n / (1 - n V)), with gretl's DW and
  // standard error above: (1 - 1.3464680259/2) * sqrt(190 / (1 - 190 * 0.0373656782^2))
  // = 5.25474664 (Rscript).
  shown.clear();
  ASSERT_TRUE(run("CDU")) << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  EXPECT_NEAR(shownScalar(shown.back(), "_TMDU"), 5.25474664, 1e-6);

  // The restricted model without KST reads the same lags: its F is the square of KST's t
  // ratio in R's summary of the lm above, 3.592736215^2 = 12.90775351.
  shown.clear();
  ASSERT_TRUE(run("MC INV 1 INV(-1) VAL KST\nCR INV 1 INV(-1) VAL"))
      << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  EXPECT_NEAR(shownScalar(shown.back(), "_FORLAR"), 12.90775351, 1e-6);

  loadPanel(true);
  platform.messages.clear();
  EXPECT_FALSE(run("MC INV 1 INV(-1) VAL KST"));
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "Retardos o adelantos fuera del individuo en datos de panel: [INV(-1)] en 2-1935. "
                "Ordene los datos por período o tome la muestra de 1-1935 a 1-1954, que deja 19 "
                "observaciones. Pto 6523"});
  platform.messages.clear();
  EXPECT_FALSE(run("MC INV 1 VAL(1) KST"));
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "Retardos o adelantos fuera del individuo en datos de panel: [VAL(1)] en 1-1954. "
                "Ordene los datos por período o tome la muestra de 1-1935 a 1-1954, que deja 19 "
                "observaciones. Pto 6523"});
}

// Over part of the panel the sample loses, as a dated one does, the observations whose lag
// lies before it: the first year of one firm's rows, or the first year of a run of years
// stored period by period. R, the lag taken within each firm over the whole panel:
//   d <- read.csv("grunfeld.csv")
//   d$LAG <- ave(d$INV, d$FIRM, FUN = function(v) c(NA, head(v, -1)))
//   m <- lm(INV ~ LAG + VAL + KST, subset(d, FIRM == 3))    # and subset(d, YEAR >= 1941)
//   coef(m); sqrt(diag(vcov(m)))[2]; summary(m)$r.squared; nobs(m)
// (gretl agrees for firm 3: smpl firm==3 --restrict; ols invest const invest(-1) value kstock.)
TEST_F(PanelLagsTest, RegressionOverPartOfThePanel) {
  struct Case {
    const char* name;
    bool byIndividual;
    int fromFirm, fromYear, toFirm, toYear;  // the sample given
    int firstFirm, firstYear;                // where the regression starts
    int n;
    double beta[4];
    double lagError;
    double r2;
  };
  const Case cases[] = {
      {"firm 3, individual first", true, 3, 1935, 3, 1954, 3, 1936, 19,
       {-41.8299039417481, 0.5693856367140, 0.0330196018340, 0.0641576312976}, 0.243199585123,
       0.757064741699},
      {"1940 on, period first", false, 1, 1940, 10, 1954, 1, 1941, 140,
       {-20.1615765990193, 0.8839807065570, 0.0291130910931, 0.0512961091979}, 0.042573197401,
       0.962309196647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadPanel(c.byIndividual);
    shown.clear();
    ASSERT_TRUE(runOver("MC INV 1 INV(-1) VAL KST", row(c.fromFirm, c.fromYear),
                        row(c.toFirm, c.toYear)))
        << ::testing::PrintToString(messages());
    EXPECT_EQ(work.settings.estimationSampleFirst, row(c.firstFirm, c.firstYear));
    EXPECT_EQ(work.settings.estimationSampleLast - work.settings.estimationSampleFirst + 1, c.n);
    const std::vector<double> beta = matrix("_BETA");
    ASSERT_EQ(beta.size(), 4u);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(beta[j], c.beta[j], 1e-8 * std::fabs(c.beta[j]));
    EXPECT_NEAR(std::sqrt(matrix("_COV")[5]), c.lagError, 1e-10);
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shownScalar(shown.back(), "_RC"), c.r2, 1e-10);
  }
}

// Durbin-Watson pairs each residual with the previous one of its own firm, Wallis's d4 with
// the one four years back. gretl (a panel series' lag is taken within its firm):
//   ols invest const value kstock --quiet
//   series e = $uhat
//   printf "%.10f\n", sum(diff(e)^2)/sum(e^2)      0.2097170940
//   series d4 = e - e(-4)
//   printf "%.10f\n", sum(d4^2)/sum(e^2)           0.3810188872
TEST_F(PanelLagsTest, ResidualDifferencesPairObservationsOfTheSameIndividual) {
  for (bool byIndividual : kForms) {
    SCOPED_TRACE(formName(byIndividual));
    loadPanel(byIndividual);
    ASSERT_TRUE(run("MC INV 1 VAL KST")) << ::testing::PrintToString(messages());
    EXPECT_NEAR(scalar("_DW"), 0.2097170940, 1e-9);
    shown.clear();
    ASSERT_TRUE(run("CWA")) << ::testing::PrintToString(messages());
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shownScalar(shown.back(), "_DWWA"), 0.3810188872, 1e-9);
  }
}

// After a weighted regression the residuals |w|·e of the rows whose weight is not 0 are paired
// within each firm, each with the previous such row of its firm (four back for Wallis), across
// a year of weight 0. R, the weight 0 in 1945 and -1 for firm 2:
//   w <- ifelse(d$YEAR == 1945, 0, ifelse(d$FIRM == 2, -1, 1))
//   m <- lm(INV ~ VAL + KST, data = d, weights = w^2); k <- w != 0
//   e <- (abs(w) * residuals(m))[k]; f <- d$FIRM[k]; num <- 0; num4 <- 0
//   for (i in unique(f)) { x <- e[f == i]; n <- length(x); num <- num + sum(diff(x)^2)
//     num4 <- num4 + sum((x[5:n] - x[1:(n - 4)])^2) }
//   num / sum(e^2); num4 / sum(e^2)          # 0.204655874236696 0.362547295920274, 190 rows
TEST_F(PanelLagsTest, WeightedResidualsPairTheSameIndividualsRowsThatCount) {
  for (bool byIndividual : kForms) {
    SCOPED_TRACE(formName(byIndividual));
    loadPanel(byIndividual);
    std::vector<double> weight(kFirms * kYears);
    for (int firm = 1; firm <= kFirms; ++firm) {
      for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
        weight[static_cast<std::size_t>(row(firm, year))] =
            year == 1945 ? 0.0 : (firm == 2 ? -1.0 : 1.0);
      }
    }
    addSeries("WP", weight);
    ASSERT_TRUE(run("MCP (WP) INV 1 VAL KST")) << ::testing::PrintToString(messages());
    EXPECT_NEAR(scalar("_DW"), 0.204655874236696, 1e-12);
    shown.clear();
    ASSERT_TRUE(run("CWA")) << ::testing::PrintToString(messages());
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shownScalar(shown.back(), "_DWWA"), 0.362547295920274, 1e-12);
  }
}

// The autocorrelation-consistent covariance sums the products of each firm's own residuals
// one and two years apart, never those of two firms. R, the formula written out:
//   d <- read.csv("grunfeld.csv")
//   m <- lm(INV ~ VAL + KST, d); X <- model.matrix(m); e <- resid(m); L <- 2
//   S <- crossprod(X * e)
//   for (l in 1:L) { w <- 1 - l/(L+1)
//     for (t in which(d$YEAR - l >= 1935)) {
//       s <- which(d$FIRM == d$FIRM[t] & d$YEAR == d$YEAR[t] - l)
//       A <- (X[t,] * e[t]) %o% (X[s,] * e[s]); S <- S + w * (A + t(A)) } }
//   B <- solve(crossprod(X)); sqrt(diag(B %*% S %*% B))
//   15.0196416235163  0.00973915540075  0.0628233403998
TEST_F(PanelLagsTest, AutocorrelationConsistentCovariancePairsTheSameIndividual) {
  const double expected[] = {15.0196416235163, 0.00973915540075, 0.0628233403998};
  for (bool byIndividual : kForms) {
    SCOPED_TRACE(formName(byIndividual));
    loadPanel(byIndividual);
    ASSERT_TRUE(run("MC (CA 2) INV 1 VAL KST")) << ::testing::PrintToString(messages());
    const std::vector<double> cov = matrix("_COV");
    ASSERT_EQ(cov.size(), 9u);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(std::sqrt(cov[static_cast<std::size_t>(j * 4)]), expected[j],
                  1e-9 * expected[j]);
    }
  }
}

// A forecast from the lagged regression reads each firm's own previous year: none for 1935,
// where the prediction stays missing; from 1936 on the prediction is the fitted value, the
// observed value less the residual. Its evaluation in increments subtracts the firm's own
// previous year too.
TEST_F(PanelLagsTest, ForecastReadsLagsOfTheSameIndividual) {
  loadPanel(false);
  ASSERT_TRUE(run("MC INV 1 INV(-1) VAL KST")) << ::testing::PrintToString(messages());
  ForecastOptions options;
  options.first = row(1, 1935);
  options.last = row(10, 1937);
  ForecastResult result;
  ASSERT_EQ(computeForecast(work, kNoWindow, options, result), 0)
      << ::testing::PrintToString(messages());
  for (int t = options.first; t <= options.last; ++t) {
    if (t < row(1, 1936)) {
      EXPECT_FALSE(present("_PRED", t)) << label(t);
      continue;
    }
    ASSERT_TRUE(present("_PRED", t)) << label(t);
    EXPECT_NEAR(seriesAt("_PRED", t), seriesAt("INV", t) - seriesAt("_RES", t), 1e-9) << label(t);
  }
  clearComparisonColumns(work, result);

  // Evaluated in increments, each prediction and observation less the firm's own previous
  // year: 1936 and 1937 of the ten firms.
  options.mode = EvaluationMode::kIncrements;
  ASSERT_EQ(computeForecast(work, kNoWindow, options, result), 0)
      << ::testing::PrintToString(messages());
  EXPECT_EQ(result.count, 20);
  const SeriesStore& store = work.seriesStore;
  for (int firm = 1; firm <= kFirms; ++firm) {
    for (int year : {1936, 1937}) {
      const int t = row(firm, year);
      const double previous = value(0, firm, year - 1);
      ASSERT_NE(store.presence[t][result.comparedPredictionColumn], 0) << label(t);
      EXPECT_NEAR(store.values[t][result.comparedPredictionColumn],
                  seriesAt("_PRED", t) - previous, 1e-9)
          << label(t);
      EXPECT_NEAR(store.values[t][result.comparedObservationColumn],
                  value(0, firm, year) - previous, 1e-9)
          << label(t);
    }
  }
  clearComparisonColumns(work, result);
}

}  // namespace
}  // namespace tarsil::testing
