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

// A grid of statistics and degrees of freedom (1 to 1e17, fractional; t up to 1e300, where
// its square overflows a double) against 50-digit references, every one kept to 1e-12.
// The references are the regularised incomplete beta and gamma of mpmath, each repeated at
// 120, 400 and 1200 digits until two working precisions agree to 30 digits:
//   import mpmath as m
//   t: m.betainc(n/2, m.mpf(1)/2, 0, n/(x*x + n), regularized=True)   (two-sided tail)
//   f: m.betainc(d2/2, d1/2, 0, d2/(d1*x + d2), regularized=True)
//   c: m.gammainc(n/2, x/2, m.inf, regularized=True)
// with x, n, d1, d2 = m.mpf(float(...)) and m.mp.dps = 50. Cross-check of two t rows by
// the density, m.quad(f, [x, x + 5, x + 20, m.inf]) with
// f(t) = exp(loggamma((n+1)/2) - loggamma(n/2)) / sqrt(n pi) * exp(-(n+1)/2 log1p(t^2/n)):
// 2 * integral = 0.0455002638963584171001 (x = 2, n = 1e17) and 0.0455002638963586843554
// (x = 2, n = 1e15).
TEST(TailProbabilities, GridOfStatisticsAndDegreesOfFreedom) {
  struct Row {
    char kind;
    double x;
    double df1;
    double df2;
    double expected;
  };
  const Row rows[] = {
      {'t', 0.001, 1.0, 0.0, 0.99936338043983885537},
      {'t', 0.001, 1.5, 0.0, 0.99931853022671979225},
      {'t', 0.001, 2.5, 0.0, 0.99927638272078489479},
      {'t', 0.001, 7.0, 0.0, 0.99923001724499882492},
      {'t', 0.001, 30.0, 0.0, 0.99920873576648505665},
      {'t', 0.001, 250.5, 0.0, 0.99920291146522044468},
      {'t', 0.001, 1000.0, 0.0, 0.9992023150184526914},
      {'t', 0.001, 1000000.0, 0.0, 0.99920211577164907979},
      {'t', 0.001, 10000000000.0, 0.0, 0.99920211557219784648},
      {'t', 0.001, 1000000000000000.0, 0.0, 0.99920211557217786247},
      {'t', 0.001, 1e+17, 0.0, 0.99920211557217786247},
      {'t', 0.5, 1.0, 0.0, 0.70483276469913347384},
      {'t', 0.5, 1.5, 0.0, 0.68056711066994002302},
      {'t', 0.5, 2.5, 0.0, 0.65769791986971470887},
      {'t', 0.5, 7.0, 0.0, 0.63240713568928419441},
      {'t', 0.5, 30.0, 0.0, 0.62072300488512732741},
      {'t', 0.5, 250.5, 0.0, 0.61751400860400018633},
      {'t', 0.5, 1000.0, 0.0, 0.61718508083387479957},
      {'t', 0.5, 1000000.0, 0.0, 0.61707518747237133372},
      {'t', 0.5, 10000000000.0, 0.0, 0.61707507746297585172},
      {'t', 0.5, 1000000000000000.0, 0.0, 0.61707507745197387461},
      {'t', 0.5, 1e+17, 0.0, 0.61707507745197376359},
      {'t', 2.0, 1.0, 0.0, 0.29516723530086652616},
      {'t', 2.0, 1.5, 0.0, 0.22418833035605106874},
      {'t', 2.0, 2.5, 0.0, 0.1573914957579659879},
      {'t', 2.0, 7.0, 0.0, 0.085619328562976076968},
      {'t', 2.0, 30.0, 0.0, 0.054625044962983100583},
      {'t', 2.0, 250.5, 0.0, 0.046579942009261549041},
      {'t', 2.0, 1000.0, 0.0, 0.045770346493251637399},
      {'t', 2.0, 1000000.0, 0.0, 0.045500533851319205358},
      {'t', 2.0, 10000000000.0, 0.0, 0.045500263923353899409},
      {'t', 2.0, 1000000000000000.0, 0.0, 0.045500263896358687787},
      {'t', 2.0, 1e+17, 0.0, 0.045500263896358417171},
      {'t', 7.0, 1.0, 0.0, 0.090334470601733093953},
      {'t', 7.0, 1.5, 0.0, 0.040067860123290402474},
      {'t', 7.0, 2.5, 0.0, 0.01057236952759140966},
      {'t', 7.0, 7.0, 0.0, 0.00021155485194587243802},
      {'t', 7.0, 30.0, 0.0, 8.8699586672206432748e-8},
      {'t', 7.0, 250.5, 0.0, 2.3376454789891523095e-11},
      {'t', 7.0, 1000.0, 0.0, 4.6875025667714227869e-12},
      {'t', 7.0, 1000000.0, 0.0, 2.5612241113740789662e-12},
      {'t', 7.0, 10000000000.0, 0.0, 2.5596252476292815368e-12},
      {'t', 7.0, 1000000000000000.0, 0.0, 2.5596250877732685475e-12},
      {'t', 7.0, 1e+17, 0.0, 2.5596250877716860799e-12},
      {'t', 40.0, 1.0, 0.0, 0.015912179824051627536},
      {'t', 40.0, 1.5, 0.0, 0.0029796243909312454361},
      {'t', 40.0, 2.5, 0.0, 0.00014195634290493382547},
      {'t', 40.0, 7.0, 0.0, 1.5902179984850370079e-9},
      {'t', 40.0, 30.0, 0.0, 1.3726045194406402759e-27},
      {'t', 40.0, 250.5, 0.0, 9.0391627967608129236e-111},
      {'t', 40.0, 1000.0, 0.0, 1.0478852155173361316e-209},
      {'t', 10000000000.0, 1.0, 0.0, 6.3661977236758129798e-11},
      {'t', 10000000000.0, 1.5, 0.0, 7.5417048640324924412e-16},
      {'t', 10000000000.0, 2.5, 0.0, 1.4386794381663444123e-25},
      {'t', 10000000000.0, 7.0, 0.0, 2.6410413527093539259e-68},
      {'t', 10000000000.0, 30.0, 0.0, 2.0729069305124133226e-279},
      {'t', 1e+155, 1.0, 0.0, 6.3661977236758132948e-156},
      {'t', 1e+155, 1.5, 0.0, 2.384896481111315508e-233},
      {'t', 1e+200, 1.0, 0.0, 6.3661977236758133697e-201},
      {'t', 1e+200, 1.5, 0.0, 7.5417048640324927018e-301},
      {'t', 1e+300, 1.0, 0.0, 6.3661977236758129527e-301},
      {'f', 0.001, 1.0, 1.0, 0.97987502169635587457},
      {'f', 0.001, 1.0, 7.0, 0.97565563962415735588},
      {'f', 0.001, 1.0, 1000.0, 0.97477918956243114756},
      {'f', 0.001, 1.0, 1e+17, 0.97477287936996037665},
      {'f', 0.001, 2.5, 1.0, 0.99974478294846480519},
      {'f', 0.001, 2.5, 7.0, 0.99978393569870716018},
      {'f', 0.001, 2.5, 1000.0, 0.99979263295091802544},
      {'f', 0.001, 2.5, 1e+17, 0.99979269735090547933},
      {'f', 0.001, 30.0, 1.0, 1.0},
      {'f', 0.001, 30.0, 7.0, 1.0},
      {'f', 0.001, 30.0, 1000.0, 1.0},
      {'f', 0.001, 30.0, 1e+17, 1.0},
      {'f', 0.001, 100000000.0, 1.0, 1.0},
      {'f', 0.001, 100000000.0, 7.0, 1.0},
      {'f', 0.001, 1e+17, 1.0, 1.0},
      {'f', 0.001, 1e+17, 7.0, 1.0},
      {'f', 0.2, 1.0, 1.0, 0.73227952719876998611},
      {'f', 0.2, 1.0, 7.0, 0.66823104007150402328},
      {'f', 0.2, 1.0, 1000.0, 0.65481769222743402281},
      {'f', 0.2, 1.0, 1e+17, 0.65472084601857705177},
      {'f', 0.2, 2.5, 1.0, 0.87097540647892623955},
      {'f', 0.2, 2.5, 7.0, 0.86412291000916252592},
      {'f', 0.2, 2.5, 1000.0, 0.86388364110979087851},
      {'f', 0.2, 2.5, 1e+17, 0.86388362845858879258},
      {'f', 0.2, 30.0, 1.0, 0.96706369407436221231},
      {'f', 0.2, 30.0, 7.0, 0.99922881941489893887},
      {'f', 0.2, 30.0, 1000.0, 0.99999923450051642071},
      {'f', 0.2, 30.0, 1e+17, 0.99999932961408877219},
      {'f', 0.2, 100000000.0, 1.0, 0.97465267912578434917},
      {'f', 0.2, 100000000.0, 7.0, 0.99998881554408147743},
      {'f', 0.2, 100000000.0, 1000.0, 1.0},
      {'f', 0.2, 1e+17, 1.0, 0.97465268132253168876},
      {'f', 0.2, 1e+17, 7.0, 0.99998881556949092975},
      {'f', 0.2, 1e+17, 1000.0, 1.0},
      {'f', 0.2, 7.0, 100000000.0, 0.98557126367713743242},
      {'f', 0.2, 100000000.0, 30.0, 1.0},
      {'f', 0.2, 30.0, 1000000000000000.0, 0.99999932961408877219},
      {'c', 0.001, 1.0, 0.0, 0.97477287936996037665},
      {'c', 0.001, 2.5, 0.0, 0.9999340278290810291},
      {'c', 0.001, 30.0, 0.0, 1.0},
      {'c', 0.001, 1000.0, 0.0, 1.0},
      {'c', 0.001, 100000000.0, 0.0, 1.0},
      {'c', 0.001, 1000000000000000.0, 0.0, 1.0},
      {'c', 0.001, 1e+17, 0.0, 1.0},
      {'c', 0.5, 1.0, 0.0, 0.47950012218695348132},
      {'c', 0.5, 2.5, 0.0, 0.86388362845858879258},
      {'c', 0.5, 30.0, 0.0, 1.0},
      {'c', 0.5, 1000.0, 0.0, 1.0},
      {'c', 0.5, 100000000.0, 0.0, 1.0},
      {'c', 0.5, 1000000000000000.0, 0.0, 1.0},
      {'c', 0.5, 1e+17, 0.0, 1.0},
      {'c', 3.84, 1.0, 0.0, 0.050043521248705105653},
      {'c', 3.84, 2.5, 0.0, 0.20955979267270757882},
      {'c', 3.84, 30.0, 0.0, 0.99999999773936454339},
      {'c', 3.84, 1000.0, 0.0, 1.0},
      {'c', 3.84, 100000000.0, 0.0, 1.0},
      {'c', 3.84, 1000000000000000.0, 0.0, 1.0},
      {'c', 3.84, 1e+17, 0.0, 1.0},
      {'c', 30.0, 1.0, 0.0, 4.3204630578274974839e-8},
      {'c', 30.0, 2.5, 0.0, 6.7474918520058691638e-7},
      {'c', 30.0, 30.0, 0.0, 0.46565370894400964774},
      {'c', 30.0, 1000.0, 0.0, 1.0},
      {'c', 30.0, 100000000.0, 0.0, 1.0},
      {'c', 30.0, 1000000000000000.0, 0.0, 1.0},
      {'c', 30.0, 1e+17, 0.0, 1.0},
      {'c', 200.0, 1.0, 0.0, 2.0884875837625448771e-45},
      {'c', 200.0, 2.5, 0.0, 1.3010893525585466754e-43},
      {'c', 200.0, 30.0, 0.0, 4.9527335290031908007e-27},
      {'c', 200.0, 1000.0, 0.0, 1.0},
      {'c', 200.0, 100000000.0, 0.0, 1.0},
      {'c', 200.0, 1000000000000000.0, 0.0, 1.0},
      {'c', 200.0, 1e+17, 0.0, 1.0},
      {'c', 1000.0, 1.0, 0.0, 1.7958327848007262398e-219},
      {'c', 1000.0, 2.5, 0.0, 3.7187521511079203904e-217},
      {'c', 1000.0, 30.0, 0.0, 5.1314353215725329663e-191},
      {'c', 1000.0, 1000.0, 0.0, 0.49405285382923963544},
      {'c', 1000.0, 100000000.0, 0.0, 1.0},
      {'c', 1000.0, 1000000000000000.0, 0.0, 1.0},
      {'c', 1000.0, 1e+17, 0.0, 1.0},
      {'c', 100000000.0, 100000000.0, 0.0, 0.49998119368054633194},
      {'c', 100000000.0, 1000000000000000.0, 0.0, 1.0},
      {'c', 100000000.0, 1e+17, 0.0, 1.0},
  };
  for (const Row& r : rows) {
    int result = 0;
    const double p = probability(r.kind, r.x, r.df1, r.df2, &result);
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(p / r.expected, 1.0, 1e-12)
        << r.kind << " x=" << r.x << " df1=" << r.df1 << " df2=" << r.df2 << " p=" << p;
  }
}

