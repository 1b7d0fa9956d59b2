// The matrix formula evaluator: matrices, numbers, scalars and matrix functions combined
// strictly from left to right with + - * /, the postfix "'" and "$", parentheses and the
// side-by-side product. Every value lives in the evaluation's temporaries; the matrices of
// the work are only read, so a statement may read its own target.
#include <cstdio>
#include <string>

#include "kovrad01.h"
#include "platform/message_box.h"
#include "services.h"
#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"
#include "statements/matrix_evaluation.h"

namespace tarsil {
namespace {

// Points of the refusals whose place is ours to choose.
constexpr int kPointUnmatchedClose = 54;     // a ")" that closes nothing of this formula
constexpr int kPointPostfixWithoutMatrix = 57;  // "'" or "$" with no matrix before it
constexpr int kPointScratchTemporary = 35;   // an operation's scratch would be the 11th

bool isBlank(char c) { return c == ' '; }

// Shows "Error en secuencia" with the point through refuseMatrix, so it always returns 0 and
// callers can return its result directly.
int refuseSequence(WindowHandle owner, int point) {
  return refuseMatrix(owner, "Error en secuencia", point);
}

// The message holds the operator and the right operand's kind (0 matrix, 1 scalar). For example, 2
// / A reaches here as "Secuencia no correcta: [/],0" with point 21, because a number is never
// divided by a matrix.
int refuseKinds(WindowHandle owner, const std::string& op, int rightKind) {
  char text[64];
  std::snprintf(text, sizeof text, "Secuencia no correcta: [%s],%d", op.c_str(), rightKind);
  return refuseMatrix(owner, text, 21);
}

// Drops the newest temporary (its operand is dropped by the caller).
void dropTemporary(MatrixEvaluation& ev) {
  // Only the dimensions are cleared. The values vector keeps its storage, and the next
  // pushTemporary into this slot reassigns it.
  MatrixTemporary& t = ev.newest();
  t.rows = 0;
  t.cols = 0;
  --ev.lastTemporary;
}

// Takes a new temporary of rows x cols, zero-filled, on top of the stack.
int pushTemporary(MatrixEvaluation& ev, int rows, int cols, int point) {
  // The slot is written before lastTemporary is raised. If the allocation fails, the stack stays
  // as it was and the slot is just reassigned next time.
  if (!reserveTemporary(ev, point)) return 0;
  MatrixTemporary& t = ev.temporaries[static_cast<std::size_t>(ev.lastTemporary + 1)];
  try {
    // Sized in size_t and zero-filled. A bad_alloc becomes the "Falta memoria" refusal at point 37
    // instead of escaping the evaluator.
    t.values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
  } catch (const std::bad_alloc&) {
    return refuseMatrix(ev.owner, "Falta memoria", 37);
  }
  t.rows = rows;
  t.cols = cols;
  ++ev.lastTemporary;
  return 1;
}

// Copies matrix `slot` of the work into a new temporary.
int readMatrixIntoTemporary(Workspace& work, MatrixEvaluation& ev, int slot) {
  const MatrixEntry& entry = work.matrixTable.entries[slot];
  const int rows = entry.rows;
  const int cols = entry.cols;
  // A slot without a block or values, with negative dimensions, or with more than
  // kTemporaryCapacity elements is refused at point 33. For example, 200 x 200 = 40000 is accepted
  // and 201 x 200 = 40200 is refused.
  if (work.matrixBlockStates[slot] == kNoBlock || entry.values == nullptr || rows < 0 ||
      cols < 0 || static_cast<long>(rows) * cols > kTemporaryCapacity) {
    return refuseMatrix(ev.owner, "Falta memoria", 33);
  }
  if (!reserveTemporary(ev, 34)) return 0;
  if (!pushTemporary(ev, rows, cols, 34)) return 0;
  MatrixTemporary& t = ev.newest();
  // The work's values are copied element by element, so the work's matrix itself is never changed
  // by the formula.
  std::copy(entry.values, entry.values + static_cast<long>(rows) * cols, t.values.begin());
  return 1;
}

// A postfix operator written right behind an operand.
int applyPostfixAt(MatrixEvaluation& ev, const std::string& text, int& position) {
  // At the end of the text there is nothing to apply, which counts as success. Only one postfix
  // character is consumed here; a second one is left for the main loop's token reading.
  if (position >= static_cast<int>(text.size())) return 1;
  const char c = text[static_cast<std::size_t>(position)];
  if (c == '\'') {
    ++position;
    return applyTransposition(ev, 39);
  }
  if (c == '$') {
    ++position;
    return applyInversion(ev, 41);
  }
  return 1;
}

// The product of the two newest temporaries into the older one.
int multiplyNewestPair(MatrixEvaluation& ev, int dimensionPoint) {
  // The older of the two newest temporaries receives the product, so the stack shrinks by one.
  MatrixTemporary& left = ev.temporaries[static_cast<std::size_t>(ev.lastTemporary - 1)];
  MatrixTemporary& right = ev.newest();
  // The conformity check's point comes from the caller: 15 for an explicit "*", 43 for the
  // side-by-side product.
  if (left.cols != right.rows) {
    return refuseMatrix(ev.owner, "Dimensiones matrices no válidas", dimensionPoint);
  }
  // The product's size is checked before any work. For example, 300 x 1 times 1 x 300 would give
  // 90000 elements, which is above 40001, so it is refused at point 15.
  if (static_cast<long>(left.rows) * right.cols > kTemporaryCapacity) {
    return refuseMatrix(ev.owner, "Matrices demasiado grandes para multiplicar", 15);
  }
  // The product is built in a local vector, yet a free temporary slot is still demanded (point
  // 35), so the scratch counts against the limit of ten.
  if (!reserveTemporary(ev, kPointScratchTemporary)) return 0;
  std::vector<double> product;
  try {
    product.assign(static_cast<std::size_t>(left.rows) * static_cast<std::size_t>(right.cols),
                   0.0);
  } catch (const std::bad_alloc&) {
    return refuseMatrix(ev.owner, "Falta memoria", 37);
  }
  multiplyMatrices(left.values.data(), right.values.data(), left.rows, left.cols, right.cols,
                   product.data());
  // Left keeps its row count and takes right's column count. For example, 3 x 2 times 2 x 4 leaves
  // a 3 x 4 temporary and one fewer on the stack.
  left.values.swap(product);
  left.cols = right.cols;
  dropTemporary(ev);
  return 1;
}

// Records a new pending operand of the kind.
void recordOperand(MatrixEvaluation& ev, int kind) {
  // There is no bound check here; the callers compare operandCount with kMaxPendingOperands first.
  ev.operandKinds[static_cast<std::size_t>(ev.operandCount++)] = kind;
}

// The two newest operands collapse into one: the count drops by one, and the new top is marked as
// a matrix.
void replaceTwoOperandsByMatrix(MatrixEvaluation& ev) {
  --ev.operandCount;
  ev.operandKinds[static_cast<std::size_t>(ev.operandCount - 1)] = kMatrixOperand;
}

int pushMatrixOperator(MatrixEvaluation& ev, const std::string& op, int unary) {
  // An operator longer than two characters, or a 51st pending one, is refused at point 11.
  // operatorStep then shows its own message with point 55.
  if (op.size() > 2 || ev.pendingOperatorCount >= kMaxPendingOperators) {
    return refuseMatrix(ev.owner, "Demasiadas operaciones", 11);
  }
  ev.pendingOperators[static_cast<std::size_t>(ev.pendingOperatorCount)] = op;
  ev.unaryOperators[static_cast<std::size_t>(ev.pendingOperatorCount)] = unary;
  ++ev.pendingOperatorCount;
  return 1;
}

void dropOperator(MatrixEvaluation& ev) { --ev.pendingOperatorCount; }

// Applies the newest pending operator to its operands.
int reduce(MatrixEvaluation& ev) {
  // The newest operator always works on the newest operand, and on the one below it when there is
  // one. With a single operand, the left kind defaults to matrix.
  if (ev.operandCount == 0 || ev.pendingOperatorCount == 0) {
    return refuseMatrix(ev.owner, "Secuencia no correcta", 13);
  }
  const std::size_t top = static_cast<std::size_t>(ev.pendingOperatorCount - 1);
  const std::string op = ev.pendingOperators[top];
  const bool unary = ev.unaryOperators[top] != 0;
  const int right = ev.operandKinds[static_cast<std::size_t>(ev.operandCount - 1)];
  const int left = ev.operandCount >= 2
                       ? ev.operandKinds[static_cast<std::size_t>(ev.operandCount - 2)]
                       : kMatrixOperand;
  const bool bothMatrices = left == kMatrixOperand && right == kMatrixOperand;
  // Matrix times matrix: the two newest temporaries become their product and the two operands
  // become one matrix.
  if (op == "*" && bothMatrices) {
    if (ev.lastTemporary < 1) return refuseMatrix(ev.owner, "Secuencia no correcta", 14);
    if (!multiplyNewestPair(ev, 15)) return 0;
    replaceTwoOperandsByMatrix(ev);
    dropOperator(ev);
    return 1;
  }
  // For a minus, the right matrix is negated in place and then added into the left one. For
  // example, A - B is computed as A + (-B) in A's temporary, and B's temporary is dropped.
  if ((op == "+" || op == "-") && bothMatrices) {
    const bool plus = op == "+";
    if (ev.lastTemporary < 1) return refuseMatrix(ev.owner, "Secuencia no correcta", plus ? 16 : 18);
    MatrixTemporary& l = ev.temporaries[static_cast<std::size_t>(ev.lastTemporary - 1)];
    MatrixTemporary& r = ev.newest();
    if (l.rows != r.rows || l.cols != r.cols) {
      return refuseMatrix(ev.owner, "Dimensiones matrices no válidas", plus ? 17 : 19);
    }
    if (!reserveTemporary(ev, kPointScratchTemporary)) return 0;
    if (!plus) scaleMatrix(r.values.data(), -1.0, r.rows, r.cols, r.values.data());
    addMatrices(l.values.data(), r.values.data(), l.rows, l.cols, l.values.data());
    dropTemporary(ev);
    replaceTwoOperandsByMatrix(ev);
    dropOperator(ev);
    return 1;
  }
  // A leading minus on a number only flips the newest scalar. The operand count stays the same
  // because the number is still the operand.
  if (op == "-" && unary && right == kScalarOperand) {  // a leading minus of a number
    double& s = ev.scalarOperands[static_cast<std::size_t>(ev.scalarOperandCount - 1)];
    s = -s;
    dropOperator(ev);
    return 1;
  }
  // Here the newest temporary is negated in place, and the scalar before it stays pending for its
  // own operator.
  if (op == "-" && unary && left == kScalarOperand && right == kMatrixOperand) {
    // A minus opening a parenthesised operand after a factor: 2 * (-A).
    if (ev.lastTemporary < 0) return refuseMatrix(ev.owner, "Secuencia no correcta", 20);
    MatrixTemporary& m = ev.newest();
    scaleMatrix(m.values.data(), -1.0, m.rows, m.cols, m.values.data());
    dropOperator(ev);
    return 1;
  }
  const bool matrixThenScalar = left == kMatrixOperand && right == kScalarOperand;
  const bool scalarThenMatrix = left == kScalarOperand && right == kMatrixOperand;
  // A matrix divided by a number, never a number by a matrix.
  if ((op == "*" && (matrixThenScalar || scalarThenMatrix)) || (op == "/" && matrixThenScalar)) {
    if (ev.lastTemporary < 0) return refuseMatrix(ev.owner, "Secuencia no correcta", 20);
    if (!reserveTemporary(ev, kPointScratchTemporary)) return 0;
    const double s = ev.scalarOperands[static_cast<std::size_t>(ev.scalarOperandCount - 1)];
    const double factor = op == "*" ? s : (s == 0.0 ? 0.0 : 1.0 / s);
    MatrixTemporary& m = ev.newest();
    scaleMatrix(m.values.data(), factor, m.rows, m.cols, m.values.data());
    // The scalar is consumed. When no operand stands below, the single operand is relabelled as a
    // matrix instead of two being merged.
    --ev.scalarOperandCount;
    if (ev.operandCount >= 2) {
      replaceTwoOperandsByMatrix(ev);
    } else {
      ev.operandKinds[0] = kMatrixOperand;
    }
    dropOperator(ev);
    return 1;
  }
  // Every other combination is refused with the operator and the right kind, e.g. number + number,
  // matrix + number, or number / matrix.
  return refuseKinds(ev.owner, op, right);
}

// Evaluates a parenthesised operand at position and any postfix operator behind it.
int parenthesisedOperand(Workspace& work, MatrixEvaluation& ev, StatementLines& lines,
                         int& position) {
  // The inner formula resets sequenceState at its start. It is set to 1 afterwards because the
  // whole group stands as one operand, and a postfix behind ")" applies to the group, as in
  // (A*B)'.
  if (!evaluateMatrixParenthesised(work, ev, lines, position)) return 0;
  ev.sequenceState = 1;
  return applyPostfixAt(ev, lines.current(), position);
}

int fetchMatrixName(Workspace& work, MatrixEvaluation& ev, int slot, const std::string& text,
                    int& position) {
  // Only a name that follows a completed operand triggers the two implicit products below.
  const bool afterOperand = ev.sequenceState == 1 && ev.operandCount > 0;
  const int newestKind =
      afterOperand ? ev.operandKinds[static_cast<std::size_t>(ev.operandCount - 1)] : -1;
  // A name right after a matrix, as in A B, is multiplied at once rather than queued. The operand
  // count stays the same because the product replaces the earlier matrix operand. A postfix on the
  // new name applies before the product, so A B' is A times B transposed.
  if (afterOperand && newestKind == kMatrixOperand && ev.lastTemporary >= 0) {
    // Side by side: multiplied at once with the matrix before it.
    if (!readMatrixIntoTemporary(work, ev, slot)) return 0;
    if (!applyPostfixAt(ev, text, position)) return 0;
    return multiplyNewestPair(ev, 43);
  }
  // A number written with "'" before a matrix gives a row. A 1 x rows row filled with s is
  // multiplied by M, so each entry is s times a column sum. For example, s = 2 and columns summing
  // to 4 and 5 give [8 10].
  if (afterOperand && newestKind == kScalarOperand && ev.rowMark == 1) {
    // Row form: s' M is a row of s times the column sums of M.
    ev.rowMark = 0;
    const int rows = work.matrixTable.entries[slot].rows;
    const double s = ev.scalarOperands[static_cast<std::size_t>(ev.scalarOperandCount - 1)];
    if (rows < 0 || rows > kTemporaryCapacity) return refuseMatrix(ev.owner, "Falta memoria", 33);
    // The scalar operand is removed from both counts before the row temporary is pushed. The row
    // and the matrix then leave one matrix operand after the product.
    --ev.scalarOperandCount;
    --ev.operandCount;
    if (!pushTemporary(ev, 1, rows, 34)) return 0;
    std::fill(ev.newest().values.begin(), ev.newest().values.end(), s);
    if (!readMatrixIntoTemporary(work, ev, slot)) return 0;
    if (!applyPostfixAt(ev, text, position)) return 0;
    ev.sequenceState = 1;
    recordOperand(ev, kMatrixOperand);
    return multiplyNewestPair(ev, 43);
  }
  // A number followed by a matrix needs an explicit "*"; without the row mark it is refused at
  // point 44.
  if (afterOperand && newestKind == kScalarOperand) return refuseSequence(ev.owner, 44);
  if (!readMatrixIntoTemporary(work, ev, slot)) return 0;
  if (!applyPostfixAt(ev, text, position)) return 0;
  ev.sequenceState = 1;
  // The operand limit is checked only after the matrix has taken its temporary.
  if (ev.operandCount >= kMaxPendingOperands) return refuseSequence(ev.owner, 46);
  recordOperand(ev, kMatrixOperand);
  return 1;
}

// A number or a scalar's value as an operand; points are those of numbers (47..49) or of
// scalars (50..52).
int fetchScalarValue(MatrixEvaluation& ev, double value, const std::string& text, int& position,
                     int firstPoint) {
  // The row mark is taken even when the sequence check below then refuses the number.
  if (position < static_cast<int>(text.size()) && text[static_cast<std::size_t>(position)] == '\'') {
    ev.rowMark = 1;
    ++position;
  }
  // Two operands in a row are refused at firstPoint (47 for numbers, 50 for scalars). The operand
  // limit uses firstPoint + 1 and the scalar limit firstPoint + 2.
  if (ev.sequenceState == 1) return refuseSequence(ev.owner, firstPoint);
  ev.sequenceState = 1;
  if (ev.operandCount >= kMaxPendingOperands) return refuseSequence(ev.owner, firstPoint + 1);
  if (ev.scalarOperandCount >= kMaxPendingScalars) return refuseSequence(ev.owner, firstPoint + 2);
  recordOperand(ev, kScalarOperand);
  ev.scalarOperands[static_cast<std::size_t>(ev.scalarOperandCount++)] = value;
  return 1;
}

// These four names yield matrices; every other function name yields a number.
bool isMatrixValuedFunction(std::string_view name) {
  return name == "DIAG" || name == "VECT" || name == "LNMT" || name == "RCMT";
}

int fetchFunction(Workspace& work, MatrixEvaluation& ev, const std::string& name,
                  StatementLines& lines, int& position) {
  const bool numberValued = !isMatrixValuedFunction(name);
  // A number-valued function records its scalar operand kind before the sequence check, so a
  // refusal at point 78 leaves that kind recorded.
  if (numberValued) {
    if (ev.operandCount >= kMaxPendingOperands) return refuseSequence(ev.owner, 71);
    recordOperand(ev, kScalarOperand);
  }
  if (ev.sequenceState == 1) return refuseSequence(ev.owner, 78);
  double value = 0.0;
  // NOBS is taken without a following "(" check, and its value becomes a scalar operand directly.
  if (name == "NOBS") {
    if (ev.scalarOperandCount >= kMaxPendingScalars) return refuseSequence(ev.owner, 72);
    evaluateMatrixFunction(work, ev, name, value, position, lines);
    ev.scalarOperands[static_cast<std::size_t>(ev.scalarOperandCount++)] = value;
    ev.sequenceState = 1;
    return 1;
  }
  if (ev.operandCount >= kMaxPendingOperands) return refuseSequence(ev.owner, 71);
  if (ev.scalarOperandCount >= kMaxPendingScalars) return refuseSequence(ev.owner, 72);
  const std::string& text = lines.current();
  // Every other function needs "(" exactly at position. readMatrixToken stops there without
  // skipping blanks, so a blank before it leads to point 78.
  if (position >= static_cast<int>(text.size()) || text[static_cast<std::size_t>(position)] != '(') {
    return refuseSequence(ev.owner, 78);
  }
  const int result = evaluateMatrixFunction(work, ev, name, value, position, lines);
  // An argument that does not suit the function (kFunctionRequirementUnmet) is reported by this
  // caller at point 80.
  if (result == kFunctionRequirementUnmet) {
    return refuseMatrix(ev.owner, "Dimensiones matrices no válidas", 80);
  }
  if (result == 0) return 0;
  if (numberValued) ev.scalarOperands[static_cast<std::size_t>(ev.scalarOperandCount++)] = value;
  return 1;
}

// 0 failed, 1 an operand was read, 2 the token is no operand.
int fetchMatrixOperand(Workspace& work, MatrixEvaluation& ev, const std::string& token,
                       int& position, StatementLines& lines) {
  // An empty token returns 2 so the caller can look at a following "(" or ")".
  if (token.empty()) return 2;
  const std::string& text = lines.current();
  // Names are tried as matrix, number, scalar and then function, so a name that is both a matrix
  // and a scalar is read as the matrix.
  const int slot = findMatrix(work, token);
  if (slot >= 0) return fetchMatrixName(work, ev, slot, text, position);
  if (isNumber(token)) return fetchScalarValue(ev, readNumberValue(token), text, position, 47);
  if (isScalarName(work, token)) {
    return fetchScalarValue(ev, scalarOrZero(work, token), text, position, 50);
  }
  if (isMatrixFunctionName(token.c_str())) return fetchFunction(work, ev, token, lines, position);
  return 2;
}

bool isBinaryOperator(const std::string& token) {
  return token == "*" || token == "+" || token == "-" || token == "/";
}

int operatorStep(Workspace& work, MatrixEvaluation& ev, const std::string& op,
                 StatementLines& lines, int& position) {
  // An operator that does not follow a completed operand (at the start, or after another operator)
  // is recorded as unary.
  const int unary = ev.sequenceState == 1 ? 0 : 1;
  ev.sequenceState = 2;
  if (!pushMatrixOperator(ev, op, unary)) return refuseMatrix(ev.owner, "Error en operación", 55);
  const std::string& text = lines.current();
  // The operand right after the operator is read and reduced at once, so there is no precedence.
  // For example, A+B*C is computed as (A+B)*C.
  const std::string token = readMatrixToken(text, position);
  const int fetched = fetchMatrixOperand(work, ev, token, position, lines);
  if (fetched == 0) return 0;
  // Besides an operand, only a "(" with an empty token may follow an operator. Anything else shows
  // the whole text at point 56.
  if (fetched == 2) {
    if (!token.empty() || position >= static_cast<int>(text.size()) ||
        text[static_cast<std::size_t>(position)] != '(') {
      return refuseMatrix(ev.owner, text, 56);
    }
    if (!parenthesisedOperand(work, ev, lines, position)) return 0;
  }
  return reduce(ev);
}

}  // namespace

// The text and point are joined as, for example, "Falta memoria. Pto 37".
int refuseMatrix(WindowHandle owner, std::string_view text, int point) {
  std::string message(text);
  message += ". Pto ";
  message += std::to_string(point);
  showMessage(owner, message, "Proceso cancelado", MessageIcon::kInformation);
  return 0;
}

void skipMatrixBlanks(const std::string& text, int& position) {
  // Only the space character counts as a blank; see isBlank.
  while (position < static_cast<int>(text.size()) && isBlank(text[static_cast<std::size_t>(position)])) {
    ++position;
  }
}

// A token is a run of expression characters or underscores, cut at a delimiter or matrix operator.
// When the run is empty and an operator comes next, that one character is the token.
std::string readMatrixToken(const std::string& text, int& position) {
  skipMatrixBlanks(text, position);
  const int start = position;
  const int size = static_cast<int>(text.size());
  while (position < size) {
    const char c = text[static_cast<std::size_t>(position)];
    if (!(isExpressionChar(c) || c == '_') || isDelimiterChar(c) || isMatrixOperatorChar(c)) break;
    ++position;
  }
  if (position == start && position < size && isMatrixOperatorChar(text[static_cast<std::size_t>(position)])) {
    ++position;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(position - start));
}

double readNumberValue(std::string_view token) { return decimalTextValue(token); }

int reserveTemporary(MatrixEvaluation& ev, int point) {
  // Ten slots are indexed 0..9, so the refusal comes when lastTemporary is already 9.
  if (ev.lastTemporary + 1 >= kMaxTemporaries) {
    return refuseMatrix(ev.owner, "Excesivas combinaciones", point);
  }
  return 1;
}

// The transposed copy is built in a scratch vector and swapped in, with rows and columns
// exchanged. A free slot is demanded for that scratch.
int applyTransposition(MatrixEvaluation& ev, int point) {
  if (ev.lastTemporary < 0) return refuseMatrix(ev.owner, "Secuencia no correcta", kPointPostfixWithoutMatrix);
  if (!reserveTemporary(ev, point)) return 0;
  MatrixTemporary& a = ev.newest();
  std::vector<double> transposed;
  try {
    transposed.assign(a.values.size(), 0.0);
  } catch (const std::bad_alloc&) {
    return refuseMatrix(ev.owner, "Falta memoria", 37);
  }
  transposeMatrix(a.values.data(), a.rows, a.cols, transposed.data());
  a.values.swap(transposed);
  std::swap(a.rows, a.cols);
  return 1;
}

int applyInversion(MatrixEvaluation& ev, int point) {
  if (ev.lastTemporary < 0) return refuseMatrix(ev.owner, "Secuencia no correcta", kPointPostfixWithoutMatrix);
  MatrixTemporary& a = ev.newest();
  // Only a square matrix can be inverted; anything else is refused at point 40 before any slot is
  // checked.
  if (a.rows != a.cols) return refuseMatrix(ev.owner, "Dimensiones matrices No válidas", 40);
  if (!reserveTemporary(ev, point)) return 0;
  std::vector<double> inverse(a.values.size(), 0.0);
  // invertMatrix writes into the separate inverse vector. The temporary keeps its values unless
  // the inversion succeeds.
  const int result = invertMatrix(a.values.data(), a.rows, inverse.data(), ev.owner);
  // A matrix too large to invert has had its one message ("Demasiados regresores") already.
  if (result == 0 && a.rows > kMaxInverseOrder) return 0;
  if (result == 0) return refuseMatrix(ev.owner, "Error en inversa", 401);
  if (result == 2) return refuseMatrix(ev.owner, "Matriz singular", 402);
  if (result == kInverseUndefinedValues) {
    return refuseMatrix(ev.owner, "La matriz tiene valores infinitos o indefinidos", 403);
  }
  a.values.swap(inverse);
  return 1;
}

int evaluateMatrixParenthesised(Workspace& work, MatrixEvaluation& ev, StatementLines& lines,
                                int& position) {
  // Each parenthesis uses one more level of the statement lines, and the last level is never
  // entered.
  if (lines.currentLineLevel >= kStatementLevels - 1) {
    return refuseMatrix(ev.owner, "Excesivos paréntesis", 12);
  }
  const std::string& text = lines.current();
  const int size = static_cast<int>(text.size());
  int depth = 1;
  int end = position + 1;
  // The matching ")" is found by counting depth. Without one, the rest of the line becomes the
  // inner formula.
  for (; end < size; ++end) {
    const char c = text[static_cast<std::size_t>(end)];
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) break;
  }
  const int start = position + 1;
  const int stop = end < size ? end : size;
  std::string inner = start < stop ? text.substr(static_cast<std::size_t>(start),
                                                 static_cast<std::size_t>(stop - start))
                                   : std::string();
  // The outer position moves behind ")", or to the end when none closed the group.
  position = end < size ? end + 1 : size;
  ++lines.currentLineLevel;
  // The inner text replaces whatever the next level held. The inner evaluation then starts from
  // position 0 of that level.
  lines.current() = std::move(inner);
  int innerPosition = 0;
  if (!evaluateMatrixExpression(work, ev, lines, innerPosition)) return 0;
  --lines.currentLineLevel;
  return 1;
}

