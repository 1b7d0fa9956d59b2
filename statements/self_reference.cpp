// Two special forms of SER: the self-referencing assignment SER X = X(-k) ..., run as one
// observation store per observation, and SER FICTIC, one indicator series per value.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "panel_rows.h"
#include "platform/message_box.h"
#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"
#include "statements/row_program.h"
#include "statements/statement_interpreter.h"

namespace tarsil {
namespace {

std::string trimmed(std::string_view text) {
  std::size_t a = 0;
  std::size_t b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  return std::string(text.substr(a, b - a));
}

std::string padded12(std::string_view name) {
  std::string text(name.substr(0, kNameLength));
  text.resize(kNameLength, ' ');
  return text;
}

std::string_view periodLabel(const Workspace& work, int t) {
  const char* label = work.seriesStore.periodLabels[t];
  return std::string_view(label, strnlen(label, kPeriodLabelSize));
}

// Whether every row of the rest of a self-referencing expression depends on that row of
// its operands alone, and never on the target: numbers, scalars, other series (lags and
// leads included), operators, parentheses and the row-by-row functions. Anything else
// (whole-sample functions, trends, random draws, probabilities, picks, matrices, unknown
// words) keeps the whole-sample evaluation of every observation.
bool restIsRowLocal(const Workspace& work, std::string_view rest, std::string_view target) {
  static constexpr std::string_view kRowFunctions[] = {"LOG", "LN", "RCUAD", "ABS", "EXP", "NOT",
                                                      "AND", "OR"};
  std::size_t i = 0;
  while (i < rest.size()) {
    const char c = rest[i];
    if (c == ' ' || c == '(' || c == ')' || isOperatorChar(c) != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '(' && rest[end] != ')' &&
           isOperatorChar(rest[end]) == 0) {
      ++end;
    }
    const std::string_view word = rest.substr(i, end - i);
    i = end;
    for (char w : word) {
      if (isExpressionChar(w) == 0) return false;  // "[", ",", "_" and the like
    }
    if (word == target) return false;
    if (isNumber(word) != 0) continue;
    bool rowFunction = false;
    for (std::string_view f : kRowFunctions) rowFunction = rowFunction || word == f;
    if (rowFunction) continue;
    if (isFunctionName(std::string(word).c_str()) != 0 ||
        isMatrixFunctionName(std::string(word).c_str()) != 0) {
      return false;
    }
    if (findSeries(work, word) >= 0 || findScalar(work, word) >= 0) continue;
    return false;
  }
  return true;
}

// Observations are searched by label over the sample while fewer rows are computed.
class SearchBounds {
 public:
  SearchBounds(StatementState& state, int first, int last, bool set) : state_(state) {
    state.searchBoundsSet = set ? 1 : 0;
    state.searchFirst = first;
    state.searchLast = last;
  }
  ~SearchBounds() { state_.searchBoundsSet = 0; }
  SearchBounds(const SearchBounds&) = delete;
  SearchBounds& operator=(const SearchBounds&) = delete;

 private:
  StatementState& state_;
};

// The rows that the generated statement of observation t picks its earlier observation from
// and stores into, found as the evaluator finds them: false when its label would not read
// as one pick token or a row is not found (the evaluator then computes that observation).
bool generatedRows(const Workspace& work, int t, int lag, int first, int last, bool ownRows,
                   int& pickRow, int& storeRow) {
  if (ownRows) {
    pickRow = t - lag;
    storeRow = t;
    return true;
  }
  const std::string bracketed = "[" + trimmed(periodLabel(work, t - lag)) + "]";
  int p = 1;
  std::string token;
  readExpressionToken(bracketed, p, token);
  if (static_cast<std::size_t>(p) + 1 != bracketed.size() || bracketed[p] != ']') return false;
  pickRow = findObservationRow(work, token, first, last);
  storeRow = findObservationRow(work, periodLabel(work, t), first, last);
  return pickRow >= 0 && storeRow >= 0;
}

// The rows the grid is refreshed for: at the first store and once more after the last.
class DeferredRefills {
 public:
  DeferredRefills(Workspace& work, bool defer) : work_(work) {
    if (defer) work.statementState.gridRefillDeferred = 1;
    work.statementState.gridRefillOwed = 0;
  }
  ~DeferredRefills() { finish(); }
  DeferredRefills(const DeferredRefills&) = delete;
  DeferredRefills& operator=(const DeferredRefills&) = delete;
  void finish() {
    StatementState& state = work_.statementState;
    const bool owed = state.gridRefillOwed != 0;
    state.gridRefillDeferred = 0;
    state.gridRefillOwed = 0;
    if (owed) fillSeriesGrid(work_, state.evaluatorOwner);
  }

