// The statistics of a weighted regression are those of the weighted fit: rows of weight 0
// count in no degrees of freedom, R² and F are built on sum w²(y - ȳw)², and nothing depends
// on the sign of a weight. Also the F of a near-perfect fit, and the analysis of variance's F,
// which is the ratio of its own mean squares after every kind of estimation.
//
// The data: tests/fixtures/estimation/weighted.csv, written by
//   set.seed(82)
//   X <- round(runif(30, 1, 20), 2)
//   Y <- round(3 + 0.8 * X + rnorm(30, 0, 0.6) * X, 2)
//   D <- rep(c(1, 1, 0), 10)     # 20 ones of 30
//   write.table(data.frame(X = X, Y = Y, D = D), "weighted.csv", sep = ",",
//               row.names = FALSE, quote = FALSE)
// Reference values from R 4 (Debian r-base-core), MCP (w) multiplying every row by w:
//   d <- read.csv("weighted.csv"); options(digits = 17)
//   for (w in list(1 / d$X, d$D, { v <- 1 / d$X; v[c(4, 17)] <- -v[c(4, 17)]; v })) {
//     m <- lm(Y ~ X, data = d, weights = w^2); s <- summary(m); a <- anova(m)
//     sum(w != 0); s$df[2]; coef(m); s$coefficients[, 2]; s$sigma; s$r.squared
//     s$adj.r.squared; s$fstatistic[1]; a[1, 5]; logLik(m)
//     (-2 * as.numeric(logLik(m)) + 2 * 2) / sum(w != 0)      # per observation
//     a[1, 2]; a[2, 2]                                          # regression and residual SS
//     m0 <- lm(Y ~ 0 + X, data = d, weights = w^2); a0 <- anova(m0, m); a0$F[2]; a0[2, 6]
//   }
// gretl's wls (weights w²) prints the same coefficients, standard errors, R², F and its
// probability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

constexpr int kRows = 30;

// The numbers of a report line, in order (words that are no number skipped).
std::vector<double> numbersOf(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') numbers.push_back(v);
  }
  return numbers;
}

class WeightedStatisticsTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    work.seriesStore.observationCount = kRows;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, " 1 # 30");
    initNewWork(work, kNoWindow);
    const FixtureColumns data = readFixtureColumns("estimation/weighted.csv");
    for (std::size_t j = 0; j < data.codes.size(); ++j) addSeries(data.codes[j], data.columns[j]);
    ASSERT_EQ(work.seriesStore.seriesCount, 3);
    work.settings.decimalsSetting = 4;
  }

  // The report line that names the number of observations, and that number.
  static int observationsShown(const ShownWindow& report) {
    for (const std::string& line : report.lines) {
      const std::size_t at = line.find("Nº Observaciones");
      if (at == std::string::npos) continue;
      return std::atoi(line.substr(line.find(':', at) + 1).c_str());
    }
    return -1;
  }
  const ShownWindow* lastReport() const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if (it->className == "listo" && it->contentKind == 0) return &*it;
    return nullptr;
  }
};

struct WeightedReference {
  const char* weight;  // the weight expression
  int observations;
  int freedom;
  double beta[2];
  double error[2];
  double sigma, r2, adjustedR2, f, fProbability, logLikelihood, aic;
  double regressionSum, residualSum;
  double restrictionF, restrictionProbability;  // CR Y X: the constant dropped
};

