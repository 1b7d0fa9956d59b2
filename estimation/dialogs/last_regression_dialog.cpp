// Dialog 1182: shows the last regression's equation, closes on OK or cancel.
#include "estimation/dialogs/last_regression_dialog.h"

#include <cstdio>

#include "estimation/messages.h"
#include "platform/resources.h"
#include "services.h"

namespace tarsil {

std::string lastRegressionText(const Workspace& work) {
  const LastRegression& last = work.lastRegression;
  if (last.lastDependentName[0] == '\0' || findSeries(work, last.lastDependentName) < 0) {
    return std::string(estimation_text::kNoRegression);
  }
  std::string line = last.lastDependentName;
  const int count = std::min(last.lastRegressorCount, kMaxSeries);
  for (int j = 0; j < count; ++j) {
    line += "  ";
    line += last.lastRegressorNames[j];
  }
  return line.substr(0, 255);
}

void LastRegressionDialogProcedure::onInit(DialogControls& dialog) {
  dialog.setText(kLastRegressionText, lastRegressionText(work_));
  dialog.setFocus(kIdOk);
}

bool LastRegressionDialogProcedure::onCommand(DialogControls& dialog, int id, Notification) {
  if (id == kIdOk || id == kIdCancel) {
    dialog.endDialog(id);
    return true;
  }
  return false;
}

}  // namespace tarsil
