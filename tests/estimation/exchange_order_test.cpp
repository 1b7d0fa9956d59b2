// The exchange sort's order found in O(n log n) against the exchange sort itself.
#include "estimation/exchange_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace tarsil {
namespace {

// The exchange sort as the test runs it: every position i against every later position j,
// exchanging when the key at j is smaller. Returns where each input element ends.
std::vector<int> exchangeSorted(std::vector<double> keys) {
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      if (keys[j] < keys[i]) {
        std::swap(keys[i], keys[j]);
        std::swap(order[i], order[j]);
      }
  return order;
}

TEST(ExchangeSortOrder, SmallCasesLeaveTheExchangeSortsOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::vector<double> keys;
    std::vector<int> order;  // worked by hand through the exchange sort
  } cases[] = {
      {"empty", {}, {}},
      {"one", {4}, {0}},
      {"two equal keys stay", {2, 2}, {0, 1}},
      {"2 2 1: the second 2 before the first", {2, 2, 1}, {2, 1, 0}},
      {"3 2 2 1", {3, 2, 2, 1}, {3, 2, 1, 0}},
      {"2 1 2 1", {2, 1, 2, 1}, {1, 3, 2, 0}},
      {"zero and minus zero are equal", {0.0, -1, -0.0}, {1, 0, 2}},
      {"a NaN stays where it is", {3, nan, 1, 2}, {2, 1, 3, 0}},
      {"infinities", {inf, -inf, 0, inf}, {1, 2, 0, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exchangeSorted(c.keys), c.order);
    EXPECT_EQ(exchangeSortOrder(c.keys), c.order);
  }
}

TEST(ExchangeSortOrder, ManyTiesLeaveTheExchangeSortsOrder) {
  // Few distinct values, so that every class of equal keys is turned by many smaller keys;
  // runs of falling values and NaN keys among them.
  std::mt19937 random(20261215);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const int n = static_cast<int>(random() % 300);
    const int distinct = 1 + static_cast<int>(random() % 6);
    std::vector<double> keys(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      switch (trial % 4) {
        case 0: keys[i] = static_cast<double>(random() % distinct); break;
        case 1: keys[i] = static_cast<double>((n - i) / 7 % distinct); break;  // falling runs
        case 2:
          keys[i] = random() % 17 == 0 ? std::numeric_limits<double>::quiet_NaN()
                                       : static_cast<double>(random() % distinct);
          break;
        default: keys[i] = static_cast<double>(random() % (n + 1)) * 0.5; break;
      }
    }
    ASSERT_EQ(exchangeSortOrder(keys), exchangeSorted(keys));
  }
}

TEST(ExchangeSortOrder, SignedKeysOfEveryMagnitudeLeaveTheExchangeSortsOrder) {
  // Keys drawn from a pool of negative and positive values far apart in magnitude, both zeros,
  // the infinities and the smallest numbers, so that the order rests on every part of a key;
  // classes of equal keys from a few members to a few thousand, with smaller keys between.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> pool = {-inf, -1e300, -3.5, -1.0, -std::numeric_limits<double>::denorm_min(),
                                    -0.0, 0.0, std::numeric_limits<double>::denorm_min(),
                                    std::numeric_limits<double>::min(), 1e-300, 0.25, 1.0,
                                    1.0000000000000002, 3.5, 7e15, 1e300, inf};
  std::mt19937 random(77);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    // Now and then a sample long enough for the widest digits of the radix sort.
    const int n = trial % 60 == 0 ? 2500 + trial : static_cast<int>(random() % 700);
    const int distinct = 1 + static_cast<int>(random() % pool.size());
    std::vector<double> keys(static_cast<std::size_t>(n));
    for (double& key : keys) key = pool[random() % distinct];
    ASSERT_EQ(exchangeSortOrder(keys), exchangeSorted(keys));
  }
}

