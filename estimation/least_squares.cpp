// Householder QR least squares, in double precision where the design allows it and in
// extended precision for badly conditioned designs, with one step of iterative refinement.
#include "estimation/least_squares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "estimation/least_squares_kernels.h"
#include "workspace.h"

namespace tarsil {
namespace {

// A column whose part orthogonal to the earlier columns is below this share of its own
// length is taken as a combination of them: data held in doubles cannot tell it apart.
constexpr long double kRankTolerance = 1e-15L;
// The largest relative error of the coefficients accepted from a fit in double precision;
// above it the fit is redone in extended precision.
constexpr double kDoubleErrorLimit = 1e-11;

// The Householder factorisation of X (column-major, n x k) in the precision T: the upper
// triangle holds R, below it the reflection vectors; diagonal[j] is R(j, j) and scale[j]
// the factor of reflection j.
template <typename T>
struct Factorisation {
  int n = 0;
  int k = 0;
  std::vector<T> a;
  std::vector<T> diagonal;
  std::vector<T> scale;
  // After a deficient rank: the column that made it, and whether it was zero.
  int failedColumn = -1;
  bool failedColumnZero = false;

  T r(int row, int col) const { return a[static_cast<std::size_t>(col) * n + row]; }

  // False on a deficient rank.
  bool decompose(const double* x) {
    a.resize(static_cast<std::size_t>(n) * k);
    // Eight rows at a time: their values lie together in x, and each column receives eight
    // consecutive values (a whole cache line) from them.
    constexpr int kRows = 8;
    for (int first = 0; first < n; first += kRows) {
      const int rows = std::min(kRows, n - first);
      const double* block = x + static_cast<std::size_t>(first) * k;
      for (int j = 0; j < k; ++j) {
        T* column = &a[static_cast<std::size_t>(j) * n + first];
        for (int q = 0; q < rows; ++q) column[q] = block[static_cast<std::size_t>(q) * k + j];
      }
    }
    diagonal.assign(k, 0);
    scale.assign(k, 0);
    for (int j = 0; j < k; ++j) {
      T* column = &a[static_cast<std::size_t>(j) * n];
      // The column's length and that of its part from row j on, side by side.
      T lengths[2];
      twoDotProducts(column, column, n, column + j, column + j, n - j, lengths);
      const T original = std::sqrt(lengths[0]);
      const T norm = std::sqrt(lengths[1]);
      if (original == 0 || norm <= static_cast<T>(kRankTolerance) * original) {
        failedColumn = j;
        failedColumnZero = original == 0;
        return false;
      }
      const T alpha = column[j] > 0 ? -norm : norm;
      column[j] -= alpha;
      // The reflection's squared length and the later columns' products with it do not
      // depend on each other: they are taken together, then the columns updated together.
      const int others = k - j - 1;
      starts[0] = column + j;
      for (int c = 0; c < others; ++c) {
        updated[c] = &a[static_cast<std::size_t>(j + 1 + c) * n];
        starts[c + 1] = updated[c] + j;
      }
      dotProducts(column + j, starts.data(), others + 1, n - j, products.data());
      const T vNorm2 = products[0];
      scale[j] = vNorm2 == 0 ? 0 : 2 / vNorm2;
      diagonal[j] = alpha;
      for (int c = 0; c < others; ++c) factors[c] = products[c + 1] * scale[j];
      subtractMultiples(updated.data(), column, factors.data(), others, j, n);
    }
    return true;
  }

  // The later columns of a step of decompose, their products and factors.
  std::array<T*, kMaxRegressors> updated{};
  std::array<const T*, kMaxRegressors + 1> starts{};
  std::array<T, kMaxRegressors + 1> products{};
  std::array<T, kMaxRegressors> factors{};

