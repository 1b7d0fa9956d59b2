// Consistent covariances, their Wald F and the test of restrictions on data in awkward units
// and on ill-conditioned designs, run as statements over data read from tests/fixtures/robust.
//
// Reference values: exact rational arithmetic on the same doubles, by
// tests/fixtures/robust/robust_reference.py (no rounding anywhere; the square root of the exact
// t² is the only floating step), for example
//   python3 robust_reference.py units.csv C "1 GDP RATE"        # HC0: t, Wald F of the slopes
//   python3 robust_reference.py units.csv C "1 GDP RATE" 3      # Bartlett with 3 lags
//   python3 robust_reference.py near_equal.csv Y "1 X1 X2"
//   python3 robust_reference.py shifted.csv Y "1 X1 X2" 2
// units.csv holds consumption and GDP in euros (about 1e12) and a rate as a fraction;
// near_equal.csv has X2 = X1 + 1e-6 u; shifted.csv has X1 shifted by 1e10, shifted13.csv the
// same X1 shifted by 1e13 instead. The units cases run at three scalings: as they are, C and GDP
// in thousands of millions (× 1e-9, in double precision as the loader does it) and the rate in
// per cent (× 100); the exact values of the scaled data agree with those below far beyond the
// tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

using Scaling = std::map<std::string, double>;

class RobustCovarianceTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    platform.setDefaultAnswer(MessageAnswer::kNo);  // no regression report
  }

  // Reads a fixture (first line the codes) into series of those names, each column times its
  // factor in `scaling`.
  void load(const std::string& file, const Scaling& scaling = {}) {
    const FixtureColumns data = readFixtureColumns("robust/" + file, scaling);
    ASSERT_FALSE(data.columns.empty()) << file;
    const std::vector<std::string>& codes = data.codes;
    const std::vector<std::vector<double>>& columns = data.columns;
    const int n = static_cast<int>(columns[0].size());
    SeriesStore& store = work.seriesStore;
    store.observationCount = n;
    std::snprintf(store.rangeText, sizeof store.rangeText, " 1 # %d", n);
    work.sampleBounds.startYear = 1;
    work.sampleBounds.endYear = n;
    for (std::size_t c = 0; c < codes.size(); ++c) {
      int column = findSeries(work, codes[c]);
      if (column < 0) {
        addSeries(codes[c], columns[c]);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        store.values[i][column] = columns[c][static_cast<std::size_t>(i)];
        store.presence[i][column] = 1;
      }
      store.firstObservation[column] = 0;
      store.lastObservation[column] = static_cast<int16_t>(n - 1);
    }
  }

  // The t ratios: each coefficient over the root of its variance in "_COV".
  std::vector<double> ratios(int k) const {
    const std::vector<double> beta = matrix("_BETA");
    const std::vector<double> cov = matrix("_COV");
    std::vector<double> t;
    if (static_cast<int>(beta.size()) != k || static_cast<int>(cov.size()) != k * k) return t;
    for (int j = 0; j < k; ++j)
      t.push_back(beta[static_cast<std::size_t>(j)] /
                  std::sqrt(cov[static_cast<std::size_t>(j) * k + j]));
    return t;
  }

  // F of the two slopes through CHN, as its result window showed it.
  double restrictionF() {
    const std::size_t before = shown.size();
    const bool done = run(
        "CHN IR 2\nCHN MR 1  BETA(2) = 0\nCHN MR 2  BETA(3) = 0\nCHN FR 2\n");
    EXPECT_TRUE(done) << ::testing::PrintToString(messages());
    if (!done || shown.size() != before + 1) return std::nan("");
    return shownScalar(shown.back(), "_FORLARH");
  }
};

// A t ratio or F agrees with its exact value to well beyond the four decimals printed.
void expectClose(double value, double exact, const std::string& what) {
  EXPECT_NEAR(value, exact, 1e-9 * std::max(1.0, std::fabs(exact))) << what;
}

struct UnitsCase {
  const char* name;
  Scaling scaling;
};

