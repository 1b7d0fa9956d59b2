// A work for the ASCII tests: stores created, an undated work of 4000 observations, on the
// headless platform.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "services.h"
#include "shell/ascii/ascii_options.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil::testing {

struct AsciiWork {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;
  SeriesStore& store = work.seriesStore;

  explicit AsciiWork(int observations = 4000, DataType type = kUndated) {
    createWorkStores(work, kNoWindow);
    initWorkSession(work);
    store.dataType = type;
    store.observationCount = observations;
    std::snprintf(store.rangeText, sizeof store.rangeText, " 1 # %d", observations);
    initNewWork(work, kNoWindow);
    work.settings.sampleFirst = 0;
    work.settings.sampleLast = observations - 1;
  }

  // Series j's name without its padding.
  std::string name(int j) const {
    std::string text(store.seriesNames[j], strnlen(store.seriesNames[j], kNameFieldSize));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string label(int t) const {
    return std::string(store.observationLabels[t], strnlen(store.observationLabels[t], kObservationLabelSize));
  }
  std::string periodLabel(int t) const {
    std::string text(store.periodLabels[t], strnlen(store.periodLabels[t], kPeriodLabelSize));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Appends a series named `name` with the values (NaN-free) over 0..n-1; a value of -999
  // leaves the observation missing.
  int addSeries(const std::string& seriesName, const std::vector<double>& values) {
    const int j = store.seriesCount++;
    const std::string padded = (seriesName + std::string(kNameLength, ' ')).substr(0, kNameLength);
    std::memcpy(store.seriesNames[j], padded.c_str(), kNameFieldSize);
    for (std::size_t t = 0; t < values.size(); ++t) {
      const bool present = values[t] != -999;
      store.values[t][j] = present ? values[t] : 0;
      store.presence[t][j] = present ? 1 : 0;
    }
    return j;
  }
  void setLabel(int t, const std::string& text) {
    const std::string padded = (text + std::string(kNameLength, ' ')).substr(0, kNameLength);
    std::memcpy(store.observationLabels[t], padded.c_str(), padded.size() + 1);
  }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

inline std::string temporaryFolder(const std::string& name) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarsil::testing