  // Q' v, in place (n values).
  void applyTransposedQ(T* v) const {
    if (k < 1) return;
    // Each reflection's update of v is followed by the next reflection's product with v: the
    // two are taken in one pass over the rows.
    T dot = dotProduct(a.data(), v, n) * scale[0];
    for (int j = 0; j < k; ++j) {
      const T* column = &a[static_cast<std::size_t>(j) * n];
      if (j + 1 < k) {
        const T* next = &a[static_cast<std::size_t>(j + 1) * n];
        dot = subtractMultipleThenDot(v, column, dot, next, j, n) * scale[j + 1];
      } else {
        subtractMultiple(v, column, dot, j, n);
      }
    }
  }

  // The first k columns of Q, row-major n x k, into q: column j is H_0 ... H_(k-1) e_j.
  void thinQ(std::vector<T>& q) const {
    q.assign(static_cast<std::size_t>(n) * k, 0);
    std::vector<T> v(static_cast<std::size_t>(n));
    for (int c = 0; c < k; ++c) {
      std::fill(v.begin(), v.end(), T(0));
      v[c] = 1;
      for (int j = std::min(c, k - 1); j >= 0; --j) {
        const T* column = &a[static_cast<std::size_t>(j) * n];
        T dot = 0;
        for (int i = j; i < n; ++i) dot += column[i] * v[i];
        dot *= scale[j];
        for (int i = j; i < n; ++i) v[i] -= dot * column[i];
      }
      for (int i = 0; i < n; ++i) q[static_cast<std::size_t>(i) * k + c] = v[i];
    }
  }

  // Solves R b = c (the first k entries of c) into b.
  void solveUpper(const std::vector<T>& c, std::vector<T>& b) const {
    b.resize(k);
    for (int j = k - 1; j >= 0; --j) {
      T sum = c[j];
      for (int c2 = j + 1; c2 < k; ++c2) sum -= r(j, c2) * b[c2];
      b[j] = sum / diagonal[j];
    }
  }

