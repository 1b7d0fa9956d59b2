// Dialog 1163: the rank test. The ordering expression, typed or built from the series list,
// makes the statement "CRA <expression>".
#include <string>

#include "estimation/dialogs/test_dialogs.h"
#include "platform/resources.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

// At most this many characters of the ordering edit go into the statement after "CRA "; anything
// beyond is dropped before trimming.
constexpr std::size_t kOrderingChars = 249;
// A series name is appended only while the trimmed expression is shorter than this. The name's own
// length is not counted, so a 239-character expression still takes one.
constexpr std::size_t kAppendBelow = 240;

}  // namespace

// An empty runner falls back to runStatements, so the default argument runs statements for real. A
// caller can pass its own runner to capture the composed text.
RankTestDialogProcedure::RankTestDialogProcedure(Workspace& work, StatementRunner runner)
    : work_(work), runner_(runner ? std::move(runner) : StatementRunner(runStatements)) {}

void RankTestDialogProcedure::onInit(DialogControls& dialog) {
  fillSeriesNames(work_, dialog, kSeriesList);
  dialog.setText(kOrderingEdit, "");
  dialog.setFocus(kOrderingEdit);
}

bool RankTestDialogProcedure::onCommand(DialogControls& dialog, int id,
                                        Notification notification) {
  // Picking a series appends its trimmed name after one blank. For example, "X1" plus "Y " gives
  // "X1 Y", and an empty edit gives " Y".
  if (id == kSeriesList && notification == Notification::kSelectionChanged) {
    const int selected = dialog.selectedIndex(kSeriesList);
    if (selected < 0) return true;
    const std::string name = trimmedText(dialog.itemText(kSeriesList, selected));
    const std::string text = trimmedText(dialog.text(kOrderingEdit));
    if (text.size() < kAppendBelow) dialog.setText(kOrderingEdit, text + " " + name);
    return true;
  }
  // Other notifications, such as edit changes, are left to the default handling.
  if (notification != Notification::kClicked) return false;
  if (id == kIdCancel) {
    dialog.endDialog(kIdCancel);
    return true;
  }
  if (id != kIdOk) return false;
  const std::string statement =
      "CRA " + trimmedText(dialog.text(kOrderingEdit).substr(0, kOrderingChars));
  // The test runs over the estimation sample. The dialog is not ended, so it stays open for a
  // further test.
  runner_(work_, dialog.handle(), 1, statement, work_.settings.estimationSampleFirst,
          work_.settings.estimationSampleLast);
  return true;
}

}  // namespace tarsil
