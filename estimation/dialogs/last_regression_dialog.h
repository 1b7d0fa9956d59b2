// Dialog 1182 "Última regresión": the equation of the last ordinary or weighted regression.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kLastRegressionDialog = 1182;
inline constexpr int kLastRegressionText = 185;

// The line the dialog shows: the dependent and each regressor after two blanks, or
// "No se ha realizado ninguna regresión" when the dependent series is not in the work.
std::string lastRegressionText(const Workspace& work);

class LastRegressionDialogProcedure final : public DialogProcedure {
 public:
  explicit LastRegressionDialogProcedure(const Workspace& work) : work_(work) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  const Workspace& work_;
};

}  // namespace tarsil
