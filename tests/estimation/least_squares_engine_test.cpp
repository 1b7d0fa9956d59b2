// Estimation statements end to end: options, terms and narrowing, weighting, the restricted
// model, the sub-sample regressions, covariances, undefined statistics and refusals.
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "estimation/dialogs/last_regression_dialog.h"
#include "estimation/work_objects.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

const std::vector<double> kY = {3.1, 4.0, 5.2, 4.8, 6.9, 7.1, 8.4, 8.0, 9.7, 10.2, 11.5, 11.1};
const std::vector<double> kX = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<double> kZ = {2.0, 1.5, 3.2, 2.2, 4.1, 3.3, 5.0, 4.4, 5.9, 5.1, 6.8, 6.0};

class LeastSquaresEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    addSeries("Y", kY);
    addSeries("X", kX);
    addSeries("Z", kZ);
  }
};

// Simple regression by the textbook formulas: intercept a, slope b, residuals, and
// (X'X)^-1 of the design [1 x].
struct Simple {
  double a, b;
  std::vector<double> e;
  double inv[2][2];
};
Simple simpleRegression(const std::vector<double>& y, const std::vector<double>& x) {
  const double n = static_cast<double>(y.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    sx += x[i]; sy += y[i]; sxx += x[i] * x[i]; sxy += x[i] * y[i];
  }
  Simple s{};
  s.b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  s.a = (sy - s.b * sx) / n;
  for (std::size_t i = 0; i < y.size(); ++i) s.e.push_back(y[i] - s.a - s.b * x[i]);
  const double det = n * sxx - sx * sx;
  s.inv[0][0] = sxx / det; s.inv[0][1] = -sx / det; s.inv[1][0] = -sx / det; s.inv[1][1] = n / det;
  return s;
}

// (X'X)^-1 S (X'X)^-1 with S from Bartlett-weighted products of e_i x_i.
std::vector<double> sandwich(const Simple& s, const std::vector<double>& x, int lags) {
  const int n = static_cast<int>(x.size());
  double m[2][2] = {{0, 0}, {0, 0}};
  for (int l = 0; l <= std::min(lags, n - 1); ++l) {
    const double w = l == 0 ? 1.0 : 1.0 - l / (lags + 1.0);
    for (int i = l; i < n; ++i) {
      const double u[2] = {s.e[i], s.e[i] * x[i]};
      const double v[2] = {s.e[i - l], s.e[i - l] * x[i - l]};
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) m[a][b] += l == 0 ? u[a] * u[b] : w * (u[a] * v[b] + v[a] * u[b]);
    }
  }
  std::vector<double> out(4);
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      double sum = 0;
      for (int p = 0; p < 2; ++p)
        for (int q = 0; q < 2; ++q) sum += s.inv[a][p] * m[p][q] * s.inv[q][b];
      out[a * 2 + b] = sum;
    }
  return out;
}

TEST_F(LeastSquaresEngineTest, OrdinaryCovarianceAndStatisticsOfASimpleRegression) {
  ASSERT_EQ(run("MC Y 1 X", 0, 11), 1);
  const Simple s = simpleRegression(kY, kX);
  const std::vector<double> beta = matrix("_BETA");
  EXPECT_NEAR(beta[0], s.a, 1e-13);
  EXPECT_NEAR(beta[1], s.b, 1e-13);
  double scr = 0;
  for (double e : s.e) scr += e * e;
  const double s2 = scr / 10;
  const std::vector<double> cov = matrix("_COV");
  EXPECT_NEAR(cov[0], s2 * s.inv[0][0], 1e-13);
  EXPECT_NEAR(cov[3], s2 * s.inv[1][1], 1e-15);
  EXPECT_NEAR(cov[1], cov[2], 1e-18);
  EXPECT_NEAR(scalar("_SCR"), scr, 1e-12);
  EXPECT_NEAR(scalar("_DTR"), std::sqrt(s2), 1e-13);
  for (int t = 0; t < 12; ++t) EXPECT_NEAR(seriesValue("_RES", t), s.e[t], 1e-13);
  EXPECT_FALSE(seriesPresent("_RES", 12));
  const auto& report = capture.reports.at(0);
  EXPECT_EQ(report.code, 8);
  // t ratios at the first k observations of the sample.
  EXPECT_NEAR(report.scalars.at("_MTR"), s2, 1e-13);
  EXPECT_EQ(report.scalars.at("_ANREG"), 1);
  EXPECT_DOUBLE_EQ(report.scalars.at("_DCR"), scalar("_SCR"));
  EXPECT_NEAR(report.scalars.at("_STVD"), 90.0, 1e-12);
  EXPECT_NEAR(report.scalars.at("_MVD"), 7.5, 1e-13);
}

