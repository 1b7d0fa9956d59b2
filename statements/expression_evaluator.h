// The column-wise expression evaluator of the statement language: the column stack, its
// tokens and operators, the functions, lags, leads and observation picks, and the stores
// that put the top column into the work. The entries other subsystems call are declared in
// include/services.h; this header holds the rest of what the statement language shares.
//
// Every operand is a column of kMaxObservations rows with a validity flag per row; entry d
// of row t lies at evaluatorCell(t, d) of the run's evaluator stacks. Operators and
// functions compute only the rows evaluatorFirst..evaluatorLast.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "services.h"

namespace tarsil {

inline constexpr int kMaxLineLevel = kStatementLevels - 1;

// Check points that the evaluator and the stores report with "%s. Pto %d" besides those of
// the token table (6 .. 4444).
inline constexpr int kPointBoundsOutsideRows = 990;  // evaluation bounds outside 0..3999
inline constexpr int kPointNothingToStore = 991;     // a store or result with an empty stack

// Why the last store refused (StatementState::storeRefusal), so that its caller can tell
// the user: the stores themselves stay silent except where they say otherwise.
enum StoreRefusal : int {
  kStoreDone = 0,
  kStoreNameTaken = 1,   // a matrix or a scalar holds the target's name
  kStoreSeriesFull = 2,  // a new series and 99 series exist
  kStoreNoSeries = 3,    // an observation store whose target names no series
  kStoreShown = 4,       // refused after a message of its own (empty stack, no valid row)
};

// storeScalarResult's result when it refused after its own message ("Existen valores
// missing", or nothing on the stack); its other results keep their meaning.
inline constexpr int kScalarStoreShown = 3;

// --- Run state -------------------------------------------------------------------------

// Sizes the column stack for a run, zero-filled: false when the memory cannot be had.
bool allocateEvaluatorStacks(StatementState& state);
// Frees the column stack at the end of a run.
void releaseEvaluatorStacks(StatementState& state);
// Whether the column stack is sized for a run.
bool evaluatorStacksReady(const StatementState& state);
// Whether first and last are both rows of the column stack.
bool evaluatorRowsInRange(int first, int last);
// The per-statement reset: depth, level, operator and function stacks, lag record, token
// state and the bare-call flags to 0, seriesNamesAllowed to 1.
inline void resetEvaluatorState(StatementState& state) {
  state.evaluatorDepth = 0;
  state.lines.currentLineLevel = 0;
  state.operatorCount = 0;
  state.functionCount = 0;
  state.lagApplied = 0;
  state.lagShift = 0;
  state.tokenState = 0;
  state.bareTrendCall = 0;
  state.bareRandomCall = 0;
  state.seriesNamesAllowed = 1;
}

// Value and flag of entry `entry` in row `row` (both in range).
inline double& stackValue(StatementState& state, int row, int entry) {
  return state.evaluatorValues[evaluatorCell(row, entry)];
}
inline int8_t& stackValidity(StatementState& state, int row, int entry) {
  return state.evaluatorValidity[evaluatorCell(row, entry)];
}

// Whether entry holds one number, valid, over the evaluation's rows without having them
// written (only while onlySampleRows is 1).
inline bool entryIsUniform(const StatementState& state, int entry) {
  return entry >= 0 && entry < kEvaluatorEntries &&
         state.entryUniform[static_cast<std::size_t>(entry)] != 0;
}
// Writes a uniform entry's number into the evaluation's rows, valid, and makes it an
// ordinary column; nothing for an ordinary one.
void materializeEntry(StatementState& state, int entry);
// Value and validity of an entry at a row of the evaluation, uniform or not.
double entryValueAt(const StatementState& state, int row, int entry);
bool entryValidAt(const StatementState& state, int row, int entry);

// Sets onlySampleRows for the life of the object (a statement's evaluation and store),
// restoring the former setting after.
class SampleRowsOnly {
 public:
  explicit SampleRowsOnly(StatementState& state) : state_(state), saved_(state.onlySampleRows) {
    if (state.plainRoadOnly == 0) state.onlySampleRows = 1;
  }
  ~SampleRowsOnly() { state_.onlySampleRows = saved_; }
  SampleRowsOnly(const SampleRowsOnly&) = delete;
  SampleRowsOnly& operator=(const SampleRowsOnly&) = delete;

