// Model tests and regressions run as statements over the whole engine and read from the result
// windows they open: the same data in any units give the same test, a statistic without
// meaning is shown undefined, a test after a regression with a lead reads what the
// regression read, and the engine's results leave the default sample to the user's data.
// Data sets of tests/fixtures/estimation are CSV files whose first line holds the codes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "KOVRAD44/work_file_library.h"
#include "estimation/forecast/forecast.h"
#include "shell/ascii/ascii_import.h"
#include "reports/histogram.h"
#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

class EndToEndTest : public DialogsTest {
 protected:
  // Makes the work a new undated one holding the columns of `file`, each multiplied by its
  // factor in `scales` (1 for a code not given).
  void load(const std::string& file, const std::map<std::string, double>& scales = {}) {
    const FixtureColumns data = readFixtureColumns("estimation/" + file, scales);
    ASSERT_FALSE(data.columns.empty()) << file;
    const std::vector<std::string>& codes = data.codes;
    const std::vector<std::vector<double>>& columns = data.columns;
    const int n = static_cast<int>(columns[0].size());
    work.seriesStore.observationCount = n;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, " 1 # %d", n);
    initNewWork(work, kNoWindow);
    for (std::size_t j = 0; j < codes.size(); ++j) addSeries(codes[j], columns[j]);
    recomputeSample(work);
  }
  // The line of the last window that begins with `start`; empty when there is none.
  std::string lineOf(const std::string& start) const {
    if (shown.empty()) return {};
    for (const std::string& line : shown.back().lines)
      if (line.rfind(start, 0) == 0) return line;
    return {};
  }
  // The observations the last window's regression counted, from its sample line.
  int observationsShown() const {
    const std::string line = lineOf("Muestra      :");
    const auto at = line.find("Nº Observaciones     :");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + 24));
  }
};

// White's test regresses the squared residuals on the regressors and their squares; a term
// equal to an earlier one relative to its own size is one term, in any units.
TEST_F(EndToEndTest, WhiteTestIsTheSameInAnyUnits) {
  // d <- read.csv("small_units.csv")   (and the data set of the dummy case below)
  // for (s in c(1, 1e5, 1e-5)) { S1 <- d$S1*s; S2 <- d$S2*s; m <- lm(d$Y ~ S1 + S2)
  //   print(bptest(m, ~ S1 + S2 + I(S1^2) + I(S2^2))) }        # library(lmtest)
  //   BP = 10.12314748934, df = 4, p-value = 0.0384035919092 at every scaling
  // D <- rep(c(0,1), 6); for (c in c(1, 2, 1e-3)) { Dc <- D*c; m <- lm(Y ~ X1 + Dc)
  //   print(bptest(m, ~ X1 + Dc + I(X1^2))) }  # the dummy's square is the dummy, c times
  //   BP = 8.260474559144104, df = 3, p-value = 0.040924314352665 at every c
  struct Case {
    std::string name;
    std::string file;  // empty: the work of the fixture with a dummy D of D_t = c (t even)
    std::map<std::string, double> scales;
    std::string model;
    double statistic, freedom, probability;
    std::string line;
  };
  const Case cases[] = {
      {"small units", "small_units.csv", {}, "MC Y 1 S1 S2", 10.1231474893361, 4,
       0.0384035919091645, "Estadístico Chi-cuadrado ( 4):  10.123 Prob > Chi-cuadrado : 0.0384"},
      {"units x 1e5", "small_units.csv", {{"S1", 1e5}, {"S2", 1e5}}, "MC Y 1 S1 S2",
       10.1231474893361, 4, 0.0384035919091645,
       "Estadístico Chi-cuadrado ( 4):  10.123 Prob > Chi-cuadrado : 0.0384"},
      {"units x 1e-3", "small_units.csv", {{"S1", 1e-3}, {"S2", 1e-3}}, "MC Y 1 S1 S2",
       10.1231474893361, 4, 0.0384035919091645,
       "Estadístico Chi-cuadrado ( 4):  10.123 Prob > Chi-cuadrado : 0.0384"},
      {"dummy 0/1", "", {{"D", 1}}, "MC Y 1 X1 D", 8.260474559144104, 3, 0.040924314352665,
       "Estadístico Chi-cuadrado ( 3):  8.2605 Prob > Chi-cuadrado : 0.0409"},
      {"dummy 0/2", "", {{"D", 2}}, "MC Y 1 X1 D", 8.260474559144104, 3, 0.040924314352665,
       "Estadístico Chi-cuadrado ( 3):  8.2605 Prob > Chi-cuadrado : 0.0409"},
      {"dummy 0/0.001", "", {{"D", 1e-3}}, "MC Y 1 X1 D", 8.260474559144104, 3,
       0.040924314352665, "Estadístico Chi-cuadrado ( 3):  8.2605 Prob > Chi-cuadrado : 0.0409"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) {
      load(c.file, c.scales);
    } else {
      std::vector<double> d;
      for (int t = 0; t < 12; ++t) d.push_back(t % 2 == 1 ? c.scales.at("D") : 0.0);
      work.seriesStore.observationCount = 12;
      std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, " 1 # 12");
      initNewWork(work, kNoWindow);
      addSeries("X1", kX1);
      addSeries("Y", kY);
      addSeries("D", d);
    }
    shown.clear();
    ASSERT_TRUE(run(c.model + "\nCWH RA")) << ::testing::PrintToString(messages());
    ASSERT_FALSE(shown.empty());
    const ShownWindow& w = shown.back();
    EXPECT_NEAR(shownScalar(w, "_TM11"), c.statistic, 1e-7);
    EXPECT_EQ(shownScalar(w, "_TM12"), c.freedom);
    EXPECT_NEAR(shownScalar(w, "_TM13"), c.probability, 1e-9);
    EXPECT_EQ(lineOf("Estadístico Chi-cuadrado"), c.line);
  }
}