// The t tail at the degrees of freedom where the beta form at df / (df + t^2) loses every
// digit, and far out where t^2 overflows.
TEST(TailProbabilities, StudentTAtLargeDegreesOfFreedomAndBeyondTheSquare) {
  EXPECT_NEAR(probability('t', 2, 1e17) / 0.0455002638963584171001, 1.0, 1e-13);
  EXPECT_NEAR(probability('t', 2, 1e15) / 0.0455002638963586843554, 1.0, 1e-13);
  EXPECT_NEAR(probability('t', -2, 1e17) / 0.0455002638963584171001, 1.0, 1e-13);
  // One degree of freedom is the Cauchy law, whose tail 2/(pi t) (1 - 1/(3 t^2) ...) is
  // 2/(pi t) to every double digit once t > 1e154.
  for (double t : {1.5e154, 1e200, 1e300}) {
    const double expected = 2.0 / (std::numbers::pi * t);
    EXPECT_NEAR(probability('t', t, 1) / expected, 1.0, 1e-13) << t;
  }
  // With two degrees of freedom the tail is 1 - |t| / sqrt(2 + t^2), i.e. about 1 / t^2:
  // beyond a double for t above 1e154, so 0 there; and at t = 1e150, 1e-300.
  EXPECT_NEAR(probability('t', 1e150, 2) / 1e-300, 1.0, 1e-13);
  EXPECT_EQ(probability('t', 1e200, 2), 0.0);
}

