// The LU inverse: small cases, accuracy on random and Hilbert matrices, size limit and
// singular matrices.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/matrix/matrix_fixture.h"

namespace tarsil {
namespace {

struct InverseCase {
  const char* what;
  int n;
  std::vector<double> a;
  std::vector<double> inverse;
};

class InversionTest : public MatrixTest {};

TEST_F(InversionTest, SmallMatricesInvertExactly) {
  const InverseCase cases[] = {
      {"2x2", 2, {4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}},
      {"1x1", 1, {5}, {0.2}},
      {"needs an interchange", 2, {0, 1, 1, 0}, {0, 1, 1, 0}},
      {"diagonal with 0.000001", 2, {1, 0, 0, 0.000001}, {1, 0, 0, 1e6}},
      {"tiny but regular", 2, {2e-8, 1e-8, 1e-8, 3e-8}, {6e7, -2e7, -2e7, 4e7}},
      {"3x3 with zero corner", 3, {0, 2, 0, 1, 0, 0, 0, 0, 4}, {0, 1, 0, 0.5, 0, 0, 0, 0, 0.25}},
      // Subnormal rows and pivots whose inverse fits a double. The second is
      // 1e-307 [[1, 1], [1, 1.1]], of condition 42: its inverse is 1e307 [[11, -10], [-10, 10]].
      {"subnormal diagonal", 2, {1e-308, 0, 0, 1}, {1e308, 0, 0, 1}},
      {"subnormal rows", 2, {1e-307, 1e-307, 1e-307, 1.1e-307},
       {1.1e308, -1e308, -1e308, 1e308}},
      {"near the smallest reciprocal", 2, {6e-309, 0, 0, 1}, {1 / 6e-309, 0, 0, 1}},
  };
  for (const InverseCase& c : cases) {
    std::vector<double> out(c.a.size(), -99.0);
    ASSERT_EQ(invertMatrix(c.a.data(), c.n, out.data()), 1) << c.what;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i], c.inverse[i], 1e-12 * std::max(1.0, std::fabs(c.inverse[i]))) << c.what;
    }
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(InversionTest, SingularMatricesGiveTwo) {
  const InverseCase cases[] = {
      {"row of zeros", 2, {1, 2, 0, 0}, {}},
      {"two equal rows", 3, {1, 2, 3, 1, 2, 3, 4, 5, 7}, {}},
      {"third row the sum of the others", 3, {0.1, 0.7, 0.3, 0.2, 0.9, 1.1, 0.3, 1.6, 1.4}, {}},
      {"zero matrix", 2, {0, 0, 0, 0}, {}},
      // A subnormal pivot: its reciprocal is beyond a double.
      {"subnormal diagonal", 2, {1e-310, 0, 0, 1}, {}},
      {"subnormal row", 2, {1, 2, 4e-320, 1e-315}, {}},
      // Just past the smallest reciprocal a double holds (1 / DBL_MAX, about 5.6e-309).
      {"inverse just beyond a double", 2, {5e-309, 0, 0, 1}, {}},
  };
  for (const InverseCase& c : cases) {
    std::vector<double> out(c.a.size());
    EXPECT_EQ(invertMatrix(c.a.data(), c.n, out.data()), 2) << c.what;
  }
  EXPECT_TRUE(platform.messages.empty());
}

// Rows and columns in other units (D1 A D2, diagonal D1 and D2) change nothing but the units
// of the inverse, D2^-1 A^-1 D1^-1: a matrix regular in one set of units inverts in all, and
// one singular in one stays singular in all.
TEST_F(InversionTest, UnitsOfRowsAndColumnsDoNotDecide) {
  struct Units {
    const char* what;
    std::vector<double> rows;     // D1
    std::vector<double> columns;  // D2
  };
  const Units units[] = {
      {"as given", {1, 1, 1}, {1, 1, 1}},
      {"a column in small units", {1, 1, 1}, {1, 1e-14, 1}},
      {"a column in large units", {1, 1, 1}, {1e13, 1, 1}},
      {"a GDP and a rate, both sides", {1, 1e12, 1e-2}, {1, 1e12, 1e-2}},
      {"rows and columns apart", {1e-9, 1, 1e7}, {1e15, 1e-6, 1}},
      {"units far apart", {1, 1e-300, 1}, {1e200, 1, 1e-5}},
  };
  // Regular: rows (4, 7, 1), (2, 6, 0), (1, 0, 3), determinant 4*18 - 7*6 + 1*(-6) = 24.
  // Its inverse by cofactors over 24, written out.
  const std::vector<double> regular = {4, 7, 1, 2, 6, 0, 1, 0, 3};
  const std::vector<double> regularInverse = {18 / 24.0, -21 / 24.0, -6 / 24.0,
                                              -6 / 24.0, 11 / 24.0,  2 / 24.0,
                                              -6 / 24.0, 7 / 24.0,   10 / 24.0};
  // Singular: the third row is twice the first; the third column the sum of the first two.
  const std::vector<std::vector<double>> singular = {
      {1, 2, 3, 4, 5, 7, 2, 4, 6}, {1, 2, 3, 4, 5, 9, 7, 1, 8}};
  const auto scaled = [](const std::vector<double>& a, const Units& u) {
    std::vector<double> out(9);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) out[i * 3 + j] = u.rows[i] * a[i * 3 + j] * u.columns[j];
    }
    return out;
  };
  for (const Units& u : units) {
    SCOPED_TRACE(u.what);
    std::vector<double> out(9, -99.0);
    ASSERT_EQ(invertMatrix(scaled(regular, u).data(), 3, out.data()), 1);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const double expected = regularInverse[i * 3 + j] / (u.columns[i] * u.rows[j]);
        EXPECT_NEAR(out[i * 3 + j], expected, 1e-13 * std::fabs(expected) + 1e-300)
            << i << "," << j;
      }
    }
    for (const std::vector<double>& a : singular) {
      EXPECT_EQ(invertMatrix(scaled(a, u).data(), 3, out.data()), 2);
    }
  }
  EXPECT_TRUE(platform.messages.empty());
}

