// Differencing, sample autocorrelations and partial autocorrelations against values worked
// out by hand from their definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "nagg13.h"

namespace tarsil {
namespace {

constexpr double guard = -999.0;

std::vector<double> seasonalSeries(int count) {
  std::vector<double> x;
  for (int t = 0; t < count; ++t) x.push_back(static_cast<double>((t * t * t) % 97 + 3 * t));
  return x;
}

struct Differenced {
  int code;
  int count;
  std::vector<double> values;
};

// Calls the routine as the series transformation does: a leading 0 before the values, then
// drops the first difference, which involves that 0.
Differenced differenceAsTransformation(const std::vector<double>& x, int d, int seasonalD, int s) {
  std::vector<double> input = {0.0};
  input.insert(input.end(), x.begin(), x.end());
  std::vector<double> output(input.size() + 1, guard);
  int count = -1;
  const int code = differenceSeries(input.data(), static_cast<int>(input.size()), d, seasonalD, s,
                                    output.data(), count);
  EXPECT_EQ(output[input.size()], guard);  // nothing past the input's length
  if (code != g13Done) return {code, count, {}};
  EXPECT_EQ(output[static_cast<std::size_t>(count)], guard);  // nothing past the count
  return {code, count, std::vector<double>(output.begin() + 1, output.begin() + count)};
}

TEST(DifferenceSeries, QuarterlySeasonalDifference) {
  const auto x = seasonalSeries(14);
  const auto result = differenceAsTransformation(x, 0, 1, 4);
  ASSERT_EQ(result.code, g13Done);
  EXPECT_EQ(result.count, 15 - 4);
  ASSERT_EQ(result.values.size(), 10u);
  for (std::size_t t = 4; t < x.size(); ++t) EXPECT_EQ(result.values[t - 4], x[t] - x[t - 4]);
}

TEST(DifferenceSeries, MonthlySeasonalDifferenceOfOrderTwo) {
  const auto x = seasonalSeries(40);
  const auto result = differenceAsTransformation(x, 0, 2, 12);
  ASSERT_EQ(result.code, g13Done);
  EXPECT_EQ(result.count, 41 - 24);
  ASSERT_EQ(result.values.size(), 16u);
  for (std::size_t t = 24; t < x.size(); ++t) {
    EXPECT_EQ(result.values[t - 24], x[t] - 2 * x[t - 12] + x[t - 24]) << t;
  }
}

TEST(DifferenceSeries, MonthlySeasonalAndOrdinaryTogether) {
  const auto x = seasonalSeries(30);
  const auto result = differenceAsTransformation(x, 1, 1, 12);
  ASSERT_EQ(result.code, g13Done);
  EXPECT_EQ(result.count, 31 - 13);
  ASSERT_EQ(result.values.size(), 17u);
  for (std::size_t t = 13; t < x.size(); ++t) {
    EXPECT_EQ(result.values[t - 13], (x[t] - x[t - 12]) - (x[t - 1] - x[t - 13])) << t;
  }
}

TEST(DifferenceSeries, OrdinaryDifferencesOfPolynomials) {
  // The d-th difference of t^d is d!.
  std::vector<double> squares;
  std::vector<double> cubes;
  for (int t = 1; t <= 9; ++t) {
    squares.push_back(t * t);
    cubes.push_back(t * t * t);
  }
  std::vector<double> out(9, guard);
  int count = 0;
  ASSERT_EQ(differenceSeries(squares.data(), 9, 2, 0, 0, out.data(), count), g13Done);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(out, (std::vector<double>{2, 2, 2, 2, 2, 2, 2, guard, guard}));
  ASSERT_EQ(differenceSeries(cubes.data(), 9, 3, 0, 0, out.data(), count), g13Done);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(out, (std::vector<double>{6, 6, 6, 6, 6, 6, 2, guard, guard}));
  // Order 0 on both kinds copies the series.
  ASSERT_EQ(differenceSeries(squares.data(), 3, 0, 0, 4, out.data(), count), g13Done);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(out[2], 9.0);
}

TEST(DifferenceSeries, RefusedArgumentsWriteNothing) {
  struct Case {
    int count;
    int d;
    int seasonalD;
    int s;
    int code;
  };
  const Case cases[] = {
      {10, -1, 0, 0, g13InvalidArgument},
      {10, 0, -1, 4, g13InvalidArgument},
      {10, 0, 0, -4, g13InvalidArgument},
      {10, 0, 1, 0, g13InvalidArgument},  // seasonal order without a season
      {0, 0, 0, 0, g13InvalidArgument},
      {-3, 1, 0, 0, g13InvalidArgument},
      {3, 3, 0, 0, g13Undefined},          // everything removed
      {4, 0, 1, 4, g13Undefined},
      {13, 1, 1, 12, g13Undefined},
      {10, 1, 1 << 30, 8, g13Undefined},   // D * s beyond the range of int
  };
  const auto x = seasonalSeries(10);
  for (const auto& c : cases) {
    std::vector<double> out(10, guard);
    int count = 77;
    EXPECT_EQ(differenceSeries(x.data(), c.count, c.d, c.seasonalD, c.s, out.data(), count), c.code)
        << c.count << ' ' << c.d << ' ' << c.seasonalD << ' ' << c.s;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out, std::vector<double>(10, guard));
  }
}

// x = 2 4 6 5 3: mean 4, deviations -2 0 2 1 -1, sum of squares 10;
// lag sums c1 = 1, c2 = -6, c3 = -2, c4 = 2.
const std::vector<double> shortSeries = {2, 4, 6, 5, 3};

TEST(ComputeAutocorrelations, ShortSeriesByHand) {
  std::vector<double> r(5, guard);
  ASSERT_EQ(computeAutocorrelations(shortSeries.data(), 5, 4, r.data()), g13Done);
  const std::vector<double> expected = {0.1, -0.6, -0.2, 0.2};
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(r[k], expected[k], 1e-15) << k + 1;
  EXPECT_EQ(r[4], guard);
}

// Each r_k is its sum of products in the order of t, in extended precision, divided by the sum
// of squares, to the last bit, for every lag count of series whose lengths meet the ends of
// the lags computed together in every way; entries past the lag count are left alone.
TEST(ComputeAutocorrelations, EveryLagSumsInTheOrderOfTime) {
  for (int count : {2, 3, 4, 5, 6, 7, 8, 61}) {
    std::vector<double> x;
    for (int t = 0; t < count; ++t) x.push_back(std::sin(1.3 * t * t) * 1e3 + 0.1 * t);
    long double sum = 0.0L;
    for (double v : x) sum += v;
    const long double mean = sum / static_cast<long double>(count);
    long double squares = 0.0L;
    for (double v : x) squares += (v - mean) * (v - mean);
    for (int lags = 1; lags < count; ++lags) {
      SCOPED_TRACE(testing::Message() << count << " observations, " << lags << " lags");
      std::vector<double> r(static_cast<std::size_t>(lags) + 1, guard);
      ASSERT_EQ(computeAutocorrelations(x.data(), count, lags, r.data()), g13Done);
      for (int k = 1; k <= lags; ++k) {
        long double products = 0.0L;
        for (int t = 0; t + k < count; ++t) products += (x[t] - mean) * (x[t + k] - mean);
        EXPECT_EQ(r[k - 1], static_cast<double>(products / squares)) << k;
      }
      EXPECT_EQ(r[lags], guard);
    }
  }
}

// The sums behind the autocorrelations to the last bit, against the definition written out:
// for ordinary values, for values whose deviations lie beyond the range of a double or so
// small that their low bits fall below its normal range, and with a deviation of -0; for lag
// counts that end the lags summed together at every place, and past the count (sums of 0).
TEST(SumLaggedProducts, EverySumInTheOrderOfTimeWhateverTheScale) {
  struct Case {
    const char* name;
    std::vector<double> x;
  };
  std::vector<Case> cases = {{"ordinary", {}}, {"beyond a double", {}}, {"tiny", {}},
                             {"negative zero", {-0.0, 1.0, -1.0, 2.5, -2.5, 0.75, -0.75}}};
  for (int t = 0; t < 29; ++t) {
    cases[0].x.push_back(std::sin(1.7 * t * t) * 1e3 + 0.1 * t);
    cases[1].x.push_back(t == 5 ? 1.7e308 : -1.7e308 + t * 1e300);
    cases[2].x.push_back(std::cos(0.3 * t * t) * 3e-300);
  }
  for (const Case& c : cases) {
    for (int count = 2; count <= static_cast<int>(c.x.size()); ++count) {
      long double sum = 0.0L;
      for (int t = 0; t < count; ++t) sum += c.x[t];
      const long double mean = sum / static_cast<long double>(count);
      long double squares = 0.0L;
      for (int t = 0; t < count; ++t) squares += (c.x[t] - mean) * (c.x[t] - mean);
      for (int lags : {1, 5, 6, 7, 12, 13, count - 1, count, count + 2}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << count << " values, " << lags
                                        << " lags");
        LaggedSums sums;
        sumLaggedProducts(c.x.data(), count, lags, sums);
        EXPECT_EQ(sums.mean, mean);
        EXPECT_EQ(sums.squares, squares);
        ASSERT_EQ(sums.products.size(), static_cast<std::size_t>(std::max(lags, 0)));
        for (int k = 1; k <= lags; ++k) {
          long double products = 0.0L;
          for (int t = 0; t + k < count; ++t) products += (c.x[t] - mean) * (c.x[t + k] - mean);
          EXPECT_EQ(sums.products[static_cast<std::size_t>(k - 1)], products) << k;
        }
      }
    }
  }
}

