// The estimation menu's entries: the least-squares dialogs (not assembled yet), the decimals
// of the editor and the last-regression dialog.
#include "estimation/dialogs/last_regression_dialog.h"
#include "platform/platform.h"
#include "services.h"

namespace tarsil {

int openLeastSquaresDialog(Workspace&, WindowHandle owner, int, int, int) {
  showNotAssembled(owner);
  return 0;
}

int openWeightedLeastSquaresDialog(Workspace&, WindowHandle owner, int, int, int) {
  showNotAssembled(owner);
  return 0;
}

int chooseEditorDecimals(Workspace& work, WindowHandle owner) {
  chooseDecimals(&work.settings.decimalsSetting, owner);
  return 0;
}

int showLastRegressionDialog(Workspace& work, WindowHandle owner) {
  LastRegressionDialogProcedure procedure(work);
  runDialog(owner, kLastRegressionDialog, procedure);
  return 0;
}

}  // namespace tarsil
