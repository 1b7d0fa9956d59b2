// The column-wise expression evaluator: character and word tests, the tokenizer, operators
// and logical operators as they are read, parenthesised groups and function arguments; the
// column stack they work on is in column_stack.cpp.
//
// There is no precedence here: operators combine the result so far with the next single
// operand, from left to right; the interpreter inserts the parentheses that give "*" and "/"
// their precedence before the text reaches us.
#include "statements/expression_evaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/message_box.h"
#include "shell/name_rule.h"
#include "statements/evaluator_messages.h"
#include "statements/matrix_functions.h"

namespace tarsil {
namespace {

char charAt(std::string_view text, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= text.size()) return '\0';
  return text[static_cast<std::size_t>(position)];
}

void skipBlanks(std::string_view text, int& position) {
  while (charAt(text, position) == ' ') ++position;
}

// The evaluator's own operators: the one-character forms the interpreter leaves.
bool isEvaluatorOperator(char c) {
  return c != '\0' && std::strchr("+-/*:=><?@|", c) != nullptr;
}

// Binary operator (token row 7): the right operand is the next single token.
int evaluateOperator(Workspace& work, const std::string& token, int& position,
                     StatementLines& lines) {
  StatementState& state = work.statementState;
  const bool unary = state.tokenState != 1 && token == "-";
  if (!unary && state.tokenState == 2) return 15;
  state.tokenState = 2;
  if (!pushOperator(work, token)) return 16;
  std::string operand;
  readExpressionToken(lines.current(), position, operand);
  const int code = evaluateToken(work, operand, position, lines);
  if (code != 1) return code + 100;
  if (state.evaluatorDepth < 1) return 1119;
  if (unary && !prepareUnaryMinus(work)) return 18;
  if (state.evaluatorDepth < 2) return 1129;
  if (!applyBinaryOperator(work)) return 20;
  state.tokenState = 1;
  return 1;
}

// AND / OR (token row 2): the operator remembered here is the one applied, whatever the
// right operand holds.
int evaluateLogical(Workspace& work, const std::string& token, int& position,
                    StatementLines& lines) {
  StatementState& state = work.statementState;
  if (state.tokenState != 1) return 44;
  const std::string logicalOperator = token;
  state.tokenState = 2;
  std::string operand;
  readExpressionToken(lines.current(), position, operand);
  const int code = evaluateToken(work, operand, position, lines);
  if (code != 1) return code + 200;
  if (state.evaluatorDepth < 2) return 29;
  if (!applyLogicalOperator(work, logicalOperator)) return 220;
  state.tokenState = 1;
  return 1;
}

}  // namespace

// --- Character and word tests ----------------------------------------------------------

int isExpressionChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u == ' ') return 1;
  if (u < '(' || u > '|') return 0;
  return std::strchr(",;[\\]_`", c) == nullptr ? 1 : 0;
}

int isDelimiterChar(char c) { return c == ' ' || c == '(' || c == ')' ? 1 : 0; }

// The one-character operators, and the byte 0xBF that other parsers of the language also
// take for one (it is never an expression character, so no expression reaches it).
int isOperatorChar(char c) {
  if (static_cast<unsigned char>(c) == 0xBF) return 1;
  return isEvaluatorOperator(c) ? 1 : 0;
}

int isMatrixOperatorChar(char c) {
  return c != '\0' && std::strchr("'$+*/-", c) != nullptr ? 1 : 0;
}

int isOperatorToken(std::string_view token) {
  return token.size() == 1 && isEvaluatorOperator(token[0]) ? 1 : 0;
}

int isLogicalOperator(std::string_view token) {
  return token == "AND" || token == "OR" ? 1 : 0;
}

int isNumber(std::string_view word) {
  if (word.empty()) return 0;
  std::size_t i = 0;
  if (word[0] == '-' && word.size() >= 2) i = 1;
  for (; i < word.size(); ++i) {
    const char c = word[i];
    if ((c < '0' || c > '9') && c != '.') return 0;
  }
  return 1;
}

int isSeriesName(const Workspace& work, std::string_view word) {
  if (work.statementState.seriesNamesAllowed == 0) return 0;
  if (word.empty() || word.size() > static_cast<std::size_t>(kNameLength)) return 0;
  return findSeries(work, word) >= 0 ? 1 : 0;
}

int isScalarName(const Workspace& work, std::string_view word) {
  if (word.empty() || word.size() > static_cast<std::size_t>(kNameLength)) return 0;
  if (word[0] == '-') word.remove_prefix(1);
  if (word.empty()) return 0;
  return findScalar(work, word) >= 0 ? 1 : 0;
}

