// The one matrix inverse: LU decomposition with implicit row scaling and partial pivoting
// (Crout), then one solution per column of the identity, all in extended precision; a matrix
// singular in its own units is tried again equilibrated by powers of two.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

// The binary exponent of |x| as frexp gives it (x = m 2^e, 0.5 <= |m| < 1), for a finite x;
// kNoExponent for 0. From the bits of a normal double; a subnormal one through frexp.
constexpr int kNoExponent = -100000;
int binaryExponent(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int field = static_cast<int>((bits >> 52) & 0x7ff);
  if (field != 0) return field - 1022;
  if (x == 0.0) return kNoExponent;
  int exponent = 0;
  std::frexp(x, &exponent);
  return exponent;
}

// Powers of two for the rows and columns that bring the largest element of every row and
// every column near 1 (the equilibration that halves, pass after pass, each row's and then
// each column's binary exponent): the singularity test on the scaled matrix does not depend
// on the units of the rows and columns, and a symmetric positive definite matrix comes to its
// scaling by the diagonal. A power of two changes no digit and shifts an element's exponent
// exactly, so the passes work on the exponents alone. The scaled element (i, j) is the
// input's times 2^-(rowShift[i] + columnShift[j]) (1-based). A zero row or column stays zero,
// for the decomposition to find.
void equilibrate(const double* a, int n, int* rowShift, int* columnShift) {
  int exponents[kMaxInverseOrder * kMaxInverseOrder];
  for (int k = 0; k < n * n; ++k) exponents[k] = binaryExponent(a[k]);
  // Half the exponent of a line's largest scaled element, toward 0; a zero line takes none.
  const auto halfShift = [](int largest) { return largest == kNoExponent ? 0 : largest / 2; };
  // A symmetric matrix with a positive diagonal (cross products, a covariance) starts from
  // its scaling by the diagonal, the point the passes come to for a positive definite one;
  // any other from its own units, as the passes' end is not unique for every matrix.
  bool symmetric = true;
  for (int i = 0; i < n && symmetric; ++i) {
    symmetric = a[i * n + i] > 0.0;
    for (int j = 0; j < i && symmetric; ++j) symmetric = a[i * n + j] == a[j * n + i];
  }
  if (symmetric) {
    for (int i = 1; i <= n; ++i) {
      const int shift = halfShift(exponents[(i - 1) * n + (i - 1)]);
      rowShift[i] = shift;
      columnShift[i] = shift;
    }
  }
  for (int pass = 0; pass < kMostEquilibrationPasses; ++pass) {
    bool changed = false;
    for (int i = 1; i <= n; ++i) {
      int largest = kNoExponent;
      for (int j = 1; j <= n; ++j) {
        const int e = exponents[(i - 1) * n + (j - 1)];
        if (e != kNoExponent) largest = std::max(largest, e - rowShift[i] - columnShift[j]);
      }
      const int shift = halfShift(largest);
      rowShift[i] += shift;
      changed = changed || shift != 0;
    }
    for (int j = 1; j <= n; ++j) {
      int largest = kNoExponent;
      for (int i = 1; i <= n; ++i) {
        const int e = exponents[(i - 1) * n + (j - 1)];
        if (e != kNoExponent) largest = std::max(largest, e - rowShift[i] - columnShift[j]);
      }
      const int shift = halfShift(largest);
      columnShift[j] += shift;
      changed = changed || shift != 0;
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

namespace {

// Inverts A through the scaled copy B = R A C, or A itself where the shifts are null: 1, or 2
// (0 from the back substitution) where it is singular. A^-1 = C B^-1 R, element (i, j) being
// B^-1's times 2^-(columnShift[i] + rowShift[j]), exact as the scaling was. The powers of two
// are taken as factors where extended precision holds every one of them (the shifts stay
// within a few thousand); elsewhere each element is shifted on its own.
int invertScaled(const double* a, int n, double* inverse, const int* rowShift,
                 const int* columnShift) {
  const bool scaled = rowShift != nullptr;
  constexpr bool kFactorsFit = std::numeric_limits<long double>::max_exponent > 4 * 1100;
  long double columnFactor[kMaxInverseOrder + 1] = {};
  long double rowFactor[kMaxInverseOrder + 1] = {};
  LuMatrix work{};
  if (scaled) {
    for (int i = 1; i <= n; ++i) {
      columnFactor[i] = std::ldexp(1.0L, -columnShift[i]);
      rowFactor[i] = std::ldexp(1.0L, -rowShift[i]);
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const long double element = a[(i - 1) * n + (j - 1)];
        work[i][j] = kFactorsFit ? element * rowFactor[i] * columnFactor[j]
                                 : std::ldexp(element, -(rowShift[i] + columnShift[j]));
      }
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) work[i][j] = a[(i - 1) * n + (j - 1)];
    }
  }
  int pivots[kMaxInverseOrder + 1] = {};
  long double rowScale[kMaxInverseOrder + 1] = {};
  long double parity = 1.0L;
  if (decomposeLU(work, n, pivots, parity, rowScale) != 3) return 2;
  for (int j = 1; j <= n; ++j) {
    long double b[kMaxInverseOrder + 1] = {};
    b[j] = 1.0L;
    if (solveLU(work, n, pivots, rowScale, b) == 0) return 0;
    for (int i = 1; i <= n; ++i) {
      long double unscaled = b[i];
      if (scaled) {
        unscaled = kFactorsFit ? b[i] * columnFactor[i] * rowFactor[j]
                               : std::ldexp(b[i], -(columnShift[i] + rowShift[j]));
      }
      const double element = static_cast<double>(unscaled);
      // An inverse beyond a double's range is that of a matrix singular in doubles.
      if (!std::isfinite(element)) return 2;
      inverse[(i - 1) * n + (j - 1)] = element;
    }
  }
  return 1;
}

}  // namespace

int invertMatrix(const double* a, int n, double* inverse, WindowHandle owner) {
  if (n < 0 || a == nullptr || inverse == nullptr) return 0;
  if (n > kMaxInverseOrder) {
    showMessage(owner, "Demasiados regresores", "Proceso Cancelado", MessageIcon::kInformation);
    return 0;
  }
  for (int k = 0; k < n * n; ++k) {
    if (!std::isfinite(a[k])) return kInverseUndefinedValues;
  }
  // A matrix that inverts in the units it comes in costs no more than its decomposition. One
  // found singular there is decided again after the equilibration, so that the units of its
  // rows and columns (a GDP beside a rate) do not make it singular.
  if (invertScaled(a, n, inverse, nullptr, nullptr) == 1) return 1;
  int rowShift[kMaxInverseOrder + 1] = {};
  int columnShift[kMaxInverseOrder + 1] = {};
  equilibrate(a, n, rowShift, columnShift);
  return invertScaled(a, n, inverse, rowShift, columnShift);
}

}  // namespace tarsil
