// The expression evaluator's column stack: its memory for a run, the per-statement reset,
// the pushes of numbers, series and scalars, and the operators that combine its top entries
// over the evaluation's rows.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "statements/expression_evaluator.h"

namespace tarsil {
namespace {

constexpr std::size_t kStackCells =
    static_cast<std::size_t>(kMaxObservations) * static_cast<std::size_t>(kEvaluatorEntries);

// The rows an operator computes: the evaluation's bounds (checked on entry).
struct RowRange {
  int first;
  int last;
};

RowRange sampleRows(const StatementState& state) {
  if (!evaluatorRowsInRange(state.evaluatorFirst, state.evaluatorLast)) return {0, -1};
  return {state.evaluatorFirst, state.evaluatorLast};
}

double applyOperatorToken(char op, double a, double b, bool& known) {
  known = op != '\0' && std::strchr("+-*/:=><?@|", op) != nullptr;
  return operatorTokenValue(op, a, b);
}

}  // namespace

bool evaluatorStacksReady(const StatementState& state) {
  return state.evaluatorValues.size() == kStackCells &&
         state.evaluatorValidity.size() == kStackCells;
}

bool evaluatorRowsInRange(int first, int last) {
  return first >= 0 && last >= 0 && first < kMaxObservations && last < kMaxObservations;
}

// --- Run state -------------------------------------------------------------------------

bool allocateEvaluatorStacks(StatementState& state) {
  try {
    state.evaluatorValues.assign(kStackCells, 0.0);
    state.evaluatorValidity.assign(kStackCells, 0);
  } catch (const std::bad_alloc&) {
    releaseEvaluatorStacks(state);
    return false;
  }
  return true;
}

void releaseEvaluatorStacks(StatementState& state) {
  std::vector<double>().swap(state.evaluatorValues);
  std::vector<int8_t>().swap(state.evaluatorValidity);
}

// --- Pushes and operators --------------------------------------------------------------

int pushValue(Workspace& work, double value) {
  StatementState& state = work.statementState;
  if (state.evaluatorDepth >= kEvaluatorEntries || !evaluatorStacksReady(state)) return 0;
  const int d = state.evaluatorDepth;
  const std::size_t slot = static_cast<std::size_t>(d);
  if (state.onlySampleRows != 0) {
    state.entryUniform[slot] = 1;
    state.uniformValue[slot] = value;
  } else {
    state.entryUniform[slot] = 0;
    for (int t = 0; t < kMaxObservations; ++t) {
      stackValue(state, t, d) = value;
      stackValidity(state, t, d) = 1;
    }
  }
  ++state.evaluatorDepth;
  return 1;
}

int pushSeries(Workspace& work, std::string_view name) {
  return pushSeriesRows(work, name, true);
}

int pushSeriesRows(Workspace& work, std::string_view name, bool allRows, bool noRows) {
  StatementState& state = work.statementState;
  if (name.size() > static_cast<std::size_t>(kNameLength)) return 0;
  if (state.evaluatorDepth >= kEvaluatorEntries || !evaluatorStacksReady(state)) return 0;
  const int j = findSeries(work, name);
  const SeriesStore& store = work.seriesStore;
  if (j < 0 || store.values == nullptr || store.presence == nullptr) return 0;
  const int d = state.evaluatorDepth;
  state.entryUniform[static_cast<std::size_t>(d)] = 0;
  RowRange rows{0, kMaxObservations - 1};
  state.partialSeriesEntry = -1;
  if (!allRows && state.onlySampleRows != 0) {
    rows = noRows ? RowRange{0, -1} : sampleRows(state);
    state.partialSeriesEntry = d;
    state.partialSeriesColumn = j;
  }
  // The stack's and the store's addresses are held here: a flag written through int8_t
  // could be any object, so the compiler would read them anew for every row.
  double* values = &stackValue(state, 0, d);
  int8_t* valid = &stackValidity(state, 0, d);
  const double(*source)[kMaxSeries] = store.values;
  const int32_t(*present)[kMaxSeries] = store.presence;
  for (int t = rows.first; t <= rows.last; ++t) {
    values[t] = source[t][j];
    valid[t] = present[t][j] != 0 ? 1 : 0;
  }
  ++state.evaluatorDepth;
  return 1;
}

void materializeEntry(StatementState& state, int entry) {
  if (!entryIsUniform(state, entry) || !evaluatorStacksReady(state)) return;
  const double value = state.uniformValue[static_cast<std::size_t>(entry)];
  state.entryUniform[static_cast<std::size_t>(entry)] = 0;
  const RowRange rows = sampleRows(state);
  for (int t = rows.first; t <= rows.last; ++t) {
    stackValue(state, t, entry) = value;
    stackValidity(state, t, entry) = 1;
  }
}

double entryValueAt(const StatementState& state, int row, int entry) {
  if (entryIsUniform(state, entry)) return state.uniformValue[static_cast<std::size_t>(entry)];
  return state.evaluatorValues[evaluatorCell(row, entry)];
}

bool entryValidAt(const StatementState& state, int row, int entry) {
  if (entryIsUniform(state, entry)) return true;
  return state.evaluatorValidity[evaluatorCell(row, entry)] != 0;
}

int pushConstant(Workspace& work, std::string_view text) {
  return pushValue(work, readDecimalNumber(text));
}

int pushScalar(Workspace& work, std::string_view name) {
  if (name.empty() || name.size() > static_cast<std::size_t>(kNameLength)) return 0;
  const bool negated = name[0] == '-';
  if (negated) name.remove_prefix(1);
  const int k = name.empty() ? -1 : findScalar(work, name);
  if (k < 0) return 0;
  const double value = work.scalarTable.entries[k].value;
  return pushValue(work, negated ? -value : value);
}

int pushOperator(Workspace& work, std::string_view token) {
  StatementState& state = work.statementState;
  if (token.size() > 2 || state.operatorCount >= kEvaluatorEntries) return 0;
  auto& slot = state.operatorStack[static_cast<std::size_t>(state.operatorCount)];
  slot.fill('\0');
  std::copy(token.begin(), token.end(), slot.begin());
  ++state.operatorCount;
  return 1;
}

int prepareUnaryMinus(Workspace& work) {
  StatementState& state = work.statementState;
  if (state.evaluatorDepth < 1 || state.evaluatorDepth >= kEvaluatorEntries) return 0;
  const int top = state.evaluatorDepth - 1;
  const std::size_t topSlot = static_cast<std::size_t>(top);
  if (entryIsUniform(state, top)) {
    // The operand moves up; its place holds 0, valid as the operand was.
    state.entryUniform[topSlot + 1] = 1;
    state.uniformValue[topSlot + 1] = state.uniformValue[topSlot];
    state.uniformValue[topSlot] = 0.0;
    ++state.evaluatorDepth;
    return 1;
  }
  state.entryUniform[topSlot + 1] = 0;
  RowRange rows{0, kMaxObservations - 1};
  if (state.onlySampleRows != 0) rows = sampleRows(state);
  for (int t = rows.first; t <= rows.last; ++t) {
    stackValue(state, t, top + 1) = stackValue(state, t, top);
    stackValidity(state, t, top + 1) = stackValidity(state, t, top);
    stackValue(state, t, top) = 0.0;
  }
  ++state.evaluatorDepth;
  return 1;
}

int applyBinaryOperator(Workspace& work) {
  StatementState& state = work.statementState;
  if (state.operatorCount < 1 || state.evaluatorDepth < 2) return 0;
  const auto& slot = state.operatorStack[static_cast<std::size_t>(state.operatorCount - 1)];
  if (slot[1] != '\0') return 0;
  const char op = slot[0];
  bool known = false;
  applyOperatorToken(op, 0.0, 1.0, known);
  if (!known) return 0;
  const int b = state.evaluatorDepth - 1;
  const int a = b - 1;
  const std::size_t aSlot = static_cast<std::size_t>(a);
  const std::size_t bSlot = static_cast<std::size_t>(b);
  if (entryIsUniform(state, a) && entryIsUniform(state, b)) {
    state.uniformValue[aSlot] =
        applyOperatorToken(op, state.uniformValue[aSlot], state.uniformValue[bSlot], known);
  } else if (entryIsUniform(state, b)) {
    // A number or scalar on the right: valid in every row, so the flags stay.
    const double right = state.uniformValue[bSlot];
    const RowRange rows = sampleRows(state);
    double* left = &stackValue(state, 0, a);
    int8_t* valid = &stackValidity(state, 0, a);
    withOperator(op, [&](auto f) {
      for (int t = rows.first; t <= rows.last; ++t) {
        left[t] = f(left[t], right);
        valid[t] = valid[t] != 0 ? 1 : 0;
      }
    });
  } else {
    materializeEntry(state, a);
    const RowRange rows = sampleRows(state);
    double* left = &stackValue(state, 0, a);
    int8_t* valid = &stackValidity(state, 0, a);
    const double* right = &stackValue(state, 0, b);
    const int8_t* rightValid = &stackValidity(state, 0, b);
    withOperator(op, [&](auto f) {
      for (int t = rows.first; t <= rows.last; ++t) {
        left[t] = f(left[t], right[t]);
        valid[t] = valid[t] != 0 && rightValid[t] != 0 ? 1 : 0;
      }
    });
  }
  --state.evaluatorDepth;
  --state.operatorCount;
  return 1;
}

int applyLogicalOperator(Workspace& work, std::string_view logicalOperator) {
  StatementState& state = work.statementState;
  if (state.evaluatorDepth < 2) return 0;
  const bool isAnd = logicalOperator == "AND";
  const int b = state.evaluatorDepth - 1;
  const int a = b - 1;
  if (entryIsUniform(state, a) && entryIsUniform(state, b)) {
    const std::size_t aSlot = static_cast<std::size_t>(a);
    const bool left = state.uniformValue[aSlot] > 0.0;
    const bool right = state.uniformValue[static_cast<std::size_t>(b)] > 0.0;
    state.uniformValue[aSlot] = (isAnd ? left && right : left || right) ? 1.0 : 0.0;
    --state.evaluatorDepth;
    return 1;
  }
  materializeEntry(state, a);
  materializeEntry(state, b);
  const RowRange rows = sampleRows(state);
  for (int t = rows.first; t <= rows.last; ++t) {
    const bool left = stackValue(state, t, a) > 0.0;
    const bool right = stackValue(state, t, b) > 0.0;
    stackValue(state, t, a) = (isAnd ? left && right : left || right) ? 1.0 : 0.0;
    int8_t& valid = stackValidity(state, t, a);
    valid = valid != 0 && stackValidity(state, t, b) != 0 ? 1 : 0;
  }
  --state.evaluatorDepth;
  return 1;
}

}  // namespace tarsil
