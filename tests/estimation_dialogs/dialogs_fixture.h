// A work of twelve undated observations with X1, X2, Y and a weight W (the same data as the
// R commands in the tests), the headless platform, and helpers to run statements and read
// what the result windows showed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "estimation/dialogs/least_squares_dialog.h"
#include "estimation/restriction_test.h"
#include "reports/report_lines.h"
#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil::testing {

// Each of the four series holds twelve values, one per undated observation; the observation count
// of 12, the range " 1 # 12" set in SetUp and the rows addSeries writes all depend on that length.
inline const std::vector<double> kX1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
inline const std::vector<double> kX2 = {3.1, 1.4, 4.7, 2.2, 5.9, 3.3, 6.8, 4.1, 7.5, 5.2, 8.6, 6.0};
inline const std::vector<double> kY = {4.2,  4.9,  8.1,  7.3,  11.6, 10.2,
                                       14.9, 13.1, 17.8, 16.0, 20.9, 19.2};
inline const std::vector<double> kW = {1, 1.5, 0.8, 1.2, 2, 0.5, 1.1, 1.3, 0.9, 1.7, 1.4, 0.6};

// A data set of tests/fixtures (CSV, first line the codes), each column times its factor in
// `scales` (1 for a code not given).
struct FixtureColumns {
  // The header's cells in file order; columns[j] holds the values read under codes[j].
  std::vector<std::string> codes;
  std::vector<std::vector<double>> columns;
};
// Each row is split on commas and read cell by cell until either the codes or the cells run out,
// so extra cells are ignored. A cell is parsed with std::stod and multiplied by its code's factor;
// for example, scales {"EDUC", 0.01} turns a cell "12" under EDUC into 0.12.
inline FixtureColumns readFixtureColumns(const std::string& relativePath,
                                         const std::map<std::string, double>& scales = {}) {
  FixtureColumns data;
  std::ifstream in(std::string(TARSIL_SOURCE_DIR) + "/tests/fixtures/" + relativePath);
  EXPECT_TRUE(in) << relativePath;
  std::string line;
  // A file that cannot be opened, or one that is empty, returns no codes and no columns; the
  // EXPECT above has already recorded the missing file.
  if (!std::getline(in, line)) return data;
  std::stringstream header(line);
  for (std::string code; std::getline(header, code, ',');) data.codes.push_back(code);
  data.columns.resize(data.codes.size());
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string cell;
    for (std::size_t j = 0; j < data.codes.size() && std::getline(row, cell, ','); ++j) {
      const auto factor = scales.find(data.codes[j]);
      data.columns[j].push_back(std::stod(cell) *
                                (factor == scales.end() ? 1.0 : factor->second));
    }
  }
  return data;
}

// What one result window showed when it opened.
struct ShownWindow {
  std::string className;
  std::string caption;
  // Only "listo" windows set this in record, so other windows keep -1; the tests read 0 as the
  // run's report and 1 to 3 as the outputs.
  int contentKind = -1;
  std::string title;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, double>> scalars;  // the work's scalars then
};

class DialogsTest : public ::testing::Test {
 protected:
  HeadlessPlatform platform;
  // work is bound to *workPtr during construction, so workPtr must stay declared before work.
  std::unique_ptr<Workspace> workPtr = std::make_unique<Workspace>();
  Workspace& work = *workPtr;
  std::vector<ShownWindow> shown;
  bool printWhenShown = false;  // each window's "Imprimir" once it is painted

