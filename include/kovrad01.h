// Matrix arithmetic, distribution functions and class counts. Matrices are row-major doubles.
//
// A matrix routine given a null pointer or a size below 1 returns without writing anything.
// The result C of multiplyMatrices and transposeMatrix must not overlap its operands;
// scaleMatrix and addMatrices work element by element and may write over A or B.
#pragma once

namespace tarsil {

// C = A * B (A is rowsA x colsA, B is colsA x colsB); sums accumulate in long double.
void multiplyMatrices(const double* a, const double* b, int rowsA, int colsA, int colsB, double* c);
// C = s * A.
void scaleMatrix(const double* a, double s, int rows, int cols, double* c);
// C = A + B.
void addMatrices(const double* a, const double* b, int rows, int cols, double* c);
// C = A' (C is cols x rows).
void transposeMatrix(const double* a, int rows, int cols, double* c);
// Determinant of the n x n matrix A by LU decomposition with partial pivoting; A is used as
// scratch. A singular matrix gives 0; a null pointer or n below 1 gives NaN.
double computeDeterminant(double* a, int n);
// Natural logarithm of |det A| from the same decomposition (the sum of the logs of the
// pivots' magnitudes), finite wherever the determinant is non-zero even when the determinant
// itself lies beyond a double's range. *sign receives +1 or -1, or 0 for a singular matrix
// (the result is then -infinity). A pivot that is not a number gives NaN (sign 0); a null
// pointer or n below 1 gives NaN. A is used as scratch; sign may be null.
double computeLogDeterminant(double* a, int n, int* sign);

// The distribution functions return NaN for NaN or out-of-domain arguments; they never throw.
// Standard normal distribution function, from the complementary error function so that the
// lower tail keeps its relative accuracy (computeNormalCdf(-8) is about 6.2e-16).
double computeNormalCdf(double z);
// Regularised incomplete beta I_x(a, b), for a > 0, b > 0 and 0 <= x <= 1.
double computeIncompleteBeta(double a, double b, double x);
// The same in long double, for an x below the smallest normal double (a far tail whose
// argument a double cannot hold, while the probability itself still fits one).
long double computeIncompleteBetaExtended(long double a, long double b, long double x);
// Its complement 1 - I_x(a, b), computed directly so that it keeps its relative accuracy
// where I_x(a, b) is close to 1.
double computeIncompleteBetaComplement(double a, double b, double x);
// Regularised upper incomplete gamma Q(a, x), for a > 0 and x >= 0 (x may be +infinity).
double computeUpperIncompleteGamma(double a, double x);
// Regularised lower incomplete gamma P(a, x) = 1 - Q(a, x), same domain.
double computeLowerIncompleteGamma(double a, double x);

// Counts, as doubles, how many of the n values fall in each of the boundCount-1 classes
// between consecutive bounds. Class i holds the values v with bounds[i] <= v < bounds[i+1]:
// a value on an inner bound counts in the class above it. The last class is closed above, so
// a value equal to the last bound counts in it. Values below the first bound, above the last,
// or NaN are not counted. A class whose bounds do not increase counts nothing.
// `zero` is reserved: callers pass 0 and it is not read.
// With n below 0 or boundCount below 2 nothing is written; n = 0 gives zero frequencies
// (x may then be null).
void countClassFrequencies(const double* x, const double* bounds, double* frequencies, int n,
                           int boundCount, double zero);

}  // namespace tarsil
