// Dialog 1161: the Goldfeld-Quandt test. The ordering expression (typed, or series taken from
// the list), the positions of the two sub-samples and whether to show their regressions make
// the statement "CGQ ( ordering ) [  RA ] Di  Df  Ni  Nf  ".
#include <string>

#include "estimation/dialogs/test_dialogs.h"
#include "estimation/test_messages.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr std::size_t kOrderingChars = 49;
constexpr std::size_t kAppendBelow = 40;
constexpr std::size_t kBoundChars = 19;

}  // namespace

GoldfeldQuandtDialogProcedure::GoldfeldQuandtDialogProcedure(Workspace& work,
                                                             StatementRunner runner)
    : work_(work), runner_(runner ? std::move(runner) : StatementRunner(runStatements)) {}

void GoldfeldQuandtDialogProcedure::onInit(DialogControls& dialog) {
  fillSeriesNames(work_, dialog, kSeriesList);
  for (int id = kOrderingEdit; id <= kNumeratorLastEdit; ++id) dialog.setText(id, "");
  dialog.setChecked(kShowRegressionsBox, false);
  dialog.setFocus(kOrderingEdit);
}

bool GoldfeldQuandtDialogProcedure::onCommand(DialogControls& dialog, int id,
                                              Notification notification) {
  if (id == kSeriesList && notification == Notification::kSelectionChanged) {
    const int selected = dialog.selectedIndex(kSeriesList);
    if (selected < 0) return true;
    const std::string name = trimmedText(dialog.itemText(kSeriesList, selected));
    const std::string text = trimmedText(dialog.text(kOrderingEdit).substr(0, kOrderingChars));
    if (text.size() < kAppendBelow) dialog.setText(kOrderingEdit, text + " " + name);
    return true;
  }
  if (notification != Notification::kClicked) return false;
  switch (id) {
    case kIdOk:
      runTest(dialog);
      return true;
    case kIdCancel:
      dialog.endDialog(kIdCancel);
      return true;
    case kHelpCommand:
      showHelpPage(work_, dialog.handle(), kGoldfeldQuandtHelpPage);
      return true;
    default:
      return false;
  }
}

void GoldfeldQuandtDialogProcedure::runTest(DialogControls& dialog) {
  LastRegression& last = work_.lastRegression;
  last.showAuxiliaryOption = 0;
  last.goldfeldQuandtBounds = {};
  std::string bounds[4];
  for (int i = 0; i < 4; ++i) {
    bounds[i] = dialog.text(kDenominatorFirstEdit + i).substr(0, kBoundChars);
  }
  const std::string ordering = trimmedText(dialog.text(kOrderingEdit).substr(0, kOrderingChars));
  if (dialog.isChecked(kShowRegressionsBox)) last.showAuxiliaryOption = 1;
  if (ordering.empty()) {
    showMessage(dialog.handle(), test_text::kEnterOrderingVariable, test_text::kNotice);
    return;
  }
  std::string statement = "CGQ ( " + ordering + " ) ";
  if (last.showAuxiliaryOption == 1) statement += "  RA ";
  for (const std::string& bound : bounds) statement += bound + "  ";
  WorkSettings& settings = work_.settings;
  runner_(work_, dialog.handle(), 1, statement, settings.estimationSampleFirst,
          settings.estimationSampleLast);
  if (work_.statementState.statementRunFailed != 0) deleteRegressionObjects(work_, 11);
  settings.estimationSampleFirst = last.lastSampleFirst;
  settings.estimationSampleLast = last.lastSampleLast;
}

}  // namespace tarsil
