// Row-major matrix arithmetic: products, scaling, sums, transposition and determinants.
#include "kovrad01.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace tarsil {
namespace {

std::size_t elementCount(int rows, int cols) {
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

}  // namespace

void multiplyMatrices(const double* a, const double* b, int rowsA, int colsA, int colsB, double* c) {
  if (a == nullptr || b == nullptr || c == nullptr || rowsA < 1 || colsA < 1 || colsB < 1) return;
  const auto rows = static_cast<std::size_t>(rowsA);
  const auto inner = static_cast<std::size_t>(colsA);
  const auto cols = static_cast<std::size_t>(colsB);
  for (std::size_t i = 0; i < rows; ++i) {
    const double* rowA = a + i * inner;
    double* rowC = c + i * cols;
    for (std::size_t j = 0; j < cols; ++j) {
      long double sum = 0.0L;
      for (std::size_t k = 0; k < inner; ++k) {
        sum += static_cast<long double>(rowA[k]) * b[k * cols + j];
      }
      rowC[j] = static_cast<double>(sum);
    }
  }
}

void scaleMatrix(const double* a, double s, int rows, int cols, double* c) {
  if (a == nullptr || c == nullptr || rows < 1 || cols < 1) return;
  const std::size_t count = elementCount(rows, cols);
  for (std::size_t i = 0; i < count; ++i) c[i] = s * a[i];
}

void addMatrices(const double* a, const double* b, int rows, int cols, double* c) {
  if (a == nullptr || b == nullptr || c == nullptr || rows < 1 || cols < 1) return;
  const std::size_t count = elementCount(rows, cols);
  for (std::size_t i = 0; i < count; ++i) c[i] = a[i] + b[i];
}

void transposeMatrix(const double* a, int rows, int cols, double* c) {
  if (a == nullptr || c == nullptr || rows < 1 || cols < 1) return;
  const auto r = static_cast<std::size_t>(rows);
  const auto k = static_cast<std::size_t>(cols);
  for (std::size_t i = 0; i < r; ++i) {
    for (std::size_t j = 0; j < k; ++j) c[j * r + i] = a[i * k + j];
  }
}

namespace {

// The product of the pivots of an LU decomposition with partial pivoting, kept as
// sign * fraction * 2^exponent with the fraction in [0.5, 1): no product of pivots can
// overflow or underflow, and each step rounds exactly as the plain product would.
struct PivotProduct {
  int sign = 1;  // 0 for a zero pivot
  long double fraction = 0.5L;  // the empty product 0.5 * 2^1
  long long exponent = 1;
  bool undefined = false;  // a pivot that is not a number
};

PivotProduct multiplyPivots(double* a, int n) {
  PivotProduct product;
  const auto size = static_cast<std::size_t>(n);
  for (std::size_t k = 0; k < size; ++k) {
    std::size_t pivotRow = k;
    double largest = std::fabs(a[k * size + k]);
    for (std::size_t i = k + 1; i < size; ++i) {
      const double candidate = std::fabs(a[i * size + k]);
      if (candidate > largest) {
        largest = candidate;
        pivotRow = i;
      }
    }
    const double pivot = a[pivotRow * size + k];
    if (std::isnan(pivot)) {
      product.undefined = true;
      return product;
    }
    if (pivot == 0.0) {
      product.sign = 0;
      return product;
    }
    if (pivotRow != k) {
      for (std::size_t j = 0; j < size; ++j) std::swap(a[k * size + j], a[pivotRow * size + j]);
      product.sign = -product.sign;
    }
    if (pivot < 0.0) product.sign = -product.sign;
    const long double scaled = product.fraction * std::fabs(static_cast<long double>(pivot));
    if (std::isfinite(scaled)) {
      int exponent = 0;
      product.fraction = std::frexp(scaled, &exponent);
      product.exponent += exponent;
    } else {
      product.fraction = scaled;  // an infinite pivot makes the product infinite
    }
    for (std::size_t i = k + 1; i < size; ++i) {
      const long double factor = static_cast<long double>(a[i * size + k]) / pivot;
      a[i * size + k] = 0.0;
      for (std::size_t j = k + 1; j < size; ++j) {
        a[i * size + j] = static_cast<double>(a[i * size + j] - factor * a[k * size + j]);
      }
    }
  }
  return product;
}

}  // namespace

double computeDeterminant(double* a, int n) {
  if (a == nullptr || n < 1) return std::numeric_limits<double>::quiet_NaN();
  const PivotProduct product = multiplyPivots(a, n);
  if (product.undefined) return std::numeric_limits<double>::quiet_NaN();
  if (product.sign == 0) return 0.0;
  // Beyond a double's range the determinant is +-infinity or 0, as its rounding demands.
  const long long exponent = std::clamp<long long>(product.exponent, -20000, 20000);
  const long double magnitude = std::ldexp(product.fraction, static_cast<int>(exponent));
  return static_cast<double>(product.sign < 0 ? -magnitude : magnitude);
}

double computeLogDeterminant(double* a, int n, int* sign) {
  if (sign != nullptr) *sign = 0;
  if (a == nullptr || n < 1) return std::numeric_limits<double>::quiet_NaN();
  const PivotProduct product = multiplyPivots(a, n);
  if (product.undefined) return std::numeric_limits<double>::quiet_NaN();
  if (sign != nullptr) *sign = product.sign;
  if (product.sign == 0) return -std::numeric_limits<double>::infinity();
  constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
  return static_cast<double>(std::log(product.fraction) +
                             static_cast<long double>(product.exponent) * kLn2);
}

}  // namespace tarsil
