// The rows of the series columns that estimations store and remove: a column an estimation
// adds, stores into again or removes holds nothing outside the rows of its last store, and
// every column beyond the last series stays empty, however the statement ends.
#include <string>
#include <vector>

#include "estimation/work_objects.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

class ResultSeriesRowsTest : public EngineTest {
 protected:
  // The rows of the column that are present or hold a value other than 0.
  std::vector<int> usedRows(int column) const {
    std::vector<int> rows;
    for (int t = 0; t < kMaxObservations; ++t) {
      if (work.seriesStore.presence[t][column] != 0 || work.seriesStore.values[t][column] != 0.0) {
        rows.push_back(t);
      }
    }
    return rows;
  }
  static std::vector<int> span(int first, int last) {
    std::vector<int> rows;
    for (int t = first; t <= last; ++t) rows.push_back(t);
    return rows;
  }
  // The first column beyond the last series that holds anything, or -1.
  int firstUsedFreeColumn() const {
    for (int j = work.seriesStore.seriesCount; j < kMaxSeries; ++j) {
      if (!usedRows(j).empty()) return j;
    }
    return -1;
  }
  int store(const std::string& name, int first, std::vector<double> values,
            std::vector<char> valid = {}) {
    std::unique_ptr<bool[]> flags(new bool[values.size()]);
    for (std::size_t i = 0; i < values.size(); ++i) flags[i] = valid.empty() || valid[i] != 0;
    return storeResultSeries(work, kNoWindow, name, first, static_cast<int>(values.size()),
                             values.data(), flags.get());
  }
  void remove(const std::string& name) {
    ASSERT_TRUE(blankSeriesNamed(work, name)) << name;
    compactSeriesStore(work, kNoWindow);
  }
};

