// A work for estimation tests: series by name, statements run through the engine's entry as
// the interpreter hands them over, and a record of what the report would read.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {

// What a report would find in the work when it is shown.
struct ReportCapture {
  struct Report {
    int code = 0;
    int first = 0;
    int last = 0;
    std::map<std::string, double> scalars;
    std::map<std::string, std::vector<double>> matrices;
    std::vector<std::string> series;
    // Each series' first 20 observations, NaN where missing.
    std::map<std::string, std::vector<double>> seriesValues;
  };
  std::vector<Report> reports;
  int residualSeriesCalls = 0;

  static std::string trimmed(const char* name) {
    std::string text(name);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  void take(Workspace& work, int code, int first, int last) {
    Report report{code, first, last, {}, {}, {}, {}};
    for (int i = 0; i < work.scalarCount; ++i) {
      report.scalars[trimmed(work.scalarTable.entries[i].name)] = work.scalarTable.entries[i].value;
    }
    for (int i = 0; i < work.matrixTable.count; ++i) {
      const MatrixEntry& m = work.matrixTable.entries[i];
      report.matrices[trimmed(m.name)] = std::vector<double>(m.values, m.values + m.rows * m.cols);
    }
    for (int j = 0; j < work.seriesStore.seriesCount; ++j) {
      report.series.push_back(trimmed(work.seriesStore.seriesNames[j]));
      std::vector<double> values(20);
      for (int t = 0; t < 20; ++t) {
        values[t] = work.seriesStore.presence[t][j] ? work.seriesStore.values[t][j]
                                                     : std::nan("");
      }
      report.seriesValues[report.series.back()] = values;
    }
    reports.push_back(report);
  }
};
extern ReportCapture* reportCapture;
// The help page the stand-in of the help dialog was last asked for.
extern int lastHelpPage;

class EngineTest : public ::testing::Test {
 protected:
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> workPtr = std::make_unique<Workspace>();
  Workspace& work = *workPtr;
  ReportCapture capture;

  void SetUp() override {
    ASSERT_TRUE(createWorkStores(work, kNoWindow));
    initWorkSession(work);
    resetEstimationState(work);
    work.seriesStore.dataType = kUndated;
    work.seriesStore.observationCount = kMaxObservations;
    work.statementState.evaluatorValues.assign(kMaxObservations * kEvaluatorEntries, 0.0);
    work.statementState.evaluatorValidity.assign(kMaxObservations * kEvaluatorEntries, 0);
    reportCapture = &capture;
  }
  void TearDown() override { reportCapture = nullptr; }

  void addSeries(const std::string& name, const std::vector<double>& values, int first = 0) {
    SeriesStore& store = work.seriesStore;
    const int column = store.seriesCount++;
    std::memset(store.seriesNames[column], ' ', kNameLength);
    std::memcpy(store.seriesNames[column], name.data(),
                std::min<std::size_t>(name.size(), kNameLength));
    store.seriesNames[column][kNameLength] = '\0';
    for (std::size_t i = 0; i < values.size(); ++i) {
      store.values[first + i][column] = values[i];
      store.presence[first + i][column] = 1;
    }
    store.firstObservation[column] = static_cast<int16_t>(first);
    store.lastObservation[column] = static_cast<int16_t>(first + values.size() - 1);
  }
  void setMissing(const std::string& name, int t) {
    work.seriesStore.presence[t][findSeries(work, name)] = 0;
  }
  void addScalar(const std::string& name, double value) {
    ScalarEntry& entry = work.scalarTable.entries[work.scalarCount++];
    std::snprintf(entry.name, sizeof entry.name, "%-12s", name.c_str());
    entry.value = value;
  }

  // Runs one statement over first..last as the interpreter does: upper-cased, the verb's kind,
  // the position after the verb and its blanks.
  int run(std::string statement, int first, int last) {
    for (char& c : statement) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    work.settings.estimationSampleFirst = first;
    work.settings.estimationSampleLast = last;
    StatementLines& lines = work.statementState.lines;
    lines.currentLineLevel = 0;
    lines.levels[0] = statement;
    std::size_t end = statement.find_first_of(" (");
    if (end == std::string::npos) end = statement.size();
    const std::string verb = statement.substr(0, end);
    static const std::map<std::string, int> kinds = {{"MC", 8},  {"CR", 9},  {"MGN", 10},
                                                     {"MGD", 11}, {"CWH", 12}, {"MCP", 13}};
    int kind = kinds.at(verb);
    std::size_t position = end;
    while (position < statement.size() && statement[position] == ' ') ++position;
    work.statementState.seriesNamesAllowed = 1;
    return runRegressionStatement(work, lines, static_cast<int>(position), kNoWindow, kind);
  }

  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
  bool hasScalar(const std::string& name) const { return findScalar(work, name) >= 0; }
  double scalar(const std::string& name) const {
    const int slot = findScalar(work, name);
    EXPECT_GE(slot, 0) << name;
    return slot >= 0 ? work.scalarTable.entries[slot].value : 0.0;
  }
  std::vector<double> matrix(const std::string& name) const {
    const int slot = findMatrix(work, name);
    EXPECT_GE(slot, 0) << name;
    if (slot < 0) return {};
    const MatrixEntry& m = work.matrixTable.entries[slot];
    return std::vector<double>(m.values, m.values + m.rows * m.cols);
  }
  double seriesValue(const std::string& name, int t) const {
    return work.seriesStore.values[t][findSeries(work, name)];
  }
  bool seriesPresent(const std::string& name, int t) const {
    return work.seriesStore.presence[t][findSeries(work, name)] != 0;
  }
};

}  // namespace tarsil
