// The row program of a self-referencing SER: the reading mirrors evaluateExpression,
// evaluateToken, evaluateOperator, evaluateLogical, evaluateFunctionCall, applyLagLead and
// pickObservation step by step, with the stack depth and the operator, function and level
// counts kept as the evaluator keeps them; where the evaluator would fail, or reach a token
// the program does not compute, the reading gives up.
#include "statements/row_program.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "panel_rows.h"
#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"

namespace tarsil {
namespace {

// Any position before the start or at or past the end reads as '\0', so the scanners below stop at
// the text's end without their own size checks.
char charAt(std::string_view text, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= text.size()) return '\0';
  return text[static_cast<std::size_t>(position)];
}

// Only the space character is skipped; at the end of the text charAt returns '\0', which ends the
// loop.
void skipBlanks(std::string_view text, int& position) {
  while (charAt(text, position) == ' ') ++position;
}

// Reads an expression once, left to right, and appends a postfix list of RowSteps to program_. It
// tracks the stack depth, the pending operator and function counts, the nesting level and the
// token state, so a program is produced only for text the evaluator would accept. The first false
// return abandons the whole read.
class Reader {
 public:
  // The operator count, function count and level start from the statement state, so limits already
  // used by enclosing evaluation count against this read.
  Reader(const Workspace& work, RowProgram& program, bool allowPick, bool panelLags = false)
      : work_(work), program_(program), allowPick_(allowPick), panelLags_(panelLags) {
    const StatementState& state = work.statementState;
    operators_ = state.operatorCount;
    functions_ = state.functionCount;
    level_ = state.lines.currentLineLevel;
  }

  // evaluateExpression: tokens up to a character outside the expression class.
  bool expression(const std::string& text, int position) {
    // Token state 0 means nothing has been read, 1 means an operand was just read, and 2 means an
    // operator or an opened call is waiting for its operand. Every nested group or argument starts
    // again at 0.
    tokenState_ = 0;
    if (level_ < 0 || level_ > kMaxLineLevel) return false;
    int p = position;
    std::string token;
    while (true) {
      const char c = charAt(text, p);
      // The read stops at the first character outside the expression class, with '_' still
      // accepted, and reports success. Whether exactly one entry remains is left to the callers to
      // check.
      if (!isExpressionChar(c) && c != '_') return true;
      readExpressionToken(text, p, token);
      if (!tokenStep(text, token, p)) return false;
      skipBlanks(text, p);
    }
  }

  int depth() const { return depth_; }
  int tokenState() const { return tokenState_; }

 private:
  // change is +1 for a push, 0 for a step that rewrites the top entry, and -1 for a step that
  // merges two entries. program_.depth keeps the highest depth reached.
  void emit(const RowStep& step, int change) {
    program_.steps.push_back(step);
    depth_ += change;
    program_.depth = std::max(program_.depth, depth_);
  }

  // Refusing at kEvaluatorEntries keeps every stack the runners index, including
  // runRowExpression's entries array, inside its bounds.
  bool push(const RowStep& step) {
    if (depth_ >= kEvaluatorEntries) return false;
    emit(step, 1);
    return true;
  }

