// Tail probabilities against independent values: high-precision integrals of the densities
// (40 digits), closed forms, and printed table entries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "services.h"

namespace tarsil {
namespace {

double probability(char kind, double x, double df1, double df2 = 0.0, int* result = nullptr) {
  double p = -1.0;
  const int r = computeProbability(kind, x, df1, df2, &p, kNoWindow);
  if (result != nullptr) *result = r;
  return p;
}

constexpr double kRelative = 1e-10;

struct Reference {
  double x;
  double df1;
  double df2;
  double expected;
};

void expectRelative(char kind, const Reference& c) {
  int result = 0;
  const double p = probability(kind, c.x, c.df1, c.df2, &result);
  EXPECT_EQ(result, 1);
  EXPECT_NEAR(p, c.expected, kRelative * c.expected)
      << kind << " x=" << c.x << " df1=" << c.df1 << " df2=" << c.df2;
}

TEST(TailProbabilities, StudentTTwoSided) {
  for (const Reference& c : {Reference{2, 10, 0, 0.073388034770740365618},
                             Reference{-2, 10, 0, 0.073388034770740365618},
                             Reference{0.5, 3, 0, 0.65144796484815099444},
                             Reference{10, 5, 0, 0.00017094757574296359071},
                             Reference{40, 30, 0, 1.3726045194406402787e-27},
                             Reference{3, 1, 0, 0.20483276469913345165},
                             Reference{50, 4, 0, 9.5744536569696984101e-7},
                             Reference{1.5, 120, 0, 0.13624083523071986472},
                             Reference{0, 10, 0, 1.0}}) {
    expectRelative('t', c);
  }
  // One degree of freedom is the Cauchy law: 1 - 2 atan(|x|) / pi.
  for (double x : {0.1, 1.0, 7.5, 300.0}) {
    const double cauchy = 1.0 - 2.0 * std::atan(x) / std::numbers::pi;
    EXPECT_NEAR(probability('t', x, 1), cauchy, 1e-13 + kRelative * cauchy) << x;
  }
}

TEST(TailProbabilities, FUpperTail) {
  for (const Reference& c : {Reference{1, 5, 5, 0.5}, Reference{1, 12, 12, 0.5},
                             Reference{3.5, 4, 20, 0.025385230866441275174},
                             Reference{100, 3, 12, 9.3354362449725330686e-9},
                             Reference{2.5, 10, 30, 0.025562006824551325461},
                             Reference{0.2, 6, 8, 0.96733299585210718311},
                             Reference{40, 5, 200, 2.1694116821877831782e-28}}) {
    expectRelative('f', c);
  }
  // With 2 numerator degrees of freedom: (1 + 2x/d2)^(-d2/2).
  for (double x : {0.5, 4.0, 1e4}) {
    const double closed = std::pow(1.0 + 2.0 * x / 7.0, -3.5);
    EXPECT_NEAR(probability('f', x, 2, 7), closed, kRelative * closed) << x;
  }
}

TEST(TailProbabilities, NormalTwoSided) {
  for (const Reference& c : {Reference{0, 0, 0, 1.0},
                             Reference{1.96, 0, 0, 0.049995790296440872426},
                             Reference{-1.96, 0, 0, 0.049995790296440872426},
                             Reference{3, 0, 0, 0.0026997960632601890533},
                             Reference{8, 0, 0, 1.2441921148543568247e-15},
                             Reference{20, 0, 0, 5.5072482372124673902e-89},
                             Reference{0.1, 0, 0, 0.92034432544594203266}}) {
    expectRelative('n', c);
  }
}

TEST(TailProbabilities, ChiSquareUpperTail) {
  for (const Reference& c : {Reference{3.84, 1, 0, 0.050043521248705103189},
                             Reference{10, 4, 0, 0.04042768199451280258},
                             Reference{200, 10, 0, 1.6139305336973855924e-37},
                             Reference{0.5, 7, 0, 0.99944648139042496549},
                             Reference{50, 3, 0, 7.9891792449514711391e-11},
                             Reference{30, 30, 0, 0.46565370894400963158}}) {
    expectRelative('c', c);
  }
  // Two degrees of freedom: exp(-x/2).
  for (double x : {0.01, 3.0, 150.0}) {
    EXPECT_NEAR(probability('c', x, 2), std::exp(-x / 2), kRelative * std::exp(-x / 2)) << x;
  }
}

TEST(TailProbabilities, PrintedTableCriticalValues) {
  struct Case {
    char kind;
    double x;
    double df1;
    double df2;
    double level;
  };
  // Five-percent points as printed in statistical tables (three or four digits).
  for (const Case& c : {Case{'t', 2.228, 10, 0, 0.05}, Case{'t', 1.960, 1e9, 0, 0.05},
                        Case{'t', 12.706, 1, 0, 0.05}, Case{'f', 2.866, 4, 20, 0.05},
                        Case{'f', 4.96, 1, 10, 0.05}, Case{'n', 1.645, 0, 0, 0.10},
                        Case{'c', 3.841, 1, 0, 0.05}, Case{'c', 18.307, 10, 0, 0.05}}) {
    EXPECT_NEAR(probability(c.kind, c.x, c.df1, c.df2), c.level, 2e-4)
        << c.kind << " " << c.x;
  }
}

TEST(TailProbabilities, MeaninglessDegreesOfFreedomAndStatistics) {
  int result = -1;
  EXPECT_EQ(probability('t', 0, 0, 0, &result), 0.0);  // d = 0
  EXPECT_EQ(result, 0);
  EXPECT_EQ(probability('t', 2, -3, 0, &result), 0.0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(probability('f', 2, 0, 5, &result), 0.0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(probability('f', 2, 3, -1, &result), 0.0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(probability('c', 2, 0, 0, &result), 0.0);
  EXPECT_EQ(result, 0);
  // A statistic not above 0 lies wholly in the upper tail of F and chi-square.
  EXPECT_EQ(probability('f', -1, 3, 5, &result), 1.0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(probability('c', 0, 3, 0, &result), 1.0);
  EXPECT_EQ(result, 1);
  // Infinite statistics have no tail left; NaN stays NaN.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(probability('t', inf, 5), 0.0);
  EXPECT_EQ(probability('f', inf, 3, 5), 0.0);
  EXPECT_EQ(probability('c', inf, 3), 0.0);
  EXPECT_EQ(probability('n', inf, 0), 0.0);
  for (char kind : {'t', 'f', 'n', 'c'}) EXPECT_TRUE(std::isnan(probability(kind, nan, 3, 5)));
}

TEST(TailProbabilities, AnUnknownKindLeavesTheResultUntouched) {
  double p = 0.25;
  EXPECT_EQ(computeProbability('x', 2, 10, 0, &p, kNoWindow), 1);
  EXPECT_EQ(p, 0.25);
}

}  // namespace
}  // namespace tarsil
