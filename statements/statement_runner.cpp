// runStatements: the one entry to the statement language from outside it. Runs the
// statements of a selection (or one handed-in statement) and stops at the first failure.
#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "platform/message_box.h"
#include "statements/expression_evaluator.h"
#include "statements/statement_interpreter.h"

namespace tarsil {
namespace {

// Sizes the level buffers: 2 x L bytes, L the selection's length plus 2 (at least 30), or 300
// for a handed-in statement. std::string grows past this for longer generated texts.
bool allocateLevelBuffers(StatementLines& lines, std::size_t selectionLength, int handedIn) {
  const std::size_t l = handedIn != 0 ? 300 : std::max<std::size_t>(selectionLength + 2, 30);
  try {
    for (std::string& level : lines.levels) {
      level.clear();
      level.reserve(2 * l);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  lines.currentLineLevel = 0;
  return true;
}

// The period-label index lives while the run is under way.
class LabelIndexRun {
 public:
  explicit LabelIndexRun(StatementState& state) : state_(state) { beginLabelIndexRun(state); }
  ~LabelIndexRun() { endLabelIndexRun(state_); }
  LabelIndexRun(const LabelIndexRun&) = delete;
  LabelIndexRun& operator=(const LabelIndexRun&) = delete;

 private:
  StatementState& state_;
};

}  // namespace

int runStatements(Workspace& work, WindowHandle owner, int handedIn, std::string_view text,
                  int first, int last) {
  StatementState& state = work.statementState;
  const LabelIndexRun labelIndexRun(state);
  state.evaluatorOwner = owner;
  resetEvaluatorState(state);
  state.statementRunFailed = 1;
  state.refusalNamedCause = 0;
  state.evaluatorFirst = first;
  state.evaluatorLast = last;

  if (work.seriesStore.dataType >= kNoDataType) {
    showCancelled(owner, "Tipo de datos no válidos");
    return 0;
  }
  // The stacks and level buffers are allocated by the first run and kept for the following
  // ones: a run is often a single statement, and 1.8 MB allocated and cleared per run would
  // cost more than the statement. Every run starts from empty level buffers; a run started
  // while another is under way (from a window that a statement of it shows) uses the same
  // buffers and gives the outer run its statement lines back when it ends.
  if (state.evaluatorValues.empty() && !allocateEvaluatorStacks(state)) {
    reportOutOfMemory(2001, 2001, owner);
    return 0;
  }
  if (handedIn == 0 && text.empty()) {
    showCancelled(owner, "No hay datos a procesar. Punto 3.");
    return 0;
  }
  std::optional<StatementLines> outerLines;
  if (state.runsUnderWay > 0) outerLines = state.lines;
  if (!allocateLevelBuffers(state.lines, text.size(), handedIn)) {
    if (outerLines) state.lines = std::move(*outerLines);
    reportOutOfMemory(1062, 1065, owner);
    return 0;
  }
  ++state.runsUnderWay;

  setCursor(CursorShape::kHourglass);
  std::size_t position = 0;
  StatementSource source;
  source.handedIn = handedIn;
  source.runText = text;
  source.handedInText = text;
  source.position = &position;
  source.end = handedIn != 0 ? 1 : text.size();
  // The run's sample: MUEST moves it for the statements that follow.
  int runFirst = first;
  int runLast = last;
  int kind = 0;
  while (position < source.end) {
    resetEvaluatorState(state);
    if (executeStatement(work, source, owner, runFirst, runLast, kind) == 0) {
      // A later statement's failure is a failure of the run too, not only a first one's.
      state.statementRunFailed = 1;
      break;
    }
    state.statementRunFailed = 0;
  }

  --state.runsUnderWay;
  if (outerLines) state.lines = std::move(*outerLines);
  setCursor(CursorShape::kArrow);
  return 0;
}

}  // namespace tarsil
