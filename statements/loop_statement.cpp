// The statements of a loop body read once per loop: the template line normalised, classified
// and its target checked up to the loop value's text, its expression compiled where it can
// be; each pass runs it by its scalar plan, by its compiled steps, or with the value's text
// put in its line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"
#include "statements/interpreter_internal.h"

namespace tarsil {
using namespace interpreter;

namespace {

void splitAtMarks(std::string_view text, std::vector<std::string>& pieces) {
  pieces.clear();
  std::size_t from = 0;
  for (std::size_t mark = text.find(kLoopValueMark); mark != std::string_view::npos;
       mark = text.find(kLoopValueMark, from)) {
    pieces.emplace_back(text.substr(from, mark - from));
    from = mark + 1;
  }
  pieces.emplace_back(text.substr(from));
}

void joinWithValue(const std::vector<std::string>& pieces, std::string_view value,
                   std::string& text) {
  text = pieces[0];
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    text.append(value);
    text.append(pieces[i]);
  }
}

// Reads the template line as executeStatement and runAssignment read a handed-in line, up
// to the precedence parentheses; the line then only waits for the loop value's text. Any
// line that would be refused, that is not SER, ESC or OBS, or whose target, verb or
// observation text holds the value, stays on the text road (state -1).
void prepareLoopStatement(LoopStatement& statement, std::string_view templateText) {
  statement.state = -1;
  StatementSource source;
  source.handedIn = 1;
  source.handedInText = templateText;
  std::string line;
  takeLine(source, line);
  // The value's text is never shorter than its mark: a line longer than 2 characters with
  // the mark is so with the value too.
  if (line.size() <= 2) return;
  if (!countsBalance(line, '(', ')') || !countsBalance(line, '[', ']')) return;
  rewriteOperators(line);
  upperCaseLetters(line);
  std::size_t pos = 0;
  std::string verb;
  int kind = readVerb(line, pos, verb);
  if (kind != kStatementSer && kind != kStatementEsc && kind != kStatementObs) return;
  char padded[16];
  std::string observationText;
  if (!readAssignmentTarget(line, pos, kind, padded, observationText)) return;
  if (kind == kStatementFictic) return;
  skipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '=') return;
  ++pos;
  skipBlanks(line, pos);
  if (isBlankRest(line, pos)) return;
  // Before the expression the value may stand only in an observation text, which then
  // holds its text as the line does.
  const auto marks = [](std::string_view text) {
    return std::count(text.begin(), text.end(), kLoopValueMark);
  };
  const auto marksBefore = marks(std::string_view(line).substr(0, pos));
  if (marksBefore != marks(observationText)) return;
  addPrecedenceParentheses(line, pos, line.size());
  if (kind == kStatementSer && line[pos] == '{') return;

  splitAtMarks(line, statement.pieces);
  splitAtMarks(observationText, statement.observationPieces);
  statement.kind = kind;
  std::memcpy(statement.target, padded, sizeof padded);
  statement.expressionStart = pos;
  statement.marksBeforeExpression = static_cast<std::size_t>(marksBefore);
  statement.compiled = compileExpression(line, pos, statement.expression);
  if (kind == kStatementObs) {
    const std::size_t parts = statement.observationPieces.size();
    statement.observation =
        parts == 1 ? PlanObservation::kFixed
        : parts == 2 && statement.observationPieces[0].empty() &&
                statement.observationPieces[1].empty()
            ? PlanObservation::kLoopValue
            : PlanObservation::kOther;
  }
  statement.state = 1;
}

}  // namespace

int executeLoopStatement(Workspace& work, LoopStatement& statement, std::string_view templateText,
                         LoopLineText& text, const LoopValue& value, WindowHandle owner,
                         int& first, int& last) {
  StatementState& state = work.statementState;
  statement.byPlan = false;
  if (state.plainRoadOnly != 0) return executeHandedIn(work, text.line(), owner, first, last);
  if (statement.state == 0) prepareLoopStatement(statement, templateText);
  if (statement.state < 0 || (statement.pieces.size() > 1 && !value.plain)) {
    return executeHandedIn(work, text.line(), owner, first, last);
  }
  // A statement run by its plan shows nothing: the flow's hourglass for its line stays.
  if (runScalarPlan(work, statement, value, first, last)) {
    statement.byPlan = true;
    return 1;
  }
  // What executeHandedIn and executeStatement set before reading the line.
  resetEvaluatorState(state);
  std::memcpy(targetFieldOf(state, statement.kind), statement.target, sizeof statement.target);
  beforeTextStatement(work);
  setCursor(CursorShape::kHourglass);

  const std::string_view valueText = text.valueText();
  joinWithValue(statement.pieces, valueText, state.lines.levels[0]);
  joinWithValue(statement.observationPieces, valueText, statement.observationText);
  CompiledRest compiled;
  if (statement.compiled) {
    compiled.expression = &statement.expression;
    compiled.loopValue = value.read;
  }
  // Each value written before the expression moves it by the length of its text.
  std::size_t pos = statement.expressionStart;
  if (statement.marksBeforeExpression > 0) {
    pos += statement.marksBeforeExpression * (valueText.size() - 1);
  }
  return storeAssignment(work, state.lines, pos, owner, first, last, statement.kind,
                         statement.observationText, compiled);
}

void writeLoopStatementLine(Workspace& work, const LoopStatement& statement,
                            std::string_view valueText) {
  if (statement.pieces.empty()) return;
  joinWithValue(statement.pieces, valueText, work.statementState.lines.levels[0]);
}

}  // namespace tarsil