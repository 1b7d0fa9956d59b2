// Sample autocorrelations and partial autocorrelations (Durbin-Levinson).
#include "nagg13.h"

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

  for (std::size_t k = 1; k <= static_cast<std::size_t>(lagCount); ++k) {
    long double numerator = 0.0L;
    for (std::size_t t = 0; t + k < n; ++t) numerator += (x[t] - mean) * (x[t + k] - mean);
    autocorrelations[k - 1] = static_cast<double>(numerator / denominator);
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
    previous = phi;
  }
  return g13Done;
}

}  // namespace tarsil