class RobustInAnyUnits : public RobustCovarianceTest,
                         public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(RobustInAnyUnits, GiveTheSameRatiosAndF) {
  load("units.csv", GetParam().scaling);
  // The ordinary fit, and the test of both slopes on its covariance: the regression's F.
  ASSERT_TRUE(run("MC C 1 GDP RATE")) << ::testing::PrintToString(messages());
  const std::vector<double> plain = ratios(3);
  ASSERT_EQ(plain.size(), 3u);
  expectClose(plain[0], 1.15749705267, "constant");
  expectClose(plain[1], 86.2538446622, "GDP");
  expectClose(plain[2], -1.80394421799, "rate");
  const double ordinaryF = scalar("_FORLA");
  expectClose(restrictionF(), ordinaryF, "CHN after MC");

  ASSERT_TRUE(run("MC (CH) C 1 GDP RATE")) << ::testing::PrintToString(messages());
  const std::vector<double> white = ratios(3);
  ASSERT_EQ(white.size(), 3u);
  expectClose(white[0], 1.09937547146, "constant (CH)");
  expectClose(white[1], 80.5805889483, "GDP (CH)");
  expectClose(white[2], -1.81950586222, "rate (CH)");
  expectClose(scalar("_FORLA"), 3260.06323373, "Wald F (CH)");
  const double probability = scalar("_ESTF");
  EXPECT_GT(probability, 0.0);
  EXPECT_LT(probability, 1e-30);
  expectClose(restrictionF(), 3260.06323373, "CHN after MC (CH)");

  ASSERT_TRUE(run("MC (CA 3) C 1 GDP RATE")) << ::testing::PrintToString(messages());
  const std::vector<double> bartlett = ratios(3);
  ASSERT_EQ(bartlett.size(), 3u);
  expectClose(bartlett[0], 1.75029332438, "constant (CA 3)");
  expectClose(bartlett[1], 123.458233068, "GDP (CA 3)");
  expectClose(bartlett[2], -2.1609962379, "rate (CA 3)");
  // Under the autocorrelation-consistent covariance too, F is the Wald F of the slopes.
  expectClose(scalar("_FORLA"), 7867.41973854, "Wald F (CA 3)");
  expectClose(restrictionF(), 7867.41973854, "CHN after MC (CA 3)");
  EXPECT_FALSE(saw("Matriz singular")) << ::testing::PrintToString(messages());
}

INSTANTIATE_TEST_SUITE_P(
    Scalings, RobustInAnyUnits,
    ::testing::Values(UnitsCase{"Euros", {}},
                      UnitsCase{"ThousandsOfMillions", {{"C", 1e-9}, {"GDP", 1e-9}}},
                      UnitsCase{"RateInPerCent", {{"RATE", 100.0}}}),
    [](const ::testing::TestParamInfo<UnitsCase>& info) { return std::string(info.param.name); });

// The probability of the Wald F does not depend on the units either.
TEST_F(RobustCovarianceTest, WaldProbabilityInAnyUnits) {
  std::vector<double> probabilities;
  for (const Scaling& scaling : {Scaling{}, Scaling{{"GDP", 1e-9}}, Scaling{{"RATE", 100.0}}}) {
    load("units.csv", scaling);
    ASSERT_TRUE(run("MC (CH) C 1 GDP RATE")) << ::testing::PrintToString(messages());
    probabilities.push_back(scalar("_ESTF"));
  }
  EXPECT_NEAR(probabilities[1], probabilities[0], 1e-9 * probabilities[0]);
  EXPECT_NEAR(probabilities[2], probabilities[0], 1e-9 * probabilities[0]);
}

struct DesignCase {
  const char* name;
  const char* file;
  const char* statement;
  std::vector<double> t;
  double f;  // the Wald F of the slopes with the kind's covariance
};

class RobustOnIllConditionedDesigns : public RobustCovarianceTest,
                                      public ::testing::WithParamInterface<DesignCase> {};

TEST_P(RobustOnIllConditionedDesigns, AreExact) {
  const DesignCase& c = GetParam();
  load(c.file);
  ASSERT_TRUE(run(c.statement)) << ::testing::PrintToString(messages());
  const std::vector<double> t = ratios(3);
  ASSERT_EQ(t.size(), 3u);
  for (int j = 0; j < 3; ++j) expectClose(t[j], c.t[j], "t " + std::to_string(j + 1));
  expectClose(scalar("_FORLA"), c.f, "Wald F");
}