TEST_F(LeastSquaresEngineTest, ConsistentCovariancesAgainstTheSandwichByHand) {
  const Simple s = simpleRegression(kY, kX);
  struct Case { const char* statement; int lags; };
  for (const Case& c : {Case{"MC (CH) Y 1 X", 0}, Case{"MC (CA 0) Y 1 X", 0},
                        Case{"MC (CA 2) Y 1 X", 2}, Case{"MC (CA 20) Y 1 X", 20}}) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(run(c.statement, 0, 11), 1);
    const std::vector<double> expected = sandwich(s, kX, c.lags);
    const std::vector<double> cov = matrix("_COV");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cov[i], expected[i], 1e-12 * std::fabs(expected[i]));
    // F is the Wald statistic of the slope alone (the constant is left out) with the
    // covariance of the kind: b^2 / V.
    const double wald = s.b * s.b / expected[3];
    EXPECT_NEAR(scalar("_FORLA"), wald, 1e-10 * wald);
  }
  EXPECT_EQ(work.lastRegression.covarianceKind, kCovarianceAutocorrelation);
  // A CR after MC (CH) computes the ordinary covariance; the kind stays.
  ASSERT_EQ(run("MC (CH) Y 1 X Z", 0, 11), 1);
  ASSERT_EQ(run("CR Y 1 X", 0, 11), 1);
  EXPECT_EQ(work.lastRegression.covarianceKind, kCovarianceWhite);
  double scr = 0;
  for (double e : s.e) scr += e * e;
  const auto& restricted = capture.reports.back();
  EXPECT_NEAR(restricted.matrices.at("_COVR")[3], scr / 10 * s.inv[1][1], 1e-15);
}

// Y on a constant, X and Z. Reference values from an independent package (Debian's
// python3-statsmodels 0.13.5), with y, x and z the columns kY, kX and kZ:
//   ols = sm.OLS(y, sm.add_constant(np.column_stack([x, z]))).fit()
//   ols.fvalue, ols.f_pvalue   # the ordinary F (2, 9) and its probability
//   hc = ols.get_robustcov_results('HC0')
//   hc.fvalue, hc.f_pvalue     # the Wald F of both slopes on the HC0 covariance, (2, 9)
// and the Wald F of both slopes on the Bartlett covariance with L lags, from Debian's R 4.2
// with r-cran-sandwich 3.0-2 and r-cran-lmtest (d the same three columns):
//   m <- lm(y ~ x + z, d)
//   w <- waldtest(m, vcov = NeweyWest(m, lag = L, prewhite = FALSE, adjust = FALSE))
//   w$F[2]; w[2, "Pr(>F)"]     # L = 2: 2163.00406778086, 8.46518914976805e-13
//                              # L = 20: 11707.5142005149, 4.27183191163275e-16
// (gretl's "ols y const x z --robust" with hac_lag 2, Bartlett, no prewhitening gives
// 2163.00406778099 too; with hac_lag 20 it shortens the bandwidth to 11, R and this program
// keep the weights 1 - l/21.)
struct FCase {
  const char* statement;
  double f;
  double probability;
};

class CovarianceKindF : public LeastSquaresEngineTest,
                        public ::testing::WithParamInterface<FCase> {};

TEST_P(CovarianceKindF, StoresTheFOfItsKindWithItsProbability) {
  ASSERT_EQ(run(GetParam().statement, 0, 11), 1) << ::testing::PrintToString(messageTexts());
  EXPECT_NEAR(scalar("_FORLA"), GetParam().f, 1e-9 * GetParam().f);
  EXPECT_NEAR(scalar("_ESTF"), GetParam().probability, 1e-9 * GetParam().probability);
  EXPECT_EQ(scalar("_NORE"), 9);
}

constexpr double kOrdinaryF = 425.618336074732;
constexpr double kOrdinaryProbability = 1.2254920697540025e-09;
constexpr double kWaldF = 552.2150503204555;
constexpr double kWaldProbability = 3.8380266133897475e-10;

