// Tail probabilities of the t, F, normal and chi-square distributions for the PROB
// functions and the tests: two-sided for t and the normal, upper tail for F and chi-square.
#include <cmath>

#include "kovrad01.h"
#include "services.h"

namespace tarsil {

int computeProbability(char kind, double statistic, double df1, double df2, double* probability,
                       WindowHandle /*window*/) {
  if (probability == nullptr) return 0;
  const double x = statistic;
  switch (kind) {
    case 't': {
      *probability = 0.0;
      const double d = x * x + df1;
      if (df1 <= 0.0 || d <= 0.0) return 0;
      *probability = computeIncompleteBeta(df1 / 2.0, 0.5, df1 / d);
      return 1;
    }
    case 'f': {
      *probability = 0.0;
      if (df1 <= 0.0 || df2 <= 0.0) return 0;
      if (x <= 0.0) {
        *probability = 1.0;
        return 1;
      }
      const double d = df1 * x + df2;
      if (d <= 0.0) return 0;
      *probability = computeIncompleteBeta(df2 / 2.0, df1 / 2.0, df2 / d);
      return 1;
    }
    case 'n':
      // 2 (1 - Phi(|x|)) taken from the lower tail, which keeps its digits far out.
      *probability = 2.0 * computeNormalCdf(-std::fabs(x));
      return 1;
    case 'c':
      *probability = 0.0;
      if (df1 <= 0.0) return 0;
      if (x <= 0.0) {
        *probability = 1.0;
        return 1;
      }
      *probability = computeUpperIncompleteGamma(df1 / 2.0, x / 2.0);
      return 1;
    default:
      return 1;
  }
}

}  // namespace tarsil