// Seasonal dummies never hold together: their product is 0 at every observation and leaves
// the auxiliary regression, as a square equal to its dummy does; the degrees of freedom count
// the columns kept. Another singularity is one refusal naming the test and the cause.
TEST_F(EndToEndTest, WhiteWithSeasonalDummies) {
  // d <- read.csv("seasonal.csv"); m <- lm(Y ~ X + E1 + E2, d); e <- resid(m)
  // a <- lm(I(e^2) ~ X + E1 + E2 + I(X^2) + I(X*E1) + I(X*E2), d)
  // 24*summary(a)$r.squared, pchisq(.., 6, lower.tail=FALSE): 17.194598430829 0.008594054506
  // a0 <- lm(I(e^2) ~ X + E1 + E2 + I(X^2), d)
  // 24*summary(a0)$r.squared, pchisq(.., 4, lower.tail=FALSE): 14.734265276973 0.005285323827
  // gretlcli: ols Y const X E1 E2; modtest --white ("Deleting var ... all zero")
  //   TR^2 = 17.194598, P(Chi-square(6) > 17.194598) = 0.008594; --white-nocross: 14.734265,
  //   P(Chi-square(4) > 14.734265) = 0.005285
  struct Case {
    std::string statement;
    double statistic, freedom, probability;
    std::vector<std::string> terms;
    std::string line;
  };
  const Case cases[] = {
      {"CWH PC", 17.194598430829, 6, 0.008594054506,
       {"1", "X", "E1", "E2", "X*X", "X*E1", "X*E2"},
       "Estadístico Chi-cuadrado ( 6):  17.195 Prob > Chi-cuadrado : 0.0086"},
      {"CWH", 14.734265276973, 4, 0.005285323827, {"1", "X", "E1", "E2", "X*X"},
       "Estadístico Chi-cuadrado ( 4):  14.734 Prob > Chi-cuadrado : 0.0053"},
  };
  load("seasonal.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    shown.clear();
    platform.messages.clear();
    ASSERT_TRUE(run("MC Y 1 X E1 E2\n" + c.statement)) << ::testing::PrintToString(messages());
    ASSERT_FALSE(shown.empty());
    const ShownWindow& w = shown.back();
    EXPECT_NEAR(shownScalar(w, "_TM11"), c.statistic, 1e-9);
    EXPECT_EQ(shownScalar(w, "_TM12"), c.freedom);
    EXPECT_NEAR(shownScalar(w, "_TM13"), c.probability, 1e-11);
    EXPECT_EQ(lineOf("Estadístico Chi-cuadrado"), c.line);
    const LastRegression& last = work.lastRegression;
    std::vector<std::string> terms;
    for (int j = 0; j < last.lastWeightedRegressorCount; ++j)
      terms.push_back(last.lastWeightedRegressorNames[j]);
    EXPECT_EQ(terms, c.terms);
    EXPECT_EQ(messages(), std::vector<std::string>{"¿Desea ver la regresion?"});
  }
}