INSTANTIATE_TEST_SUITE_P(
    ThreeRegressors, CovarianceKindF,
    ::testing::Values(FCase{"MC Y 1 X Z", kOrdinaryF, kOrdinaryProbability},
                      FCase{"MC (CA 0) Y 1 X Z", kWaldF, kWaldProbability},
                      FCase{"MC (CA 2) Y 1 X Z", 2163.00406778086, 8.46518914976805e-13},
                      FCase{"MC (CA 20) Y 1 X Z", 11707.5142005149, 4.27183191163275e-16},
                      FCase{"MC (CH) Y 1 X Z", kWaldF, kWaldProbability}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.statement; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST_F(LeastSquaresEngineTest, CovarianceOptionsAreReadAsSpecified) {
  struct Case { const char* statement; int kind; int lags; };
  const Case cases[] = {{"MC Y 1 X", 1, 1},          {"MC (CN) Y 1 X", 1, 1},
                        {"MC (CH) Y 1 X", 2, 1},     {"MC (CA 2.9) Y 1 X", 3, 2},
                        {"MC (CA -1) Y 1 X", 3, 0},  {"MC (CA) Y 1 X", 3, 0},
                        {"MC (XY) Y 1 X", 1, 1},     {"MC ( CA 3 ) Y 1 X", 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(run(c.statement, 0, 11), 1) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(work.lastRegression.covarianceKind, c.kind);
    EXPECT_EQ(work.lastRegression.covarianceLags, c.lags);
    EXPECT_STREQ(work.lastRegression.lastEquationText, "Y 1 X");
  }
}

// The remembered texts of a statement longer than their fields: each holds what fits of it.
TEST_F(LeastSquaresEngineTest, LongStatementTextsAreRememberedCut) {
  const std::string statement = "MC Y" + std::string(120, ' ') + "1 X";
  ASSERT_EQ(run(statement, 0, 11), 1) << ::testing::PrintToString(messageTexts());
  const LastRegression& last = work.lastRegression;
  EXPECT_EQ(std::string(last.lastEquationText), statement.substr(3, 100));
  EXPECT_EQ(std::string(last.lastStatementLine), statement.substr(0, 111));
}

TEST_F(LeastSquaresEngineTest, ShiftedTermsNarrowTheSampleAndMatchShiftedSeries) {
  ASSERT_EQ(run("MC Y 1 X( - 2 ) Z(1)", 0, 11), 1) << ::testing::PrintToString(messageTexts());
  const LastRegression& last = work.lastRegression;
  EXPECT_EQ(work.settings.estimationSampleFirst, 2);
  EXPECT_EQ(work.settings.estimationSampleLast, 10);
  EXPECT_EQ(last.lastSampleFirst, 2);
  EXPECT_EQ(last.lastSampleLast, 10);
  ASSERT_EQ(last.lastRegressorCount, 3);
  EXPECT_STREQ(last.lastRegressorNames[0], "1");
  EXPECT_STREQ(last.lastRegressorNames[1], "X(-2)");
  EXPECT_STREQ(last.lastRegressorNames[2], "Z(1)");
  EXPECT_EQ(last.regressorCountByMethod[8], 2);
  EXPECT_EQ(last.laggedRegressorIndex, -1);  // no lag of the dependent
  EXPECT_EQ(scalar("_NORE"), 9 - 3);
  EXPECT_LT(findSeries(work, "_TMR1"), 0);
  EXPECT_LT(findSeries(work, "_TMR2"), 0);
  const std::vector<double> shifted = matrix("_BETA");

  std::vector<double> xl(12), zf(12);
  for (int t = 0; t < 12; ++t) { xl[t] = t >= 2 ? kX[t - 2] : 0; zf[t] = t <= 10 ? kZ[t + 1] : 0; }
  addSeries("XL", xl);
  addSeries("ZF", zf);
  ASSERT_EQ(run("MC Y 1 XL ZF", 2, 10), 1);
  const std::vector<double> direct = matrix("_BETA");
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(shifted[j], direct[j], 1e-12);

  ASSERT_EQ(run("MC Y 1 Y(-2) X Y(-1)", 0, 11), 1);
  EXPECT_EQ(work.lastRegression.laggedRegressorIndex, 3);
  ASSERT_EQ(run("MC Y 1 X(0)", 0, 11), 1) << ::testing::PrintToString(messageTexts());
  EXPECT_EQ(work.settings.estimationSampleFirst, 0);
  EXPECT_EQ(work.settings.estimationSampleLast, 11);
}

TEST_F(LeastSquaresEngineTest, ObservationTermIsAConstantColumnAtItsLabel) {
  for (int t = 0; t < 12; ++t) std::snprintf(work.seriesStore.periodLabels[t], kPeriodLabelSize, "%4d", 1990 + t);
  ASSERT_EQ(run("MC Y X Z[1995]", 0, 11), 1) << ::testing::PrintToString(messageTexts());
  EXPECT_STREQ(work.lastRegression.lastRegressorNames[1], "Z[1995]");
  const double slope = matrix("_BETA")[0];
  ASSERT_EQ(run("MC Y X 1", 0, 11), 1);
  EXPECT_NEAR(slope, matrix("_BETA")[0], 1e-12);
}

TEST_F(LeastSquaresEngineTest, WeightedRegressionIsOrdinaryLeastSquaresOfTheWeightedData) {
  const std::vector<double> w = {1, 0.5, 2, 1.5, 1, 0, 3, 1, 0.25, 2, 1, -1.5};
  addSeries("W", w);
  std::vector<double> wy(12), wx(12);
  for (int t = 0; t < 12; ++t) { wy[t] = w[t] * kY[t]; wx[t] = w[t] * kX[t]; }
  addSeries("WY", wy);
  addSeries("WX", wx);
  ASSERT_EQ(run("MC WY W WX", 0, 11), 1);
  const std::vector<double> direct = matrix("_BETA");

  ASSERT_EQ(run("MCP ( W ) Y 1 X", 0, 11), 1) << ::testing::PrintToString(messageTexts());
  const std::vector<double> beta = matrix("_BETA");
  for (int j = 0; j < 2; ++j) EXPECT_NEAR(beta[j], direct[j], 1e-12);
  const LastRegression& last = work.lastRegression;
  EXPECT_STREQ(last.auxiliaryVariableText, " W ");
  EXPECT_STREQ(last.lastEquationText, " Y 1 X");
  EXPECT_EQ(last.weightedRegression, 1);
  EXPECT_EQ(last.lastMethodCode, 13);
  EXPECT_STREQ(last.lastWeightedDependentName, "Y");
  EXPECT_EQ(last.lastWeightedRegressorCount, 2);
  EXPECT_EQ(last.regressorCountByMethod[8], last.regressorCountByMethod[13]);
  EXPECT_GE(findSeries(work, "_VORD"), 0);
  EXPECT_EQ(capture.residualSeriesCalls, 1);
  // Weighted residuals; the zero-weight row is zero.
  for (int t = 0; t < 12; ++t) {
    EXPECT_NEAR(seriesValue("_RES", t), wy[t] - beta[0] * w[t] - beta[1] * wx[t], 1e-12);
  }
  EXPECT_EQ(seriesValue("_RES", 5), 0.0);

  // A missing weight inside the sample is refused.
  setMissing("W", 3);
  platform.messages.clear();
  EXPECT_EQ(run("MCP (W) Y 1 X", 0, 11), 0);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"Existen valores missing: [W] en 4. Pto 8511"});
}

TEST_F(LeastSquaresEngineTest, RestrictedModelTestsAgainstTheLastRegression) {
  ASSERT_EQ(run("MC Y 1 X Z", 0, 11), 1);
  const double scr = scalar("_SCR");
  work.settings.estimationSampleFirst = 4;  // the restricted model uses the regression's sample
  ASSERT_EQ(run("CR Y 1 X", 4, 9), 1) << ::testing::PrintToString(messageTexts());
  const auto& report = capture.reports.back();
  EXPECT_EQ(report.code, 9);
  EXPECT_EQ(report.first, 0);
  EXPECT_EQ(report.last, 11);
  const Simple s = simpleRegression(kY, kX);
  double scrR = 0;
  for (double e : s.e) scrR += e * e;
  EXPECT_EQ(report.scalars.at("_EST5"), 1);
  const double f = (scrR - scr) / (scr / 9);
  EXPECT_NEAR(report.scalars.at("_FORLAR"), f, 1e-9 * f);
  EXPECT_GT(report.scalars.at("_ESTFR"), 0.0);
  // The restricted objects are gone, the estimation sample is given back.
  for (const char* name : {"_BETAR", "_COVR", "_YDEP", "_XIND"}) EXPECT_LT(findMatrix(work, name), 0);
  for (const char* name : {"_SCRR", "_FORLAR", "_EST5"}) EXPECT_FALSE(hasScalar(name));
  EXPECT_LT(findSeries(work, "_RESR"), 0);
  EXPECT_EQ(work.settings.estimationSampleFirst, 4);
  EXPECT_EQ(work.settings.estimationSampleLast, 9);
  EXPECT_EQ(work.lastRegression.lastWeightedRegressorCount, 2);
  EXPECT_DOUBLE_EQ(scalar("_SCR"), scr);
}

TEST_F(LeastSquaresEngineTest, SubSampleRegressionsKeepTheNumeratorUntilTheDenominator) {
  ASSERT_EQ(run("MC Y 1 X Z", 0, 11), 1);
  capture.reports.clear();
  ResultTransaction test(work);  // the Goldfeld-Quandt test the two runs belong to
  ASSERT_EQ(run("MGN Y 1 X", 0, 5), 1);
  EXPECT_TRUE(capture.reports.empty());
  EXPECT_GE(findMatrix(work, "_BETAGN"), 0);
  EXPECT_EQ(scalar("_ANREGGN"), 2);  // the count of the last MC
  ASSERT_EQ(run("MGD Y 1 X", 6, 11), 1);
  ASSERT_EQ(capture.reports.size(), 1u);
  EXPECT_EQ(capture.reports[0].code, 11);
  EXPECT_EQ(capture.reports[0].scalars.count("_SCRGN"), 1u);
  for (const char* name : {"_BETAGN", "_BETAGD", "_COVGN", "_DTEGD"}) EXPECT_LT(findMatrix(work, name), 0);
  for (const char* name : {"_SCRGN", "_SCRGD", "_ANREGGD"}) EXPECT_FALSE(hasScalar(name));
  EXPECT_GE(findMatrix(work, "_BETA"), 0);  // the MC's kept results stay
}

// Statistics with a zero denominator keep the values the language's quotient by an exact 0
// gives (the quotient is 0); the report, not the store, shows them as undefined.
TEST_F(LeastSquaresEngineTest, ZeroDenominatorsStoreTheQuotientByZero) {
  // n = k: an exact fit with no residual degrees of freedom.
  ASSERT_EQ(run("MC Y 1 X Z", 0, 2), 1) << ::testing::PrintToString(messageTexts());
  const auto& exact = capture.reports.back();
  EXPECT_EQ(scalar("_DTR"), 0.0);
  EXPECT_EQ(scalar("_FORLA"), 0.0);
  EXPECT_EQ(exact.scalars.at("_RCC"), 0.0);
  for (double v : matrix("_COV")) EXPECT_EQ(v, 0.0);
  // Standard errors of 0 leave the t ratios and their probabilities missing.
  for (const char* name : {"_DIV", "_PROBT"}) {
    for (int t = 0; t < 3; ++t) EXPECT_TRUE(std::isnan(exact.seriesValues.at(name)[t])) << name << t;
  }
  // The dependent among the regressors: a perfect fit. R² = 1 is a value; DW = (1/0)·0 = 0
  // and EA1 = 1 - DW/2 = 1 are stored as the language computes them.
  ASSERT_EQ(run("MC Y 1 Y", 0, 11), 1);
  const auto& self = capture.reports.back();
  EXPECT_NEAR(matrix("_BETA")[1], 1.0, 1e-14);
  EXPECT_EQ(scalar("_SCR"), 0.0);
  EXPECT_EQ(self.scalars.at("_RC"), 1.0);
  EXPECT_EQ(self.scalars.at("_FORLA"), 0.0);
  EXPECT_EQ(self.scalars.at("_DW"), 0.0);
  EXPECT_EQ(self.scalars.at("_EA1"), 1.0);
  EXPECT_EQ(scalar("_DW"), 0.0);  // a kept result
  EXPECT_TRUE(std::isnan(self.seriesValues.at("_DIV")[0]));
  // A constant dependent variable: R² = 1 - 0/0 = 1, corrected R² 1, F 0 with probability 1.
  addSeries("C", std::vector<double>(12, 5.0));
  ASSERT_EQ(run("MC C 1 X", 0, 11), 1);
  const auto& flat = capture.reports.back();
  EXPECT_EQ(flat.scalars.at("_RC"), 1.0);
  EXPECT_EQ(flat.scalars.at("_RCC"), 1.0);
  EXPECT_EQ(flat.scalars.at("_DW"), 0.0);
  EXPECT_EQ(flat.scalars.at("_EA1"), 1.0);
  EXPECT_EQ(flat.scalars.at("_FORLA"), 0.0);
  EXPECT_EQ(flat.scalars.at("_ESTF"), 1.0);
  // The sub-sample regressions store theirs alike (the numerator's stay until the MGD).
  ResultTransaction test(work);  // the Goldfeld-Quandt test the two runs belong to
  ASSERT_EQ(run("MGN C 1 X", 0, 5), 1);
  EXPECT_EQ(scalar("_RCGN"), 1.0);
  EXPECT_EQ(scalar("_DWGN"), 0.0);
  EXPECT_EQ(scalar("_EA1GN"), 1.0);
  ASSERT_EQ(run("MGD C 1 X", 6, 11), 1);
  const auto& denominator = capture.reports.back();
  EXPECT_EQ(denominator.scalars.at("_RCGD"), 1.0);
  EXPECT_EQ(denominator.scalars.at("_DWGD"), 0.0);
  EXPECT_EQ(denominator.scalars.at("_EA1GD"), 1.0);
}

TEST_F(LeastSquaresEngineTest, TRatiosStandAtTheFirstObservationsOfTheSample) {
  ASSERT_EQ(run("MC Y 1 X", 3, 11), 1);
  const std::vector<double> beta = matrix("_BETA");
  const std::vector<double> cov = matrix("_COV");
  const auto& report = capture.reports.back();
  const std::vector<double>& ratios = report.seriesValues.at("_DIV");
  const std::vector<double>& probabilities = report.seriesValues.at("_PROBT");
  for (int t = 0; t < 20; ++t) {
    if (t == 3 || t == 4) {
      EXPECT_NEAR(ratios[t], beta[t - 3] / std::sqrt(cov[(t - 3) * 3]), 1e-12);
      EXPECT_GT(probabilities[t], 0.0);
      EXPECT_LT(probabilities[t], 1.0);
    } else {
      EXPECT_TRUE(std::isnan(ratios[t])) << t;
      EXPECT_TRUE(std::isnan(probabilities[t])) << t;
    }
  }
  // The report saw them; after the run they are gone with the other report-only results.
  EXPECT_LT(findSeries(work, "_DIV"), 0);
  EXPECT_LT(findSeries(work, "_PROBT"), 0);
  // n = k: standard errors of 0 leave the ratios missing.
  ASSERT_EQ(run("MC Y 1 X Z", 0, 2), 1);
  for (int t = 0; t < 3; ++t) EXPECT_TRUE(std::isnan(capture.reports.back().seriesValues.at("_DIV")[t]));
}

struct Refusal {
  const char* statement;
  int first;
  int last;
  std::vector<std::string> messages;  // the last messages shown, in order
};

// The data matrices are refused for an infinite or undefined value wherever it stands (first
// cell, across the pieces the check runs by, last cell); extreme finite values pass.
TEST_F(LeastSquaresEngineTest, DataWithAnInfiniteOrUndefinedValueIsRefused) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double value;
    bool finite;
  } values[] = {
      {"largest", std::numeric_limits<double>::max(), true},
      {"most negative", -std::numeric_limits<double>::max(), true},
      {"subnormal", std::numeric_limits<double>::denorm_min(), true},
      {"negative zero", -0.0, true},
      {"infinite", kInf, false},
      {"negative infinite", -kInf, false},
      {"undefined", kNaN, false},
      {"negative undefined", -kNaN, false},
  };
  constexpr int kRows = 300;
  constexpr int kCols = 2;
  for (const int cell : {0, 255, 256, 511, 512, kRows * kCols - 1}) {
    for (const auto& v : values) {
      double* block = prepareResultMatrix(work, kNoWindow, "_XIND", kRows, kCols);
      ASSERT_NE(block, nullptr);
      for (int i = 0; i < kRows * kCols; ++i) block[i] = 1.0 + i;
      block[cell] = v.value;
      EXPECT_EQ(matrixIsFinite(work, "_XIND"), v.finite) << v.name << " at " << cell;
    }
  }
}

