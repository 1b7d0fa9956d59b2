// Solves and inverts the symmetric positive definite matrices of the Wald statistics (a
// covariance and its restrictions) on their correlation form: the matrix is scaled to a unit
// diagonal first, so that the result and the test for singularity do not depend on the units
// of the variables behind it.
#pragma once

#include <cmath>
#include <vector>

namespace tarsil {

// The Cholesky factor L (q x q row-major, lower) of s^-1 m s^-1 with s the square roots of
// the diagonal of m. False when a diagonal of m is not positive or a pivot of the scaled
// matrix falls to `pivotLimit` or below.
template <typename Real>
bool scaledCholesky(const std::vector<Real>& m, int q, Real pivotLimit, std::vector<Real>& s,
                    std::vector<Real>& l) {
  s.assign(static_cast<std::size_t>(q), 0);
  l.assign(static_cast<std::size_t>(q) * q, 0);
  for (int i = 0; i < q; ++i) {
    const Real d = m[static_cast<std::size_t>(i) * q + i];
    if (!(d > 0) || !std::isfinite(d)) return false;
    s[i] = std::sqrt(d);
  }
  for (int j = 0; j < q; ++j) {
    Real d = m[static_cast<std::size_t>(j) * q + j] / (s[j] * s[j]);
    for (int p = 0; p < j; ++p) d -= l[j * q + p] * l[j * q + p];
    if (!(d > pivotLimit)) return false;
    l[j * q + j] = std::sqrt(d);
    for (int i = j + 1; i < q; ++i) {
      Real sum = m[static_cast<std::size_t>(i) * q + j] / (s[i] * s[j]);
      for (int p = 0; p < j; ++p) sum -= l[i * q + p] * l[j * q + p];
      l[i * q + j] = sum / l[j * q + j];
    }
  }
  return true;
}

// d' m^-1 d into `quadratic`, by one solve; false as scaledCholesky.
template <typename Real>
bool solveScaledSymmetric(const std::vector<Real>& m, const std::vector<Real>& d, int q,
                          Real pivotLimit, Real& quadratic) {
  std::vector<Real> s, l;
  quadratic = 0;
  if (!scaledCholesky(m, q, pivotLimit, s, l)) return false;
  // w = L^-1 s^-1 d; d' m^-1 d = w'w.
  std::vector<Real> w(static_cast<std::size_t>(q));
  for (int i = 0; i < q; ++i) {
    Real sum = d[i] / s[i];
    for (int p = 0; p < i; ++p) sum -= l[i * q + p] * w[p];
    w[i] = sum / l[i * q + i];
    quadratic += w[i] * w[i];
  }
  return std::isfinite(quadratic);
}

// m^-1 (q x q row-major) into `inverse`: s^-1 L^-T L^-1 s^-1; false as scaledCholesky.
template <typename Real>
bool invertScaledSymmetric(const std::vector<Real>& m, int q, Real pivotLimit,
                           std::vector<Real>& inverse) {
  std::vector<Real> s, l;
  if (!scaledCholesky(m, q, pivotLimit, s, l)) return false;
  std::vector<Real> li(static_cast<std::size_t>(q) * q, 0);  // L^-1, lower
  for (int j = 0; j < q; ++j) {
    li[j * q + j] = 1 / l[j * q + j];
    for (int i = j + 1; i < q; ++i) {
      Real sum = 0;
      for (int p = j; p < i; ++p) sum -= l[i * q + p] * li[p * q + j];
      li[i * q + j] = sum / l[i * q + i];
    }
  }
  inverse.assign(static_cast<std::size_t>(q) * q, 0);
  for (int i = 0; i < q; ++i) {
    for (int j = 0; j < q; ++j) {
      Real sum = 0;
      for (int p = i > j ? i : j; p < q; ++p) sum += li[p * q + i] * li[p * q + j];
      inverse[static_cast<std::size_t>(i) * q + j] = sum / (s[i] * s[j]);
    }
  }
  return true;
}

}  // namespace tarsil
