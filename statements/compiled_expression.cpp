// Compiling a loop body's expression into the evaluator's steps. The compiler walks the text
// as the evaluator does (the same tokens, token states and stack depths) and gives up
// wherever the evaluator would do anything but push, combine and return success.
#include "statements/compiled_expression.h"

#include <cstring>
#include <string>

#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"

namespace tarsil {
namespace {

bool isCompiledOperator(char c) { return c != '\0' && std::strchr("+-/*:=><?@|", c) != nullptr; }

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == kLoopValueMark;
}

char at(std::string_view text, std::size_t p) { return p < text.size() ? text[p] : '\0'; }

void skipBlanks(std::string_view text, std::size_t& p) {
  while (at(text, p) == ' ') ++p;
}

// The evaluator's token: "(" (not passed), one operator character, or a word.
std::string_view readToken(std::string_view text, std::size_t& p) {
  skipBlanks(text, p);
  const std::size_t start = p;
  const char c = at(text, p);
  if (c == '(') return text.substr(p, 1);
  if (isCompiledOperator(c)) {
    ++p;
  } else {
    while (isWordChar(at(text, p))) ++p;
  }
  const std::string_view token = text.substr(start, p - start);
  skipBlanks(text, p);
  return token;
}

class Compiler {
 public:
  explicit Compiler(CompiledExpression& out) : out_(out) {}

  // One level's text, as evaluateExpression reads it: the token state starts at 0.
  bool expression(std::string_view text, std::size_t p, int level) {
    int tokenState = 0;
    while (at(text, p) != '\0') {
      const std::string_view token = readToken(text, p);
      if (!this->token(text, p, token, tokenState, level)) return false;
      skipBlanks(text, p);
    }
    return true;
  }

  int depth = 0;
  int operators = 0;

 private:
  bool push(CompiledStep step, int& tokenState) {
    if (tokenState == 1 || depth >= kEvaluatorEntries) return false;
    out_.steps.push_back(step);
    ++depth;
    tokenState = 1;
    return true;
  }

  bool token(std::string_view text, std::size_t& p, std::string_view token, int& tokenState,
             int level) {
    if (token.empty()) return false;
    if (token == "(") return group(text, p, tokenState, level);
    if (token.size() == 1 && isCompiledOperator(token[0])) {
      return operatorToken(text, p, token[0], tokenState, level);
    }
    CompiledStep step;
    if (token.size() == 1 && token[0] == kLoopValueMark) {
      out_.readsNumbers = true;
      out_.readsLoopValue = true;
      step.kind = CompiledStep::kLoopValue;
      return push(step, tokenState);
    }
    if (token.find(kLoopValueMark) != std::string_view::npos) return false;
    const std::string word(token);
    if (isFunctionName(word.c_str()) != 0 || isLogicalOperator(word) != 0) return false;
    if (isNumber(word) != 0) {
      out_.readsNumbers = true;
      step.kind = CompiledStep::kNumber;
      step.number = readDecimalNumber(word);
      return push(step, tokenState);
    }
    // A name: a series or a scalar, found at each run. A lag or a lead after it belongs to
    // the text road.
    if (word.size() > static_cast<std::size_t>(kNameLength)) return false;
    if (at(text, p) == '(') return false;
    step.kind = CompiledStep::kName;
    step.name = static_cast<int>(out_.names.size());
    if (at(text, p) == '[' && !pick(text, p, step)) return false;
    out_.names.emplace_back(word);
    return push(step, tokenState);
  }

  // "[label]" after a name: the label one token, the loop value or a number, as the
  // evaluator's pick reads it; p ends past the "]" and the blanks after it.
  bool pick(std::string_view text, std::size_t& p, CompiledStep& step) {
    std::size_t q = p + 1;
    skipBlanks(text, q);
    const std::size_t start = q;
    while (isWordChar(at(text, q))) ++q;
    const std::string_view label = text.substr(start, q - start);
    skipBlanks(text, q);
    if (at(text, q) != ']' || label.empty()) return false;
    if (label.size() == 1 && label[0] == kLoopValueMark) {
      step.label = -1;
      out_.readsLoopValue = true;
    } else {
      bool digit = false;
      for (char c : label) {
        if (c >= '0' && c <= '9') {
          digit = true;
        } else if (c != '.') {
          return false;
        }
      }
      if (!digit) return false;
      step.label = static_cast<int>(out_.labels.size());
      out_.labels.emplace_back(label);
    }
    step.kind = CompiledStep::kPick;
    out_.picks = true;
    p = q + 1;
    skipBlanks(text, p);
    return true;
  }

  // "(": the group up to the ")" that closes it, read at the next level.
  bool group(std::string_view text, std::size_t& p, int& tokenState, int level) {
    if (tokenState == 1 || level + 1 > kMaxLineLevel) return false;
    int count = 1;
    std::size_t end = p + 1;
    while (end < text.size()) {
      const char c = text[end];
      if (c == '(') ++count;
      if (c == ')' && --count == 0) break;
      ++end;
    }
    if (end >= text.size()) return false;
    const int before = depth;
    if (!expression(text.substr(p + 1, end - p - 1), 0, level + 1)) return false;
    if (depth != before + 1) return false;
    p = end + 1;
    tokenState = 1;
    return true;
  }

