// Normal distribution function and regularised incomplete beta and gamma functions.
#include "kovrad01.h"

#include <cmath>
#include <limits>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

namespace tarsil {
namespace {

namespace policies = boost::math::policies;

// Every error returns its natural value (NaN for a domain error) instead of throwing.
using QuietPolicy = policies::policy<
    policies::domain_error<policies::ignore_error>, policies::pole_error<policies::ignore_error>,
    policies::overflow_error<policies::ignore_error>,
    policies::underflow_error<policies::ignore_error>,
    policies::denorm_error<policies::ignore_error>,
    policies::evaluation_error<policies::ignore_error>,
    policies::rounding_error<policies::ignore_error>,
    policies::indeterminate_result_error<policies::ignore_error>>;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double computeNormalCdf(double z) {
  if (std::isnan(z)) return notANumber;
  // Phi(z) = erfc(-z / sqrt 2) / 2; the argument is formed in long double so that its
  // rounding does not spoil the relative accuracy of the far lower tail.
  const long double argument = -static_cast<long double>(z) / std::sqrt(2.0L);
  return static_cast<double>(0.5L * boost::math::erfc(argument, QuietPolicy()));
}

double computeIncompleteBeta(double a, double b, double x) {
  if (!(a > 0.0) || !(b > 0.0) || !(x >= 0.0 && x <= 1.0)) return notANumber;
  if (std::isinf(a) || std::isinf(b)) return notANumber;
  return boost::math::ibeta(a, b, x, QuietPolicy());
}

long double computeIncompleteBetaExtended(long double a, long double b, long double x) {
  if (!(a > 0.0L) || !(b > 0.0L) || !(x >= 0.0L && x <= 1.0L)) return notANumber;
  if (std::isinf(a) || std::isinf(b)) return notANumber;
  return boost::math::ibeta(a, b, x, QuietPolicy());
}

double computeIncompleteBetaComplement(double a, double b, double x) {
  if (!(a > 0.0) || !(b > 0.0) || !(x >= 0.0 && x <= 1.0)) return notANumber;
  if (std::isinf(a) || std::isinf(b)) return notANumber;
  return boost::math::ibetac(a, b, x, QuietPolicy());
}

double computeUpperIncompleteGamma(double a, double x) {
  if (!(a > 0.0) || std::isinf(a) || !(x >= 0.0)) return notANumber;
  if (std::isinf(x)) return 0.0;
  return boost::math::gamma_q(a, x, QuietPolicy());
}

double computeLowerIncompleteGamma(double a, double x) {
  if (!(a > 0.0) || std::isinf(a) || !(x >= 0.0)) return notANumber;
  if (std::isinf(x)) return 1.0;
  return boost::math::gamma_p(a, x, QuietPolicy());
}

}  // namespace tarsil
