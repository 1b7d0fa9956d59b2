// Sample autocorrelations and partial autocorrelations (Durbin-Levinson).
#include "nagg13.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tarsil {

int computeAutocorrelations(const double* x, int count, int lagCount, double* autocorrelations) {
  if (x == nullptr || autocorrelations == nullptr || lagCount < 1 || lagCount >= count) {
    return g13InvalidArgument;
  }
  const auto n = static_cast<std::size_t>(count);
  long double sum = 0.0L;
  for (std::size_t t = 0; t < n; ++t) sum += x[t];
  const long double mean = sum / static_cast<long double>(n);
  long double denominator = 0.0L;
  for (std::size_t t = 0; t < n; ++t) denominator += (x[t] - mean) * (x[t] - mean);
  if (!(denominator > 0.0L) || std::isinf(denominator)) return g13Undefined;

  std::vector<long double> d(n);
  for (std::size_t t = 0; t < n; ++t) d[t] = x[t] - mean;
  // Three lags side by side, each numerator summed in the order of t, so that the additions of
  // one sum need not wait for one another (three keep the extended-precision registers from
  // spilling).
  const auto lags = static_cast<std::size_t>(lagCount);
  for (std::size_t k = 1; k <= lags; k += 3) {
    long double c0 = 0.0L, c1 = 0.0L, c2 = 0.0L;
    // c_m sums t from 0 to n - k - m - 1: first over the t all three have, then the two
    // shorter sums end.
    const std::size_t common = n > k + 2 ? n - k - 2 : 0;
    const long double* w = d.data() + k;  // w[m] = d[t + k + m]
    for (const long double* v = d.data(); v < d.data() + common; ++v, ++w) {
      const long double value = *v;
      c0 += value * w[0];
      c1 += value * w[1];
      c2 += value * w[2];
    }
    for (std::size_t t = common; t + k < n; ++t) {
      c0 += d[t] * d[t + k];
      if (t + k + 1 < n) c1 += d[t] * d[t + k + 1];
    }
    const long double sums[3] = {c0, c1, c2};
    for (std::size_t m = 0; m < 3 && k + m <= lags; ++m)
      autocorrelations[k + m - 1] = static_cast<double>(sums[m] / denominator);
  }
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
    for (std::size_t j = 1; j < k; ++j) phi[j] = previous[j] - partial * previous[k - j];
    variance *= 1.0L - partial * partial;
    partials[k - 1] = static_cast<double>(partial);
    std::copy(phi.begin() + 1, phi.begin() + static_cast<std::ptrdiff_t>(k) + 1,
              previous.begin() + 1);  // the coefficients past k are 0 in both
  }
  return g13Done;
}

}  // namespace tarsil