TEST_F(LeastSquaresEngineTest, RefusalsShowTheirMessagesAndLeaveNoTemporaries) {
  addSeries("M", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  setMissing("M", 4);
  addSeries("X2", {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24});
  std::vector<double> nan = kY;
  nan[4] = std::nan("");
  addSeries("N", nan);
  std::vector<double> infinite = kX;
  infinite[2] = -std::numeric_limits<double>::infinity();
  addSeries("I", infinite);
  std::string manyTerms = "MC Y 1";
  for (int j = 0; j < 17; ++j) manyTerms += " X";
  const Refusal cases[] = {
      {"MC Y 1 X", 0, 1, {"La muestra es muy pequeña. Pto 293"}},
      {"CR Y 1", 0, 11, {"Calcule mínimo cuadrado. Pto 263"}},
      {"MC Y 1,X", 0, 11, {"Caracter no válido. Pto 121"}},
      {"MC Y 1 ABCDEFGHIJKLM", 0, 11, {"Nombre demasiado largo. Pto 121"}},
      {"MC Q 1 X", 0, 11, {"Serie desconocida:[Q]. Pto 2663"}},
      {"MC Y Q X", 0, 11, {"Q. Pto 66"}},
      {"MC Y 1 Q", 0, 11, {"Serie no válida: [Q][MC Y 1 Q]. Pto 664"}},
      {"MC Y 1 X*Z", 0, 11, {"*. Pto 66"}},
      {"MC Y 1 X(A)", 0, 11, {"Introduzca un número. Pto 661"}},
      {"MC Y 1 X(-1 2)", 0, 11, {"Secuencia no válida. Pto 662"}},
      {"MC Y 1 X(", 0, 11, {"Secuencia no válida. Pto 6422"}},
      {"MCP Y 1 X", 0, 11, {"Indroduzca ponderación. Pto 1633"}},
      {"MC Y", 0, 11, {"Indroduzca regresores. Pto 869"}},
      // A singular design: one refusal, naming the regressor the earlier ones already span.
      {"MC Y 1 X X2", 0, 11,
       {"Matriz singular: [X2] es combinación lineal de los regresores anteriores. Pto 402"}},
      {"MC Y 1 1 X", 0, 11,
       {"Matriz singular: [1] es combinación lineal de los regresores anteriores. Pto 402"}},
      {"MC Y 1 X Z", 0, 1 + 0, {"La muestra es muy pequeña. Pto 293"}},
      // A valid statement refused for its data: one message naming the cause, the term as
      // written and the first observation (its label; here its number) where it is missing.
      {"MC M 1 X", 0, 11, {"Existen valores missing: [M] en 5. Pto 62"}},
      {"MC Y 1 M", 0, 11, {"Existen valores missing: [M] en 5. Pto 62"}},
      {"MC Y 1 Z M", 4, 11, {"Existen valores missing: [M] en 5. Pto 62"}},
      {"MC Y 1 Z M", 5, 11, {}},
      // Values that are not numbers are refused as missing ones are.
      {"MC N 1 X", 0, 11, {"Existen valores missing: [N] en 5. Pto 62"}},
      {"MC Y 1 I", 0, 11, {"Existen valores missing: [I] en 3. Pto 62"}},
      {"MC Y 1 N(-1)", 0, 11, {"Existen valores missing: [N(-1)] en 6. Pto 62"}},
      {"MC Y 1 X N(-1) I", 0, 11, {"Existen valores missing: [I] en 3. Pto 62"}},
      {"MC N(1) 1 X", 0, 11, {"Existen valores missing: [N] en 5. Pto 62"}},
      {"MCP (N) Y 1 X", 0, 11, {"Existen valores missing: [N] en 5. Pto 8511"}},
      {"MCP (POT(X-5,0.5)) Y 1 X", 0, 11,
       {"Existen valores missing: [POT(X-5,0.5)] en 1. Pto 8511"}},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.statement);
    platform.messages.clear();
    EXPECT_EQ(run(c.statement, c.first, c.last), c.messages.empty() ? 1 : 0);
    EXPECT_EQ(messageTexts(), c.messages);
    if (c.messages.empty()) continue;
    for (const char* name : {"_YDEP", "_XIND", "_RESM", "_DTE"}) EXPECT_LT(findMatrix(work, name), 0) << name;
    EXPECT_LT(findSeries(work, "_TMR1"), 0);
    EXPECT_TRUE(work.lastRegression.reservedObjectsMade.empty());
  }
  platform.messages.clear();
  EXPECT_EQ(run(manyTerms, 0, 11), 0);
  // One refusal, one message: the inversion's and the core's follow-ups would repeat it.
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Demasiados regresores"});
  EXPECT_EQ(platform.messages[0].caption, "Proceso Cancelado");
}