// A column of the auxiliary regression that the earlier ones span over the rows that count,
// without being equal to one of them or zero at every observation, leaves it too: the square
// of a regressor of two values, a product that is non-zero only where the weight is 0. The
// degrees of freedom count the columns kept; the typed statement and the dialog agree.
TEST_F(EndToEndTest, WhiteLeavesOutAColumnTheOthersSpan) {
  // gretlcli: open data4-1 (houses.csv); ols price const sqft bedrms baths
  //   modtest --white: "Omitted due to exact collinearity: sq_bedrms",
  //     TR^2 = 10.312512, P(Chi-square(8) > 10.312512) = 0.243773
  //   modtest --white-nocross: TR^2 = 8.767963, P(Chi-square(5) > 8.767963) = 0.118685
  // R (lmtest), for b in bedrms, bedrms - 2, 2*bedrms - 7, bedrms - 3: m <- lm(price ~ sqft +
  //   b + baths); bptest(m, ~ sqft + b + baths + I(sqft^2) + I(b^2) + I(baths^2) [+ I(sqft*b)
  //   + I(sqft*baths) + I(b*baths)]): BP = 8.767962519263, df = 5, p = 0.118685035778;
  //   with the products BP = 10.31251195969, df = 8, p = 0.243773126266, at every coding
  struct Coding {
    std::string name;
    double scale, shift;  // B = scale * BEDRMS + shift
  };
  const Coding codings[] = {{"3/4", 1, 0}, {"1/2", 1, -2}, {"-1/+1", 2, -7}, {"0/1", 1, -3}};
  struct Case {
    std::string statement;
    double statistic, freedom, probability;
    std::vector<std::string> terms;
    std::string line;
  };
  const Case cases[] = {
      {"CWH", 8.767962519263, 5, 0.118685035778,
       {"1", "SQFT", "B", "BATHS", "SQFT*SQFT", "BATHS*BATHS"},
       "Estadístico Chi-cuadrado ( 5):  8.7680 Prob > Chi-cuadrado : 0.1187"},
      {"CWH PC", 10.31251195969, 8, 0.243773126266,
       {"1", "SQFT", "B", "BATHS", "SQFT*SQFT", "BATHS*BATHS", "SQFT*B", "SQFT*BATHS",
        "B*BATHS"},
       "Estadístico Chi-cuadrado ( 8):  10.313 Prob > Chi-cuadrado : 0.2438"},
  };
  // Dialog 1164 and its check box 1021, "¿Se incluyen productos cruzados?" (the test dialogs'
  // header is not included here: its control names clash with the least-squares dialogs').
  constexpr int kWhiteDialog = 1164;
  constexpr int kCrossProductsBox = 1021;
  load("houses.csv");
  const int b = work.seriesStore.seriesCount;
  addSeries("B", std::vector<double>(14, 0.0));
  const int bedrooms = findSeries(work, "BEDRMS");
  for (const Coding& coding : codings) {
    for (int t = 0; t < 14; ++t)
      work.seriesStore.values[t][b] = coding.scale * work.seriesStore.values[t][bedrooms] + coding.shift;
    for (const Case& c : cases) {
      for (const bool fromDialog : {false, true}) {
        SCOPED_TRACE(coding.name + " " + c.statement + (fromDialog ? " (dialog)" : ""));
        ASSERT_TRUE(run("MC PRICE 1 SQFT B BATHS")) << ::testing::PrintToString(messages());
        const int seriesBefore = work.seriesStore.seriesCount;
        shown.clear();
        platform.messages.clear();
        if (fromDialog) {
          platform.onDialog(kWhiteDialog, [&](HeadlessDialog& d) {
            if (c.statement == "CWH PC") d.press(kCrossProductsBox);
            d.press(kIdOk);
            d.press(kIdCancel);
          });
          openWhiteTestDialog(work, kNoWindow);
          EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
        } else {
          ASSERT_TRUE(run(c.statement)) << ::testing::PrintToString(messages());
          EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
        }
        ASSERT_FALSE(shown.empty());
        const ShownWindow& w = shown.back();
        EXPECT_NEAR(shownScalar(w, "_TM11"), c.statistic, 1e-9);
        EXPECT_EQ(shownScalar(w, "_TM12"), c.freedom);
        EXPECT_NEAR(shownScalar(w, "_TM13"), c.probability, 1e-11);
        EXPECT_EQ(lineOf("Estadístico Chi-cuadrado"), c.line);
        const LastRegression& last = work.lastRegression;
        std::vector<std::string> terms;
        for (int j = 0; j < last.lastWeightedRegressorCount; ++j)
          terms.push_back(last.lastWeightedRegressorNames[j]);
        EXPECT_EQ(terms, c.terms);
        EXPECT_EQ(work.seriesStore.seriesCount, seriesBefore);  // no temporary left
      }
    }
  }
}

TEST_F(EndToEndTest, WhiteAfterZeroWeightsLeavesOutAProductZeroWhereTheRowsCount) {
  // F is E1 but for row 2 (an E2 row), where it is 1 and the weight 0: F*E2 is non-zero only
  // there. R: d <- read.csv("seasonal.csv"); t <- 0:23; F <- d$E1; F[2] <- 1
  //   W <- 1 + 0.05*t; W[2] <- 0; m <- lm(Y ~ X + F + E2, d, weights = W^2)
  //   e <- d$Y - cbind(1, d$X, F, d$E2) %*% coef(m)
  //   a <- lm(I(e^2) ~ X + F + E2 + I(X^2) + I(X*F) + I(X*E2) + I(F*E2), d, weights = W^2)
  //   (I(F*E2) is NA); 23*summary(a)$r.squared = 11.6406125168049,
  //   pchisq(.., 6, lower.tail=FALSE) = 0.0704836303541244
  load("seasonal.csv");
  std::vector<double> f, weight;
  for (int t = 0; t < 24; ++t) {
    f.push_back(t % 4 == 0 || t == 1 ? 1.0 : 0.0);
    weight.push_back(t == 1 ? 0.0 : 1 + 0.05 * t);
  }
  addSeries("F", f);
  addSeries("WT", weight);
  ASSERT_TRUE(run("MCP (WT) Y 1 X F E2")) << ::testing::PrintToString(messages());
  shown.clear();
  platform.messages.clear();
  ASSERT_TRUE(run("CWH PC")) << ::testing::PrintToString(messages());
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  const ShownWindow& w = shown.back();
  EXPECT_NEAR(shownScalar(w, "_TM11"), 11.6406125168049, 1e-9);
  EXPECT_EQ(shownScalar(w, "_TM12"), 6);
  EXPECT_NEAR(shownScalar(w, "_TM13"), 0.0704836303541244, 1e-11);
  const LastRegression& last = work.lastRegression;
  std::vector<std::string> terms;
  for (int j = 0; j < last.lastWeightedRegressorCount; ++j)
    terms.push_back(last.lastWeightedRegressorNames[j]);
  EXPECT_EQ(terms, (std::vector<std::string>{"1", "X", "F", "E2", "X*X", "X*F", "X*E2"}));
}