TEST(ExchangeSortOrder, LongSamplesLeaveTheExchangeSortsOrderWhateverTheirClasses) {
  // Long samples whose classes of equal keys call for each way of counting the smaller keys
  // between equal ones: none, a few classes starting late, many pairs spread over the sample.
  const struct {
    const char* name;
    int n;
    double (*key)(std::mt19937& random, int i, int n);
  } cases[] = {
      {"every key distinct", 3000,
       [](std::mt19937& r, int, int) { return std::ldexp(static_cast<double>(r()), -20) - 2000.0; }},
      {"distinct but for one pair at the end", 3000,
       [](std::mt19937&, int i, int n) { return i == n - 1 ? 5.0 : static_cast<double>(n - i); }},
      {"few classes, first members late", 5000,
       [](std::mt19937& r, int i, int n) {
         return i < n - 300 ? static_cast<double>(n - i) + 0.5 : static_cast<double>(r() % 40);
       }},
      {"many pairs over the whole sample", 5000,
       [](std::mt19937& r, int, int n) { return static_cast<double>(r() % (n / 2)) - 100.0; }},
      {"many pairs and triples, falling", 4000,
       [](std::mt19937& r, int i, int n) { return static_cast<double>((n - i) / 3 + r() % 2); }},
      {"one class of thousands among distinct keys", 4000,
       [](std::mt19937& r, int i, int) { return i % 3 == 0 ? 0.0 : static_cast<double>(r()); }},
  };
  std::mt19937 random(4545);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> keys(static_cast<std::size_t>(c.n));
    for (int i = 0; i < c.n; ++i) keys[i] = c.key(random, i, c.n);
    ASSERT_EQ(exchangeSortOrder(keys), exchangeSorted(keys));
  }
}

TEST(ExchangeSortOrder, ClassesOfEverySizeAmongSmallerKeysLeaveTheExchangeSortsOrder) {
  // One class of equal keys of each size, from a pair to a few hundred members (the sizes at
  // which a class's queue is played another way among them), shuffled among two to four times
  // as many smaller keys of a few values and some larger ones.
  const int sizes[] = {2, 3, 31, 63, 64, 65, 66, 127, 255, 256, 257, 300};
  std::mt19937 random(4646);
  for (const int size : sizes) {
    for (int smallerPer = 2; smallerPer <= 4; ++smallerPer) {
      SCOPED_TRACE(testing::Message() << size << " members, " << smallerPer << " smaller each");
      std::vector<double> keys;
      for (int m = 0; m < size; ++m) keys.push_back(5.0);
      for (int s = 0; s < size * smallerPer; ++s) keys.push_back(static_cast<double>(random() % 5));
      for (int l = 0; l < size / 2; ++l) keys.push_back(6.0 + static_cast<double>(random() % 3));
      std::shuffle(keys.begin(), keys.end(), random);
      ASSERT_EQ(exchangeSortOrder(keys), exchangeSorted(keys));
    }
  }
}

TEST(ExchangeSortOrder, RunsOfSmallerKeysAcrossEveryWordAndBlockEdgeLeaveTheExchangeSortsOrder) {
  // Samples ending just before, at and after each edge of 8 and 64 positions, with runs of
  // smaller keys of every length up to a whole block between the members of larger classes,
  // so that the smaller keys between two members are counted across every kind of edge.
  const int lengths[] = {2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 71, 72, 73, 127, 128, 129, 200, 511,
                         512, 513};
  const int runs[] = {1, 3, 7, 8, 9, 63, 64, 65};
  std::mt19937 random(2026);
  for (const int n : lengths) {
    for (const int run : runs) {
      SCOPED_TRACE(testing::Message() << n << " keys, runs of " << run);
      std::vector<double> keys(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const bool smaller = (i / run) % 2 == 0;
        keys[i] = static_cast<double>(smaller ? random() % 2 : 2 + random() % 2);
      }
      ASSERT_EQ(exchangeSortOrder(keys), exchangeSorted(keys));
      // The runs the other way round: the sample opens with the larger keys.
      for (double& key : keys) key = 3.0 - key;
      ASSERT_EQ(exchangeSortOrder(keys), exchangeSorted(keys));
    }
  }
}

}  // namespace
}  // namespace tarsil