// Data copied straight from the store are checked as they are copied: a value that is
// missing, not a number or infinite is refused wherever it stands in the sample (first or last
// row, any series of a run of neighbouring ones, the dependent), and one outside the sample is
// not read.
TEST_F(LeastSquaresEngineTest, AnInfiniteValueCopiedFromTheStoreIsRefusedWhereverItStands) {
  const double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::nan("");
  constexpr double kMissing = 1e300;  // stands for a missing value in the table below
  const std::vector<double> a = {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11};
  const std::vector<double> b = {1, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13};
  const std::vector<double> c = {5, 2, 7, 1, 9, 3, 4, 8, 6, 12, 10, 11};
  const struct {
    const char* statement;
    const char* series;
    int row;
    double value;
    bool refused;  // with one message naming the series and the observation
  } cases[] = {
      {"MC Y 1 A B C", "A", 0, kInf, true},
      {"MC Y 1 A B C", "B", 5, -kInf, true},
      {"MC Y 1 A B C", "C", 10, kNaN, true},
      {"MC Y A 1 B C", "C", 10, kInf, true},
      {"MC Y A 1 B C", "A", 3, kNaN, true},
      {"MC A 1 B C", "A", 10, kInf, true},
      {"MC Y 1 A B C", "B", 11, kInf, false},
      {"MC A 1 B C", "A", 11, kNaN, false},
      // A missing value (its presence flag down) where a value stands.
      {"MC Y 1 A B C", "C", 0, kMissing, true},
      {"MC Y 1 A B C", "B", 10, kMissing, true},
      {"MC Y A 1 B C", "A", 7, kMissing, true},
      {"MC Y 1 A B C", "C", 11, kMissing, false},
  };
  // Neighbouring columns, copied together.
  addSeries("A", a);
  addSeries("B", b);
  addSeries("C", c);
  for (const auto& c0 : cases) {
    SCOPED_TRACE(std::string(c0.statement) + " with " + c0.series + " at " +
                 std::to_string(c0.row));
    const std::vector<double>* original[] = {&a, &b, &c};
    for (int s = 0; s < 3; ++s) {
      const int column = findSeries(work, std::string(1, static_cast<char>('A' + s)));
      ASSERT_GE(column, 0);
      for (std::size_t t = 0; t < a.size(); ++t) {
        work.seriesStore.values[t][column] = (*original[s])[t];
        work.seriesStore.presence[t][column] = 1;
      }
    }
    if (c0.value == kMissing) {
      setMissing(c0.series, c0.row);
    } else {
      work.seriesStore.values[c0.row][findSeries(work, c0.series)] = c0.value;
    }
    platform.messages.clear();
    const int done = run(c0.statement, 0, 10);
    const std::vector<std::string> texts = messageTexts();
    if (!c0.refused) {
      EXPECT_EQ(done, 1);
      EXPECT_TRUE(texts.empty());
      continue;
    }
    EXPECT_EQ(done, 0);
    // Observation t is numbered t + 1.
    EXPECT_EQ(texts, std::vector<std::string>{"Existen valores missing: [" +
                                              std::string(c0.series) + "] en " +
                                              std::to_string(c0.row + 1) + ". Pto 62"});
    for (const char* name : {"_YDEP", "_XIND", "_RESM"}) EXPECT_LT(findMatrix(work, name), 0) << name;
  }
}