const WeightedReference kWeightings[] = {
    {"1/X", 30, 28, {3.0180713422152885, 0.81314164688001767},
     {0.56139412770475428, 0.16275712288018626}, 0.58987164106922418, 0.47130358088286833,
     0.45242156591439919, 24.960449489627916, 2.8035084356671891e-05, -79.54558820956575,
     5.4363725473043836, 8.6849522805905703, 9.7425594822555883, 28.901692237739969,
     9.9299011117611462e-06},
    // 10 rows of weight 0: 20 observations, 18 degrees of freedom.
    {"D", 20, 18, {3.8630217594553979, 0.53813944956668358},
     {1.5621706587545299, 0.18851858474289254}, 3.7474955771247358, 0.3116257961107331,
     0.2733827847835516, 8.1485684650895394, 0.010527706270746711, -53.746920922989233,
     5.5746920922989229, 114.43623918974981, 252.78701581025021, 6.1150125953362728,
     0.023600733705811883},
    // 1/X with the weights of rows 4 and 17 negated: the same regression.
    {"WN", 30, 28, {3.0180713422152885, 0.81314164688001767},
     {0.56139412770475428, 0.16275712288018626}, 0.58987164106922418, 0.47130358088286833,
     0.45242156591439919, 24.960449489627916, 2.8035084356671891e-05, -79.54558820956575,
     5.4363725473043836, 8.6849522805905703, 9.7425594822555883, 28.901692237739969,
     9.9299011117611462e-06},
};

TEST_F(WeightedStatisticsTest, EveryStatisticIsTheWeightedRegressions) {
  // 1/X with the weights of rows 4 and 17 (from 1) negated.
  std::vector<double> negated(kRows);
  for (int t = 0; t < kRows; ++t) negated[static_cast<std::size_t>(t)] = 1 / seriesAt("X", t);
  negated[3] = -negated[3];
  negated[16] = -negated[16];
  addSeries("WN", negated);
  for (const WeightedReference& r : kWeightings) {
    SCOPED_TRACE(r.weight);
    shown.clear();
    ASSERT_TRUE(run(std::string("MCP (") + r.weight + ") Y 1 X"))
        << ::testing::PrintToString(messages());
    const ShownWindow* report = lastReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(observationsShown(*report), r.observations);
    auto near = [](double value, double reference, double relative) {
      EXPECT_NEAR(value, reference, relative * std::fabs(reference));
    };
    EXPECT_EQ(shownScalar(*report, "_NORE"), r.freedom);
    const std::vector<double> beta = matrix("_BETA");
    const std::vector<double> cov = matrix("_COV");
    ASSERT_EQ(beta.size(), 2u);
    ASSERT_EQ(cov.size(), 4u);
    for (int j = 0; j < 2; ++j) {
      near(beta[static_cast<std::size_t>(j)], r.beta[j], 1e-11);
      near(std::sqrt(cov[static_cast<std::size_t>(3 * j)]), r.error[j], 1e-11);
    }
    near(shownScalar(*report, "_DTR"), r.sigma, 1e-11);
    near(shownScalar(*report, "_RC"), r.r2, 1e-11);
    near(shownScalar(*report, "_RCC"), r.adjustedR2, 1e-11);
    near(shownScalar(*report, "_FORLA"), r.f, 1e-10);
    // F = t² for one slope.
    const double t = beta[1] / std::sqrt(cov[3]);
    near(shownScalar(*report, "_FORLA"), t * t, 1e-10);
    near(shownScalar(*report, "_ESTF"), r.fProbability, 1e-8);
    near(shownScalar(*report, "_LV"), r.logLikelihood, 1e-11);
    near(shownScalar(*report, "_AIC"), r.aic, 1e-11);
    if (std::string(r.weight) == "D") {
      // With weights of 0 and 1 the dependent's mean and standard deviation are those of the
      // 20 observations that count (gretl's wls shows the same):
      //   y <- d$Y[d$D == 1]; mean(y); sd(y)
      near(shownScalar(*report, "_MVD"), 7.6265000000000001, 1e-12);
      near(shownScalar(*report, "_DTVD"), 4.3963097862687182, 1e-12);
    }
    // The report's F line carries the residual degrees of freedom.
    bool fLine = false;
    for (const std::string& line : report->lines)
      if (line.find("Estadístico F(  1, " + std::to_string(r.freedom) + ")") != std::string::npos)
        fLine = true;
    EXPECT_TRUE(fLine) << ::testing::PrintToString(report->lines);

    // The analysis of variance of the same regression.
    shown.clear();
    showAnovaTable(work, kNoWindow, "Y", 0, kRows - 1, "t");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].lines.size(), 5u);
    const std::vector<double> regression = numbersOf(shown[0].lines[2]);
    const std::vector<double> residual = numbersOf(shown[0].lines[3]);
    const std::vector<double> total = numbersOf(shown[0].lines[4]);
    ASSERT_EQ(regression.size(), 5u) << shown[0].lines[2];
    ASSERT_EQ(residual.size(), 3u) << shown[0].lines[3];
    ASSERT_EQ(total.size(), 3u) << shown[0].lines[4];
    EXPECT_NEAR(regression[0], r.regressionSum, 1e-3);
    EXPECT_EQ(regression[1], 1);
    EXPECT_NEAR(regression[3], r.f, 0.01);
    EXPECT_NEAR(regression[4], r.fProbability, 1e-4);
    EXPECT_NEAR(residual[0], r.residualSum, 1e-3);
    EXPECT_EQ(residual[1], r.freedom);
    EXPECT_NEAR(residual[2], r.residualSum / r.freedom, 1e-3);
    EXPECT_NEAR(total[0], r.regressionSum + r.residualSum, 1e-3);
    EXPECT_EQ(total[1], r.observations - 1);

    // The restricted model's F counts the weighted regression's degrees of freedom.
    shown.clear();
    ASSERT_TRUE(run("CR Y X")) << ::testing::PrintToString(messages());
    const ShownWindow* restricted = lastReport();
    ASSERT_NE(restricted, nullptr);
    EXPECT_EQ(observationsShown(*restricted), r.observations);
    near(shownScalar(*restricted, "_FORLAR"), r.restrictionF, 1e-10);
    near(shownScalar(*restricted, "_ESTFR"), r.restrictionProbability, 1e-8);
  }
}

