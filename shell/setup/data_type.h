// The data-type command: dialog "Tipos de datos" (1111) and the range dialogs of each type
// (1115 undated, 1124 annual, 1116 quarterly, 1117 monthly); the panel dialogs are in
// panel_dialogs.h.
#pragma once

#include "platform/dialog.h"
#include "workspace.h"

namespace tarsil {

// Dialog template numbers.
inline constexpr int kDataTypeDialog = 1111;
inline constexpr int kUndatedRangeDialog = 1115;
inline constexpr int kAnnualRangeDialog = 1124;
inline constexpr int kQuarterlyRangeDialog = 1116;
inline constexpr int kMonthlyRangeDialog = 1117;
inline constexpr int kRangeHelpPage = 1114;
inline constexpr int kHelpButton = 5023;

// Flags of one data-type command, shared by its dialogs (0 or 1 each).
struct DataTypeSession {
  Workspace& work;
  WindowHandle owner;
  int labelsWanted = 0;       // a label per observation or per individual was asked for
  int rangeAccepted = 0;      // the range or panel dialog just closed was accepted
  int dataTypeCancelled = 0;  // the command counts as cancelled
  int panelDefined = 0;       // the panel dialog was accepted
  char savedWorkName[kWorkNameSize] = {};
  int savedDataType = kNoDataType;
};

// Menu "Tipo de datos": defines a new work, or leaves the work exactly as it was. Returns 1.
int onDataTypeCommand(Workspace& work, WindowHandle owner);

class DataTypeDialogProc final : public DialogProcedure {
 public:
  explicit DataTypeDialogProc(DataTypeSession& session) : session_(session) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  void accept(DialogControls& dialog);
  DataTypeSession& session_;
};

class UndatedRangeDialogProc final : public DialogProcedure {
 public:
  explicit UndatedRangeDialogProc(DataTypeSession& session) : session_(session) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  DataTypeSession& session_;
};

// The annual, quarterly and monthly range dialogs differ only in how a period is typed.
class DatedRangeDialogProc : public DialogProcedure {
 public:
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 protected:
  DatedRangeDialogProc(DataTypeSession& session, int kind) : session_(session), kind_(kind) {}

 private:
  DataTypeSession& session_;
  int kind_;  // 1 annual, 2 quarterly, 3 monthly
};

class AnnualRangeDialogProc final : public DatedRangeDialogProc {
 public:
  explicit AnnualRangeDialogProc(DataTypeSession& session) : DatedRangeDialogProc(session, 1) {}
};
class QuarterlyRangeDialogProc final : public DatedRangeDialogProc {
 public:
  explicit QuarterlyRangeDialogProc(DataTypeSession& session) : DatedRangeDialogProc(session, 2) {}
};
class MonthlyRangeDialogProc final : public DatedRangeDialogProc {
 public:
  explicit MonthlyRangeDialogProc(DataTypeSession& session) : DatedRangeDialogProc(session, 3) {}
};

}  // namespace tarsil
