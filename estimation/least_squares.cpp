// Householder QR least squares in extended precision, and the consistent covariances.
#include "estimation/least_squares.h"

#include <algorithm>
#include <cmath>

#include "workspace.h"

namespace tarsil {
namespace {

using Real = long double;

// A column whose part orthogonal to the earlier columns is below this share of its own
// length is taken as a combination of them: data held in doubles cannot tell it apart.
constexpr Real kRankTolerance = 1e-15L;

// Householder reflections of the columns of a (column-major, n x k), in place: the upper
// triangle holds R, below it the reflection vectors; diagonal[j] is R(j, j) and beta[j] the
// scale of reflection j. Returns false on a deficient rank.
bool decompose(std::vector<Real>& a, int n, int k, std::vector<Real>& diagonal,
               std::vector<Real>& scale) {
  for (int j = 0; j < k; ++j) {
    Real* column = &a[static_cast<std::size_t>(j) * n];
    Real original = 0;
    for (int i = 0; i < n; ++i) original += column[i] * column[i];
    original = std::sqrt(original);
    Real norm = 0;
    for (int i = j; i < n; ++i) norm += column[i] * column[i];
    norm = std::sqrt(norm);
    if (original == 0 || norm <= kRankTolerance * original) return false;
    const Real alpha = column[j] > 0 ? -norm : norm;
    column[j] -= alpha;
    Real vNorm2 = 0;
    for (int i = j; i < n; ++i) vNorm2 += column[i] * column[i];
    scale[j] = vNorm2 == 0 ? 0 : 2 / vNorm2;
    diagonal[j] = alpha;
    for (int c = j + 1; c < k; ++c) {
      Real* other = &a[static_cast<std::size_t>(c) * n];
      Real dot = 0;
      for (int i = j; i < n; ++i) dot += column[i] * other[i];
      dot *= scale[j];
      for (int i = j; i < n; ++i) other[i] -= dot * column[i];
    }
  }
  return true;
}

// Applies Q' to the vector v (n values).
void applyTransposedQ(const std::vector<Real>& a, int n, int k, const std::vector<Real>& scale,
                      std::vector<Real>& v) {
  for (int j = 0; j < k; ++j) {
    const Real* column = &a[static_cast<std::size_t>(j) * n];
    Real dot = 0;
    for (int i = j; i < n; ++i) dot += column[i] * v[i];
    dot *= scale[j];
    for (int i = j; i < n; ++i) v[i] -= dot * column[i];
  }
}

// Solves R b = c (the first k entries of c) by back substitution.
std::vector<Real> solveUpper(const std::vector<Real>& a, int n, int k,
                             const std::vector<Real>& diagonal, const std::vector<Real>& c) {
  std::vector<Real> b(k);
  for (int j = k - 1; j >= 0; --j) {
    Real sum = c[j];
    for (int c2 = j + 1; c2 < k; ++c2) sum -= a[static_cast<std::size_t>(c2) * n + j] * b[c2];
    b[j] = sum / diagonal[j];
  }
  return b;
}

std::vector<Real> residualsOf(const double* x, const double* y, int n, int k,
                              const std::vector<Real>& b) {
  std::vector<Real> r(n);
  for (int i = 0; i < n; ++i) {
    Real fit = 0;
    const double* row = x + static_cast<std::size_t>(i) * k;
    for (int j = 0; j < k; ++j) fit += static_cast<Real>(row[j]) * b[j];
    r[i] = static_cast<Real>(y[i]) - fit;
  }
  return r;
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

LeastSquaresFit fitLeastSquares(const double* x, const double* y, int n, int k) {
  LeastSquaresFit fit;
  fit.n = n;
  fit.k = k;
  if (k > kMaxRegressors) {
    fit.status = FitStatus::kTooManyRegressors;
    return fit;
  }
  if (k < 1 || n < k) {
    fit.status = FitStatus::kSingular;
    return fit;
  }
  std::vector<Real> a(static_cast<std::size_t>(n) * k);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < k; ++j) a[static_cast<std::size_t>(j) * n + i] = x[static_cast<std::size_t>(i) * k + j];
  }
  std::vector<Real> diagonal(k), scale(k);
  if (!decompose(a, n, k, diagonal, scale)) {
    fit.status = FitStatus::kSingular;
    return fit;
  }
  std::vector<Real> c(y, y + n);
  applyTransposedQ(a, n, k, scale, c);
  std::vector<Real> b = solveUpper(a, n, k, diagonal, c);
  // One refinement step: solve for the correction from the residuals of the first solution.
  std::vector<Real> r = residualsOf(x, y, n, k, b);
  applyTransposedQ(a, n, k, scale, r);
  const std::vector<Real> correction = solveUpper(a, n, k, diagonal, r);
  for (int j = 0; j < k; ++j) b[j] += correction[j];
  r = residualsOf(x, y, n, k, b);

  fit.beta.assign(b.begin(), b.end());
  fit.residuals.resize(n);
  fit.fitted.resize(n);
  Real scr = 0;
  for (int i = 0; i < n; ++i) {
    fit.residuals[i] = static_cast<double>(r[i]);
    fit.fitted[i] = static_cast<double>(static_cast<Real>(y[i]) - r[i]);
    scr += r[i] * r[i];
  }
  fit.residualSumOfSquares = static_cast<double>(scr);

  // (X'X)^-1 = R^-1 R^-T, from the inverse of the upper triangle.
  std::vector<Real> ri(static_cast<std::size_t>(k) * k, 0);  // row-major upper triangle
  for (int j = 0; j < k; ++j) {
    ri[j * k + j] = 1 / diagonal[j];
    for (int i = j - 1; i >= 0; --i) {
      Real s = 0;
      for (int p = i + 1; p <= j; ++p) s += a[static_cast<std::size_t>(p) * n + i] * ri[p * k + j];
      ri[i * k + j] = -s / diagonal[i];
    }
  }
  fit.inverseCrossProducts.assign(static_cast<std::size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      Real s = 0;
      for (int p = std::max(i, j); p < k; ++p) s += ri[i * k + p] * ri[j * k + p];
      fit.inverseCrossProducts[static_cast<std::size_t>(i) * k + j] = static_cast<double>(s);
    }
  }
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
