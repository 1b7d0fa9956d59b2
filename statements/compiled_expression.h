// An expression of a loop body read once: the evaluator's own steps (pushes, operators, the
// unary minus) recorded in the order the evaluator takes them for the text, so that running
// them leaves the column stack exactly as evaluating the text would. Only numbers, the loop
// value, series and scalar names, operators, parenthesised groups and observation picks whose
// label is the loop value or a number are compiled; anything else (functions, lags, other
// picks, matrices, AND/OR, any text the evaluator would refuse) is left to the text. Picks are
// taken only by a loop statement's scalar plan (scalar_plan.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services.h"

namespace tarsil {

// Stands in a statement line for the loop value's text while the line is read once.
inline constexpr char kLoopValueMark = '\x01';

struct CompiledStep {
  enum Kind : uint8_t { kNumber, kLoopValue, kName, kOperator, kUnaryMinus, kApply, kPick };
  Kind kind = kNumber;
  char op = '\0';      // kOperator
  int name = -1;       // kName, kPick: index into CompiledExpression::names
  int label = -1;      // kPick: index into CompiledExpression::labels; -1 the loop value
  double number = 0;   // kNumber
};

struct CompiledExpression {
  std::vector<CompiledStep> steps;
  std::vector<std::string> names;  // as written; found by findSeries and findScalar
  std::vector<std::string> labels;  // the numbers written as pick labels
  bool readsNumbers = false;  // a number or the loop value: no series may bear its text
  bool picks = false;         // an observation pick (kPick)
  bool readsLoopValue = false;
  // Per run: where each name was found (series column, else -1 - scalar slot).
  std::vector<int> found;
};

// Compiles the expression of `text` from `start` to its end; false when it holds anything
// that only the text road reads.
bool compileExpression(std::string_view text, std::size_t start, CompiledExpression& out);

// Evaluates the compiled expression over first..last with the loop value `loopValue` (the
// value as the evaluator reads it back from its text). false, with nothing changed, when a
// name is neither a series nor a scalar, the expression picks an observation, or anything else
// means the text must be read.
bool runCompiledExpression(Workspace& work, CompiledExpression& expression, double loopValue,
                           int first, int last);

}  // namespace tarsil
