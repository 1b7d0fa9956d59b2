// Uniform and normal draws: reproducible from the seed, open interval, plausible moments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "kovrad05.h"

namespace tarsil {
namespace {

// Multiplicative inverse of an odd number modulo 2^32 (Newton's iteration).
uint32_t inverseOf(uint32_t a) {
  uint32_t x = a;
  for (int i = 0; i < 5; ++i) x *= 2u - a * x;
  return x;
}

// The seed whose next draw yields the 32-bit output `bits`, by undoing the documented
// generator (kovrad05.h) step by step.
uint32_t seedBefore(uint32_t bits) {
  const uint32_t word = bits ^ (bits >> 22u);
  const uint32_t mixed = word * inverseOf(277803737u);
  // mixed = (state >> shift) ^ state, shift = top four bits + 4, which the xor leaves alone.
  const uint32_t shift = (mixed >> 28u) + 4u;
  uint32_t state = mixed;
  for (int i = 0; i < 8; ++i) state = mixed ^ (state >> shift);
  return (state - 2891336453u) * inverseOf(747796405u);
}

TEST(DrawUniform, SameSeedSameSequence) {
  uint32_t first = 1700000000u;
  uint32_t second = 1700000000u;
  for (int i = 0; i < 100; ++i) {
    const double a = drawUniform(first);
    EXPECT_EQ(a, drawUniform(second));
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, 1700000000u);  // the seed advances
}

TEST(DrawUniform, NeighbouringSeedsGiveDifferentDraws) {
  std::set<double> draws;
  for (uint32_t s = 0; s < 1000; ++s) {
    uint32_t seed = s;
    draws.insert(drawUniform(seed));
  }
  EXPECT_EQ(draws.size(), 1000u);
}

TEST(DrawUniform, ExtremeOutputsStayInsideTheOpenInterval) {
  uint32_t lowest = seedBefore(0u);
  uint32_t highest = seedBefore(0xFFFFFFFFu);
  const double low = drawUniform(lowest);
  const double high = drawUniform(highest);
  EXPECT_GT(low, 0.0);
  EXPECT_LT(low, 1e-9);  // it really is the smallest output
  EXPECT_LT(high, 1.0);
  EXPECT_GT(high, 1.0 - 1e-9);
}

TEST(DrawUniform, MomentsOfManyDraws) {
  uint32_t seed = 12345u;
  constexpr int n = 200000;
  double sum = 0.0;
  double sumSquares = 0.0;
  int below = 0;
  for (int i = 0; i < n; ++i) {
    const double u = drawUniform(seed);
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
    sumSquares += u * u;
    if (u < 0.1) ++below;
  }
  const double mean = sum / n;
  // Standard errors: mean 0.00065, variance 0.00019, the 10 % share 0.00067.
  EXPECT_NEAR(mean, 0.5, 0.004);
  EXPECT_NEAR(sumSquares / n - mean * mean, 1.0 / 12.0, 0.002);
  EXPECT_NEAR(static_cast<double>(below) / n, 0.1, 0.004);
}

TEST(DrawNormal, ReproducibleWithStandardMoments) {
  uint32_t seed = 987654321u;
  uint32_t again = 987654321u;
  constexpr int n = 200000;
  double sum = 0.0;
  double sumSquares = 0.0;
  int beyond = 0;
  for (int i = 0; i < n; ++i) {
    const double z = drawNormal(seed);
    ASSERT_TRUE(std::isfinite(z));
    ASSERT_EQ(z, drawNormal(again));
    sum += z;
    sumSquares += z * z;
    if (std::fabs(z) > 1.959963984540054) ++beyond;
  }
  const double mean = sum / n;
  // Standard errors: mean 0.0022, variance 0.0032, the 5 % two-sided share 0.00049.
  EXPECT_NEAR(mean, 0.0, 0.012);
  EXPECT_NEAR(sumSquares / n - mean * mean, 1.0, 0.016);
  EXPECT_NEAR(static_cast<double>(beyond) / n, 0.05, 0.0025);
}

}  // namespace
}  // namespace tarsil
