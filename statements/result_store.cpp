// The stores that put the top column of the evaluator stack into the work: a whole series,
// one observation of a series, or a scalar; and the CAL result box.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/message_box.h"
#include "reports/number_formats.h"
#include "statements/evaluator_messages.h"
#include "statements/expression_evaluator.h"

namespace tarsil {
namespace {

constexpr int kMaxScalarsByStatements = kMaxScalars;

// Pads a target name in place to its stored form: 12 characters, blank-filled, ended.
std::string_view padTarget(char (&name)[16]) {
  const std::size_t length = strnlen(name, kNameLength);
  std::memset(name + length, ' ', static_cast<std::size_t>(kNameLength) - length);
  name[kNameLength] = '\0';
  return std::string_view(name, kNameLength);
}

bool boundsInRows(const StatementState& state) {
  return state.evaluatorFirst >= 0 && state.evaluatorLast >= 0 &&
         state.evaluatorFirst < kMaxObservations && state.evaluatorLast < kMaxObservations;
}

// Every store reads the top entry over the evaluation's rows: refuse, with the evaluator's
// message, when there is no entry or no such rows.
bool topEntryReadable(Workspace& work) {
  StatementState& state = work.statementState;
  const bool stacks = state.evaluatorValues.size() ==
                          static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries &&
                      state.evaluatorValidity.size() == state.evaluatorValues.size();
  if (!boundsInRows(state)) {
    showEvaluatorFailure(work, state.lines.current(), kPointBoundsOutsideRows);
    return false;
  }
  if (state.evaluatorDepth < 1 || state.evaluatorDepth > kEvaluatorEntries || !stacks) {
    showEvaluatorFailure(work, state.lines.current(), kPointNothingToStore);
    return false;
  }
  return true;
}

bool nameHeldByMatrixOrScalar(const Workspace& work, std::string_view name) {
  return findMatrix(work, name) >= 0 || findScalar(work, name) >= 0;
}

void writeName(char* field, std::string_view padded) {
  std::memcpy(field, padded.data(), padded.size());
  field[padded.size()] = '\0';
}

// The observation stores: the row searched by the caller, the value of the first valid
// sample row (a missing observation when there is none), the top entry removed.
// The row when the top entry holds a value there within the computed rows, else -1.
int validRowOrNone(const Workspace& work, int row) {
  const StatementState& state = work.statementState;
  if (!boundsInRows(state) || state.evaluatorDepth < 1 ||
      state.evaluatorDepth > kEvaluatorEntries || row < state.evaluatorFirst ||
      row > state.evaluatorLast ||
      state.evaluatorValidity.size() <
          static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries) {
    return -1;
  }
  return entryValidAt(state, row, state.evaluatorDepth - 1) ? row : -1;
}

// The observation of `label`, or the one at `knownRow` when that is given (>= 0).
int storeObservationAt(Workspace& work, std::string_view label, bool wholeData,
                       int knownRow = -1) {
  StatementState& state = work.statementState;
  state.storeRefusal = kStoreDone;
  if (!topEntryReadable(work)) {
    state.storeRefusal = kStoreShown;
    return 0;
  }
  const std::string_view name = padTarget(state.seriesTargetName);
  if (nameHeldByMatrixOrScalar(work, name)) {
    state.storeRefusal = kStoreNameTaken;
    return 0;
  }
  const int j = findSeries(work, name);
  if (j < 0) {
    state.storeRefusal = kStoreNoSeries;
    return 0;
  }
  const bool searchBounds = state.searchBoundsSet != 0;
  int row = knownRow >= 0
                ? knownRow
                : findObservationRow(work, label,
                                     searchBounds ? state.searchFirst : state.evaluatorFirst,
                                     searchBounds ? state.searchLast : state.evaluatorLast);
  SeriesStore& store = work.seriesStore;
  if (row < 0 && knownRow < 0 && wholeData && store.periodLabels != nullptr) {
    const int count = std::clamp(store.observationCount, 0, kMaxObservations);
    row = findLabelledRow(work, label, 0, count - 1);
  }
  if (row < 0) return 1;  // no observation has that label: nothing is stored
  const int source = state.observationSourceRow >= 0 ? validRowOrNone(work, state.observationSourceRow)
                                                     : firstValidSampleRow(work);
  const int top = state.evaluatorDepth - 1;
  widenHeldRows(store, j, row);
  store.values[row][j] = source >= 0 ? entryValueAt(state, source, top) : 0.0;
  store.presence[row][j] = source >= 0 ? 1 : 0;
  // The series now holds a value of this statement's: it is the writer's data. (The engine
  // notes its own outputs again after it stores.)
  forgetEngineOutputSeries(work, name);
  if (state.gridRefillDeferred == 2) {
    state.gridRefillOwed = 1;
  } else {
    fillSeriesGrid(work, state.evaluatorOwner);
    if (state.gridRefillDeferred == 1) state.gridRefillDeferred = 2;
  }
  --state.evaluatorDepth;
  return 1;
}

}  // namespace

int firstValidSampleRow(const Workspace& work) {
  const StatementState& state = work.statementState;
  if (!boundsInRows(state) || state.evaluatorDepth < 1 ||
      state.evaluatorDepth > kEvaluatorEntries ||
      state.evaluatorValidity.size() <
          static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries) {
    return -1;
  }
  const int top = state.evaluatorDepth - 1;
  if (entryIsUniform(state, top)) {
    return state.evaluatorFirst <= state.evaluatorLast ? state.evaluatorFirst : -1;
  }
  for (int t = state.evaluatorFirst; t <= state.evaluatorLast; ++t) {
    if (state.evaluatorValidity[evaluatorCell(t, top)] != 0) {
      return t;
    }
  }
  return -1;
}

bool findSeriesTarget(Workspace& work, SeriesTarget& target) {
  StatementState& state = work.statementState;
  const std::string_view name = padTarget(state.seriesTargetName);
  if (nameHeldByMatrixOrScalar(work, name)) {
    state.storeRefusal = kStoreNameTaken;
    return false;
  }
  const SeriesStore& store = work.seriesStore;
  if (store.values == nullptr || store.presence == nullptr) {
    state.storeRefusal = kStoreSeriesFull;
    return false;
  }
  target.column = findSeries(work, name);
  target.added = target.column < 0;
  if (target.added) {
    if (store.seriesCount >= kMaxSeriesByStatements) {
      state.storeRefusal = kStoreSeriesFull;
      return false;
    }
    target.column = store.seriesCount;
  }
  return true;
}

void writeSeriesRows(SeriesStore& store, int column, const double* values, const int8_t* valid,
                     int begin, int end) {
  noteSeriesWritten(store, column);
  double(*target)[kMaxSeries] = store.values;
  int32_t(*present)[kMaxSeries] = store.presence;
  for (int row = begin; row <= end; ++row) {
    writeSeriesRow(target, present, row, column, values[row], valid[row] != 0);
  }
}

void finishSeriesStore(Workspace& work, const SeriesTarget& target) {
  StatementState& state = work.statementState;
  SeriesStore& store = work.seriesStore;
  const int j = target.column;
  // The rows the column may have held something in before the store: none for a new series
  // (a column beyond the last series is empty), else its known rows. On the plain road (which
  // writes every row, as a check on the rest), all of them.
  RowSpan held{0, kMaxObservations - 1};
  if (state.plainRoadOnly == 0) held = target.added ? RowSpan{0, -1} : heldRowsOf(store, j);
  const int heldFirst = held.first;
  const int heldLast = held.last;
  if (target.added) ++store.seriesCount;
  const int first = state.evaluatorFirst;
  const int last = state.evaluatorLast;
  // Every row outside the sample is missing; the rows that held nothing already are.
  const auto missing = [&](int row) {
    writeSeriesRow(store.values, store.presence, row, j, 0.0, false);
  };
  for (int row = heldFirst; row < first && row <= heldLast; ++row) missing(row);
  for (int row = std::max(last + 1, heldFirst); row <= heldLast; ++row) missing(row);
  if (state.lagApplied != 0) {
    // The rows a shift has no source for: the first |k| data rows of a lag, the last k
    // sample rows of a lead.
    const int k = state.lagShift;
    int from = 0;
    int to = -1;
    if (k < 0) {
      to = static_cast<int>(
          std::min<long long>(-static_cast<long long>(k) - 1, kMaxObservations - 1));
    } else if (last >= first) {
      const int lead = std::min(k, last - first + 1);
      from = last - lead + 1;
      to = last;
    }
    for (int t = from; t <= to; ++t) missing(t);
  }
  // The column now holds nothing outside the sample rows.
  noteHeldRows(store, j, first, last);
  store.firstObservation[j] = static_cast<int16_t>(first);
  store.lastObservation[j] = static_cast<int16_t>(last);
  writeName(store.seriesNames[j], std::string_view(state.seriesTargetName, kNameLength));
  // The series now holds this statement's values: it is the writer's data, whoever wrote it
  // before. (The engine notes its own outputs again after it stores.)
  forgetEngineOutputSeries(work, std::string_view(state.seriesTargetName, kNameLength));
  fillSeriesGrid(work, state.evaluatorOwner);
}

int storeSeriesResult(Workspace& work) {
  StatementState& state = work.statementState;
  state.storeRefusal = kStoreDone;
  if (!topEntryReadable(work)) {
    state.storeRefusal = kStoreShown;
    return 0;
  }
  SeriesTarget target;
  if (!findSeriesTarget(work, target)) return 0;
  // The valid sample rows take the top entry; every other row becomes missing.
  const int top = state.evaluatorDepth - 1;
  materializeEntry(state, top);
  writeSeriesRows(work.seriesStore, target.column, &stackValue(state, 0, top),
                  &stackValidity(state, 0, top), state.evaluatorFirst, state.evaluatorLast);
  finishSeriesStore(work, target);
  return 1;
}

int storeObservationInSample(Workspace& work, std::string_view label) {
  return storeObservationAt(work, label, false);
}

int storeObservationInRow(Workspace& work, int row) {
  if (row < 0 || row >= kMaxObservations) return 1;  // no such observation: nothing is stored
  return storeObservationAt(work, {}, false, row);
}

int storeObservation(Workspace& work, std::string_view label) {
  return storeObservationAt(work, label, true);
}

int storeScalarResult(Workspace& work) {
  StatementState& state = work.statementState;
  state.storeRefusal = kStoreDone;
  if (!topEntryReadable(work)) {
    state.storeRefusal = kStoreShown;
    return kScalarStoreShown;
  }
  const std::string_view name = padTarget(state.scalarTargetName);
  if (findSeries(work, name) >= 0) {
    state.storeRefusal = kStoreNameTaken;
    return 1;
  }
  if (findMatrix(work, name) >= 0) {
    state.storeRefusal = kStoreNameTaken;
    return 2;
  }
  int k = findScalar(work, name);
  if (k < 0 && work.scalarCount >= kMaxScalarsByStatements) {
    showMessage(state.evaluatorOwner, evaluator_text::kDeleteScalars, evaluator_text::kCancelled);
    state.storeRefusal = kStoreShown;
    return work.scalarCount;
  }
  // The value of the first valid sample row: the same row as the first whenever that one
  // is valid, so a sample sum reaches the scalar even when the first observation is missing.
  const int row = firstValidSampleRow(work);
  if (row < 0) {
    showMessage(state.evaluatorOwner, evaluator_text::kMissingValues, evaluator_text::kCancelled);
    state.storeRefusal = kStoreShown;
    return kScalarStoreShown;
  }
  if (k < 0) {
    k = work.scalarCount;
    ++work.scalarCount;
  }
  ScalarEntry& entry = work.scalarTable.entries[k];
  std::memset(entry.name, 0, sizeof entry.name);
  writeName(entry.name, name);
  entry.value = entryValueAt(state, row, state.evaluatorDepth - 1);
  return 0;
}

int showResult(Workspace& work, WindowHandle owner) {
  StatementState& state = work.statementState;
  if (!topEntryReadable(work)) return 1;
  const int row = firstValidSampleRow(work);
  if (row < 0) {
    showMessage(state.evaluatorOwner, evaluator_text::kMissingValues, evaluator_text::kCancelled);
    return 1;
  }
  // " %8.4lf ", except that a nonzero value never reads as zero.
  const double value = entryValueAt(state, row, state.evaluatorDepth - 1);
  showMessage(owner, " " + fitBoxNumber(value, 4, 8) + " ", evaluator_text::kResultCaption);
  return 0;
}

// A series expression evaluated for a routine outside the statement run, which reads its
// column without storing it (the forecast's weights of a weighted regression).
int evaluateSeriesExpression(Workspace& work, WindowHandle owner, std::string_view expression,
                             int first, int last, std::vector<double>& values,
                             std::vector<int8_t>& valid) {
  values.assign(kMaxObservations, 0.0);
  valid.assign(kMaxObservations, 0);
  StatementState& state = work.statementState;
  // One level above the current one, so that the text of a run under way stays as it was.
  const NestedEvaluation nested(state, state.lines, expression, owner);
  if (!nested.entered()) return 0;
  int position = 0;
  int done = evaluateExpression(work, state.lines, position, first, last) != 0 ? 1 : 0;
  if (done == 1 && (state.evaluatorDepth < 1 || first < 0 || last >= kMaxObservations)) {
    showEvaluatorFailure(work, expression, kPointNothingToStore);
    done = 0;
  }
  if (done == 1) {
    const int top = state.evaluatorDepth - 1;
    for (int t = first; t <= last; ++t) {
      valid[static_cast<std::size_t>(t)] = entryValidAt(state, t, top) ? 1 : 0;
      values[static_cast<std::size_t>(t)] = entryValueAt(state, t, top);
    }
  }
  return done;
}

}  // namespace tarsil