  // R^-1, row-major upper triangle, into ri.
  void inverseOfR(std::vector<T>& ri) const {
    ri.assign(static_cast<std::size_t>(k) * k, 0);
    for (int j = 0; j < k; ++j) {
      ri[j * k + j] = 1 / diagonal[j];
      for (int i = j - 1; i >= 0; --i) {
        T sum = 0;
        for (int p = i + 1; p <= j; ++p) sum += r(i, p) * ri[p * k + j];
        ri[i * k + j] = -sum / diagonal[i];
      }
    }
  }
};

// Condition number of R in the 1-norm, with every column scaled to unit length (the
// squared lengths of the columns of X in `length`).
template <typename T>
double conditionOfR(const Factorisation<T>& f, const std::vector<T>& ri,
                    const std::vector<double>& length) {
  const int k = f.k;
  double normR = 0, normInverse = 0;
  for (int j = 0; j < k; ++j) {
    const double unit = std::sqrt(length[j]);
    double column = 0;
    for (int i = 0; i <= j; ++i) column += std::fabs(static_cast<double>(f.r(i, j))) / unit;
    normR = std::max(normR, column);
  }
  for (int j = 0; j < k; ++j) {
    double column = 0;
    for (int i = 0; i <= j; ++i) {
      column += std::fabs(static_cast<double>(ri[i * k + j])) * std::sqrt(length[i]);
    }
    normInverse = std::max(normInverse, column);
  }
  return normR * normInverse;
}

// The first-order error bound of least squares in double precision, with the columns
// scaled to unit length: eps * cond * (1 + cond * |r| / |b|). Large residuals on a badly
// conditioned design (high powers of one variable) make the second term dominate.
//
// The sums over the rows a fit ends with, each in the order of the rows: the squared lengths
// of the columns of X and the squared residuals in double precision (for the bound), the
// squared residuals and the squared dependent in extended precision (for the fit); with the
// residuals and fitted values in double precision. They are taken in one pass over the rows,
// so that their additions, each waiting on its own sum only, run side by side.
struct RowSums {
  double length[kMaxRegressors] = {};
  double residual = 0;
  long double scr = 0;
  long double squares = 0;
  long double dependent = 0;
};

template <int K>
void rowSums(const double* x, const double* y, const long double* r, int n, double* residuals,
             double* fitted, RowSums& out) {
  double sums[K] = {};
  double residual = 0;
  long double scr = 0;
  long double squares = 0;
  long double dependent = 0;
  for (int i = 0; i < n; ++i) {
    const double* row = x + static_cast<std::size_t>(i) * K;
    for (int j = 0; j < K; ++j) sums[j] += row[j] * row[j];
    const long double square = r[i] * r[i];
    residual += static_cast<double>(square);
    residuals[i] = static_cast<double>(r[i]);
    fitted[i] = static_cast<double>(static_cast<long double>(y[i]) - r[i]);
    scr += square;
    squares += static_cast<long double>(y[i]) * y[i];
    dependent += y[i];
  }
  for (int j = 0; j < K; ++j) out.length[j] = sums[j];
  out.residual = residual;
  out.scr = scr;
  out.squares = squares;
  out.dependent = dependent;
}

// The same for any k from 1 to kMaxRegressors, which fitLeastSquares has checked.
template <int... Ks>
void rowSumsOf(std::integer_sequence<int, Ks...>, const double* x, const double* y,
               const long double* r, int n, int k, double* residuals, double* fitted,
               RowSums& out) {
  using Kernel = void (*)(const double*, const double*, const long double*, int, double*,
                          double*, RowSums&);
  static constexpr Kernel kKernels[] = {&rowSums<Ks + 1>...};
  kKernels[k - 1](x, y, r, n, residuals, fitted, out);
}

// Whether the fit in double precision is accurate enough, from the squared lengths of the
// columns and the squared residuals.
template <typename T>
bool accurateInDouble(const Factorisation<T>& f, const std::vector<T>& ri,
                      const std::vector<long double>& b, const RowSums& sums) {
  const int k = f.k;
  const std::vector<double> length(sums.length, sums.length + k);
  const double residual = sums.residual;
  double scaledBeta = 0;
  for (int j = 0; j < k; ++j) scaledBeta += static_cast<double>(b[j] * b[j]) * length[j];
  const double condition = conditionOfR(f, ri, length);
  const double ratio = scaledBeta > 0 ? std::sqrt(residual / scaledBeta) : 1e300;
  const double bound = 2.2e-16 * condition * (1 + condition * ratio);
  return bound < kDoubleErrorLimit;
}

// r = y - X b in extended precision, each row summed in the order of its columns. Four
// rows at a time, so that their sums do not wait on each other.
void residualsOf(const double* x, const double* y, int n, int k, const long double* b,
                 long double* r) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const double* row0 = x + static_cast<std::size_t>(i) * k;
    const double* row1 = row0 + k;
    const double* row2 = row1 + k;
    const double* row3 = row2 + k;
    long double fit0 = 0, fit1 = 0, fit2 = 0, fit3 = 0;
    for (int j = 0; j < k; ++j) {
      const long double bj = b[j];
      fit0 += static_cast<long double>(row0[j]) * bj;
      fit1 += static_cast<long double>(row1[j]) * bj;
      fit2 += static_cast<long double>(row2[j]) * bj;
      fit3 += static_cast<long double>(row3[j]) * bj;
    }
    r[i] = static_cast<long double>(y[i]) - fit0;
    r[i + 1] = static_cast<long double>(y[i + 1]) - fit1;
    r[i + 2] = static_cast<long double>(y[i + 2]) - fit2;
    r[i + 3] = static_cast<long double>(y[i + 3]) - fit3;
  }
  for (; i < n; ++i) {
    long double fit = 0;
    const double* row = x + static_cast<std::size_t>(i) * k;
    for (int j = 0; j < k; ++j) fit += static_cast<long double>(row[j]) * b[j];
    r[i] = static_cast<long double>(y[i]) - fit;
  }
}