  // evaluateToken.
  bool tokenStep(const std::string& text, std::string& token, int& p) {
    // firstToken_ is never reset by nested expressions, so only the very first token of the whole
    // read can become a pick.
    const bool first = firstToken_;
    firstToken_ = false;
    // A function name directly after an operand (state 1) is rejected.
    if (isFunctionName(token.c_str()) != 0) {
      if (tokenState_ == 1) return false;
      if (!functionCall(text, token, p)) return false;
      tokenState_ = 1;
      return true;
    }
    if (isLogicalOperator(token) != 0) return logical(text, token, p);
    // The series is pushed before the token state is checked, so both a full stack and an operand
    // following an operand end the read.
    if (isSeriesName(work_, token) != 0) {
      RowStep step;
      step.kind = RowStep::kSeries;
      step.column = findSeries(work_, token);
      if (!push(step)) return false;
      if (tokenState_ == 1) return false;
      // A '(' right after the series name opens a lag on the entry just pushed.
      const bool lagged = charAt(text, p) == '(';
      if (lagged && !lag(text, p)) return false;
      // For a pick, the text between the brackets is read only to find the closing ']'. Its label
      // is not stored; the step keeps the series' column.
      if (charAt(text, p) == '[') {
        // Only the statement's own pick: its first token, with no lag.
        RowStep& pushed = program_.steps.back();
        if (!allowPick_ || !first || lagged) return false;
        int q = p + 1;
        std::string label;
        readExpressionToken(text, q, label);
        skipBlanks(text, q);
        if (charAt(text, q) != ']') return false;
        // The pushed series step becomes the pick, keeping its column, so compileRowProgram can
        // find it as the program's first step.
        pushed.kind = RowStep::kPick;
        p = q + 1;
      }
      tokenState_ = 1;
      return true;
    }
    if (isNumber(token) != 0) {
      RowStep step;
      step.value = readDecimalNumber(token);
      if (!push(step) || tokenState_ == 1) return false;
      tokenState_ = 1;
      return true;
    }
    // A leading '-' is folded into the value. The scalar's value is copied into the step now, so
    // later changes to the scalar table are not seen by the program.
    if (isScalarName(work_, token) != 0) {
      std::string_view name = token;
      const bool negated = name[0] == '-';
      if (negated) name.remove_prefix(1);
      const int k = findScalar(work_, name);
      if (k < 0) return false;
      const double value = work_.scalarTable.entries[k].value;
      RowStep step;
      step.value = negated ? -value : value;
      if (!push(step) || tokenState_ == 1) return false;
      tokenState_ = 1;
      return true;
    }
    // Matrix functions, matrix names and any other non-empty token are not computed by the
    // program, so the reading gives up.
    if (isMatrixFunctionName(token.c_str()) != 0) return false;
    if (isOperatorToken(token) != 0) return binary(text, token, p);
    if (token == "(") {
      if (tokenState_ == 1 || !group(text, p)) return false;
      tokenState_ = 1;
      return true;
    }
    int slot = -1;
    // Only an empty token gets past this check. It steps one character forward so the loop in
    // expression keeps making progress.
    if (isMatrixName(work_, token, slot) != 0 || !token.empty()) return false;
    if (static_cast<std::size_t>(p) < text.size()) ++p;
    return true;
  }

  // applyLagLead on the series just pushed.
  bool lag(const std::string& text, int& p) {
    // q starts just after the '('. readLagShift reads the shift into k, and the ')' must follow
    // after optional blanks.
    int q = p + 1;
    std::string token;
    int k = 0;
    if (!readLagShift(work_, text, q, token, k)) return false;
    // A panel work's lags move within each individual: the evaluator's route does that,
    // unless the program runs with the panel's rows.
    const bool panel = k != 0 && isPanelWork(work_);
    // A nonzero shift on panel work is accepted only when the program will run with the panel's
    // rows. A zero shift never needs the individual's rows.
    if (panel && !panelLags_) return false;
    skipBlanks(text, q);
    if (charAt(text, q) != ')') return false;
    p = q + 1;
    RowStep& step = program_.steps.back();
    // The clamp keeps row + shift within int range in the runners. Any clamped source then falls
    // outside 0..kMaxObservations-1 and reads as missing. For example, shift 5 at row 10 reads row
    // 15.
    step.shift = std::clamp(k, -kMaxObservations, kMaxObservations);
    step.lagged = true;
    step.withinIndividual = panel;
    return true;
  }

  // evaluateOperator: the operator applies to the result so far and the next operand.
  bool binary(const std::string& text, const std::string& token, int& p) {
    // A '-' is unary when no operand precedes it (state 0 or 2). In "a - -b" the second '-' is
    // unary; any other operator after an operator is rejected.
    const bool unary = tokenState_ != 1 && token == "-";
    if (!unary && tokenState_ == 2) return false;
    tokenState_ = 2;
    // operators_ counts operators still waiting for their operand, including those of enclosing
    // expressions.
    if (token.size() > 2 || operators_ >= kEvaluatorEntries) return false;
    ++operators_;
    std::string operand;
    // The operand is read and compiled at once, so there is no precedence: "a+b*c" becomes a, b,
    // +, c, * and computes (a+b)*c.
    readExpressionToken(text, p, operand);
    if (!tokenStep(text, operand, p)) return false;
    if (depth_ < 1) return false;
    RowStep step;
    if (unary) {
      if (depth_ >= kEvaluatorEntries) return false;
      step.kind = RowStep::kNegate;
      emit(step, 0);
    } else {
      // A binary operator needs its left operand already on the stack and the right one just
      // pushed. It merges them into one entry.
      if (depth_ < 2) return false;
      step.kind = RowStep::kOperator;
      step.op = token[0];
      emit(step, -1);
    }
    // The count is released once the operand is consumed, so it limits only nesting, not the total
    // number of operators.
    --operators_;
    tokenState_ = 1;
    return true;
  }

