// The heteroscedasticity- and autocorrelation-consistent covariances of a fit, and the Wald
// statistic over a set of its coefficients, from the Householder factors X = Q R in extended
// precision. With q_i the i-th row of Q (k values), the sandwich is
//   (X'X)^-1 S (X'X)^-1 = R^-1 M R^-T,  M = sum e_i^2 q_i q_i' (+ the lag terms),
// so no cross-product matrix of the data is formed or inverted: M is a sum of well-scaled
// terms whatever the units of the data, and R^-1 is the fit's own.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "estimation/least_squares.h"
#include "estimation/symmetric_solve.h"

namespace tarsil {
namespace {

using Real = long double;

constexpr Real kEpsilon = std::numeric_limits<Real>::epsilon();
// The largest relative error accepted for the consistent covariance and its Wald statistic,
// from the first-order error bound of the coefficients in extended precision. A t ratio or F
// then keeps at least eight significant digits, all the digits the report prints for values
// of the usual size; above it the statistics are refused rather than printed.
constexpr Real kErrorLimit = 1e-8L;
// The smallest pivot of the Wald step's matrix scaled to a unit diagonal: below it the
// coefficients tested are (nearly) a fixed combination of each other under the covariance,
// and the statistic is not determined.
constexpr Real kPivotLimit = 1e-10L;

// R^-1 (k x k row-major, upper triangle) of an upper triangle R.
std::vector<Real> inverseOfUpper(const std::vector<Real>& r, int k) {
  std::vector<Real> ri(static_cast<std::size_t>(k) * k, 0);
  for (int j = 0; j < k; ++j) {
    ri[j * k + j] = 1 / r[j * k + j];
    for (int i = j - 1; i >= 0; --i) {
      Real sum = 0;
      for (int p = i + 1; p <= j; ++p) sum += r[i * k + p] * ri[p * k + j];
      ri[i * k + j] = -sum / r[i * k + i];
    }
  }
  return ri;
}

// The first-order relative error bound of the coefficients of a least-squares fit in
// extended precision, eps * cond * (1 + cond * |e| / |b|), with every column of X scaled to
// unit length (cond in the 1-norm), so that it does not depend on the units of the data.
Real coefficientErrorBound(const std::vector<Real>& r, const std::vector<Real>& ri, int k,
                           const LeastSquaresFit& fit) {
  std::vector<Real> length(static_cast<std::size_t>(k));  // |x_j| = |R e_j|
  for (int j = 0; j < k; ++j) {
    Real sum = 0;
    for (int i = 0; i <= j; ++i) sum += r[i * k + j] * r[i * k + j];
    length[j] = std::sqrt(sum);
  }
  Real normR = 0, normInverse = 0, scaledBeta = 0;
  for (int j = 0; j < k; ++j) {
    Real column = 0, inverseColumn = 0;
    for (int i = 0; i <= j; ++i) {
      column += std::fabs(r[i * k + j]) / length[j];
      inverseColumn += std::fabs(ri[i * k + j]) * length[i];
    }
    normR = std::max(normR, column);
    normInverse = std::max(normInverse, inverseColumn);
    const Real scaled = static_cast<Real>(fit.beta[j]) * length[j];
    scaledBeta += scaled * scaled;
  }
  const Real condition = normR * normInverse;
  const Real residual = std::sqrt(static_cast<Real>(fit.residualSumOfSquares));
  const Real ratio = scaledBeta > 0 ? residual / std::sqrt(scaledBeta) : 0;
  return kEpsilon * condition * (1 + condition * ratio);
}

// M = sum e_i^2 q_i q_i' + sum_l w_l sum_i e_i e_(i-l) (q_i q_(i-l)' + q_(i-l) q_i').
std::vector<Real> middleMatrix(const std::vector<Real>& q, const LeastSquaresFit& fit,
                               int lags, const std::vector<int>* partners) {
  const int n = fit.n;
  const int k = fit.k;
  std::vector<Real> u(static_cast<std::size_t>(n) * k);  // e_i q_i
  for (int i = 0; i < n; ++i) {
    const Real e = fit.residuals[i];
    for (int j = 0; j < k; ++j) {
      u[static_cast<std::size_t>(i) * k + j] = e * q[static_cast<std::size_t>(i) * k + j];
    }
  }
  std::vector<Real> m(static_cast<std::size_t>(k) * k, 0);
  for (int i = 0; i < n; ++i) {
    const Real* ui = &u[static_cast<std::size_t>(i) * k];
    for (int a = 0; a < k; ++a) {
      for (int b = 0; b < k; ++b) m[a * k + b] += ui[a] * ui[b];
    }
  }
  const int lastLag = std::min(lags, n - 1);
  if (partners != nullptr) {
    for (int l = 1; l <= lastLag; ++l) {
      const Real weight = 1 - static_cast<Real>(l) / (static_cast<Real>(lags) + 1);
      for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(l - 1) * n + i;
        const int partner = at < partners->size() ? (*partners)[at] : -1;
        if (partner < 0 || partner >= n) continue;
        const Real* ui = &u[static_cast<std::size_t>(i) * k];
        const Real* uj = &u[static_cast<std::size_t>(partner) * k];
        for (int a = 0; a < k; ++a) {
          for (int b = 0; b < k; ++b) m[a * k + b] += weight * (ui[a] * uj[b] + uj[a] * ui[b]);
        }
      }
    }
    return m;
  }
  for (int l = 1; l <= lastLag; ++l) {
    const Real weight = 1 - static_cast<Real>(l) / (static_cast<Real>(lags) + 1);
    for (int i = l; i < n; ++i) {
      const Real* ui = &u[static_cast<std::size_t>(i) * k];
      const Real* uj = &u[static_cast<std::size_t>(i - l) * k];
      for (int a = 0; a < k; ++a) {
        for (int b = 0; b < k; ++b) m[a * k + b] += weight * (ui[a] * uj[b] + uj[a] * ui[b]);
      }
    }
  }
  return m;
}

// The Wald statistic of the kept coefficients. With the columns of R reordered so that the
// dropped ones come first, R P = Q2 R2 (Householder, k x k) gives X P = (Q Q2) R2; the kept
// coefficients' covariance is then C^-1 M2 C^-T, with C the kept block of R2 and M2 the kept
// block of Q2' M Q2, and the statistic (C b2)' M2^-1 (C b2) / q needs one solve of M2.
bool waldOfKept(const std::vector<Real>& r, const std::vector<Real>& m,
                const std::vector<double>& beta, const std::vector<bool>& keep, int k,
                double& statistic) {
  std::vector<int> order;
  for (int j = 0; j < k; ++j) {
    if (!keep[j]) order.push_back(j);
  }
  const int dropped = static_cast<int>(order.size());
  for (int j = 0; j < k; ++j) {
    if (keep[j]) order.push_back(j);
  }
  const int q = k - dropped;
  statistic = 0.0;
  if (q == 0) return true;
  std::vector<Real> a(static_cast<std::size_t>(k) * k);  // R P
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) a[i * k + j] = r[i * k + order[j]];
  }
  std::vector<Real> m2 = m;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) m2[i * k + j] = m[order[i] * k + order[j]];
  }
  // M is expressed in the basis of Q; R P has the same row basis, so M is reflected with it.
  std::vector<Real> v(static_cast<std::size_t>(k));
  for (int j = 0; j < k; ++j) {
    Real norm = 0;
    for (int i = j; i < k; ++i) norm += a[i * k + j] * a[i * k + j];
    norm = std::sqrt(norm);
    if (norm == 0) return false;
    const Real alpha = a[j * k + j] > 0 ? -norm : norm;
    for (int i = 0; i < k; ++i) v[i] = i < j ? 0 : a[i * k + j];
    v[j] -= alpha;
    Real vv = 0;
    for (int i = j; i < k; ++i) vv += v[i] * v[i];
    if (vv == 0) continue;
    const Real factor = 2 / vv;
    // H A on the columns from j on, H M2 H.
    for (int c = j; c < k; ++c) {
      Real dot = 0;
      for (int i = j; i < k; ++i) dot += v[i] * a[i * k + c];
      dot *= factor;
      for (int i = j; i < k; ++i) a[i * k + c] -= dot * v[i];
    }
    for (int c = 0; c < k; ++c) {
      Real dot = 0;
      for (int i = j; i < k; ++i) dot += v[i] * m2[i * k + c];
      dot *= factor;
      for (int i = j; i < k; ++i) m2[i * k + c] -= dot * v[i];
    }
    for (int row = 0; row < k; ++row) {
      Real dot = 0;
      for (int i = j; i < k; ++i) dot += m2[row * k + i] * v[i];
      dot *= factor;
      for (int i = j; i < k; ++i) m2[row * k + i] -= dot * v[i];
    }
  }
  std::vector<Real> z(static_cast<std::size_t>(q), 0);  // C b2
  std::vector<Real> kept(static_cast<std::size_t>(q) * q);
  for (int i = 0; i < q; ++i) {
    Real sum = 0;
    for (int j = i; j < q; ++j) {
      sum += a[(dropped + i) * k + dropped + j] * static_cast<Real>(beta[order[dropped + j]]);
    }
    z[i] = sum;
    for (int j = 0; j < q; ++j) kept[i * q + j] = m2[(dropped + i) * k + dropped + j];
  }
  Real quadratic = 0;
  if (!solveScaledSymmetric(kept, z, q, kPivotLimit, quadratic)) return false;
  statistic = static_cast<double>(quadratic / q);
  return std::isfinite(statistic);
}

}  // namespace

