// The restricted-model dialog 1147: the equation of the restricted model, run as CR after a
// regression run from the ordinary or weighted dialog.
#include <string>

#include "estimation/dialogs/least_squares_dialog.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "services.h"

namespace tarsil {
namespace {

using namespace least_squares_detail;

// Holds only the work. The regression counter, sample bounds and statement live in the shared
// least-squares context, so they persist across openings.
class RestrictedModelProcedure final : public DialogProcedure {
 public:
  explicit RestrictedModelProcedure(Workspace& work) : work_(work) {}

  void onInit(DialogControls& dialog) override {
    fillSeriesAndLags(dialog, work_);
    dialog.setText(kEquationEdit, "");
    dialog.setCaption("Contrastes de significatividad: Modelo restringido");
  }

  bool onCommand(DialogControls& dialog, int id, Notification notification) override {
    // List choices append with a 240-character limit. OK and Cancel below are matched by id alone,
    // whatever the notification.
    if (notification == Notification::kSelectionChanged && composeFromList(dialog, id, 240))
      return true;
    if (id == kIdOk) {
      run(dialog);
      return true;
    }
    if (id == kIdCancel) {
      dialog.endDialog(kIdCancel);
      return true;
    }
    return false;
  }

 private:
  void run(DialogControls& dialog) {
    LeastSquaresDialogContext& c = leastSquaresContext();
    // The counter is zero until a regression has been run from the ordinary or weighted dialog.
    // Without one there is nothing to restrict, so nothing runs.
    if (c.dialogRegressionRun == 0) {
      notice(dialog, "Realize primero una regresión");
      return;
    }
    // "CR" is followed by two blanks and at most 249 characters of the trimmed equation. The
    // statement is kept in the context.
    c.statementText = "CR  " + editText(dialog, kEquationEdit, 249);
    // The bounds follow sampleReference, so the restricted model runs over the same sample the
    // regression outputs read.
    const bool dialogSample = c.sampleReference == SampleReference::kDialog;
    const int first = dialogSample ? c.dialogSampleFirst : work_.settings.estimationSampleFirst;
    const int last = dialogSample ? c.dialogSampleLast : work_.settings.estimationSampleLast;
    // Counting boxes before the run lets refusedRunNotice add its notice only when the failed run
    // showed no box of its own.
    const long boxesBefore = shownMessageCount();
    runStatements(work_, dialog.handle(), 1, c.statementText, first, last);
    if (work_.statementState.statementRunFailed != 0)
      refusedRunNotice(dialog, work_, boxesBefore);
  }

  Workspace& work_;
};

}  // namespace

namespace least_squares_detail {

// The dialog runs modally, and the result is always 0.
int runRestrictedModelDialog(Workspace& work, WindowHandle owner) {
  RestrictedModelProcedure procedure(work);
  runDialog(owner, kRestrictedModelDialog, procedure);
  return 0;
}

}  // namespace least_squares_detail
}  // namespace tarsil