// The auxiliary regression's limit of 17 columns counts those it keeps: the squares of
// regressors of two values, which the constant and the regressors span, leave it first, with
// and without the products, with a lag, after an ordinary and after a weighted regression; a
// regression still too large is refused naming the columns it would keep.
TEST_F(EndToEndTest, WhiteCountsItsLimitAfterTheSpannedColumnsLeave) {
  // gretlcli: open two_valued_regressors.csv; ols Y const X Q D E B; modtest --white
  //   "dropping redundant variable ... sq_Q, sq_D, sq_E, sq_B": TR^2 = 29.040057, df 16,
  //   p 0.023667; ols Y const X Z W W0 Q D B E S1 S2; modtest --white-nocross: TR^2 =
  //   23.231250, df 14, p 0.056609; ols Y const X Z W Q D B; modtest --white: df 24.
  // R (lmtest), d <- read.csv("two_valued_regressors.csv"):
  //   bptest(lm(Y ~ X + Q + D + E + B, d), ~ (X + Q + D + E + B)^2 + I(X^2) + I(Q^2) + I(D^2)
  //     + I(E^2) + I(B^2), data = d): 29.04005709841, df 16, p 0.02366741456601
  //   bptest(lm(Y ~ X + Z + W + W0 + Q + D + B + E + S1 + S2, d), ~ those ten + their squares,
  //     data = d): 23.23125046018, df 14, p 0.0566093540777
  //   With a lag, d$X1 <- c(NA, d$X[-40]); d <- d[-1, ]: bptest(lm(Y ~ X + X1 + W + W0 + Q + D
  //     + B + E + S1 + S2, d), ~ those ten + their squares, data = d): 19.46311024804, df 14,
  //     p 0.1479971481582 (gretl, smpl 2 40, modtest --white-nocross: TR^2 = 19.463110)
  //   mw <- lm(Y ~ X + Q + D + E + B, d, weights = W0^2)   (four weights 0, one negative)
  //   e <- d$Y - cbind(1, d$X, d$Q, d$D, d$E, d$B) %*% coef(mw)
  //   a <- lm(I(e^2) ~ (X + Q + D + E + B)^2 + I(X^2) + I(Q^2) + I(D^2) + I(E^2) + I(B^2), d,
  //     weights = W0^2)   (the four squares NA); 36 * summary(a)$r.squared = 24.58809345259,
  //     pchisq(.., 16, lower.tail = FALSE) = 0.07742368121913
  struct Case {
    std::string regression, test;
    double statistic, freedom, probability;
    std::string line;
  };
  const Case cases[] = {
      {"MC Y 1 X Q D E B", "CWH PC", 29.04005709841, 16, 0.02366741456601,
       "Estadístico Chi-cuadrado (16):  29.040 Prob > Chi-cuadrado : 0.0237"},
      {"MC Y 1 X Z W W0 Q D B E S1 S2", "CWH", 23.23125046018, 14, 0.0566093540777,
       "Estadístico Chi-cuadrado (14):  23.231 Prob > Chi-cuadrado : 0.0566"},
      {"MC Y 1 X X(-1) W W0 Q D B E S1 S2", "CWH", 19.46311024804, 14, 0.1479971481582,
       "Estadístico Chi-cuadrado (14):  19.463 Prob > Chi-cuadrado : 0.1480"},
      {"MCP (W0) Y 1 X Q D E B", "CWH PC", 24.58809345259, 16, 0.07742368121913,
       "Estadístico Chi-cuadrado (16):  24.588 Prob > Chi-cuadrado : 0.0774"},
  };
  constexpr int kWhiteDialog = 1164;
  constexpr int kCrossProductsBox = 1021;
  load("two_valued_regressors.csv");
  for (const Case& c : cases) {
    for (const bool fromDialog : {false, true}) {
      SCOPED_TRACE(c.regression + " / " + c.test + (fromDialog ? " (dialog)" : ""));
      ASSERT_TRUE(run(c.regression)) << ::testing::PrintToString(messages());
      const int seriesBefore = work.seriesStore.seriesCount;
      shown.clear();
      platform.messages.clear();
      if (fromDialog) {
        platform.onDialog(kWhiteDialog, [&](HeadlessDialog& d) {
          if (c.test == "CWH PC") d.press(kCrossProductsBox);
          d.press(kIdOk);
          d.press(kIdCancel);
        });
        openWhiteTestDialog(work, kNoWindow);
      } else {
        ASSERT_TRUE(run(c.test)) << ::testing::PrintToString(messages());
      }
      EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
      ASSERT_FALSE(shown.empty());
      const ShownWindow& w = shown.back();
      EXPECT_NEAR(shownScalar(w, "_TM11"), c.statistic, 1e-8);
      EXPECT_EQ(shownScalar(w, "_TM12"), c.freedom);
      EXPECT_NEAR(shownScalar(w, "_TM13"), c.probability, 1e-10);
      EXPECT_EQ(lineOf("Estadístico Chi-cuadrado"), c.line);
      const LastRegression& last = work.lastRegression;
      std::vector<std::string> terms;
      for (int j = 0; j < last.lastWeightedRegressorCount; ++j)
        terms.push_back(last.lastWeightedRegressorNames[j]);
      EXPECT_EQ(static_cast<int>(terms.size()), c.freedom + 1);
      for (const char* square : {"Q*Q", "D*D", "B*B"}) {
        EXPECT_EQ(std::count(terms.begin(), terms.end(), square), 0) << square;
      }
      EXPECT_EQ(work.seriesStore.seriesCount, seriesBefore);  // no temporary left
    }
  }
  // Six regressors with their products: 28 columns, of which the squares of Q, D and B leave.
  ASSERT_TRUE(run("MC Y 1 X Z W Q D B")) << ::testing::PrintToString(messages());
  const int seriesBefore = work.seriesStore.seriesCount;
  shown.clear();
  platform.messages.clear();
  EXPECT_FALSE(run("CWH PC"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Contraste de White: la regresión auxiliar "
                                                 "tendría 25 regresores; el máximo es 17"});
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(work.seriesStore.seriesCount, seriesBefore);
}

