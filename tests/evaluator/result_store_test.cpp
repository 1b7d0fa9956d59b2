// The stores of the evaluator's top column: series, observations, scalars, the CAL box.
#include "tests/evaluator/evaluator_fixture.h"

namespace tarsil::testing {
namespace {

class StoreTest : public EvaluatorTest {
 protected:
  void SetUp() override {
    EvaluatorTest::SetUp();
    for (int i = 0; i < 8; ++i) addSeries("S" + std::to_string(i), {i});
    addSeries("X", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    addSeries("Y", {1, kMissing, 3, 4, 5, 6, 7, 8, 9, 10});  // 10 series: indices 0..9
    addScalar("K", 1995);
    addMatrix("MAT", 1, 1, {7});
  }

  void target(char (&field)[16], std::string_view name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), name.size());
  }

  int storeSeries(std::string_view name, const std::string& text, int first, int last) {
    EXPECT_EQ(evaluate(text, first, last), 1) << text;
    target(state().seriesTargetName, name);
    return storeSeriesResult(work());
  }

  int storeScalar(std::string_view name, const std::string& text, int first, int last) {
    EXPECT_EQ(evaluate(text, first, last), 1) << text;
    target(state().scalarTargetName, name);
    return storeScalarResult(work());
  }

  double scalarValue(std::string_view name) {
    const int k = findScalar(work(), name);
    EXPECT_GE(k, 0) << name;
    return k >= 0 ? work().scalarTable.entries[k].value : 0.0;
  }
};

TEST_F(StoreTest, ANewSeriesTakesTheNextColumnAndOnlyTheValidSampleRows) {
  ASSERT_EQ(storeSeries("NEW", "Y + 1", 1, 4), 1);
  const SeriesStore& store = work().seriesStore;
  EXPECT_EQ(store.seriesCount, 11);
  EXPECT_EQ(findSeries(work(), "NEW"), 10);
  EXPECT_STREQ(store.seriesNames[10], "NEW         ");
  EXPECT_TRUE(sameColumn(seriesColumn(10, 0, 5), {kMissing, kMissing, 4, 5, 6, kMissing}));
  EXPECT_EQ(store.firstObservation[10], 1);
  EXPECT_EQ(store.lastObservation[10], 4);
  EXPECT_STREQ(state().seriesTargetName, "NEW         ");  // padded in place
  EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(StoreTest, AnExistingSeriesKeepsItsColumnAndLosesItsRowsOutsideTheSample) {
  const int x = findSeries(work(), "X");
  ASSERT_EQ(storeSeries("X", "X * 2", 2, 3), 1);
  EXPECT_EQ(work().seriesStore.seriesCount, 10);
  EXPECT_TRUE(sameColumn(seriesColumn(x, 0, 5), {kMissing, kMissing, 60, 80, kMissing, kMissing}));
}

TEST_F(StoreTest, NinetyNineSeriesAreTheLimitForNewNames) {
  while (work().seriesStore.seriesCount < kMaxSeriesByStatements) {
    addSeries("F" + std::to_string(work().seriesStore.seriesCount), {1});
  }
  EXPECT_EQ(storeSeries("ONEMORE", "1", 0, 4), 0);
  EXPECT_EQ(state().storeRefusal, kStoreSeriesFull);
  EXPECT_EQ(work().seriesStore.seriesCount, kMaxSeriesByStatements);
  EXPECT_EQ(findSeries(work(), "ONEMORE"), -1);
  EXPECT_EQ(storeSeries("X", "1", 0, 4), 1);  // an existing name still stores
  EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(StoreTest, ANameHeldByAMatrixOrAScalarIsRefusedSilently) {
  for (const char* name : {"MAT", "K"}) {
    EXPECT_EQ(storeSeries(name, "1", 0, 4), 0) << name;
    EXPECT_EQ(state().storeRefusal, kStoreNameTaken) << name;
  }
  EXPECT_EQ(work().seriesStore.seriesCount, 10);
  EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(StoreTest, ShiftedRowsWithoutASourceStayMissing) {
  ASSERT_EQ(storeSeries("LAG", "X(-2)", 0, 9), 1);
  const int lag = findSeries(work(), "LAG");
  EXPECT_TRUE(sameColumn(seriesColumn(lag, 0, 3), {kMissing, kMissing, 10, 20}));

  // The last two sample rows of a lead are missing even though X goes on beyond them.
  ASSERT_EQ(storeSeries("LEAD", "X(2)", 0, 5), 1);
  const int lead = findSeries(work(), "LEAD");
  EXPECT_TRUE(sameColumn(seriesColumn(lead, 0, 6),
                         {30, 40, 50, 60, kMissing, kMissing, kMissing}));
}

TEST_F(StoreTest, AnEmptyStackIsRefusedWithTheEvaluatorsMessage) {
  ASSERT_EQ(evaluate("()", 0, 4), 1);
  target(state().seriesTargetName, "E");
  EXPECT_EQ(storeSeriesResult(work()), 0);
  EXPECT_EQ(state().storeRefusal, kStoreShown);
  target(state().scalarTargetName, "E");
  EXPECT_EQ(storeScalarResult(work()), kScalarStoreShown);
  EXPECT_EQ(showResult(work(), kNoWindow), 1);
  EXPECT_EQ(recorder.texts(),
            (std::vector<std::string>{"(). Pto 991", "(). Pto 991", "(). Pto 991"}));
  EXPECT_EQ(findSeries(work(), "E"), -1);
  EXPECT_EQ(findScalar(work(), "E"), -1);
}

TEST_F(StoreTest, ObservationStoreWritesOneObservation) {
  const int x = findSeries(work(), "X");
  const SeriesStore& store = work().seriesStore;
  const int16_t firstBefore = store.firstObservation[x];
  ASSERT_EQ(evaluate("5", 0, 9), 1);
  target(state().seriesTargetName, "X");
  ASSERT_EQ(storeObservation(work(), "1992"), 1);
  EXPECT_TRUE(sameColumn(seriesColumn(x, 1, 3), {20, 5, 40}));
  EXPECT_EQ(state().evaluatorDepth, 0);  // the top entry is removed
  EXPECT_EQ(store.firstObservation[x], firstBefore);

  // A scalar holding the label's value finds its observation.
  ASSERT_EQ(evaluate("X[1990] + 1", 0, 9), 1);
  ASSERT_EQ(storeObservationInSample(work(), "K"), 1);
  EXPECT_EQ(store.values[5][x], 11);
}

TEST_F(StoreTest, OnlyTheObservationStoreSearchesOutsideTheSample) {
  const int y = findSeries(work(), "Y");
  ASSERT_EQ(evaluate("7", 0, 4), 1);
  target(state().seriesTargetName, "Y");
  EXPECT_EQ(storeObservationInSample(work(), "1998"), 1);
  EXPECT_EQ(work().seriesStore.values[8][y], 9);  // not found in the sample: nothing stored
  EXPECT_EQ(state().evaluatorDepth, 1);
  EXPECT_EQ(storeObservation(work(), "1998"), 1);
  EXPECT_EQ(work().seriesStore.values[8][y], 7);
  EXPECT_EQ(state().evaluatorDepth, 0);
}

TEST_F(StoreTest, ObservationStoreRefusals) {
  ASSERT_EQ(evaluate("1", 0, 4), 1);
  target(state().seriesTargetName, "NOSUCH");
  EXPECT_EQ(storeObservation(work(), "1990"), 0);
  EXPECT_EQ(state().storeRefusal, kStoreNoSeries);
  target(state().seriesTargetName, "K");
  EXPECT_EQ(storeObservation(work(), "1990"), 0);
  EXPECT_EQ(state().storeRefusal, kStoreNameTaken);
  EXPECT_EQ(state().evaluatorDepth, 1);
}

TEST_F(StoreTest, AnObservationWithNoValidValueIsStoredMissing) {
  const int x = findSeries(work(), "X");
  ASSERT_EQ(evaluate("Y[1991]", 0, 4), 1);
  target(state().seriesTargetName, "X");
  ASSERT_EQ(storeObservation(work(), "1990"), 1);
  EXPECT_EQ(work().seriesStore.presence[0][x], 0);
}

TEST_F(StoreTest, ScalarsTakeTheFirstValidSampleRow) {
  EXPECT_EQ(storeScalar("S", "X", 2, 4), 0);
  EXPECT_EQ(scalarValue("S"), 30);
  EXPECT_EQ(storeScalar("T", "Y", 1, 4), 0);  // Y is missing at row 1
  EXPECT_EQ(scalarValue("T"), 3);
  EXPECT_EQ(storeScalar("U", "SUMSER(Y)", 1, 3), 0);
  EXPECT_EQ(scalarValue("U"), 7);
  EXPECT_EQ(storeScalar("S", "S + 1", 0, 4), 0);  // replaces, keeping its record
  EXPECT_EQ(scalarValue("S"), 31);
  EXPECT_EQ(work().scalarCount, 4);
  EXPECT_STREQ(work().scalarTable.entries[1].name, "S           ");
  EXPECT_TRUE(recorder.messages.empty());

  EXPECT_EQ(storeScalar("V", "Y", 1, 1), kScalarStoreShown);
  EXPECT_EQ(recorder.texts(), std::vector<std::string>{"Existen valores missing"});
  EXPECT_EQ(findScalar(work(), "V"), -1);
}

TEST_F(StoreTest, ScalarOrZeroReadsAScalarAndGivesZeroForAnyOtherName) {
  addScalar("NEG", -2.5);
  EXPECT_EQ(scalarOrZero(work(), "K"), 1995);
  EXPECT_EQ(scalarOrZero(work(), "NEG"), -2.5);
  EXPECT_EQ(scalarOrZero(work(), "X"), 0.0);    // a series
  EXPECT_EQ(scalarOrZero(work(), "MAT"), 0.0);  // a matrix
  EXPECT_EQ(scalarOrZero(work(), "NONE"), 0.0);
  EXPECT_EQ(scalarOrZero(work(), ""), 0.0);
}

TEST_F(StoreTest, ScalarRefusals) {
  EXPECT_EQ(storeScalar("X", "1", 0, 4), 1);
  EXPECT_EQ(storeScalar("MAT", "1", 0, 4), 2);
  EXPECT_TRUE(recorder.messages.empty());
  while (work().scalarCount < kMaxScalars) addScalar("C" + std::to_string(work().scalarCount), 0);
  EXPECT_EQ(storeScalar("NEW", "1", 0, 4), kMaxScalars);
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0].text, "Borre algunos escalares");
  EXPECT_EQ(recorder.messages[0].caption, "Proceso cancelado");
  EXPECT_EQ(storeScalar("K", "2", 0, 4), 0);  // an existing scalar still stores
  EXPECT_EQ(scalarValue("K"), 2);
  EXPECT_EQ(work().scalarCount, kMaxScalars);
}

TEST_F(StoreTest, ResultBoxShowsTheFirstValidValue) {
  ASSERT_EQ(evaluate("1 + 1", 0, 4), 1);
  EXPECT_EQ(showResult(work(), kNoWindow), 0);
  ASSERT_EQ(evaluate("Y * 2", 1, 4), 1);
  EXPECT_EQ(showResult(work(), kNoWindow), 0);
  ASSERT_EQ(evaluate("Y", 1, 1), 1);
  EXPECT_EQ(showResult(work(), kNoWindow), 1);
  ASSERT_EQ(recorder.messages.size(), 3u);
  EXPECT_EQ(recorder.messages[0].text, "   2.0000 ");
  EXPECT_EQ(recorder.messages[0].caption, "Resultado");
  EXPECT_EQ(recorder.messages[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(recorder.messages[1].text, "   6.0000 ");
  EXPECT_EQ(recorder.messages[2].text, "Existen valores missing");
}

}  // namespace
}  // namespace tarsil::testing
