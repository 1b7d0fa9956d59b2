// The statement interpreter: one statement line taken, normalised, classified by its verb
// and handed to the service that carries it out; flow-control blocks; the self-referencing
// series assignment and the dummy series.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services.h"
#include "statements/compiled_expression.h"
#include "statements/scalar_plan.h"

namespace tarsil {

// The scalars through which flow control compares the two sides of a condition.
inline constexpr std::string_view kConditionLeftName = "_TMP01";
inline constexpr std::string_view kConditionRightName = "_TMP02";

// Where a statement comes from and where the run stands.
struct StatementSource {
  int handedIn = 0;              // 0: the next line of runText; else handedInText
  std::string_view runText;      // the run's text (the selection)
  std::size_t* position = nullptr;  // the run's position in runText, moved past the statement
  std::size_t end = 0;           // the first character after the selection
  std::string_view handedInText;
};

// Which condition scalars flow control made in the current top-level block (only those are
// removed when the block ends).
struct ConditionScalarsMade {
  bool left = false;
  bool right = false;
};

// The StatementKind of a verb; `next` is the character after the verb and its blanks (SER
// and MAT take their codes only when it is not "("). 0 for a word outside the table.
int statementKindOfVerb(std::string_view verb, char next);

// Interprets one statement: 1 done (or a statement that does nothing), 0 failed after its
// message. first/last are the sample of the statement (MUEST moves them); kind receives the
// StatementKind.
int executeStatement(Workspace& work, const StatementSource& source, WindowHandle owner,
                     int& first, int& last, int& kind);

// Runs one statement text as a handed-in statement over first..last (flow control's road).
int executeHandedIn(Workspace& work, std::string_view text, WindowHandle owner, int& first,
                    int& last);

// A statement of a loop body read once per loop: normalised, classified and its target
// checked, with the parentheses of precedence inserted and its expression compiled where it
// can be. The loop value's text goes between its pieces.
struct LoopStatement {
  int state = 0;  // 0 not read yet, 1 read, -1 read from its text at every pass
  std::vector<std::string> pieces;  // the normalised line around the loop value's places
  int kind = 0;
  char target[16] = {};
  std::vector<std::string> observationPieces;  // OBS: its observation text, cut the same way
  std::string observationText;                 // this pass's observation text
  std::size_t expressionStart = 0;        // in the line with one character per value
  std::size_t marksBeforeExpression = 0;  // values written in the observation text
  bool compiled = false;
  CompiledExpression expression;
  PlanObservation observation = PlanObservation::kNone;
  ScalarPlan plan;
  bool byPlan = false;  // the last run was by the plan: the level buffer does not hold it
};

// A body line of one pass as text: written only when a statement is read from its text.
class LoopLineText {
 public:
  // The line with the loop value's text wherever kLoopValueMark stands in its template.
  virtual std::string_view line() = 0;
  virtual std::string_view valueText() = 0;

 protected:
  ~LoopLineText() = default;
};

// Runs a statement of a loop body. templateText is its line with kLoopValueMark wherever the
// loop value stands; value is the loop value as the evaluator reads its text. The first call
// reads the line; a line that must be read from its text (and every line while plainRoadOnly
// is set) runs as executeHandedIn(text.line()).
int executeLoopStatement(Workspace& work, LoopStatement& statement, std::string_view templateText,
                         LoopLineText& text, const LoopValue& value, WindowHandle owner,
                         int& first, int& last);

// Writes into the level buffer the line of a statement last run by its plan, with the loop
// value's text, as running it from its text leaves the buffer.
void writeLoopStatementLine(Workspace& work, const LoopStatement& statement,
                            std::string_view valueText);

// Wraps every run of multiplicative operands that follows an additive operator in
// parentheses, between start and end (exclusive) of line; returns the new end.
std::size_t addPrecedenceParentheses(std::string& line, std::size_t start, std::size_t end);

// Runs the flow-control block whose header is `header` (normalised, upper case) and whose
// lines follow in blockText. consumed receives the offset in blockText just after the
// block's end line. 1 done, 0 failed after its message.
int runControlBlock(Workspace& work, std::string_view header, std::string_view blockText,
                    std::size_t& consumed, WindowHandle owner, int first, int last,
                    ConditionScalarsMade& made);

// The self-referencing form SER X = X(-k) ...: 0 when the expression at `position` of the
// current level does not have that form; 1 done; -1 failed after its message.
int runObsAssignment(Workspace& work, std::size_t position, WindowHandle owner,
                     StatementLines& lines, int first, int last);

// SER FICTIC: one indicator series per distinct whole value of the series seriesTargetName.
// 1 done, 0 failed after its message (the dummies made stay).
int makeDummySeries(Workspace& work, WindowHandle owner, int first, int last);

// Shows a refusal under "Proceso cancelado" with the information icon.
void showCancelled(WindowHandle owner, std::string_view text);

// Writes a number as the shortest fixed-notation text that reads back as the same double.
std::string formatRoundTrip(double value);

}  // namespace tarsil
