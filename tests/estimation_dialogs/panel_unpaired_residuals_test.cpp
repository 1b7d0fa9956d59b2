// Durbin-Watson, the first-order autocorrelation and Durbin's h pair each residual with its
// individual's previous row that counts, Wallis's d4 with the one four back. Where no residual
// has such a partner (one period of a panel is a cross-section; two waves with a lag leave
// one; a weighted regression whose rows of weight not 0 are one period of each firm) those
// sums are empty: the statistics are undefined, in every window and printout, whatever the
// stored scalars hold. Where some residuals have partners the statistics sum over those.
//
// The Grunfeld panel stored period by period (panel_fixture.h). Reference values from R 4
// (Debian r-base-core), the pairs taken within each firm by year:
//   d <- read.csv("grunfeld.csv")
//   pairsum <- function(e, f, y, lag) { num <- 0; np <- 0
//     for (i in seq_along(e)) { j <- which(f == f[i] & y == y[i] - lag)
//       if (length(j) == 1) { num <- num + (e[i] - e[j])^2; np <- np + 1 } }
//     c(num, np) }
//   s <- subset(d, YEAR == 1954); summary(lm(INV ~ VAL + KST, s))$r.squared
//                                                    # 0.898450051187599, no pair
//   d$LAG <- ave(d$INV, d$FIRM, FUN = function(v) c(NA, head(v, -1)))
//   summary(lm(INV ~ VAL + LAG, subset(d, YEAR == 1954)))$r.squared
//                                                    # 0.972235549770796, n 10, no pair
//   s <- subset(d, YEAR >= 1951); e <- resid(lm(INV ~ VAL + KST, s))
//   pairsum(e, s$FIRM, s$YEAR, 1)[1] / sum(e^2)      # 0.210324638570351, 30 pairs
//   pairsum(e, s$FIRM, s$YEAR, 4)[2]                 # 0 pairs four back, n 40
//   s <- subset(d, YEAR >= 1950); e <- resid(lm(INV ~ VAL + KST, s))
//   pairsum(e, s$FIRM, s$YEAR, 4)[1] / sum(e^2)      # 0.253362532418787, 10 pairs
//   w <- ifelse(d$YEAR == 1954 | (d$YEAR == 1953 & d$FIRM == 1), ifelse(d$FIRM == 2, -1, 1), 0)
//   m <- lm(INV ~ VAL + KST, d, weights = w^2); k <- w != 0
//   e <- (abs(w) * resid(m))[k]
//   pairsum(e, d$FIRM[k], d$YEAR[k], 1)[1] / sum(e^2) # 0.0836239572048196, 1 pair, n 11
// (gretl on the two waves: ols invest const value invest(-1) gives no $dw and no h.)
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/estimation_dialogs/panel_fixture.h"

namespace tarsil::testing {
namespace {

const std::string kUndefinedDurbinWatson =
    "Estadís. Durbin-Watson:    Indef.  Est. Autocorrelación :    Indef.";
const std::string kUndefinedWallis = "                     Wallis    :        Indef.";
const std::string kUndefinedDurbinH =
    "    h de Durbin     Indef.         Prob > |N| :    Indef. ";

class PanelUnpairedResidualsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    work.settings.decimalsSetting = 4;
  }

  // The lines of every window shown since `from` that hold `label`.
  std::vector<std::string> linesWith(const std::string& label, std::size_t from = 0) const {
    std::vector<std::string> found;
    for (std::size_t w = from; w < shown.size(); ++w)
      for (const std::string& line : shown[w].lines)
        if (line.find(label) != std::string::npos) found.push_back(line);
    return found;
  }
  std::string lineWith(const std::string& label) const {
    const std::vector<std::string> found = linesWith(label, shown.empty() ? 0 : shown.size() - 1);
    return found.empty() ? std::string() : found.front();
  }
  // A weight per (firm, year).
  void addWeight(const std::string& name, double (*of)(int firm, int year)) {
    std::vector<double> weight(kFirms * kYears);
    for (int firm = 1; firm <= kFirms; ++firm)
      for (int year = kFirstYear; year < kFirstYear + kYears; ++year)
        weight[static_cast<std::size_t>(row(firm, year))] = of(firm, year);
    addSeries(name, weight);
  }
};

