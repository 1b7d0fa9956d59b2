// A self-referencing SER's expression compiled once and then computed one row at a time.
//
// The expression of the generated observation statement, NAME[label] followed by the rest,
// is read exactly as the evaluator reads it (same tokens, same checks, same order of
// operations) into a short program over a stack of (value, valid) pairs: the picked
// observation of the target, numbers, scalars, series with their lags and leads, operators,
// AND/OR and the row functions, each computed with the evaluator's own arithmetic. Anything
// else, and anything the evaluator would refuse, makes no program: such a statement keeps
// the evaluator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workspace.h"

namespace tarsil {

struct RowStep {
  enum Kind : uint8_t { kNumber, kSeries, kPick, kFunction, kNegate, kOperator, kAnd, kOr };
  Kind kind = kNumber;
  char op = 0;        // kOperator: the operator token
  int code = 0;       // kFunction: rowFunctionCode
  int column = 0;     // kSeries, kPick: the series' column
  int shift = 0;      // kSeries: rows to the source (a lag < 0, a lead > 0)
  double value = 0;   // kNumber
};

struct RowProgram {
  std::vector<RowStep> steps;
  int depth = 0;  // the most entries the program holds at once
};

// Reads `text` (NAME[label] rest) as the evaluator would with the run's current operator,
// function and level counts: true with the program when every token is one the program
// computes and the evaluator would take it without a failure.
bool compileRowProgram(const Workspace& work, const std::string& text, RowProgram& program);

// The program's result at `row`, its pick reading the target at `pickRow`: true with the
// value when the result is valid there.
bool runRowProgram(const RowProgram& program, const SeriesStore& store, int row, int pickRow,
                   double& value);

}  // namespace tarsil
