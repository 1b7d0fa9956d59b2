// The vector loops of the least-squares fit in double precision: dot products and column
// updates, in 256-bit vector forms where the processor has them and in narrow forms where it
// has not, both summing in the same order so that a fit gives the same result to the bit on
// any processor.
#include "estimation/least_squares_kernels.h"

#include <algorithm>
#include <cstring>

#include "estimation/wide_vectors.h"

namespace tarsil {
namespace {

// The same sums in double precision, two partial sums to a register: each lane adds the
// same products in the same order as dotProduct, so the result is the same to the last bit.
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

}  // namespace

#if TARSIL_WIDE_VECTORS
namespace {

// The same loops on processors with 256-bit vectors: the four partial sums in one register,
// four elements at a time. Multiplications and additions stay separate operations (no fused
// multiply-add), so every result is the same to the last bit as the narrow loops give.
typedef double Quad __attribute__((vector_size(32)));

// Adds a.b over from..count-1 to the four partial sums s, four elements at a time, then the
// rest to the first sum, and returns (s0 + s1) + (s2 + s3): every wide dot product ends here.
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

__attribute__((target("avx2"))) double dotProductWide(const double* a, const double* b,
                                                      int count) {
  Quad s = {0, 0, 0, 0};
  return finishDotProductWide(s, a, b, 0, count);
}

__attribute__((target("avx2"))) void subtractMultipleWide(double* v, const double* column,
                                                          double factor, int from, int n) {
  for (int i = from; i < n; ++i) v[i] -= factor * column[i];
}

// Dot products of `a` with m columns at once (m of 1..8), each summed exactly as
// dotProductWide sums it: `a` is read once for all of them and their sums run side by side.
template <int M>
__attribute__((target("avx2"))) void dotProductsWide(const double* a, const double* const* b,
                                                     int count, double* out) {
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
  for (int c = 0; c < M; ++c) out[c] = finishDotProductWide(s[c], a, b[c], i, count);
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

// v[c][i] -= factor[c] * column[i] for i in from..n-1 and m columns (m of 1..8): the same
// operations as subtractMultipleWide, with the column read once for all of them.
template <int M>
__attribute__((target("avx2"))) void subtractMultiplesWide(double* const* v, const double* column,
                                                           const double* factor, int from,
                                                           int n) {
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
  return finishDotProductWide(s, next, v, i, n);
}

}  // namespace

double subtractMultipleThenDot(double* v, const double* column, double factor,
                               const double* next, int from, int n) {
  if (haveWideVectors()) return subtractMultipleThenDotWide(v, column, factor, next, from, n);
  subtractMultipleNarrow(v, column, factor, from, n);
  return dotProductNarrow(next + from + 1, v + from + 1, n - from - 1);
}

// Up to eight columns at a time through the kernels above: their sums (or factors) and the
// shared column fill at most nine of the sixteen vector registers, and each pass reads the
// shared column once.
void dotProducts(const double* a, const double* const* b, int m, int count, double* out) {
  if (!haveWideVectors()) {
    for (int c = 0; c < m; ++c) out[c] = dotProductNarrow(a, b[c], count);
    return;
  }
  int c = 0;
  for (; c + 8 <= m; c += 8) dotProductsWide<8>(a, b + c, count, out + c);
  switch (m - c) {
    case 7: dotProductsWide<7>(a, b + c, count, out + c); break;
    case 6: dotProductsWide<6>(a, b + c, count, out + c); break;
    case 5: dotProductsWide<5>(a, b + c, count, out + c); break;
    case 4: dotProductsWide<4>(a, b + c, count, out + c); break;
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
  for (; c + 8 <= m; c += 8) subtractMultiplesWide<8>(v + c, column, factor + c, from, n);
  switch (m - c) {
    case 7: subtractMultiplesWide<7>(v + c, column, factor + c, from, n); break;
    case 6: subtractMultiplesWide<6>(v + c, column, factor + c, from, n); break;
    case 5: subtractMultiplesWide<5>(v + c, column, factor + c, from, n); break;
    case 4: subtractMultiplesWide<4>(v + c, column, factor + c, from, n); break;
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

}  // namespace tarsil
