// The sample dialogs: "Acotación de la muestra a utilizar" (1208) and "Muestra actual" (1123).
#pragma once

#include "platform/dialog.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kSampleDialog = 1208;
inline constexpr int kCurrentSampleDialog = 1123;

// Menu "Muestra...": 0 when the dialog ran, 1 when refused for a work without a data type.
int openSampleDialog(Workspace& work, WindowHandle owner);
// Menu "Muestra actual...": shows the current sample as last recomputed. Returns 0.
int showCurrentSample(Workspace& work, WindowHandle owner);

class SampleDialogProc final : public DialogProcedure {
 public:
  explicit SampleDialogProc(Workspace& work) : work_(work) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  Workspace& work_;
};

class CurrentSampleDialogProc final : public DialogProcedure {
 public:
  explicit CurrentSampleDialogProc(Workspace& work) : work_(work) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  Workspace& work_;
};

}  // namespace tarsil