// The autocorrelation statistics are those of the weighted regression's own residuals |w|·e
// over the rows of weight not 0, each paired with the previous such row, so that a weight's
// sign changes nothing; the dependent's mean is the weighted mean its deviation is taken
// about. R, on the same data (gretl's wls takes its Durbin-Watson from the unweighted
// residuals instead, 2.408528 for 1/X):
//   v <- 1 / d$X; v[c(4, 17)] <- -v[c(4, 17)]
//   for (w in list(1 / d$X, d$D, v)) {
//     m <- lm(Y ~ X, data = d, weights = w^2); k <- w != 0
//     e <- (abs(w) * residuals(m))[k]; n <- length(e); dw <- sum(diff(e)^2) / sum(e^2)
//     dw; 1 - dw / 2; sum((e[5:n] - e[1:(n - 4)])^2) / sum(e^2)
//     weighted.mean(d$Y, w^2); n * weighted.mean(d$Y, w^2)
//   }
TEST_F(WeightedStatisticsTest, ResidualStatisticsIgnoreSignsAndZeroWeights) {
  std::vector<double> negated(kRows);
  for (int t = 0; t < kRows; ++t) negated[static_cast<std::size_t>(t)] = 1 / seriesAt("X", t);
  negated[3] = -negated[3];
  negated[16] = -negated[16];
  addSeries("WN", negated);
  const struct {
    const char* weight;
    int observations;
    double dw, ea1, wallis, mean, sum;
  } cases[] = {
      {"1/X", 30, 2.2760469628007152, -0.13802348140035758, 1.9621096688408561,
       5.1210007022736406, 153.6300210682092},
      {"D", 20, 1.1876396819916719, 0.40618015900416404, 0.81522346240039034,
       7.6265000000000001, 152.53},
      {"WN", 30, 2.2760469628007152, -0.13802348140035758, 1.9621096688408561,
       5.1210007022736406, 153.6300210682092},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    shown.clear();
    ASSERT_TRUE(run(std::string("MCP (") + c.weight + ") Y 1 X"))
        << ::testing::PrintToString(messages());
    const ShownWindow* report = lastReport();
    ASSERT_NE(report, nullptr);
    EXPECT_NEAR(shownScalar(*report, "_DW"), c.dw, 1e-12);
    EXPECT_NEAR(shownScalar(*report, "_EA1"), c.ea1, 1e-12);
    EXPECT_NEAR(shownScalar(*report, "_MVD"), c.mean, 1e-12);
    EXPECT_NEAR(shownScalar(*report, "_STVD"), c.sum, 1e-10);
    shown.clear();
    ASSERT_TRUE(run("CWA")) << ::testing::PrintToString(messages());
    const ShownWindow* wallis = lastReport();
    ASSERT_NE(wallis, nullptr);
    EXPECT_EQ(observationsShown(*wallis), c.observations);
    EXPECT_NEAR(shownScalar(*wallis, "_DWWA"), c.wallis, 1e-12);
  }
}