// The working memory of a fit in the precision T, kept from one fit to the next: a run of
// regressions (a loop of estimations) then neither allocates nor clears its large blocks.
template <typename T>
struct FitMemory {
  Factorisation<T> f;
  std::vector<T> ri;          // R^-1
  std::vector<T> c;           // Q' y
  std::vector<T> first;       // the first solution
  std::vector<T> rt;          // Q' r
  std::vector<T> correction;  // the refinement step
};

struct FitScratch {
  FitMemory<double> inDouble;
  FitMemory<long double> inExtended;
  std::vector<long double> b;  // coefficients
  std::vector<long double> r;  // residuals
};

FitScratch& fitScratch() {
  static thread_local FitScratch scratch;
  return scratch;
}

template <typename T>
FitMemory<T>& fitMemory(FitScratch& scratch) {
  if constexpr (std::is_same_v<T, double>) {
    return scratch.inDouble;
  } else {
    return scratch.inExtended;
  }
}

// The fit in the precision T; false (with the status set) on a deficient rank, or when T is
// double and the design is too badly conditioned for it.
template <typename T>
bool fitInPrecision(const double* x, const double* y, LeastSquaresFit& fit) {
  const int n = fit.n;
  const int k = fit.k;
  FitScratch& scratch = fitScratch();
  FitMemory<T>& memory = fitMemory<T>(scratch);
  Factorisation<T>& f = memory.f;
  f.n = n;
  f.k = k;
  if (!f.decompose(x)) {
    fit.status = FitStatus::kSingular;
    fit.singularColumn = f.failedColumn;
    fit.singularColumnZero = f.failedColumnZero;
    return false;
  }
  std::vector<T>& ri = memory.ri;
  f.inverseOfR(ri);
  std::vector<T>& c = memory.c;
  c.assign(y, y + n);
  f.applyTransposedQ(c.data());
  f.solveUpper(c, memory.first);
  std::vector<long double>& b = scratch.b;
  b.assign(memory.first.begin(), memory.first.end());
  // One refinement step: the correction from the residuals of the first solution.
  std::vector<long double>& r = scratch.r;
  r.resize(n);
  residualsOf(x, y, n, k, b.data(), r.data());
  std::vector<T>& rt = memory.rt;
  rt.assign(r.begin(), r.end());
  f.applyTransposedQ(rt.data());
  f.solveUpper(rt, memory.correction);
  for (int j = 0; j < k; ++j) b[j] += memory.correction[j];
  residualsOf(x, y, n, k, b.data(), r.data());
  fit.residuals.resize(n);
  fit.fitted.resize(n);
  double* residuals = fit.residuals.data();
  double* fitted = fit.fitted.data();
  long double scr = 0;
  long double squares = 0;
  long double dependent = 0;
  if constexpr (std::is_same_v<T, double>) {
    RowSums sums;
    rowSumsOf(std::make_integer_sequence<int, kMaxRegressors>(), x, y, r.data(), n, k,
              residuals, fitted, sums);
    if (!accurateInDouble(f, ri, b, sums)) return false;
    scr = sums.scr;
    squares = sums.squares;
    dependent = sums.dependent;
  } else {
    // The sums of the squared residuals, of the squared dependent and of the dependent, each
    // in the order of the rows, side by side.
    for (int i = 0; i < n; ++i) {
      residuals[i] = static_cast<double>(r[i]);
      fitted[i] = static_cast<double>(static_cast<long double>(y[i]) - r[i]);
      scr += r[i] * r[i];
      squares += static_cast<long double>(y[i]) * y[i];
      dependent += y[i];
    }
  }
  fit.dependentSum = dependent;
  fit.beta.assign(b.begin(), b.end());
  fit.residualSumOfSquares = static_cast<double>(scr);
  // Residuals at the rounding level of the data are an exact fit (n = k, or the dependent
  // among the regressors): they are 0, so that statistics divided by them stay undefined
  // rather than computed from rounding noise.
  if (std::sqrt(scr) <= 16 * 2.2204460492503131e-16L * std::sqrt(squares)) {
    for (int i = 0; i < n; ++i) {
      fit.residuals[i] = 0.0;
      fit.fitted[i] = y[i];
    }
    fit.residualSumOfSquares = 0.0;
  }
  // (X'X)^-1 = R^-1 R^-T.
  fit.inverseCrossProducts.assign(static_cast<std::size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      long double sum = 0;
      for (int p = std::max(i, j); p < k; ++p) {
        sum += static_cast<long double>(ri[i * k + p]) * ri[j * k + p];
      }
      fit.inverseCrossProducts[static_cast<std::size_t>(i) * k + j] = static_cast<double>(sum);
    }
  }
  fit.status = FitStatus::kDone;
  return true;
}

}  // namespace