INSTANTIATE_TEST_SUITE_P(
    Designs, RobustOnIllConditionedDesigns,
    ::testing::Values(
        DesignCase{"NearlyEqualRegressors", "near_equal.csv", "MC (CH) Y 1 X1 X2",
                   {3.19043523228, -0.219283974529, 0.219287107079}, 246.005187083},
        DesignCase{"NearlyEqualBartlett", "near_equal.csv", "MC (CA 2) Y 1 X1 X2",
                   {3.70723003101, -0.239453774406, 0.239457192707}, 327.268280615},
        DesignCase{"ShiftedRegressor", "shifted.csv", "MC (CH) Y 1 X1 X2",
                   {-20.4592903782, 20.4592904139, -4.17316709728}, 297.587757843},
        DesignCase{"ShiftedBartlett", "shifted.csv", "MC (CA 2) Y 1 X1 X2",
                   {-22.1348438727, 22.1348439112, -4.57995202914}, 331.208012275}),
    [](const ::testing::TestParamInfo<DesignCase>& info) { return std::string(info.param.name); });

// heart.csv: gretl's data4-7 (death rate from coronary heart disease, cigarettes, edible fats,
// spirits and beer, 34 years). Reference values from gretl 2022c,
//   open data4-7.gdt
//   set hac_lag 3; set hac_kernel bartlett; set hac_prewhiten off
//   ols chd const cig edfat spirits beer --robust      # F(4, 29) 57.77097, ordinary 17.93218
// and from R 4.2.2 with sandwich 3.0-2 and lmtest on the same columns:
//   m <- lm(chd ~ cig + edfat + spirits + beer, d)
//   v <- NeweyWest(m, lag = 3, prewhite = FALSE, adjust = FALSE); sqrt(diag(v))
//   w <- waldtest(m, vcov = v); w$F[2]; w[2, "Pr(>F)"]
TEST_F(RobustCovarianceTest, AutocorrelationConsistentFIsTheWaldFOfTheSlopes) {
  load("heart.csv");
  platform.setDefaultAnswer(MessageAnswer::kYes);
  ASSERT_TRUE(run("MC (CA 3) CHD 1 CIG EDFAT SPIRITS BEER")) << ::testing::PrintToString(messages());
  const std::vector<double> cov = matrix("_COV");
  ASSERT_EQ(cov.size(), 25u);
  const double errors[] = {97.615842431319, 4.724392683440, 1.358640677199, 7.889986563061,
                           0.730542473762};
  for (int j = 0; j < 5; ++j)
    expectClose(std::sqrt(cov[static_cast<std::size_t>(j) * 5 + j]), errors[j],
                "error " + std::to_string(j + 1));
  expectClose(scalar("_FORLA"), 57.7709659643533, "Wald F (CA 3)");
  EXPECT_NEAR(scalar("_ESTF"), 2.12871028410975e-13, 1e-9 * 2.12871028410975e-13);
  ASSERT_FALSE(shown.empty());
  const std::vector<std::string>& lines = shown.back().lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Estadístico F(  4, 29):   57.7710  Prob > F             : 2.129E-13"),
            lines.end())
      << ::testing::PrintToString(lines);
  // The test of the four slopes on the same fit gives the same F.
  const std::size_t before = shown.size();
  ASSERT_TRUE(run("CHN IR 4\nCHN MR 1  BETA(2) = 0\nCHN MR 2  BETA(3) = 0\n"
                  "CHN MR 3  BETA(4) = 0\nCHN MR 4  BETA(5) = 0\nCHN FR 4\n"))
      << ::testing::PrintToString(messages());
  ASSERT_EQ(shown.size(), before + 1);
  expectClose(shownScalar(shown.back(), "_FORLARH"), 57.7709659643533, "CHN of the slopes");
}

