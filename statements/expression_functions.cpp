// Functions of the expression language, lags and leads of a series, and observation picks.
// Every function works on the column stack over the rows evaluatorFirst..evaluatorLast.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kovrad05.h"
#include "panel_rows.h"
#include "statements/expression_evaluator.h"

namespace tarsil {
namespace {

enum class Function {
  kLog, kLn, kSquareRoot, kAbs, kExp, kPower, kTrend, kProgression,
  kProbT, kProbF, kProbN, kProbC,
  kSum, kMean, kDeviation, kMaximum, kMinimum,
  kUniform, kNormal, kNot,
};

struct FunctionEntry {
  std::string_view name;
  Function function;
  int arguments;
};

// The expression language's functions with their argument counts (TEND also goes bare,
// RND and RNDN only go bare).
constexpr FunctionEntry kFunctions[] = {
    {"LOG", Function::kLog, 1},         {"LN", Function::kLn, 1},
    {"RCUAD", Function::kSquareRoot, 1}, {"ABS", Function::kAbs, 1},
    {"EXP", Function::kExp, 1},         {"POT", Function::kPower, 2},
    {"TEND", Function::kTrend, 2},      {"PROG", Function::kProgression, 2},
    {"PROBT", Function::kProbT, 2},     {"PROBF", Function::kProbF, 3},
    {"PROBN", Function::kProbN, 1},     {"PROBC", Function::kProbC, 2},
    {"SUMSER", Function::kSum, 1},      {"MEDSER", Function::kMean, 1},
    {"DESSER", Function::kDeviation, 1}, {"MAXSER", Function::kMaximum, 1},
    {"MINSER", Function::kMinimum, 1},  {"RND", Function::kUniform, 0},
    {"RNDN", Function::kNormal, 0},     {"NOT", Function::kNot, 1},
};

constexpr int kMaxFunctionNameLength = 6;

const FunctionEntry* findFunction(std::string_view name) {
  for (const FunctionEntry& entry : kFunctions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool isReduction(Function f) {
  return f == Function::kSum || f == Function::kMean || f == Function::kDeviation ||
         f == Function::kMaximum || f == Function::kMinimum;
}

bool isRandom(Function f) { return f == Function::kUniform || f == Function::kNormal; }

bool isProbability(Function f) {
  return f == Function::kProbT || f == Function::kProbF || f == Function::kProbN ||
         f == Function::kProbC;
}

char charAt(std::string_view text, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= text.size()) return '\0';
  return text[static_cast<std::size_t>(position)];
}

void skipBlanks(std::string_view text, int& position) {
  while (charAt(text, position) == ' ') ++position;
}

struct RowRange {
  int first;
  int last;
};

// The evaluation's rows; none when its bounds lie outside the observation rows.
RowRange sampleRows(const StatementState& state) {
  const int first = state.evaluatorFirst;
  const int last = state.evaluatorLast;
  if (first < 0 || last < 0 || first >= kMaxObservations || last >= kMaxObservations) {
    return {0, -1};
  }
  return {first, last};
}

// The one-argument functions of x, row by row.
double applyUnary(Function f, double x) {
  switch (f) {
    // The guards give 0 for numbers of 0 or less; NaN is no such number and stays NaN.
    case Function::kLog: return x <= 0.0 ? 0.0 : std::log10(x);
    case Function::kLn: return x <= 0.0 ? 0.0 : std::log(x);
    case Function::kSquareRoot: return x <= 0.0 ? 0.0 : std::sqrt(x);
    case Function::kAbs: return std::fabs(x);
    case Function::kExp: return std::exp(x);
    case Function::kNot: return x <= 0.0 ? 1.0 : 0.0;
    default: return x;
  }
}

// applyUnary over rows first..last with the function fixed, so that no row chooses it.
template <Function F>
void applyUnaryRows(double* x, int first, int last) {
  for (int t = first; t <= last; ++t) x[t] = applyUnary(F, x[t]);
}

// SUMSER .. MINSER: one number from the valid sample rows of the top entry, written into
// the value of every sample row; the flags stay. With no valid row, a mean, a deviation,
// a maximum or a minimum has no value and nothing is written.
void applyReduction(StatementState& state, Function f, int entry) {
  const RowRange rows = sampleRows(state);
  long double sum = 0.0L;
  int count = 0;
  double maximum = 0.0;
  double minimum = 0.0;
  bool undefined = false;
  for (int t = rows.first; t <= rows.last; ++t) {
    if (stackValidity(state, t, entry) == 0) continue;
    const double x = stackValue(state, t, entry);
    if (count == 0) {
      maximum = x;
      minimum = x;
    } else {
      maximum = std::max(maximum, x);
      minimum = std::min(minimum, x);
    }
    undefined = undefined || std::isnan(x);
    sum += x;
    ++count;
  }
  // A value that is not a number has no place in an order: wherever it stands, the
  // maximum and the minimum are not a number either.
  if (undefined) {
    maximum = std::numeric_limits<double>::quiet_NaN();
    minimum = maximum;
  }
  double result = 0.0;
  switch (f) {
    case Function::kSum: result = static_cast<double>(sum); break;
    case Function::kMean:
      if (count == 0) return;
      result = static_cast<double>(sum / count);
      break;
    case Function::kDeviation: {
      if (count == 0) return;
      const long double mean = sum / count;
      long double squares = 0.0L;
      for (int t = rows.first; t <= rows.last; ++t) {
        if (stackValidity(state, t, entry) == 0) continue;
        const long double deviation = stackValue(state, t, entry) - mean;
        squares += deviation * deviation;
      }
      // Divisor n; the root is taken in long double, whose range holds the variance of
      // values beyond 1e154 or below 1e-154, whose squares a double cannot.
      result = static_cast<double>(std::sqrt(squares / count));
      break;
    }
    case Function::kMaximum:
      if (count == 0) return;
      result = maximum;
      break;
    case Function::kMinimum:
      if (count == 0) return;
      result = minimum;
      break;
    default: return;
  }
  for (int t = rows.first; t <= rows.last; ++t) stackValue(state, t, entry) = result;
}

// RND, RNDN: each generator takes its seed from the clock at its first use in the program
// run and then runs on, so later evaluations draw new values.
void applyRandom(StatementState& state, Function f, int entry) {
  const bool uniform = f == Function::kUniform;
  int32_t& seeded = uniform ? state.uniformSeeded : state.normalSeeded;
  uint32_t& seed = uniform ? state.uniformSeed : state.normalSeed;
  if (seeded == 0) {
    seed = static_cast<uint32_t>(std::time(nullptr));
    seeded = 1;
  }
  const RowRange rows = sampleRows(state);
  for (int t = rows.first; t <= rows.last; ++t) {
    stackValue(state, t, entry) = uniform ? drawUniform(seed) : drawNormal(seed);
  }
}

// POT, TEND, PROG: the result stands where the first argument stood, present where both
// arguments are. The running sum or product of TEND and PROG is a at the first sample row
// and takes b from each later row: from a missing start or a missing later b on, every row
// is missing, so that no row is built on a value that is not there.
void applyBinaryFunction(StatementState& state, Function f, int a, int b) {
  const RowRange rows = sampleRows(state);
  bool broken = false;
  for (int t = rows.first; t <= rows.last; ++t) {
    double& left = stackValue(state, t, a);
    const double right = stackValue(state, t, b);
    int8_t& valid = stackValidity(state, t, a);
    const bool rightValid = stackValidity(state, t, b) != 0;
    if (f == Function::kPower) {
      left = std::pow(left, right);
    } else if (t == rows.first) {
      broken = valid == 0;
    } else {
      broken = broken || !rightValid;
      const double previous = stackValue(state, t - 1, a);
      left = f == Function::kTrend ? previous + right : previous * right;
    }
    valid = valid != 0 && rightValid && !broken ? 1 : 0;
  }
}

// Moves the top entry's values and flags by k rows (k < 0 a lag, k > 0 a lead); rows with
// no source become missing, so a missing observation never lends its value to another.
void shiftEntry(StatementState& state, int entry, int k) {
  if (k < 0) {
    const int lag = std::min(-k, kMaxObservations);
    for (int r = kMaxObservations - 1; r >= lag; --r) {
      stackValue(state, r, entry) = stackValue(state, r - lag, entry);
      stackValidity(state, r, entry) = stackValidity(state, r - lag, entry);
    }
    for (int r = 0; r < lag; ++r) {
      stackValue(state, r, entry) = 0.0;
      stackValidity(state, r, entry) = 0;
    }
  } else if (k > 0) {
    const int lead = std::min(k, kMaxObservations);
    for (int r = 0; r + lead < kMaxObservations; ++r) {
      stackValue(state, r, entry) = stackValue(state, r + lead, entry);
      stackValidity(state, r, entry) = stackValidity(state, r + lead, entry);
    }
    for (int r = kMaxObservations - lead; r < kMaxObservations; ++r) {
      stackValue(state, r, entry) = 0.0;
      stackValidity(state, r, entry) = 0;
    }
  }
}

// The panel's rows: those a running self-referencing SER holds, else built into `built`.
const PanelRows& panelRowsOf(const Workspace& work, std::optional<PanelRows>& built) {
  const PanelRows* held = work.statementState.panelRowsInUse;
  return held != nullptr ? *held : built.emplace(work);
}

// shiftEntry for a panel work: each row takes the row of its own individual k observations
// away; a row whose individual has no such observation is missing.
void shiftEntryWithinIndividuals(const Workspace& work, StatementState& state, int entry, int k) {
  std::optional<PanelRows> built;
  const PanelRows& panel = panelRowsOf(work, built);
  std::vector<double> values(kMaxObservations);
  std::vector<int8_t> valid(kMaxObservations);
  for (int r = 0; r < kMaxObservations; ++r) {
    values[static_cast<std::size_t>(r)] = stackValue(state, r, entry);
    valid[static_cast<std::size_t>(r)] = stackValidity(state, r, entry);
  }
  for (int r = 0; r < kMaxObservations; ++r) {
    const int from = panel.source(r, k);
    stackValue(state, r, entry) = from >= 0 ? values[static_cast<std::size_t>(from)] : 0.0;
    stackValidity(state, r, entry) = from >= 0 ? valid[static_cast<std::size_t>(from)] : 0;
  }
}

// A token read as a whole number from its leading digits (as large as the rows need).
long readWholeNumber(std::string_view token) {
  long value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') break;
    value = std::min(value * 10 + (c - '0'), 1000000L);
  }
  return value;
}

// A label text read as a decimal number: leading blanks, a sign, digits and a fraction;
// false when it starts with no digit at all.
bool readLabelNumber(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  bool digits = false;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) {
    if (text[i] != '.') digits = true;
    ++i;
  }
  if (!digits) return false;
  value = readDecimalNumber(text.substr(start, i - start));
  if (negative) value = -value;
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view periodLabelOf(const SeriesStore& store, int row) {
  const char* label = store.periodLabels[row];
  return std::string_view(label, strnlen(label, kPeriodLabelSize));
}

}  // namespace

int rowFunctionCode(std::string_view name) {
  const FunctionEntry* entry = findFunction(name);
  if (entry == nullptr) return -1;
  switch (entry->function) {
    case Function::kLog: case Function::kLn: case Function::kSquareRoot: case Function::kAbs:
    case Function::kExp: case Function::kNot:
      return static_cast<int>(entry->function);
    default: return -1;
  }
}

double rowFunctionValue(int code, double x) { return applyUnary(static_cast<Function>(code), x); }

namespace {

// applyUnary of each row's source value, read from a column `stride` apart, with its flag.
template <Function F>
void readUnaryRows(const double* from, const int32_t* present, std::size_t stride, double* x,
                   int8_t* valid, int first, int last) {
  for (int t = first; t <= last; ++t) {
    const std::size_t k = static_cast<std::size_t>(t - first) * stride;
    x[t] = applyUnary(F, from[k]);
    valid[t] = present[k] != 0 ? 1 : 0;
  }
}

}  // namespace

void readRowFunctionRows(int code, const double* from, const int32_t* present,
                         std::size_t stride, double* x, int8_t* valid, int first, int last) {
  const Function f = static_cast<Function>(code);
  switch (f) {
    case Function::kLog: readUnaryRows<Function::kLog>(from, present, stride, x, valid, first, last); break;
    case Function::kLn: readUnaryRows<Function::kLn>(from, present, stride, x, valid, first, last); break;
    case Function::kSquareRoot:
      readUnaryRows<Function::kSquareRoot>(from, present, stride, x, valid, first, last);
      break;
    case Function::kAbs: readUnaryRows<Function::kAbs>(from, present, stride, x, valid, first, last); break;
    case Function::kExp: readUnaryRows<Function::kExp>(from, present, stride, x, valid, first, last); break;
    case Function::kNot: readUnaryRows<Function::kNot>(from, present, stride, x, valid, first, last); break;
    default:
      for (int t = first; t <= last; ++t) {
        const std::size_t k = static_cast<std::size_t>(t - first) * stride;
        x[t] = applyUnary(f, from[k]);
        valid[t] = present[k] != 0 ? 1 : 0;
      }
      break;
  }
}

void applyRowFunctionRows(int code, double* x, int first, int last) {
  const Function f = static_cast<Function>(code);
  switch (f) {
    case Function::kLog: applyUnaryRows<Function::kLog>(x, first, last); break;
    case Function::kLn: applyUnaryRows<Function::kLn>(x, first, last); break;
    case Function::kSquareRoot: applyUnaryRows<Function::kSquareRoot>(x, first, last); break;
    case Function::kAbs: applyUnaryRows<Function::kAbs>(x, first, last); break;
    case Function::kExp: applyUnaryRows<Function::kExp>(x, first, last); break;
    case Function::kNot: applyUnaryRows<Function::kNot>(x, first, last); break;
    default:
      for (int t = first; t <= last; ++t) x[t] = applyUnary(f, x[t]);
      break;
  }
}

int functionArgumentCount(std::string_view name) {
  const FunctionEntry* entry = findFunction(name);
  return entry != nullptr ? entry->arguments : -1;
}

int pushFunction(Workspace& work, std::string_view name) {
  StatementState& state = work.statementState;
  if (name.size() > static_cast<std::size_t>(kMaxFunctionNameLength) ||
      state.functionCount >= kPendingFunctions || state.functionCount < 0) {
    return 0;
  }
  auto& slot = state.functionStack[static_cast<std::size_t>(state.functionCount)];
  slot.fill('\0');
  std::copy(name.begin(), name.end(), slot.begin());
  ++state.functionCount;
  return 1;
}

int evaluateFunctionCall(Workspace& work, std::string_view name, int& position,
                         StatementLines& lines) {
  StatementState& state = work.statementState;
  const FunctionEntry* entry = findFunction(name);
  if (entry == nullptr || !pushFunction(work, name)) return 303;
  const Function f = entry->function;
  const bool opening = charAt(lines.current(), position) == '(';
  bool bareTrend = false;
  bool bareRandom = false;
  if (!opening && f == Function::kTrend) {
    bareTrend = true;
    state.bareTrendCall = 1;
  } else if (!opening && isRandom(f)) {
    bareRandom = true;
    state.bareRandomCall = 1;
  } else if (opening && isRandom(f)) {
    return 131;
  } else if (!opening) {
    return 31;
  }
  state.tokenState = 2;
  if (isReduction(f)) state.seriesNamesAllowed = 1;  // stays for the rest of the statement

  if (bareTrend) {
    if (!pushValue(work, 1.0)) return 38;
    if (!pushValue(work, 1.0)) return 39;
  } else if (bareRandom) {
    if (!pushValue(work, 1.0)) return 138;
  } else {
    for (int i = 1; i <= entry->arguments; ++i) {
      const bool last = i == entry->arguments;
      ++position;  // past "(" or ","
      if (!evaluateArgument(work, lines, position, last ? ')' : ',')) return last ? 78 : 34;
      const char c = charAt(lines.current(), position);
      if (!last && c != ',') return 36;
      if (last && c != ')') return 37;
    }
  }
  state.tokenState = 2;
  if (isProbability(f)) {
    if (!applyProbability(work, name)) return 32;
    --state.functionCount;
  } else if (!applyFunction(work)) {
    return 33;
  }
  state.bareTrendCall = 0;
  state.bareRandomCall = 0;
  return 0;
}

int applyFunction(Workspace& work) {
  StatementState& state = work.statementState;
  if (state.functionCount < 1 || state.functionCount > kPendingFunctions) return 0;
  const auto& slot = state.functionStack[static_cast<std::size_t>(state.functionCount - 1)];
  const FunctionEntry* entry =
      findFunction(std::string_view(slot.data(), strnlen(slot.data(), slot.size())));
  if (entry == nullptr || isProbability(entry->function)) return 0;
  const Function f = entry->function;
  const int needed = std::max(entry->arguments, 1);
  if (state.evaluatorDepth < needed) return 0;
  const int top = state.evaluatorDepth - 1;
  if (!isReduction(f) && !isRandom(f) && needed == 1 && entryIsUniform(state, top)) {
    double& x = state.uniformValue[static_cast<std::size_t>(top)];
    x = applyUnary(f, x);
    --state.functionCount;
    return 1;
  }
  for (int entry = top - needed + 1; entry <= top; ++entry) materializeEntry(state, entry);
  if (needed == 2) {
    applyBinaryFunction(state, f, top - 1, top);
    --state.evaluatorDepth;
  } else if (isReduction(f)) {
    applyReduction(state, f, top);
  } else if (isRandom(f)) {
    applyRandom(state, f, top);
  } else {
    const RowRange rows = sampleRows(state);
    applyRowFunctionRows(static_cast<int>(f), &stackValue(state, 0, top), rows.first, rows.last);
  }
  --state.functionCount;
  return 1;
}

int applyProbability(Workspace& work, std::string_view name) {
  StatementState& state = work.statementState;
  const FunctionEntry* entry = findFunction(name);
  if (entry == nullptr || !isProbability(entry->function)) return 0;
  const char kind = static_cast<char>(name[4] - 'A' + 'a');
  const int arguments = entry->arguments;
  if (state.evaluatorDepth < arguments) return 0;
  const int top = state.evaluatorDepth - 1;
  const int statistic = top - (arguments - 1);
  for (int entry = statistic; entry <= top; ++entry) materializeEntry(state, entry);
  const RowRange rows = sampleRows(state);
  for (int t = rows.first; t <= rows.last; ++t) {
    const double x = stackValue(state, t, statistic);
    const double df1 = arguments >= 2 ? stackValue(state, t, statistic + 1) : 0.0;
    const double df2 = arguments >= 3 ? stackValue(state, t, statistic + 2) : 0.0;
    double probability = 0.0;
    computeProbability(kind, x, df1, df2, &probability, state.evaluatorOwner);
    stackValue(state, t, statistic) = probability;
    // Present only where every argument is present.
    int8_t& valid = stackValidity(state, t, statistic);
    for (int entry = statistic + 1; entry <= top; ++entry) {
      if (stackValidity(state, t, entry) == 0) valid = 0;
    }
  }
  state.evaluatorDepth -= arguments - 1;
  return 1;
}

bool readLagShift(const Workspace& work, const std::string& text, int& p, std::string& token,
                  int& k) {
  readExpressionToken(text, p, token);
  int sign = 1;
  if (token == "-") {
    sign = -1;
    readExpressionToken(text, p, token);
  }
  const long written = readWholeNumber(token);
  if (written >= 1) {
    k = static_cast<int>(std::min(written, static_cast<long>(kMaxObservations))) * sign;
    return true;
  }
  const int scalar = token.empty() ? -1 : findScalar(work, token);
  if (scalar < 0) return false;
  const double value = work.scalarTable.entries[scalar].value;
  if (std::isnan(value)) return false;
  const double rows = std::clamp(std::trunc(value), -static_cast<double>(kMaxObservations),
                                 static_cast<double>(kMaxObservations));
  k = static_cast<int>(rows) * sign;
  return true;
}

int applyLagLead(Workspace& work, std::string& token, int& position, StatementLines& lines) {
  StatementState& state = work.statementState;
  const std::string& text = lines.current();
  if (charAt(text, position) != '(') return 1;
  int p = position + 1;
  int k = 0;
  if (!readLagShift(work, text, p, token, k)) return 0;
  if (state.evaluatorDepth < 1) return 0;
  const int top = state.evaluatorDepth - 1;
  if (top == state.partialSeriesEntry) {
    // The series was pushed over the computed rows only: they take its shifted rows.
    const SeriesStore& store = work.seriesStore;
    const int j = state.partialSeriesColumn;
    const int move = std::clamp(k, -kMaxObservations, kMaxObservations);
    const RowRange rows = sampleRows(state);
    double* values = &stackValue(state, 0, top);
    int8_t* valid = &stackValidity(state, 0, top);
    const double(*from)[kMaxSeries] = store.values;
    const int32_t(*present)[kMaxSeries] = store.presence;
    // Rows -move .. kMaxObservations - 1 - move have a source row; the others are missing.
    const int firstInside = -move;
    const int lastInside = kMaxObservations - 1 - move;
    int r = rows.first;
    if (move != 0 && isPanelWork(work)) {
      std::optional<PanelRows> built;
      const PanelRows& panel = panelRowsOf(work, built);
      for (; r <= rows.last; ++r) {
        const int source = panel.source(r, move);
        values[r] = source >= 0 ? from[source][j] : 0.0;
        valid[r] = source >= 0 && present[source][j] != 0 ? 1 : 0;
      }
    }
    for (; r <= rows.last && r < firstInside; ++r) {
      values[r] = 0.0;
      valid[r] = 0;
    }
    for (; r <= rows.last && r <= lastInside; ++r) {
      values[r] = from[r + move][j];
      valid[r] = present[r + move][j] != 0 ? 1 : 0;
    }
    for (; r <= rows.last; ++r) {
      values[r] = 0.0;
      valid[r] = 0;
    }
    state.partialSeriesEntry = -1;
  } else {
    materializeEntry(state, top);
    if (k != 0 && isPanelWork(work)) {
      shiftEntryWithinIndividuals(work, state, top, k);
    } else {
      shiftEntry(state, top, k);
    }
  }
  skipBlanks(text, p);
  if (charAt(text, p) != ')') return 0;
  position = p + 1;
  state.lagApplied = 1;
  state.lagShift = k;
  return 1;
}

bool periodLabelMatches(std::string_view periodLabel, std::string_view label) {
  if (trimmed(periodLabel) == trimmed(label)) return true;
  double a = 0.0;
  double b = 0.0;
  return readLabelNumber(periodLabel, a) && readLabelNumber(label, b) && a == b;
}

namespace {

// The rows of one label text (trimmed) and of one label number, in increasing order.
const PeriodLabelIndex* labelIndexOf(const Workspace& work);

int firstRowBetween(const std::vector<int>& rows, int first, int last) {
  const auto it = std::lower_bound(rows.begin(), rows.end(), first);
  return it != rows.end() && *it <= last ? *it : -1;
}

// A label of digits and points alone, as a loop value's text is written.
bool isPlainLabel(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

struct PeriodLabelIndex {
  const void* labels = nullptr;  // the label block the index was made from
  std::unordered_map<std::string, std::vector<int>> byText;
  std::vector<std::pair<double, int>> byNumber;  // ordered by number, then row
  // Some number is read from a plain label and from another text: a plain text may then name
  // a row after the first of its number.
  bool plainNumberShared = false;

  // labelsFindTheirOwnRows' answer for the bounds ownRowsFirst..ownRowsLast.
  int ownRowsFirst = 0;
  int ownRowsLast = -1;
  bool ownRows = false;
  bool ownRowsKnown = false;

  int firstWithNumber(double value, int first, int last) const {
    if (std::isnan(value)) return -1;
    const auto it = std::lower_bound(byNumber.begin(), byNumber.end(), std::make_pair(value, first));
    return it != byNumber.end() && it->first == value && it->second <= last ? it->second : -1;
  }
};

namespace {

const PeriodLabelIndex* labelIndexOf(const Workspace& work) {
  const StatementState& state = work.statementState;
  const SeriesStore& store = work.seriesStore;
  if (state.labelIndexRuns <= 0 || state.plainRoadOnly != 0 || store.periodLabels == nullptr) {
    return nullptr;
  }
  auto& index = const_cast<StatementState&>(state).labelIndex;
  if (index != nullptr && index->labels == store.periodLabels) return index.get();
  auto made = std::make_shared<PeriodLabelIndex>();
  made->labels = store.periodLabels;
  made->byNumber.reserve(kMaxObservations);
  for (int t = 0; t < kMaxObservations; ++t) {
    const std::string_view label = periodLabelOf(store, t);
    made->byText[std::string(trimmed(label))].push_back(t);
    double value = 0.0;
    if (readLabelNumber(label, value)) made->byNumber.emplace_back(value, t);
  }
  std::sort(made->byNumber.begin(), made->byNumber.end());
  const auto& numbers = made->byNumber;
  const auto sameNumber = [](const auto& a, const auto& b) { return a.first == b.first; };
  for (auto from = std::adjacent_find(numbers.begin(), numbers.end(), sameNumber);
       from != numbers.end() && !made->plainNumberShared;
       from = std::adjacent_find(from, numbers.end(), sameNumber)) {
    const std::string_view text = trimmed(periodLabelOf(store, from->second));
    bool plain = false;
    bool differ = false;
    auto k = from;
    for (; k != numbers.end() && k->first == from->first; ++k) {
      const std::string_view other = trimmed(periodLabelOf(store, k->second));
      plain = plain || isPlainLabel(other);
      differ = differ || other != text;
    }
    made->plainNumberShared = plain && differ;
    from = k;
  }
  index = std::move(made);
  return index.get();
}

}  // namespace

void beginLabelIndexRun(StatementState& state) {
  // A run may follow changes of the labels: its index is made anew.
  state.labelIndex.reset();
  ++state.labelIndexRuns;
}

void endLabelIndexRun(StatementState& state) {
  if (state.labelIndexRuns > 0) --state.labelIndexRuns;
  state.labelIndex.reset();
}

int findLabelledRow(const Workspace& work, std::string_view label, int first, int last) {
  const SeriesStore& store = work.seriesStore;
  if (store.periodLabels == nullptr) return -1;
  first = std::max(first, 0);
  last = std::min(last, kMaxObservations - 1);
  // A label written as it stands names its own row, even when an earlier label reads as the
  // same number (a panel's "1984-6" after "1984-1"); the number only where no label is the text.
  if (const PeriodLabelIndex* index = labelIndexOf(work)) {
    const auto found = index->byText.find(std::string(trimmed(label)));
    if (found != index->byText.end()) {
      const int row = firstRowBetween(found->second, first, last);
      if (row >= 0) return row;
    }
    double value = 0.0;
    return readLabelNumber(label, value) ? index->firstWithNumber(value, first, last) : -1;
  }
  const std::string_view wanted = trimmed(label);
  for (int t = first; t <= last; ++t) {
    if (trimmed(periodLabelOf(store, t)) == wanted) return t;
  }
  double value = 0.0;
  if (!readLabelNumber(label, value)) return -1;
  for (int t = first; t <= last; ++t) {
    double number = 0.0;
    if (readLabelNumber(periodLabelOf(store, t), number) && number == value) return t;
  }
  return -1;
}

bool findRowLabelledWith(const Workspace& work, double value, int first, int last, int& row) {
  const PeriodLabelIndex* index = labelIndexOf(work);
  // The first row by number is the plain text's own row, unless a plain label shares its
  // number with another text: the text road then decides.
  if (index == nullptr || index->plainNumberShared) return false;
  row = index->firstWithNumber(value, std::max(first, 0), std::min(last, kMaxObservations - 1));
  return true;
}

bool labelsFindTheirOwnRows(const Workspace& work, int first, int last) {
  const PeriodLabelIndex* found = labelIndexOf(work);
  if (found == nullptr || first < 0 || last >= kMaxObservations || first > last) return false;
  auto& index = const_cast<PeriodLabelIndex&>(*found);
  if (index.ownRowsKnown && index.ownRowsFirst == first && index.ownRowsLast == last) {
    return index.ownRows;
  }
  bool own = true;
  std::string bracketed;
  std::string token;
  for (int t = first; own && t <= last; ++t) {
    const std::string_view label = periodLabelOf(work.seriesStore, t);
    bracketed.assign("[").append(trimmed(label)).append("]");
    int p = 1;
    readExpressionToken(bracketed, p, token);
    own = static_cast<std::size_t>(p) + 1 == bracketed.size() && charAt(bracketed, p) == ']' &&
          findObservationRow(work, token, first, last) == t &&
          findObservationRow(work, label, first, last) == t;
  }
  index.ownRowsFirst = first;
  index.ownRowsLast = last;
  index.ownRows = own;
  index.ownRowsKnown = true;
  return own;
}

int findObservationRow(const Workspace& work, std::string_view label, int first, int last) {
  const SeriesStore& store = work.seriesStore;
  if (store.periodLabels == nullptr) return -1;
  const int row = findLabelledRow(work, label, first, last);
  if (row >= 0) return row;
  first = std::max(first, 0);
  last = std::min(last, kMaxObservations - 1);
  const int scalar = label.empty() ? -1 : findScalar(work, label);
  if (scalar < 0) return -1;
  const double wanted = work.scalarTable.entries[scalar].value;
  if (const PeriodLabelIndex* index = labelIndexOf(work)) {
    return index->firstWithNumber(wanted, first, last);
  }
  for (int t = first; t <= last; ++t) {
    double value = 0.0;
    if (readLabelNumber(periodLabelOf(store, t), value) && value == wanted) return t;
  }
  return -1;
}

int pickObservation(Workspace& work, std::string& token, int& position, StatementLines& lines) {
  StatementState& state = work.statementState;
  const std::string& text = lines.current();
  if (charAt(text, position) != '[') return 1;
  int p = position + 1;
  readExpressionToken(text, p, token);
  const RowRange rows = sampleRows(state);
  const RowRange search =
      state.searchBoundsSet != 0 ? RowRange{state.searchFirst, state.searchLast} : rows;
  const int row = findObservationRow(work, token, search.first, search.last);
  if (row < 0 || state.evaluatorDepth < 1) return 0;
  const int top = state.evaluatorDepth - 1;
  materializeEntry(state, top);
  // The picked observation stands in every sample row, present or missing as it is.
  double value = 0.0;
  int8_t valid = 0;
  if (top == state.partialSeriesEntry) {
    // The series' column was not (or not wholly) written: its observation comes from the work.
    const SeriesStore& store = work.seriesStore;
    value = store.values[row][state.partialSeriesColumn];
    valid = store.presence[row][state.partialSeriesColumn] != 0 ? 1 : 0;
    state.partialSeriesEntry = -1;
  } else {
    value = stackValue(state, row, top);
    valid = stackValidity(state, row, top);
  }
  if (valid != 0 && state.onlySampleRows != 0) {
    state.entryUniform[static_cast<std::size_t>(top)] = 1;
    state.uniformValue[static_cast<std::size_t>(top)] = value;
  } else {
    for (int t = rows.first; t <= rows.last; ++t) {
      stackValue(state, t, top) = value;
      stackValidity(state, t, top) = valid;
    }
  }
  skipBlanks(text, p);
  if (charAt(text, p) != ']') return 0;
  position = p + 1;
  return 1;
}

}  // namespace tarsil