void fitLeastSquares(const double* x, const double* y, int n, int k, LeastSquaresFit& fit) {
  fit.status = FitStatus::kDone;
  fit.n = n;
  fit.k = k;
  fit.residualSumOfSquares = 0.0;
  if (k > kMaxRegressors) {
    fit.status = FitStatus::kTooManyRegressors;
    return;
  }
  if (k < 1 || n < k) {
    fit.status = FitStatus::kSingular;
    fit.singularColumn = -1;
    fit.singularColumnZero = false;
    return;
  }
  if (fitInPrecision<double>(x, y, fit)) return;
  if (fit.status == FitStatus::kSingular) {
    // Double precision may miss a column that extended precision still tells apart.
    fit.status = FitStatus::kDone;
  }
  fitInPrecision<long double>(x, y, fit);
}

bool factoriseInExtendedPrecision(const double* x, int n, int k, std::vector<long double>& r,
                                  std::vector<long double>& q) {
  if (k < 1 || k > kMaxRegressors || n < k) return false;
  Factorisation<long double> f;
  f.n = n;
  f.k = k;
  if (!f.decompose(x)) return false;
  r.assign(static_cast<std::size_t>(k) * k, 0);
  for (int i = 0; i < k; ++i) {
    r[static_cast<std::size_t>(i) * k + i] = f.diagonal[i];
    for (int j = i + 1; j < k; ++j) r[static_cast<std::size_t>(i) * k + j] = f.r(i, j);
  }
  f.thinQ(q);
  return true;
}

void findSpannedColumns(const double* x, int n, int k, std::vector<int>& spanned) {
  spanned.clear();
  if (n < 1 || k < 1) return;
  // Each column meets the reflections of the columns kept before it, in their order, as the
  // factorisation applies them; a spanned column makes no reflection.
  std::vector<long double> a(x, x + static_cast<std::size_t>(n) * k);
  std::vector<const long double*> reflections;
  std::vector<long double> scales;
  for (int j = 0; j < k; ++j) {
    const int rank = static_cast<int>(reflections.size());
    if (rank == n) break;
    long double* column = &a[static_cast<std::size_t>(j) * n];
    for (int r = 0; r < rank; ++r) {
      const long double* v = reflections[r];
      long double dot = 0;
      for (int i = r; i < n; ++i) dot += v[i] * column[i];
      dot *= scales[r];
      for (int i = r; i < n; ++i) column[i] -= dot * v[i];
    }
    long double whole = 0;
    long double below = 0;
    for (int i = 0; i < n; ++i) {
      const long double square = column[i] * column[i];
      whole += square;
      if (i >= rank) below += square;
    }
    const long double original = std::sqrt(whole);
    const long double norm = std::sqrt(below);
    if (original == 0 || norm <= kRankTolerance * original) {
      spanned.push_back(j);
      continue;
    }
    column[rank] -= column[rank] > 0 ? -norm : norm;
    long double length = 0;
    for (int i = rank; i < n; ++i) length += column[i] * column[i];
    reflections.push_back(column);
    scales.push_back(length == 0 ? 0 : 2 / length);
  }
}

LeastSquaresFit fitLeastSquares(const double* x, const double* y, int n, int k) {
  LeastSquaresFit fit;
  fitLeastSquares(x, y, n, k, fit);
  return fit;
}

}  // namespace tarsil