  // evaluateLogical.
  bool logical(const std::string& text, const std::string& token, int& p) {
    // A logical operator needs a preceding operand. Any logical token other than "AND" compiles as
    // OR.
    if (tokenState_ != 1) return false;
    const bool isAnd = token == "AND";
    tokenState_ = 2;
    std::string operand;
    readExpressionToken(text, p, operand);
    if (!tokenStep(text, operand, p)) return false;
    if (depth_ < 2) return false;
    RowStep step;
    step.kind = isAnd ? RowStep::kAnd : RowStep::kOr;
    emit(step, -1);
    tokenState_ = 1;
    return true;
  }

  // evaluateFunctionCall for the one-argument row functions.
  bool functionCall(const std::string& text, const std::string& name, int& p) {
    // A negative code means the function has no row form, so the reading gives up. functions_
    // limits how many calls are open at once.
    const int code = rowFunctionCode(name);
    if (code < 0 || functions_ >= kPendingFunctions || functions_ < 0) return false;
    ++functions_;
    // The '(' must follow the name immediately; blanks are not skipped here.
    if (charAt(text, p) != '(') return false;
    tokenState_ = 2;
    ++p;
    if (!argument(text, p)) return false;
    if (charAt(text, p) != ')') return false;
    tokenState_ = 2;
    if (depth_ < 1) return false;
    RowStep step;
    step.kind = RowStep::kFunction;
    step.code = code;
    // The function rewrites the top entry in place, which leaves the depth unchanged.
    emit(step, 0);
    --functions_;
    return true;
  }

  // evaluateArgument: the text up to the ")" that closes the call leaves one entry.
  bool argument(const std::string& text, int& p) {
    if (level_ >= kMaxLineLevel || level_ < 0) return false;
    std::string inner;
    int count = 0;
    int q = std::max(p, 0);
    while (static_cast<std::size_t>(q) < text.size()) {
      const char c = text[static_cast<std::size_t>(q)];
      if (c == ')' && count == 0) break;
      if (c == '(') ++count;
      if (c == ')') --count;
      inner.push_back(c);
      ++q;
    }
    p = q;
    ++level_;
    const int before = depth_;
    // The argument must leave exactly one new entry. An empty argument or a list such as "1 2"
    // fails.
    if (!expression(inner, 0) || depth_ != before + 1) return false;
    --level_;
    return true;
  }

  // evaluateParenthesised.
  bool group(const std::string& text, int& p) {
    // The parenthesised text is read as its own expression one level deeper. Unlike an argument,
    // it is not required to leave exactly one entry.
    if (level_ >= kMaxLineLevel || level_ < 0) return false;
    const std::string inner = readGroupText(text, p);
    ++level_;
    if (!expression(inner, 0)) return false;
    --level_;
    return true;
  }

  const Workspace& work_;
  RowProgram& program_;
  bool allowPick_ = false;
  bool panelLags_ = false;
  // These counters are kept as the evaluator keeps them. depth_ is the current stack depth of the
  // compiled steps.
  int depth_ = 0;
  int operators_ = 0;
  int functions_ = 0;
  int level_ = 0;
  int tokenState_ = 0;
  bool firstToken_ = true;
};

}  // namespace