int evaluateMatrixExpression(Workspace& work, MatrixEvaluation& ev, StatementLines& lines,
                             int& position) {
  // Each level starts as at the start of a formula, so a leading operator inside "(" counts as
  // unary.
  ev.sequenceState = 0;
  const std::string& text = lines.current();
  const int size = static_cast<int>(text.size());
  for (;;) {
    if (position >= size) return 1;
    const char c = text[static_cast<std::size_t>(position)];
    // A character that cannot start a token ends this level with success and leaves the position
    // on it.
    if (!(isExpressionChar(c) || c == '\'' || c == '$' || c == '_')) return 1;
    const std::string token = readMatrixToken(text, position);
    const int fetched = fetchMatrixOperand(work, ev, token, position, lines);
    if (fetched == 0) return 0;
    if (fetched == 2) {
      if (isBinaryOperator(token)) {
        if (!operatorStep(work, ev, token, lines, position)) return 0;
      } else if (token == "'") {
        if (!applyTransposition(ev, 39)) return 0;
      } else if (token == "$") {
        if (!applyInversion(ev, 41)) return 0;
      } else if (!token.empty()) {
        return refuseSequence(ev.owner, 55);
      } else if (position < size && text[static_cast<std::size_t>(position)] == '(') {
        if (ev.sequenceState == 1) return refuseSequence(ev.owner, 53);
        if (!parenthesisedOperand(work, ev, lines, position)) return 0;
      } else if (position < size && text[static_cast<std::size_t>(position)] == ')') {
        return refuseSequence(ev.owner, kPointUnmatchedClose);
      }
    }
    skipMatrixBlanks(text, position);
  }
}

}  // namespace tarsil