// Weights so large that their squares overflow leave the sums of squares and every statistic
// built on them undefined, the dependent's deviation with them; its weighted mean, a ratio of
// the weights' squares, is that of the weights 1/X (above).
TEST_F(WeightedStatisticsTest, WeightsWhoseSquaresOverflowLeaveTheDeviationUndefined) {
  std::vector<double> huge(kRows);
  for (int t = 0; t < kRows; ++t) huge[static_cast<std::size_t>(t)] = 1e300 / seriesAt("X", t);
  addSeries("WH", huge);
  ASSERT_TRUE(run("MCP (WH) Y 1 X")) << ::testing::PrintToString(messages());
  const ShownWindow* report = lastReport();
  ASSERT_NE(report, nullptr);
  EXPECT_NEAR(shownScalar(*report, "_MVD"), 5.1210007022736406, 1e-12);
  bool sawDeviation = false;
  for (const std::string& line : report->lines) {
    const std::size_t at = line.find("Des. Típ. Var. Depen.:");
    if (at == std::string::npos) continue;
    sawDeviation = true;
    EXPECT_NE(line.find("Indef.", at), std::string::npos) << line;
  }
  EXPECT_TRUE(sawDeviation) << ::testing::PrintToString(report->lines);
}

// F of a near-perfect fit comes from the sums of squares, not from an R² that rounds to 1.
// X = 1..20, Y = 3 + 2X + s·u with the integers u below. Exact values by rational arithmetic
// on the very doubles the test stores:
//   from fractions import Fraction as Fr
//   u = [3, -1, 4, -1, -5, 9, -2, 6, -5, 3, -5, 8, -9, 7, -9, 3, 2, -3, 8, -4]
//   for s in (1e-7, 1e-8):
//     X = [Fr(float(i)) for i in range(1, 21)]
//     Y = [Fr(3.0 + 2.0 * float(i) + s * v) for i, v in zip(range(1, 21), u)]
//     mx, my = sum(X) / 20, sum(Y) / 20
//     sxx = sum((x - mx) ** 2 for x in X); sxy = sum((x - mx) * (y - my) for x, y in zip(X, Y))
//     tss = sum((y - my) ** 2 for y in Y); scr = tss - sxy * sxy / sxx
//     print(float((tss - scr) / (scr / 18)))
TEST_F(WeightedStatisticsTest, NearPerfectFitKeepsItsF) {
  const int u[20] = {3, -1, 4, -1, -5, 9, -2, 6, -5, 3, -5, 8, -9, 7, -9, 3, 2, -3, 8, -4};
  struct Case {
    double noise;
    double f;
  };
  const Case cases[] = {{1e-7, 7.9651974370e+15}, {1e-8, 7.9651973908e+17}};
  std::vector<double> x(20);
  for (int i = 0; i < 20; ++i) x[static_cast<std::size_t>(i)] = i + 1.0;
  addSeries("XP", x);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noise);
    std::vector<double> y(20);
    for (int i = 0; i < 20; ++i)
      y[static_cast<std::size_t>(i)] = 3.0 + 2.0 * (i + 1.0) + c.noise * u[i];
    const std::string name = c.noise > 5e-8 ? "YP7" : "YP8";
    addSeries(name, y);
    shown.clear();
    ASSERT_TRUE(run("MC " + name + " 1 XP")) << ::testing::PrintToString(messages());
    const ShownWindow* report = lastReport();
    ASSERT_NE(report, nullptr);
    EXPECT_NEAR(shownScalar(*report, "_FORLA"), c.f, 1e-6 * c.f);
    bool shownF = false;
    for (const std::string& line : report->lines) {
      if (line.find("Estadístico F(") == std::string::npos) continue;
      shownF = true;
      EXPECT_EQ(line.find("Indef."), std::string::npos) << line;
      const std::vector<double> n = numbersOf(line.substr(line.find("):") + 2));
      ASSERT_FALSE(n.empty()) << line;
      EXPECT_NEAR(n[0], c.f, 1e-3 * c.f) << line;
    }
    EXPECT_TRUE(shownF);
    // The analysis of variance's F is the same statistic.
    shown.clear();
    showAnovaTable(work, kNoWindow, name, 0, 19, "t");
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<double> regression = numbersOf(shown[0].lines[2]);
    ASSERT_EQ(regression.size(), 5u) << shown[0].lines[2];
    EXPECT_NEAR(regression[3], c.f, 0.01 * c.f);
  }
}