// The pick is allowed here, and lags may use the panel's rows when panelLags is set. On a false
// return, program may still hold the steps read so far.
bool compileRowProgram(const Workspace& work, const std::string& text, RowProgram& program,
                       bool panelLags) {
  program = RowProgram{};
  // When the statement state does not allow series names, no program is compiled.
  if (work.statementState.seriesNamesAllowed == 0) return false;
  Reader reader(work, program, true, panelLags);
  if (!reader.expression(text, 0) || reader.depth() < 1) return false;
  // The result is the top entry: the program must start with the pick it reads each row.
  return !program.steps.empty() && program.steps.front().kind == RowStep::kPick;
}

// Compiles an expression from position onward with no pick allowed; it must leave exactly one
// entry. It then replays the steps to record the facts runRowExpression copies into the statement
// state. The result is true only when some series appears; a constant-only expression clears the
// program and returns false.
bool compileRowExpression(const Workspace& work, const std::string& text, int position,
                          RowProgram& program) {
  program = RowProgram{};
  if (work.statementState.seriesNamesAllowed == 0) return false;
  Reader reader(work, program, false);
  if (!reader.expression(text, position) || reader.depth() != 1) {
    program = RowProgram{};
    return false;
  }
  program.tokenState = reader.tokenState();
  bool series = false;
  int depth = 0;
  // The replay tracks depth as the steps do. The last series wins: for "x(1)+y", x sets the lag
  // facts and partialEntry -1, then y sets partialEntry 1 and partialColumn to y's column.
  for (const RowStep& step : program.steps) {
    switch (step.kind) {
      case RowStep::kSeries:
        // A negative column means the series lookup found no column, so the program is dropped.
        if (step.column < 0) {
          program = RowProgram{};
          return false;
        }
        series = true;
        program.partialEntry = step.lagged ? -1 : depth;
        program.partialColumn = step.column;
        if (step.lagged) {
          program.lagApplied = true;
          program.lagShift = step.shift;
        }
        ++depth;
        break;
      case RowStep::kNumber: ++depth; break;
      // Picks cannot be compiled here because allowPick is false; one is still treated as a
      // failure.
      case RowStep::kPick: program = RowProgram{}; return false;
      case RowStep::kFunction: case RowStep::kNegate: break;
      case RowStep::kOperator: case RowStep::kAnd: case RowStep::kOr: --depth; break;
    }
  }
  if (!series) program = RowProgram{};
  return series;
}

namespace {

// Rows per block of runRowExpression: the block's entries, and the lines of the series store
// that it reads and writes, stay in the first-level cache while the program's steps run over
// them.
constexpr int kBlockRows = 64;

// Numbers, and functions or operators applied only to numbers, stay as one uniform value. Rows are
// written only when the entry meets a per-row entry.
struct BlockEntry {
  bool uniform = false;  // one number, valid, not written into the rows
  double value = 0.0;
};

// A uniform entry written into the block's rows, valid, as materializeEntry writes it.
void writeUniform(BlockEntry& entry, double* values, int8_t* valid, int begin, int end) {
  // An entry already holding rows is left alone. Once written, the entry is no longer uniform, so
  // repeated calls do nothing.
  if (!entry.uniform) return;
  for (int r = begin; r <= end; ++r) {
    values[r] = entry.value;
    valid[r] = 1;
  }
  entry.uniform = false;
}

// Rows begin..end of an entry without a source row: missing, with the value 0, as the push
// and the shift leave them.
void writeMissing(double* values, int8_t* valid, int begin, int end) {
  // An empty range, with end before begin, writes nothing. Callers rely on this when the block has
  // no rows before or after the source range.
  for (int r = begin; r <= end; ++r) {
    values[r] = 0.0;
    valid[r] = 0;
  }
}

// left[r] = op(left[r], the series' row r + shift) over begin..end, the flags ANDed, as the
// operator computes with the series pushed and shifted (a row without a source row reads 0,
// missing); with a target, each row's result is also stored in its column.
template <bool kStore, typename Op>
void operateWithSeriesRowsAs(Op f, const double (*from)[kMaxSeries],
                             const int32_t (*present)[kMaxSeries], int j, int move,
                             double* left, int8_t* valid, int begin, int end,
                             double (*target)[kMaxSeries], int32_t (*targetPresent)[kMaxSeries],
                             int column) {
  // Rows whose source row r + move lies in 0..kMaxObservations-1. With move -2 and rows 0..63,
  // rows 0 and 1 read 0 and are missing, and rows 2..63 read rows 0..61.
  const int firstInside = std::max(begin, -move);
  const int lastInside = std::min(end, kMaxObservations - 1 - move);
  auto row = [&](int r, double right, bool rightValid) {
    const double value = f(left[r], right);
    // The flag is the row's left validity ANDed with the series row's presence.
    const int8_t both = static_cast<int8_t>((valid[r] != 0) & rightValid);
    left[r] = value;
    valid[r] = both;
    if constexpr (kStore) writeSeriesRow(target, targetPresent, r, column, value, both != 0);
  };
  int r = begin;
  // Three loops cover the rows before the source range, the rows inside it, and the rows after it.
  // This keeps the bounds test out of the middle loop.
  for (; r <= end && r < firstInside; ++r) row(r, 0.0, false);
  for (; r <= lastInside; ++r) row(r, from[r + move][j], present[r + move][j] != 0);
  for (; r <= end; ++r) row(r, 0.0, false);
}

void operateWithSeriesRows(char op, const double (*from)[kMaxSeries],
                           const int32_t (*present)[kMaxSeries], int j, int move, double* left,
                           int8_t* valid, int begin, int end, double (*target)[kMaxSeries],
                           int32_t (*targetPresent)[kMaxSeries], int column) {
  // withOperator hands in the functor for op. Choosing the store or no-store form here keeps a
  // per-row branch out of the loop.
  withOperator(op, [&](auto f) {
    if (target != nullptr) {
      operateWithSeriesRowsAs<true>(f, from, present, j, move, left, valid, begin, end, target,
                                    targetPresent, column);
    } else {
      operateWithSeriesRowsAs<false>(f, from, present, j, move, left, valid, begin, end,
                                     nullptr, nullptr, column);
    }
  });
}

}  // namespace