 private:
  StatementState& state_;
  int32_t saved_;
};

// A run's period-label index: made at the first run (nested runs share it) and dropped
// when the outermost run ends.
void beginLabelIndexRun(StatementState& state);
void endLabelIndexRun(StatementState& state);

// --- Tokens ---------------------------------------------------------------------------

// Reads the next token of `text` at `position`: blanks skipped, "(" as a token of its own
// (the position stays on it), an operator character as a one-character token, else the run
// of characters up to a delimiter, an operator character or a character outside the
// expression class; the blanks behind the token are skipped.
void readExpressionToken(std::string_view text, int& position, std::string& token);
int isOperatorToken(std::string_view token);
int isLogicalOperator(std::string_view token);
// The matrix named by the token: 1 with its slot in `index`, else 0 with index -1.
int isMatrixName(const Workspace& work, std::string_view token, int& index);
// The number a text starts with: optional "-", digits, optional fraction; 0 when none.
double readDecimalNumber(std::string_view text);
// The double nearest to a plain decimal text ("-", digits, ".", digits; no exponent): a
// number too large for a double is ±infinity, one too small is 0 (a subnormal where one
// is nearest). 0 when the text is not such a number.
double decimalTextValue(std::string_view text);

// --- Evaluation -----------------------------------------------------------------------

// Handles one token: 1 done, else the check point of its failure.
int evaluateToken(Workspace& work, std::string& token, int& position, StatementLines& lines);
int pushSeries(Workspace& work, std::string_view name);
// As pushSeries; with allRows false (and onlySampleRows 1) only the evaluation's rows, or
// none with noRows (an observation pick follows and reads the work).
int pushSeriesRows(Workspace& work, std::string_view name, bool allRows, bool noRows = false);
int pushConstant(Workspace& work, std::string_view text);
int pushScalar(Workspace& work, std::string_view name);
// Pushes one number, valid, in every row: 1, or 0 when 50 entries are in use.
int pushValue(Workspace& work, double value);
int pushOperator(Workspace& work, std::string_view token);
int prepareUnaryMinus(Workspace& work);
int applyBinaryOperator(Workspace& work);
int applyLogicalOperator(Workspace& work, std::string_view logicalOperator);
// The text of a group whose "(" stands at `position`, up to its matching ")" or the end;
// `position` ends past the ")".
std::string readGroupText(const std::string& text, int& position);
int evaluateParenthesised(Workspace& work, StatementLines& lines, int& position);
int evaluateArgument(Workspace& work, StatementLines& lines, int& position, char endChar);
// Shows "%s. Pto %d" with the text and the check point, over the evaluator's owner.
void showEvaluatorFailure(const Workspace& work, std::string_view text, int code);

// --- Functions, lags, leads, observation picks ----------------------------------------

// The expression function's argument count (TEND: 2), or -1 for a word that is none.
int functionArgumentCount(std::string_view name);
// 0 when the call was evaluated (the position on its closing ")"), else a check point.
int evaluateFunctionCall(Workspace& work, std::string_view name, int& position,
                         StatementLines& lines);
int pushFunction(Workspace& work, std::string_view name);
int applyFunction(Workspace& work);
int applyProbability(Workspace& work, std::string_view name);
int applyLagLead(Workspace& work, std::string& token, int& position, StatementLines& lines);
// The rows of a lag or lead read from `p` (just past its "("): a whole number, "-" and one,
// or a scalar's value truncated, each bounded by the observations. false when the token
// names no scalar or a scalar without a value. `p` ends past the token read.
bool readLagShift(const Workspace& work, const std::string& text, int& p, std::string& token,
                  int& k);
int pickObservation(Workspace& work, std::string& token, int& position, StatementLines& lines);
// 1 when the period label of an observation matches the label text: equal without their
// surrounding blanks, or both numbers of equal value.
bool periodLabelMatches(std::string_view periodLabel, std::string_view label);
// findLabelledRow's row; failing that, when the label names a scalar, the first row of
// first..last whose label reads as the scalar's value; -1 when none.
int findObservationRow(const Workspace& work, std::string_view label, int first, int last);
// The first row of first..last whose period label equals the label (blanks around either
// aside); where none does, the first whose label reads as the same number; -1 when none.
int findLabelledRow(const Workspace& work, std::string_view label, int first, int last);
// findLabelledRow for a label written in plain digits and points that reads as `value`,
// answered from the run's label index: false when there is no index.
bool findRowLabelledWith(const Workspace& work, double value, int first, int last, int& row);

// The arithmetic of one row as the operators and row functions compute it: an operator
// token (+ - * / : = > < ? @ |) on a and b; a row function (LOG, LN, RCUAD, ABS, EXP, NOT;
// rowFunctionCode gives -1 for any other word) on x.
inline double operatorTokenValue(char op, double a, double b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    // Only an exact zero divisor gives the language's defined 0; any other divides.
    case '/': return b != 0.0 ? a / b : 0.0;
    case ':': return std::pow(a, b);
    case '=': return a == b ? 1.0 : 0.0;
    case '>': return a > b ? 1.0 : 0.0;
    case '<': return a < b ? 1.0 : 0.0;
    case '?': return a >= b ? 1.0 : 0.0;
    case '@': return a <= b ? 1.0 : 0.0;
    case '|': return a != b ? 1.0 : 0.0;
    default: return 0.0;
  }
}