// Within one statement a column is stored, stored again over other rows, moved down and
// removed: each time only the rows of its last store hold anything.
TEST_F(ResultSeriesRowsTest, AColumnAddedInAStatementHoldsOnlyItsLastRows) {
  addSeries("Y", {1, 2, 3});
  ResultTransaction transaction(work);
  ASSERT_EQ(store("_A", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0);
  ASSERT_EQ(store("_B", 3000, {5, 0, 7}, {1, 0, 1}), 0);
  const int a = findSeries(work, "_A");
  const int b = findSeries(work, "_B");
  ASSERT_EQ(b, a + 1);
  EXPECT_EQ(usedRows(a), span(10, 19));
  EXPECT_EQ(usedRows(b), (std::vector<int>{3000, 3002}));
  // Stored again over fewer, earlier rows, with a missing one and a present 0.
  ASSERT_EQ(store("_A", 0, {4, 0, -1, 2}, {1, 1, 0, 1}), 0);
  EXPECT_EQ(usedRows(a), (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(seriesPresent("_A", 1));
  EXPECT_FALSE(seriesPresent("_A", 2));
  EXPECT_EQ(seriesValue("_A", 2), 0.0);
  // _A goes; _B moves down into its column with its rows.
  remove("_A");
  ASSERT_EQ(findSeries(work, "_B"), a);
  EXPECT_EQ(usedRows(a), (std::vector<int>{3000, 3002}));
  EXPECT_EQ(seriesValue("_B", 3002), 7.0);
  EXPECT_FALSE(seriesPresent("_B", 3001));
  EXPECT_EQ(firstUsedFreeColumn(), -1);
  ASSERT_EQ(store("_B", 5, {1}), 0);
  EXPECT_EQ(usedRows(a), (std::vector<int>{5}));
  remove("_B");
  EXPECT_EQ(work.seriesStore.seriesCount, 1);
  EXPECT_EQ(firstUsedFreeColumn(), -1);
  transaction.commit();
}

// A series statement run inside the statement writes a whole column of its own: removing that
// column afterwards clears every row the statement wrote, not only those of the first store.
TEST_F(ResultSeriesRowsTest, AColumnRewrittenByASeriesStatementIsClearedWhole) {
  addSeries("Y", {1, 2, 3});
  ResultTransaction transaction(work);
  ASSERT_EQ(store("A", 0, {1, 2}), 0);
  const int a = findSeries(work, "A");
  runStatements(work, kNoWindow, 0, "SER A = 5\n", 0, 99);
  ASSERT_EQ(work.statementState.statementRunFailed, 0);
  ASSERT_EQ(findSeries(work, "A"), a);
  EXPECT_EQ(usedRows(a), span(0, 99));
  remove("A");
  EXPECT_EQ(firstUsedFreeColumn(), -1);
  transaction.commit();
}

// A statement that fails takes back the columns it added, every row of them, and puts an
// older result it replaced back whole.
TEST_F(ResultSeriesRowsTest, AFailedStatementLeavesNoRowBehind) {
  addSeries("Y", {1, 2, 3});
  ASSERT_EQ(store("_OLD", 0, {1, 2, 3, 4}), 0);
  noteReservedObjectMade(work, "_OLD");
  {
    ResultTransaction transaction(work);
    ASSERT_EQ(store("_NEW", 100, std::vector<double>(50, 2.0)), 0);
    ASSERT_EQ(store("_OLD", 3990, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), 0);
    ASSERT_EQ(store("_OLD", 2000, {8}), 0);
  }
  EXPECT_LT(findSeries(work, "_NEW"), 0);
  EXPECT_EQ(usedRows(findSeries(work, "_OLD")), span(0, 3));
  EXPECT_EQ(seriesValue("_OLD", 3), 4.0);
  EXPECT_EQ(firstUsedFreeColumn(), -1);
}

// Estimations and tests one after another, failed ones among them: a later pass of the same
// statements leaves every store byte for byte as the pass before did, and no column beyond the
// last series holds anything.
TEST_F(ResultSeriesRowsTest, PassesOfEstimationsAndTestsLeaveTheSameStores) {
  std::vector<double> y, x1, x2;
  for (int t = 0; t < 18; ++t) {
    x1.push_back(t % 7 + 0.5 * t);
    x2.push_back((t * t) % 5);
    y.push_back(1 + 0.3 * x1.back() - 0.2 * x2.back() + ((t * 37) % 11) * 0.1);
  }
  addSeries("Y", y);
  addSeries("X1", x1);
  addSeries("X2", x2);
  const std::vector<std::string> statements = {"MC Y 1 X1 X2", "CWH PC", "MC Y 1 X1(-1) X2",
                                               "CWH",          "MC Y 1 Q", "MGN Y 1 X1",
                                               "MGD Y 1 X1",   "CR Y 1"};
  const auto pass = [&] {
    for (const std::string& statement : statements) run(statement, 0, 17);
  };
  const auto stores = [&] {
    std::string bytes;
    const SeriesStore& s = work.seriesStore;
    bytes.append(reinterpret_cast<const char*>(s.values), sizeof(double) * kMaxSeries * kMaxObservations);
    bytes.append(reinterpret_cast<const char*>(s.presence), sizeof(int32_t) * kMaxSeries * kMaxObservations);
    bytes.append(reinterpret_cast<const char*>(s.seriesNames), sizeof s.seriesNames);
    bytes.append(std::to_string(s.seriesCount));
    for (int i = 0; i < work.scalarCount; ++i) {
      const ScalarEntry& e = work.scalarTable.entries[i];
      bytes.append(e.name, sizeof e.name);
      bytes.append(reinterpret_cast<const char*>(&e.value), sizeof e.value);
    }
    for (int i = 0; i < work.matrixTable.count; ++i) {
      const MatrixEntry& m = work.matrixTable.entries[i];
      bytes.append(m.name, sizeof m.name);
      bytes.append(std::to_string(m.rows) + "x" + std::to_string(m.cols));
      bytes.append(reinterpret_cast<const char*>(m.values), sizeof(double) * m.rows * m.cols);
    }
    return bytes;
  };
  pass();
  pass();
  EXPECT_EQ(firstUsedFreeColumn(), -1);
  const std::string second = stores();
  ASSERT_GE(findSeries(work, "_RES"), 0);
  pass();
  EXPECT_EQ(firstUsedFreeColumn(), -1);
  EXPECT_TRUE(stores() == second);
}

// A store whose flags leave runs of missing rows at either end (of every length around the
// eight flags passed over at once) or inside: every row of the column is present exactly where
// its flag is set, holds its value there and 0 elsewhere, over rows a longer store left filled.
TEST_F(ResultSeriesRowsTest, MissingRowsAtTheEndsOfAStoreOfEveryLength) {
  addSeries("Y", {1});
  const int lengths[] = {0, 1, 6, 7, 8, 9, 15, 16, 17, 40};
  struct Shape {
    int first;
    int count;
  };
  const Shape shapes[] = {{0, kMaxObservations}, {100, 64}, {3950, 50}, {7, 1}};
  for (const Shape& shape : shapes) {
    for (int lead : lengths) {
      for (int trail : lengths) {
        for (bool hole : {false, true}) {
          ResultTransaction transaction(work);
          std::vector<double> wide(kMaxObservations, 3.5);
          ASSERT_EQ(store("_W", 0, wide), 0);  // every row filled before
          std::vector<double> values(static_cast<std::size_t>(shape.count));
          std::vector<char> valid(values.size());
          for (int i = 0; i < shape.count; ++i) {
            values[i] = i + 0.25;
            valid[i] = i >= lead && i < shape.count - trail && !(hole && i == shape.count / 2);
          }
          ASSERT_EQ(store("_W", shape.first, values, valid), 0);
          const int column = findSeries(work, "_W");
          int wrong = 0;
          for (int t = 0; t < kMaxObservations; ++t) {
            const int i = t - shape.first;
            const bool present = i >= 0 && i < shape.count && valid[i] != 0;
            const double value = present ? values[i] : 0.0;
            if (work.seriesStore.presence[t][column] != (present ? 1 : 0) ||
                work.seriesStore.values[t][column] != value) {
              ++wrong;
            }
          }
          EXPECT_EQ(wrong, 0) << "first " << shape.first << " count " << shape.count << " lead "
                              << lead << " trail " << trail << " hole " << hole;
          remove("_W");
          EXPECT_EQ(firstUsedFreeColumn(), -1);
          transaction.commit();
        }
      }
    }
  }
}

// Removed columns alone, side by side in runs of one to five, between kept ones and at the end,
// with rows known from their stores: each kept column moves down whole and every freed column
// is left empty, as the cell-by-cell compaction written out here leaves them.
TEST_F(ResultSeriesRowsTest, RunsOfRemovedColumnsLeaveTheStoreAsCellByCellCompaction) {
  addSeries("Y", {1, 2});
  const std::string pattern = "RKRRKRRRKKRRRRRKRRRRRKR";  // R removed, K kept
  ResultTransaction transaction(work);
  for (std::size_t s = 0; s < pattern.size(); ++s) {
    const int first = static_cast<int>(s) * 37 % 500;
    std::vector<double> values(static_cast<std::size_t>(20 + s * 13));
    std::vector<char> valid(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = static_cast<double>(s) * 1000.0 + static_cast<double>(i) + 0.5;
      valid[i] = (i + s) % 5 != 0;
    }
    ASSERT_EQ(store("_C" + std::to_string(s), first, values, valid), 0);
  }
  const SeriesStore& st = work.seriesStore;
  const int count = st.seriesCount;
  std::vector<double> values(static_cast<std::size_t>(kMaxObservations) * kMaxSeries);
  std::vector<int> presence(values.size());
  for (int t = 0; t < kMaxObservations; ++t) {
    for (int j = 0; j < kMaxSeries; ++j) {
      values[static_cast<std::size_t>(t) * kMaxSeries + j] = st.values[t][j];
      presence[static_cast<std::size_t>(t) * kMaxSeries + j] = st.presence[t][j];
    }
  }
  std::vector<bool> removed(kMaxSeries, false);
  for (std::size_t s = 0; s < pattern.size(); ++s) {
    if (pattern[s] != 'R') continue;
    const std::string name = "_C" + std::to_string(s);
    removed[findSeries(work, name)] = true;
    ASSERT_TRUE(blankSeriesNamed(work, name));
  }
  // Slot by slot, every row: a kept slot moves down to the next free one and its old cells are
  // cleared; a removed one is cleared.
  int kept = 0;
  for (int j = 0; j < count; ++j) {
    for (int t = 0; t < kMaxObservations; ++t) {
      const std::size_t from = static_cast<std::size_t>(t) * kMaxSeries + j;
      const std::size_t to = static_cast<std::size_t>(t) * kMaxSeries + kept;
      if (!removed[j]) {
        values[to] = values[from];
        presence[to] = presence[from];
      }
      if (removed[j] || kept != j) {
        values[from] = 0.0;
        presence[from] = 0;
      }
    }
    if (!removed[j]) ++kept;
  }
  compactSeriesStore(work, kNoWindow);
  ASSERT_EQ(st.seriesCount, kept);
  int wrong = 0;
  for (int t = 0; t < kMaxObservations; ++t) {
    for (int j = 0; j < kMaxSeries; ++j) {
      const std::size_t cell = static_cast<std::size_t>(t) * kMaxSeries + j;
      if (st.values[t][j] != values[cell] || st.presence[t][j] != presence[cell]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  transaction.commit();
}

}  // namespace
}  // namespace tarsil