// Runs the program over rows first..last in blocks of kBlockRows. Each stack entry uses the
// evaluator's cells, indexed by absolute row. The result goes into storeColumn when that is
// non-negative. The statement state is then left as the evaluator leaves it, with one non-uniform
// entry.
void runRowExpression(const RowProgram& program, SeriesStore& store, StatementState& state,
                      int first, int last, int storeColumn) {
  if (storeColumn >= 0) noteSeriesWritten(store, storeColumn);
  double* const stackValues = state.evaluatorValues.data();
  int8_t* const stackValid = state.evaluatorValidity.data();
  const double(*from)[kMaxSeries] = store.values;
  const int32_t(*present)[kMaxSeries] = store.presence;
  double(*target)[kMaxSeries] = store.values;
  int32_t(*targetPresent)[kMaxSeries] = store.presence;
  BlockEntry entries[kEvaluatorEntries];
  const std::size_t count = program.steps.size();
  // The last block is cut at last. For first 0 and last 99 the blocks are 0..63 and 64..99.
  for (int begin = first; begin <= last; begin += kBlockRows) {
    const int end = std::min(last, begin + kBlockRows - 1);
    // Stack entries are reused from the bottom in each block, and their uniform flags are reset as
    // they are pushed.
    int top = -1;
    bool stored = false;
    for (std::size_t i = 0; i < count; ++i) {
      const RowStep& step = program.steps[i];
      if (step.kind == RowStep::kSeries && i + 1 < count &&
          program.steps[i + 1].kind == RowStep::kFunction) {
        // A function of a series: each row's value read and the function applied in one loop,
        // so that the reads of the store overlap the function's work.
        ++top;
        entries[top].uniform = false;
        double* values = stackValues + evaluatorCell(0, top);
        int8_t* valid = stackValid + evaluatorCell(0, top);
        const int code = program.steps[i + 1].code;
        const int move = step.shift;
        // Here the source range is clamped to the block. The rows before it, through beforeEnd,
        // and the rows after lastInside take the function of a missing 0.
        const int firstInside = std::max(begin, -move);
        const int lastInside = std::min(end, kMaxObservations - 1 - move);
        // Rows without a source row take the function of the missing value 0.
        const int beforeEnd = std::min(end, firstInside - 1);
        writeMissing(values, valid, begin, beforeEnd);
        applyRowFunctionRows(code, values, begin, beforeEnd);
        int r = std::max(begin, firstInside);
        if (r <= lastInside) {
          // The store is read down the column with stride kMaxSeries, starting at the first source
          // row. This fills values and flags for r..lastInside.
          readRowFunctionRows(code, &from[r + move][step.column], &present[r + move][step.column],
                              kMaxSeries, values, valid, r, lastInside);
          r = lastInside + 1;
        }
        writeMissing(values, valid, r, end);
        applyRowFunctionRows(code, values, r, end);
        // The function step was handled here, so it is skipped.
        ++i;
        continue;
      }
      if (step.kind == RowStep::kSeries && i + 1 < count &&
          program.steps[i + 1].kind == RowStep::kOperator) {
        // A series as an operator's right operand: each row read and the operator applied in
        // one loop, the series' own entry left unwritten (nothing reads it). When that
        // operator ends the program its rows are the result, stored in the same loop.
        const int a = top;
        double* left = stackValues + evaluatorCell(0, a);
        int8_t* valid = stackValid + evaluatorCell(0, a);
        // The left entry may still be uniform; its rows must hold values before they are combined
        // row by row.
        writeUniform(entries[a], left, valid, begin, end);
        // Storing happens only when this operator is the program's last step. Its left entry is
        // then the final result, so the closing copy is skipped.
        const bool storing = storeColumn >= 0 && i + 2 == count;
        operateWithSeriesRows(program.steps[i + 1].op, from, present, step.column, step.shift,
                              left, valid, begin, end, storing ? target : nullptr,
                              storing ? targetPresent : nullptr, storeColumn);
        if (storing) stored = true;
        ++i;
        continue;
      }
      switch (step.kind) {
        case RowStep::kNumber:
          ++top;
          // A number stays uniform and valid until an operation needs its rows.
          entries[top] = {true, step.value};
          break;
        case RowStep::kSeries:
        case RowStep::kPick: {
          // As the push and the shift read the store: rows without a source row are
          // missing, with the value 0.
          ++top;
          entries[top].uniform = false;
          double* values = stackValues + evaluatorCell(0, top);
          int8_t* valid = stackValid + evaluatorCell(0, top);
          const int j = step.column;
          const int move = step.shift;
          // Unlike the fused paths, the source range is not clamped to the block here. The max and
          // min below do that instead.
          const int firstInside = -move;
          const int lastInside = kMaxObservations - 1 - move;
          const int beforeEnd = std::min(end, firstInside - 1);
          writeMissing(values, valid, begin, beforeEnd);
          int r = std::max(begin, firstInside);
          for (; r <= end && r <= lastInside; ++r) {
            values[r] = from[r + move][j];
            valid[r] = present[r + move][j] != 0 ? 1 : 0;
          }
          writeMissing(values, valid, r, end);
          break;
        }
        // A uniform entry is computed once. Otherwise the function runs over the block's rows, and
        // their validity is left unchanged.
        case RowStep::kFunction:
          if (entries[top].uniform) {
            entries[top].value = rowFunctionValue(step.code, entries[top].value);
          } else {
            applyRowFunctionRows(step.code, stackValues + evaluatorCell(0, top), begin, end);
          }
          break;
        case RowStep::kNegate:
          if (entries[top].uniform) {
            // Negation is computed as 0 minus the value through the same operator code, in both
            // the uniform and the per-row case.
            entries[top].value = operatorTokenValue('-', 0.0, entries[top].value);
          } else {
            double* values = stackValues + evaluatorCell(0, top);
            withOperator('-', [&](auto f) {
              for (int r = begin; r <= end; ++r) values[r] = f(0.0, values[r]);
            });
          }
          break;
        case RowStep::kOperator: {
          const int a = top - 1;
          const int b = top;
          double* left = stackValues + evaluatorCell(0, a);
          int8_t* valid = stackValid + evaluatorCell(0, a);
          // Two uniform operands stay uniform. With a uniform right operand, the left rows keep
          // their validity, because a uniform entry is always valid.
          if (entries[a].uniform && entries[b].uniform) {
            entries[a].value = operatorTokenValue(step.op, entries[a].value, entries[b].value);
          } else if (entries[b].uniform) {
            const double right = entries[b].value;
            withOperator(step.op, [&](auto f) {
              for (int r = begin; r <= end; ++r) left[r] = f(left[r], right);
            });
          } else {
            // A uniform left operand facing per-row values is written out first. Row validity is
            // then the AND of both flags.
            writeUniform(entries[a], left, valid, begin, end);
            const double* right = stackValues + evaluatorCell(0, b);
            const int8_t* rightValid = stackValid + evaluatorCell(0, b);
            withOperator(step.op, [&](auto f) {
              for (int r = begin; r <= end; ++r) {
                left[r] = f(left[r], right[r]);
                valid[r] = valid[r] != 0 && rightValid[r] != 0 ? 1 : 0;
              }
            });
          }
          // The right entry's cells are left as they are; only top moves down.
          --top;
          break;
        }
        case RowStep::kAnd:
        case RowStep::kOr: {
          const bool isAnd = step.kind == RowStep::kAnd;
          const int a = top - 1;
          const int b = top;
          // A value above 0 counts as true, and the result is 1.0 or 0.0. Two uniform operands
          // stay uniform; otherwise both sides are written out first.
          if (entries[a].uniform && entries[b].uniform) {
            const bool left = entries[a].value > 0.0;
            const bool right = entries[b].value > 0.0;
            entries[a].value = (isAnd ? left && right : left || right) ? 1.0 : 0.0;
          } else {
            double* left = stackValues + evaluatorCell(0, a);
            int8_t* valid = stackValid + evaluatorCell(0, a);
            double* right = stackValues + evaluatorCell(0, b);
            int8_t* rightValid = stackValid + evaluatorCell(0, b);
            writeUniform(entries[a], left, valid, begin, end);
            writeUniform(entries[b], right, rightValid, begin, end);
            for (int r = begin; r <= end; ++r) {
              const bool l = left[r] > 0.0;
              const bool rr = right[r] > 0.0;
              left[r] = (isAnd ? l && rr : l || rr) ? 1.0 : 0.0;
              valid[r] = valid[r] != 0 && rightValid[r] != 0 ? 1 : 0;
            }
          }
          --top;
          break;
        }
      }
    }
    // The final entry 0 is written out if it is still uniform, then copied into the stored column
    // for the block's rows.
    if (storeColumn >= 0 && !stored) {
      double* values = stackValues + evaluatorCell(0, 0);
      int8_t* valid = stackValid + evaluatorCell(0, 0);
      writeUniform(entries[0], values, valid, begin, end);
      writeSeriesRows(store, storeColumn, values, valid, begin, end);
    }
  }
  // The state records the row range and a single non-uniform entry. The lag facts are set only
  // when the program applied a lag; otherwise the earlier lag state is kept.
  state.evaluatorFirst = first;
  state.evaluatorLast = last;
  state.evaluatorDepth = 1;
  state.entryUniform[0] = 0;
  state.tokenState = program.tokenState;
  if (program.lagApplied) {
    state.lagApplied = 1;
    state.lagShift = program.lagShift;
  }
  state.partialSeriesEntry = program.partialEntry;
  state.partialSeriesColumn = program.partialColumn;
}

