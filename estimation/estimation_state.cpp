// resetEstimationState: the record of the last regression as the program starts.
#include "services.h"

namespace tarsil {

// Empties every text of the record, zeroes the saved sample and the per-method counts and flags,
// and starts the method code at kStatementMc; always returns 0.
int resetEstimationState(Workspace& work) {
  LastRegression& last = work.lastRegression;
  last.lastEquationText[0] = '\0';
  last.lastStatementLine[0] = '\0';
  last.lastMethodCode = kStatementMc;
  last.lastDependentName[0] = '\0';
  for (auto& name : last.lastRegressorNames) name[0] = '\0';
  last.lastWeightedDependentName[0] = '\0';
  last.savedSampleLast = 0;
  last.savedSampleFirst = 0;
  last.goldfeldQuandtBounds = {};
  last.auxiliaryVariableText[0] = '\0';
  last.lastWeightExpression[0] = '\0';
  for (auto& count : last.regressorCountByMethod) count = 0;
  // Cleared flags count every method's residuals as paired, as Durbin's h test reads them.
  for (auto& flag : last.unpairedResidualsByMethod) flag = 0;
  last.regressionExists = 0;
  return 0;
}

}  // namespace tarsil
