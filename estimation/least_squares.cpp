// Householder QR least squares (in extended precision for badly conditioned designs), and
// the consistent covariances.
#include "estimation/least_squares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "estimation/wide_vectors.h"
#include "workspace.h"

namespace tarsil {
namespace {

using Real = long double;

// A column whose part orthogonal to the earlier columns is below this share of its own
// length is taken as a combination of them: data held in doubles cannot tell it apart.
constexpr long double kRankTolerance = 1e-15L;
// The largest relative error of the coefficients accepted from a fit in double precision;
// above it the fit is redone in extended precision.
constexpr double kDoubleErrorLimit = 1e-11;

// Four partial sums, so that the additions do not wait on each other.
template <typename T>
T dotProduct(const T* a, const T* b, int count) {
  T s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < count; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// The same sums in double precision, two partial sums to a register: each lane adds the
// same products in the same order as above, so the result is the same to the last bit.
double dotProductNarrow(const double* a, const double* b, int count) {
  typedef double Pair __attribute__((vector_size(16)));
  Pair s01 = {0, 0};
  Pair s23 = {0, 0};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Pair a01, b01, a23, b23;
    std::memcpy(&a01, a + i, sizeof a01);
    std::memcpy(&b01, b + i, sizeof b01);
    std::memcpy(&a23, a + i + 2, sizeof a23);
    std::memcpy(&b23, b + i + 2, sizeof b23);
    s01 += a01 * b01;
    s23 += a23 * b23;
  }
  double s0 = s01[0];
  const double s1 = s01[1];
  const double s2 = s23[0];
  const double s3 = s23[1];
  for (; i < count; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// v[i] -= factor * column[i] for i in from..n-1.
void subtractMultipleNarrow(double* v, const double* column, double factor, int from, int n) {
  for (int i = from; i < n; ++i) v[i] -= factor * column[i];
}

#if TARSIL_WIDE_VECTORS
// The same loops on processors with 256-bit vectors: the four partial sums in one register,
// four elements at a time. Multiplications and additions stay separate operations (no fused
// multiply-add), so every result is the same to the last bit as the narrow loops give.
__attribute__((target("avx2"))) double dotProductWide(const double* a, const double* b,
                                                      int count) {
  typedef double Quad __attribute__((vector_size(32)));
  Quad s = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Quad x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    s += x * y;
  }
  double s0 = s[0];
  const double s1 = s[1];
  const double s2 = s[2];
  const double s3 = s[3];
  for (; i < count; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

__attribute__((target("avx2"))) void subtractMultipleWide(double* v, const double* column,
                                                          double factor, int from, int n) {
  for (int i = from; i < n; ++i) v[i] -= factor * column[i];
}

// Dot products of `a` with m columns at once (m of 1..4), each summed exactly as
// dotProductWide sums it: `a` is read once for all of them and their sums run side by side.
template <int M>
__attribute__((target("avx2"))) void dotProductsWide(const double* a, const double* const* b,
                                                     int count, double* out) {
  typedef double Quad __attribute__((vector_size(32)));
  Quad s[M];
  for (int c = 0; c < M; ++c) s[c] = Quad{0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Quad x;
    std::memcpy(&x, a + i, sizeof x);
    for (int c = 0; c < M; ++c) {
      Quad y;
      std::memcpy(&y, b[c] + i, sizeof y);
      s[c] += x * y;
    }
  }
  for (int c = 0; c < M; ++c) {
    double s0 = s[c][0];
    const double s1 = s[c][1];
    const double s2 = s[c][2];
    const double s3 = s[c][3];
    for (int t = i; t < count; ++t) s0 += a[t] * b[c][t];
    out[c] = (s0 + s1) + (s2 + s3);
  }
}

typedef double Quad __attribute__((vector_size(32)));

// Adds a.b over from..count-1 to the four partial sums s, four elements at a time, then the
// rest to the first sum; the total as dotProductWide gives it.
__attribute__((target("avx2"))) double finishDotProductWide(Quad& s, const double* a,
                                                            const double* b, int from,
                                                            int count) {
  int t = from;
  for (; t + 4 <= count; t += 4) {
    Quad x, y;
    std::memcpy(&x, a + t, sizeof x);
    std::memcpy(&y, b + t, sizeof y);
    s += x * y;
  }
  double s0 = s[0];
  const double s1 = s[1];
  const double s2 = s[2];
  const double s3 = s[3];
  for (; t < count; ++t) s0 += a[t] * b[t];
  return (s0 + s1) + (s2 + s3);
}

// Two dot products, a1.b1 over count1 values and a2.b2 over count2, each summed exactly as
// dotProductWide sums it, in one loop so that their sums run side by side.
__attribute__((target("avx2"))) void twoDotProductsWide(const double* a1, const double* b1,
                                                        int count1, const double* a2,
                                                        const double* b2, int count2,
                                                        double* out) {
  Quad s1 = {0, 0, 0, 0};
  Quad s2 = {0, 0, 0, 0};
  const int both = std::min(count1, count2) / 4 * 4;
  int i = 0;
  for (; i < both; i += 4) {
    Quad x1, y1, x2, y2;
    std::memcpy(&x1, a1 + i, sizeof x1);
    std::memcpy(&y1, b1 + i, sizeof y1);
    std::memcpy(&x2, a2 + i, sizeof x2);
    std::memcpy(&y2, b2 + i, sizeof y2);
    s1 += x1 * y1;
    s2 += x2 * y2;
  }
  out[0] = finishDotProductWide(s1, a1, b1, i, count1);
  out[1] = finishDotProductWide(s2, a2, b2, i, count2);
}

// v[c][i] -= factor[c] * column[i] for i in from..n-1 and m columns (m of 1..4): the same
// operations as subtractMultipleWide, with the column read once for all of them.
template <int M>
__attribute__((target("avx2"))) void subtractMultiplesWide(double* const* v, const double* column,
                                                           const double* factor, int from,
                                                           int n) {
  typedef double Quad __attribute__((vector_size(32)));
  Quad f[M];
  for (int c = 0; c < M; ++c) f[c] = Quad{factor[c], factor[c], factor[c], factor[c]};
  int i = from;
  for (; i + 4 <= n; i += 4) {
    Quad x;
    std::memcpy(&x, column + i, sizeof x);
    for (int c = 0; c < M; ++c) {
      Quad y;
      std::memcpy(&y, v[c] + i, sizeof y);
      y -= f[c] * x;
      std::memcpy(v[c] + i, &y, sizeof y);
    }
  }
  for (; i < n; ++i) {
    for (int c = 0; c < M; ++c) v[c][i] -= factor[c] * column[i];
  }
}

// v[i] -= factor * column[i] for i in from..n-1, and in the same pass the product of `next`
// with the updated v over from+1..n-1, summed exactly as dotProductWide sums it (its quads
// start at from+1; row `from` is updated first on its own).
__attribute__((target("avx2"))) double subtractMultipleThenDotWide(double* v,
                                                                   const double* column,
                                                                   double factor,
                                                                   const double* next, int from,
                                                                   int n) {
  if (from >= n) return 0.0;
  v[from] -= factor * column[from];
  const Quad f = {factor, factor, factor, factor};
  Quad s = {0, 0, 0, 0};
  int i = from + 1;
  for (; i + 4 <= n; i += 4) {
    Quad x, y, z;
    std::memcpy(&x, column + i, sizeof x);
    std::memcpy(&y, v + i, sizeof y);
    y -= f * x;
    std::memcpy(v + i, &y, sizeof y);
    std::memcpy(&z, next + i, sizeof z);
    s += z * y;
  }
  for (int t = i; t < n; ++t) v[t] -= factor * column[t];
  double s0 = s[0];
  const double s1 = s[1];
  const double s2 = s[2];
  const double s3 = s[3];
  for (; i < n; ++i) s0 += next[i] * v[i];
  return (s0 + s1) + (s2 + s3);
}

double subtractMultipleThenDot(double* v, const double* column, double factor,
                               const double* next, int from, int n) {
  if (haveWideVectors()) return subtractMultipleThenDotWide(v, column, factor, next, from, n);
  subtractMultipleNarrow(v, column, factor, from, n);
  return dotProductNarrow(next + from + 1, v + from + 1, n - from - 1);
}

// Up to four columns at a time through the kernels above.
void dotProducts(const double* a, const double* const* b, int m, int count, double* out) {
  if (!haveWideVectors()) {
    for (int c = 0; c < m; ++c) out[c] = dotProductNarrow(a, b[c], count);
    return;
  }
  int c = 0;
  for (; c + 4 <= m; c += 4) dotProductsWide<4>(a, b + c, count, out + c);
  switch (m - c) {
    case 3: dotProductsWide<3>(a, b + c, count, out + c); break;
    case 2: dotProductsWide<2>(a, b + c, count, out + c); break;
    case 1: dotProductsWide<1>(a, b + c, count, out + c); break;
    default: break;
  }
}

void twoDotProducts(const double* a1, const double* b1, int count1, const double* a2,
                    const double* b2, int count2, double* out) {
  if (haveWideVectors()) {
    twoDotProductsWide(a1, b1, count1, a2, b2, count2, out);
  } else {
    out[0] = dotProductNarrow(a1, b1, count1);
    out[1] = dotProductNarrow(a2, b2, count2);
  }
}

void subtractMultiples(double* const* v, const double* column, const double* factor, int m,
                       int from, int n) {
  if (!haveWideVectors()) {
    for (int c = 0; c < m; ++c) subtractMultipleNarrow(v[c], column, factor[c], from, n);
    return;
  }
  int c = 0;
  for (; c + 4 <= m; c += 4) subtractMultiplesWide<4>(v + c, column, factor + c, from, n);
  switch (m - c) {
    case 3: subtractMultiplesWide<3>(v + c, column, factor + c, from, n); break;
    case 2: subtractMultiplesWide<2>(v + c, column, factor + c, from, n); break;
    case 1: subtractMultiplesWide<1>(v + c, column, factor + c, from, n); break;
    default: break;
  }
}

template <>
double dotProduct<double>(const double* a, const double* b, int count) {
  return haveWideVectors() ? dotProductWide(a, b, count) : dotProductNarrow(a, b, count);
}

void subtractMultiple(double* v, const double* column, double factor, int from, int n) {
  if (haveWideVectors()) {
    subtractMultipleWide(v, column, factor, from, n);
  } else {
    subtractMultipleNarrow(v, column, factor, from, n);
  }
}
#else
template <>
double dotProduct<double>(const double* a, const double* b, int count) {
  return dotProductNarrow(a, b, count);
}

void subtractMultiple(double* v, const double* column, double factor, int from, int n) {
  subtractMultipleNarrow(v, column, factor, from, n);
}

void dotProducts(const double* a, const double* const* b, int m, int count, double* out) {
  for (int c = 0; c < m; ++c) out[c] = dotProductNarrow(a, b[c], count);
}

void twoDotProducts(const double* a1, const double* b1, int count1, const double* a2,
                    const double* b2, int count2, double* out) {
  out[0] = dotProductNarrow(a1, b1, count1);
  out[1] = dotProductNarrow(a2, b2, count2);
}

double subtractMultipleThenDot(double* v, const double* column, double factor,
                               const double* next, int from, int n) {
  subtractMultipleNarrow(v, column, factor, from, n);
  return dotProductNarrow(next + from + 1, v + from + 1, n - from - 1);
}

void subtractMultiples(double* const* v, const double* column, const double* factor, int m,
                       int from, int n) {
  for (int c = 0; c < m; ++c) subtractMultipleNarrow(v[c], column, factor[c], from, n);
}
#endif

// The extended-precision forms, one column after the other.
void dotProducts(const long double* a, const long double* const* b, int m, int count,
                 long double* out) {
  for (int c = 0; c < m; ++c) out[c] = dotProduct(a, b[c], count);
}

void twoDotProducts(const long double* a1, const long double* b1, int count1,
                    const long double* a2, const long double* b2, int count2, long double* out) {
  out[0] = dotProduct(a1, b1, count1);
  out[1] = dotProduct(a2, b2, count2);
}

void subtractMultiples(long double* const* v, const long double* column,
                       const long double* factor, int m, int from, int n) {
  for (int c = 0; c < m; ++c) {
    for (int i = from; i < n; ++i) v[c][i] -= factor[c] * column[i];
  }
}

// v[i] -= factor * column[i] for i in from..n-1, in the precision T.
template <typename T>
void subtractMultiple(T* v, const T* column, T factor, int from, int n) {
  for (int i = from; i < n; ++i) v[i] -= factor * column[i];
}

// The same update, then the product of `next` with v over from+1..n-1 as dotProduct gives it.
long double subtractMultipleThenDot(long double* v, const long double* column,
                                    long double factor, const long double* next, int from,
                                    int n) {
  subtractMultiple(v, column, factor, from, n);
  return dotProduct(next + from + 1, v + from + 1, n - from - 1);
}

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
      if (original == 0 || norm <= static_cast<T>(kRankTolerance) * original) return false;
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
// The squared lengths of the K columns of x (n x K) and the sum of the squared residuals,
// each summed in the order of the rows. With K fixed the column sums stay in registers from
// row to row, and the residuals' sum runs beside them.
template <int K>
double lengthsAndResidual(const double* x, const long double* r, int n, double* length) {
  double sums[K] = {};
  double residual = 0;
  for (int i = 0; i < n; ++i) {
    const double* row = x + static_cast<std::size_t>(i) * K;
    for (int j = 0; j < K; ++j) sums[j] += row[j] * row[j];
    residual += static_cast<double>(r[i] * r[i]);
  }
  for (int j = 0; j < K; ++j) length[j] = sums[j];
  return residual;
}

// The same for any k from 1 to kMaxRegressors, which fitLeastSquares has checked.
template <int... Ks>
double lengthsAndResidualOf(std::integer_sequence<int, Ks...>, const double* x,
                            const long double* r, int n, int k, double* length) {
  using Kernel = double (*)(const double*, const long double*, int, double*);
  static constexpr Kernel kKernels[] = {&lengthsAndResidual<Ks + 1>...};
  return kKernels[k - 1](x, r, n, length);
}

template <typename T>
bool accurateInDouble(const Factorisation<T>& f, const std::vector<T>& ri, const double* x,
                      const std::vector<long double>& b, const std::vector<long double>& r) {
  const int k = f.k;
  std::vector<double> length(k, 0.0);
  const double residual = lengthsAndResidualOf(std::make_integer_sequence<int, kMaxRegressors>(),
                                               x, r.data(), f.n, k, length.data());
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
  if (std::is_same_v<T, double> && !accurateInDouble(f, ri, x, b, r)) return false;

  fit.beta.assign(b.begin(), b.end());
  fit.residuals.resize(n);
  fit.fitted.resize(n);
  // The sums of the squared residuals and of the squared dependent, each in the order of the
  // rows, side by side.
  long double scr = 0;
  long double squares = 0;
  double* residuals = fit.residuals.data();
  double* fitted = fit.fitted.data();
  for (int i = 0; i < n; ++i) {
    residuals[i] = static_cast<double>(r[i]);
    fitted[i] = static_cast<double>(static_cast<long double>(y[i]) - r[i]);
    scr += r[i] * r[i];
    squares += static_cast<long double>(y[i]) * y[i];
  }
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

// Inverts the symmetric positive definite matrix m (q x q) by Cholesky; false when it is not.
bool invertSymmetric(std::vector<Real>& m, int q) {
  std::vector<Real> l(static_cast<std::size_t>(q) * q, 0);
  Real largest = 0;
  for (int i = 0; i < q; ++i) largest = std::max(largest, std::fabs(m[i * q + i]));
  if (largest == 0) return false;
  for (int j = 0; j < q; ++j) {
    Real d = m[j * q + j];
    for (int p = 0; p < j; ++p) d -= l[j * q + p] * l[j * q + p];
    if (!(d > 1e-17L * largest)) return false;
    l[j * q + j] = std::sqrt(d);
    for (int i = j + 1; i < q; ++i) {
      Real s = m[i * q + j];
      for (int p = 0; p < j; ++p) s -= l[i * q + p] * l[j * q + p];
      l[i * q + j] = s / l[j * q + j];
    }
  }
  // inverse of L, then L^-T L^-1.
  std::vector<Real> li(static_cast<std::size_t>(q) * q, 0);
  for (int j = 0; j < q; ++j) {
    li[j * q + j] = 1 / l[j * q + j];
    for (int i = j + 1; i < q; ++i) {
      Real s = 0;
      for (int p = j; p < i; ++p) s -= l[i * q + p] * li[p * q + j];
      li[i * q + j] = s / l[i * q + i];
    }
  }
  for (int i = 0; i < q; ++i) {
    for (int j = 0; j < q; ++j) {
      Real s = 0;
      for (int p = std::max(i, j); p < q; ++p) s += li[p * q + i] * li[p * q + j];
      m[i * q + j] = s;
    }
  }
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
    return;
  }
  if (fitInPrecision<double>(x, y, fit)) return;
  if (fit.status == FitStatus::kSingular) {
    // Double precision may miss a column that extended precision still tells apart.
    fit.status = FitStatus::kDone;
  }
  fitInPrecision<long double>(x, y, fit);
}

LeastSquaresFit fitLeastSquares(const double* x, const double* y, int n, int k) {
  LeastSquaresFit fit;
  fitLeastSquares(x, y, n, k, fit);
  return fit;
}

std::vector<double> computeConsistentCovariance(const double* x, const LeastSquaresFit& fit,
                                                int lags) {
  const int n = fit.n;
  const int k = fit.k;
  std::vector<Real> u(static_cast<std::size_t>(n) * k);  // e_i x_i
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < k; ++j) {
      u[static_cast<std::size_t>(i) * k + j] =
          static_cast<Real>(fit.residuals[i]) * x[static_cast<std::size_t>(i) * k + j];
    }
  }
  std::vector<Real> s(static_cast<std::size_t>(k) * k, 0);
  for (int i = 0; i < n; ++i) {
    const Real* ui = &u[static_cast<std::size_t>(i) * k];
    for (int a = 0; a < k; ++a) {
      for (int b = 0; b < k; ++b) s[a * k + b] += ui[a] * ui[b];
    }
  }
  const int lastLag = std::min(lags, n - 1);
  for (int l = 1; l <= lastLag; ++l) {
    const Real weight = 1 - static_cast<Real>(l) / (static_cast<Real>(lags) + 1);
    for (int i = l; i < n; ++i) {
      const Real* ui = &u[static_cast<std::size_t>(i) * k];
      const Real* uj = &u[static_cast<std::size_t>(i - l) * k];
      for (int a = 0; a < k; ++a) {
        for (int b = 0; b < k; ++b) s[a * k + b] += weight * (ui[a] * uj[b] + uj[a] * ui[b]);
      }
    }
  }
  const std::vector<double>& v = fit.inverseCrossProducts;
  std::vector<Real> vs(static_cast<std::size_t>(k) * k, 0);
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      Real sum = 0;
      for (int p = 0; p < k; ++p) sum += static_cast<Real>(v[a * k + p]) * s[p * k + b];
      vs[a * k + b] = sum;
    }
  }
  std::vector<double> covariance(static_cast<std::size_t>(k) * k);
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      Real sum = 0;
      for (int p = 0; p < k; ++p) sum += vs[a * k + p] * static_cast<Real>(v[p * k + b]);
      covariance[static_cast<std::size_t>(a) * k + b] = static_cast<double>(sum);
    }
  }
  return covariance;
}

bool computeWaldStatistic(const std::vector<double>& beta, const std::vector<double>& covariance,
                          const std::vector<bool>& keep, double& statistic) {
  const int k = static_cast<int>(beta.size());
  std::vector<int> kept;
  for (int j = 0; j < k; ++j) {
    if (keep[j]) kept.push_back(j);
  }
  const int q = static_cast<int>(kept.size());
  statistic = 0.0;
  if (q == 0) return true;
  std::vector<Real> m(static_cast<std::size_t>(q) * q);
  for (int a = 0; a < q; ++a) {
    for (int b = 0; b < q; ++b) m[a * q + b] = covariance[static_cast<std::size_t>(kept[a]) * k + kept[b]];
  }
  if (!invertSymmetric(m, q)) return false;
  Real sum = 0;
  for (int a = 0; a < q; ++a) {
    for (int b = 0; b < q; ++b) sum += beta[kept[a]] * m[a * q + b] * beta[kept[b]];
  }
  statistic = static_cast<double>(sum / q);
  return true;
}

}  // namespace tarsil