// True when the program reads column at a row other than its own, through a nonzero shift or the
// pick. A zero-shift read of column sees only the current row.
bool readsOtherRowsOf(const RowProgram& program, int column) {
  return std::any_of(program.steps.begin(), program.steps.end(), [column](const RowStep& step) {
    return step.column == column && ((step.kind == RowStep::kSeries && step.shift != 0) ||
                                     step.kind == RowStep::kPick);
  });
}

// Computes one row's value on a local stack. The pick always reads pickRow, which is used as an
// index unchecked and must lie within the store. The return value is the result's validity; value
// is written even when that is false.
bool runRowProgram(const RowProgram& program, const SeriesStore& store, int row, int pickRow,
                   double& value) {
  double values[kEvaluatorEntries];
  bool valid[kEvaluatorEntries];
  int top = -1;
  for (const RowStep& step : program.steps) {
    switch (step.kind) {
      case RowStep::kNumber:
        ++top;
        values[top] = step.value;
        valid[top] = true;
        break;
      case RowStep::kSeries: {
        ++top;
        // A source row outside the store reads 0, missing. For example, row 3 with shift -5 gives
        // source -2.
        const int source = row + step.shift;
        const bool inside = source >= 0 && source < kMaxObservations;
        values[top] = inside ? store.values[source][step.column] : 0.0;
        valid[top] = inside && store.presence[source][step.column] != 0;
        break;
      }
      case RowStep::kPick:
        ++top;
        values[top] = store.values[pickRow][step.column];
        valid[top] = store.presence[pickRow][step.column] != 0;
        break;
      case RowStep::kFunction:
        // A function or negation changes only the value; the entry's validity stays as it was.
        values[top] = rowFunctionValue(step.code, values[top]);
        break;
      case RowStep::kNegate:
        values[top] = operatorTokenValue('-', 0.0, values[top]);
        break;
      case RowStep::kOperator:
        // Operators merge the top two entries, and the validity is the AND of both.
        values[top - 1] = operatorTokenValue(step.op, values[top - 1], values[top]);
        valid[top - 1] = valid[top - 1] && valid[top];
        --top;
        break;
      case RowStep::kAnd:
      case RowStep::kOr: {
        const bool left = values[top - 1] > 0.0;
        const bool right = values[top] > 0.0;
        const bool both = step.kind == RowStep::kAnd ? left && right : left || right;
        values[top - 1] = both ? 1.0 : 0.0;
        valid[top - 1] = valid[top - 1] && valid[top];
        --top;
        break;
      }
    }
  }
  // The top entry is the result. compileRowProgram accepts only programs that leave at least one
  // entry.
  value = values[top];
  return valid[top];
}