TEST_F(LeastSquaresEngineTest, AFailedStatementKeepsThePreviousRecord) {
  ASSERT_EQ(run("MC Y 1 X", 0, 11), 1);
  EXPECT_EQ(run("MC Y 1 X 1", 0, 11), 0);
  EXPECT_EQ(work.lastRegression.lastRegressorCount, 2);
  EXPECT_EQ(work.lastRegression.regressionExists, 1);
  // The remembered texts too: they title the dialogs' outputs of the regression that ran.
  EXPECT_STREQ(work.lastRegression.lastStatementLine, "MC Y 1 X");
  EXPECT_STREQ(work.lastRegression.lastEquationText, "Y 1 X");
}

TEST_F(LeastSquaresEngineTest, AUserObjectUnderAReservedNameIsNeverTakenOver) {
  addScalar("_YDEP", 42);
  EXPECT_EQ(run("MC Y 1 X", 0, 11), 0);
  EXPECT_EQ(messageTexts().back(), "Nombre reservado en uso: _YDEP");
  EXPECT_EQ(scalar("_YDEP"), 42);
  addSeries("_TMR1", {7});
  removeScalarNamed(work, "_YDEP");
  EXPECT_EQ(run("MC Y 1 X(-1)", 0, 11), 0);
  EXPECT_EQ(messageTexts().back(), "Nombre reservado en uso: _TMR1");
  EXPECT_EQ(seriesValue("_TMR1", 0), 7);
  EXPECT_LT(findMatrix(work, "_YDEP"), 0);
}

