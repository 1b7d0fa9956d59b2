// A work file saved by the program under test, read back as the program will read it again.
#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KOVRAD44/work_file_library.h"
#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil::testing {

// The value read for an observation that is not present.
constexpr double kMissing = -999.0;

struct SavedWork {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work = std::make_unique<Workspace>();
  bool read = false;

  explicit SavedWork(const std::filesystem::path& file) {
    createWorkStores(*work, kNoWindow);
    initWorkSession(*work);
    read = openWorkFile(*work, file.string(), kNoWindow) == 1;
  }
  // The series' values over the whole work (kMissing where absent); empty when not there.
  std::vector<double> series(const char* name) const {
    const int j = findSeries(*work, name);
    std::vector<double> values;
    if (j < 0) return values;
    for (int t = 0; t < work->seriesStore.observationCount; ++t)
      values.push_back(work->seriesStore.presence[t][j] != 0 ? work->seriesStore.values[t][j]
                                                             : kMissing);
    return values;
  }
  // The matrix's rows × cols values, row by row; empty when not there.
  std::vector<double> matrix(const char* name, int rows, int cols) const {
    const int k = findMatrix(*work, name);
    if (k < 0) return {};
    const MatrixEntry& m = work->matrixTable.entries[k];
    if (m.rows != rows || m.cols != cols) return {};
    return std::vector<double>(m.values, m.values + rows * cols);
  }
  // The period label of an observation, without its trailing blanks.
  std::string label(int t) const {
    std::string text(work->seriesStore.periodLabels[t],
                     strnlen(work->seriesStore.periodLabels[t], kPeriodLabelSize));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace tarsil::testing
