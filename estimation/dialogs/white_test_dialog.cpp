// Dialog 1164: the White test, with or without the cross products and the auxiliary
// regression in the report.
#include <string>

#include "estimation/dialogs/test_dialogs.h"
#include "estimation/test_messages.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "services.h"

namespace tarsil {

// An empty runner falls back to runStatements, so the OK path always has a callable to run the
// statement with.
WhiteTestDialogProcedure::WhiteTestDialogProcedure(Workspace& work, StatementRunner runner)
    : work_(work), runner_(runner ? std::move(runner) : StatementRunner(runStatements)) {}

void WhiteTestDialogProcedure::onInit(DialogControls& dialog) {
  // Both boxes start cleared at every opening, so an immediate OK runs the plain test with focus
  // already on OK.
  dialog.setChecked(kCrossProductsBox, false);
  dialog.setChecked(kShowRegressionsBox, false);
  dialog.setFocus(kIdOk);
}

bool WhiteTestDialogProcedure::onCommand(DialogControls& dialog, int id,
                                         Notification notification) {
  // Only clicks are handled; any other notification goes back to the dialog as unhandled.
  if (notification != Notification::kClicked) return false;
  if (id == kIdCancel) {
    dialog.endDialog(kIdCancel);
    return true;
  }
  if (id != kIdOk) return false;
  LastRegression& last = work_.lastRegression;
  // The options are stored in the last regression record before the run, so they stay set even
  // when the run fails.
  last.showAuxiliaryOption = dialog.isChecked(kShowRegressionsBox) ? 1 : 0;
  last.crossProductsOption = dialog.isChecked(kCrossProductsBox) ? 1 : 0;
  const bool both = last.showAuxiliaryOption == 1 && last.crossProductsOption == 1;
  // Each checked box adds a word, PC for cross products and RA for the auxiliary regression; with
  // both checked the statement is "CWH PC RA ".
  const char* statement = both                            ? "CWH PC RA "
                          : last.crossProductsOption == 1 ? "CWH PC "
                          : last.showAuxiliaryOption == 1 ? "CWH RA"
                                                          : "CWH ";
  // Comparing this count after the run tells whether the statement already showed a box of its
  // own.
  const long messagesBefore = shownMessageCount();
  runner_(work_, dialog.handle(), 1, statement, work_.settings.estimationSampleFirst,
          work_.settings.estimationSampleLast);
  if (work_.statementState.statementRunFailed != 0) {
    // One refusal, one box: the dialog speaks only when the statement failed silently.
    if (shownMessageCount() == messagesBefore)
      showMessage(dialog.handle(), test_text::kRegressionProblems, test_text::kCancelled);
    deleteRegressionObjects(work_, 12);
  }
  // OK never ends the dialog, even after a failed run, so it stays open for another choice.
  return true;
}

}  // namespace tarsil
