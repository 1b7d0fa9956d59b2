// A work for the set-up tests: stores created, in the no-work state, on the headless platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/setup/text_fields.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil::testing {

struct SetupWork {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;

  SetupWork() {
    createWorkStores(work, kNoWindow);
    initWorkSession(work);
  }

  // Period label t without its trailing blanks.
  std::string label(int t) const {
    std::string text(fieldText(work.seriesStore.periodLabels[t], kPeriodLabelSize));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string observationLabel(int t) const {
    return std::string(fieldText(work.seriesStore.observationLabels[t], kObservationLabelSize));
  }
  std::string rangeText() const {
    std::string text(fieldText(work.seriesStore.rangeText, kRangeTextSize));
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
  }
  void setRangeText(const std::string& text) {
    writeField(work.seriesStore.rangeText, kRangeTextSize, text);
  }
  // Series j present on first..last.
  void addSeries(int first, int last) {
    const int j = work.seriesStore.seriesCount++;
    for (int t = first; t <= last; ++t) {
      work.seriesStore.presence[t][j] = 1;
      work.seriesStore.values[t][j] = t;
    }
  }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

}  // namespace tarsil::testing