// Calls body with the operator's own function, so that the row loops hold no switch; each
// function computes exactly what applyOperatorToken does.
template <typename Body>
void withOperator(char op, Body&& body) {
  switch (op) {
    case '+': body([](double a, double b) { return a + b; }); break;
    case '-': body([](double a, double b) { return a - b; }); break;
    case '*': body([](double a, double b) { return a * b; }); break;
    case '/': body([](double a, double b) { return b != 0.0 ? a / b : 0.0; }); break;
    case ':': body([](double a, double b) { return std::pow(a, b); }); break;
    case '=': body([](double a, double b) { return a == b ? 1.0 : 0.0; }); break;
    case '>': body([](double a, double b) { return a > b ? 1.0 : 0.0; }); break;
    case '<': body([](double a, double b) { return a < b ? 1.0 : 0.0; }); break;
    case '?': body([](double a, double b) { return a >= b ? 1.0 : 0.0; }); break;
    case '@': body([](double a, double b) { return a <= b ? 1.0 : 0.0; }); break;
    case '|': body([](double a, double b) { return a != b ? 1.0 : 0.0; }); break;
    default: break;
  }
}

int rowFunctionCode(std::string_view name);
double rowFunctionValue(int code, double x);
// The row function `code` over x[first..last], the function fixed for the loop.
void applyRowFunctionRows(int code, double* x, int first, int last);
// x[t] = the row function of from[(t - first) * stride], valid[t] = present[...] != 0, for
// t in first..last: a series column read and its function applied in one loop.
void readRowFunctionRows(int code, const double* from, const int32_t* present,
                         std::size_t stride, double* x, int8_t* valid, int first, int last);
// Whether each row of first..last is the one row that its own period label finds, both as
// written and as an observation pick reads it (one token between brackets). Answered from
// the run's label index and kept with it; false outside runs.
bool labelsFindTheirOwnRows(const Workspace& work, int first, int last);

// --- Stores ---------------------------------------------------------------------------

// A SER's store in three parts, so that a caller computing the rows block by block stores
// them by the same rules as storeSeriesResult: the target found before the rows, the rows
// written, and the rest after them.
struct SeriesTarget {
  int column = -1;     // the target's column in the series store
  bool added = false;  // a new series: the column is the next free one, counted at the end
};
// Pads seriesTargetName and finds its column: false, with storeRefusal set, when a matrix or
// a scalar holds the name, or a new series does not fit.
bool findSeriesTarget(Workspace& work, SeriesTarget& target);
// One row of a SER's column: a valid row takes its value, any other becomes missing (0,
// absent).
inline void writeSeriesRow(double (*values)[kMaxSeries], int32_t (*presence)[kMaxSeries],
                           int row, int column, double value, bool valid) {
  values[row][column] = valid ? value : 0.0;
  presence[row][column] = valid ? 1 : 0;
}
// Rows begin..end of the column from an entry's rows, each by writeSeriesRow.
void writeSeriesRows(SeriesStore& store, int column, const double* values, const int8_t* valid,
                     int begin, int end);
// After rows evaluatorFirst..evaluatorLast are written: the series counted when new, every
// other row missing, and the rows a shift had no source for; the first and last
// observation, the name, and the grid refreshed.
void finishSeriesStore(Workspace& work, const SeriesTarget& target);

// The first row of evaluatorFirst..evaluatorLast where the top entry is valid; -1 when none.
int firstValidSampleRow(const Workspace& work);
// OBS X[label] inside the sample (the element form of SER): 1 done (also when no row
// matched), 0 refused (storeRefusal says why).
int storeObservationInSample(Workspace& work, std::string_view label);
// As storeObservationInSample, into the observation at `row` (0 .. 3999), found by no label.
int storeObservationInRow(Workspace& work, int row);
// OBS statements: as storeObservationInSample, and then over all the work's observations.
int storeObservation(Workspace& work, std::string_view label);
// CAL: shows the top entry's value at the first valid sample row in the box "Resultado".
// 0 shown; 1 refused after its message (nothing on the stack, or no valid row).
int showResult(Workspace& work, WindowHandle owner);

}  // namespace tarsil