// One row of each firm in the regression: DW, its autocorrelation, Wallis's d4 and Durbin's h
// are "Indef."; the statistics that need no pair keep their values, and the stored DW and EA1
// keep the empty sum's quotient, as after a perfect fit.
TEST_F(PanelUnpairedResidualsTest, NoResidualBesideItsPredecessorLeavesTheStatisticsUndefined) {
  // A dated work has no pair with a single observation, or with one row of weight not 0:
  // such a regression is an exact fit, whose DW is undefined as well.
  addSeries("WZ", {0, 0, 0, 0, 0, -1.7, 0, 0, 0, 0, 0, 0});
  const std::pair<const char*, int> datedCases[] = {{"MC Y X1(-2)", 2},
                                                    {"MCP (WZ) Y X1\nCWA", 11}};
  for (const auto& [statements, last] : datedCases) {
    SCOPED_TRACE(statements);
    shown.clear();
    ASSERT_TRUE(runOver(statements, 0, last)) << ::testing::PrintToString(messages());
    EXPECT_EQ(linesWith("Durbin-Watson"), std::vector<std::string>{kUndefinedDurbinWatson});
    if (shown.size() > 1) {
      EXPECT_EQ(lineWith("Wallis"), kUndefinedWallis);
    }
  }

  struct Case {
    const char* name;
    const char* statements;  // a regression, then CWA or CDU
    int fromYear, toYear;    // the sample given
    int observations;        // as the windows count them
    const char* r2;          // as the report shows R²
    const std::string* testLine;
  };
  const Case cases[] = {
      {"one period", "MC INV 1 VAL KST\nCWA", 1954, 1954, 10, "0.8985", &kUndefinedWallis},
      {"two waves with a lag", "MC INV 1 VAL INV(-1)\nCDU", 1953, 1954, 10, "0.9722",
       &kUndefinedDurbinH},
      {"weights of one period", "MCP (WP) INV 1 VAL KST\nCWA", 1935, 1954, 10, "0.8985",
       &kUndefinedWallis},
      {"weights of one period with a lag", "MCP (WP) INV 1 VAL INV(-1)\nCDU", 1935, 1954, 10,
       "0.9722", &kUndefinedDurbinH},
  };
  loadPanel(false);
  // Weight 1 in 1954, -1 for firm 2: the weighted regression is the one period's.
  addWeight("WP", [](int firm, int year) { return year == 1954 ? (firm == 2 ? -1.0 : 1.0) : 0.0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    platform.messages.clear();
    ASSERT_TRUE(runOver(c.statements, row(1, c.fromYear), row(kFirms, c.toYear)))
        << ::testing::PrintToString(messages());
    ASSERT_EQ(shown.size(), 2u);
    const std::vector<std::string> dw = linesWith("Durbin-Watson");
    ASSERT_EQ(dw.size(), 1u);
    EXPECT_EQ(dw[0], kUndefinedDurbinWatson);
    const std::vector<std::string> r2 = linesWith("R Cuadrado ");
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_EQ(r2[0].substr(23, 10), "    " + std::string(c.r2)) << r2[0];
    EXPECT_EQ(shownScalar(shown[0], "_DW"), 0.0);
    EXPECT_EQ(shownScalar(shown[0], "_EA1"), 1.0);
    const bool wallis = c.testLine == &kUndefinedWallis;
    EXPECT_EQ(lineWith(wallis ? "Wallis" : "h de Durbin"), *c.testLine);
    EXPECT_NE(lineWith("Nº Observaciones").find(": " + std::to_string(c.observations) + " "),
              std::string::npos)
        << lineWith("Nº Observaciones");
    // No number was computed to judge, so nothing is announced about its root.
    EXPECT_FALSE(saw("El resultado es un número imaginario"));
  }

  // The next regression with pairs shows its statistics again: DW of the whole panel
  // (panel_lags_test.cpp, 0.2097170940), and Durbin's h of the lagged regression, 5.25474664.
  shown.clear();
  ASSERT_TRUE(run("MC INV 1 VAL KST")) << ::testing::PrintToString(messages());
  EXPECT_EQ(lineWith("Durbin-Watson"),
            "Estadís. Durbin-Watson:    0.2097  Est. Autocorrelación :    0.8951");
  shown.clear();
  ASSERT_TRUE(run("MC INV 1 INV(-1) VAL KST\nCDU")) << ::testing::PrintToString(messages());
  EXPECT_NE(lineWith("h de Durbin").find("h de Durbin     5.2547"), std::string::npos)
      << lineWith("h de Durbin");
}

// Where some residuals have their partner, the statistics sum over those pairs: a sample of
// four periods pairs 30 residuals with the previous year but none with the fourth back; five
// periods pair 10 with the fourth back; weights that keep two years of one firm and one of
// the others pair one residual.
TEST_F(PanelUnpairedResidualsTest, ThePairsThatExistAreSummed) {
  struct Case {
    const char* name;
    const char* regression;
    int fromYear;
    double dw;      // NaN: not checked
    double wallis;  // NaN: undefined
    int observations;
  };
  const double undefined = std::nan("");
  const Case cases[] = {
      {"four periods", "MC INV 1 VAL KST", 1951, 0.210324638570351, undefined, 40},
      {"five periods", "MC INV 1 VAL KST", 1950, 0.215333992687659, 0.253362532418787, 50},
      {"weights pairing one firm", "MCP (WQ) INV 1 VAL KST", 1935, 0.0836239572048196,
       undefined, 11},
  };
  loadPanel(false);
  addWeight("WQ", [](int firm, int year) {
    return year == 1954 || (year == 1953 && firm == 1) ? (firm == 2 ? -1.0 : 1.0) : 0.0;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    ASSERT_TRUE(runOver(std::string(c.regression) + "\nCWA", row(1, c.fromYear),
                        row(kFirms, 1954)))
        << ::testing::PrintToString(messages());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shownScalar(shown[0], "_DW"), c.dw, 1e-12);
    EXPECT_EQ(linesWith("Durbin-Watson")[0].find("Indef."), std::string::npos);
    EXPECT_NE(lineWith("Nº Observaciones").find(": " + std::to_string(c.observations) + " "),
              std::string::npos)
        << lineWith("Nº Observaciones");
    if (std::isnan(c.wallis)) {
      EXPECT_EQ(lineWith("Wallis"), kUndefinedWallis);
    } else {
      EXPECT_NEAR(shownScalar(shown[1], "_DWWA"), c.wallis, 1e-12);
    }
  }
}

// The regressions a test runs on the same rows (White's auxiliary regression, the
// Goldfeld-Quandt sub-samples) have no pair either: their blocks show DW undefined, on the
// screen and on paper.
TEST_F(PanelUnpairedResidualsTest, TheTestsRegressionsAndThePrintoutShowItUndefined) {
  loadPanel(false);
  printWhenShown = true;
  ASSERT_TRUE(runOver("MC INV 1 VAL KST\nCWH RA\nCGQ ( VAL ) RA 1 5 6 10", row(1, 1954),
                      row(kFirms, 1954)))
      << ::testing::PrintToString(messages());
  printWhenShown = false;
  // The regression, White's auxiliary regression, the two sub-samples.
  const std::vector<std::string> dw = linesWith("Durbin-Watson");
  ASSERT_EQ(dw.size(), 4u);
  for (const std::string& line : dw) EXPECT_EQ(line, kUndefinedDurbinWatson);
  std::vector<std::string> printed;
  for (const auto& document : platform.documents)
    for (const auto& page : document.pages)
      for (const std::string& text : page.texts())
        if (text.find("Durbin-Watson") != std::string::npos) printed.push_back(text);
  ASSERT_EQ(printed.size(), 4u);
  for (const std::string& text : printed) {
    EXPECT_NE(text.find("Durbin-Watson:    Indef."), std::string::npos) << text;
    EXPECT_NE(text.find("Autocorrelación :    Indef."), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tarsil::testing