// A matrix holding an infinite or undefined value is no case of singularity: it is named
// by its own result, wherever the value stands.
TEST_F(InversionTest, InfiniteOrUndefinedValuesHaveTheirOwnResult) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double value : {inf, -inf, std::nan("")}) {
    for (std::size_t at = 0; at < 4; ++at) {
      std::vector<double> a = {2, 1, 1, 3};
      a[at] = value;
      std::vector<double> out(4, -99.0);
      EXPECT_EQ(invertMatrix(a.data(), 2, out.data()), kInverseUndefinedValues) << value << at;
    }
  }
  // Outside the order's n x n elements nothing is read.
  const double a[] = {2, 0, 0, 2, NAN};
  double out[4] = {};
  EXPECT_EQ(invertMatrix(a, 2, out), 1);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(InversionTest, SeventeenIsTheLargestOrder) {
  for (const int n : {17, 18}) {
    std::vector<double> a(n * n, 0.0);
    for (int i = 0; i < n; ++i) a[i * n + i] = 2.0;
    std::vector<double> out(n * n, -1.0);
    EXPECT_EQ(invertMatrix(a.data(), n, out.data(), 7), n == 17 ? 1 : 0) << n;
    if (n == 17) {
      EXPECT_DOUBLE_EQ(out[16 * 17 + 16], 0.5);
    }
  }
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Demasiados regresores");
  EXPECT_EQ(platform.messages[0].caption, "Proceso Cancelado");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kInformation);
}

// ||A A^-1 - I|| in the infinity norm (largest row sum), computed in long double.
double residualNorm(const std::vector<double>& a, const std::vector<double>& inv, int n) {
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    long double rowSum = 0.0L;
    for (int j = 0; j < n; ++j) {
      long double s = 0.0L;
      for (int k = 0; k < n; ++k) s += static_cast<long double>(a[i * n + k]) * inv[k * n + j];
      rowSum += std::fabs(s - (i == j ? 1.0L : 0.0L));
    }
    worst = std::max(worst, static_cast<double>(rowSum));
  }
  return worst;
}

TEST_F(InversionTest, RandomWellConditioned17x17IsAccurate) {
  std::mt19937 generator(20240611);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    const int n = 17;
    std::vector<double> a(n * n);
    for (double& x : a) x = uniform(generator);
    for (int i = 0; i < n; ++i) a[i * n + i] += n;  // diagonally dominant
    std::vector<double> inv(n * n);
    ASSERT_EQ(invertMatrix(a.data(), n, inv.data()), 1);
    EXPECT_LT(residualNorm(a, inv, n), 1e-12) << "trial " << trial;
  }
}

TEST_F(InversionTest, RandomUnstructured17x17IsAccurate) {
  // Without dominance: pivoting must choose the rows.
  std::mt19937 generator(77);
  std::normal_distribution<double> normal(0.0, 1.0);
  const int n = 17;
  std::vector<double> a(n * n);
  for (double& x : a) x = normal(generator);
  std::vector<double> inv(n * n);
  ASSERT_EQ(invertMatrix(a.data(), n, inv.data()), 1);
  EXPECT_LT(residualNorm(a, inv, n), 1e-11);
}

// The inverse of the Hilbert matrix of order n has the integer elements
// (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2 (i, j from 1).
double binomial(int n, int k) {
  double r = 1.0;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return std::round(r);
}

TEST_F(InversionTest, Hilbert8AgreesWithItsExactInverse) {
  const int n = 8;
  std::vector<double> h(n * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) h[i * n + j] = 1.0 / (i + j + 1);
  }
  std::vector<double> inv(n * n);
  ASSERT_EQ(invertMatrix(h.data(), n, inv.data()), 1);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const double c = binomial(i + j - 2, i - 1);
      const double exact = ((i + j) % 2 == 0 ? 1.0 : -1.0) * (i + j - 1) * binomial(n + i - 1, n - j) *
                           binomial(n + j - 1, n - i) * c * c;
      const double got = inv[(i - 1) * n + (j - 1)];
      EXPECT_LT(std::fabs(got - exact) / std::fabs(exact), 1e-4) << i << "," << j;
    }
  }
  EXPECT_DOUBLE_EQ(binomial(15, 7), 6435.0);
}

TEST_F(InversionTest, InputIsLeftUnchanged) {
  const std::vector<double> a = {4, 7, 2, 6};
  std::vector<double> copy = a;
  std::vector<double> out(4);
  ASSERT_EQ(invertMatrix(copy.data(), 2, out.data()), 1);
  EXPECT_EQ(copy, a);
}

}  // namespace
}  // namespace tarsil
