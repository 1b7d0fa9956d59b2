// The MAT statement: brace lists of series, scalars and numbers, the storing rule, the
// 29-matrix limit and the refusals.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/matrix/matrix_fixture.h"

namespace tarsil {
namespace {

std::string numbered(std::string prefix, int i) {
  prefix += std::to_string(i);
  return prefix;
}

class MatrixStatementTest : public MatrixTest {
 protected:
  void SetUp() override {
    MatrixTest::SetUp();
    std::vector<double> x(20), y(20);
    for (int t = 0; t < 20; ++t) {
      x[t] = t + 1;
      y[t] = 100 + t;
    }
    addSeries("X", x);
    addSeries("Y", y);
    std::vector<int> gaps(20, 1);
    gaps[4] = 0;
    addSeries("G", x, gaps);
    addScalar("K", 2.5);
    setMatrix("B", 2, 2, {1, 2, 3, 4});
  }
};

TEST_F(MatrixStatementTest, BraceListsOfSeriesScalarsAndNumbers) {
  const struct {
    const char* list;
    int first;
    int last;
    int cols;
    std::vector<double> firstRow;
    std::vector<double> lastRow;
  } cases[] = {
      {"{X Y 1}", 0, 9, 3, {1, 100, 1}, {10, 109, 1}},
      {"{ X }", 2, 4, 1, {3}, {5}},
      {"{X K 0.5}", 0, 0, 3, {1, 2.5, 0.5}, {1, 2.5, 0.5}},
      {"{0 0 0 0}", 5, 14, 4, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"  {Y}  ; the dependent", 10, 19, 1, {110}, {119}},
      {"{G}", 5, 19, 1, {6}, {20}},  // the gap at observation 4 lies outside
  };
  for (const auto& c : cases) {
    ASSERT_EQ(mat("D", c.list, c.first, c.last), 1) << c.list << ": " << lastMessage();
    const Stored d = stored("D");
    const int rows = c.last - c.first + 1;
    EXPECT_EQ(d.rows, rows) << c.list;
    EXPECT_EQ(d.cols, c.cols) << c.list;
    for (int col = 0; col < c.cols; ++col) {
      EXPECT_EQ(d.values[col], c.firstRow[col]) << c.list;
      EXPECT_EQ(d.values[(rows - 1) * c.cols + col], c.lastRow[col]) << c.list;
    }
    EXPECT_EQ(work.statementState.evaluatorDepth, c.cols) << c.list;
  }
  EXPECT_TRUE(platform.messages.empty());
  // An empty list gives the rows of the range and no columns.
  ASSERT_EQ(mat("EMPTY", "{}", 0, 9), 1);
  EXPECT_EQ(stored("EMPTY").rows, 10);
  EXPECT_EQ(stored("EMPTY").cols, 0);
}

// Every cell of lists whose series stand in the store side by side, apart, backwards,
// repeated or between numbers and scalars, against the series' own values.
TEST_F(MatrixStatementTest, EveryCellOfListsInAnyColumnOrder) {
  constexpr int kRows = 300;
  work.seriesStore.observationCount = kRows;
  const auto value = [](int series, int t) { return series * 1000.0 + t + 0.25; };
  for (int s = 1; s <= 6; ++s) {
    std::vector<double> v(kRows);
    for (int t = 0; t < kRows; ++t) v[static_cast<std::size_t>(t)] = value(s, t);
    addSeries(numbered("S", s), v);
  }
  const struct {
    const char* list;
    std::vector<int> items;  // 1..6 the series S1..S6, 0 the number 1, -1 the scalar K
  } cases[] = {
      {"{S1 S2 S3 S4 S5 S6}", {1, 2, 3, 4, 5, 6}},
      {"{S1 S2 S3 S4 S5}", {1, 2, 3, 4, 5}},
      {"{S2 S3 S4}", {2, 3, 4}},
      {"{S6 S5 S4 S3 S2 S1}", {6, 5, 4, 3, 2, 1}},
      {"{S2 S4 S6}", {2, 4, 6}},
      {"{S1 S1 S2 S2}", {1, 1, 2, 2}},
      {"{1 S1 S2 S3 S4 S5 S6 S1 S2}", {0, 1, 2, 3, 4, 5, 6, 1, 2}},
      {"{S1 K S2 S3 1 S4 S5 K}", {1, -1, 2, 3, 0, 4, 5, -1}},
      {"{K 1 K}", {-1, 0, -1}},
  };
  for (const auto& c : cases) {
    for (const auto& [first, last] : {std::pair{0, kRows - 1}, std::pair{63, 65}, std::pair{7, 7}}) {
      ASSERT_EQ(mat("D", c.list, first, last), 1) << c.list << ": " << lastMessage();
      const Stored d = stored("D");
      const int cols = static_cast<int>(c.items.size());
      ASSERT_EQ(d.rows, last - first + 1) << c.list;
      ASSERT_EQ(d.cols, cols) << c.list;
      int wrong = 0;
      for (int r = 0; r < d.rows; ++r) {
        for (int j = 0; j < cols; ++j) {
          const int item = c.items[static_cast<std::size_t>(j)];
          const double expected = item > 0 ? value(item, first + r) : item == 0 ? 1.0 : 2.5;
          if (d.values[static_cast<std::size_t>(r * cols + j)] != expected) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << c.list << " over " << first << ".." << last;
    }
  }
  // A missing value refuses the list wherever it lies among the rows and items; outside the
  // rows it does not matter.
  for (const int gap : {0, 63, 64, 127, 128, kRows - 1}) {
    for (const int series : {1, 3, 6}) {
      work.seriesStore.presence[gap][2 + series] = 0;  // after X, Y and G
      platform.messages.clear();
      EXPECT_EQ(mat("D", "{1 S1 S2 S3 S4 S5 S6}", 0, kRows - 1), 0) << gap << " S" << series;
      EXPECT_EQ(lastMessage(), "Existen valores missing. Pto 62") << gap << " S" << series;
      const int first = gap + 1 < kRows ? gap + 1 : 0;
      const int last = gap + 1 < kRows ? kRows - 1 : gap - 1;
      EXPECT_EQ(mat("D", "{1 S1 S2 S3 S4 S5 S6}", first, last), 1) << gap << " S" << series;
      work.seriesStore.presence[gap][2 + series] = 1;
    }
  }
}

TEST_F(MatrixStatementTest, BraceListRefusals) {
  const struct {
    const char* list;
    std::string message;
  } cases[] = {
      {"{X, Y}", "Secuencia desconocida: [,]. Pto 24"},
      {"{X} {Y}", "Número inadecuado de llaves. Pto 58"},
      {"{X Y", "Número inadecuado de llaves. Pto 58"},
      {"{X -1}", "Secuencia desconocida: [-]. Pto 23"},
      {"{X B}", "Secuencia desconocida: [B]. Pto 23"},
      {"{X W}", "Secuencia desconocida: [W]. Pto 23"},
      {"{X(-1) Y}", "Secuencia desconocida: [(]. Pto 24"},
      {"{X'}", "Secuencia desconocida: [']. Pto 24"},
      {"{X ñ}", "Secuencia desconocida: [ñ]. Pto 24"},
      {"{X} + B", "Secuencia no válida. Pto 67"},
      {"{G}", "Existen valores missing. Pto 62"},
  };
  for (const auto& c : cases) {
    platform.messages.clear();
    EXPECT_EQ(mat("D", c.list), 0) << c.list;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.list;
    EXPECT_EQ(findMatrix(work, "D"), -1) << c.list;
  }
}

TEST_F(MatrixStatementTest, MissingValuesLeaveAnExistingTargetUnchanged) {
  setMatrix("D", 1, 1, {42});
  EXPECT_EQ(mat("D", "{X G}", 0, 9), 0);
  EXPECT_EQ(lastMessage(), "Existen valores missing. Pto 62");
  EXPECT_EQ(stored("D").values, std::vector<double>{42});
}

// A target's block is reused from one statement to the next, larger or smaller: whatever it
// held before, it ends as the matrix followed by zeros to its last cell, as a fresh block
// would. A refused list leaves the whole block as it was.
TEST_F(MatrixStatementTest, AReusedBlockHoldsTheMatrixThenZeros) {
  const auto x = [](int t) { return t + 1.0; };
  const auto y = [](int t) { return 100.0 + t; };
  const struct {
    const char* text;
    int first;
    int last;
    bool stores;
    std::vector<double> firstCells;  // the matrix's first cells, row by row
    int cells;                       // rows x cols
    double lastCell;
  } steps[] = {
      {"{X Y 1}", 0, 19, true, {x(0), y(0), 1, x(1), y(1), 1}, 60, 1},
      {"{X}", 0, 1, true, {x(0), x(1)}, 2, x(1)},                      // smaller
      {"{Y X K 0.5}", 5, 19, true, {y(5), x(5), 2.5, 0.5}, 60, 0.5},   // larger, narrower rows
      {"{X G}", 0, 9, false, {}, 0, 0},                                // missing: refused
      {"B * 2", 0, 9, true, {2, 4, 6, 8}, 4, 8},                       // a formula after a list
      {"{Y}", 10, 12, true, {y(10), y(11), y(12)}, 3, y(12)},
      {"{}", 0, 9, true, {}, 0, 0},
  };
  std::vector<double> before;
  for (const auto& step : steps) {
    const int slot = findMatrix(work, "D");
    if (slot >= 0) {
      const double* values = work.matrixTable.entries[slot].values;
      before.assign(values, values + kMatrixBlockSize);
    }
    ASSERT_EQ(mat("D", step.text, step.first, step.last), step.stores ? 1 : 0) << step.text;
    const MatrixEntry& entry = work.matrixTable.entries[findMatrix(work, "D")];
    const std::vector<double> block(entry.values, entry.values + kMatrixBlockSize);
    if (!step.stores) {
      EXPECT_EQ(std::memcmp(block.data(), before.data(), sizeof(double) * kMatrixBlockSize), 0)
          << step.text;
      continue;
    }
    ASSERT_EQ(entry.rows * entry.cols, step.cells) << step.text;
    for (std::size_t i = 0; i < step.firstCells.size(); ++i) {
      EXPECT_EQ(block[i], step.firstCells[i]) << step.text << " cell " << i;
    }
    if (step.cells > 0) {
      EXPECT_EQ(block[static_cast<std::size_t>(step.cells) - 1], step.lastCell) << step.text;
    }
    int nonZeroTail = 0;
    for (int i = step.cells; i < kMatrixBlockSize; ++i) {
      if (block[static_cast<std::size_t>(i)] != 0.0 || std::signbit(block[static_cast<std::size_t>(i)])) ++nonZeroTail;
    }
    EXPECT_EQ(nonZeroTail, 0) << step.text;
  }
}

TEST_F(MatrixStatementTest, SeriesItemsNeedSeriesNamesAllowed) {
  work.statementState.seriesNamesAllowed = 0;
  EXPECT_EQ(mat("D", "{X}"), 0);
  EXPECT_EQ(lastMessage(), "Secuencia desconocida: [X]. Pto 23");
}

TEST_F(MatrixStatementTest, CellAndItemLimits) {
  std::vector<double> long4000(4000, 1.0);
  for (int i = 0; i < 11; ++i) addSeries(numbered("L", i), long4000);
  EXPECT_EQ(mat("D", "{L0 L1 L2 L3 L4 L5 L6 L7 L8 L9 L10}", 0, 3999), 0);
  EXPECT_EQ(lastMessage(), "Escoja matrices mas pequeñas o quite regresores. Pto 62");
  ASSERT_EQ(mat("D", "{L0 L1 L2 L3 L4 L5 L6 L7 L8 L9}", 0, 3999), 1);
  EXPECT_EQ(stored("D").rows, 4000);
  EXPECT_EQ(stored("D").cols, 10);

  std::string fifty = "{";
  for (int i = 0; i < 50; ++i) fifty += "1 ";
  ASSERT_EQ(mat("D", fifty + "}", 0, 0), 1);
  EXPECT_EQ(stored("D").cols, 50);
  const struct {
    const char* extra;
    const char* message;
  } overflows[] = {{"1", "Error en número. Pto 22"},
                   {"K", "Error en escalar. Pto 38"},
                   {"X", "Excesivos datos temporales. Pto 391"}};
  for (const auto& o : overflows) {
    EXPECT_EQ(mat("D", fifty + o.extra + "}", 0, 0), 0) << o.extra;
    EXPECT_EQ(lastMessage(), o.message);
  }
  EXPECT_EQ(stored("D").cols, 50);
}

TEST_F(MatrixStatementTest, TargetNamesOfSeriesOrScalarsAreRefused) {
  EXPECT_EQ(mat("X", "B * 2"), 0);
  EXPECT_EQ(lastMessage(), "Nombre matriz no válido. Pto 28");
  EXPECT_EQ(mat("K", "B * 2"), 0);
  EXPECT_EQ(lastMessage(), "Nombre matriz no válido. Pto 29");
}

TEST_F(MatrixStatementTest, StoringRuleKeepsTheSlotOfAReplacedMatrix) {
  std::strcpy(work.workingMatrix.name, "EDITADA");  // a matrix open in the editor
  ASSERT_EQ(mat("M1", "B"), 1);
  ASSERT_EQ(mat("M2", "B'"), 1);
  ASSERT_EQ(work.matrixTable.count, 3);
  // Replaced by a matrix of another size: same slot, new dimensions and values.
  ASSERT_EQ(mat("M1", "{X Y 1}", 0, 9), 1);
  EXPECT_EQ(findMatrix(work, "M1"), 1);
  EXPECT_EQ(work.matrixTable.count, 3);
  Stored m1 = stored("M1");
  EXPECT_EQ(m1.rows, 10);
  EXPECT_EQ(m1.cols, 3);
  EXPECT_EQ(m1.values[29], 1.0);
  // Shrunk again: nothing of the larger value is left past the new elements.
  ASSERT_EQ(mat("M1", "B$"), 1);
  const MatrixEntry& entry = work.matrixTable.entries[1];
  EXPECT_EQ(entry.rows, 2);
  EXPECT_EQ(entry.cols, 2);
  for (int i = 4; i < 30; ++i) EXPECT_EQ(entry.values[i], 0.0) << i;
  EXPECT_EQ(std::string(entry.name), "M1          ");
  EXPECT_EQ(work.matrixBlockStates[1], kBlockAllocated);
  EXPECT_EQ(std::string(work.workingMatrix.name), "EDITADA") << "the editor's matrix stays";
  // MAT A = A * 2 reads the old A.
  ASSERT_EQ(mat("M2", "M2 * 2"), 1);
  EXPECT_EQ(stored("M2").values, (std::vector<double>{2, 6, 4, 8}));
}

TEST_F(MatrixStatementTest, TwentyNineMatricesAtMost) {
  for (int i = 1; i < kMaxMatrices; ++i) {
    ASSERT_EQ(mat(numbered("N", i), "B"), 1) << i;
  }
  ASSERT_EQ(work.matrixTable.count, 29);
  EXPECT_EQ(mat("NEW", "B"), 0);
  EXPECT_EQ(lastMessage(), "Demasiadas Matrices. Borre algunas.: 29. Pto 31");
  EXPECT_EQ(work.matrixTable.count, 29);
  EXPECT_EQ(findMatrix(work, "NEW"), -1);
  ASSERT_EQ(mat("B", "B * 2"), 1);
  EXPECT_EQ(findMatrix(work, "B"), 0);
  EXPECT_EQ(stored("B").values, (std::vector<double>{2, 4, 6, 8}));
  EXPECT_EQ(work.matrixTable.count, 29);
}

TEST_F(MatrixStatementTest, BraceListFromALevelAboveAndLevelLimit) {
  // The estimation engine writes its statement one level up and passes position 0.
  StatementState& state = work.statementState;
  std::strcpy(state.matrixTargetName, "_YDEP");
  state.lines.currentLineLevel = 3;
  state.lines.levels[3] = "{Y} ";
  ASSERT_EQ(runMatrixStatement(work, state.lines, 0, kNoWindow, 2, 6), 1);
  EXPECT_EQ(state.lines.currentLineLevel, 4);
  EXPECT_EQ(stored("_YDEP").values, (std::vector<double>{102, 103, 104, 105, 106}));

  state.lines.currentLineLevel = 11;
  state.lines.levels[11] = "{Y}";
  EXPECT_EQ(runMatrixStatement(work, state.lines, 0, kNoWindow, 2, 6), 0);
  EXPECT_EQ(lastMessage(), "Excesivos paréntesis. Pto 63");
}

TEST_F(MatrixStatementTest, RangesOutsideTheStoreAreRefused) {
  EXPECT_EQ(mat("D", "{X}", -1, 5), 0);
  EXPECT_EQ(mat("D", "{X}", 3990, 4000), 0);
  EXPECT_EQ(findMatrix(work, "D"), -1);
}

TEST_F(MatrixStatementTest, EstimationStyleStatementsCompose) {
  // b = (X'X)^-1 X'y on an exact line y = 3 + 2x.
  std::vector<double> y(20);
  for (int t = 0; t < 20; ++t) y[t] = 3 + 2 * (t + 1);
  addSeries("YL", y);
  ASSERT_EQ(mat("_YDEP", "{YL} ", 0, 19), 1);
  ASSERT_EQ(mat("_XIND", "{ X 1 } ", 0, 19), 1);
  ASSERT_EQ(mat("_TMF5", "_XIND' _XIND"), 1);
  ASSERT_EQ(mat("_TMF6", "_XIND' _YDEP"), 1);
  ASSERT_EQ(mat("_BETA", "_TMF5$ * _TMF6"), 1);
  const Stored beta = stored("_BETA");
  ASSERT_EQ(beta.rows, 2);
  EXPECT_NEAR(beta.values[0], 2.0, 1e-13);
  EXPECT_NEAR(beta.values[1], 3.0, 1e-13);
  ASSERT_EQ(mat("_RESM", "_YDEP - (_XIND * _BETA)"), 1);
  ASSERT_EQ(mat("_SCR1", "_RESM' _RESM"), 1);
  EXPECT_NEAR(stored("_SCR1").values[0], 0.0, 1e-20);
  addScalar("_MTR", 4.0);
  ASSERT_EQ(mat("_COV", "_MTR * _TMF5$"), 1);
  ASSERT_EQ(mat("_S3", "(_BETA' * _TMF5 * _BETA)/2"), 1);
  EXPECT_EQ(stored("_S3").rows, 1);
}

}  // namespace
}  // namespace tarsil

namespace tarsil {
namespace {

// The Longley data (NIST StRD) and its certified coefficients: a highly collinear
// regression solved through the normal equations of MAT statements.
TEST_F(MatrixTest, LongleyCoefficientsThroughMatStatements) {
  const double data[16][7] = {
      {60323, 83.0, 234289, 2356, 1590, 107608, 1947}, {61122, 88.5, 259426, 2325, 1456, 108632, 1948},
      {60171, 88.2, 258054, 3682, 1616, 109773, 1949}, {61187, 89.5, 284599, 3351, 1650, 110929, 1950},
      {63221, 96.2, 328975, 2099, 3099, 112075, 1951}, {63639, 98.1, 346999, 1932, 3594, 113270, 1952},
      {64989, 99.0, 365385, 1870, 3547, 115094, 1953}, {63761, 100.0, 363112, 3578, 3350, 116219, 1954},
      {66019, 101.2, 397469, 2904, 3048, 117388, 1955}, {67857, 104.6, 419180, 2822, 2857, 118734, 1956},
      {68169, 108.4, 442769, 2936, 2798, 120445, 1957}, {66513, 110.8, 444546, 4681, 2637, 121950, 1958},
      {68655, 112.6, 482704, 3813, 2552, 123366, 1959}, {69564, 114.2, 502601, 3931, 2514, 125368, 1960},
      {69331, 115.7, 518173, 4806, 2572, 127852, 1961}, {70551, 116.9, 554894, 4007, 2827, 130081, 1962}};
  const char* names[7] = {"Y", "X1", "X2", "X3", "X4", "X5", "X6"};
  for (int j = 0; j < 7; ++j) {
    std::vector<double> column(16);
    for (int t = 0; t < 16; ++t) column[t] = data[t][j];
    addSeries(names[j], column);
  }
  ASSERT_EQ(mat("_XIND", "{1 X1 X2 X3 X4 X5 X6}", 0, 15), 1);
  ASSERT_EQ(mat("_YDEP", "{Y}", 0, 15), 1);
  ASSERT_EQ(mat("_TMF5", "_XIND' _XIND"), 1);
  ASSERT_EQ(mat("_TMF6", "_XIND' _YDEP"), 1);
  ASSERT_EQ(mat("_BETA", "_TMF5$ * _TMF6"), 1) << lastMessage();
  const double certified[7] = {-3482258.63459582, 15.0618722713733,  -0.358191792925910E-01,
                               -2.02022980381683, -1.03322686717359, -0.511041056535807E-01,
                               1829.15146461355};
  const Stored beta = stored("_BETA");
  ASSERT_EQ(beta.rows, 7);
  for (int j = 0; j < 7; ++j) {
    EXPECT_LT(std::fabs(beta.values[j] - certified[j]) / std::fabs(certified[j]), 1e-7) << j;
  }
}

}  // namespace
}  // namespace tarsil
