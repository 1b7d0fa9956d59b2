// Normal distribution function, incomplete beta and upper incomplete gamma against published
// table values and closed forms, to 1e-12 relative, far tails included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "kovrad01.h"

namespace tarsil {
namespace {

constexpr double tolerance = 1e-12;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult relativelyClose(double actual, double expected) {
  const double error = std::fabs(actual - expected) / std::fabs(expected);
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected
                                       << " (relative error " << error << ")";
}

TEST(ComputeNormalCdf, PublishedValuesIncludingFarTails) {
  struct Case {
    double z;
    double phi;
  };
  // Standard normal table values to 15 significant digits.
  const Case cases[] = {
      {-37.0, 5.72557122252458e-300},
      {-20.0, 2.75362411860623e-89},
      {-10.0, 7.61985302416053e-24},
      {-8.0, 6.22096057427178e-16},
      {-6.0, 9.86587645037698e-10},
      {-5.0, 2.86651571879194e-7},
      {-3.0, 1.34989803163009e-3},
      {-2.0, 2.27501319481792e-2},
      {-1.0, 0.158655253931457},
      {0.0, 0.5},
      {1.0, 0.841344746068543},
      {1.96, 0.975002104851780},
      {3.0, 0.998650101968370},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(relativelyClose(computeNormalCdf(c.z), c.phi)) << "z = " << c.z;
  }
}

TEST(ComputeNormalCdf, LimitsAndNotANumber) {
  EXPECT_EQ(computeNormalCdf(-infinity), 0.0);
  EXPECT_EQ(computeNormalCdf(infinity), 1.0);
  EXPECT_EQ(computeNormalCdf(-50.0), 0.0);  // below the smallest double
  EXPECT_EQ(computeNormalCdf(40.0), 1.0);
  EXPECT_TRUE(std::isnan(computeNormalCdf(notANumber)));
}

TEST(ComputeIncompleteBeta, ClosedFormsNearZeroAndOne) {
  struct Case {
    double a;
    double b;
    double x;
    double expected;
  };
  const auto firstParameterOne = [](double b, double x) {  // I_x(1, b) = 1 - (1 - x)^b
    return -std::expm1(b * std::log1p(-x));
  };
  const auto secondParameterOne = [](double a, double x) { return std::pow(x, a); };  // I_x(a, 1)
  const Case cases[] = {
      {1.0, 3.0, 0.25, firstParameterOne(3.0, 0.25)},
      {1.0, 5.0, 1e-10, firstParameterOne(5.0, 1e-10)},       // near 0
      {1.0, 0.5, 1e-14, firstParameterOne(0.5, 1e-14)},
      {1.0, 2.5, 1.0 - 1e-6, firstParameterOne(2.5, 1.0 - 1e-6)},  // near 1
      {7.5, 1.0, 1e-3, secondParameterOne(7.5, 1e-3)},        // about 3e-23
      {2.5, 1.0, 0.999999, secondParameterOne(2.5, 0.999999)},
      {40.0, 1.0, 0.5, secondParameterOne(40.0, 0.5)},
      {0.5, 1.0, 0.3, std::sqrt(0.3)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(relativelyClose(computeIncompleteBeta(c.a, c.b, c.x), c.expected))
        << "a = " << c.a << " b = " << c.b << " x = " << c.x;
  }
}

TEST(ComputeIncompleteBeta, StudentTailsOfOneDegreeOfFreedom) {
  // With one degree of freedom, P(|T| > t) = I_{1/(1+t^2)}(1/2, 1/2) = (2/pi) atan(1/t).
  for (double t : {0.5, 1.0, 12.706204736, 1e3, 1e6}) {
    const double x = 1.0 / (1.0 + t * t);
    const double expected = 2.0 / std::numbers::pi * std::atan(1.0 / t);
    EXPECT_TRUE(relativelyClose(computeIncompleteBeta(0.5, 0.5, x), expected)) << "t = " << t;
  }
}

TEST(ComputeIncompleteBeta, EndsOfTheInterval) {
  EXPECT_EQ(computeIncompleteBeta(2.0, 3.0, 0.0), 0.0);
  EXPECT_EQ(computeIncompleteBeta(2.0, 3.0, 1.0), 1.0);
  // Symmetric parameters: I_{1/2}(a, a) = 1/2.
  EXPECT_TRUE(relativelyClose(computeIncompleteBeta(7.25, 7.25, 0.5), 0.5));
}

TEST(ComputeIncompleteBeta, OutOfDomainGivesNotANumber) {
  struct Case {
    double a;
    double b;
    double x;
  };
  const Case cases[] = {
      {0.0, 1.0, 0.5},  {-1.0, 2.0, 0.5}, {1.0, 0.0, 0.5},       {1.0, -0.5, 0.5},
      {1.0, 2.0, -0.1}, {1.0, 2.0, 1.5},  {notANumber, 1.0, 0.5}, {1.0, 2.0, notANumber},
      {infinity, 1.0, 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(std::isnan(computeIncompleteBeta(c.a, c.b, c.x)))
        << "a = " << c.a << " b = " << c.b << " x = " << c.x;
  }
}

// The complement 1 - I_x(a, b) keeps its relative accuracy where I_x(a, b) is next to 1:
// I_x(1, b) = 1 - (1 - x)^b and I_x(a, 1) = x^a give the complements (1 - x)^b and 1 - x^a.
TEST(ComputeIncompleteBetaComplement, ClosedFormsWhereTheBetaIsNearOne) {
  struct Case {
    double a;
    double b;
    double x;
    double expected;
  };
  const Case cases[] = {
      {1.0, 40.0, 0.5, std::pow(0.5, 40.0)},                   // I is 1 - 9e-13
      {1.0, 3.0, 0.999, std::pow(1.0 - 0.999, 3.0)},  // about 1e-9; 1 - x is exact
      {2.5, 1.0, 1e-8, -std::expm1(2.5 * std::log(1e-8))},
      {1.0, 5e16, 4e-17, std::exp(5e16 * std::log1p(-4e-17))},  // about exp(-2)
      {0.5, 0.5, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(relativelyClose(computeIncompleteBetaComplement(c.a, c.b, c.x), c.expected))
        << "a = " << c.a << " b = " << c.b << " x = " << c.x;
  }
  EXPECT_EQ(computeIncompleteBetaComplement(2.0, 3.0, 0.0), 1.0);
  EXPECT_EQ(computeIncompleteBetaComplement(2.0, 3.0, 1.0), 0.0);
  EXPECT_TRUE(std::isnan(computeIncompleteBetaComplement(0.0, 1.0, 0.5)));
  EXPECT_TRUE(std::isnan(computeIncompleteBetaComplement(1.0, infinity, 0.5)));
  EXPECT_TRUE(std::isnan(computeIncompleteBetaComplement(1.0, 1.0, notANumber)));
}

// Below the smallest double the argument stays in long double: I_x(1/2, 1/2) is
// (2/pi) asin(sqrt x), i.e. (2/pi) sqrt(x) there.
TEST(ComputeIncompleteBetaExtended, ArgumentsBelowTheSmallestDouble) {
  for (long double x : {1e-320L, 1e-400L, 1e-600L}) {
    const long double expected = 2.0L / std::numbers::pi_v<long double> * std::sqrt(x);
    EXPECT_NEAR(static_cast<double>(computeIncompleteBetaExtended(0.5L, 0.5L, x) / expected),
                1.0, 1e-13)
        << static_cast<double>(std::log10(x));
  }
  EXPECT_TRUE(std::isnan(static_cast<double>(computeIncompleteBetaExtended(0.5L, 0.5L, -1.0L))));
}

// P(a, x) = 1 - Q(a, x), kept accurate where it is small: P(1, x) = 1 - e^-x.
TEST(ComputeLowerIncompleteGamma, ClosedFormsAndLimits) {
  for (double x : {1e-12, 1e-3, 1.0, 30.0}) {
    EXPECT_TRUE(relativelyClose(computeLowerIncompleteGamma(1.0, x), -std::expm1(-x))) << x;
  }
  EXPECT_TRUE(relativelyClose(computeLowerIncompleteGamma(0.5, 0.25), std::erf(0.5)));
  EXPECT_EQ(computeLowerIncompleteGamma(3.0, 0.0), 0.0);
  EXPECT_EQ(computeLowerIncompleteGamma(3.0, infinity), 1.0);
  EXPECT_TRUE(std::isnan(computeLowerIncompleteGamma(0.0, 1.0)));
  EXPECT_TRUE(std::isnan(computeLowerIncompleteGamma(1.0, -1.0)));
  EXPECT_TRUE(std::isnan(computeLowerIncompleteGamma(infinity, 1.0)));
}

TEST(ComputeUpperIncompleteGamma, ClosedForms) {
  // Q(n, x) = e^-x sum_{k<n} x^k / k! (Poisson sums), Q(1, x) = e^-x,
  // Q(1/2, x) = erfc(sqrt x) (the chi-square tail of one degree of freedom).
  const auto poissonSum = [](int n, double x) {
    long double term = 1.0L;
    long double sum = 1.0L;
    for (int k = 1; k < n; ++k) {
      term *= x / k;
      sum += term;
    }
    return static_cast<double>(std::exp(static_cast<long double>(-x)) * sum);
  };
  struct Case {
    double a;
    double x;
    double expected;
  };
  const Case cases[] = {
      {1.0, 1e-8, std::exp(-1e-8)},
      {1.0, 1.0, std::exp(-1.0)},
      {1.0, 50.0, std::exp(-50.0)},
      {1.0, 700.0, std::exp(-700.0)},  // far tail, about 1e-304
      {2.0, 3.0, poissonSum(2, 3.0)},  // chi-square 4 df at 6
      {5.0, 30.0, poissonSum(5, 30.0)},
      {10.0, 0.5, poissonSum(10, 0.5)},  // close to 1
      {10.0, 100.0, poissonSum(10, 100.0)},
      {0.5, 1.920729410347062, std::erfc(std::sqrt(1.920729410347062))},  // chi-square 1 df, 3.84
      {0.5, 200.0, std::erfc(std::sqrt(200.0))},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(relativelyClose(computeUpperIncompleteGamma(c.a, c.x), c.expected))
        << "a = " << c.a << " x = " << c.x;
  }
}

TEST(ComputeUpperIncompleteGamma, ChiSquareCriticalValues) {
  // Published 5 % points: chi-square of 1 df 3.841458820694124, of 10 df 18.30703805327515.
  EXPECT_NEAR(computeUpperIncompleteGamma(0.5, 3.841458820694124 / 2), 0.05, 1e-14);
  EXPECT_NEAR(computeUpperIncompleteGamma(5.0, 18.30703805327515 / 2), 0.05, 1e-14);
}

TEST(ComputeUpperIncompleteGamma, LimitsAndOutOfDomain) {
  EXPECT_EQ(computeUpperIncompleteGamma(3.0, 0.0), 1.0);
  EXPECT_EQ(computeUpperIncompleteGamma(3.0, infinity), 0.0);
  EXPECT_EQ(computeUpperIncompleteGamma(1.0, 1e4), 0.0);  // below the smallest double
  struct Case {
    double a;
    double x;
  };
  for (const auto c : {Case{0.0, 1.0}, Case{-2.0, 1.0}, Case{1.0, -1e-3}, Case{notANumber, 1.0},
                       Case{1.0, notANumber}, Case{infinity, 1.0}}) {
    EXPECT_TRUE(std::isnan(computeUpperIncompleteGamma(c.a, c.x))) << c.a << ' ' << c.x;
  }
}

}  // namespace
}  // namespace tarsil