 private:
  Workspace& work_;
};

// Stores one observation the compiled program computed, and refreshes the grid at the first
// store of a run (later ones are owed to the refresh after the last).
inline void storeProgramRow(Workspace& work, int& column, int row, bool valid, double value) {
  StatementState& state = work.statementState;
  SeriesStore& store = work.seriesStore;
  widenHeldRows(store, column, row);
  store.values[row][column] = valid ? value : 0.0;
  store.presence[row][column] = valid ? 1 : 0;
  if (state.gridRefillDeferred == 2) {
    state.gridRefillOwed = 1;
  } else {
    fillSeriesGrid(work, state.evaluatorOwner);
    if (state.gridRefillDeferred == 1) state.gridRefillDeferred = 2;
  }
  ++state.selfReferenceProgramRows;
}

// The recursion in a panel work: each observation takes its own individual's observation k
// periods earlier, the one the panel's lags read; an observation without one inside the
// sample (its individual's first k periods there) keeps its value, as the first k
// observations of a dated work do. Rows are taken in storage order, where each individual's
// periods stand in increasing order. A panel label holds a "-", which no pick reads, so each
// observation is computed as "NAME(-k) rest" and stored into its own row; where the rest
// computes each row from that row alone, only that row is computed (by the compiled program,
// once it has given the evaluator's very value at the first of them).
// Kept out of line: the dated recursion's loop keeps its own code.
[[gnu::noinline]] int runPanelRecursion(Workspace& work, WindowHandle owner,
                                        StatementLines& lines, int first, int last,
                                        const std::string& name, int lag, const std::string& rest,
                                        bool rowLocal) {
  StatementState& state = work.statementState;
  SeriesStore& store = work.seriesStore;
  const PanelRows panel(work);
  // The evaluations' lags read these rows too: the labels stay as they are meanwhile.
  struct HeldRows {
    StatementState& state;
    ~HeldRows() { state.panelRowsInUse = nullptr; }
  } held{state};
  state.panelRowsInUse = &panel;
  const int from = std::max(first, 0);
  const int to = std::min(last, kMaxObservations - 1);
  DeferredRefills refills(work, state.plainRoadOnly == 0);
  RowProgram program;
  bool useProgram = rowLocal && compileRowProgram(work, name + "[0] " + rest, program, true);
  bool checked = false;
  int column = -1;
  int lastComputed = -1;
  for (int t = to; t >= from && lastComputed < 0; --t) {
    const int source = panel.source(t, -lag);
    if (source >= from && source <= to) lastComputed = t;
  }
  state.selfReferenceProgramRows = 0;
  for (int t = from; t <= to; ++t) {
    const int source = panel.source(t, -lag);
    if (source < from || source > to) continue;
    if (useProgram && checked && t < lastComputed) {
      double value = 0.0;
      const bool valid = runPanelRowProgram(program, store, panel, t, source, value);
      storeProgramRow(work, column, t, valid, value);
      continue;
    }
    double checkValue = 0.0;
    bool checkValid = false;
    const bool checking = useProgram && !checked;
    if (checking) checkValid = runPanelRowProgram(program, store, panel, t, source, checkValue);
    const std::string head = "OBS " + name + "[" + trimmed(periodLabel(work, t)) + "] = ";
    lines.current() = head + name + "(-" + std::to_string(lag) + ")" + rest;
    int expression = static_cast<int>(head.size());
    state.evaluatorDepth = 0;
    const SearchBounds search(state, first, last, rowLocal);
    if (evaluateExpression(work, lines, expression, rowLocal ? t : first, rowLocal ? t : last) ==
        0) {
      refills.finish();
      showCancelled(owner, "Error en el cálculo");
      return -1;
    }
    state.observationSourceRow = t;
    const int stored = storeObservationInRow(work, t);
    state.observationSourceRow = -1;
    if (stored == 0) {
      refills.finish();
      showCancelled(owner, "Error en las asignaciones");
      return -1;
    }
    if (checking) {
      checked = true;
      column = findSeries(work, std::string_view(state.seriesTargetName, kNameLength));
      const double expected = checkValid ? checkValue : 0.0;
      useProgram = column >= 0 && store.presence[t][column] == (checkValid ? 1 : 0) &&
                   std::memcmp(&store.values[t][column], &expected, sizeof expected) == 0;
    }
  }
  return 1;
}

// The recursion in a dated or undated work: observation t from observation t - k, for every
// t from the sample's first + k on. Kept out of line, as the panel's is.
[[gnu::noinline]] int runDatedRecursion(Workspace& work, WindowHandle owner,
                                        StatementLines& lines, int first, int last,
                                        const std::string& name, long lag, const std::string& rest,
                                        bool rowLocal) {
  StatementState& state = work.statementState;
  const int from = static_cast<int>(std::max<long>(static_cast<long>(first) + lag, lag));
  const int to = std::min(last, kMaxObservations - 1);
  // The grid is refreshed at the first store and once more after the last, not per row.
  if (state.plainRoadOnly == 0) state.gridRefillDeferred = 1;
  state.gridRefillOwed = 0;
  auto finishRefills = [&] {
    const bool owed = state.gridRefillOwed != 0;
    state.gridRefillDeferred = 0;
    state.gridRefillOwed = 0;
    if (owed) fillSeriesGrid(work, state.evaluatorOwner);
  };
  // Between the first and the last observation, a row-local expression runs as a compiled
  // program, row by row in order. The evaluator computes the first observation whose label
  // reads as a pick (the program must give the very same stored observation, else it is
  // dropped), those before it, any whose label does not read as a pick, and the last (which
  // leaves the level buffers, the stack and the grid as every observation by the evaluator
  // leaves them).
  RowProgram program;
  bool useProgram = state.plainRoadOnly == 0 && first >= 0 && last < kMaxObservations &&
                    to - from >= 2 && compileRowProgram(work, name + "[0] " + rest, program);
  const bool ownRows = useProgram && labelsFindTheirOwnRows(work, first, last);
  const int lagRows = static_cast<int>(lag);
  SeriesStore& store = work.seriesStore;
  int column = -1;
  bool checked = false;
  state.selfReferenceProgramRows = 0;
  for (int t = from; t <= to; ++t) {
    int pickRow = -1;
    int storeRow = -1;
    if (useProgram && checked && t < to &&
        generatedRows(work, t, lagRows, first, last, ownRows, pickRow, storeRow)) {
      double value = 0.0;
      const bool valid = runRowProgram(program, store, t, pickRow, value);
      storeProgramRow(work, column, storeRow, valid, value);
      continue;
    }
    double checkValue = 0.0;
    bool checkValid = false;
    const bool checking = useProgram && !checked &&
                          generatedRows(work, t, lagRows, first, last, ownRows, pickRow, storeRow);
    if (checking) checkValid = runRowProgram(program, store, t, pickRow, checkValue);
    const std::string labelNow = trimmed(periodLabel(work, t));
    const std::string labelBefore = trimmed(periodLabel(work, t - static_cast<int>(lag)));
    const std::string head = "OBS " + name + "[" + labelNow + "] = ";
    lines.current() = head + name + "[" + labelBefore + "] " + rest;
    int expression = static_cast<int>(head.size());
    state.evaluatorDepth = 0;
    const SearchBounds search(state, first, last, rowLocal);
    const int rowFirst = rowLocal ? t : first;
    const int rowLast = rowLocal ? t : last;
    if (evaluateExpression(work, lines, expression, rowFirst, rowLast) == 0) {
      finishRefills();
      showCancelled(owner, "Error en el cálculo");
      return -1;
    }
    state.observationSourceRow = t;
    const int stored = storeObservationInSample(work, periodLabel(work, t));
    state.observationSourceRow = -1;
    if (stored == 0) {
      finishRefills();
      showCancelled(owner, "Error en las asignaciones");
      return -1;
    }
    if (checking) {
      checked = true;
      column = findSeries(work, std::string_view(state.seriesTargetName, kNameLength));
      const double expected = checkValid ? checkValue : 0.0;
      useProgram = column >= 0 && store.presence[storeRow][column] == (checkValid ? 1 : 0) &&
                   std::memcmp(&store.values[storeRow][column], &expected, sizeof expected) == 0;
    }
  }
  finishRefills();
  return 1;
}

}  // namespace

int runObsAssignment(Workspace& work, std::size_t position, WindowHandle owner,
                     StatementLines& lines, int first, int last) {
  StatementState& state = work.statementState;
  const std::string line = lines.current();
  std::size_t pos = position;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  const std::size_t nameStart = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '=' && line[pos] != '(') ++pos;
  const std::string name = line.substr(nameStart, pos - nameStart);
  if (name.empty() || name.size() > static_cast<std::size_t>(kNameLength)) return 0;
  if (padded12(name) != std::string_view(state.seriesTargetName, kNameLength)) return 0;
  if (pos >= line.size() || line[pos] != '(') return 0;
  const std::size_t close = line.find(')', pos);
  if (close == std::string::npos) return 0;

