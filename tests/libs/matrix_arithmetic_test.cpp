// Matrix products, scaling, sums, transposition and determinants on small known matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kovrad01.h"

namespace tarsil {
namespace {

using Matrix = std::vector<double>;
constexpr double guard = -999.0;

TEST(MultiplyMatrices, KnownProducts) {
  // (2x3)(3x2)
  const Matrix a = {1, 2, 3, 4, 5, 6};
  const Matrix b = {7, 8, 9, 10, 11, 12};
  Matrix c(5, guard);
  multiplyMatrices(a.data(), b.data(), 2, 3, 2, c.data());
  EXPECT_EQ(c, (Matrix{58, 64, 139, 154, guard}));

  // Column by row gives an outer product (the engine's x_i x_i').
  const Matrix column = {1, -2, 3};
  Matrix outer(10, guard);
  multiplyMatrices(column.data(), column.data(), 3, 1, 3, outer.data());
  EXPECT_EQ(outer, (Matrix{1, -2, 3, -2, 4, -6, 3, -6, 9, guard}));

  // 1x1 by 1x1: a square.
  const Matrix e = {-1.5};
  Matrix square(2, guard);
  multiplyMatrices(e.data(), e.data(), 1, 1, 1, square.data());
  EXPECT_EQ(square, (Matrix{2.25, guard}));
}

TEST(MultiplyMatrices, SumsInExtendedPrecision) {
  // 1e16 + 1 - 1e16 is 0 in double arithmetic but 1 when accumulated in long double.
  const Matrix row = {1e16, 1.0, -1e16};
  const Matrix ones = {1.0, 1.0, 1.0};
  double c = guard;
  multiplyMatrices(row.data(), ones.data(), 1, 3, 1, &c);
  EXPECT_EQ(c, 1.0);
}

TEST(MatrixRoutines, RefuseSizesBelowOne) {
  const Matrix a = {1, 2, 3, 4};
  struct Sizes {
    int rows;
    int cols;
    int colsB;
  };
  for (const auto s : {Sizes{0, 2, 2}, Sizes{2, 0, 2}, Sizes{2, 2, 0}, Sizes{-1, 2, 2}}) {
    Matrix c(4, guard);
    multiplyMatrices(a.data(), a.data(), s.rows, s.cols, s.colsB, c.data());
    EXPECT_EQ(c, Matrix(4, guard)) << s.rows << ' ' << s.cols << ' ' << s.colsB;
  }
  for (const auto s : {Sizes{0, 2, 0}, Sizes{2, 0, 0}, Sizes{-3, 2, 0}, Sizes{2, -1, 0}}) {
    Matrix c(4, guard);
    scaleMatrix(a.data(), 2.0, s.rows, s.cols, c.data());
    addMatrices(a.data(), a.data(), s.rows, s.cols, c.data());
    transposeMatrix(a.data(), s.rows, s.cols, c.data());
    EXPECT_EQ(c, Matrix(4, guard)) << s.rows << ' ' << s.cols;
  }
}

TEST(ScaleAndAdd, ElementWiseAndInPlace) {
  const Matrix a = {1, -2, 3.5, 0, 4, -6};
  Matrix c(7, guard);
  scaleMatrix(a.data(), -2.0, 2, 3, c.data());
  EXPECT_EQ(c, (Matrix{-2, 4, -7, 0, -8, 12, guard}));

  const Matrix b = {10, 20, 30, 40, 50, 60};
  Matrix sum(7, guard);
  addMatrices(a.data(), b.data(), 3, 2, sum.data());
  EXPECT_EQ(sum, (Matrix{11, 18, 33.5, 40, 54, 54, guard}));

  // Subtraction as the matrix language forms it: negate in place, then add.
  Matrix right = b;
  scaleMatrix(right.data(), -1.0, 2, 3, right.data());
  addMatrices(a.data(), right.data(), 2, 3, right.data());
  EXPECT_EQ(right, (Matrix{-9, -22, -26.5, -40, -46, -66}));
}

TEST(TransposeMatrix, RowsBecomeColumns) {
  const Matrix a = {1, 2, 3, 4, 5, 6};  // 2 x 3
  Matrix c(7, guard);
  transposeMatrix(a.data(), 2, 3, c.data());
  EXPECT_EQ(c, (Matrix{1, 4, 2, 5, 3, 6, guard}));

  const Matrix row = {7, 8, 9};
  Matrix column(4, guard);
  transposeMatrix(row.data(), 1, 3, column.data());
  EXPECT_EQ(column, (Matrix{7, 8, 9, guard}));
}

TEST(ComputeDeterminant, KnownValues) {
  struct Case {
    Matrix a;
    int n;
    double expected;
  };
  const Case cases[] = {
      {{5}, 1, 5},
      {{3, 8, 4, 6}, 2, -14},
      {{0, 1, 1, 0}, 2, -1},                         // needs a row exchange
      {{6, 1, 1, 4, -2, 5, 2, 8, 7}, 3, -306},       // textbook example
      {{2, 0, 0, 0, 3, 0, 0, 0, 4}, 3, 24},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 0},           // singular
      {{1, 2, 2, 4}, 2, 0},                          // exactly singular
      {{0, 0, 0, 0}, 2, 0},
      {{1, 1, 1, 1, 1, 2, 4, 8, 1, 3, 9, 27, 1, 4, 16, 64}, 4, 12},  // Vandermonde 1..4
  };
  for (const auto& c : cases) {
    Matrix scratch = c.a;
    EXPECT_NEAR(computeDeterminant(scratch.data(), c.n), c.expected, 1e-12 * (1 + std::fabs(c.expected)))
        << "n = " << c.n;
  }
}

TEST(ComputeDeterminant, HilbertMatrixOfOrderFive) {
  // det H5 = 1 / 266716800000 (closed form of the Hilbert determinant).
  Matrix h(25);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) h[static_cast<std::size_t>(i * 5 + j)] = 1.0 / (i + j + 1);
  }
  const double expected = 1.0 / 266716800000.0;
  EXPECT_NEAR(computeDeterminant(h.data(), 5) / expected, 1.0, 1e-9);
}