// Infinite degrees of freedom give the limiting law: the normal for t, chi-square / df1 or
// df2 / chi-square for F, and no tail below an infinite chi-square's mass.
TEST(TailProbabilities, InfiniteDegreesOfFreedomGiveTheLimit) {
  const double inf = std::numeric_limits<double>::infinity();
  // 2 (1 - Phi(x)) (mpmath: m.erfc(x / m.sqrt(2))).
  EXPECT_NEAR(probability('t', 2, inf) / 0.045500263896358414401, 1.0, 1e-13);
  EXPECT_NEAR(probability('t', -1.96, inf) / 0.049995790296440872426, 1.0, 1e-13);
  EXPECT_EQ(probability('t', 0, inf), 1.0);
  EXPECT_EQ(probability('t', inf, inf), 0.0);
  // F(inf, d2) > x is chi-square(d2) < d2 / x; F(d1, inf) > x is chi-square(d1) > d1 x.
  // Two degrees of freedom make both closed: 1 - exp(-1/x) and exp(-x).
  for (double x : {0.25, 1.0, 3.0}) {
    EXPECT_NEAR(probability('f', x, inf, 2) / (-std::expm1(-1.0 / x)), 1.0, 1e-13) << x;
    EXPECT_NEAR(probability('f', x, 2, inf) / std::exp(-x), 1.0, 1e-13) << x;
  }
  EXPECT_EQ(probability('f', 0.5, inf, inf), 1.0);
  EXPECT_EQ(probability('f', 1.0, inf, inf), 0.5);
  EXPECT_EQ(probability('f', 2.0, inf, inf), 0.0);
  EXPECT_EQ(probability('c', 1e300, inf), 1.0);
  EXPECT_EQ(probability('c', inf, inf), 0.0);
  for (char kind : {'t', 'f', 'c'}) {
    EXPECT_FALSE(std::isnan(probability(kind, 3, inf, inf))) << kind;
  }
}

