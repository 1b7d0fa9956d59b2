// Matrix functions as numbers of the column evaluator and inside matrix formulas, and the
// element pick M[i,j].
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "statements/matrix_functions.h"
#include "tests/matrix/matrix_fixture.h"

namespace tarsil {
namespace {

class MatrixFunctionsTest : public MatrixTest {
 protected:
  void SetUp() override {
    MatrixTest::SetUp();
    setMatrix("A", 2, 2, {1, 2, 3, 4});
    setMatrix("B", 2, 2, {5, 6, 7, 8});
    setMatrix("C", 2, 3, {1, 2, 3, 4, 5, 6});
    setMatrix("S", 2, 2, {1, 2, 2, 4});
    setMatrix("V", 3, 1, {1, 2, 3});
    setMatrix("F", 5, 3, std::vector<double>(15, 1.0));
    setMatrix("E", 1, 1, {7});
    setMatrix("I3", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    addScalar("K", 2.0);
    setMatrix("N", 1, 2, {-4, std::nan("")});
  }

  // Runs the column evaluator's entry on text, whose first word is the function's name.
  int pushFunction(const std::string& text, int& position) {
    StatementLines& lines = work.statementState.lines;
    lines.currentLineLevel = 0;
    lines.levels[0] = text;
    position = static_cast<int>(text.find_first_of("( ["));
    if (position < 0) position = static_cast<int>(text.size());
    const std::string name = text.substr(0, static_cast<std::size_t>(position));
    work.statementState.evaluatorDepth = 0;
    const int result = pushMatrixFunctionValue(work, name, position, lines);
    lines.currentLineLevel = 0;
    return result;
  }

  double topValue(int row) const {
    const StatementState& s = work.statementState;
    return s.evaluatorValues[evaluatorCell(row, s.evaluatorDepth - 1)];
  }
};

struct NumberCase {
  const char* text;
  double value;
  int positionAfter;  // -1: the end of the text
};

TEST_F(MatrixFunctionsTest, EachFunctionGivesItsNumberToTheColumnEvaluator) {
  work.settings.sampleFirst = 10;
  work.settings.sampleLast = 49;
  const NumberCase cases[] = {
      {"SUMA(I3)", 3, -1},
      {"TRAZA(I3)", 3, -1},
      {"MIN(I3)", 0, -1},
      {"MAX(I3)", 1, -1},
      {"MIN(C)", 1, -1},
      {"MAX(C)", 6, -1},
      {"DET(A)", -2, -1},
      {"DET(A$)", -0.5, -1},
      {"DET(I3)", 1, -1},
      {"LNDET(A)", 0, -1},
      {"LNDET(S)", 0, -1},
      {"LNDET(2 * I3)", std::log(8.0), -1},
      {"TRAZA(A B)", 69, -1},
      {"NFILA(F)", 5, -1},
      {"NCOLU(F)", 3, -1},
      {"NREG(F)", 3, -1},
      {"ESCAL(E)", 7, -1},
      {"ESCAL(K * E)", 14, -1},
      {"SUMA(C')", 21, -1},
      {"SUMA(C)", 21, -1},
      {"NFILA(C')", 3, -1},
      {"DIAG(V)", 0, -1},
      {"VECT(A)", 0, -1},
      {"LNMT(A)", 0, -1},
      {"RCMT(A)", 0, -1},
      {"MINC(A)", 0, -1},
      {"NOBS", 40, -1},
      {"NOBS(A)", 40, 4},  // NOBS reads no argument; the evaluator then meets the "("
      {"DET(A) + 1", -2, 6},
      {"ESCAL((E))", 7, -1},
  };
  for (const NumberCase& c : cases) {
    int position = 0;
    ASSERT_EQ(pushFunction(c.text, position), 1) << c.text << ": " << lastMessage();
    EXPECT_EQ(work.statementState.evaluatorDepth, 1) << c.text;
    EXPECT_NEAR(topValue(0), c.value, 1e-12) << c.text;
    EXPECT_NEAR(topValue(3999), c.value, 1e-12) << c.text;
    EXPECT_EQ(work.statementState.evaluatorValidity[evaluatorCell(3999, 0)], 1) << c.text;
    const int expectedPosition = c.positionAfter < 0 ? static_cast<int>(std::string(c.text).size())
                                                     : c.positionAfter;
    EXPECT_EQ(position, expectedPosition) << c.text;
    EXPECT_EQ(work.statementState.lines.currentLineLevel, 0) << c.text;
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(MatrixFunctionsTest, UnsuitedArgumentsFailWithoutMessageOfTheirOwn) {
  const char* cases[] = {"ESCAL(A)", "DET(C)",  "LNDET(C)", "TRAZA(C)", "DET A",
                         "DET()",    "DET(2)",  "MIN(Q)",   "DET(A)(B)"};
  for (const char* text : cases) {
    platform.messages.clear();
    int position = 0;
    const int result = pushFunction(text, position);
    if (std::string(text) == "DET(A)(B)") {
      // The function ends at its ")"; what follows is the column evaluator's.
      EXPECT_EQ(result, 1);
      EXPECT_EQ(position, 6);
      continue;
    }
    EXPECT_EQ(result, 0) << text;
    EXPECT_EQ(work.statementState.evaluatorDepth, 0) << text;
    if (std::string(text) == "MIN(Q)") {
      EXPECT_EQ(messages(), std::vector<std::string>{"Error en secuencia. Pto 55"}) << text;
    } else {
      EXPECT_TRUE(platform.messages.empty()) << text << ": " << lastMessage();
    }
  }
}

TEST_F(MatrixFunctionsTest, SingularInverseInsideAFunctionIsShown) {
  int position = 0;
  EXPECT_EQ(pushFunction("DET(S$)", position), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Matriz singular. Pto 402"});
}

// A matrix holding an infinite or undefined value is refused by "$" with a message that
// says so, not as singular.
TEST_F(MatrixFunctionsTest, InverseOfInfiniteOrUndefinedValuesIsRefusedAsSuch) {
  setMatrix("U", 2, 2, {1, std::numeric_limits<double>::infinity(), 0, 1});
  setMatrix("W", 2, 2, {1, 0, std::nan(""), 1});
  for (const char* text : {"DET(U$)", "DET(W$)", "SUMA(2 * W$)"}) {
    platform.messages.clear();
    int position = 0;
    EXPECT_EQ(pushFunction(text, position), 0) << text;
    EXPECT_EQ(messages(),
              std::vector<std::string>{"La matriz tiene valores infinitos o indefinidos. Pto 403"})
        << text;
  }
  // A subnormal pivot is the singular case.
  setMatrix("T", 2, 2, {1e-310, 0, 0, 1});
  platform.messages.clear();
  int position = 0;
  EXPECT_EQ(pushFunction("DET(T$)", position), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Matriz singular. Pto 402"});
  // One whose inverse, diag(1e308, 1), fits a double inverts.
  setMatrix("V", 2, 2, {1e-308, 0, 0, 1});
  platform.messages.clear();
  position = 0;
  EXPECT_NE(pushFunction("DET(V$)", position), 0);
  EXPECT_TRUE(messages().empty());
}

// The log-determinant comes from the pivots, finite wherever the determinant is positive,
// also where the determinant itself is beyond a double (DET then gives +-inf or 0).
// Expected values: n ln(c) + ln det(A) for DET and LNDET of c * A.
TEST_F(MatrixFunctionsTest, LogDeterminantBeyondTheRangeOfTheDeterminant) {
  const double inf = std::numeric_limits<double>::infinity();
  setMatrix("H", 2, 2, {1e200, 0, 0, 1e200});
  setMatrix("L", 2, 2, {1e-200, 0, 0, 1e-200});
  setMatrix("M", 2, 2, {-1e200, 0, 0, 1e200});
  setMatrix("P", 2, 2, {0, 1e200, 1e200, 0});  // one interchange: determinant -1e400
  setMatrix("Q2", 2, 2, {0, -1e200, 1e200, 0});  // one interchange: determinant +1e400
  setMatrix("VH", 200, 1, std::vector<double>(200, 1e200));
  setMatrix("VL", 200, 1, std::vector<double>(200, 1e-200));
  // 100 pivots of 1e300 and 100 of 1e-300: a determinant of 1 whose partial products
  // leave even a long double's range.
  std::vector<double> mixed(200, 1e300);
  std::fill(mixed.begin() + 100, mixed.end(), 1e-300);
  setMatrix("VM", 200, 1, mixed);
  // A full 200 x 200 matrix: 4 on the diagonal, 1 beside it (tridiagonal), whose
  // determinant follows d(k) = 4 d(k-1) - d(k-2), d(0) = 1, d(1) = 4: about 3.73^200.
  std::vector<double> band(200 * 200, 0.0);
  for (int i = 0; i < 200; ++i) {
    band[static_cast<std::size_t>(i * 200 + i)] = 4;
    if (i > 0) band[static_cast<std::size_t>(i * 200 + i - 1)] = 1;
    if (i < 199) band[static_cast<std::size_t>(i * 200 + i + 1)] = 1;
  }
  setMatrix("BD", 200, 200, band);
  // ln d(200) as the sum of the logs of the ratios r(k) = d(k) / d(k-1) = 4 - 1 / r(k-1).
  long double logDet = 0.0L;
  long double ratio = 4.0L;
  for (int k = 1; k <= 200; ++k) {
    logDet += std::log(ratio);
    ratio = 4.0L - 1.0L / ratio;
  }
  addScalar("C10", 1e10);
  addScalar("CM10", 1e-10);
  const double ln1e200 = std::log(1e200);
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"LNDET(H)", 2 * ln1e200},
      {"LNDET(L)", 2 * std::log(1e-200)},
      {"LNDET(M)", 0},   // a negative determinant gives 0
      {"LNDET(P)", 0},
      {"LNDET(Q2)", 2 * ln1e200},
      {"LNDET(DIAG(VH))", 200 * ln1e200},
      {"LNDET(DIAG(VL))", 200 * std::log(1e-200)},
      // 100 ln a + 100 ln b is 100 ln(ab): summing the two rounded logarithms would leave an
      // error a hundred times the rounding of ln 1e300, above the tolerance.
      {"LNDET(DIAG(VM))",
       static_cast<double>(100 * std::log(static_cast<long double>(1e300) * 1e-300L))},
      {"DET(DIAG(VM))", 1},
      {"LNDET(BD)", static_cast<double>(logDet)},
      {"LNDET(C10 * BD)", static_cast<double>(logDet) + 200 * std::log(1e10)},
      {"LNDET(CM10 * BD)", static_cast<double>(logDet) + 200 * std::log(1e-10)},
      {"DET(H)", inf},
      {"DET(L)", 0},  // 1e-400
      {"DET(M)", -inf},
      {"DET(P)", -inf},
      {"DET(DIAG(VH))", inf},
      {"DET(DIAG(VL))", 0},
  };
  for (const Case& c : cases) {
    int position = 0;
    ASSERT_EQ(pushFunction(c.text, position), 1) << c.text << ": " << lastMessage();
    const double value = topValue(0);
    if (std::isinf(c.value)) {
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_NEAR(value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
    }
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(MatrixFunctionsTest, AFullStackRefusesThePush) {
  work.statementState.evaluatorDepth = kEvaluatorEntries;
  StatementLines& lines = work.statementState.lines;
  lines.levels[0] = "DET(A)";
  int position = 3;
  EXPECT_EQ(pushMatrixFunctionValue(work, "DET", position, lines), 0);
  EXPECT_EQ(work.statementState.evaluatorDepth, kEvaluatorEntries);
}

TEST_F(MatrixFunctionsTest, MatrixValuedFunctionsInFormulas) {
  const struct {
    const char* formula;
    int rows;
    int cols;
    std::vector<double> values;
  } cases[] = {
      {"DIAG(V)", 3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3}},
      {"DIAG(V')", 0, 0, {}},  // refused below: V' is a row
      {"VECT(I3 * 2)", 1, 3, {2, 2, 2}},
      {"LNMT(A)", 2, 2, {0, std::log(2.0), std::log(3.0), std::log(4.0)}},
      {"LNMT(A - B)", 2, 2, {0, 0, 0, 0}},
      {"RCMT(C)", 2, 3, {1, std::sqrt(2.0), std::sqrt(3.0), 2, std::sqrt(5.0), std::sqrt(6.0)}},
      {"RCMT(VECT(B))'", 2, 1, {std::sqrt(5.0), std::sqrt(8.0)}},
      {"LNMT(N)", 1, 2, {0, std::nan("")}},  // 0 for numbers of 0 or less; NaN stays NaN
      {"RCMT(N)", 1, 2, {0, std::nan("")}},
      {"DIAG(V) * SUMA(V)", 3, 3, {6, 0, 0, 0, 12, 0, 0, 0, 18}},
      {"A * NFILA(F)", 2, 2, {5, 10, 15, 20}},
  };
  for (const auto& c : cases) {
    platform.messages.clear();
    if (c.rows == 0) {
      EXPECT_EQ(mat("R", c.formula), 0) << c.formula;
      EXPECT_EQ(lastMessage(), "Dimensiones matrices no válidas. Pto 80");
      continue;
    }
    ASSERT_EQ(mat("R", c.formula), 1) << c.formula << ": " << lastMessage();
    const Stored r = stored("R");
    EXPECT_EQ(r.rows, c.rows) << c.formula;
    EXPECT_EQ(r.cols, c.cols) << c.formula;
    ASSERT_EQ(r.values.size(), c.values.size()) << c.formula;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      if (std::isnan(c.values[i]))
        EXPECT_TRUE(std::isnan(r.values[i])) << c.formula;
      else
        EXPECT_NEAR(r.values[i], c.values[i], 1e-12) << c.formula;
    }
  }
}

TEST_F(MatrixFunctionsTest, DiagonalOfMoreThan200RowsIsRefused) {
  setMatrix("LONG", 201, 1, std::vector<double>(201, 1.0));
  EXPECT_EQ(mat("R", "DIAG(LONG)"), 0);
  EXPECT_EQ(lastMessage(), "Matrices demasiado grandes. Pto 36");
  setMatrix("LONG", 200, 1, std::vector<double>(200, 1.0));
  ASSERT_EQ(mat("R", "DIAG(LONG)"), 1);
  EXPECT_EQ(stored("R").rows, 200);
}

struct PickCase {
  const char* text;
  int code;
  double value;
};

TEST_F(MatrixFunctionsTest, ElementPick) {
  const PickCase cases[] = {
      {"C[2,3]", 0, 6},   {"C[1,1] * 2", 0, 1}, {"C[ 2 , 1 ]", 0, 4}, {"C[3,1]", 884, 0},
      {"C[1,4]", 884, 0}, {"C", 881, 0},        {"C (1,1)", 881, 0},  {"C[0,1]", 887, 0},
      {"C[K,1]", 887, 0}, {"C[1 1]", 882, 0},   {"C[1,]", 883, 0},    {"C[1,0]", 883, 0},
      {"C[1,1", 886, 0},  {"C[1,1)", 886, 0},
  };
  const int slot = findMatrix(work, "C");
  for (const PickCase& c : cases) {
    StatementLines& lines = work.statementState.lines;
    lines.levels[0] = c.text;
    work.statementState.evaluatorDepth = 0;
    int position = 1;
    EXPECT_EQ(pushMatrixElement(work, position, lines, slot), c.code) << c.text;
    if (c.code == 0) {
      EXPECT_EQ(work.statementState.evaluatorDepth, 1);
      EXPECT_EQ(topValue(0), c.value) << c.text;
      EXPECT_EQ(topValue(3999), c.value) << c.text;
      EXPECT_EQ(lines.levels[0][static_cast<std::size_t>(position - 1)], ']') << c.text;
    } else {
      EXPECT_EQ(work.statementState.evaluatorDepth, 0) << c.text;
    }
  }
  work.statementState.evaluatorDepth = kEvaluatorEntries;
  work.statementState.lines.levels[0] = "C[1,1]";
  int position = 1;
  EXPECT_EQ(pushMatrixElement(work, position, work.statementState.lines, slot), 885);
  EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace tarsil
