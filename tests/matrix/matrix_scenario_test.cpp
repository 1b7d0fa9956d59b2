// MAT statements and matrix functions on the user's road: statements run by runStatements.
#include <cmath>
#include <string>
#include <vector>

#include "tests/matrix/matrix_fixture.h"

namespace tarsil {
namespace {

class MatrixScenarioTest : public MatrixTest {
 protected:
  void SetUp() override {
    MatrixTest::SetUp();
    std::vector<double> x(40), y(40);
    for (int t = 0; t < 40; ++t) {
      x[t] = t + 1;
      y[t] = 2 * t;
    }
    addSeries("X", x);
    addSeries("Y", y);
    for (int t = 0; t < 40; ++t) {
      std::snprintf(work.seriesStore.periodLabels[t], kPeriodLabelSize, "%4d", t + 1);
    }
  }

  // Runs one statement over the current sample; true when it succeeded.
  bool run(const std::string& statement) {
    runStatements(work, kNoWindow, 1, statement, work.settings.sampleFirst,
                  work.settings.sampleLast);
    return work.statementState.statementRunFailed == 0;
  }

  double scalar(const std::string& name) const {
    const int k = findScalar(work, name);
    return k >= 0 ? work.scalarTable.entries[k].value : -12345.0;
  }
};

TEST_F(MatrixScenarioTest, MatStatementsAndFunctionsThroughTheRunner) {
  ASSERT_TRUE(run("MAT A = {X Y 1}")) << lastMessage();
  EXPECT_EQ(stored("A").rows, 10);
  EXPECT_EQ(stored("A").cols, 3);
  ASSERT_TRUE(run("MAT XX = A' A")) << lastMessage();
  ASSERT_TRUE(run("ESC S = SUMA(XX) + NFILA(A)")) << lastMessage();
  long double sum = 0;
  for (int t = 0; t < 10; ++t) {
    const double row[3] = {t + 1.0, 2.0 * t, 1.0};
    for (double a : row) {
      for (double b : row) sum += a * b;
    }
  }
  EXPECT_DOUBLE_EQ(scalar("S"), static_cast<double>(sum) + 10.0);
  ASSERT_TRUE(run("MAT E = {X}")) << lastMessage();
  ASSERT_TRUE(run("MAT E1 = E' E / 385")) << lastMessage();
  ASSERT_TRUE(run("ESC ONE = ESCAL(E1)")) << lastMessage();
  EXPECT_DOUBLE_EQ(scalar("ONE"), 1.0);
  ASSERT_TRUE(run("ESC P = A[2,1] * 10 + A[10,2]")) << lastMessage();
  EXPECT_DOUBLE_EQ(scalar("P"), 2 * 10 + 18.0);
  // The interpreter's precedence: A + (B * C).
  setMatrix("M", 2, 2, {1, 2, 3, 4});
  setMatrix("N", 2, 2, {5, 6, 7, 8});
  ASSERT_TRUE(run("MAT C = M + N * M")) << lastMessage();
  EXPECT_EQ(stored("C").values, (std::vector<double>{24, 36, 34, 50}));
  ASSERT_TRUE(run("SER Z = DIAG(E)")) << lastMessage();
  const int z = findSeries(work, "Z");
  ASSERT_GE(z, 0);
  EXPECT_EQ(work.seriesStore.values[3][z], 0.0);
  EXPECT_EQ(work.seriesStore.presence[3][z], 1);
}

TEST_F(MatrixScenarioTest, TypedFormulasWithTheInterpretersPrecedence) {
  setMatrix("M", 2, 2, {1, 2, 3, 4});
  setMatrix("N", 2, 2, {5, 6, 7, 8});
  const struct {
    const char* statement;
    std::vector<double> values;
  } cases[] = {
      {"MAT C = N - 2 * M", {3, 2, 1, 0}},
      {"MAT C = M$ * M", {1, 0, 0, 1}},
      {"MAT C = M' * N + M", {27, 32, 41, 48}},
      {"mat c = m / 2", {0.5, 1, 1.5, 2}},
      {"MAT C = (M + N) * DET(M)", {-12, -16, -20, -24}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run(c.statement)) << c.statement << ": " << lastMessage();
    const Stored r = stored("C");
    ASSERT_EQ(r.values.size(), c.values.size()) << c.statement;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_NEAR(r.values[i], c.values[i], 1e-12) << c.statement;
    }
  }
  // A typed leading minus becomes -(2 * M): a minus with no left matrix, refused rather
  // than read as a negated scalar.
  EXPECT_FALSE(run("MAT D = -2 * M"));
  EXPECT_EQ(lastMessage(), "Secuencia no correcta. Pto 18");
  EXPECT_EQ(findMatrix(work, "D"), -1);
}

TEST_F(MatrixScenarioTest, NobsCountsTheCurrentSample) {
  work.settings.sampleFirst = 10;
  work.settings.sampleLast = 49;
  ASSERT_TRUE(run("ESC N = NOBS")) << lastMessage();
  EXPECT_EQ(scalar("N"), 40.0);
}

TEST_F(MatrixScenarioTest, RefusalsStopTheRun) {
  setMatrix("M", 2, 2, {1, 2, 3, 4});
  setMatrix("T", 2, 3, {1, 2, 3, 4, 5, 6});
  const struct {
    const char* statement;
    const char* message;
  } cases[] = {
      {"ESC S = ESCAL(M)", "Pto 14"},
      {"ESC S = DET(T)", "Pto 14"},
      {"MAT X = M * 2", "Nombre matriz no válido. Pto 28"},
      {"MAT R = DET(M)", "Secuencia no válida. Pto 67"},
      {"MAT R = M + T", "Dimensiones matrices no válidas. Pto 17"},
      {"MAT R = {X, Y}", "Secuencia desconocida: [,]. Pto 24"},
  };
  for (const auto& c : cases) {
    platform.messages.clear();
    EXPECT_FALSE(run(c.statement)) << c.statement;
    bool found = false;
    for (const std::string& m : messages()) found = found || m.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.statement << ": " << lastMessage();
    EXPECT_EQ(findMatrix(work, "R"), -1) << c.statement;
  }
}

// X'X of a constant, a GDP near 1e12 and a rate near 0.01: its condition is 7.5e28 as it
// stands and 54 with its rows and columns scaled by the square roots of its diagonal, so it
// inverts, and does in other units too; with a column twice another it is singular in any.
TEST_F(MatrixScenarioTest, InverseOfCrossProductsInMixedUnits) {
  const std::vector<double> gdp = {1.0e12, 1.2e12, 1.4e12, 1.6e12, 1.8e12, 2.0e12, 2.2e12,
                                   2.4e12, 2.6e12, 2.8e12, 3.0e12, 3.2e12, 3.4e12, 3.6e12,
                                   3.8e12, 4.0e12, 4.2e12, 4.4e12, 4.6e12, 5.0e12};
  const std::vector<double> rate = {0.024, 0.038, 0.012, 0.026, 0.040, 0.014, 0.028,
                                    0.042, 0.016, 0.030, 0.044, 0.018, 0.032, 0.046,
                                    0.020, 0.034, 0.048, 0.022, 0.036, 0.010};
  std::vector<double> gdpIn1e8(20);
  std::vector<double> twiceRate(20);
  for (int t = 0; t < 20; ++t) {
    gdpIn1e8[t] = gdp[t] / 1e4;
    twiceRate[t] = 2 * rate[t];
  }
  addSeries("G", gdp);
  addSeries("R", rate);
  addSeries("G8", gdpIn1e8);
  addSeries("R2", twiceRate);
  work.settings.sampleFirst = 0;
  work.settings.sampleLast = 19;
  // R 4.2 (the same G and R):
  //   X <- cbind(1, G, R); XTX <- crossprod(X); d <- 1/sqrt(diag(XTX))
  //   kappa(XTX * outer(d, d), exact=TRUE)   # 54.00472 (kappa(XTX): 7.466359e+28)
  //   solve(XTX * outer(d, d)) * outer(d, d)  # the inverse; solve(XTX, tol=0) agrees
  const double inverse[9] = {6.3575558282966527e-01,  -9.9421840384719402e-14, -1.0222000941728682e+01,
                             -9.9421840384719389e-14, 3.6665663185358387e-26,  -2.5087032705770649e-13,
                             -1.0222000941728684e+01, -2.5087032705770649e-13, 3.7765633080919321e+02};
  ASSERT_TRUE(run("MAT MX = {1 G R}")) << lastMessage();
  ASSERT_TRUE(run("MAT XTX = MX' MX")) << lastMessage();
  ASSERT_TRUE(run("MAT XI = XTX$")) << lastMessage();
  const Stored xi = stored("XI");
  ASSERT_EQ(xi.values.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(xi.values[k], inverse[k], 1e-10 * std::fabs(inverse[k])) << k;
  // The GDP in 1e8: the first row and column of the inverse keep theirs, the GDP's take 1e4.
  ASSERT_TRUE(run("MAT X8 = {1 G8 R}")) << lastMessage();
  ASSERT_TRUE(run("MAT XI8 = (X8' X8)$")) << lastMessage();
  const Stored xi8 = stored("XI8");
  ASSERT_EQ(xi8.values.size(), 9u);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double expected = inverse[i * 3 + j] * (i == 1 ? 1e4 : 1.0) * (j == 1 ? 1e4 : 1.0);
      EXPECT_NEAR(xi8.values[i * 3 + j], expected, 1e-10 * std::fabs(expected)) << i << "," << j;
    }
  }
  platform.messages.clear();
  ASSERT_TRUE(run("MAT XS = {1 G R R2}")) << lastMessage();
  EXPECT_FALSE(run("MAT XSI = (XS' XS)$"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Matriz singular. Pto 402"});
  EXPECT_EQ(findMatrix(work, "XSI"), -1);
}

}  // namespace
}  // namespace tarsil
