// The state the least-squares dialogs share for the whole run, and the entries that keep it
// in step with the work: the estimation engine calls them too.
#include "estimation/dialogs/least_squares_dialog.h"
#include "services.h"

namespace tarsil {

LeastSquaresDialogContext& leastSquaresContext() {
  static LeastSquaresDialogContext context;
  return context;
}

int setRegressionContext(Workspace& work) {
  leastSquaresContext().work = &work;
  leastSquaresContext().sampleReference = SampleReference::kEstimation;
  return 0;
}

int bindLeastSquaresDialogState(Workspace& work) { return setRegressionContext(work); }
int bindWeightedLeastSquaresDialogState(Workspace& work) { return setRegressionContext(work); }

int resetLeastSquaresMemory() {
  // A work read from a file has no regression run from these dialogs.
  leastSquaresContext().dialogRegressionRun = 0;
  return 0;
}

}  // namespace tarsil