// Shifted by 1e13, the regressor's spread lies near the last digits extended precision holds:
// the coefficients' error bound is about 5e-7 (scaled condition 2.5e12), so the robust t ratios
// and F would not keep their printed decimals; they are refused, while the ordinary fit runs.
TEST_F(RobustCovarianceTest, TooIllConditionedForTheirDigitsAreRefused) {
  load("shifted13.csv");
  ASSERT_TRUE(run("MC Y 1 X1 X2")) << ::testing::PrintToString(messages());
  for (const char* statement : {"MC (CH) Y 1 X1 X2", "MC (CA 2) Y 1 X1 X2"}) {
    platform.messages.clear();
    EXPECT_FALSE(run(statement)) << statement;
    ASSERT_FALSE(messages().empty()) << statement;
    EXPECT_EQ(messages().front(), "Matriz singular. Pto 402") << statement;
  }
}

// The test of restrictions reads the covariance as the work holds it, in double precision.
// Where the two slopes' coefficients are correlated to within 1e-14 of -1, the rounding of
// the stored covariance alone moves F in its third digit: the test is refused.
TEST_F(RobustCovarianceTest, RestrictionsTooCloseToSingularAreRefused) {
  load("near_equal.csv");
  ASSERT_TRUE(run("MC (CH) Y 1 X1 X2")) << ::testing::PrintToString(messages());
  platform.messages.clear();
  EXPECT_FALSE(run("CHN IR 2\nCHN MR 1  BETA(2) = 0\nCHN MR 2  BETA(3) = 0\nCHN FR 2\n"));
  EXPECT_TRUE(saw("Matriz singular")) << ::testing::PrintToString(messages());
  EXPECT_TRUE(saw("Error en cálculos. P13")) << ::testing::PrintToString(messages());
  // One slope at a time stays well determined.
  platform.messages.clear();
  ASSERT_TRUE(run("CHN IR 1\nCHN MR 1  BETA(2) = 0\nCHN FR 1\n"))
      << ::testing::PrintToString(messages());
  const double t = -0.219283974529;
  expectClose(shownScalar(shown.back(), "_FORLARH"), t * t, "one slope");
}

}  // namespace
}  // namespace tarsil::testing

namespace tarsil::testing {
namespace {

// The constant alone leaves no slope to test: under a consistent covariance its F has the
// ordinary one's degrees of freedom, k - 1 = 0 and n - k = 12 - 1 = 11, and is as undefined,
// in the window, on paper and in the stored results.
TEST_F(RobustCovarianceTest, TheConstantAloneHasTheOrdinaryFsDegreesOfFreedom) {
  const std::string fLine = "Estadístico F(  0, 11):    Indef.  Prob > F             :    Indef.";
  ASSERT_TRUE(run("MC Y 1")) << ::testing::PrintToString(messages());
  const double ordinaryF = scalar("_FORLA");
  const double ordinaryProbability = scalar("_ESTF");
  platform.setDefaultAnswer(MessageAnswer::kYes);
  for (const char* statement : {"MC (CH) Y 1", "MC (CA 2) Y 1", "MC (CA 20) Y 1", "MC Y 1"}) {
    SCOPED_TRACE(statement);
    shown.clear();
    const std::size_t pagesBefore = platform.receivedPages().size();
    printWhenShown = true;
    ASSERT_TRUE(run(statement)) << ::testing::PrintToString(messages());
    printWhenShown = false;
    ASSERT_EQ(shown.size(), 1u);
    std::string windowLine;
    for (const std::string& line : shown[0].lines)
      if (line.rfind("Estadístico F(", 0) == 0) windowLine = line;
    EXPECT_EQ(windowLine, fLine);
    const auto pages = platform.receivedPages();
    ASSERT_GT(pages.size(), pagesBefore);
    bool printed = false;
    for (std::size_t i = pagesBefore; i < pages.size(); ++i)
      for (const std::string& text : pages[i].texts())
        printed = printed || text.find(fLine) != std::string::npos;
    EXPECT_TRUE(printed);
    EXPECT_EQ(scalar("_FORLA"), ordinaryF);
    EXPECT_EQ(scalar("_ESTF"), ordinaryProbability);
  }
}

}  // namespace
}  // namespace tarsil::testing