  // Only a written lag X(-k), k at least 1, defines the series forward from its past.
  std::string shift;
  for (std::size_t i = pos + 1; i < close; ++i) {
    if (line[i] != ' ') shift.push_back(line[i]);
  }
  long lag = 0;
  bool isLag = shift.size() >= 2 && shift.size() <= 6 && shift[0] == '-';
  for (std::size_t i = 1; isLag && i < shift.size(); ++i) {
    if (shift[i] < '0' || shift[i] > '9') isLag = false;
    lag = lag * 10 + (shift[i] - '0');
  }
  if (!isLag || lag < 1) {
    showCancelled(owner, "Error en el cálculo");
    return -1;
  }
  const std::string rest = line.substr(close + 1);
  // Each observation takes the expression's value at its own row, so that the rest's series
  // are read at that observation (the picked earlier observation stands in every row). When
  // the rest computes each row from that row alone, only that row is computed.
  const bool rowLocal = state.plainRoadOnly == 0 && restIsRowLocal(work, rest, name);
  if (isPanelWork(work)) {
    return runPanelRecursion(work, owner, lines, first, last, name, static_cast<int>(lag), rest,
                             rowLocal);
  }

  return runDatedRecursion(work, owner, lines, first, last, name, lag, rest, rowLocal);
}