int isMatrixName(const Workspace& work, std::string_view token, int& index) {
  index = token.empty() ? -1 : findMatrix(work, token);
  return index >= 0 ? 1 : 0;
}

double readDecimalNumber(std::string_view text) {
  std::size_t end = 0;
  if (end < text.size() && text[end] == '-') ++end;
  const std::size_t digitsStart = end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  }
  std::string_view number = text.substr(0, end);
  if (end == digitsStart || number == "-" || number == "." || number == "-.") return 0.0;
  // from_chars reads no leading "+" and no locale: exactly the language's numbers.
  if (number.back() == '.') number.remove_suffix(1);
  // A number written from its point (".5", "-.5") gets its leading zero.
  const bool negative = !number.empty() && number[0] == '-';
  const std::string_view magnitude = negative ? number.substr(1) : number;
  std::string digits = negative ? "-" : "";
  if (!magnitude.empty() && magnitude[0] == '.') digits += '0';
  digits += magnitude;
  return decimalTextValue(digits);
}

double decimalTextValue(std::string_view text) {
  double value = 0.0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (result.ec == std::errc()) return value;
  if (result.ec != std::errc::result_out_of_range) return 0.0;
  // from_chars reports an overflow and an underflow alike. Without an exponent, a number
  // overflows only when a digit before its point is not 0.
  const std::string_view read = text.substr(0, static_cast<std::size_t>(result.ptr - text.data()));
  const std::string_view integer = read.substr(0, read.find('.'));
  if (integer.find_first_of("123456789") == std::string_view::npos) return 0.0;
  return read[0] == '-' ? -HUGE_VAL : HUGE_VAL;
}

void readExpressionToken(std::string_view text, int& position, std::string& token) {
  token.clear();
  skipBlanks(text, position);
  const char first = charAt(text, position);
  if (first == '(') {
    token.push_back('(');
    return;
  }
  if (isEvaluatorOperator(first)) {
    token.push_back(first);
    ++position;
  } else {
    while (true) {
      const char c = charAt(text, position);
      if (c == '\0' || (!isExpressionChar(c) && c != '_') || isDelimiterChar(c) ||
          isEvaluatorOperator(c)) {
        break;
      }
      token.push_back(c);
      ++position;
    }
  }
  skipBlanks(text, position);
}
void showEvaluatorFailure(const Workspace& work, std::string_view text, int code) {
  std::string message(text);
  message += ". Pto ";
  message += std::to_string(code);
  showMessage(work.statementState.evaluatorOwner, message, evaluator_text::kCancelled);
}
// --- Groups and arguments --------------------------------------------------------------

std::string readGroupText(const std::string& text, int& position) {
  // The group runs to the ")" that brings the count, started at 1, to 0, or to the end.
  std::string inner;
  int count = 1;
  int end = std::max(position + 1, 0);
  while (static_cast<std::size_t>(end) < text.size()) {
    const char c = text[static_cast<std::size_t>(end)];
    if (c == '(') ++count;
    if (c == ')' && --count == 0) break;
    inner.push_back(c);
    ++end;
  }
  position = static_cast<std::size_t>(end) < text.size() ? end + 1 : end;
  return inner;
}

int evaluateParenthesised(Workspace& work, StatementLines& lines, int& position) {
  if (lines.currentLineLevel >= kMaxLineLevel || lines.currentLineLevel < 0) return 0;
  std::string inner = readGroupText(lines.current(), position);
  const int level = lines.currentLineLevel + 1;
  lines.levels[static_cast<std::size_t>(level)] = std::move(inner);
  lines.currentLineLevel = level;
  int start = 0;
  const StatementState& state = work.statementState;
  if (!evaluateExpression(work, lines, start, state.evaluatorFirst, state.evaluatorLast)) {
    return 0;
  }
  lines.currentLineLevel = level - 1;
  return 1;
}

int evaluateArgument(Workspace& work, StatementLines& lines, int& position, char endChar) {
  StatementState& state = work.statementState;
  if (lines.currentLineLevel >= kMaxLineLevel || lines.currentLineLevel < 0) {
    showMessage(state.evaluatorOwner, evaluator_text::kTooManyParentheses,
                evaluator_text::kCancelledCapital);
    return 0;
  }
  const std::string& text = lines.current();
  std::string argument;
  int count = 0;
  int p = std::max(position, 0);
  while (static_cast<std::size_t>(p) < text.size()) {
    const char c = text[static_cast<std::size_t>(p)];
    if (c == endChar && count == 0) break;
    if (c == '(') ++count;
    if (c == ')') --count;
    argument.push_back(c);
    ++p;
  }
  position = p;
  const int level = lines.currentLineLevel + 1;
  lines.levels[static_cast<std::size_t>(level)] = std::move(argument);
  lines.currentLineLevel = level;
  const int depthBefore = state.evaluatorDepth;
  int start = 0;
  // An argument must leave its own column: an empty one would let the function take an
  // entry that belongs to something else.
  if (!evaluateExpression(work, lines, start, state.evaluatorFirst, state.evaluatorLast) ||
      state.evaluatorDepth != depthBefore + 1) {
    showMessage(state.evaluatorOwner, evaluator_text::kCalculationError,
                evaluator_text::kCancelledCapital);
    return 0;
  }
  lines.currentLineLevel = level - 1;
  return 1;
}