// The statistic's field holds six characters: n·R² is rounded to the three decimals shown,
// never its four-decimal text cut (the fourth decimal is 5 to 9 in every case).
TEST_F(EndToEndTest, WhiteStatisticIsRoundedToItsField) {
  // n·R² of e² on the terms, in exact rational arithmetic (Python's fractions): e the residuals
  // of Y on 1 and the regressors by the normal equations, R² = 1 − RSS/TSS of the auxiliary
  // regression on 1, the regressors, their squares and (PC) their products; the probability
  // is the chi-square tail, Q(x; k) = erfc(√(x/2)) + e^(−x/2) Σ_{i=1}^{(k−1)/2} (x/2)^(i−½)/Γ(i+½)
  // for odd k, e^(−x/2) Σ_{i<k/2} (x/2)^i/i! for even k.
  struct Case {
    std::string statements;
    double statistic;  // n·R²
    int freedom;
    double probability;
  };
  const Case cases[] = {
      {"MC Y 1 X Z\nCWH PC", 11.866835435669, 5, 0.0366587107},
      {"MC Y 1 X Z W\nCWH", 11.322721885312, 6, 0.0788999385},
  };
  load("lead.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    shown.clear();
    ASSERT_TRUE(run(c.statements)) << ::testing::PrintToString(messages());
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shownScalar(shown.back(), "_TM11"), c.statistic, 1e-7);
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "Estadístico Chi-cuadrado (%2d): %7.3f Prob > Chi-cuadrado :%7.4f", c.freedom,
                  c.statistic, c.probability);
    EXPECT_EQ(lineOf("Estadístico Chi-cuadrado"), expected);
  }
}

// Where a statistic has no meaning the window says "Indef.", and its probability with it.
TEST_F(EndToEndTest, StatisticsWithoutMeaningAreUndefined) {
  // Nine observations and nine auxiliary coefficients: the auxiliary regression fits exactly
  // and n R² = n whatever the data.
  load("white_nine.csv");
  ASSERT_TRUE(run("MC Y 1 X1 X2 X3 X4\nCWH RA")) << ::testing::PrintToString(messages());
  EXPECT_EQ(lineOf("Estadístico Chi-cuadrado"),
            "Estadístico Chi-cuadrado ( 8):  Indef. Prob > Chi-cuadrado : Indef.");
  EXPECT_EQ(lineOf("Estadístico F"),
            "Estadístico F(  8,  0):    Indef.  Prob > F             :    Indef.");
}

TEST_F(EndToEndTest, UndefinedStandardErrorsTakeTheirRatiosAlong) {
  // Y of about 1e156: the residual variance exceeds the largest double, and so do the
  // variances of the coefficients.
  std::vector<double> huge;
  for (double y : kY) huge.push_back(y * 1e155);
  addSeries("YH", huge);
  ASSERT_TRUE(run("MC YH 1 X1 X2")) << ::testing::PrintToString(messages());
  for (const char* term : {"       1   ", "       X1  ", "       X2  "}) {
    const std::string row = lineOf(term);
    ASSERT_FALSE(row.empty()) << term;
    // Name, coefficient (15), standard error (15), t (9), probability (13).
    EXPECT_EQ(row.substr(30), "         Indef.   Indef.       Indef.") << row;
  }
}

