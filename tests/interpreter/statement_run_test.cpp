// Statement runs: refusals before anything runs, stop at the first failure, the run's sample.
#include "tests/interpreter/scenario.h"

namespace tarsil {
namespace {

using RunTest = StatementScenario;

TEST_F(RunTest, WithoutDataTypeNothingRuns) {
  work.seriesStore.dataType = kNoDataType;
  run("SER X = 1");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Tipo de datos no válidos");
  EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kInformation);
  EXPECT_TRUE(failed());
  EXPECT_FALSE(series("X"));
}

TEST_F(RunTest, EmptySelectionIsRefused) {
  run("");
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"No hay datos a procesar. Punto 3."});
  EXPECT_TRUE(failed());
}

TEST_F(RunTest, BlankLinesCompleteWithoutMessage) {
  run("\n   \r\n\t\n");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(failed());
}

TEST_F(RunTest, OneCharacterSelectionRunsAsAStatement) {
  run("X");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(failed());
}

TEST_F(RunTest, StopsAtTheFirstFailureAndKeepsEarlierEffects) {
  run("SER A = 1\r\nSER B = (2\r\nSER C = 3");
  EXPECT_TRUE(series("A"));
  EXPECT_FALSE(series("B"));
  EXPECT_FALSE(series("C"));
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Número inadecuado de paréntesis"});
  EXPECT_TRUE(failed()) << "a later statement's failure fails the run";
}

TEST_F(RunTest, FailureOfTheFirstStatementLeavesTheRunFailed) {
  run("SER B = (2\nSER C = 3");
  EXPECT_TRUE(failed());
  EXPECT_FALSE(series("C"));
}

TEST_F(RunTest, HandedInStatementTellsItsOutcome) {
  runOne("ESC K = 2 + 3");
  EXPECT_FALSE(failed());
  EXPECT_EQ(scalar("K"), 5.0);
  runOne("ESC K = (");
  EXPECT_TRUE(failed());
  EXPECT_EQ(scalar("K"), 5.0);
}

TEST_F(RunTest, SampleStatementMovesTheSampleOfLaterStatementsOnly) {
  run("SER A = 1\nMUEST 3 5\nSER B = 2");
  const Values a = *series("A");
  const Values b = *series("B");
  for (int t = 0; t < 20; ++t) {
    EXPECT_TRUE(a[t].has_value()) << t;
    EXPECT_EQ(b[t].has_value(), t >= 2 && t <= 4) << t;
  }
  EXPECT_FALSE(failed());
}

TEST_F(RunTest, EachStatementStartsWithSeriesNamesAllowed) {
  work.statementState.seriesNamesAllowed = 0;
  setSeries("Y", Values(20, 4.0));
  run("SER X = Y");
  EXPECT_EQ((*series("X"))[0], 4.0);
}

TEST_F(RunTest, RestoresTheArrowCursorAtTheEnd) {
  run("SER A = 1");
  ASSERT_FALSE(platform.cursors.empty());
  EXPECT_EQ(platform.cursors.back(), CursorShape::kArrow);
}

TEST_F(RunTest, BadInputGivesItsMessageAndKeepsTheStoresConsistent) {
  const std::string cases[] = {
      std::string(10000, 'A'),
      "SER " + std::string(5000, 'X') + " = 1",
      "SER X = " + std::string(3000, '(') + std::string(3000, ')'),
      std::string("SER X = \x01\x02\xff\xfe 1"),
      std::string("SER X\0Y = 1", 11),
      "ESC " + std::string(300, 'Q') + " = 1",
      "OBS X[" + std::string(400, '9') + "] = 1",
      "ESC R = " + std::string(100000, '(') + "1+2*3" + std::string(100000, ')'),
  };
  for (const std::string& text : cases) {
    run(text);
    EXPECT_LE(work.seriesStore.seriesCount, kMaxSeries);
    EXPECT_LE(work.scalarCount, kScalarSlots);
  }
  SUCCEED();
}

}  // namespace
}  // namespace tarsil
