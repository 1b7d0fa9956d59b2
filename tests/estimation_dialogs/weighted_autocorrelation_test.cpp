// After a weighted regression the autocorrelation statistics (Durbin-Watson, the first-order
// autocorrelation, Wallis's d4 and Durbin's h) are those of its residuals |w|·e over the rows
// whose weight is not 0, each paired with the previous such row; the windows count those rows.
// A 0/1 weight whose ones are consecutive then gives what the regression over those rows gives.
//
// The data: tests/fixtures/estimation/farmpop.csv, the farm population of data6-6 that gretl
// ships (Debian's gretl-data), 1948-1991, written by
//   open data6-6.gdt
//   store farm.csv year farmpop
// Reference values: gretl 2022c on the same data,
//   smpl year < 1980 --restrict
//   ols farmpop const time             # Durbin-Watson 0.120330, mean 8.053125, S.D. 4.167306
// and R 4 (Debian r-base-core), the statistics written out:
//   d <- read.csv("farmpop.csv"); d$TIME <- seq_len(nrow(d)); k <- d$YEAR < 1980
//   m <- lm(FARMPOP ~ TIME, data = d, subset = k); e <- residuals(m); n <- length(e)
//   dw <- sum(diff(e)^2) / sum(e^2); 1 - dw / 2             # 0.120330264612107, 0.939834867693946
//   sum((e[5:n] - e[1:(n - 4)])^2) / sum(e^2)                # Wallis 0.693092078736361, n 32
//   d$L1 <- c(NA, d$FARMPOP[-nrow(d)])
//   m2 <- lm(FARMPOP ~ L1 + TIME, data = d, subset = k & !is.na(d$L1))
//   e2 <- residuals(m2); n2 <- length(e2); dw2 <- sum(diff(e2)^2) / sum(e2^2)
//   h <- (1 - dw2 / 2) * sqrt(n2 / (1 - n2 * vcov(m2)["L1", "L1"]))
//   h; 2 * pnorm(-abs(h))                     # -0.76593506636914, 0.443714939603644, n2 31
// (lmtest's dwtest(m) prints the same DW.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

constexpr int kYears = 44;

class WeightedAutocorrelationTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    work.seriesStore.observationCount = kYears;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, " 1 # 44");
    initNewWork(work, kNoWindow);
    const FixtureColumns data = readFixtureColumns("estimation/farmpop.csv");
    for (std::size_t j = 0; j < data.codes.size(); ++j) addSeries(data.codes[j], data.columns[j]);
    ASSERT_EQ(work.seriesStore.seriesCount, 2);
    work.settings.decimalsSetting = 4;
  }

  // The number the last window shows after "Nº Observaciones"; -1 without one.
  int observationsShown() const {
    if (shown.empty()) return -1;
    for (const std::string& line : shown.back().lines) {
      const std::size_t at = line.find("Nº Observaciones");
      if (at != std::string::npos) return std::atoi(line.substr(line.find(':', at) + 1).c_str());
    }
    return -1;
  }
  // The last window's line that holds `label`.
  std::string lineWith(const std::string& label) const {
    if (shown.empty()) return {};
    for (const std::string& line : shown.back().lines)
      if (line.find(label) != std::string::npos) return line;
    return {};
  }
};

TEST_F(WeightedAutocorrelationTest, ConsecutiveOnesGiveTheRegressionOverThoseRows) {
  ASSERT_TRUE(run("SER TIME = TEND(1,1)\nMCP (YEAR < 1980) FARMPOP 1 TIME"))
      << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(observationsShown(), 32);
  EXPECT_NEAR(shownScalar(shown.back(), "_DW"), 0.120330264612107, 1e-12);
  EXPECT_NEAR(shownScalar(shown.back(), "_EA1"), 0.939834867693946, 1e-12);
  EXPECT_NE(lineWith("Durbin-Watson").find("0.1203"), std::string::npos)
      << lineWith("Durbin-Watson");
  // The dependent's mean and deviation are those of the 32 rows.
  EXPECT_NEAR(shownScalar(shown.back(), "_MVD"), 8.053125, 1e-12);
  EXPECT_NEAR(shownScalar(shown.back(), "_STVD"), 32 * 8.053125, 1e-10);
  EXPECT_NEAR(shownScalar(shown.back(), "_DTVD"), 4.1673062681135, 1e-12);

  shown.clear();
  ASSERT_TRUE(run("CWA")) << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(observationsShown(), 32);
  EXPECT_NEAR(shownScalar(shown.back(), "_DWWA"), 0.693092078736361, 1e-12);

  shown.clear();
  ASSERT_TRUE(run("MCP (YEAR < 1980) FARMPOP 1 FARMPOP(-1) TIME"))
      << ::testing::PrintToString(messages());
  EXPECT_EQ(observationsShown(), 31);
  shown.clear();
  ASSERT_TRUE(run("CDU")) << ::testing::PrintToString(messages());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(observationsShown(), 31);
  EXPECT_NEAR(shownScalar(shown.back(), "_TMDU"), -0.76593506636914, 1e-10);
  EXPECT_NEAR(shownScalar(shown.back(), "_TMDN"), 0.443714939603644, 1e-10);
}

}  // namespace
}  // namespace tarsil::testing