// A significant coefficient of a few billionths is shown, with its standard error and
// probability, in the exponent form of its field; its t ratio and the exact fixed numbers of
// the report are as before.
TEST_F(EndToEndTest, ATinyCoefficientIsShownInExponentForm) {
  // d <- read.csv("tiny_slope.csv"); m <- lm(Y ~ X, d); summary(m)$coefficients
  //   (Intercept) 1.7120945890406383e+00 2.1766552997987447e+00  0.7865713001038519
  //               4.4977105626776348e-01
  //   X           3.9479999512755977e-09 2.7901060530441586e-10 14.1499995921951189
  //               6.1163972790446615e-08
  // summary(m)$fstatistic: 200.22248845912208 on 1 and 10; its probability 6.1163972790446615e-08
  load("tiny_slope.csv");
  ASSERT_TRUE(run("MC Y 1 X")) << ::testing::PrintToString(messages());
  // Name, coefficient (15), standard error (15), t (9), probability (13, of which the 8
  // right of its column rule).
  const std::string slope = lineOf("       X   ");
  ASSERT_FALSE(slope.empty());
  EXPECT_EQ(slope.substr(15), "  3.9480000E-09  2.7901061E-10    14.15     6.12E-08") << slope;
  const std::string constant = lineOf("       1   ");
  ASSERT_FALSE(constant.empty());
  EXPECT_EQ(constant.substr(15), "       1.712095       2.176655     0.79       0.4498")
      << constant;
  EXPECT_EQ(lineOf("Estadístico F"),
            "Estadístico F(  1, 10):  200.2225  Prob > F             : 6.116E-08");
}

TEST_F(EndToEndTest, NegativeFWithoutAConstantIsUndefined) {
  // YN <- 50 + (Y - 12)/10; A <- (X1 - 6.5)/100; B <- (X2 - 5)/100
  // e <- resid(lm(YN ~ 0 + A + B)); R2 <- 1 - sum(e^2)/sum((YN - mean(YN))^2)
  // R2 = -8775.84587342619670; (R2/1)/((1 - R2)/10) = -9.99886063853186
  std::vector<double> yn, a, b;
  for (std::size_t t = 0; t < kY.size(); ++t) {
    yn.push_back(50 + (kY[t] - 12) / 10);
    a.push_back((kX1[t] - 6.5) / 100);
    b.push_back((kX2[t] - 5) / 100);
  }
  addSeries("YN", yn);
  addSeries("A", a);
  addSeries("B", b);
  ASSERT_TRUE(run("MC YN A B")) << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  // The stored values stay as defined; only the window shows F undefined.
  EXPECT_NEAR(shownScalar(shown.back(), "_RC"), -8775.84587342619670, 1e-6);
  EXPECT_NEAR(shownScalar(shown.back(), "_FORLA"), -9.99886063853186, 1e-9);
  EXPECT_EQ(lineOf("R Cuadrado "),
            "R Cuadrado            : -8775.846  R Cuadrado Corregido : -9653.530");
  EXPECT_EQ(lineOf("Estadístico F"),
            "Estadístico F(  1, 10):    Indef.  Prob > F             :    Indef.");
  // The analysis of variance of the same fit: its regression sum of squares is negative.
  shown.clear();
  showAnovaTable(work, kNoWindow, "YN", 0, 11, "MC YN A B");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_GE(shown[0].lines.size(), 3u);
  EXPECT_EQ(shown[0].lines[2].substr(shown[0].lines[2].size() - 16), "Indef.    Indef.")
      << shown[0].lines[2];
}

// The Goldfeld-Quandt test copies the regression's terms: a lead's copy holds the values the
// regression read at every observation of its sample.
TEST_F(EndToEndTest, GoldfeldQuandtAfterARegressionWithALead) {
  // l <- read.csv("lead.csv"); n <- nrow(l)
  // D <- data.frame(Y=l$Y, X=l$X, Z=l$Z, Zl=c(l$Z[-1], NA))[1:(n-1),]
  // gqtest(lm(Y ~ X + Z + Zl, data=D), order.by=~X, fraction=13, data=D)   # library(lmtest)
  //   GQ = 6.567938073426, df1 = 9, df2 = 9, p-value = 0.00492802348496
  load("lead.csv");
  ASSERT_TRUE(run("MC Y 1 X Z Z(1)\nCGQ (X) 1 13 27 39")) << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  EXPECT_NEAR(shownScalar(shown.back(), "_ESTFG"), 0.00492802348495702, 1e-10);
  EXPECT_EQ(lineOf("Estadístico F"),
            "Estadístico F(  9,  9):    6.5679  Prob > F             :    0.0049 ");
  // A lag reads the rows before the sample as before.
  shown.clear();
  ASSERT_TRUE(run("MC Y 1 X Z Z(-1)\nCGQ (X) 1 13 27 39")) << ::testing::PrintToString(messages());
  EXPECT_FALSE(lineOf("Estadístico F").empty());
}

