// A series expression evaluated for a routine outside the statement run, which reads its
// column without storing it (the forecast's weights of a weighted regression).
#include <algorithm>
#include <string>

#include "statements/expression_evaluator.h"

namespace tarsil {

int evaluateSeriesExpression(Workspace& work, WindowHandle owner, std::string_view expression,
                             int first, int last, std::vector<double>& values,
                             std::vector<int8_t>& valid) {
  values.assign(kMaxObservations, 0.0);
  valid.assign(kMaxObservations, 0);
  StatementState& state = work.statementState;
  StatementLines& lines = state.lines;
  const int savedLevel = lines.currentLineLevel;
  const WindowHandle savedOwner = state.evaluatorOwner;
  // One level above the current one, so that the text of a run under way stays as it was.
  const int level = std::clamp(savedLevel, 0, kMaxLineLevel) + 1;
  if (level > kMaxLineLevel) return 0;
  const std::size_t slot = static_cast<std::size_t>(level);
  const std::string savedText = lines.levels[slot];
  const int savedDepth = state.evaluatorDepth;
  const int savedOperators = state.operatorCount;
  const int savedFunctions = state.functionCount;
  const int savedNamesAllowed = state.seriesNamesAllowed;

  state.evaluatorOwner = owner;
  lines.currentLineLevel = level;
  lines.levels[slot] = std::string(expression);
  state.evaluatorDepth = 0;
  state.operatorCount = 0;
  state.functionCount = 0;
  state.seriesNamesAllowed = 1;
  state.lagApplied = 0;
  state.lagShift = 0;
  state.partialSeriesEntry = -1;
  int position = 0;
  int done = evaluateExpression(work, lines, position, first, last) != 0 ? 1 : 0;
  if (done == 1 && (state.evaluatorDepth < 1 || first < 0 || last >= kMaxObservations)) {
    showEvaluatorFailure(work, expression, kPointNothingToStore);
    done = 0;
  }
  if (done == 1) {
    const int top = state.evaluatorDepth - 1;
    for (int t = first; t <= last; ++t) {
      valid[static_cast<std::size_t>(t)] = entryValidAt(state, t, top) ? 1 : 0;
      values[static_cast<std::size_t>(t)] = entryValueAt(state, t, top);
    }
  }

  lines.levels[slot] = savedText;
  lines.currentLineLevel = savedLevel;
  state.evaluatorDepth = savedDepth;
  state.operatorCount = savedOperators;
  state.functionCount = savedFunctions;
  state.seriesNamesAllowed = savedNamesAllowed;
  state.lagApplied = 0;
  state.lagShift = 0;
  state.partialSeriesEntry = -1;
  state.evaluatorOwner = savedOwner;
  return done;
}

}  // namespace tarsil