bool computeConsistentCovariance(const double* x, const LeastSquaresFit& fit, int lags,
                                 const std::vector<bool>& keep, ConsistentCovariance& out,
                                 const std::vector<int>* partners) {
  const int k = fit.k;
  out.covariance.clear();
  out.waldStatistic = 0.0;
  out.waldCount = static_cast<int>(std::count(keep.begin(), keep.end(), true));
  std::vector<Real> r, q;
  if (!factoriseInExtendedPrecision(x, fit.n, k, r, q)) return false;
  const std::vector<Real> ri = inverseOfUpper(r, k);
  if (!(coefficientErrorBound(r, ri, k, fit) <= kErrorLimit)) return false;
  const std::vector<Real> m = middleMatrix(q, fit, lags, partners);
  // R^-1 M R^-T; R^-1 is upper triangular.
  std::vector<Real> rm(static_cast<std::size_t>(k) * k, 0);
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      Real sum = 0;
      for (int p = a; p < k; ++p) sum += ri[a * k + p] * m[p * k + b];
      rm[a * k + b] = sum;
    }
  }
  out.covariance.assign(static_cast<std::size_t>(k) * k, 0.0);
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      Real sum = 0;
      for (int p = b; p < k; ++p) sum += rm[a * k + p] * ri[b * k + p];
      out.covariance[static_cast<std::size_t>(a) * k + b] = static_cast<double>(sum);
    }
  }
  if (!waldOfKept(r, m, fit.beta, keep, k, out.waldStatistic)) {
    out.covariance.clear();
    return false;
  }
  return true;
}

}  // namespace tarsil
