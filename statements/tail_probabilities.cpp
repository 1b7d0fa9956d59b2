// Tail probabilities of the t, F, normal and chi-square distributions for the PROB
// functions and the tests: two-sided for t and the normal, upper tail for F and chi-square.
//
// The t and F tails are regularised incomplete betas at df/(df + stat) (or its F analogue).
// That argument is formed in long double, where neither the square of a large t nor a large
// product df1 * F overflows, and the tail is taken from whichever of I and its complement has
// the small argument, so that no digit is lost when the argument lies close to 1 (a large df
// against a moderate statistic). Infinite degrees of freedom give the limiting law.
#include <cfloat>
#include <cmath>
#include <limits>

#include "kovrad01.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// I_y(1/2, 1/2) with y = small / (small + large): (2 / pi) atan(sqrt(small / large)), the
// t tail with one degree of freedom and the F tail with one and one. Taken from the smaller
// of the ratio and its reciprocal, so that a tail near 1 (a statistic near 0) keeps every
// digit of its distance from 1; the general routine rounds that distance away there.
double arcsineTail(long double small, long double large) {
  constexpr long double kTwoOverPi = 0.636619772367581343075535053490057448L;
  if (small <= large) return static_cast<double>(kTwoOverPi * std::atan(std::sqrt(small / large)));
  return static_cast<double>(1.0L - kTwoOverPi * std::atan(std::sqrt(large / small)));
}

// The upper tail I_y(a, b) with y = small / (small + large) and 1 - y = large / (small +
// large), both sums formed in long double: from I at y when y is below one half, else from
// the complement of I_(1-y)(b, a).
double betaTail(long double a, long double b, long double small, long double large) {
  if (a == 0.5L && b == 0.5L) return arcsineTail(small, large);
  const long double total = small + large;
  if (small <= large) {
    const long double y = small / total;
    // Below the smallest double (t = 1e200 with 1 degree of freedom: y = 1e-400, the tail
    // about 6.4e-201) the argument stays in long double.
    if (y < static_cast<long double>(DBL_MIN)) {
      return static_cast<double>(computeIncompleteBetaExtended(a, b, y));
    }
    return computeIncompleteBeta(static_cast<double>(a), static_cast<double>(b),
                                 static_cast<double>(y));
  }
  const long double z = large / total;
  return computeIncompleteBetaComplement(static_cast<double>(b), static_cast<double>(a),
                                         static_cast<double>(z));
}

double studentTail(double x, double df) {
  const double t = std::fabs(x);
  if (std::isinf(t)) return 0.0;
  if (std::isinf(df)) return 2.0 * computeNormalCdf(-t);  // the normal limit
  const long double n = df;
  const long double square = static_cast<long double>(t) * t;
  return betaTail(n / 2.0L, 0.5L, n, square);
}

double fTail(double x, double df1, double df2) {
  if (std::isinf(x)) return 0.0;
  const bool infinite1 = std::isinf(df1);
  const bool infinite2 = std::isinf(df2);
  if (infinite1 && infinite2) {
    // F tends to 1: the limit of equal degrees of freedom at 1 is one half.
    if (x == 1.0) return 0.5;
    return x < 1.0 ? 1.0 : 0.0;
  }
  // df1 infinite: F tends to df2 / chi-square(df2), so P(F > x) = P(chi2(df2) < df2 / x).
  if (infinite1) {
    const long double bound = static_cast<long double>(df2) / (2.0L * x);
    return computeLowerIncompleteGamma(df2 / 2.0, static_cast<double>(bound));
  }
  // df2 infinite: F tends to chi-square(df1) / df1.
  if (infinite2) {
    const long double bound = static_cast<long double>(df1) * x / 2.0L;
    return computeUpperIncompleteGamma(df1 / 2.0, static_cast<double>(bound));
  }
  const long double n1 = df1;
  const long double n2 = df2;
  return betaTail(n2 / 2.0L, n1 / 2.0L, n2, n1 * x);
}

}  // namespace

int computeProbability(char kind, double statistic, double df1, double df2, double* probability,
                       WindowHandle /*window*/) {
  if (probability == nullptr) return 0;
  const double x = statistic;
  constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
  switch (kind) {
    case 't': {
      *probability = 0.0;
      if (df1 <= 0.0) return 0;
      if (std::isnan(x) || std::isnan(df1)) {
        *probability = notANumber;
        return 1;
      }
      *probability = studentTail(x, df1);
      return 1;
    }
    case 'f': {
      *probability = 0.0;
      if (df1 <= 0.0 || df2 <= 0.0) return 0;
      if (std::isnan(x) || std::isnan(df1) || std::isnan(df2)) {
        *probability = notANumber;
        return 1;
      }
      if (x <= 0.0) {
        *probability = 1.0;
        return 1;
      }
      *probability = fTail(x, df1, df2);
      return 1;
    }
    case 'n':
      // 2 (1 - Phi(|x|)) taken from the lower tail, which keeps its digits far out.
      *probability = 2.0 * computeNormalCdf(-std::fabs(x));
      return 1;
    case 'c':
      *probability = 0.0;
      if (df1 <= 0.0) return 0;
      if (std::isnan(x) || std::isnan(df1)) {
        *probability = notANumber;
        return 1;
      }
      if (x <= 0.0) {
        *probability = 1.0;
        return 1;
      }
      if (x == kInfinity) return 1;  // no tail is left
      if (std::isinf(df1)) {
        *probability = 1.0;  // the law's mass moves beyond every finite statistic
        return 1;
      }
      *probability = computeUpperIncompleteGamma(df1 / 2.0, x / 2.0);
      return 1;
    default:
      return 1;
  }
}

}  // namespace tarsil