  // Estimation state, least-squares memory and the dialog context are reset here because they
  // outlive a single Workspace, and a regression from an earlier test would otherwise carry over.
  // The data type, observation count and range are set before initNewWork, the series are added
  // after it, and recomputeSample comes last so the sample covers all twelve rows.
  void SetUp() override {
    ASSERT_TRUE(createWorkStores(work, kNoWindow));
    initWorkSession(work);
    resetEstimationState(work);
    resetLeastSquaresMemory();
    leastSquaresContext() = LeastSquaresDialogContext{};
    work.seriesStore.dataType = kUndated;
    work.seriesStore.observationCount = 12;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, " 1 # 12");
    initNewWork(work, kNoWindow);
    addSeries("X1", kX1);
    addSeries("X2", kX2);
    addSeries("Y", kY);
    addSeries("W", kW);
    recomputeSample(work);
    platform.onModalWindow("listo", [this](HeadlessWindow& window) { record(window); });
    platform.onModalWindow("contraste", [this](HeadlessWindow& window) { record(window); });
  }

  // The window is painted before it is read, so what is recorded is what it showed once painted;
  // command 2006 is sent only after painting.
  void record(HeadlessWindow& window) {
    window.paint();
    if (printWhenShown) window.procedure().onCommand(window, 2006);
    ShownWindow w;
    w.className = window.spec().className;
    w.caption = window.caption();
    if (w.className == "listo") {
      const ReportContext& c = reportContext();
      w.contentKind = c.contentKind;
      w.title = c.contentTitle;
      for (int i = 0; i <= c.lastLine && i < static_cast<int>(reportLines().size()); ++i)
        w.lines.push_back(reportLines()[static_cast<std::size_t>(i)].text);
    } else {
      w.lines = restrictionReportLines();
    }
    for (int k = 0; k < work.scalarCount; ++k) {
      std::string name = work.scalarTable.entries[k].name;
      // This trims the trailing blanks of the fixed-width name. An all-blank name gives npos, and
      // npos + 1 wraps to 0, leaving an empty string.
      name.erase(name.find_last_not_of(' ') + 1);
      w.scalars.emplace_back(name, work.scalarTable.entries[k].value);
    }
    shown.push_back(std::move(w));
  }

  // The new column is the old seriesCount. The name is blank-filled to kNameLength and then
  // terminated, so it must fit in kNameLength. Each value is marked present, and lastObservation
  // is the last row index: 11 for twelve values.
  void addSeries(const std::string& name, const std::vector<double>& values) {
    SeriesStore& store = work.seriesStore;
    const int column = store.seriesCount++;
    std::memset(store.seriesNames[column], ' ', kNameLength);
    std::memcpy(store.seriesNames[column], name.data(), name.size());
    store.seriesNames[column][kNameLength] = '\0';
    for (std::size_t i = 0; i < values.size(); ++i) {
      store.values[i][column] = values[i];
      store.presence[i][column] = 1;
    }
    store.firstObservation[column] = 0;
    store.lastObservation[column] = static_cast<int16_t>(values.size() - 1);
  }

  // Runs statements as "Procesar" does over the whole sample; true when the run succeeded.
  bool run(const std::string& text) {
    // Recomputed first so the sample reflects series added or changed since SetUp.
    recomputeSample(work);
    runStatements(work, kNoWindow, 0, text, work.settings.sampleFirst, work.settings.sampleLast);
    return work.statementState.statementRunFailed == 0;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
  bool saw(const std::string& text) const {
    for (const auto& m : platform.messages)
      if (m.text == text) return true;
    return false;
  }
  // A missing scalar records a failure and returns 0.0, so the test can go on to report its other
  // checks.
  double scalar(const std::string& name) const {
    const int k = findScalar(work, name);
    EXPECT_GE(k, 0) << name;
    return k < 0 ? 0.0 : work.scalarTable.entries[k].value;
  }
  // The values are copied in storage order, rows × cols of them; a 3×1 matrix gives three values.
  std::vector<double> matrix(const std::string& name) const {
    const int k = findMatrix(work, name);
    EXPECT_GE(k, 0) << name;
    if (k < 0) return {};
    const MatrixEntry& m = work.matrixTable.entries[k];
    return std::vector<double>(m.values, m.values + m.rows * m.cols);
  }
  double seriesAt(const std::string& name, int t) const {
    // findSeries is not checked here, so the series must exist.
    return work.seriesStore.values[t][findSeries(work, name)];
  }
};

// The value a shown window found for a scalar; NaN when it was not there.
inline double shownScalar(const ShownWindow& w, const std::string& name) {
  // NaN compares unequal to every value, so an EXPECT_EQ against a missing scalar fails.
  for (const auto& [n, v] : w.scalars)
    if (n == name) return v;
  return std::nan("");
}

}  // namespace tarsil::testing
