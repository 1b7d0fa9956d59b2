// The state of one matrix-formula evaluation and the routines of the matrix language that
// share it: the formula evaluator, the matrix functions, the inverse and the MAT store.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kMaxTemporaries = 10;
inline constexpr int kMaxPendingOperands = 10;
inline constexpr int kMaxPendingScalars = 10;
inline constexpr int kMaxPendingOperators = 50;
inline constexpr int kTemporaryCapacity = 40001;  // elements of one temporary
inline constexpr int kMaxInverseOrder = 17;       // n * n must not exceed 300

// One temporary: a matrix held row-major, element (i, j) at i * cols + j.
struct MatrixTemporary {
  std::vector<double> values;
  int rows = 0;
  int cols = 0;
};

enum OperandKind : int { kMatrixOperand = 0, kScalarOperand = 1 };

// One formula evaluation, shared by every nesting level of it. Temporaries are a stack:
// the matrix operands among operandKinds, in order, are temporaries[0..lastTemporary].
struct MatrixEvaluation {
  WindowHandle owner = kNoWindow;
  std::array<MatrixTemporary, kMaxTemporaries> temporaries;
  int lastTemporary = -1;
  std::array<int, kMaxPendingOperands> operandKinds{};
  int operandCount = 0;
  std::array<double, kMaxPendingScalars> scalarOperands{};
  int scalarOperandCount = 0;
  std::array<std::string, kMaxPendingOperators> pendingOperators;
  // 1 when the pending operator stood where an operand was expected (a leading minus).
  std::array<int, kMaxPendingOperators> unaryOperators{};
  int pendingOperatorCount = 0;
  int sequenceState = 0;  // 0 start of a (sub)formula, 1 after an operand, 2 after an operator
  int rowMark = 0;        // the newest scalar was written with "'" behind it

  explicit MatrixEvaluation(WindowHandle ownerWindow) : owner(ownerWindow) {}
  MatrixTemporary& newest() { return temporaries[static_cast<std::size_t>(lastTemporary)]; }
};

// Result of evaluateMatrixFunction when the argument does not meet the function's
// requirement (DET of a matrix that is not square...): nothing has been shown yet.
inline constexpr int kFunctionRequirementUnmet = 3;

// "%s. Pto %d" under "Proceso cancelado", information icon. Always returns 0.
int refuseMatrix(WindowHandle owner, std::string_view text, int point);

// Reads one token of the matrix language from text at position (blanks skipped first).
std::string readMatrixToken(const std::string& text, int& position);
void skipMatrixBlanks(const std::string& text, int& position);
// A number token's value (digits and an optional fraction), independent of the locale.
double readNumberValue(std::string_view token);

// Evaluates the formula of the current level from position; see the evaluator's source.
int evaluateMatrixExpression(Workspace& work, MatrixEvaluation& ev, StatementLines& lines,
                             int& position);
// Evaluates the parenthesised formula whose "(" is at position on the next level and moves
// the position behind its ")".
int evaluateMatrixParenthesised(Workspace& work, MatrixEvaluation& ev, StatementLines& lines,
                                int& position);
// One matrix function on the open evaluation: 1 done, 0 failed after a message,
// kFunctionRequirementUnmet when the argument does not suit the function.
int evaluateMatrixFunction(Workspace& work, MatrixEvaluation& ev, std::string_view name,
                           double& value, int& position, StatementLines& lines);
// Postfix operators on the newest temporary: "'" transposes, "$" inverts.
int applyTransposition(MatrixEvaluation& ev, int point);
int applyInversion(MatrixEvaluation& ev, int point);
// 1 when one more temporary may be taken, else "Excesivas combinaciones" with the point.
int reserveTemporary(MatrixEvaluation& ev, int point);

// LU factors of the 1-based working copy of invertMatrix, in extended precision.
using LuMatrix = long double[kMaxInverseOrder + 1][kMaxInverseOrder + 1];
// 3 done; 1 a row is zero (or not finite); 2 a pivot is negligible against its row's
// scale, or its reciprocal overflows. rowScale[j] receives the reciprocal of the largest element of the row that ended
// in position j.
int decomposeLU(LuMatrix& a, int n, int* pivots, long double& parity, long double* rowScale);
// Solves with the factors for b[1..n] in place: 1 done, 0 a negligible diagonal element.
int solveLU(const LuMatrix& a, int n, const int* pivots, const long double* rowScale,
            long double* b);

}  // namespace tarsil