// --- Tokens and the expression ---------------------------------------------------------

int evaluateToken(Workspace& work, std::string& token, int& position, StatementLines& lines) {
  StatementState& state = work.statementState;
  if (isFunctionName(token.c_str())) {
    if (state.tokenState == 1) return 4444;
    const int code = evaluateFunctionCall(work, token, position, lines);
    if (code != 0) return code;
    state.tokenState = 1;
    return 1;
  }
  if (isLogicalOperator(token)) return evaluateLogical(work, token, position, lines);
  if (isSeriesName(work, token)) {
    // A pick reads its one observation from the work, a lag or a lead its shifted rows: the
    // column's rows are not written here.
    const char next = charAt(lines.current(), position);
    const bool readLater = state.onlySampleRows != 0 && (next == '[' || next == '(');
    if (!pushSeriesRows(work, token, false, readLater)) return 6;
    if (state.tokenState == 1) return 7;
    if (!applyLagLead(work, token, position, lines)) return 8;
    if (!pickObservation(work, token, position, lines)) return 88;
    state.tokenState = 1;
    return 1;
  }
  if (isNumber(token)) {
    if (!pushConstant(work, token)) return 9;
    if (state.tokenState == 1) return 10;
    state.tokenState = 1;
    return 1;
  }
  if (isScalarName(work, token)) {
    if (!pushScalar(work, token)) return 11;
    if (state.tokenState == 1) return 12;
    state.tokenState = 1;
    return 1;
  }
  if (isMatrixFunctionName(token.c_str())) {
    if (state.tokenState == 1) return 13;
    if (!pushMatrixFunctionValue(work, token, position, lines)) return 14;
    state.tokenState = 1;
    return 1;
  }
  if (isOperatorToken(token)) return evaluateOperator(work, token, position, lines);
  if (token == "(") {
    if (state.tokenState == 1) return 21;
    if (!evaluateParenthesised(work, lines, position)) return 22;
    state.tokenState = 1;
    return 1;
  }
  int slot = -1;
  if (isMatrixName(work, token, slot)) {
    if (state.tokenState == 1) return 211;
    const int code = pushMatrixElement(work, position, lines, slot);
    if (code != 0) return code;
    state.tokenState = 1;
    return 1;
  }
  if (!token.empty()) {
    std::string message(evaluator_text::kUnknownFunction);
    message += token;
    message += ']';
    showMessage(state.evaluatorOwner, message, evaluator_text::kCancelled);
    return 199;
  }
  // An empty token stands before a ")" (or a character that forms no word): pass over it.
  if (static_cast<std::size_t>(position) < lines.current().size()) ++position;
  return 1;
}

int evaluateExpression(Workspace& work, StatementLines& lines, int& position, int first,
                       int last) {
  StatementState& state = work.statementState;
  state.evaluatorFirst = first;
  state.evaluatorLast = last;
  state.tokenState = 0;
  if (lines.currentLineLevel < 0 || lines.currentLineLevel > kMaxLineLevel) {
    showEvaluatorFailure(work, "", 22);
    return 0;
  }
  if (!evaluatorStacksReady(state) && !allocateEvaluatorStacks(state)) {
    reportOutOfMemory(2001, 2001, state.evaluatorOwner);
    return 0;
  }
  if (!evaluatorRowsInRange(first, last)) {
    showEvaluatorFailure(work, lines.current(), kPointBoundsOutsideRows);
    return 0;
  }
  const std::size_t level = static_cast<std::size_t>(lines.currentLineLevel);
  int p = position;
  std::string token;
  while (true) {
    const std::string& text = lines.levels[level];
    const char c = charAt(text, p);
    if (!isExpressionChar(c) && c != '_') return 1;
    readExpressionToken(text, p, token);
    const int code = evaluateToken(work, token, p, lines);
    if (code != 1) {
      // The level of a failed group stays raised, so every enclosing level shows the
      // innermost text with its own code.
      showEvaluatorFailure(work, lines.current(), code);
      return 0;
    }
    skipBlanks(lines.levels[level], p);
  }
}

}  // namespace tarsil
