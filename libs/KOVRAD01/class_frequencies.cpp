// Class counts for histograms.
#include "kovrad01.h"

namespace tarsil {

void countClassFrequencies(const double* x, const double* bounds, double* frequencies, int n,
                           int boundCount, double /*zero*/) {
  if ((x == nullptr && n > 0) || bounds == nullptr || frequencies == nullptr || n < 0 ||
      boundCount < 2) {
    return;
  }
  const int classCount = boundCount - 1;
  for (int i = 0; i < classCount; ++i) frequencies[i] = 0.0;
  for (int t = 0; t < n; ++t) {
    const double value = x[t];
    for (int i = 0; i < classCount; ++i) {
      if (!(bounds[i] < bounds[i + 1])) continue;
      const bool last = i == classCount - 1;
      if (bounds[i] <= value && (value < bounds[i + 1] || (last && value == bounds[i + 1]))) {
        frequencies[i] += 1.0;
        break;
      }
    }
  }
}

}  // namespace tarsil
