// The result names by method code and the start-up reset of the last regression.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "estimation/result_names.h"
#include "opened_series_owners.h"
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

// The names under which the engine keeps series of its own in a work after its statement: the
// residuals of MC and MCP (and of a typed MGN while it waits for its MGD), the unweighted
// residuals, the weight copy and the forecast's proposed outputs. The t ratios, their
// probabilities and every test's residuals are removed at their statement's end, so in a saved
// work they are the user's; so are temporaries and every other name.
TEST(ResultNamesTest, KeptEngineSeriesNamesAreTheSeriesTheEngineKeeps) {
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits);
    for (const int method : {8, 13}) EXPECT_TRUE(isKeptEngineSeriesName(resultName(kResultRes, method), waits));
    EXPECT_EQ(isKeptEngineSeriesName(resultName(kResultRes, 10), waits), waits);
    for (const int method : {9, 11, 12}) {
      EXPECT_FALSE(isKeptEngineSeriesName(resultName(kResultRes, method), waits))
          << resultName(kResultRes, method);
    }
    for (int method = 8; method <= 13; ++method) {
      for (int row : {kResultDiv, kResultProbt, kResultBeta, kResultCov, kResultDte, kResultScr,
                      kResultNreg}) {
        EXPECT_FALSE(isKeptEngineSeriesName(resultName(row, method), waits))
            << resultName(row, method);
      }
    }
    for (const char* name : {"_RESN", "_VORD", "_PRED", "_DTPVM", "_DTPVI", "_res", " _RES  "}) {
      EXPECT_TRUE(isKeptEngineSeriesName(name, waits)) << name;
    }
    for (const char* name : {"_RESX", "_RESCUAD", "_TMP1", "_TMR1", "_YDEP", "_TRANS", "_MIO",
                             "RES", "PRED", "_RE", "", "_RESNW", "_VORDW", "_RESNGN", "_DIV",
                             "_PROBTR", "_RESGD", " _resw "}) {
      EXPECT_FALSE(isKeptEngineSeriesName(name, waits)) << name;
    }
  }
}

// The table's names and kinds agree with the names the engine looks its results up by.
TEST(ResultNamesTest, TheTableOfResultsHoldsTheThreeSeriesAndKeepsTheResiduals) {
  std::vector<std::string> series;
  for (const ResultRow row : kResultSeriesRows) series.emplace_back(kResultTable[row].baseName);
  EXPECT_EQ(series, (std::vector<std::string>{"_DIV", "_PROBT", "_RES"}));
  EXPECT_TRUE(kResultTable[kResultRes].kept);
  int kept = 0;
  for (const ResultRowEntry& row : kResultTable) kept += row.kept;
  EXPECT_EQ(kept, 10);  // _BETA, _COV, _NREG, _SCR, _DTR, _DW, _NORE, _FORLA, _ESTF, _RES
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