  // An operator and its right operand, the next single token; "-" without a left operand
  // is the unary minus.
  bool operatorToken(std::string_view text, std::size_t& p, char op, int& tokenState,
                     int level) {
    const bool unary = tokenState != 1 && op == '-';
    if (!unary && tokenState == 2) return false;
    tokenState = 2;
    if (operators >= kEvaluatorEntries) return false;
    CompiledStep step;
    step.kind = CompiledStep::kOperator;
    step.op = op;
    out_.steps.push_back(step);
    ++operators;
    const std::string_view operand = readToken(text, p);
    if (!token(text, p, operand, tokenState, level)) return false;
    if (depth < 1) return false;
    if (unary) {
      if (depth >= kEvaluatorEntries) return false;
      out_.steps.push_back(CompiledStep{CompiledStep::kUnaryMinus});
      ++depth;
    }
    if (depth < 2) return false;
    out_.steps.push_back(CompiledStep{CompiledStep::kApply});
    --depth;
    --operators;
    tokenState = 1;
    return true;
  }

  CompiledExpression& out_;
};

// True when some series name could be the text of a number (it begins with a digit or a
// point): the evaluator looks a number's text up among the series first.
bool seriesNamedLikeNumber(const SeriesStore& store) {
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j) {
    const char c = store.seriesNames[j][0];
    if ((c >= '0' && c <= '9') || c == '.') return true;
  }
  return false;
}

}  // namespace

bool compileExpression(std::string_view text, std::size_t start, CompiledExpression& out) {
  out = CompiledExpression{};
  if (start >= text.size()) return false;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c != ' ' && c != '(' && c != ')' && c != '[' && c != ']' && !isCompiledOperator(c) &&
        !isWordChar(c)) {
      return false;
    }
  }
  Compiler compiler(out);
  if (!compiler.expression(text, start, 0) || compiler.depth != 1 || compiler.operators != 0) {
    out = CompiledExpression{};
    return false;
  }
  out.found.assign(out.names.size(), -1);
  return true;
}

bool runCompiledExpression(Workspace& work, CompiledExpression& expression, double loopValue,
                           int first, int last) {
  StatementState& state = work.statementState;
  const SeriesStore& store = work.seriesStore;
  if (state.evaluatorValues.size() != kEvaluatorCells ||
      state.evaluatorValidity.size() != kEvaluatorCells || first < 0 || last < 0 ||
      first >= kMaxObservations || last >= kMaxObservations || store.values == nullptr ||
      store.presence == nullptr || state.seriesNamesAllowed == 0 || expression.picks) {
    return false;
  }
  if (expression.readsNumbers && seriesNamedLikeNumber(store)) return false;
  // Names are found afresh at every run: a statement of the loop may make a series or a
  // scalar of any name.
  for (std::size_t i = 0; i < expression.names.size(); ++i) {
    const std::string& name = expression.names[i];
    const int column = findSeries(work, name);
    if (column >= 0) {
      expression.found[i] = column;
      continue;
    }
    const int slot = findScalar(work, name);
    if (slot < 0) return false;
    expression.found[i] = -1 - slot;
  }

  state.evaluatorFirst = first;
  state.evaluatorLast = last;
  state.evaluatorDepth = 0;
  const int operatorsBefore = state.operatorCount;
  bool done = true;
  for (const CompiledStep& step : expression.steps) {
    switch (step.kind) {
      case CompiledStep::kNumber: done = pushValue(work, step.number) != 0; break;
      case CompiledStep::kLoopValue: done = pushValue(work, loopValue) != 0; break;
      case CompiledStep::kName: {
        const int found = expression.found[static_cast<std::size_t>(step.name)];
        if (found >= 0) {
          const std::string_view name(store.seriesNames[found], kNameLength);
          done = pushSeriesRows(work, name, false, false) != 0;
        } else {
          done = pushValue(work, work.scalarTable.entries[-1 - found].value) != 0;
        }
        break;
      }
      case CompiledStep::kOperator: {
        const char op[1] = {step.op};
        done = pushOperator(work, std::string_view(op, 1)) != 0;
        break;
      }
      case CompiledStep::kUnaryMinus: done = prepareUnaryMinus(work) != 0; break;
      case CompiledStep::kApply: done = applyBinaryOperator(work) != 0; break;
      case CompiledStep::kPick: done = false; break;
    }
    if (!done) {
      // Not expected after compiling; the text road then evaluates from the start.
      state.evaluatorDepth = 0;
      state.operatorCount = operatorsBefore;
      return false;
    }
  }
  state.tokenState = 1;
  return true;
}

}  // namespace tarsil
