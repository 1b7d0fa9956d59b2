// The loops the least-squares fit spends its time in: dot products and column updates, in
// double precision (least_squares_kernels.cpp: vector forms chosen by the processor, each
// summing in one fixed order) and in extended precision (here). Internal to the estimation.
#pragma once

namespace tarsil {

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

// The same sums in double precision, added in the same order to the last bit.
template <>
double dotProduct<double>(const double* a, const double* b, int count);

// v[i] -= factor * column[i] for i in from..n-1.
void subtractMultiple(double* v, const double* column, double factor, int from, int n);
// Dot products of `a` with m columns b[0..m-1] over `count` values, into out.
void dotProducts(const double* a, const double* const* b, int m, int count, double* out);
// a1.b1 over count1 values and a2.b2 over count2, into out[0] and out[1].
void twoDotProducts(const double* a1, const double* b1, int count1, const double* a2,
                    const double* b2, int count2, double* out);
// v[c][i] -= factor[c] * column[i] for i in from..n-1 and the m columns v[0..m-1].
void subtractMultiples(double* const* v, const double* column, const double* factor, int m,
                       int from, int n);
// subtractMultiple, then the product of `next` with v over from+1..n-1 as dotProduct gives it.
double subtractMultipleThenDot(double* v, const double* column, double factor,
                               const double* next, int from, int n);

// The extended-precision forms, one column after the other.
inline void dotProducts(const long double* a, const long double* const* b, int m, int count,
                        long double* out) {
  for (int c = 0; c < m; ++c) out[c] = dotProduct(a, b[c], count);
}

inline void twoDotProducts(const long double* a1, const long double* b1, int count1,
                           const long double* a2, const long double* b2, int count2,
                           long double* out) {
  out[0] = dotProduct(a1, b1, count1);
  out[1] = dotProduct(a2, b2, count2);
}

inline void subtractMultiples(long double* const* v, const long double* column,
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
inline long double subtractMultipleThenDot(long double* v, const long double* column,
                                           long double factor, const long double* next,
                                           int from, int n) {
  subtractMultiple(v, column, factor, from, n);
  return dotProduct(next + from + 1, v + from + 1, n - from - 1);
}

}  // namespace tarsil
