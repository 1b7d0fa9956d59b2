// Matrix arithmetic, distribution functions and class counts. Matrices are row-major doubles.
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
// Determinant of the n x n matrix A; A is used as scratch.
double computeDeterminant(double* a, int n);
// Standard normal distribution function.
double computeNormalCdf(double z);
// Regularised incomplete beta I_x(a, b).
double computeIncompleteBeta(double a, double b, double x);
// Regularised upper incomplete gamma Q(a, x).
double computeUpperIncompleteGamma(double a, double x);
// Counts, as doubles, how many of the n values fall in each class between consecutive bounds.
void countClassFrequencies(const double* x, const double* bounds, double* frequencies, int n,
                           int boundCount, double zero);

}  // namespace tarsil
