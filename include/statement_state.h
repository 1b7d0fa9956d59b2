// The shared fields of a statement run, read and written by the statement language and
// by the estimation engine and tests that compose statements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_handle.h"

namespace tarsil {

inline constexpr int kStatementLevels = 12;
inline constexpr int kEvaluatorEntries = 50;
inline constexpr int kEvaluatorRows = 4000;
inline constexpr std::size_t kEvaluatorCells =
    static_cast<std::size_t>(kEvaluatorRows) * kEvaluatorEntries;

// Cell of entry `entry` at row `row` of the column stack. Each entry's column is
// contiguous, so the row loops of operators and stores run through memory in order.
inline std::size_t evaluatorCell(int row, int entry) {
  return static_cast<std::size_t>(entry) * kEvaluatorRows + static_cast<std::size_t>(row);
}
inline constexpr int kPendingFunctions = 12;

// The 12 level buffers of a run: level 0 holds the statement, levels 1..11 nested
// parentheses and generated sub-statements. Kept between runs; each run starts them empty.
struct StatementLines {
  std::array<std::string, kStatementLevels> levels;
  int32_t currentLineLevel = 0;

  std::string& current() { return levels[static_cast<std::size_t>(currentLineLevel)]; }
};

struct StatementState {
  StatementLines lines;
  // Runs under way: more than one while a run is started from inside another.
  int32_t runsUnderWay = 0;
  char seriesTargetName[16] = {};
  char scalarTargetName[16] = {};
  char matrixTargetName[16] = {};
  int32_t seriesNamesAllowed = 1;
  int32_t evaluatorDepth = 0;
  int32_t statementRunFailed = 0;
  // Range and owner of the latest evaluation; the following store uses the same range.
  int32_t evaluatorFirst = 0;
  int32_t evaluatorLast = 0;
  WindowHandle evaluatorOwner = kNoWindow;
  // The column stack: entry d of observation t at evaluatorCell(t, d).
  std::vector<double> evaluatorValues;
  std::vector<int8_t> evaluatorValidity;
  int32_t lagApplied = 0;
  int32_t lagShift = 0;
  // Seeds of the two random generators.
  uint32_t uniformSeed = 0;
  uint32_t normalSeed = 0;
  // Whether each generator has taken its seed from the clock in this program run.
  int32_t uniformSeeded = 0;
  int32_t normalSeeded = 0;
  // The expression evaluator's per-statement state (reset before every statement).
  int32_t tokenState = 0;  // 0 at the start, 1 after an operand, 2 after an operator
  std::array<std::array<char, 4>, kEvaluatorEntries> operatorStack{};
  int32_t operatorCount = 0;
  std::array<std::array<char, 8>, kPendingFunctions> functionStack{};
  int32_t functionCount = 0;
  int32_t bareTrendCall = 0;
  int32_t bareRandomCall = 0;
  // Why the last series, observation or scalar store refused (StoreRefusal codes).
  int32_t storeRefusal = 0;
};

}  // namespace tarsil
