// The MAT statement: evaluates a matrix formula or a brace list of series, scalars and
// numbers, and stores the result as a matrix of the work (new at the end of the table, or
// replacing the matrix of that name in its slot).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "letrix.h"
#include "services.h"
#include "statements/matrix_evaluation.h"

namespace tarsil {
namespace {

constexpr int kMaxBraceCells = 40000;
constexpr int kMaxStoredDimension = 32767;  // rows and cols are 16-bit fields

// Makes sure the run's evaluator stack exists at full size, so no push can overrun it.
void ensureEvaluatorStack(StatementState& state) {
  const std::size_t needed = kEvaluatorCells;
  if (state.evaluatorValues.size() < needed) state.evaluatorValues.resize(needed, 0.0);
  if (state.evaluatorValidity.size() < needed) state.evaluatorValidity.resize(needed, 0);
}

// 1 when braces balance and at most one "{" occurs from position on.
bool bracesAreSound(const std::string& text, int position) {
  int depth = 0;
  int openings = 0;
  for (std::size_t i = static_cast<std::size_t>(position); i < text.size(); ++i) {
    if (text[i] == '{') {
      ++depth;
      ++openings;
    } else if (text[i] == '}') {
      --depth;
    }
  }
  return depth == 0 && openings <= 1;
}

// Finds or creates the target's slot and gives it a block zero-filled past the first
// `writtenCells` values, which the caller writes next; -1 after a message. The block is
// secured before the old values are given up, so a failure leaves an existing target as it
// was.
int takeTargetSlot(Workspace& work, WindowHandle owner, const char* paddedName,
                   std::size_t writtenCells) {
  MatrixTable& table = work.matrixTable;
  int slot = findMatrix(work, std::string_view(paddedName, kNameLength));
  if (slot < 0) {
    if (table.count >= kMaxMatrices) {
      char text[64];
      std::snprintf(text, sizeof text, "Demasiadas Matrices. Borre algunas.: %d", table.count);
      refuseMatrix(owner, text, 31);
      return -1;
    }
    slot = table.count;
  }
  if (allocateMatrixBlockFor(work, slot, writtenCells) == nullptr) {
    refuseMatrix(owner, "Falta memoria", 25);
    return -1;
  }
  if (slot == table.count) ++table.count;
  return slot;
}

void finishStoredMatrix(Workspace& work, int slot, const char* paddedName, int rows, int cols) {
  MatrixEntry& entry = work.matrixTable.entries[slot];
  std::memset(entry.name, 0, sizeof entry.name);
  std::memcpy(entry.name, paddedName, kNameLength);
  entry.rows = static_cast<int16_t>(rows);
  entry.cols = static_cast<int16_t>(cols);
  work.matrixBlockStates[slot] = kBlockAllocated;
}

// Copies the text between the "{" at position and its "}" into the next level and leaves
// position on that "}" (or at the end of the text).
int extractBraces(StatementLines& lines, int& position, WindowHandle owner) {
  if (lines.currentLineLevel >= kStatementLevels - 1) {
    return refuseMatrix(owner, "Excesivos paréntesis", 63);
  }
  const std::string& text = lines.current();
  const int size = static_cast<int>(text.size());
  int depth = 1;
  int end = position + 1;
  for (; end < size; ++end) {
    const char c = text[static_cast<std::size_t>(end)];
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) break;
  }
  std::string inner = text.substr(static_cast<std::size_t>(position + 1),
                                  static_cast<std::size_t>(end - position - 1));
  position = end;
  ++lines.currentLineLevel;
  lines.current() = std::move(inner);
  return 1;
}

// Only blanks, or a ";" comment, may follow a brace list's "}".
bool onlyCommentAfter(const std::string& text, int position) {
  for (std::size_t i = static_cast<std::size_t>(position) + 1; i < text.size(); ++i) {
    if (text[i] == ';') return true;
    if (text[i] != ' ') return false;
  }
  return true;
}

// The character at i for a message: a whole UTF-8 sequence when it starts one.
std::string characterAt(const std::string& text, std::size_t i) {
  std::size_t end = i + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(i, end - i);
}

// An item of a brace list: a column of the series store, or a number or scalar's value
// repeated down its column.
struct BraceItem {
  int column = -1;  // -1 for a number or a scalar
  double value = 0.0;
};

// Reads the brace list of the current level into items, one entry of the evaluator's depth
// each (the columns of the matrix are taken straight from the items, not from the stack).
int readBraceItems(Workspace& work, StatementLines& lines, WindowHandle owner,
                   std::vector<BraceItem>& items) {
  StatementState& state = work.statementState;
  const std::string& text = lines.current();
  const int size = static_cast<int>(text.size());
  int position = 0;
  for (;;) {
    if (position >= size) return 1;
    const char c = text[static_cast<std::size_t>(position)];
    if (!(isExpressionChar(c) || c == '_') || c == '(' || c == ')') {
      return refuseMatrix(owner, "Secuencia desconocida: [" + characterAt(text, static_cast<std::size_t>(position)) + "]", 24);
    }
    const std::string token = readMatrixToken(text, position);
    if (!token.empty()) {
      const int entry = state.evaluatorDepth;
      const bool full = entry >= kEvaluatorEntries;
      if (isNumber(token) || isScalarName(work, token)) {
        const bool number = isNumber(token) != 0;
        if (full) return refuseMatrix(owner, number ? "Error en número" : "Error en escalar", number ? 22 : 38);
        items.push_back({-1, number ? readNumberValue(token) : scalarOrZero(work, token)});
      } else if (isSeriesName(work, token)) {
        if (full) return refuseMatrix(owner, "Excesivos datos temporales", 391);
        items.push_back({findSeries(work, token), 0.0});
      } else {
        return refuseMatrix(owner, "Secuencia desconocida: [" + token + "]", 23);
      }
      state.entryUniform[static_cast<std::size_t>(entry)] = 0;
      ++state.evaluatorDepth;
    }
    skipMatrixBlanks(text, position);
  }
}

// A stretch of a brace list: `length` items from the matrix column `target` on that are
// either series in consecutive store columns from `column` on, or one number or scalar.
struct BraceRun {
  int target = 0;
  int column = -1;  // -1 for a number or a scalar
  int length = 1;
  double value = 0.0;
};

std::vector<BraceRun> braceRuns(const std::vector<BraceItem>& items) {
  std::vector<BraceRun> runs;
  for (int j = 0; j < static_cast<int>(items.size()); ++j) {
    const BraceItem& item = items[static_cast<std::size_t>(j)];
    if (item.column >= 0 && !runs.empty() && runs.back().column >= 0 &&
        runs.back().column + runs.back().length == item.column) {
      ++runs.back().length;
    } else {
      runs.push_back({j, item.column, 1, item.value});
    }
  }
  return runs;
}

// Copies n doubles; lists are short, so pieces of four are moved without a library call.
inline void copyCells(double* out, const double* in, int n) {
  int m = 0;
  for (; m + 4 <= n; m += 4) std::memcpy(out + m, in + m, 4 * sizeof(double));
  if (n - m >= 2) {
    std::memcpy(out + m, in + m, 2 * sizeof(double));
    m += 2;
  }
  if (m < n) out[m] = in[m];
}

// Stores the items over the rows first..last as the target matrix, row by row straight from
// the series store (which keeps each observation's values side by side).
int buildMatrixFromItems(Workspace& work, WindowHandle owner, const char* paddedName,
                         const std::vector<BraceItem>& items, int first, int last) {
  const int rows = last - first + 1;
  const int cols = static_cast<int>(items.size());
  if (first < 0 || rows < 0 || last >= kMaxObservations) {
    return refuseMatrix(owner, "Secuencia no válida", 67);
  }
  if (static_cast<long>(rows) * cols > kMaxBraceCells) {
    return refuseMatrix(owner, "Escoja matrices mas pequeñas o quite regresores", 62);
  }
  const SeriesStore& store = work.seriesStore;
  const std::vector<BraceRun> runs = braceRuns(items);
  std::vector<BraceRun> seriesRuns;
  for (const BraceRun& run : runs) {
    if (run.column >= 0) seriesRuns.push_back(run);
  }
  // The store's rows lie far apart, which the processor does not foresee: the part of the
  // row a few observations ahead that holds the items is asked for early.
  constexpr int kAhead = 16;
  int lowest = kMaxSeries;
  int highest = -1;
  for (const BraceRun& run : seriesRuns) {
    lowest = std::min(lowest, run.column);
    highest = std::max(highest, run.column + run.length - 1);
  }
  const auto prefetchRow = [lowest, highest](const auto* row) {
    constexpr int kPerLine = static_cast<int>(64 / sizeof row[0]);
    for (int j = lowest; j <= highest; j += kPerLine) __builtin_prefetch(row + j);
    if (highest >= lowest) __builtin_prefetch(row + highest);
  };
  // Any missing value refuses the list, wherever it lies: the flags are gathered without a
  // branch per item, and looked at once per piece of rows.
  constexpr int kPiece = 64;
  for (int start = 0; start < rows; start += kPiece) {
    const int end = std::min(rows, start + kPiece);
    int32_t absent = 0;
    for (int r = start; r < end; ++r) {
      if (r + kAhead < rows) prefetchRow(store.presence[first + r + kAhead]);
      const int32_t* presence = store.presence[first + r];
      for (const BraceRun& run : seriesRuns) {
        for (int m = 0; m < run.length; ++m) absent |= presence[run.column + m] == 0;
      }
    }
    if (absent != 0) {
      StatementState& state = work.statementState;
      if (state.engineNamesMissingData != 0) {
        state.missingDataMet = 1;
        return 0;
      }
      return refuseMatrix(owner, "Existen valores missing", 62);
    }
  }
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  const int slot = takeTargetSlot(work, owner, paddedName, cells);
  if (slot < 0) return 0;
  double* out = work.matrixTable.entries[slot].values;
  const auto values = store.values;
  for (int r = 0; r < rows; ++r, out += cols) {
    if (r + kAhead < rows) prefetchRow(values[first + r + kAhead]);
    const double* observation = values[first + r];
    for (const BraceRun& run : runs) {
      if (run.column >= 0) {
        copyCells(out + run.target, observation + run.column, run.length);
      } else {
        out[run.target] = run.value;
      }
    }
  }
  finishStoredMatrix(work, slot, paddedName, rows, cols);
  return 1;
}

int runBraceForm(Workspace& work, StatementLines& lines, int position, WindowHandle owner,
                 const char* paddedName, int first, int last) {
  if (!extractBraces(lines, position, owner)) return 0;
  if (!onlyCommentAfter(lines.levels[static_cast<std::size_t>(lines.currentLineLevel - 1)], position)) {
    return refuseMatrix(owner, "Secuencia no válida", 67);
  }
  std::vector<BraceItem> items;
  if (!readBraceItems(work, lines, owner, items)) return 0;
  return buildMatrixFromItems(work, owner, paddedName, items, first, last);
}

int runFormulaForm(Workspace& work, StatementLines& lines, int position, WindowHandle owner,
                   const char* paddedName) {
  MatrixEvaluation ev(owner);  // its temporaries go with it on every path
  if (!evaluateMatrixExpression(work, ev, lines, position)) return 0;
  if (ev.lastTemporary != 0) return refuseMatrix(owner, "Secuencia no válida", 67);
  const MatrixTemporary& result = ev.temporaries[0];
  if (result.rows > kMaxStoredDimension || result.cols > kMaxStoredDimension) {
    return refuseMatrix(owner, "Secuencia no válida", 67);
  }
  const int slot = takeTargetSlot(work, owner, paddedName, result.values.size());
  if (slot < 0) return 0;
  std::copy(result.values.begin(), result.values.end(), work.matrixTable.entries[slot].values);
  finishStoredMatrix(work, slot, paddedName, result.rows, result.cols);
  return 1;
}

}  // namespace

