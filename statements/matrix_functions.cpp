// Matrix functions (DET, TRAZA, DIAG, ...) inside matrix formulas and, as numbers, inside
// series and scalar expressions; and the element pick M[i,j] of the column evaluator.
#include "statements/matrix_functions.h"

#include <cmath>
#include <string>

#include "kovrad01.h"
#include "services.h"
#include "statements/matrix_evaluation.h"

namespace tarsil {
namespace {

constexpr int kPointTooLargeForDiagonal = 36;
constexpr int kPointScratchTemporary = 35;
constexpr int kMaxDiagonalRows = 200;

bool isNumberValued(std::string_view name) {
  return !(name == "DIAG" || name == "VECT" || name == "LNMT" || name == "RCMT");
}

// Drops the argument's temporary and its operand after a number-valued function.
void dropArgument(MatrixEvaluation& ev) {
  MatrixTemporary& t = ev.newest();
  t.rows = 0;
  t.cols = 0;
  --ev.lastTemporary;
  --ev.operandCount;
}

// The number of a number-valued function of a; false when a does not suit the function.
bool computeNumber(std::string_view name, MatrixTemporary& a, double& value) {
  const int r = a.rows;
  const int c = a.cols;
  const long count = static_cast<long>(r) * c;
  const double* x = a.values.data();
  if (name == "SUMA") {
    long double sum = 0.0L;
    for (long i = 0; i < count; ++i) sum += x[i];
    value = static_cast<double>(sum);
  } else if (name == "DET" || name == "LNDET") {
    if (r != c) return false;
    if (name == "DET") {
      value = r == 0 ? 1.0 : computeDeterminant(a.values.data(), r);
    } else {
      // From the pivots, so that a positive determinant beyond a double's range still has
      // its finite logarithm; a determinant of 0 or below gives 0.
      int sign = 1;
      const double logarithm = r == 0 ? 0.0 : computeLogDeterminant(a.values.data(), r, &sign);
      value = std::isnan(logarithm) ? logarithm : (sign > 0 ? logarithm : 0.0);
    }
  } else if (name == "TRAZA") {
    if (r != c) return false;
    long double sum = 0.0L;
    for (int i = 0; i < r; ++i) sum += x[static_cast<long>(i) * c + i];
    value = static_cast<double>(sum);
  } else if (name == "MIN" || name == "MAX") {
    if (count == 0) return false;
    double best = x[0];
    for (long i = 1; i < count; ++i) {
      if (name == "MIN" ? x[i] < best : x[i] > best) best = x[i];
    }
    value = best;
  } else if (name == "NFILA") {
    value = r;
  } else if (name == "NCOLU" || name == "NREG") {
    value = c;
  } else if (name == "ESCAL") {
    if (r != 1 || c != 1) return false;
    value = x[0];
  } else {
    value = 0.0;  // MINC: no computation of its own
  }
  return true;
}

// Replaces a by its matrix-valued function; 0 after a message, kFunctionRequirementUnmet.
int computeMatrix(MatrixEvaluation& ev, std::string_view name, MatrixTemporary& a) {
  if (name == "LNMT" || name == "RCMT") {
    const bool logarithm = name == "LNMT";
    for (double& x : a.values) {
      // 0 for numbers of 0 or less, as LN and RCUAD; NaN stays NaN.
      x = x <= 0.0 ? 0.0 : (logarithm ? std::log(x) : std::sqrt(x));
    }
    return 1;
  }
  const int r = a.rows;
  if (name == "DIAG" ? a.cols != 1 : a.rows != a.cols) return kFunctionRequirementUnmet;
  if (name == "DIAG" && r > kMaxDiagonalRows) {
    return refuseMatrix(ev.owner, "Matrices demasiado grandes", kPointTooLargeForDiagonal);
  }
  if (!reserveTemporary(ev, kPointScratchTemporary)) return 0;
  std::vector<double> result;
  try {
    result.assign(name == "DIAG" ? static_cast<std::size_t>(r) * r : static_cast<std::size_t>(r),
                  0.0);
  } catch (const std::bad_alloc&) {
    return refuseMatrix(ev.owner, "Falta memoria", 37);
  }
  for (int i = 0; i < r; ++i) {
    if (name == "DIAG") {
      result[static_cast<std::size_t>(i) * r + i] = a.values[static_cast<std::size_t>(i)];
    } else {
      result[static_cast<std::size_t>(i)] = a.values[static_cast<std::size_t>(i) * r + i];
    }
  }
  a.values.swap(result);
  if (name == "DIAG") {
    a.cols = r;
  } else {
    a.rows = 1;
    a.cols = r;
  }
  return 1;
}

std::vector<double>::size_type stackIndex(int row, int entry) {
  return evaluatorCell(row, entry);
}

// Pushes value as a new column, valid in every row; false when the stack is full.
bool pushConstantColumn(StatementState& state, double value) {
  const std::size_t needed = kEvaluatorCells;
  if (state.evaluatorDepth < 0 || state.evaluatorDepth >= kEvaluatorEntries) return false;
  if (state.evaluatorValues.size() < needed || state.evaluatorValidity.size() < needed) {
    return false;
  }
  for (int t = 0; t < kMaxObservations; ++t) {
    state.evaluatorValues[stackIndex(t, state.evaluatorDepth)] = value;
    state.evaluatorValidity[stackIndex(t, state.evaluatorDepth)] = 1;
  }
  state.entryUniform[static_cast<std::size_t>(state.evaluatorDepth)] = 0;
  ++state.evaluatorDepth;
  return true;
}

// A whole number of at least 1 written as digits only; 0 otherwise.
long readIndex(const std::string& token) {
  if (token.empty() || token.size() > 9) return 0;
  long value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int evaluateMatrixFunction(Workspace& work, MatrixEvaluation& ev, std::string_view name,
                           double& value, int& position, StatementLines& lines) {
  value = 0.0;
  if (name == "NOBS") {
    value = work.settings.sampleLast - work.settings.sampleFirst + 1;
    return 1;
  }
  if (ev.sequenceState == 1) return refuseMatrix(ev.owner, "Error en secuencia", 53);
  const int operandsBefore = ev.operandCount;
  if (!evaluateMatrixParenthesised(work, ev, lines, position)) return 0;
  ev.sequenceState = 1;
  const std::string& text = lines.current();
  if (position < static_cast<int>(text.size())) {
    const char c = text[static_cast<std::size_t>(position)];
    if (c == '\'' || c == '$') {
      ++position;
      if (!(c == '\'' ? applyTransposition(ev, 39) : applyInversion(ev, 41))) return 0;
    }
  }
  // The argument must have left exactly one matrix.
  if (ev.lastTemporary < 0 || ev.operandCount != operandsBefore + 1 ||
      ev.operandKinds[static_cast<std::size_t>(ev.operandCount - 1)] != kMatrixOperand) {
    return kFunctionRequirementUnmet;
  }
  MatrixTemporary& a = ev.newest();
  if (isNumberValued(name)) {
    if (!computeNumber(name, a, value)) return kFunctionRequirementUnmet;
    dropArgument(ev);
    return 1;
  }
  return computeMatrix(ev, name, a);
}

int evaluateMatrixFunctionValue(Workspace& work, std::string_view name, double& value,
                                int& position, StatementLines& lines, WindowHandle owner) {
  value = 0.0;
  MatrixEvaluation ev(owner);
  ev.sequenceState = 2;  // the function stands where an operand is expected
  const int result = evaluateMatrixFunction(work, ev, name, value, position, lines);
  if (result != 1) value = 0.0;
  return result == 1 ? 1 : 0;
}

int pushMatrixFunctionValue(Workspace& work, std::string_view name, int& position,
                            StatementLines& lines) {
  StatementState& state = work.statementState;
  const std::string& text = lines.current();
  if (name != "NOBS" &&
      (position < 0 || position >= static_cast<int>(text.size()) ||
       text[static_cast<std::size_t>(position)] != '(')) {
    return 0;
  }
  int at = position;
  double value = 0.0;
  if (!evaluateMatrixFunctionValue(work, name, value, at, lines, state.evaluatorOwner)) return 0;
  if (!pushConstantColumn(state, value)) return 0;
  position = at;
  return 1;
}

int pushMatrixElement(Workspace& work, int& position, StatementLines& lines, int slot) {
  const std::string& text = lines.current();
  const int size = static_cast<int>(text.size());
  int at = position;
  if (at < 0 || at >= size || text[static_cast<std::size_t>(at)] != '[') return 881;
  ++at;
  const long row = readIndex(readMatrixToken(text, at));
  if (row < 1) return 887;
  skipMatrixBlanks(text, at);
  if (at >= size || text[static_cast<std::size_t>(at)] != ',') return 882;
  ++at;
  const long col = readIndex(readMatrixToken(text, at));
  if (col < 1) return 883;
  if (slot < 0 || slot >= work.matrixTable.count || slot >= kMatrixSlots) return 884;
  const MatrixEntry& entry = work.matrixTable.entries[slot];
  if (row > entry.rows || col > entry.cols || entry.values == nullptr ||
      work.matrixBlockStates[slot] == kNoBlock) {
    return 884;
  }
  StatementState& state = work.statementState;
  if (state.evaluatorDepth >= kEvaluatorEntries) return 885;
  skipMatrixBlanks(text, at);
  if (at >= size || text[static_cast<std::size_t>(at)] != ']') return 886;
  const double value = entry.values[(row - 1) * entry.cols + (col - 1)];
  if (!pushConstantColumn(state, value)) return 885;
  position = at + 1;
  return 0;
}

}  // namespace tarsil
