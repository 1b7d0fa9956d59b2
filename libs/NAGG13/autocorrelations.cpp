// Sample autocorrelations and partial autocorrelations (Durbin-Levinson).
#include "nagg13.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace tarsil {
namespace {

// Whether each deviation splits into two doubles, hi + lo, that add back to it exactly; if so
// `split` holds hi and lo of d[t] at 2t and 2t + 1. Two doubles are cheaper to load into the
// extended-precision registers than one extended value, and since their sum is exact (a 64-bit
// significand is at most two 53-bit ones) each product multiplies the same two values.
// Deviations too large for a double, with a low part below the normal range, or not numbers
// do not split.
bool splitDeviations(const std::vector<long double>& d, std::vector<double>& split) {
  split.resize(2 * d.size());
  for (std::size_t t = 0; t < d.size(); ++t) {
    const double hi = static_cast<double>(d[t]);
    const double lo = static_cast<double>(d[t] - hi);
    const long double back = static_cast<long double>(hi) + lo;
    // Compared as 10 bytes: also a negative zero must come back as itself.
    if (std::memcmp(&back, &d[t], 10) != 0) return false;
    split[2 * t] = hi;
    split[2 * t + 1] = lo;
  }
  return true;
}

inline long double joined(const double* p) { return static_cast<long double>(p[0]) + p[1]; }

constexpr std::size_t kWideBlock = 6;

// c[m] = the sum over t from 0 to n - k - m - 1 of d[t] * d[t + k + m] for the six lags from
// k on, from split deviations, each in the order of t. Six sums, the current value and one
// product fill the eight extended-precision registers, so that nothing spills; kept out of
// line, so that the register allocation of its caller cannot push a sum out to memory.
[[gnu::noinline]] void wideLaggedProducts(const double* split, std::size_t n, std::size_t k,
                                          long double (&c)[kWideBlock]) {
  long double c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
  const std::size_t common = n > k + 5 ? n - k - 5 : 0;  // the t all six sums have
  // w_m points at d[t + k + m]. The compiler is not told that the six walk the same values
  // one step apart: carrying values from one step to the next would take registers that
  // the sums need.
  const double *w0 = split + 2 * k, *w1 = w0 + 2, *w2 = w0 + 4, *w3 = w0 + 6, *w4 = w0 + 8,
               *w5 = w0 + 10;
  asm("" : "+r"(w0), "+r"(w1), "+r"(w2), "+r"(w3), "+r"(w4), "+r"(w5));
  for (std::size_t i = 0; i < 2 * common; i += 2) {
    const long double value = joined(split + i);
    c0 += value * joined(w0 + i);
    c1 += value * joined(w1 + i);
    c2 += value * joined(w2 + i);
    c3 += value * joined(w3 + i);
    c4 += value * joined(w4 + i);
    c5 += value * joined(w5 + i);
  }
  long double sums[kWideBlock] = {c0, c1, c2, c3, c4, c5};
  // The shorter sums end one by one.
  for (std::size_t t = common; t + k < n; ++t) {
    const long double value = joined(split + 2 * t);
    for (std::size_t m = 0; m < kWideBlock && t + k + m < n; ++m)
      sums[m] += value * joined(split + 2 * (t + k + m));
  }
  std::copy(sums, sums + kWideBlock, c);
}

// The same three lags at a time from the extended deviations, for series that do not split.
void narrowLaggedProducts(const long double* d, std::size_t n, std::size_t k,
                          long double (&c)[3]) {
  long double c0 = 0.0L, c1 = 0.0L, c2 = 0.0L;
  const std::size_t common = n > k + 2 ? n - k - 2 : 0;
  const long double* w = d + k;  // w[m] = d[t + k + m]
  for (const long double* v = d; v < d + common; ++v, ++w) {
    const long double value = *v;
    c0 += value * w[0];
    c1 += value * w[1];
    c2 += value * w[2];
  }
  for (std::size_t t = common; t + k < n; ++t) {
    c0 += d[t] * d[t + k];
    if (t + k + 1 < n) c1 += d[t] * d[t + k + 1];
  }
  c[0] = c0, c[1] = c1, c[2] = c2;
}

}  // namespace

void sumLaggedProducts(const double* x, int count, int lagCount, LaggedSums& sums) {
  sums.mean = 0.0L;
  sums.squares = 0.0L;
  sums.products.clear();
  sums.pairs.clear();
  if (x == nullptr || count < 1) return;
  const auto n = static_cast<std::size_t>(count);
  long double sum = 0.0L;
  for (std::size_t t = 0; t < n; ++t) sum += x[t];
  const long double mean = sum / static_cast<long double>(n);
  long double squares = 0.0L;
  for (std::size_t t = 0; t < n; ++t) squares += (x[t] - mean) * (x[t] - mean);
  sums.mean = mean;
  sums.squares = squares;
  if (!(squares > 0.0L) || lagCount < 1) return;

  const auto lags = static_cast<std::size_t>(lagCount);
  sums.products.assign(lags, 0.0L);
  std::vector<long double> d(n);
  for (std::size_t t = 0; t < n; ++t) d[t] = x[t] - mean;
  // Lags at or past the count have no product: their sums stay 0.
  const std::size_t computed = std::min(lags, n - 1);
  std::vector<double> split;
  if (splitDeviations(d, split)) {
    for (std::size_t k = 1; k <= computed; k += kWideBlock) {
      long double c[kWideBlock];
      wideLaggedProducts(split.data(), n, k, c);
      for (std::size_t m = 0; m < kWideBlock && k + m <= computed; ++m)
        sums.products[k + m - 1] = c[m];
    }
  } else {
    for (std::size_t k = 1; k <= computed; k += 3) {
      long double c[3];
      narrowLaggedProducts(d.data(), n, k, c);
      for (std::size_t m = 0; m < 3 && k + m <= computed; ++m) sums.products[k + m - 1] = c[m];
    }
  }
}

