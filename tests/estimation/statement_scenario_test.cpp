// Estimation statements run as the user runs them: through the statement runner and its
// interpreter, which hand MC and MCP the run's sample.
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

class StatementScenarioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    work.seriesStore.observationCount = 12;
    addSeries("Y", {3.1, 4.0, 5.2, 4.8, 6.9, 7.1, 8.4, 8.0, 9.7, 10.2, 11.5, 11.1});
    addSeries("X", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  }
  bool runText(const std::string& text) {
    runStatements(work, kNoWindow, 0, text, 0, 11);
    return work.statementState.statementRunFailed == 0;
  }
};

TEST_F(StatementScenarioTest, RepeatedLaggedEstimationsKeepTheRunSample) {
  ASSERT_TRUE(runText("MC Y 1 X(-1)\nMC Y 1 X(-1)")) << ::testing::PrintToString(messageTexts());
  EXPECT_EQ(work.lastRegression.lastSampleFirst, 1);
  EXPECT_EQ(work.lastRegression.lastSampleLast, 11);
  EXPECT_EQ(scalar("_NORE"), 11 - 2);
  ASSERT_EQ(capture.reports.size(), 2u);
  EXPECT_EQ(capture.reports[1].first, 1);
}

TEST_F(StatementScenarioTest, AFailedEstimationStopsTheRun) {
  EXPECT_FALSE(runText("MC Y 1 Q\nESC A = 1"));
  EXPECT_FALSE(hasScalar("A"));
  EXPECT_EQ(messageTexts().back(), "Serie no válida: [Q][MC Y 1 Q]. Pto 664");
}

TEST_F(StatementScenarioTest, UnbalancedOptionsNeverReachTheEngine) {
  EXPECT_FALSE(runText("MC (CH Y 1 X"));
  EXPECT_FALSE(runText("MCP (W Y 1 X"));
  EXPECT_TRUE(capture.reports.empty());
  EXPECT_LT(findMatrix(work, "_YDEP"), 0);
}

TEST_F(StatementScenarioTest, WeightedThenRestrictedThroughTheRunner) {
  addSeries("W", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2});
  ASSERT_TRUE(runText("mcp (W) y 1 x\ncr y 1")) << ::testing::PrintToString(messageTexts());
  EXPECT_EQ(capture.reports.back().code, 9);
  EXPECT_EQ(work.lastRegression.lastMethodCode, 13);
  EXPECT_GE(findSeries(work, "_VORD"), 0);
}

}  // namespace
}  // namespace tarsil
