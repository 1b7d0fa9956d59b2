// Matrix formulas: products side by side and with "*", the row form, sums, differences,
// scalar multiples, transposes, inverses, parentheses and the refusals.
#include <cmath>
#include <string>
#include <vector>

#include "tests/matrix/matrix_fixture.h"

namespace tarsil {
namespace {

class MatrixExpressionTest : public MatrixTest {
 protected:
  void SetUp() override {
    MatrixTest::SetUp();
    setMatrix("A", 2, 2, {1, 2, 3, 4});
    setMatrix("B", 2, 2, {5, 6, 7, 8});
    setMatrix("C", 2, 3, {1, 2, 3, 4, 5, 6});
    setMatrix("S", 2, 2, {1, 2, 2, 4});
    setMatrix("V", 3, 1, {1, 2, 3});
    setMatrix("X", 5, 2, {1, 1, 1, 2, 1, 3, 1, 4, 1, 5});
    setMatrix("I3", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    addScalar("K", 3.0);
    addSeries("Y", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
};

struct FormulaCase {
  const char* formula;
  int rows;
  int cols;
  std::vector<double> values;
};

TEST_F(MatrixExpressionTest, FormulasGiveTheirValues) {
  const FormulaCase cases[] = {
      {"A B", 2, 2, {19, 22, 43, 50}},
      {"A * B", 2, 2, {19, 22, 43, 50}},
      {"A*B", 2, 2, {19, 22, 43, 50}},
      {"A B C", 2, 3, {107, 148, 189, 243, 336, 429}},
      {"A + B", 2, 2, {6, 8, 10, 12}},
      {"A - B", 2, 2, {-4, -4, -4, -4}},
      {"A + B * A", 2, 2, {30, 44, 46, 68}},  // strictly left to right: (A + B) * A
      {"A + (B * A)", 2, 2, {24, 36, 34, 50}},
      {"2 * A", 2, 2, {2, 4, 6, 8}},
      {"A * 2", 2, 2, {2, 4, 6, 8}},
      {"A / 2", 2, 2, {0.5, 1, 1.5, 2}},
      {"A / 0", 2, 2, {0, 0, 0, 0}},
      {"-2 * A", 2, 2, {-2, -4, -6, -8}},
      {" -0.5 * A", 2, 2, {-0.5, -1, -1.5, -2}},
      {"K * A", 2, 2, {3, 6, 9, 12}},
      {"2 * (-A)", 2, 2, {-2, -4, -6, -8}},
      {"A * NOBS + B", 2, 2, {15, 26, 37, 48}},
      {"A'", 2, 2, {1, 3, 2, 4}},
      {"C'", 3, 2, {1, 4, 2, 5, 3, 6}},
      {"C '", 3, 2, {1, 4, 2, 5, 3, 6}},
      {"(C)'", 3, 2, {1, 4, 2, 5, 3, 6}},
      {"A$", 2, 2, {-2, 1, 1.5, -0.5}},
      {"A'$", 2, 2, {-2, 1.5, 1, -0.5}},
      {"A$ * A", 2, 2, {1, 0, 0, 1}},
      {" A$ * B * A$ ", 2, 2, {0, -1, -0.5, 1.5}},
      {"X' X", 2, 2, {5, 15, 15, 55}},
      {"X'X", 2, 2, {5, 15, 15, 55}},
      {"1' X", 1, 2, {5, 15}},
      {"2' X", 1, 2, {10, 30}},
      {"((A))", 2, 2, {1, 2, 3, 4}},
      {"(A + B) * 2", 2, 2, {12, 16, 20, 24}},
      {"A * DET(A)", 2, 2, {-2, -4, -6, -8}},
      {"DIAG(V)", 3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3}},
      {"2 * DIAG(V)", 3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 6}},
      {"DIAG(V) * 2", 3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 6}},
      {"VECT(A)", 1, 2, {1, 4}},
      {"RCMT(VECT(A))", 1, 2, {1, 2}},
      {"A ; a comment * (", 2, 2, {1, 2, 3, 4}},
  };
  for (const FormulaCase& c : cases) {
    ASSERT_EQ(mat("R", c.formula), 1) << c.formula << ": " << lastMessage();
    const Stored r = stored("R");
    EXPECT_EQ(r.rows, c.rows) << c.formula;
    EXPECT_EQ(r.cols, c.cols) << c.formula;
    ASSERT_EQ(r.values.size(), c.values.size()) << c.formula;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_NEAR(r.values[i], c.values[i], 1e-12) << c.formula << " element " << i;
    }
  }
  EXPECT_TRUE(platform.messages.empty());
}

struct RefusalCase {
  const char* formula;
  std::vector<std::string> messages;
};

TEST_F(MatrixExpressionTest, MalformedFormulasAreRefused) {
  const RefusalCase cases[] = {
      {"-A", {"Secuencia no correcta. Pto 18"}},
      {"A * -B", {"A * -B. Pto 56"}},
      {"A + 2", {"Secuencia no correcta: [+],1. Pto 21"}},
      {"A - 2", {"Secuencia no correcta: [-],1. Pto 21"}},
      {"2 - A", {"Secuencia no correcta: [-],0. Pto 21"}},
      {"2 / A", {"Secuencia no correcta: [/],0. Pto 21"}},
      {"2 * 3", {"Secuencia no correcta: [*],1. Pto 21"}},
      {"A + C", {"Dimensiones matrices no válidas. Pto 17"}},
      {"A - C", {"Dimensiones matrices no válidas. Pto 19"}},
      {"C * A", {"Dimensiones matrices no válidas. Pto 15"}},
      {"C A", {"Dimensiones matrices no válidas. Pto 43"}},
      {"S$", {"Matriz singular. Pto 402"}},
      {"C$", {"Dimensiones matrices No válidas. Pto 40"}},
      {"A (B)", {"Error en secuencia. Pto 53"}},
      {"A 2", {"Error en secuencia. Pto 47"}},
      {"2 A", {"Error en secuencia. Pto 44"}},
      {"A K", {"Error en secuencia. Pto 50"}},
      {"A * DETT(B)", {"A * DETT(B). Pto 56"}},
      {"B * (-A)", {"Secuencia no correcta. Pto 14"}},
      {"C * (-A)", {"Dimensiones matrices no válidas. Pto 19"}},
      {"A B Q", {"Error en secuencia. Pto 55"}},
      {"A + Y", {"A + Y. Pto 56"}},
      {"A) + (B", {"Error en secuencia. Pto 54"}},
      {"'A", {"Secuencia no correcta. Pto 57"}},
      {"A DET(B)", {"Error en secuencia. Pto 78"}},
      {"A * DET (B)", {"Error en secuencia. Pto 78"}},
      {"A * DET(C)", {"Dimensiones matrices no válidas. Pto 80"}},
      {"DET(A)", {"Secuencia no válida. Pto 67"}},
      {"2", {"Secuencia no válida. Pto 67"}},
      {"", {"Secuencia no válida. Pto 67"}},
      {"A +* B", {"A +* B. Pto 56"}},
  };
  for (const RefusalCase& c : cases) {
    platform.messages.clear();
    EXPECT_EQ(mat("R", c.formula), 0) << c.formula;
    EXPECT_EQ(messages(), c.messages) << c.formula;
    EXPECT_EQ(findMatrix(work, "R"), -1) << c.formula;
  }
}

TEST_F(MatrixExpressionTest, TransposeKeepsEveryRow) {
  std::vector<double> tall(150 * 3);
  for (std::size_t i = 0; i < tall.size(); ++i) tall[i] = static_cast<double>(i);
  setMatrix("T", 150, 3, tall);
  ASSERT_EQ(mat("R", "T'"), 1);
  Stored r = stored("R");
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(r.cols, 150);
  EXPECT_EQ(r.values[0 * 150 + 149], tall[149 * 3 + 0]);
  EXPECT_EQ(r.values[2 * 150 + 120], tall[120 * 3 + 2]);
  ASSERT_EQ(mat("R2", "R'"), 1);
  EXPECT_EQ(stored("R2").values, tall);
  // The cross product of a tall matrix side by side.
  ASSERT_EQ(mat("P", "T' T"), 1);
  long double expected = 0.0L;
  for (int i = 0; i < 150; ++i) expected += tall[i * 3 + 0] * tall[i * 3 + 2];
  EXPECT_DOUBLE_EQ(stored("P").values[2], static_cast<double>(expected));
}

TEST_F(MatrixExpressionTest, ProductsLargerThanATemporaryAreRefused) {
  setMatrix("TALL", 4000, 1, std::vector<double>(4000, 1.0));
  setMatrix("WIDE", 1, 11, std::vector<double>(11, 1.0));
  EXPECT_EQ(mat("R", "TALL * WIDE"), 0);
  EXPECT_EQ(lastMessage(), "Matrices demasiado grandes para multiplicar. Pto 15");
  setMatrix("WIDE10", 1, 10, std::vector<double>(10, 2.0));
  ASSERT_EQ(mat("R", "TALL WIDE10"), 1);
  EXPECT_EQ(stored("R").rows, 4000);
  EXPECT_EQ(stored("R").values[39999], 2.0);
}

TEST_F(MatrixExpressionTest, InversesUpTo17x17AndTheRefusalOf18x18) {
  for (int n = 1; n <= 18; ++n) {
    std::vector<double> a(n * n, 0.5);
    for (int i = 0; i < n; ++i) a[i * n + i] = n + 1.0;
    setMatrix("M", n, n, a);
    platform.messages.clear();
    const int result = mat("R", "M$ * M");
    if (n <= 17) {
      ASSERT_EQ(result, 1) << n;
      const Stored r = stored("R");
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          EXPECT_NEAR(r.values[i * n + j], i == j ? 1.0 : 0.0, 1e-14) << n;
        }
      }
    } else {
      EXPECT_EQ(result, 0);
      // One refusal, one message: no "Error en inversa" after it.
      EXPECT_EQ(messages(), std::vector<std::string>{"Demasiados regresores"});
    }
  }
}