// A long series with the largest lag count: every sum to the last bit, and the routine's
// autocorrelations are those sums over the sum of squares.
TEST(SumLaggedProducts, LongSeriesAgainstTheDefinitionAndTheAutocorrelations) {
  const int count = 1500, lags = 499;
  std::vector<double> x;
  for (int t = 0; t < count; ++t) x.push_back(std::sin(12.9898 * (t + 1)) * 43.7 + 0.01 * t);
  LaggedSums sums;
  std::vector<double> r(lags, guard);
  ASSERT_EQ(computeAutocorrelations(x.data(), count, lags, r.data(), &sums), g13Done);
  long double sum = 0.0L;
  for (double v : x) sum += v;
  const long double mean = sum / count;
  ASSERT_EQ(sums.products.size(), static_cast<std::size_t>(lags));
  for (int k = 1; k <= lags; ++k) {
    long double products = 0.0L;
    for (int t = 0; t + k < count; ++t) products += (x[t] - mean) * (x[t + k] - mean);
    ASSERT_EQ(sums.products[static_cast<std::size_t>(k - 1)], products) << k;
    EXPECT_EQ(r[static_cast<std::size_t>(k - 1)], static_cast<double>(products / sums.squares));
  }
}

// A constant series leaves no products; a refused count leaves the sums alone.
TEST(SumLaggedProducts, ConstantSeriesAndRefusedCounts) {
  const std::vector<double> constant(6, 3.5);
  LaggedSums sums;
  sumLaggedProducts(constant.data(), 6, 3, sums);
  EXPECT_EQ(sums.mean, 3.5L);
  EXPECT_EQ(sums.squares, 0.0L);
  EXPECT_TRUE(sums.products.empty());
  std::vector<double> r(6, guard);
  EXPECT_EQ(computeAutocorrelations(constant.data(), 6, 3, r.data(), &sums), g13Undefined);
  EXPECT_EQ(r, std::vector<double>(6, guard));
  sums.mean = 7.0L;
  EXPECT_EQ(computeAutocorrelations(shortSeries.data(), 5, 5, r.data(), &sums),
            g13InvalidArgument);
  EXPECT_EQ(sums.mean, 7.0L);
}

