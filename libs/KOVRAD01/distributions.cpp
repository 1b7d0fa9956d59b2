// Normal distribution function and regularised incomplete beta and gamma functions.
#include "kovrad01.h"

#include <bit>
#include <cmath>
#include <cstdint>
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

// The incomplete beta values of the last few arguments, found again by the arguments' exact
// bits: the same statistic tested again (a regression estimated again on the same data in a
// loop, a PROB function over a constant) is given the value computed the first time, which is
// the same double, without the series and powers being evaluated again.
class IncompleteBetaMemo {
 public:
  bool find(double a, double b, double x, double& value) const {
    const Key key = keyOf(a, b, x);
    for (int i = 0; i < count_; ++i) {
      const Entry& e = entries_[i];
      if (e.key.a == key.a && e.key.b == key.b && e.key.x == key.x) {
        value = e.value;
        return true;
      }
    }
    return false;
  }
  void keep(double a, double b, double x, double value) {
    entries_[next_] = {keyOf(a, b, x), value};
    next_ = (next_ + 1) % kSize;
    if (count_ < kSize) ++count_;
  }

 private:
  static constexpr int kSize = 16;
  struct Key {
    std::uint64_t a, b, x;
  };
  struct Entry {
    Key key;
    double value;
  };
  static Key keyOf(double a, double b, double x) {
    return {std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b),
            std::bit_cast<std::uint64_t>(x)};
  }
  Entry entries_[kSize] = {};
  int count_ = 0;
  int next_ = 0;
};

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
  static thread_local IncompleteBetaMemo memo;
  double value = 0.0;
  if (memo.find(a, b, x, value)) return value;
  value = boost::math::ibeta(a, b, x, QuietPolicy());
  memo.keep(a, b, x, value);
  return value;
}

double computeUpperIncompleteGamma(double a, double x) {
  if (!(a > 0.0) || std::isinf(a) || !(x >= 0.0)) return notANumber;
  if (std::isinf(x)) return 0.0;
  return boost::math::gamma_q(a, x, QuietPolicy());
}

}  // namespace tarsil