TEST_F(MatrixExpressionTest, NestingAndTemporaryLimits) {
  std::string deep = "A";
  for (int i = 0; i < 11; ++i) deep = "(" + deep + ")";
  ASSERT_EQ(mat("R", deep), 1) << lastMessage();
  deep = "(" + deep + ")";
  EXPECT_EQ(mat("R", deep), 0);
  EXPECT_EQ(lastMessage(), "Excesivos paréntesis. Pto 12");

  // Nine pending matrices leave room for the scratch of the sums; ten do not, and an
  // eleventh matrix has no temporary at all.
  std::string pending = "A";
  for (int i = 0; i < 8; ++i) pending = "A + (" + pending + ")";
  ASSERT_EQ(mat("R", pending), 1) << lastMessage();
  EXPECT_EQ(stored("R").values, (std::vector<double>{9, 18, 27, 36}));
  pending = "A + (" + pending + ")";
  platform.messages.clear();
  EXPECT_EQ(mat("R", pending), 0);
  EXPECT_EQ(lastMessage(), "Excesivas combinaciones. Pto 35");
  pending = "A + (" + pending + ")";
  platform.messages.clear();
  EXPECT_EQ(mat("R", pending), 0);
  EXPECT_EQ(lastMessage(), "Excesivas combinaciones. Pto 34");
  EXPECT_EQ(stored("R").values, (std::vector<double>{9, 18, 27, 36}));
}

TEST_F(MatrixExpressionTest, AMatrixWithoutBlockIsRefused) {
  const int slot = findMatrix(work, "B");
  releaseMatrixBlock(work, slot);
  EXPECT_EQ(mat("R", "A + B"), 0);
  EXPECT_EQ(lastMessage(), "Falta memoria. Pto 33");
}

TEST_F(MatrixExpressionTest, MatricesOfTheWorkAreOnlyRead) {
  ASSERT_EQ(mat("A", "A * 2"), 1);
  EXPECT_EQ(stored("A").values, (std::vector<double>{2, 4, 6, 8}));
  EXPECT_EQ(stored("B").values, (std::vector<double>{5, 6, 7, 8}));
  EXPECT_EQ(work.matrixBlockStates[findMatrix(work, "B")], kBlockAllocated);
}

}  // namespace
}  // namespace tarsil
