// Scalar plans of loop statements: the names found once, each pass computed on the
// evaluator's one-number entries and stored as storeScalarResult and storeObservation store.
#include "statements/scalar_plan.h"

#include <cstring>

#include "platform/message_box.h"
#include "statements/expression_evaluator.h"
#include "statements/interpreter_internal.h"
#include "statements/statement_interpreter.h"

namespace tarsil {
namespace {

// True when some series name could be the text of a number: the evaluator then looks a
// number's text up among the series first.
bool seriesNamedLikeNumber(const SeriesStore& store) {
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j) {
    const char c = store.seriesNames[j][0];
    if ((c >= '0' && c <= '9') || c == '.') return true;
  }
  return false;
}

// Finds what the plan reads and stores, as the evaluator and the stores would find them
// now: usable only when every operand is one number and the target takes the value.
void findPlaces(const Workspace& work, ScalarPlan& plan, const CompiledExpression& expression,
                int kind, std::string_view target, PlanObservation observation,
                std::string_view observationText, int first, int last) {
  const StatementState& state = work.statementState;
  plan.foundAt = state.textStatements;
  plan.first = first;
  plan.last = last;
  plan.usable = false;
  if (expression.readsNumbers && seriesNamedLikeNumber(work.seriesStore)) return;
  plan.places.assign(expression.names.size(), -1);
  for (const CompiledStep& step : expression.steps) {
    if (step.kind != CompiledStep::kName && step.kind != CompiledStep::kPick) continue;
    const std::string& name = expression.names[static_cast<std::size_t>(step.name)];
    const int column = findSeries(work, name);
    if (step.kind == CompiledStep::kPick) {
      if (column < 0) return;
      plan.places[static_cast<std::size_t>(step.name)] = column;
      continue;
    }
    // A series operand is a column, not one number.
    if (column >= 0) return;
    const int slot = findScalar(work, name);
    if (slot < 0) return;
    plan.places[static_cast<std::size_t>(step.name)] = slot;
  }
  // A fixed label's row, when its text finds one (a label that only names a scalar is
  // found by the scalar's value at each pass: the text road's).
  plan.labelRows.assign(expression.labels.size(), -1);
  for (std::size_t i = 0; i < expression.labels.size(); ++i) {
    const int row = findLabelledRow(work, expression.labels[i], first, last);
    if (row < 0) return;
    plan.labelRows[i] = row;
  }
  if (kind == kStatementEsc) {
    if (findSeries(work, target) >= 0 || findMatrix(work, target) >= 0) return;
    plan.target = findScalar(work, target);
    if (plan.target < 0) return;  // a new scalar: the text road adds it
  } else {
    if (findMatrix(work, target) >= 0 || findScalar(work, target) >= 0) return;
    plan.target = findSeries(work, target);
    if (plan.target < 0) return;
    if (observation == PlanObservation::kFixed) {
      plan.observationRow = findLabelledRow(work, observationText, first, last);
      if (plan.observationRow < 0) return;
    } else if (observation != PlanObservation::kLoopValue) {
      return;
    }
  }
  plan.usable = true;
}

// The row of a pick or an observation store at the loop value: -1 when the text road must
// find it (no index, or no label reads as the value: a scalar may be named by its text).
int rowAtLoopValue(const Workspace& work, const LoopValue& value, int first, int last) {
  int row = -1;
  if (!findRowLabelledWith(work, value.read, first, last, row)) return -1;
  return row;
}

// What every plan needs: the road, the column stack, the sample, and no self-referencing
// series statement under way. A plan run leaves all of it as it was.
bool plansAllowed(const StatementState& state, int first, int last) {
  return state.plainRoadOnly == 0 && state.evaluatorValues.size() == kEvaluatorCells &&
         state.evaluatorValidity.size() == kEvaluatorCells && first >= 0 && first <= last &&
         last < kMaxObservations && state.searchBoundsSet == 0 &&
         state.observationSourceRow < 0 && state.gridRefillDeferred == 0;
}

// Runs a statement by its plan once plansAllowed holds.
[[gnu::always_inline]] inline bool runAllowedPlan(Workspace& work, LoopStatement& statement,
                                                  const LoopValue& value, int first,
                    int last) {
  if (statement.state != 1 || !statement.compiled || statement.kind == kStatementSer) {
    return false;
  }
  StatementState& state = work.statementState;
  ScalarPlan& plan = statement.plan;
  CompiledExpression& expression = statement.expression;
  const int kind = statement.kind;
  const PlanObservation observation = statement.observation;
  if (plan.foundAt != state.textStatements || plan.first != first || plan.last != last) {
    findPlaces(work, plan, expression, kind, std::string_view(statement.target, kNameLength),
               observation,
               statement.observationPieces.empty() ? std::string_view()
                                                   : statement.observationPieces[0],
               first, last);
  }
  if (!plan.usable) return false;
  const bool valueRead = expression.readsLoopValue || observation == PlanObservation::kLoopValue;
  if (valueRead && !value.plain) return false;
  SeriesStore& store = work.seriesStore;
  // The row labelled with the loop value, found once for the picks and the store.
  int valueRow = -2;
  auto rowOfValue = [&] {
    if (valueRow == -2) valueRow = rowAtLoopValue(work, value, first, last);
    return valueRow;
  };
  int storeRow = plan.observationRow;
  if (kind == kStatementObs && observation == PlanObservation::kLoopValue) {
    storeRow = rowOfValue();
    if (storeRow < 0) return false;
  }
  // What reading the line sets before its expression.
  resetEvaluatorState(state);
  std::memcpy(interpreter::targetFieldOf(state, kind), statement.target, sizeof statement.target);

  // What the evaluator's steps leave: one number per entry, the operators' stack, the
  // picked series' column.
  state.evaluatorFirst = first;
  state.evaluatorLast = last;
  int depth = 0;
  int operators = 0;
  int pickedColumn = -1;
  int8_t* uniform = state.entryUniform.data();
  double* numbers = state.uniformValue.data();
  for (const CompiledStep& step : expression.steps) {
    switch (step.kind) {
      case CompiledStep::kNumber:
        uniform[depth] = 1;
        numbers[depth++] = step.number;
        break;
      case CompiledStep::kLoopValue:
        uniform[depth] = 1;
        numbers[depth++] = value.read;
        break;
      case CompiledStep::kName:
        uniform[depth] = 1;
        numbers[depth++] =
            work.scalarTable.entries[plan.places[static_cast<std::size_t>(step.name)]].value;
        break;
      case CompiledStep::kPick: {
        const int column = plan.places[static_cast<std::size_t>(step.name)];
        const int row = step.label < 0 ? rowOfValue()
                                       : plan.labelRows[static_cast<std::size_t>(step.label)];
        // A missing observation stands in every row as a column: the text road's.
        if (row < 0 || store.presence[row][column] == 0) return false;
        uniform[depth] = 1;
        numbers[depth++] = store.values[row][column];
        pickedColumn = column;
        break;
      }
      case CompiledStep::kOperator: {
        auto& slot = state.operatorStack[static_cast<std::size_t>(operators++)];
        slot.fill('\0');
        slot[0] = step.op;
        break;
      }
      case CompiledStep::kUnaryMinus:
        // The operand moves up; its place holds 0.
        uniform[depth] = 1;
        numbers[depth] = numbers[depth - 1];
        numbers[depth - 1] = 0.0;
        ++depth;
        break;
      case CompiledStep::kApply: {
        const char op = state.operatorStack[static_cast<std::size_t>(--operators)][0];
        --depth;
        numbers[depth - 1] = operatorTokenValue(op, numbers[depth - 1], numbers[depth]);
        break;
      }
    }
  }
  state.operatorCount = 0;
  state.tokenState = 1;
  if (pickedColumn >= 0) {
    state.partialSeriesEntry = -1;
    state.partialSeriesColumn = pickedColumn;
  }
  state.storeRefusal = kStoreDone;
  const double result = numbers[0];
  if (kind == kStatementEsc) {
    state.evaluatorDepth = 1;
    // The name written afresh as the store writes it: the padded name, then zeros.
    ScalarEntry& entry = work.scalarTable.entries[plan.target];
    static_assert(sizeof entry.name == sizeof statement.target);
    std::memcpy(entry.name, statement.target, sizeof entry.name);
    entry.value = result;
    return true;
  }
  state.evaluatorDepth = 0;
  widenHeldRows(store, plan.target, storeRow);
  // A series the user writes is the user's data, whoever wrote it before.
  forgetEngineOutputSeries(work, std::string_view(store.seriesNames[plan.target], kNameLength));
  store.values[storeRow][plan.target] = result;
  store.presence[storeRow][plan.target] = 1;
  // The first store refreshes the grid (which may rewrite names in their stored form, so the
  // plans find their names again); the later ones owe one refresh.
  if (state.planGridRefill == 0) {
    fillSeriesGrid(work, state.evaluatorOwner);
    ++state.textStatements;
    state.planGridRefill = 1;
  } else {
    state.planGridRefill = 2;
  }
  return true;
}

}  // namespace

bool runScalarPlan(Workspace& work, LoopStatement& statement, const LoopValue& value, int first,
                   int last) {
  return plansAllowed(work.statementState, first, last) &&
         runAllowedPlan(work, statement, value, first, last);
}

int runScalarPlans(Workspace& work, LoopStatement* statements, const LoopValue* values, int count,
                   int first, int last) {
  if (!plansAllowed(work.statementState, first, last)) return 0;
  int done = 0;
  while (done < count && runAllowedPlan(work, statements[done], values[done], first, last)) {
    statements[done].byPlan = true;
    ++done;
  }
  return done;
}

void beforeTextStatement(Workspace& work) {
  StatementState& state = work.statementState;
  ++state.textStatements;
  if (state.planGridRefill == 2) fillSeriesGrid(work, state.evaluatorOwner);
  state.planGridRefill = 0;
}

void settlePlanRefills(Workspace& work) {
  StatementState& state = work.statementState;
  if (state.planGridRefill == 2) fillSeriesGrid(work, state.evaluatorOwner);
  state.planGridRefill = 0;
}

}  // namespace tarsil