// The default sample is the run the user's series cover; the series the engine writes as its
// results (residuals, a forecast's outputs and deviations) never narrow it.
TEST_F(EndToEndTest, ResultSeriesLeaveTheDefaultSampleAlone) {
  ASSERT_TRUE(run("MC Y 1 X1"));
  ForecastOptions options;
  options.first = 8;
  options.last = 11;
  options.predictionName = "YP";
  options.meanDeviationName = "DTM";
  options.individualDeviationName = "DTI";
  ForecastResult result;
  ASSERT_EQ(computeForecast(work, kNoWindow, options, result), 0);
  clearComparisonColumns(work, result);
  recomputeSample(work);
  // What the histogram and every other command of the menu are handed.
  EXPECT_EQ(work.settings.sampleFirst, 0);
  EXPECT_EQ(work.settings.sampleLast, 11);
  shown.clear();
  ASSERT_TRUE(run("MC Y 1 X1"));
  EXPECT_EQ(observationsShown(), 12);
  // A histogram counts every observation of the sample.
  std::size_t counted = 0;
  platform.onModalWindow("histograma_sentencia", [&counted](HeadlessWindow& window) {
    const HistogramData& data = histogramData();
    counted = data.sampleValues.size();
    window.procedure().onCommand(window, 2021);
  });
  ASSERT_TRUE(run("HIST Y INTERX 3"));
  EXPECT_EQ(counted, 12u);

  // The residuals of a lagged regression cover one observation less.
  ASSERT_TRUE(run("MC Y 1 Y(-1)"));
  EXPECT_EQ(observationsShown(), 11);
  ASSERT_TRUE(run("MC Y 1 X1"));
  EXPECT_EQ(observationsShown(), 12);

  // A user's series of fewer observations narrows the sample as before ...
  ASSERT_TRUE(run("MUEST 3 12\nSER U = X1\nMUEST\nMC Y 1 X1"));
  EXPECT_EQ(observationsShown(), 10);
  // ... and so does a forecast's output once the user writes it: it is the user's series.
  ASSERT_TRUE(run("MUEST 9 12\nSER YP = Y\nMUEST\nMC Y 1 X1"));
  EXPECT_EQ(observationsShown(), 4);
}