// After a consistent covariance the report's F is its Wald statistic, but the analysis of
// variance's F is the ratio of the table's own mean squares, with its probability. The data of
// the dialogs' fixture; from R:
//   x1 <- 1:12
//   x2 <- c(3.1, 1.4, 4.7, 2.2, 5.9, 3.3, 6.8, 4.1, 7.5, 5.2, 8.6, 6.0)
//   y  <- c(4.2, 4.9, 8.1, 7.3, 11.6, 10.2, 14.9, 13.1, 17.8, 16.0, 20.9, 19.2)
//   m <- lm(y ~ x1 + x2); f <- summary(m)$fstatistic       # 1196.3507227089901
//   pf(f[1], 2, 9, lower.tail = FALSE)                      # 1.2071346187293144e-11
//   waldtest(m, vcov = vcovHC(m, type = "HC0"), test = "F") # 974.79: the report's
class AnovaAfterEstimationTest : public DialogsTest {};

TEST_F(AnovaAfterEstimationTest, FIsTheRatioOfItsMeanSquaresAfterEveryEstimation) {
  for (const char* statement : {"MC Y 1 X1 X2", "MC (CH) Y 1 X1 X2", "MC (CA 2) Y 1 X1 X2"}) {
    SCOPED_TRACE(statement);
    platform.setDefaultAnswer(MessageAnswer::kNo);
    ASSERT_TRUE(run(statement)) << ::testing::PrintToString(messages());
    platform.setDefaultAnswer(MessageAnswer::kYes);
    shown.clear();
    showAnovaTable(work, kNoWindow, "Y", 0, 11, "t");
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<double> regression = numbersOf(shown[0].lines[2]);
    const std::vector<double> residual = numbersOf(shown[0].lines[3]);
    ASSERT_EQ(regression.size(), 5u) << shown[0].lines[2];
    ASSERT_EQ(residual.size(), 3u) << shown[0].lines[3];
    EXPECT_NEAR(regression[3], 1196.3507227089901, 1.0);  // the column holds five characters
    EXPECT_NEAR(regression[3], regression[2] / residual[2], 1.0);
    EXPECT_NEAR(regression[4], 1.2071346187293144e-11, 1e-13);
  }
  // The report itself keeps the Wald F under the consistent covariance.
  ASSERT_TRUE(run("MC (CH) Y 1 X1 X2"));
  EXPECT_NEAR(scalar("_FORLA"), 974.79, 0.01);
}

}  // namespace
}  // namespace tarsil::testing