// runRowProgram's steps with the lags of a panel read within each individual; kept apart, so
// that the dated recursion's rows keep their own code.
bool runPanelRowProgram(const RowProgram& program, const SeriesStore& store, const PanelRows& panel,
                        int row, int pickRow, double& value) {
  double values[kEvaluatorEntries];
  bool valid[kEvaluatorEntries];
  int top = -1;
  for (const RowStep& step : program.steps) {
    switch (step.kind) {
      case RowStep::kNumber:
        ++top;
        values[top] = step.value;
        valid[top] = true;
        break;
      case RowStep::kSeries: {
        ++top;
        // withinIndividual is set only for a nonzero shift on panel work. Every other series read
        // uses plain row arithmetic, as in runRowProgram.
        if (step.withinIndividual) {
          // The same individual's row, as the evaluator's lag reads it: none, missing, 0.
          const int source = panel.source(row, step.shift);
          values[top] = source >= 0 ? store.values[source][step.column] : 0.0;
          valid[top] = source >= 0 && store.presence[source][step.column] != 0;
          break;
        }
        const int source = row + step.shift;
        const bool inside = source >= 0 && source < kMaxObservations;
        values[top] = inside ? store.values[source][step.column] : 0.0;
        valid[top] = inside && store.presence[source][step.column] != 0;
        break;
      }
      // The pick reads pickRow directly, with no panel mapping.
      case RowStep::kPick:
        ++top;
        values[top] = store.values[pickRow][step.column];
        valid[top] = store.presence[pickRow][step.column] != 0;
        break;
      case RowStep::kFunction:
        values[top] = rowFunctionValue(step.code, values[top]);
        break;
      case RowStep::kNegate:
        values[top] = operatorTokenValue('-', 0.0, values[top]);
        break;
      case RowStep::kOperator:
        values[top - 1] = operatorTokenValue(step.op, values[top - 1], values[top]);
        valid[top - 1] = valid[top - 1] && valid[top];
        --top;
        break;
      case RowStep::kAnd:
      case RowStep::kOr: {
        const bool left = values[top - 1] > 0.0;
        const bool right = values[top] > 0.0;
        const bool both = step.kind == RowStep::kAnd ? left && right : left || right;
        values[top - 1] = both ? 1.0 : 0.0;
        valid[top - 1] = valid[top - 1] && valid[top];
        --top;
        break;
      }
    }
  }
  // Here too the value is written even when the returned validity is false.
  value = values[top];
  return valid[top];
}

}  // namespace tarsil