void sumGroupedLaggedProducts(const double* x, const int* group, const int* position, int count,
                              int lagCount, LaggedSums& sums) {
  // The mean and c_0 of all the values, as the ungrouped sums have them.
  sumLaggedProducts(x, count, 0, sums);
  if (!(sums.squares > 0.0L) || lagCount < 1 || group == nullptr || position == nullptr) return;
  const auto n = static_cast<std::size_t>(count);
  const auto lags = static_cast<long>(lagCount);
  sums.products.assign(static_cast<std::size_t>(lagCount), 0.0L);
  sums.pairs.assign(static_cast<std::size_t>(lagCount), 0);
  // The values of each group in order of position (then of t), so that every value's partners
  // k = 1 .. lagCount positions before it stand just before it.
  std::vector<std::size_t> order;
  order.reserve(n);
  for (std::size_t t = 0; t < n; ++t)
    if (group[t] >= 0) order.push_back(t);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (group[a] != group[b]) return group[a] < group[b];
    if (position[a] != position[b]) return position[a] < position[b];
    return a < b;
  });
  std::vector<long double> d(n);
  for (std::size_t t = 0; t < n; ++t) d[t] = x[t] - sums.mean;
  for (std::size_t i = 1; i < order.size(); ++i) {
    const std::size_t t = order[i];
    for (std::size_t j = i; j-- > 0;) {
      const std::size_t s = order[j];
      if (group[s] != group[t]) break;
      const long k = static_cast<long>(position[t]) - position[s];
      if (k > lags) break;
      if (k >= 1) {
        sums.products[static_cast<std::size_t>(k - 1)] += d[s] * d[t];
        ++sums.pairs[static_cast<std::size_t>(k - 1)];
      }
    }
  }
}

int computeAutocorrelations(const double* x, int count, int lagCount, double* autocorrelations,
                            LaggedSums* sums) {
  if (x == nullptr || autocorrelations == nullptr || lagCount < 1 || lagCount >= count) {
    return g13InvalidArgument;
  }
  LaggedSums own;
  LaggedSums& s = sums != nullptr ? *sums : own;
  sumLaggedProducts(x, count, lagCount, s);
  const long double denominator = s.squares;
  if (!(denominator > 0.0L) || std::isinf(denominator)) return g13Undefined;
  for (std::size_t k = 1; k <= static_cast<std::size_t>(lagCount); ++k)
    autocorrelations[k - 1] = static_cast<double>(s.products[k - 1] / denominator);
  return g13Done;
}

int computePartialAutocorrelations(const double* autocorrelations, int lagCount, int partialCount,
                                   double* partials) {
  if (autocorrelations == nullptr || partials == nullptr || lagCount < 1 || partialCount < 1 ||
      partialCount > lagCount) {
    return g13InvalidArgument;
  }
  const double* r = autocorrelations;  // r[k - 1] is the autocorrelation of lag k
  const auto lags = static_cast<std::size_t>(partialCount);
  // phi holds the coefficients phi_{k,1..k} of the best linear predictor of order k;
  // variance is the ratio of its prediction error variance to the series' variance.
  std::vector<long double> phi(lags + 1, 0.0L);
  std::vector<long double> previous(lags + 1, 0.0L);
  long double variance = 1.0L;
  for (std::size_t k = 1; k <= lags; ++k) {
    if (!(variance > 0.0L)) return g13Undefined;
    long double numerator = r[k - 1];
    for (std::size_t j = 1; j < k; ++j) numerator -= previous[j] * r[k - j - 1];
    const long double partial = numerator / variance;
    if (!(std::fabs(partial) <= 1.0L)) return g13Undefined;  // also NaN
    phi[k] = partial;
    // phi_kj and phi_k,k-j read the same two previous coefficients: each pair is read once.
    for (std::size_t j = 1, i = k - 1; j <= i; ++j, --i) {
      const long double a = previous[j], b = previous[i];
      phi[j] = a - partial * b;
      phi[i] = b - partial * a;  // the same value again when j = i
    }
    variance *= 1.0L - partial * partial;
    partials[k - 1] = static_cast<double>(partial);
    // The new coefficients become the previous ones. The next order reads only previous[1..k]
    // and writes phi[1..k + 1], so the stale entries left in phi are never read.
    phi.swap(previous);
  }
  return g13Done;
}

}  // namespace tarsil
