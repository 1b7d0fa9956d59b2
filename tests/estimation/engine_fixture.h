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
#include "tests/support/stand_ins/estimation_surroundings.h"
#include "workspace.h"

namespace tarsil {


class EngineTest : public ::testing::Test {
 protected:
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> workPtr = std::make_unique<Workspace>();
  // The reference is bound in declaration order, so it must stay declared after workPtr.
  Workspace& work = *workPtr;
  ReportCapture capture;

  // The evaluator buffers hold one entry per observation and evaluator slot, zero-filled. The
  // global reportCapture points at this test's capture until TearDown clears it, so no later test
  // writes into a destroyed capture.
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

  // Appends a column. The name is blank-padded or cut to kNameLength and terminated there. Values
  // start at row `first`, and the first and last observations are recorded. For example, three
  // values from 2 give first 2 and last 4.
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
  // Counted as a write, as every writer of the program counts its own.
  void setMissing(const std::string& name, int t) {
    // The column found is used unchecked, so the series must exist.
    const int column = findSeries(work, name);
    work.seriesStore.presence[t][column] = 0;
    noteSeriesWritten(work.seriesStore, column);
  }
  void addScalar(const std::string& name, double value) {
    ScalarEntry& entry = work.scalarTable.entries[work.scalarCount++];
    // The name is left-justified and blank-padded to 12, and sizeof keeps the copy within the
    // field.
    std::snprintf(entry.name, sizeof entry.name, "%-12s", name.c_str());
    entry.value = value;
  }

  // Runs one statement over first..last as the interpreter does: upper-cased, the verb's kind,
  // the position after the verb and its blanks.
  int run(std::string statement, int first, int last) {
    // The whole statement is upper-cased, series names included.
    for (char& c : statement) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    work.settings.estimationSampleFirst = first;
    work.settings.estimationSampleLast = last;
    StatementLines& lines = work.statementState.lines;
    lines.currentLineLevel = 0;
    lines.levels[0] = statement;
    // The verb ends at the first blank or parenthesis. For "MC Y 1 X" the verb is MC, the kind is
    // 8 and the position is 3.
    std::size_t end = statement.find_first_of(" (");
    if (end == std::string::npos) end = statement.size();
    const std::string verb = statement.substr(0, end);
    static const std::map<std::string, int> kinds = {{"MC", 8},  {"CR", 9},  {"MGN", 10},
                                                     {"MGD", 11}, {"CWH", 12}, {"MCP", 13}};
    // at() throws for any verb missing from the table.
    int kind = kinds.at(verb);
    std::size_t position = end;
    while (position < statement.size() && statement[position] == ' ') ++position;
    // Series names are allowed again before each run.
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
    // A missing scalar fails the expectation and yields 0.0, so the test keeps going.
    return slot >= 0 ? work.scalarTable.entries[slot].value : 0.0;
  }
  std::vector<double> matrix(const std::string& name) const {
    const int slot = findMatrix(work, name);
    EXPECT_GE(slot, 0) << name;
    if (slot < 0) return {};
    const MatrixEntry& m = work.matrixTable.entries[slot];
    // Copies rows × cols values in the order the entry stores them.
    return std::vector<double>(m.values, m.values + m.rows * m.cols);
  }
  double seriesValue(const std::string& name, int t) const {
    // The series name must exist; the column found is used unchecked.
    return work.seriesStore.values[t][findSeries(work, name)];
  }
  bool seriesPresent(const std::string& name, int t) const {
    return work.seriesStore.presence[t][findSeries(work, name)] != 0;
  }
};

}  // namespace tarsil