// Near the centre every tail is close to 1, and its distance from 1 (the part a statistic
// there is about) keeps its digits too: each tail to 1e-14 of itself. References at 50 digits:
//   import mpmath as m; m.mp.dps = 50
//   t: m.betainc(n/2, m.mpf(1)/2, 0, n/(x*x + n), regularized=True)
//   f: m.betainc(d2/2, d1/2, 0, d2/(d1*x + d2), regularized=True)
//   c: m.gammainc(n/2, x/2, m.inf, regularized=True);  n: m.erfc(x / m.sqrt(2))
// with x, n, d1, d2 = m.mpf(...). One degree of freedom (and F with one and one) is also
// checked against its closed form, 1 - (2/pi) atan(|t|), 1 - (2/pi) atan(sqrt(x)).
TEST(TailProbabilities, TailsNearTheirCentreKeepTheirDistanceFromOne) {
  struct Row {
    char kind;
    double x;
    double df1;
    double df2;
    double expected;
  };
  const Row rows[] = {
      {'t', 1e-10, 1, 0, 0.9999999999363380227632},
      {'t', 3.7e-10, 1, 0, 0.999999999764450684224},
      {'t', 1e-8, 1, 0, 0.9999999936338022763242},
      {'t', 1e-13, 1, 0, 0.9999999999999363380228},
      {'t', 1e-8, 1.5, 0, 0.9999999931853003742261},
      {'t', 1e-10, 2, 0, 0.9999999999292893218813},
      {'t', 1e-8, 3, 0, 0.9999999926489480610428},
      {'t', 1e-10, 5, 0, 0.9999999999240786620355},
      {'f', 1e-20, 1, 1, 0.9999999999363380227632},
      {'f', 2.3e-18, 1, 1, 0.9999999990345183121832},
      {'f', 1e-16, 1, 1, 0.9999999936338022763242},
      {'f', 1e-10, 1, 2, 0.9999929289321883113013},
      {'f', 1e-10, 2, 1, 0.999999999900000000015},
      {'c', 1e-20, 1, 0, 0.9999999999202115439197},
      {'c', 1e-10, 1, 0, 0.9999920211543921043271},
      {'c', 1e-10, 2, 0, 0.9999999999500000000012},
      {'n', 1e-10, 0, 0, 0.9999999999202115439197},
  };
  for (const Row& r : rows) {
    const double p = probability(r.kind, r.x, r.df1, r.df2);
    EXPECT_NEAR(p / r.expected, 1.0, 1e-14)
        << r.kind << " x=" << r.x << " df1=" << r.df1 << " df2=" << r.df2 << " p=" << p;
  }
  // (2/pi) atan(1/u) = 1 - (2/pi) atan(u), the form without cancellation on each side of 1.
  const auto arcTail = [](double u) {
    constexpr double k = 2.0 / std::numbers::pi;
    return u <= 1.0 ? 1.0 - k * std::atan(u) : k * std::atan(1.0 / u);
  };
  for (double t : {1e-300, 1e-20, 1e-10, 2e-9, 1e-6, 0.3, 1.0, 7.0, 1e5}) {
    EXPECT_NEAR(probability('t', t, 1) / arcTail(t), 1.0, 1e-14) << t;
    EXPECT_NEAR(probability('t', -t, 1) / arcTail(t), 1.0, 1e-14) << t;
    EXPECT_NEAR(probability('f', t, 1, 1) / arcTail(std::sqrt(t)), 1.0, 1e-14) << t;
  }
  EXPECT_EQ(probability('t', 0, 1), 1.0);
}

TEST(TailProbabilities, AnUnknownKindLeavesTheResultUntouched) {
  double p = 0.25;
  EXPECT_EQ(computeProbability('x', 2, 10, 0, &p, kNoWindow), 1);
  EXPECT_EQ(p, 0.25);
}

}  // namespace
}  // namespace tarsil
