// A work with series, scalars and matrices, and MAT statements run on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {

class MatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(createWorkStores(work, kNoWindow));
    initWorkSession(work);
    work.seriesStore.dataType = kUndated;
    work.seriesStore.observationCount = 40;
    work.settings.sampleFirst = 0;
    work.settings.sampleLast = 9;
    StatementState& state = work.statementState;
    state.evaluatorValues.assign(static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries, 0.0);
    state.evaluatorValidity.assign(static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries, 0);
  }

  // Runs "MAT target = text" over first..last; 1 stored, 0 failed.
  int mat(const std::string& target, const std::string& text, int first = 0, int last = 9) {
    StatementState& state = work.statementState;
    std::memset(state.matrixTargetName, 0, sizeof state.matrixTargetName);
    std::memcpy(state.matrixTargetName, target.data(),
                std::min(target.size(), sizeof state.matrixTargetName - 1));
    state.lines.currentLineLevel = 0;
    state.lines.levels[0] = text;
    const int result = runMatrixStatement(work, state.lines, 0, kNoWindow, first, last);
    state.lines.currentLineLevel = 0;
    return result;
  }

  void setMatrix(const std::string& name, int rows, int cols, const std::vector<double>& values) {
    int slot = findMatrix(work, name);
    if (slot < 0) slot = work.matrixTable.count++;
    MatrixEntry& entry = work.matrixTable.entries[slot];
    ASSERT_NE(allocateMatrixBlock(work, slot), nullptr);
    std::memset(entry.name, ' ', 12);
    std::memcpy(entry.name, name.data(), name.size());
    entry.name[12] = '\0';
    entry.rows = static_cast<int16_t>(rows);
    entry.cols = static_cast<int16_t>(cols);
    for (std::size_t i = 0; i < values.size(); ++i) entry.values[i] = values[i];
  }

  // The stored values of matrix `name` with its dimensions; empty when absent.
  struct Stored {
    int rows = -1;
    int cols = -1;
    std::vector<double> values;
  };
  Stored stored(const std::string& name) const {
    Stored s;
    const int slot = findMatrix(work, name);
    if (slot < 0) return s;
    const MatrixEntry& entry = work.matrixTable.entries[slot];
    s.rows = entry.rows;
    s.cols = entry.cols;
    s.values.assign(entry.values, entry.values + entry.rows * entry.cols);
    return s;
  }

  // A series with values over observations 0..n-1, present where `present` says (all when
  // empty).
  void addSeries(const std::string& name, const std::vector<double>& values,
                 const std::vector<int>& present = {}) {
    SeriesStore& store = work.seriesStore;
    const int j = store.seriesCount++;
    std::memset(store.seriesNames[j], ' ', 12);
    std::memcpy(store.seriesNames[j], name.data(), name.size());
    store.seriesNames[j][12] = '\0';
    for (std::size_t t = 0; t < values.size(); ++t) {
      store.values[t][j] = values[t];
      store.presence[t][j] = present.empty() ? 1 : present[t];
    }
  }

  void addScalar(const std::string& name, double value) {
    ScalarEntry& entry = work.scalarTable.entries[work.scalarCount++];
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.name, ' ', 12);
    std::memcpy(entry.name, name.data(), name.size());
    entry.value = value;
  }

  // The texts of the message boxes shown so far.
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const MessageRecord& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
  std::string lastMessage() const {
    return platform.messages.empty() ? std::string() : platform.messages.back().text;
  }

  HeadlessPlatform platform;
  std::unique_ptr<Workspace> workHolder = std::make_unique<Workspace>();
  Workspace& work = *workHolder;
};

}  // namespace tarsil