// Grouped values pair only inside a group, by the difference of their positions, whatever
// their order; the mean and c_0 are the whole sample's. Groups 1 and 2 with positions out of
// order, a gap in group 2 (positions 0, 2, 3) and one value of no group (-1):
//   x    = 1 4 2 8 5 7 3     mean 30/7
//   group  1 2 1 2 1 -1 2
//   pos    0 0 1 3 2  0 2
// lag 1: (x0,x2) (x2,x4) (x6,x3) ; lag 2: (x0,x4) (x1,x6) ; lag 3: (x1,x3).
TEST(SumGroupedLaggedProducts, PairsInsideEachGroupByPosition) {
  const std::vector<double> x = {1, 4, 2, 8, 5, 7, 3};
  const std::vector<int> group = {1, 2, 1, 2, 1, -1, 2};
  const std::vector<int> position = {0, 0, 1, 3, 2, 0, 2};
  LaggedSums sums;
  sumGroupedLaggedProducts(x.data(), group.data(), position.data(), 7, 4, sums);
  const long double m = 30.0L / 7.0L;
  auto d = [&](int t) { return x[static_cast<std::size_t>(t)] - m; };
  long double squares = 0;
  for (int t = 0; t < 7; ++t) squares += d(t) * d(t);
  EXPECT_NEAR(static_cast<double>(sums.mean), static_cast<double>(m), 1e-15);
  EXPECT_NEAR(static_cast<double>(sums.squares), static_cast<double>(squares), 1e-13);
  ASSERT_EQ(sums.products.size(), 4u);
  const long double expected[] = {d(0) * d(2) + d(2) * d(4) + d(6) * d(3),
                                  d(0) * d(4) + d(1) * d(6), d(1) * d(3), 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(static_cast<double>(sums.products[static_cast<std::size_t>(k)]),
                static_cast<double>(expected[k]), 1e-13)
        << "lag " << k + 1;
  }
  // A constant series leaves no products.
  const std::vector<double> constant(7, 2.0);
  sumGroupedLaggedProducts(constant.data(), group.data(), position.data(), 7, 2, sums);
  EXPECT_EQ(sums.squares, 0.0L);
  EXPECT_TRUE(sums.products.empty());
}

