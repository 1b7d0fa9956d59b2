// Non-seasonal and seasonal differencing of a series.
#include "nagg13.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarsil {

int differenceSeries(const double* x, int count, int order, int seasonalOrder, int seasonLength,
                     double* differences, int& differenceCount) {
  differenceCount = 0;
  if (x == nullptr || differences == nullptr || count < 1 || order < 0 || seasonalOrder < 0 ||
      seasonLength < 0 || (seasonalOrder > 0 && seasonLength < 1)) {
    return g13InvalidArgument;
  }
  // In 64 bits: D * s may exceed the range of int.
  const int64_t removed = int64_t{order} + int64_t{seasonalOrder} * seasonLength;
  if (removed >= count) return g13Undefined;

  std::vector<double> work(x, x + count);
  std::size_t length = work.size();
  const auto season = static_cast<std::size_t>(seasonLength);
  for (int pass = 0; pass < seasonalOrder; ++pass) {
    for (std::size_t i = 0; i + season < length; ++i) work[i] = work[i + season] - work[i];
    length -= season;
  }
  for (int pass = 0; pass < order; ++pass) {
    for (std::size_t i = 0; i + 1 < length; ++i) work[i] = work[i + 1] - work[i];
    length -= 1;
  }
  std::copy_n(work.begin(), length, differences);
  differenceCount = static_cast<int>(length);
  return g13Done;
}

}  // namespace tarsil
