// Time-series routines of the G13 family: differencing, sample autocorrelations and partial
// autocorrelations. Each returns an error code in the manner of the routines it stands in
// for (the callers' IFAIL): 0 when done, otherwise
//   1  invalid counts or orders (nothing is written),
//   2  the data do not allow the computation (see each routine).
// Arrays are 0-based: element 0 holds lag 1 or the first value.
#pragma once

#include <vector>

namespace tarsil {

inline constexpr int g13Done = 0;
inline constexpr int g13InvalidArgument = 1;
inline constexpr int g13Undefined = 2;

// G13AAF. Applies d non-seasonal differences (1 - B)^d and D seasonal differences
// (1 - B^s)^D to the count values of x and writes the count - d - D*s differenced values to
// differences[0 ..]; differences[i] belongs to x[i + d + D*s]. The order of the two kinds
// does not change the result.
// Call-site arguments: X = x, NX = count, ND = order (d), NDS = seasonalOrder (D),
// NS = seasonLength (s), XD = differences, NXD = differenceCount; IFAIL is the result.
// Code 1: count < 1, d < 0, D < 0, s < 0, or D > 0 with s < 1. Code 2: no value would be left
// (count <= d + D*s). On failure differenceCount is 0 and differences is not written.
// differences must hold count - d - D*s values; x and differences must not overlap.
int differenceSeries(const double* x, int count, int order, int seasonalOrder, int seasonLength,
                     double* differences, int& differenceCount);

// The sums behind the sample autocorrelations of the count values of x, each in extended
// precision and in the order of t: the mean m, the sum of squares c_0 = sum (x_t - m)^2 and,
// for k = 1 .. lagCount, c_k = sum_{t=0}^{count-1-k} (x_t - m)(x_{t+k} - m) in products[k - 1]
// (0 for k >= count). The products are summed only when c_0 > 0 (also when it is infinite);
// otherwise, and for lagCount < 1, products is empty.
struct LaggedSums {
  long double mean = 0.0L;
  long double squares = 0.0L;
  std::vector<long double> products;
  // Grouped sums only: the pairs behind each c_k (pairs[k - 1]); a lag without any has no
  // autocorrelation. Empty for the ungrouped sums.
  std::vector<long> pairs;
};
void sumLaggedProducts(const double* x, int count, int lagCount, LaggedSums& sums);

// The same sums for values that fall into groups (the individuals of a panel), each value at a
// position within its group (its period): c_k sums (x_s - m)(x_t - m) over the pairs of one
// group whose positions differ by k, never over values of two groups. The mean and c_0 are
// those of all count values, as for sumLaggedProducts. A value of a negative group pairs with
// none. A group holds each position once. pairs[k - 1] counts the pairs of lag k.
void sumGroupedLaggedProducts(const double* x, const int* group, const int* position, int count,
                              int lagCount, LaggedSums& sums);

// G13ABF. The sample autocorrelations of lags 1 .. lagCount of the count values of x:
//   r_k = sum_{t=0}^{count-1-k} (x_t - m)(x_{t+k} - m) / sum_{t=0}^{count-1} (x_t - m)^2,
// m the mean, written to autocorrelations[k - 1].
// Call-site arguments: X = x, NX = count, NK = lagCount, R = autocorrelations; IFAIL is the
// result. The call site's mean, variance and statistic outputs are not read by its caller and
// are not produced; a caller that wants the sums behind the autocorrelations passes `sums`,
// which receives them as sumLaggedProducts gives them whenever the counts are valid.
// Code 1: lagCount < 1 or lagCount >= count (sums is not written). Code 2: the values are
// constant or not all finite (the denominator is not a positive number); autocorrelations is
// not written.
int computeAutocorrelations(const double* x, int count, int lagCount, double* autocorrelations,
                            LaggedSums* sums = nullptr);

// G13ACF. The partial autocorrelations phi_kk of lags 1 .. partialCount from the
// autocorrelations r_1 .. r_lagCount by the Durbin-Levinson recursion, written to
// partials[k - 1]:
//   phi_11 = r_1,
//   phi_kk = (r_k - sum_{j<k} phi_{k-1,j} r_{k-j}) / (1 - sum_{j<k} phi_{k-1,j} r_j),
//   phi_kj = phi_{k-1,j} - phi_kk phi_{k-1,k-j}.
// Call-site arguments: R = autocorrelations, NK = lagCount, NL = partialCount,
// P = partials; IFAIL is the result. The call site's AR coefficients, error variances and
// valid-order count are not read by its caller and are not produced.
// Code 1: lagCount < 1, partialCount < 1 or partialCount > lagCount; nothing is written.
// Code 2: the autocorrelations are not those of a stationary series (a partial
// autocorrelation outside [-1, 1], a prediction error variance of zero before the last lag,
// or a value that is not finite); the lags before the failing one are written, the rest of
// partials is left as it was.
int computePartialAutocorrelations(const double* autocorrelations, int lagCount, int partialCount,
                                   double* partials);

}  // namespace tarsil