TEST(ComputeAutocorrelations, RefusesBadCountsAndConstantSeries) {
  const std::vector<double> constant(6, 3.5);
  std::vector<double> withNaN = shortSeries;
  withNaN[2] = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const std::vector<double>* x;
    int count;
    int lags;
    int code;
  };
  const Case cases[] = {
      {&shortSeries, 5, 0, g13InvalidArgument},
      {&shortSeries, 5, -1, g13InvalidArgument},
      {&shortSeries, 5, 5, g13InvalidArgument},  // as many lags as values
      {&shortSeries, 1, 1, g13InvalidArgument},
      {&shortSeries, 0, 1, g13InvalidArgument},
      {&constant, 6, 2, g13Undefined},
      {&withNaN, 5, 2, g13Undefined},
  };
  for (const auto& c : cases) {
    std::vector<double> r(6, guard);
    EXPECT_EQ(computeAutocorrelations(c.x->data(), c.count, c.lags, r.data()), c.code)
        << c.count << ' ' << c.lags;
    EXPECT_EQ(r, std::vector<double>(6, guard));
  }
}

TEST(ComputePartialAutocorrelations, ShortSeriesByHand) {
  // phi11 = r1; phi22 = (r2 - r1^2) / (1 - r1^2) = -0.61 / 0.99; phi33 by Cramer's rule on the
  // Yule-Walker equations of order 3: det[1 .1 .1; .1 1 -.6; -.6 .1 -.2] / det[1 .1 -.6;
  // .1 1 .1; -.6 .1 1] = -0.041 / 0.608.
  const std::vector<double> r = {0.1, -0.6, -0.2, 0.2};
  std::vector<double> p(4, guard);
  ASSERT_EQ(computePartialAutocorrelations(r.data(), 4, 3, p.data()), g13Done);
  EXPECT_NEAR(p[0], 0.1, 1e-15);
  EXPECT_NEAR(p[1], -0.61 / 0.99, 1e-15);
  EXPECT_NEAR(p[2], -0.041 / 0.608, 1e-15);
  EXPECT_EQ(p[3], guard);  // only the partials asked for
}

TEST(ComputePartialAutocorrelations, TheoreticalProcesses) {
  // AR(1): r_k = rho^k, so phi11 = rho and every later partial is 0.
  const double rho = -0.7;
  std::vector<double> r;
  for (int k = 1; k <= 6; ++k) r.push_back(std::pow(rho, k));
  std::vector<double> p(6, guard);
  ASSERT_EQ(computePartialAutocorrelations(r.data(), 6, 6, p.data()), g13Done);
  EXPECT_NEAR(p[0], rho, 1e-15);
  for (std::size_t k = 1; k < 6; ++k) EXPECT_NEAR(p[k], 0.0, 1e-15) << k + 1;

  // MA(1) x_t = e_t + theta e_{t-1}: r1 = theta / (1 + theta^2), later r_k = 0, and
  // phi_kk = -(-theta)^k (1 - theta^2) / (1 - theta^(2(k+1))).
  const double theta = 0.5;
  std::vector<double> ma(6, 0.0);
  ma[0] = theta / (1 + theta * theta);
  ASSERT_EQ(computePartialAutocorrelations(ma.data(), 6, 6, p.data()), g13Done);
  for (int k = 1; k <= 6; ++k) {
    const double expected =
        -std::pow(-theta, k) * (1 - theta * theta) / (1 - std::pow(theta, 2 * (k + 1)));
    EXPECT_NEAR(p[static_cast<std::size_t>(k - 1)], expected, 1e-15) << k;
  }
}

