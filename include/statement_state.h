// The shared fields of a statement run, read and written by the statement language and
// by the estimation engine and tests that compose statements.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_handle.h"

namespace tarsil {

class PanelRows;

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

// The rows of each period label, built once per run for the observation picks.
struct PeriodLabelIndex;

inline constexpr int kMaxRestrictions = 11;

enum class RestrictionPhase { kIr, kMr, kFr };

// The test of linear restrictions: the CHN statement's sequence (IR, MR..., FR) and the
// restrictions of the last test, which its dialog shows again and its result window lists.
struct RestrictionState {
  int restrictionCount = 1;
  int coefficientCount = 0;
  std::array<std::string, kMaxRestrictions> savedRestrictionTexts;
  std::array<std::string, kMaxRestrictions> statementRestrictionTexts;
  RestrictionPhase phase = RestrictionPhase::kIr;
  int declaredRestrictionCount = 0;
  int receivedRestrictionCount = 0;
  std::array<int, kMaxRestrictions> restrictionNumbers{};
  int finalRestrictionCount = 0;
  int restrictionStateReady = 0;
  bool dialogOpenedBefore = false;
  std::string selectionText;
};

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
  // The failed run's refusal named its whole cause (a valid statement refused for its data, a
  // singular design): a dialog that ran the statement adds no box of its own.
  int32_t refusalNamedCause = 0;
  // Set by the estimation engine while the matrix language builds its data matrices: a brace
  // list that meets a missing value then refuses without a box of its own and sets
  // missingDataMet, and the engine names the term and the observation in its one box.
  int32_t engineNamesMissingData = 0;
  int32_t missingDataMet = 0;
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
  // 1 while a statement of a run is evaluated and stored: nothing reads the column stack
  // outside the evaluation's rows, so those rows are left as they are, and a number or a
  // scalar stays one number (entryUniform, uniformValue) until some operation needs its rows.
  int32_t onlySampleRows = 0;
  std::array<int8_t, kEvaluatorEntries> entryUniform{};
  std::array<double, kEvaluatorEntries> uniformValue{};
  // Bounds for finding observations by label when they differ from the computed rows
  // (searchBoundsSet 1): the self-referencing SER computes one row but searches the sample.
  int32_t searchBoundsSet = 0;
  int32_t searchFirst = 0;
  int32_t searchLast = -1;
  // The entry and series column of the latest series pushed over the evaluation's rows only
  // (-1 when the latest push wrote every row): a pick right after it reads the series.
  int32_t partialSeriesEntry = -1;
  // The self-referencing SER refreshes the series grid at its first store and at its end,
  // not at every observation: 1 while it runs, 2 once a refresh is owed.
  int32_t gridRefillDeferred = 0;
  int32_t gridRefillOwed = 0;
  // The row whose value an observation store takes (-1: the first valid sample row): the
  // self-referencing SER stores each observation from its own row of the expression.
  int32_t observationSourceRow = -1;
  int32_t partialSeriesColumn = -1;
  // Observations of the latest self-referencing SER computed by its row program.
  int32_t selfReferenceProgramRows = 0;
  // The panel's rows by individual while a self-referencing SER runs in a panel work (its
  // labels do not change meanwhile): the lags of its evaluations read them instead of building
  // them anew for each observation. Null otherwise.
  const PanelRows* panelRowsInUse = nullptr;
  // Rows of the latest ordinary SER computed by its row program (0: the evaluator's road).
  int32_t seriesProgramRows = 0;
  // 1 when the latest ordinary SER's row program also stored the rows as it computed them.
  int32_t seriesProgramStored = 0;
  // The period-label index: kept only while runs are under way (labelIndexRuns > 0), since
  // the labels change only between runs.
  int32_t labelIndexRuns = 0;
  std::shared_ptr<PeriodLabelIndex> labelIndex;
  // Statements read from their text (counted by the loop statements' scalar plans, whose
  // names stay found while the count stays), and the series grid refresh of the plans'
  // observation stores: 0 none since the last statement read from its text, 1 refreshed,
  // 2 a refresh owed.
  int64_t textStatements = 0;
  int32_t planGridRefill = 0;
  // 1 runs every statement by the plain road: whole columns, label searches row by row,
  // every observation of a self-referencing SER over the whole sample, loop lines read as
  // text on every pass. The tests and the fuzzer compare both roads.
  int32_t plainRoadOnly = 0;
  // The CHN statement's restrictions: a sequence under way belongs to this work alone.
  RestrictionState restriction;
};

// An evaluation nested one text level above the current one of `lines`, by a routine that
// composes an expression and evaluates it: on entry the level is raised and holds the text,
// the column stack starts empty with no operator or function pending, no shift and series
// names allowed, and `owner` shows the messages; on leaving, the level, its former text, the
// stack's depth, the pending counts, the names rule and the owner are as they were, the shift
// and the partial series entry cleared. entered() is false, and nothing changed, when no
// level is left.
class NestedEvaluation {
 public:
  NestedEvaluation(StatementState& state, StatementLines& lines, std::string_view text,
                   WindowHandle owner)
      : state_(state), lines_(lines), level_(lines.currentLineLevel) {
    const int level = std::clamp(level_, 0, kStatementLevels - 1) + 1;
    if (level >= kStatementLevels) return;
    entered_ = true;
    raised_ = static_cast<std::size_t>(level);
    std::string& levelText = lines.levels[raised_];
    text_ = levelText;
    depth_ = state.evaluatorDepth;
    operators_ = state.operatorCount;
    functions_ = state.functionCount;
    namesAllowed_ = state.seriesNamesAllowed;
    owner_ = state.evaluatorOwner;
    state.evaluatorOwner = owner;
    lines.currentLineLevel = level;
    levelText = text;
    state.evaluatorDepth = 0;
    state.operatorCount = 0;
    state.functionCount = 0;
    state.seriesNamesAllowed = 1;
    clearShift();
  }
  ~NestedEvaluation() {
    if (!entered_) return;
    lines_.levels[raised_] = std::move(text_);
    lines_.currentLineLevel = level_;
    state_.evaluatorDepth = depth_;
    state_.operatorCount = operators_;
    state_.functionCount = functions_;
    state_.seriesNamesAllowed = namesAllowed_;
    clearShift();
    state_.evaluatorOwner = owner_;
  }
  NestedEvaluation(const NestedEvaluation&) = delete;
  NestedEvaluation& operator=(const NestedEvaluation&) = delete;

  bool entered() const { return entered_; }

 private:
  // A shift or a partial series left by another evaluation must not touch this one's rows.
  void clearShift() {
    state_.lagApplied = 0;
    state_.lagShift = 0;
    state_.partialSeriesEntry = -1;
  }

  StatementState& state_;
  StatementLines& lines_;  // the statement text being read (the run's own, or a caller's)
  int32_t level_;
  bool entered_ = false;
  std::size_t raised_ = 0;  // the raised level, whatever level a failure leaves
  std::string text_;
  int32_t depth_ = 0;
  int32_t operators_ = 0;
  int32_t functions_ = 0;
  int32_t namesAllowed_ = 1;
  WindowHandle owner_ = kNoWindow;
};

}  // namespace tarsil
