// A small annual work and a recording message service for the evaluator's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "statements/expression_evaluator.h"
#include "workspace.h"

namespace tarsil::testing {

using Column = std::vector<std::optional<double>>;
inline constexpr std::optional<double> kMissing = std::nullopt;

struct RecordedMessage {
  std::string text;
  std::string caption;
  MessageIcon icon;
};

class RecordingMessages final : public MessageService {
 public:
  MessageAnswer showMessage(WindowHandle, std::string_view text, std::string_view caption,
                            MessageIcon icon, MessageButtons) override {
    messages.push_back({std::string(text), std::string(caption), icon});
    return MessageAnswer::kOk;
  }
  void setCursor(CursorShape) override {}
  void beep() override {}

  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const RecordedMessage& m : messages) result.push_back(m.text);
    return result;
  }

  std::vector<RecordedMessage> messages;
};

// An annual work of `observations` years from 1990, with no series.
class EvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installMessageService(&recorder);
    workPtr = std::make_unique<Workspace>();
    ASSERT_TRUE(createWorkStores(work(), kNoWindow));
    initWorkSession(work());
    makeAnnualWork(1990, 10);
    ASSERT_TRUE(allocateEvaluatorStacks(state()));
    resetEvaluatorState(state());
  }
  void TearDown() override { installMessageService(nullptr); }

  Workspace& work() { return *workPtr; }
  StatementState& state() { return workPtr->statementState; }

  void makeAnnualWork(int startYear, int observations) {
    SeriesStore& store = work().seriesStore;
    store.dataType = kAnnual;
    store.observationCount = observations;
    for (int t = 0; t < kMaxObservations; ++t) {
      char label[kPeriodLabelSize];
      if (t < observations) {
        std::snprintf(label, sizeof label, "%4d", startYear + t);
      } else {
        label[0] = '\0';
      }
      std::snprintf(store.periodLabels[t], kPeriodLabelSize, "%-29s", label);
    }
  }

  static void padInto(char* field, std::string_view name) {
    std::memset(field, ' ', kNameLength);
    std::memcpy(field, name.data(), name.size());
    field[kNameLength] = '\0';
  }

  // A series with the given observations from row 0 (missing where nullopt).
  int addSeries(std::string_view name, const Column& values) {
    SeriesStore& store = work().seriesStore;
    const int j = store.seriesCount++;
    padInto(store.seriesNames[j], name);
    for (int t = 0; t < kMaxObservations; ++t) {
      const bool present = t < static_cast<int>(values.size()) && values[t].has_value();
      store.values[t][j] = present ? *values[t] : 0.0;
      store.presence[t][j] = present ? 1 : 0;
    }
    return j;
  }

  void addScalar(std::string_view name, double value) {
    ScalarEntry& entry = work().scalarTable.entries[work().scalarCount++];
    std::memset(entry.name, 0, sizeof entry.name);
    padInto(entry.name, name);
    entry.value = value;
  }

  // A rows x cols matrix with the given row-major elements.
  void addMatrix(std::string_view name, int rows, int cols, const std::vector<double>& values) {
    const int slot = work().matrixTable.count++;
    MatrixEntry& entry = work().matrixTable.entries[slot];
    double* block = allocateMatrixBlock(work(), slot);
    std::memset(entry.name, 0, sizeof entry.name);
    padInto(entry.name, name);
    entry.rows = static_cast<int16_t>(rows);
    entry.cols = static_cast<int16_t>(cols);
    for (std::size_t i = 0; i < values.size(); ++i) block[i] = values[i];
  }

  // Evaluates the text as the statement's level 0 over first..last.
  int evaluate(const std::string& text, int first = 0, int last = 4) {
    resetEvaluatorState(state());
    state().lines.levels[0] = text;
    int position = 0;
    return evaluateExpression(work(), state().lines, position, first, last);
  }

  // The top entry over first..last (missing rows as nullopt).
  Column top(int first = 0, int last = 4) {
    Column column;
    const int d = state().evaluatorDepth - 1;
    for (int t = first; t <= last; ++t) {
      if (stackValidity(state(), t, d) != 0) {
        column.push_back(stackValue(state(), t, d));
      } else {
        column.push_back(kMissing);
      }
    }
    return column;
  }

  Column seriesColumn(int j, int first, int last) {
    const SeriesStore& store = work().seriesStore;
    Column column;
    for (int t = first; t <= last; ++t) {
      if (store.presence[t][j] != 0) {
        column.push_back(store.values[t][j]);
      } else {
        column.push_back(kMissing);
      }
    }
    return column;
  }

  RecordingMessages recorder;
  std::unique_ptr<Workspace> workPtr;
};

// Compares columns row by row, numbers to a relative 1e-12.
inline ::testing::AssertionResult sameColumn(const Column& actual, const Column& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i].has_value() != expected[i].has_value()) {
      return ::testing::AssertionFailure() << "row " << i << ": validity differs";
    }
    if (!actual[i].has_value()) continue;
    const double a = *actual[i];
    const double e = *expected[i];
    if (std::isnan(a) && std::isnan(e)) continue;
    if (std::fabs(a - e) > 1e-12 * std::max(1.0, std::fabs(e))) {
      return ::testing::AssertionFailure() << "row " << i << ": " << a << " instead of " << e;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tarsil::testing