// Beyond a double's range the determinant is +-infinity or 0 as its rounding demands, and
// partial products that leave even a long double's range do not spoil a result within it.
TEST(ComputeDeterminant, BeyondTheRangeOfADouble) {
  const double inf = std::numeric_limits<double>::infinity();
  Matrix big = {1e200, 0, 0, 1e200};
  EXPECT_EQ(computeDeterminant(big.data(), 2), inf);
  Matrix negative = {0, 1e200, 1e200, 0};
  EXPECT_EQ(computeDeterminant(negative.data(), 2), -inf);
  Matrix small = {1e-200, 0, 0, 1e-200};
  EXPECT_EQ(computeDeterminant(small.data(), 2), 0.0);
  // 30 pivots of 1e300, then 30 of 1e-300: 1e9000 on the way, 1 at the end.
  const int n = 60;
  Matrix mixed(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i) mixed[static_cast<std::size_t>(i * n + i)] = i < 30 ? 1e300 : 1e-300;
  Matrix copy = mixed;
  EXPECT_NEAR(computeDeterminant(mixed.data(), n), 1.0, 1e-12);
  int sign = 0;
  EXPECT_NEAR(computeLogDeterminant(copy.data(), n, &sign), 0.0, 1e-9);
  EXPECT_EQ(sign, 1);
}

// ln|det A| from the pivots, with the determinant's sign: finite beyond a double's range.
// Expected values: n ln(c) + ln|det A| for c * A.
TEST(ComputeLogDeterminant, SignAndLogarithmOfTheMagnitude) {
  struct Case {
    Matrix a;
    int n;
    double logarithm;
    int sign;
  };
  const double ln1e200 = std::log(1e200);
  const Case cases[] = {
      {{5}, 1, std::log(5.0), 1},
      {{3, 8, 4, 6}, 2, std::log(14.0), -1},
      {{0, 1, 1, 0}, 2, 0.0, -1},
      {{6, 1, 1, 4, -2, 5, 2, 8, 7}, 3, std::log(306.0), -1},
      {{1e200, 0, 0, 1e200}, 2, 2 * ln1e200, 1},
      {{1e-200, 0, 0, 1e-200}, 2, 2 * std::log(1e-200), 1},
      {{0, -1e200, 1e200, 0}, 2, 2 * ln1e200, 1},
      {{-1e200, 0, 0, 1e200}, 2, 2 * ln1e200, -1},
      {{3e150, 8e150, 4e150, 6e150}, 2, std::log(14.0) + 2 * std::log(1e150), -1},
  };
  for (const auto& c : cases) {
    Matrix scratch = c.a;
    int sign = 7;
    const double logarithm = computeLogDeterminant(scratch.data(), c.n, &sign);
    EXPECT_NEAR(logarithm, c.logarithm, 1e-13 * std::max(1.0, std::fabs(c.logarithm)))
        << "n = " << c.n << " " << c.a[0];
    EXPECT_EQ(sign, c.sign) << "n = " << c.n << " " << c.a[0];
  }
  Matrix singular = {1, 2, 2, 4};
  int sign = 7;
  EXPECT_EQ(computeLogDeterminant(singular.data(), 2, &sign),
            -std::numeric_limits<double>::infinity());
  EXPECT_EQ(sign, 0);
  Matrix undefined = {1, 0, 0, std::nan("")};
  EXPECT_TRUE(std::isnan(computeLogDeterminant(undefined.data(), 2, &sign)));
  EXPECT_EQ(sign, 0);
  EXPECT_TRUE(std::isnan(computeLogDeterminant(nullptr, 2, nullptr)));
  Matrix one = {2};
  EXPECT_NEAR(computeLogDeterminant(one.data(), 1, nullptr), std::log(2.0), 1e-15);
}

TEST(ComputeDeterminant, RefusesEmptyOrNegativeOrder) {
  double a = 3.0;
  EXPECT_TRUE(std::isnan(computeDeterminant(&a, 0)));
  EXPECT_TRUE(std::isnan(computeDeterminant(&a, -2)));
  EXPECT_TRUE(std::isnan(computeDeterminant(nullptr, 2)));
  EXPECT_EQ(a, 3.0);
}

}  // namespace
}  // namespace tarsil
