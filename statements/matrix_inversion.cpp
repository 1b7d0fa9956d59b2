// The one matrix inverse: the matrix equilibrated by powers of two, LU decomposition with
// implicit row scaling and partial pivoting (Crout), then one solution per column of the
// identity, all in extended precision.
#include <algorithm>
#include <cmath>

#include "platform/message_box.h"
#include "services.h"
#include "statements/matrix_evaluation.h"

namespace tarsil {
namespace {

// A pivot or diagonal of U below this, measured against the scale of its own row, makes
// the matrix singular. Relative, so that badly scaled but regular matrices invert, while
// rows that cancel out exactly (or to rounding) are still caught.
constexpr long double kRelativeTolerance = 1e-12L;
// Enough passes of the equilibration for the exponents of any doubles: each pass halves them.
constexpr int kMostEquilibrationPasses = 64;

// Brings the largest element of every row and every column of the working copy near 1 by
// powers of two (the equilibration that halves, pass after pass, each row's and then each
// column's binary exponent): the singularity test on the result does not depend on the units
// of the rows and columns, and a symmetric positive definite matrix comes to its scaling by
// the diagonal. A power of two changes no digit. rowShift[i] and columnShift[j] receive the
// exponents taken out: the copy's element (i, j) is the input's times 2^-(rowShift[i] +
// columnShift[j]). A zero row or column stays zero, for the decomposition to find.
void equilibrate(LuMatrix& a, int n, int* rowShift, int* columnShift) {
  for (int pass = 0; pass < kMostEquilibrationPasses; ++pass) {
    bool changed = false;
    for (int i = 1; i <= n; ++i) {
      long double big = 0.0L;
      for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(a[i][j]));
      int exponent = 0;
      std::frexp(big, &exponent);
      const int shift = exponent / 2;
      if (shift == 0) continue;
      const long double factor = std::ldexp(1.0L, -shift);
      for (int j = 1; j <= n; ++j) a[i][j] *= factor;
      rowShift[i] += shift;
      changed = true;
    }
    for (int j = 1; j <= n; ++j) {
      long double big = 0.0L;
      for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(a[i][j]));
      int exponent = 0;
      std::frexp(big, &exponent);
      const int shift = exponent / 2;
      if (shift == 0) continue;
      const long double factor = std::ldexp(1.0L, -shift);
      for (int i = 1; i <= n; ++i) a[i][j] *= factor;
      columnShift[j] += shift;
      changed = true;
    }
    if (!changed) return;
  }
}

}  // namespace

int decomposeLU(LuMatrix& a, int n, int* pivots, long double& parity, long double* rowScale) {
  long double scale[kMaxInverseOrder + 1];
  parity = 1.0L;
  for (int i = 1; i <= n; ++i) {
    long double big = 0.0L;
    for (int j = 1; j <= n; ++j) {
      const long double magnitude = std::fabs(a[i][j]);
      if (!std::isfinite(magnitude)) return 1;
      if (magnitude > big) big = magnitude;
    }
    // A row of zeros. A row of subnormal doubles is scaled like any other: whether its
    // inverse fits a double is decided by the inverse itself.
    if (big == 0.0L) return 1;
    scale[i] = 1.0L / big;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      long double sum = a[i][j];
      for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    long double big = 0.0L;
    int pivotRow = j;
    for (int i = j; i <= n; ++i) {
      long double sum = a[i][j];
      for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const long double scaled = scale[i] * std::fabs(sum);
      if (scaled >= big) {  // with ties the later row wins
        big = scaled;
        pivotRow = i;
      }
    }
    if (pivotRow != j) {
      for (int k = 1; k <= n; ++k) {
        const long double held = a[pivotRow][k];
        a[pivotRow][k] = a[j][k];
        a[j][k] = held;
      }
      parity = -parity;
      const long double held = scale[pivotRow];
      scale[pivotRow] = scale[j];
      scale[j] = held;
    }
    pivots[j] = pivotRow;
    rowScale[j] = scale[j];
    if (!(big >= kRelativeTolerance)) return 2;  // also NaN
    // A pivot is 0 only where its row is negligible, which the test above caught. Its
    // reciprocal is taken in extended precision, where even a subnormal double's fits; where
    // long double is no wider than double, one that overflows makes the matrix singular.
    const long double reciprocal = 1.0L / a[j][j];
    if (!std::isfinite(reciprocal)) return 2;
    if (j < n) {
      for (int i = j + 1; i <= n; ++i) a[i][j] *= reciprocal;
    }
  }
  return 3;
}

int solveLU(const LuMatrix& a, int n, const int* pivots, const long double* rowScale,
            long double* b) {
  int first = 0;
  for (int i = 1; i <= n; ++i) {
    const int p = pivots[i];
    long double sum = b[p];
    b[p] = b[i];
    if (first != 0) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0L) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    long double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    if (!(rowScale[i] * std::fabs(a[i][i]) >= kRelativeTolerance)) return 0;
    b[i] = sum / a[i][i];
  }
  return 1;
}

int invertMatrix(const double* a, int n, double* inverse, WindowHandle owner) {
  if (n < 0 || a == nullptr || inverse == nullptr) return 0;
  if (n > kMaxInverseOrder) {
    showMessage(owner, "Demasiados regresores", "Proceso Cancelado", MessageIcon::kInformation);
    return 0;
  }
  for (int k = 0; k < n * n; ++k) {
    if (!std::isfinite(a[k])) return kInverseUndefinedValues;
  }
  LuMatrix work{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) work[i][j] = a[(i - 1) * n + (j - 1)];
  }
  // The scaled copy B = R A C is decomposed; A^-1 = C B^-1 R, element (i, j) being B^-1's
  // times 2^-(columnShift[i] + rowShift[j]), exact as the scaling was.
  int rowShift[kMaxInverseOrder + 1] = {};
  int columnShift[kMaxInverseOrder + 1] = {};
  equilibrate(work, n, rowShift, columnShift);
  int pivots[kMaxInverseOrder + 1] = {};
  long double rowScale[kMaxInverseOrder + 1] = {};
  long double parity = 1.0L;
  if (decomposeLU(work, n, pivots, parity, rowScale) != 3) return 2;
  for (int j = 1; j <= n; ++j) {
    long double b[kMaxInverseOrder + 1] = {};
    b[j] = 1.0L;
    if (solveLU(work, n, pivots, rowScale, b) == 0) return 0;
    for (int i = 1; i <= n; ++i) {
      const double element =
          static_cast<double>(std::ldexp(b[i], -(columnShift[i] + rowShift[j])));
      // An inverse beyond a double's range is that of a matrix singular in doubles.
      if (!std::isfinite(element)) return 2;
      inverse[(i - 1) * n + (j - 1)] = element;
    }
  }
  return 1;
}

}  // namespace tarsil
