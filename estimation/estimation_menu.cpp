// The estimation menu's entries: the decimals of the editor and the last-regression dialog
// (the least-squares dialogs open from estimation/dialogs).
#include "estimation/dialogs/last_regression_dialog.h"
#include "platform/platform.h"
#include "services.h"

namespace tarsil {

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
