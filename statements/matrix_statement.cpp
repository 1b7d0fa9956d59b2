// The MAT statement: evaluates a matrix formula or a brace list of series, scalars and
// numbers, and stores the result as a matrix of the work (new at the end of the table, or
// replacing the matrix of that name in its slot).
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

std::size_t stackIndex(int row, int entry) {
  return evaluatorCell(row, entry);
}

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

// Finds or creates the target's slot and gives it a fresh zero-filled block; -1 after a
// message. The block is secured before the old values are given up, so a failure leaves
// an existing target as it was.
int takeTargetSlot(Workspace& work, WindowHandle owner, const char* paddedName) {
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
  if (allocateMatrixBlock(work, slot) == nullptr) {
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

// A series item of a brace list: its stack entry and its column in the series store.
struct SeriesItem {
  int entry = 0;
  int column = 0;
};

// Reads the brace list of the current level: pushes the numbers and scalars, and notes the
// series for copySeriesItems.
int readBraceItems(Workspace& work, StatementLines& lines, WindowHandle owner,
                   std::vector<SeriesItem>& series) {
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
        double value = 0.0;
        if (number) {
          value = readNumberValue(token);
        } else {
          const int k = findScalar(work, token);
          value = k >= 0 ? work.scalarTable.entries[k].value : 0.0;
        }
        for (int t = 0; t < kMaxObservations; ++t) {
          state.evaluatorValues[stackIndex(t, entry)] = value;
          state.evaluatorValidity[stackIndex(t, entry)] = 1;
        }
      } else if (isSeriesName(work, token)) {
        if (full) return refuseMatrix(owner, "Excesivos datos temporales", 391);
        series.push_back({entry, findSeries(work, token)});
      } else {
        return refuseMatrix(owner, "Secuencia desconocida: [" + token + "]", 23);
      }
      state.entryUniform[static_cast<std::size_t>(entry)] = 0;
      ++state.evaluatorDepth;
    }
    skipMatrixBlanks(text, position);
  }
}

// Copies the noted series into their stack entries. The store keeps each observation's
// values side by side, so the series are copied together, observation by observation.
void copySeriesItems(Workspace& work, const std::vector<SeriesItem>& series) {
  if (series.empty()) return;
  StatementState& state = work.statementState;
  const SeriesStore& store = work.seriesStore;
  for (int t = 0; t < kMaxObservations; ++t) {
    for (const SeriesItem& item : series) {
      state.evaluatorValues[stackIndex(t, item.entry)] = store.values[t][item.column];
      state.evaluatorValidity[stackIndex(t, item.entry)] = store.presence[t][item.column] != 0 ? 1 : 0;
    }
  }
}

// Pushes one column per item of the brace list of the current level.
int parseBraceList(Workspace& work, StatementLines& lines, WindowHandle owner) {
  std::vector<SeriesItem> series;
  const int done = readBraceItems(work, lines, owner, series);
  copySeriesItems(work, series);
  return done;
}

// Stores the pushed columns over the rows first..last as the target matrix.
int buildMatrixFromSeries(Workspace& work, WindowHandle owner, const char* paddedName, int first,
                          int last) {
  const StatementState& state = work.statementState;
  const int rows = last - first + 1;
  const int cols = state.evaluatorDepth;
  if (first < 0 || rows < 0 || last >= kMaxObservations) {
    return refuseMatrix(owner, "Secuencia no válida", 67);
  }
  if (static_cast<long>(rows) * cols > kMaxBraceCells) {
    return refuseMatrix(owner, "Escoja matrices mas pequeñas o quite regresores", 62);
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (state.evaluatorValidity[stackIndex(first + r, c)] == 0) {
        return refuseMatrix(owner, "Existen valores missing", 62);
      }
    }
  }
  const int slot = takeTargetSlot(work, owner, paddedName);
  if (slot < 0) return 0;
  double* values = work.matrixTable.entries[slot].values;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      values[static_cast<std::size_t>(r) * cols + c] = state.evaluatorValues[stackIndex(first + r, c)];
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
  if (!parseBraceList(work, lines, owner)) return 0;
  return buildMatrixFromSeries(work, owner, paddedName, first, last);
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
  const int slot = takeTargetSlot(work, owner, paddedName);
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