TEST_F(LeastSquaresEngineTest, LagTemporaryRefusedWhenTheSeriesStoreIsFull) {
  while (work.seriesStore.seriesCount < kMaxSeriesByStatements) {
    addSeries("S" + std::to_string(work.seriesStore.seriesCount), {1});
  }
  EXPECT_EQ(run("MC Y 1 X(-1)", 0, 11), 0);
  EXPECT_EQ(messageTexts().back(), "Borre algunas series. Pto 862");
}

TEST_F(LeastSquaresEngineTest, LastRegressionDialogShowsTheEquation) {
  EXPECT_EQ(lastRegressionText(work), "No se ha realizado ninguna regresión");
  ASSERT_EQ(run("MC Y 1 X(-1) Z", 0, 11), 1);
  EXPECT_EQ(lastRegressionText(work), "Y  1  X(-1)  Z");
  std::string shown;
  platform.onDialog(kLastRegressionDialog, [&](HeadlessDialog& d) {
    shown = d.text(kLastRegressionText);
    d.press(kIdOk);
  });
  showLastRegressionDialog(work, kNoWindow);
  EXPECT_EQ(shown, "Y  1  X(-1)  Z");
  std::memset(work.seriesStore.seriesNames[0], 'Q', 1);  // the dependent renamed
  EXPECT_EQ(lastRegressionText(work), "No se ha realizado ninguna regresión");
}

}  // namespace
}  // namespace tarsil
