// "_RESN" from the coefficients and the unweighted variables.
#include <gtest/gtest.h>

#include <functional>

#include "report_fixture.h"
#include "services.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

class ResidualSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override { work = testing::regressionWork({"base"}); }
  int compute(const std::string& names, int count, int first = 0, int last = 7,
              const std::string& dependent = "Y") {
    return computeResidualSeries(*work, kNoWindow, dependent, first, last, count, names);
  }
  double value(int t) const {
    return work->seriesStore.values[t][testing::seriesIndex(*work, "_RESN")];
  }
  int present(int t) const {
    return work->seriesStore.presence[t][testing::seriesIndex(*work, "_RESN")];
  }
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work;
};

TEST_F(ResidualSeriesTest, ResidualsOfTheCoefficientsOverTheSample) {
  const int before = work->seriesStore.seriesCount;
  EXPECT_EQ(compute("1#X#", 2), 0);
  EXPECT_EQ(work->seriesStore.seriesCount, before + 1);
  const double y[] = {3, 5, 4, 7, 8, 7, 10, 11};
  for (int t = 0; t < 8; ++t) {
    EXPECT_NEAR(value(t), y[t] - 2.0 - 1.0833333333333333 * (t + 1), 1e-12) << t;
    EXPECT_EQ(present(t), 1);
  }
  EXPECT_EQ(present(8), 0);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ResidualSeriesTest, TermsAreEvaluatedAsTheEstimationRead_Them) {
  testing::setMatrix(*work, "_BETA", 3, 1, {1.0, 0.5, 0.25});
  EXPECT_EQ(compute("2#X(-1)#X[1992]#", 3), 0);
  EXPECT_EQ(present(0), 0);  // X(-1) does not exist at the first observation
  for (int t = 1; t < 8; ++t)
    EXPECT_NEAR(value(t), work->seriesStore.values[t][0] - 2.0 - 0.5 * t - 0.25 * 3, 1e-12);
}

// MCP (W) Y S X with a scalar S: the scalar is a constant column, as in the estimation.
TEST_F(ResidualSeriesTest, AScalarTermIsItsValueAtEveryObservation) {
  testing::setMatrix(*work, "_BETA", 3, 1, {1.0, 0.5, 0.25});
  testing::setScalar(*work, "S", 4.0);
  EXPECT_EQ(compute("1#S#X#", 3), 0);
  EXPECT_TRUE(platform.messages.empty());
  const double y[] = {3, 5, 4, 7, 8, 7, 10, 11};
  for (int t = 0; t < 8; ++t) {
    EXPECT_NEAR(value(t), y[t] - 1.0 - 0.5 * 4.0 - 0.25 * (t + 1), 1e-12) << t;
    EXPECT_EQ(present(t), 1);
  }
}

TEST_F(ResidualSeriesTest, MissingValuesGiveMissingResiduals) {
  work->seriesStore.presence[2][testing::seriesIndex(*work, "X")] = 0;
  work->seriesStore.presence[4][testing::seriesIndex(*work, "Y")] = 0;
  EXPECT_EQ(compute("1#X#", 2), 0);
  EXPECT_EQ(present(2), 0);
  EXPECT_EQ(present(4), 0);
  EXPECT_EQ(present(3), 1);
}

TEST_F(ResidualSeriesTest, AnExistingSeriesIsWrittenAgainWhole) {
  testing::setSeries(*work, "_RESN", 0, std::vector<double>(20, 99.0));
  EXPECT_EQ(compute("1#X#", 2, 2, 5), 0);
  EXPECT_EQ(present(0), 0);
  EXPECT_EQ(present(10), 0);
  EXPECT_EQ(present(2), 1);
  EXPECT_EQ(value(12), 0.0);
}

TEST_F(ResidualSeriesTest, RefusalsAndTheirMessages) {
  struct Case {
    std::function<void(Workspace&)> prepare;
    std::string names;
    int count;
    std::string dependent;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](Workspace&) {}, "1#X#", 2, "W", "No existe la variable dependiente. Pto 1"},
      {[](Workspace& w) { w.matrixTable.entries[1].name[1] = '#'; }, "1#X#", 2, "Y",
       "No existe la matriz beta. Pto 1"},
      {[](Workspace&) {}, "1#X#Z#", 3, "Y", "Dimensiones matrices no válidas. Pto 1"},
      {[](Workspace& w) { testing::setMatrix(w, "_BETA", 2, 1, {1, 2}); }, "1#Z#", 2, "Y",
       "Se ha borrado la variable Z. Pto 1"},
      {[](Workspace& w) {
         for (int i = w.seriesStore.seriesCount; i < 99; ++i)
           testing::setSeries(w, "S" + std::to_string(i), 0, {1});
       },
       "1#X#", 2, "Y", "Borre algunas series"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    platform.messages.clear();
    c.prepare(*work);
    const int count = work->seriesStore.seriesCount;
    EXPECT_EQ(compute(c.names, c.count, 0, 7, c.dependent), 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.message);
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
    EXPECT_EQ(work->seriesStore.seriesCount, count);
  }
}

}  // namespace
}  // namespace tarsil