TEST(ComputePartialAutocorrelations, AgreesWithComputedAutocorrelations) {
  // The routines chained as the partial autocorrelation command chains them.
  std::vector<double> r(4, 0.0);
  std::vector<double> p(4, 0.0);
  ASSERT_EQ(computeAutocorrelations(shortSeries.data(), 5, 4, r.data()), g13Done);
  ASSERT_EQ(computePartialAutocorrelations(r.data(), 4, 4, p.data()), g13Done);
  EXPECT_NEAR(p[0], 0.1, 1e-15);
  EXPECT_NEAR(p[1], -0.61 / 0.99, 1e-15);
}

// The recursion to the last bit for many lags, against the recursion written out in extended
// precision with a fresh array per order.
TEST(ComputePartialAutocorrelations, ManyLagsAgainstTheRecursionWrittenOut) {
  const int count = 1500;
  std::vector<double> x;
  for (int t = 0; t < count; ++t) x.push_back(std::sin(12.9898 * (t + 1)) * 43.7 + 0.01 * t);
  for (int lags : {1, 2, 3, 4, 5, 60, 499}) {
    SCOPED_TRACE(lags);
    std::vector<double> r(lags), p(lags, guard);
    ASSERT_EQ(computeAutocorrelations(x.data(), count, lags, r.data()), g13Done);
    ASSERT_EQ(computePartialAutocorrelations(r.data(), lags, lags, p.data()), g13Done);
    std::vector<long double> previous(1, 0.0L);  // phi_{k-1, 1..k-1} at 1..k-1
    long double variance = 1.0L;
    for (int k = 1; k <= lags; ++k) {
      long double numerator = r[k - 1];
      for (int j = 1; j < k; ++j) numerator -= previous[j] * r[k - j - 1];
      const long double partial = numerator / variance;
      std::vector<long double> phi(static_cast<std::size_t>(k) + 1, 0.0L);
      phi[k] = partial;
      for (int j = 1; j < k; ++j) phi[j] = previous[j] - partial * previous[k - j];
      variance *= 1.0L - partial * partial;
      ASSERT_EQ(p[k - 1], static_cast<double>(partial)) << k;
      previous = phi;
    }
  }
}

TEST(ComputePartialAutocorrelations, Refusals) {
  const std::vector<double> r = {0.5, 0.2, 0.1};
  struct Case {
    int lags;
    int partials;
  };
  for (const auto c : {Case{0, 0}, Case{3, 0}, Case{0, 1}, Case{3, 4}, Case{-1, -1}}) {
    std::vector<double> p(5, guard);
    EXPECT_EQ(computePartialAutocorrelations(r.data(), c.lags, c.partials, p.data()),
              g13InvalidArgument)
        << c.lags << ' ' << c.partials;
    EXPECT_EQ(p, std::vector<double>(5, guard));
  }
}

TEST(ComputePartialAutocorrelations, NonStationaryAutocorrelationsStopAtTheFailingLag) {
  struct Case {
    std::vector<double> r;
    std::vector<double> expected;  // the guard marks lags left unwritten
  };
  const Case cases[] = {
      {{1.0, 0.5, 0.2}, {1.0, guard, guard}},     // perfect fit at lag 1: nothing after it
      {{0.9, -0.9, 0.0}, {0.9, guard, guard}},    // phi22 = -1.71 / 0.19 = -9
      {{1.5, 0.0, 0.0}, {guard, guard, guard}},   // |r1| > 1
      {{0.2, std::numeric_limits<double>::quiet_NaN(), 0.0}, {0.2, guard, guard}},
  };
  for (const auto& c : cases) {
    std::vector<double> p(3, guard);
    EXPECT_EQ(computePartialAutocorrelations(c.r.data(), 3, 3, p.data()), g13Undefined);
    EXPECT_EQ(p, c.expected);
  }
}

}  // namespace
}  // namespace tarsil
