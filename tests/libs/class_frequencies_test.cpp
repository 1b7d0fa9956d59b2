// Class counts: values on inner and outer bounds, values outside, refused sizes.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "kovrad01.h"

namespace tarsil {
namespace {

constexpr double guard = -1.0;

std::vector<double> count(const std::vector<double>& values, const std::vector<double>& bounds) {
  std::vector<double> frequencies(bounds.size(), guard);  // one guard past the classes
  countClassFrequencies(values.data(), bounds.data(), frequencies.data(),
                        static_cast<int>(values.size()), static_cast<int>(bounds.size()), 0.0);
  return frequencies;
}

TEST(CountClassFrequencies, ValuesOnBounds) {
  const std::vector<double> bounds = {0, 10, 20, 30};
  struct Case {
    std::vector<double> values;
    std::vector<double> expected;  // three classes, then the untouched guard
  };
  const Case cases[] = {
      {{5, 15, 25}, {1, 1, 1, guard}},
      {{0}, {1, 0, 0, guard}},               // first bound: first class
      {{10}, {0, 1, 0, guard}},              // inner bound: the class above
      {{20, 20}, {0, 0, 2, guard}},
      {{30}, {0, 0, 1, guard}},              // last bound: last class
      {{-0.001, 30.001}, {0, 0, 0, guard}},  // outside: not counted
      {{9.999999, 10, 10.000001}, {1, 2, 0, guard}},
      {{}, {0, 0, 0, guard}},
      {{std::numeric_limits<double>::quiet_NaN(), 1}, {1, 0, 0, guard}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count(c.values, bounds), c.expected);
  }
}

TEST(CountClassFrequencies, DefaultBoundsFromTheSampleRange) {
  // The histogram's default: smallest value on the first bound, largest on the last.
  const std::vector<double> values = {1, 2, 2, 3, 4, 5, 5, 5};
  const std::vector<double> bounds = {1, 2, 3, 4, 5};
  EXPECT_EQ(count(values, bounds), (std::vector<double>{1, 2, 1, 4, guard}));
}

TEST(CountClassFrequencies, ClassWithoutWidthCountsNothing) {
  const std::vector<double> bounds = {0, 5, 5, 10};
  EXPECT_EQ(count({5, 5, 10}, bounds), (std::vector<double>{0, 0, 3, guard}));
}

TEST(CountClassFrequencies, RefusesBadSizes) {
  const std::vector<double> values = {1, 2, 3};
  const std::vector<double> bounds = {0, 10};
  struct Sizes {
    int n;
    int boundCount;
  };
  for (const auto s : {Sizes{-1, 2}, Sizes{3, 1}, Sizes{3, 0}, Sizes{3, -4}}) {
    std::vector<double> frequencies(3, guard);
    countClassFrequencies(values.data(), bounds.data(), frequencies.data(), s.n, s.boundCount, 0.0);
    EXPECT_EQ(frequencies, std::vector<double>(3, guard)) << s.n << ' ' << s.boundCount;
  }
}

}  // namespace
}  // namespace tarsil