// A series is the engine's result while the engine's write is the newest to it, whatever its
// name; a series the user wrote last, "_" name or not, narrows the default sample as any
// user's series does. The data fill the first 60 undated observations of three works: one
// of 60 observations built in memory, one of 4000 (as the data-type dialog makes them) that
// imported them, and that one saved and opened again. Each case from a fresh work: the runs
// of `setup` (one "Procesar" each; "!" first: a run that must fail), then `statement`, which
// must run over `observations` observations without a word (`inFullWork` in the works of 4000,
// where they differ: an OBS at observation 999 stores there).
TEST_F(EndToEndTest, ASeriesIsAResultWhileTheEnginesWriteIsItsNewest) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    const char* statement;
    int observations;
    int inFullWork = -1;  // -1: as `observations`
  };
  const Case cases[] = {
      {"a user's series named with _ narrows", {"MUEST 10 50\nSER _MIO = X1\nMUEST"},
       "MC Y 1 X2", 41},
      {"a user's series named with _ is a dependent like any other",
       {"MUEST 10 50\nSER _MIO = X1\nMUEST"}, "MC _MIO 1 X2", 41},
      {"residuals of a lagged regression do not narrow", {"MC C 1 C(-1)"}, "MC Y 1 X1", 60},
      {"residuals the user rewrote with SER narrow", {"MC C 1 C(-1)\nSER _RES = _RES * 1"},
       "MC C 1 X1", 59},
      {"residuals the user wrote one value of with OBS narrow",
       {"MC C 1 C(-1)\nOBS _RES[60] = 1"}, "MC C 1 X1", 59},
      {"residuals the engine wrote again after the user are a result again",
       {"MC C 1 C(-1)\nSER _RES = _RES * 1\nMC C 1 C(-1)"}, "MC Y 1 X1", 60},
      {"weighted residuals, unweighted residuals and the weight copy do not narrow",
       {"MCP (X1) C 1 C(-1)"}, "MC Y 1 X1", 60},
      {"a user's weight copy narrows", {"MUEST 10 50\nSER _VORD = X1\nMUEST"}, "MC Y 1 X2",
       41},
      // The failed statement wrote the weights and gave them back: they are the user's still.
      {"a failed weighted regression leaves the user's weight copy the user's",
       {"MUEST 10 50\nSER _VORD = X1\nMUEST", "!MCP (X1) Y X1 X1"}, "MC Y 1 X2", 41},
      {"a typed sub-sample regression's residuals do not narrow",
       {"MC C 1 C(-1)\nMGN C 1 C(-1)"}, "MC Y 1 X1", 60},
      // A statement that stores nothing into the residuals leaves them the engine's.
      {"a SER of an unknown name", {"MC Y 1 X1(-1)", "!SER _RES = NOEXISTE"}, "MC Y 1 X2", 60},
      {"a SER cut short", {"MC Y 1 X1(-1)", "!SER _RES = X1 +"}, "MC Y 1 X2", 60},
      {"a SER of a matrix", {"MC Y 1 X1(-1)", "!SER _RES = _BETA"}, "MC Y 1 X2", 60},
      {"a SER of a matrix that does not exist", {"MC Y 1 X1(-1)", "!SER _RES = {NOEXISTE}"},
       "MC Y 1 X2", 60},
      {"an OBS of an unknown name", {"MC Y 1 X1(-1)", "!OBS _RES[5] = NOEXISTE"}, "MC Y 1 X2",
       60},
      {"an OBS of no observation", {"MC Y 1 X1(-1)", "OBS _RES[4001] = 1"}, "MC Y 1 X2", 60},
      {"an OBS of observation 999", {"MC Y 1 X1(-1)", "OBS _RES[999] = 1"}, "MC Y 1 X2", 60,
       59},
      {"a refused SER inside REPITE",
       {"MC Y 1 X1(-1)", "!REPITE I DESDE 1 HASTA 2\nSER _RES = NOEXISTE\nFINREPITE"},
       "MC Y 1 X2", 60},
      {"an OBS of no observation inside REPITE",
       {"MC Y 1 X1(-1)", "REPITE I DESDE 1 HASTA 2\nOBS _RES[4001] = I\nFINREPITE"},
       "MC Y 1 X2", 60},
      {"an OBS of observation 999 inside REPITE",
       {"MC Y 1 X1(-1)", "REPITE I DESDE 1 HASTA 2\nOBS _RES[999] = I\nFINREPITE"},
       "MC Y 1 X2", 60, 59},
      // ... and one that stores makes them the user's.
      {"an OBS that stores inside REPITE",
       {"MC C 1 C(-1)\nREPITE I DESDE 1 HASTA 2\nOBS _RES[60] = I\nFINREPITE"}, "MC C 1 X1",
       59},
  };
  constexpr int n = 60;
  std::vector<double> x1(n), x2(n), y(n), c(n);
  for (int t = 0; t < n; ++t) {
    x1[t] = t + 1;
    x2[t] = (t * 7) % 11 + 0.3 * t;
    y[t] = 2 + 0.5 * x1[t] + 1.5 * x2[t] + 0.1 * ((t * 13) % 7 - 3);
    c[t] = (t == 0 ? 0.0 : 0.6 * c[t - 1]) + ((t * 5) % 9 - 4);
  }
  std::string csv = "X1,X2,Y,C\n";
  for (int t = 0; t < n; ++t) {
    char line[160];
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g\n", x1[t], x2[t], y[t], c[t]);
    csv += line;
  }
  const std::string file = ::testing::TempDir() + "tarsil_owners_" + std::to_string(getpid()) +
                           ".tr2";
  enum class Kind { kInMemory, kImported, kOpened };
  for (const Kind kind : {Kind::kInMemory, Kind::kImported, Kind::kOpened})
  for (const Case& k : cases) {
    const char* kindName[] = {"in memory", "imported", "opened"};
    SCOPED_TRACE(std::string(kindName[static_cast<int>(kind)]) + ": " + k.name);
    const bool full = kind != Kind::kInMemory;
    const int count = full ? kMaxObservations : n;
    work.seriesStore.observationCount = count;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, " 1 # %d",
                  count);
    initNewWork(work, kNoWindow);
    if (full) {
      AsciiTransferOptions ascii;
      ascii.variableFormat = 1;
      ascii.separator = ',';
      ascii.firstRecordCodes = 1;
      ASSERT_EQ(importAsciiText(work, ascii, {}, csv, true, 0, count - 1).outcome,
                AsciiImportResult::Outcome::kImported);
    } else {
      addSeries("X1", x1);
      addSeries("X2", x2);
      addSeries("Y", y);
      addSeries("C", c);
    }
    if (kind == Kind::kOpened) {
      ASSERT_EQ(writeWorkFile(work, file, kNoWindow), 1);
      initNewWork(work, kNoWindow);  // the last regression forgotten, as the command does
      ASSERT_EQ(openWorkFile(work, file, kNoWindow), 1);
      ASSERT_EQ(work.seriesStore.observationCount, kMaxObservations);
    }
    ASSERT_GE(findSeries(work, "C"), 0);
    for (const std::string& setup : k.setup) {
      const bool fails = setup[0] == '!';
      EXPECT_EQ(run(fails ? setup.substr(1) : setup), !fails)
          << setup << ::testing::PrintToString(messages());
    }
    platform.messages.clear();
    shown.clear();
    ASSERT_TRUE(run(k.statement)) << ::testing::PrintToString(messages());
    // Nothing but the report's own question.
    for (const std::string& message : messages()) EXPECT_EQ(message, "¿Desea ver la regresion?");
    EXPECT_EQ(observationsShown(), full && k.inFullWork >= 0 ? k.inFullWork : k.observations);
  }
  std::remove(file.c_str());
}

// SER FICTIC reads its source and writes the dummies: the source keeps its owner, and a
// dummy is the user's data whoever wrote a series of its name before.
TEST_F(EndToEndTest, DummySeriesAreTheUsersAndTheirSourceKeepsItsOwner) {
  ASSERT_TRUE(run("MC Y 1 X1(-1)"));
  ASSERT_TRUE(isEngineOutputSeries(work, "_RES"));
  ASSERT_TRUE(run("SER FICTIC _RES")) << ::testing::PrintToString(messages());
  EXPECT_TRUE(isEngineOutputSeries(work, "_RES"));
  // A dummy made under a name the engine wrote last.
  ASSERT_TRUE(run("SER W = 1"));
  noteEngineOutputSeries(work, "W1");
  ASSERT_TRUE(run("SER FICTIC W")) << ::testing::PrintToString(messages());
  EXPECT_GE(findSeries(work, "W1"), 0);
  EXPECT_FALSE(isEngineOutputSeries(work, "W1"));
  // A FICTIC of a source that does not exist writes nothing.
  noteEngineOutputSeries(work, "NADA1");
  run("SER FICTIC NADA");
  EXPECT_TRUE(isEngineOutputSeries(work, "NADA1"));
}

}  // namespace
}  // namespace tarsil::testing