int makeDummySeries(Workspace& work, WindowHandle owner, int first, int last) {
  SeriesStore& store = work.seriesStore;
  const std::string_view target(work.statementState.seriesTargetName, kNameLength);
  std::string base = trimmed(target);
  if (base.size() == 7 || base.size() == 8) base.resize(5);

  const int source = findSeries(work, target);
  if (source < 0) {
    std::string text = "(";
    text.append(target).append(")");
    showMessage(owner, text, "Serie no existe",
                MessageIcon::kInformation, MessageButtons::kOk);
    return 0;
  }
  const int from = std::max(first, 0);
  const int to = std::min(last, kMaxObservations - 1);
  // The source is read from a copy: a dummy may carry the source's own name.
  std::vector<double> sourceValues;
  std::vector<int32_t> sourcePresence;
  for (int t = from; t <= to; ++t) {
    sourceValues.push_back(store.values[t][source]);
    sourcePresence.push_back(store.presence[t][source]);
  }

  constexpr std::size_t kMaxDummies = 99;
  std::vector<double> distinct;
  bool tooMany = false;
  for (std::size_t i = 0; i < sourceValues.size(); ++i) {
    if (sourcePresence[i] == 0 || !std::isfinite(sourceValues[i])) continue;
    const double whole = std::trunc(sourceValues[i]) + 0.0;  // -0 counts as 0
    bool known = false;
    for (double d : distinct) known = known || d == whole;
    if (known) continue;
    if (distinct.size() == kMaxDummies) {
      tooMany = true;
      break;
    }
    distinct.push_back(whole);
  }

  for (double whole : distinct) {
    char number[400];
    std::snprintf(number, sizeof number, "%.0f", whole);
    const std::string name = padded12(base + number);
    int column = findSeries(work, name);
    if (column < 0) {
      if (store.seriesCount >= kMaxSeriesByStatements - 1) {
        showCancelled(owner, "Borre algunas series");
        return 0;
      }
      column = store.seriesCount++;
      std::memcpy(store.seriesNames[column], name.data(), kNameLength);
      store.seriesNames[column][kNameLength] = '\0';
    }
    // A dummy is the user's data, whoever wrote a series of its name before; the source,
    // only read, keeps its owner.
    forgetEngineOutputSeries(work, name);
    for (int t = 0; t < kMaxObservations; ++t) {
      store.values[t][column] = 0.0;
      store.presence[t][column] = 0;
    }
    for (std::size_t i = 0; i < sourceValues.size(); ++i) {
      if (sourcePresence[i] == 0) continue;
      const int t = from + static_cast<int>(i);
      store.presence[t][column] = 1;
      store.values[t][column] = std::trunc(sourceValues[i]) == whole ? 1.0 : 0.0;
    }
    noteHeldRows(store, column, from, to);
  }
  if (tooMany) {
    showCancelled(owner, "Demasiados valores distintos");
    return 0;
  }
  return 1;
}

}  // namespace tarsil