int runMatrixStatement(Workspace& work, StatementLines& lines, int position, WindowHandle owner,
                       int first, int last) {
  StatementState& state = work.statementState;
  ensureEvaluatorStack(state);
  state.evaluatorDepth = 0;
  const std::string& text = lines.current();
  if (position < 0) position = 0;
  if (position > static_cast<int>(text.size())) position = static_cast<int>(text.size());
  if (!bracesAreSound(text, position)) {
    return refuseMatrix(owner, "Número inadecuado de llaves", 58);
  }
  char padded[kNameFieldSize];
  std::strncpy(padded, state.matrixTargetName, kNameLength);
  padded[kNameLength] = '\0';
  padWithBlanks(padded, kNameFieldSize);
  const std::string_view name(padded, kNameLength);
  if (findSeries(work, name) >= 0) return refuseMatrix(owner, "Nombre matriz no válido", 28);
  if (findScalar(work, name) >= 0) return refuseMatrix(owner, "Nombre matriz no válido", 29);
  skipMatrixBlanks(text, position);
  if (position < static_cast<int>(text.size()) && text[static_cast<std::size_t>(position)] == '{') {
    return runBraceForm(work, lines, position, owner, padded, first, last);
  }
  return runFormulaForm(work, lines, position, owner, padded);
}

}  // namespace tarsil
