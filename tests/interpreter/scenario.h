// A test work for statement scenarios: stores created, a session started, an undated work of
// N observations, the headless platform recording every message.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "services.h"
#include "statements/statement_interpreter.h"
#include "tests/support/stand_ins/recorded_services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {

using Values = std::vector<std::optional<double>>;

// A name field without its padding blanks.
inline std::string trimmedName(const char* field) {
  // Builds the name from the field up to its terminator, then erases from just past the last
  // non-blank character. A field of blanks only gives an empty string: find_last_not_of returns
  // npos, and npos + 1 wraps to 0.
  std::string name(field);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// Fixture that owns the workspace and the headless platform. first and last are the inclusive
// observation indices that every run hands to runStatements as its sample.
class StatementScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the recorded service calls before the stores are made, so each test sees only its own
    // calls.
    recorded_services::reset();
    ASSERT_TRUE(createWorkStores(work, kNoWindow));
    initWorkSession(work);
    // Every test starts on an undated work of 20 observations; tests that need another size call
    // makeWork again.
    makeWork(kUndated, 20);
  }

  // A new empty work of the data type; labels as new works have them ("%4d", "%4d.%1d",
  // "%4d.%02d ").
  void makeWork(DataType type, int count, int startYear = 1998, int startSub = 1) {
    SeriesStore& store = work.seriesStore;
    store.dataType = type;
    store.observationCount = count;
    store.seriesCount = 0;
    work.scalarCount = 0;
    work.matrixTable.count = 0;
    // All kMaxObservations labels are blanked first, so slots past count keep blank labels rather
    // than those of a larger earlier work.
    for (int t = 0; t < kMaxObservations; ++t) {
      std::memset(store.periodLabels[t], ' ', kPeriodLabelSize - 1);
      store.periodLabels[t][kPeriodLabelSize - 1] = '\0';
    }
    int year = startYear;
    int sub = startSub;
    for (int t = 0; t < count; ++t) {
      char label[40];
      if (type == kQuarterly || type == kMonthly) {
        std::snprintf(label, sizeof label, type == kQuarterly ? "%4d.%1d" : "%4d.%02d ", year,
                      sub);
        // Subperiods roll over into the next year: a quarterly work from 1998.1 runs 1998.4, then
        // 1999.1.
        if (++sub > (type == kQuarterly ? 4 : 12)) {
          sub = 1;
          ++year;
        }
      } else {
        // Annual labels count years from startYear; undated labels count from 1, so observation
        // index 3 carries the label "4".
        std::snprintf(label, sizeof label, "%4d", type == kAnnual ? startYear + t : t + 1);
      }
      // Copies the label without its terminator, so the rest of the blank-padded field stays
      // blank.
      std::memcpy(store.periodLabels[t], label, std::strlen(label));
    }
    // The run's sample becomes the whole new work; for 203 observations that is indices 0 to 202.
    first = 0;
    last = count - 1;
  }

  void setSeries(const std::string& name, const Values& values) {
    SeriesStore& store = work.seriesStore;
    int j = findSeries(work, name);
    // An existing series is overwritten in its own column; a new one takes the next column.
    if (j < 0) j = store.seriesCount++;
    std::string padded = name;
    padded.resize(kNameLength, ' ');
    std::memcpy(store.seriesNames[j], padded.c_str(), kNameFieldSize);
    // Every row up to kMaxObservations is written, so no values of an earlier series remain. Rows
    // past values.size(), and nullopt entries, are stored as absent with value 0.0.
    for (int t = 0; t < kMaxObservations; ++t) {
      const bool present = t < static_cast<int>(values.size()) && values[t].has_value();
      store.values[t][j] = present ? *values[t] : 0.0;
      store.presence[t][j] = present ? 1 : 0;
    }
  }

  void setScalar(const std::string& name, double value) {
    int k = findScalar(work, name);
    if (k < 0) k = work.scalarCount++;
    std::string padded = name;
    padded.resize(kNameLength, ' ');
    std::snprintf(work.scalarTable.entries[k].name, sizeof work.scalarTable.entries[k].name,
                  "%s", padded.c_str());
    work.scalarTable.entries[k].value = value;
  }

  // A matrix of rows x cols, row-major values.
  void setMatrix(const std::string& name, int rows, int cols, const std::vector<double>& v) {
    // Always appends a new slot without looking the name up, and copies v.size() values whatever
    // rows times cols is.
    const int slot = work.matrixTable.count++;
    MatrixEntry& entry = work.matrixTable.entries[slot];
    entry.values = allocateMatrixBlock(work, slot);
    std::string padded = name;
    padded.resize(kNameLength, ' ');
    std::snprintf(entry.name, sizeof entry.name, "%s", padded.c_str());
    entry.rows = static_cast<int16_t>(rows);
    entry.cols = static_cast<int16_t>(cols);
    for (std::size_t i = 0; i < v.size(); ++i) entry.values[i] = v[i];
  }

  std::optional<double> scalar(const std::string& name) const {
    const int k = findScalar(work, name);
    if (k < 0) return std::nullopt;
    return work.scalarTable.entries[k].value;
  }

  // The series over observations 0..count-1; missing as nullopt.
  std::optional<Values> series(const std::string& name, int count = -1) const {
    const int j = findSeries(work, name);
    if (j < 0) return std::nullopt;
    // A negative count means the whole work.
    if (count < 0) count = work.seriesStore.observationCount;
    Values values;
    for (int t = 0; t < count; ++t) {
      if (work.seriesStore.presence[t][j] != 0) {
        values.push_back(work.seriesStore.values[t][j]);
      } else {
        values.push_back(std::nullopt);
      }
    }
    return values;
  }

  // Runs text as "Procesar" runs a selection over the work's sample.
  void run(const std::string& text) {
    // Messages are cleared first, so firstMessage and messageTexts speak of this run only.
    platform.messages.clear();
    runStatements(work, kNoWindow, 0, text, first, last);
  }
  // Runs one handed-in statement.
  void runOne(const std::string& text) {
    platform.messages.clear();
    // The third argument is 1 here and 0 in run; the rest of the call is the same.
    runStatements(work, kNoWindow, 1, text, first, last);
  }

  // Reads the run-failed flag that the interpreter leaves in the statement state.
  bool failed() const { return work.statementState.statementRunFailed != 0; }

  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const MessageRecord& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
  std::string firstMessage() const {
    return platform.messages.empty() ? std::string() : platform.messages.front().text;
  }

  HeadlessPlatform platform;
  Workspace work;
  int first = 0;
  int last = 0;
};

}  // namespace tarsil
