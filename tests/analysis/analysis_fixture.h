// A work with named series and the headless platform, for the analysis commands.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {

class AnalysisTest : public ::testing::Test {
 protected:
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> workPtr = std::make_unique<Workspace>();
  Workspace& work = *workPtr;

  void SetUp() override {
    ASSERT_TRUE(createWorkStores(work, kNoWindow));
    initWorkSession(work);
    work.seriesStore.dataType = kUndated;
    work.seriesStore.observationCount = kMaxObservations;
    for (int t = 0; t < kMaxObservations; ++t)
      std::snprintf(work.seriesStore.periodLabels[t], kPeriodLabelSize, "%d", t + 1);
  }

  // A series from `first` on; NaN entries are stored as missing observations.
  int addSeries(const std::string& name, const std::vector<double>& values, int first = 0) {
    SeriesStore& store = work.seriesStore;
    const int column = store.seriesCount++;
    std::memset(store.seriesNames[column], ' ', kNameLength);
    std::memcpy(store.seriesNames[column], name.data(), std::min<std::size_t>(name.size(), 12));
    store.seriesNames[column][kNameLength] = '\0';
    for (std::size_t i = 0; i < values.size(); ++i) {
      const bool present = !std::isnan(values[i]);
      store.values[first + i][column] = present ? values[i] : 123.0;  // a stale number
      store.presence[first + i][column] = present ? 1 : 0;
    }
    store.firstObservation[column] = static_cast<int16_t>(first);
    store.lastObservation[column] = static_cast<int16_t>(first + values.size() - 1);
    return column;
  }

  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

inline const double kMissing = std::nan("");

// The noise of the reference series: an LCG on 31 bits, uniform on (-0.5, 0.5). The same
// generator, written in Python, produced the series that R analysed for the reference values.
class ReferenceNoise {
 public:
  explicit ReferenceNoise(long long seed) : state_(seed) {}
  double next() {
    state_ = (state_ * 1103515245LL + 12345LL) % 2147483648LL;
    return static_cast<double>(state_) / 2147483648.0 - 0.5;
  }

 private:
  long long state_;
};

}  // namespace tarsil
