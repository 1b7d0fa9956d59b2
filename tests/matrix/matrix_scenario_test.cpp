// MAT statements and matrix functions on the user's road: statements run by runStatements.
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

}  // namespace
}  // namespace tarsil
