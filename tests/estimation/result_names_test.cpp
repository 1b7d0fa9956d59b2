// The result names by method code and the start-up reset of the last regression.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "estimation/result_names.h"
#include "services.h"

namespace tarsil {
namespace {

TEST(ResultNamesTest, NamesBySuffixOfTheMethod) {
  struct Case { int row; int method; const char* name; };
  const Case cases[] = {
      {kResultBeta, 8, "_BETA"},    {kResultBeta, 13, "_BETA"},    {kResultBeta, 9, "_BETAR"},
      {kResultAnreg, 10, "_ANREGGN"}, {kResultAnreg, 11, "_ANREGGD"}, {kResultProbt, 10, "_PROBTGN"},
      {kResultForla, 11, "_FORLAGD"}, {kResultRes, 12, "_RESW"},    {kResultEstf, 9, "_ESTFR"},
      {kResultDte, 11, "_DTEGD"},   {kResultRes, 8, "_RES"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultName(c.row, c.method), c.name);
}

// The names under which the engine leaves series of its own: the residual, t-ratio and
// probability series of every method, the unweighted residuals, the weight copy and the
// forecast's proposed outputs; never a series result of another row, a temporary or a user's
// name. An opened work's series are the engine's by these names.
TEST(ResultNamesTest, EngineOutputNamesAreTheSeriesTheEngineLeaves) {
  for (int method = 8; method <= 13; ++method) {
    for (int row : {kResultRes, kResultDiv, kResultProbt}) {
      EXPECT_TRUE(isEngineOutputName(resultName(row, method))) << resultName(row, method);
    }
    for (int row : {kResultBeta, kResultCov, kResultDte, kResultScr, kResultNreg}) {
      EXPECT_FALSE(isEngineOutputName(resultName(row, method))) << resultName(row, method);
    }
  }
  for (const char* name : {"_RESN", "_VORD", "_PRED", "_DTPVM", "_DTPVI", "_res", " _RESGD  ",
                           "_PROBTW"}) {
    EXPECT_TRUE(isEngineOutputName(name)) << name;
  }
  for (const char* name : {"_RESX", "_RESCUAD", "_TMP1", "_TMR1", "_YDEP", "_TRANS", "_MIO",
                           "RES", "PRED", "_RE", "", "_RESNW", "_VORDW"}) {
    EXPECT_FALSE(isEngineOutputName(name)) << name;
  }
}

TEST(ResultNamesTest, FillersAndEmptyColumnsAndNameLengths) {
  const ResultNameTable& table = resultNames();
  for (int row = 0; row < kResultRows; ++row) {
    for (int column = 0; column < 8; ++column) {
      EXPECT_EQ(table[row][column], "   " + std::to_string(column));
    }
    for (int column = 14; column < kMethodColumns; ++column) EXPECT_TRUE(table[row][column].empty());
    EXPECT_EQ(table[row][8], table[row][13]);
    for (int column = 8; column <= 13; ++column) EXPECT_LE(table[row][column].size(), 8u);
  }
}

TEST(EstimationStateTest, ResetClearsTheRecordAndKeepsTheFieldsItDoesNotTouch) {
  auto work = std::make_unique<Workspace>();
  LastRegression& last = work->lastRegression;
  std::snprintf(last.lastEquationText, sizeof last.lastEquationText, "Y X");
  std::snprintf(last.lastDependentName, sizeof last.lastDependentName, "Y");
  last.lastRegressorCount = 3;
  last.regressionExists = 1;
  last.lastMethodCode = 13;
  last.regressorCountByMethod[8] = 4;
  last.goldfeldQuandtBounds.numeratorLast = 9;
  resetEstimationState(*work);
  EXPECT_EQ(last.lastEquationText[0], '\0');
  EXPECT_EQ(last.lastDependentName[0], '\0');
  EXPECT_EQ(last.lastMethodCode, 8);
  EXPECT_EQ(last.regressionExists, 0);
  EXPECT_EQ(last.regressorCountByMethod[8], 0);
  EXPECT_EQ(last.goldfeldQuandtBounds.numeratorLast, 0);
  EXPECT_EQ(last.lastRegressorCount, 3);  // kept
  EXPECT_EQ(last.laggedRegressorIndex, -1);
  EXPECT_EQ(last.covarianceKind, 1);
}

}  // namespace
}  // namespace tarsil
