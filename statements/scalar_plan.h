// A loop statement's scalar plan: an ESC or OBS statement of a loop body whose every operand
// is one number (numbers, the loop value, scalars, and observations picked at the loop value
// or at a number) is computed on the evaluator's one-number entries and stored straight into
// its scalar or observation, leaving the work and the evaluator's state as the text road
// leaves them. The names it reads are found once and kept while no statement has been read
// from its text since (StatementState::textStatements), since only such a statement can
// make, remove or rename a series, a scalar or a matrix, or change the period labels.
#pragma once

#include <cstdint>
#include <vector>

#include "services.h"
#include "statements/compiled_expression.h"

namespace tarsil {

// The loop value of a pass as a statement reads it from its text.
struct LoopValue {
  double read = 0.0;        // the number the evaluator reads from the text
  bool plain = false;       // the text holds only digits and points
  std::size_t length = 0;   // the text's characters
};

struct ScalarPlan {
  int64_t foundAt = -1;  // textStatements when the names were found; -1 not yet
  int first = 0;         // the sample they were found for
  int last = -1;
  bool usable = false;
  std::vector<int> places;     // per name: its scalar slot, or for a pick its series column
  std::vector<int> labelRows;  // per number written as a pick label: its row
  int target = -1;             // ESC: the scalar's slot; OBS: the series' column
  int observationRow = -1;     // OBS whose observation text holds no loop value: its row
};

// Whether the statement's observation text (OBS) is the loop value alone, holds no loop value,
// or anything else (which the plan does not take).
enum class PlanObservation { kNone, kLoopValue, kFixed, kOther };

struct LoopStatement;

// Runs a loop statement read once by its plan, after setting up the evaluator as reading the
// line would: true when done, false with nothing changed in the work when the text road must
// run it (no plan, a name not found as the plan needs, a missing operand or observation, a
// loop value not written in plain digits, ...).
bool runScalarPlan(Workspace& work, LoopStatement& statement, const LoopValue& value, int first,
                   int last);
// Runs count statements in turn by their plans (each then marked byPlan), as runScalarPlan
// runs each, up to the first that cannot: the count run. The rest are for the text road.
int runScalarPlans(Workspace& work, LoopStatement* statements, const LoopValue* values, int count,
                   int first, int last);

// Before a statement read from its text: counts it (the plans find their names again) and
// refreshes the series grid if an observation store of a plan left a refresh owed.
void beforeTextStatement(Workspace& work);
// At the end of a flow-control block: the refresh owed by the plans' observation stores.
void settlePlanRefills(Workspace& work);

}  // namespace tarsil
