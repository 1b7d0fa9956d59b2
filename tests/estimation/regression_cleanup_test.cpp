// Deletion of results and temporaries: what survives each kind, order of the stores, and a
// user's objects under reserved names.
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "estimation/work_objects.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

class RegressionCleanupTest : public EngineTest {
 protected:
  std::set<std::string> matrices() const {
    std::set<std::string> names;
    for (int i = 0; i < work.matrixTable.count; ++i) names.insert(ReportCapture::trimmed(work.matrixTable.entries[i].name));
    return names;
  }
  std::set<std::string> scalars() const {
    std::set<std::string> names;
    for (int i = 0; i < work.scalarCount; ++i) names.insert(ReportCapture::trimmed(work.scalarTable.entries[i].name));
    return names;
  }
  std::set<std::string> series() const {
    std::set<std::string> names;
    for (int j = 0; j < work.seriesStore.seriesCount; ++j) names.insert(ReportCapture::trimmed(work.seriesStore.seriesNames[j]));
    return names;
  }
  void addMatrix(const std::string& name, std::vector<double> values) {
    double* block = prepareResultMatrix(work, kNoWindow, name, 1, static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), block);
  }
};

TEST_F(RegressionCleanupTest, MadeNamesMatchWhateverTheirCaseAndTrailingBlanks) {
  const std::string longName = "_a_name_longer_than_any_stored_one_" + std::string(10, 'x');
  std::string longUpper = longName;
  for (char& c : longUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  noteReservedObjectMade(work, "_tmp1   ");
  noteReservedObjectMade(work, "_SCRGN");
  noteReservedObjectMade(work, longName);
  noteReservedObjectMade(work, "_TMP1");  // the same name: noted once
  EXPECT_EQ(work.lastRegression.reservedObjectsMade.size(), 3u);
  const struct {
    std::string name;
    bool made;
  } cases[] = {
      {"_TMP1", true},  {"_tmp1", true},     {"_TMP1       ", true}, {"_TMP", false},
      {"_TMP10", false}, {" _TMP1", false},  {"_SCRGD", false},     {"_SCRGN ", true},
      {"_ScRgN", true},  {longUpper, true},  {longUpper + "X", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isReservedObjectMade(work, c.name), c.made) << c.name;
  forgetReservedObject(work, "_Tmp1    ");
  forgetReservedObject(work, longUpper);
  EXPECT_FALSE(isReservedObjectMade(work, "_TMP1"));
  EXPECT_FALSE(isReservedObjectMade(work, longName));
  EXPECT_TRUE(isReservedObjectMade(work, "_SCRGN"));
}

TEST_F(RegressionCleanupTest, AfterEachMethodOnlyTheKeptResultsStay) {
  addSeries("Y", {1, 3, 2, 5, 4, 6, 8, 7});
  addSeries("X", {1, 2, 3, 4, 5, 6, 7, 8});
  addSeries("W", {1, 1, 2, 2, 1, 1, 2, 2});
  const std::set<std::string> keptMatrices = {"_BETA", "_COV"};
  const std::set<std::string> keptScalars = {"_NREG", "_SCR", "_NORE", "_FORLA", "_DTR", "_ESTF", "_DW"};
  ASSERT_EQ(run("MC Y 1 X(-1)", 0, 7), 1);
  EXPECT_EQ(matrices(), keptMatrices);
  EXPECT_EQ(scalars(), keptScalars);
  EXPECT_EQ(series(), (std::set<std::string>{"Y", "X", "W", "_RES"}));
  ASSERT_EQ(run("MCP (W) Y 1 X", 0, 7), 1) << ::testing::PrintToString(messageTexts());
  EXPECT_EQ(matrices(), keptMatrices);
  EXPECT_EQ(scalars(), keptScalars);
  EXPECT_EQ(series(), (std::set<std::string>{"Y", "X", "W", "_RES", "_VORD"}));
  for (const char* statement : {"CR Y 1", "MGN Y 1 X"}) {
    ASSERT_EQ(run(statement, 0, 7), 1) << statement;
  }
  ASSERT_EQ(run("MGD Y 1 X", 0, 7), 1);
  EXPECT_EQ(matrices(), keptMatrices);
  EXPECT_EQ(scalars(), keptScalars);
  EXPECT_TRUE(work.lastRegression.reservedObjectsMade.empty());
}

TEST_F(RegressionCleanupTest, MatricesMoveDownInOrderWithTheirValues) {
  addMatrix("A", {1, 2});
  addMatrix("_XIND", {3});
  addMatrix("B", {4, 5, 6});
  addMatrix("_YDEP", {7});
  addMatrix("C", {8});
  noteReservedObjectMade(work, "_XIND");
  noteReservedObjectMade(work, "_YDEP");
  deleteRegressionObjects(work, 8);
  ASSERT_EQ(work.matrixTable.count, 3);
  const char* names[] = {"A", "B", "C"};
  const std::vector<std::vector<double>> values = {{1, 2}, {4, 5, 6}, {8}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReportCapture::trimmed(work.matrixTable.entries[i].name), names[i]);
    EXPECT_EQ(matrix(names[i]), values[i]);
    EXPECT_EQ(work.matrixBlockStates[i], kBlockAllocated);
  }
  EXPECT_EQ(work.matrixBlockStates[3], kNoBlock);
  EXPECT_EQ(work.matrixTable.entries[3].values, nullptr);
}

TEST_F(RegressionCleanupTest, ObjectsTheEngineDidNotMakeSurvive) {
  addMatrix("_S0", {1});
  addScalar("_RCW", 2);
  addSeries("_TMP1", {3});
  addSeries("Z", {9, 8});
  for (int kind : {8, 9, 10, 11, 12, 13, 104}) deleteRegressionObjects(work, kind);
  EXPECT_EQ(matrices(), (std::set<std::string>{"_S0"}));
  EXPECT_EQ(scalars(), (std::set<std::string>{"_RCW"}));
  EXPECT_EQ(series(), (std::set<std::string>{"_TMP1", "Z"}));
}

// The White test's products are looked for by number up to the highest one it may have made;
// every one recorded as made goes, the first, the last and any between, however many other
// names that look alike the record holds, and nothing else does.
TEST_F(RegressionCleanupTest, EveryProductRecordedAsMadeGoesWhereverItsNumberStands) {
  const struct {
    std::vector<std::string> made;  // series made, in this order
    std::set<std::string> left;     // series left afterwards
  } cases[] = {
      {{"_TMP1"}, {"Z"}},
      {{"_TMP100", "_TMP3"}, {"Z"}},
      {{"_TMP101", "_TMP7"}, {"Z", "_TMP101"}},
      {{"_TMP0", "_TMP05", "_TMP40"}, {"Z", "_TMP0", "_TMP05"}},
      {{"_TMPX", "_TMP9", "_TMP99"}, {"Z", "_TMPX"}},
      {{"_TMP", "_TMP2"}, {"Z", "_TMP"}},
      {{"_TMP99999999", "_TMP4", "_TMP60"}, {"Z", "_TMP99999999"}},
  };
  for (const auto& c : cases) {
    work.seriesStore.seriesCount = 0;
    for (int j = 0; j < kMaxSeries; ++j) {
      std::memset(work.seriesStore.seriesNames[j], ' ', kNameLength);
      work.seriesStore.seriesNames[j][kNameLength] = '\0';
    }
    forgetAllHeldRows(work.seriesStore);
    work.lastRegression.reservedObjectsMade = ReservedNameSet();
    work.lastRegression.regressorCountByMethod[12] = 1;
    addSeries("Z", {1});
    for (const std::string& name : c.made) {
      addSeries(name, {2});
      noteReservedObjectMade(work, name);
    }
    deleteRegressionObjects(work, 12);
    EXPECT_EQ(series(), c.left) << c.made.front();
  }
}

TEST_F(RegressionCleanupTest, BlankedSeriesAreRemovedInOneCompaction) {
  addSeries("A", {1, 2});
  addSeries("_YAJUS", {5});
  addSeries("B", {3, 4});
  addSeries("_BETA2", {6});
  addSeries("C", {7});
  noteReservedObjectMade(work, "_YAJUS");
  noteReservedObjectMade(work, "_BETA2");
  deleteRegressionObjects(work, 8);
  ASSERT_EQ(work.seriesStore.seriesCount, 3);
  EXPECT_EQ(seriesValue("B", 1), 4);
  EXPECT_EQ(findSeries(work, "B"), 1);
  EXPECT_EQ(findSeries(work, "C"), 2);
  EXPECT_EQ(work.seriesStore.presence[0][3], 0);
  EXPECT_EQ(work.seriesStore.values[0][4], 0.0);
}

// After removals between, before and after kept series, every cell of every row is where the
// kept series moved (values and missing flags alike) or cleared, and the bounds moved along.
TEST_F(RegressionCleanupTest, CompactionMovesEveryCellOfTheKeptSeries) {
  const auto valueOf = [](int series, int t) { return series * 10000.0 + t + 0.5; };
  const std::vector<std::string> names = {"_R1", "A", "_R2", "_R3", "B", "C", "_R4", "D", "_R5"};
  for (std::size_t s = 0; s < names.size(); ++s) {
    const int first = static_cast<int>(s) * 7;
    std::vector<double> v(static_cast<std::size_t>(kMaxObservations - first));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = valueOf(static_cast<int>(s), first + static_cast<int>(i));
    addSeries(names[s], v, first);
    setMissing(names[s], kMaxObservations - 1 - static_cast<int>(s));
  }
  for (const char* removed : {"_R1", "_R2", "_R3", "_R4", "_R5"}) {
    ASSERT_TRUE(blankSeriesNamed(work, removed));
  }
  compactSeriesStore(work, kNoWindow);
  const SeriesStore& store = work.seriesStore;
  ASSERT_EQ(store.seriesCount, 4);
  const struct {
    const char* name;
    int original;  // its place before the compaction
  } kept[] = {{"A", 1}, {"B", 4}, {"C", 5}, {"D", 7}};
  for (int j = 0; j < 4; ++j) {
    const int from = kept[j].original;
    EXPECT_EQ(findSeries(work, kept[j].name), j);
    EXPECT_EQ(store.firstObservation[j], from * 7) << kept[j].name;
    int wrong = 0;
    for (int t = 0; t < kMaxObservations; ++t) {
      const bool present = t >= from * 7 && t != kMaxObservations - 1 - from;
      const double expected = t >= from * 7 ? valueOf(from, t) : 0.0;
      if (store.values[t][j] != expected || store.presence[t][j] != (present ? 1 : 0)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << kept[j].name;
  }
  int leftBehind = 0;
  for (int t = 0; t < kMaxObservations; ++t) {
    for (int j = 4; j < kMaxSeries; ++j) {
      if (store.values[t][j] != 0.0 || store.presence[t][j] != 0) ++leftBehind;
    }
  }
  EXPECT_EQ(leftBehind, 0);
}

}  // namespace
}  // namespace tarsil
