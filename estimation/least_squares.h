// The numerical heart of the least-squares engine: coefficients, residuals and the three
// covariance kinds of a regression whose data matrices are already built (and weighted).
// Pure functions of their arrays, so that they can be checked against certified values.
#pragma once

#include <vector>

namespace tarsil {

enum class FitStatus { kDone, kTooManyRegressors, kSingular };

struct LeastSquaresFit {
  FitStatus status = FitStatus::kDone;
  int n = 0;
  int k = 0;
  std::vector<double> beta;               // k coefficients
  std::vector<double> inverseCrossProducts;  // (X'X)^-1, k x k row-major
  std::vector<double> fitted;             // n fitted values X b
  std::vector<double> residuals;          // n residuals y - X b
  double residualSumOfSquares = 0.0;      // e'e
  long double dependentSum = 0.0L;        // the sum of y in the order of the rows
  // Set with kSingular only: the first column found to be a combination of the earlier ones,
  // and whether it is zero at every row; -1 when the design has fewer rows than columns.
  int singularColumn = -1;
  bool singularColumnZero = false;
};

// Least squares of y (n values) on x (n x k, row-major) by Householder QR in extended
// precision with one step of iterative refinement, so that badly conditioned designs (high
// powers of one variable, nearly collinear columns) keep their digits. Refuses more than
// kMaxRegressors columns (kTooManyRegressors) and a design of deficient rank (kSingular).
LeastSquaresFit fitLeastSquares(const double* x, const double* y, int n, int k);
// The same into `fit`, whose vectors keep their memory from one fit to the next. The fit's
// working memory is kept between fits too (one set per thread), so a run of regressions
// neither allocates nor clears large blocks.
void fitLeastSquares(const double* x, const double* y, int n, int k, LeastSquaresFit& fit);

// The Householder factors of X (n x k, row-major) in extended precision, as the fit forms
// them: R (k x k row-major, upper triangle) and the first k columns of Q (n x k row-major).
// False on a deficient rank.
bool factoriseInExtendedPrecision(const double* x, int n, int k, std::vector<long double>& r,
                                  std::vector<long double>& q);

// The columns of X (n x k, column-major: column j at j * n) that the columns kept before them
// span, judged as the fit judges a deficient rank in extended precision, into `spanned` in
// increasing order: the same columns as fitting again after leaving out, each time, the one
// the fit found. Once n columns are kept, the later ones are kept too: they lack rows, which
// is the fit's own refusal, rather than being spanned by the data.
void findSpannedColumns(const double* x, int n, int k, std::vector<int>& spanned);

// A consistent covariance and the Wald statistic of the coefficients it tests.
struct ConsistentCovariance {
  std::vector<double> covariance;  // k x k row-major
  double waldStatistic = 0.0;      // b2' V22^-1 b2 / q; 0 when q = 0
  int waldCount = 0;               // q
};

// Heteroscedasticity-consistent covariance (X'X)^-1 S0 (X'X)^-1 with S0 = sum e_i^2 x_i x_i',
// and with lags > 0 the Bartlett-weighted autocorrelation-consistent one:
// S0 + sum_{l=1..lags} (1 - l/(lags+1)) sum_i e_i e_{i-l} (x_i x_{i-l}' + x_{i-l} x_i').
// No degrees-of-freedom adjustment. Lags of n or more add nothing. Also the Wald statistic of
// the coefficients whose `keep` flag is set. Both come from the extended-precision Householder
// factors of X, so that they hold the digits the fit holds; false (nothing computed) when the
// design or the covariance is too ill-conditioned for that.
// With `partners` (a panel's observations), observation i's partner at lag l is
// (*partners)[(l - 1) * n + i] instead of i - l: the same individual's observation l periods
// earlier, or -1 for none, which adds no term.
bool computeConsistentCovariance(const double* x, const LeastSquaresFit& fit, int lags,
                                 const std::vector<bool>& keep, ConsistentCovariance& out,
                                 const std::vector<int>* partners = nullptr);

}  // namespace tarsil
