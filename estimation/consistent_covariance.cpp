// The heteroscedasticity- and autocorrelation-consistent covariances of a fit, and the Wald
// statistic over a set of its coefficients.
#include "estimation/least_squares.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarsil {
namespace {

using Real = long double;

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
