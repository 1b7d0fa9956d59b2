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

class PanelRows;

struct RowStep {
  enum Kind : uint8_t { kNumber, kSeries, kPick, kFunction, kNegate, kOperator, kAnd, kOr };
  Kind kind = kNumber;
  char op = 0;        // kOperator: the operator token
  int code = 0;       // kFunction: rowFunctionCode
  int column = 0;     // kSeries, kPick: the series' column
  int shift = 0;      // kSeries: rows to the source (a lag < 0, a lead > 0), or periods
                      // within the individual
  bool lagged = false;  // kSeries: read through a lag or a lead (shift may still be 0)
  // kSeries: the lag or lead moves within the individual of a panel (compileRowProgram with
  // panel lags only).
  bool withinIndividual = false;
  double value = 0;   // kNumber
};

struct RowProgram {
  std::vector<RowStep> steps;
  int depth = 0;  // the most entries the program holds at once
  // What the evaluator's reading leaves behind (compileRowExpression): its token state,
  // the latest lag or lead, and the entry and column of the latest series pushed (entry -1
  // when a lag or lead read it).
  int tokenState = 0;
  bool lagApplied = false;
  int lagShift = 0;
  int partialEntry = -1;
  int partialColumn = -1;
};

// Reads `text` (NAME[label] rest) as the evaluator would with the run's current operator,
// function and level counts: true with the program when every token is one the program
// computes and the evaluator would take it without a failure. A lag or a lead in a panel work
// makes no program unless `panelLags`: then it reads the row of the same individual, and the
// program runs with the work's PanelRows.
bool compileRowProgram(const Workspace& work, const std::string& text, RowProgram& program,
                       bool panelLags = false);

// An ordinary SER's expression at `position` of `text`, read as compileRowProgram reads the
// rest: true when it is row-local (no pick; at least one series, so that its result is a
// column and not one number) and leaves one entry.
bool compileRowExpression(const Workspace& work, const std::string& text, int position,
                          RowProgram& program);

// Runs an expression program over rows first..last (0 <= first <= last < 4000) in one pass,
// block by block, leaving in the column stack what the evaluator leaves: the result in
// entry 0 over those rows (the entries above it hold the blocks' working values), depth 1,
// and the token state, lag record and partial-series marks of the evaluation. The stacks
// must be allocated. With storeColumn >= 0 each block's result is also written into that
// column of the store (writeSeriesRows) as soon as it is computed: the program must not
// read that column at other rows (readsOtherRowsOf).
void runRowExpression(const RowProgram& program, SeriesStore& store, StatementState& state,
                      int first, int last, int storeColumn = -1);

// Whether the program reads a column of the store at rows other than the one it computes:
// the column through a lag or a lead, so that writing the column row block by row block
// would change what later blocks read.
bool readsOtherRowsOf(const RowProgram& program, int column);

// The program's result at `row`, its pick reading the target at `pickRow`: true with the
// value when the result is valid there. A program compiled with panel lags runs by
// runPanelRowProgram, with the work's rows by individual for its lags and leads.
bool runRowProgram(const RowProgram& program, const SeriesStore& store, int row, int pickRow,
                   double& value);
bool runPanelRowProgram(const RowProgram& program, const SeriesStore& store, const PanelRows& panel,
                        int row, int pickRow, double& value);

}  // namespace tarsil
