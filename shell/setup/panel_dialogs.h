// The panel dialogs: organisation (1118), constant periods (1120), variable periods listed
// by period (1121) or by individual (1122), and the individuals' labels (1119). They edit
// panelScratch; the data-type command copies it into the work when it builds the new work.
#pragma once

#include "platform/dialog.h"
#include "shell/setup/data_type.h"

namespace tarsil {

inline constexpr int kPanelDataDialog = 1118;
inline constexpr int kPanelLabelsDialog = 1119;
inline constexpr int kConstantPanelDialog = 1120;
inline constexpr int kPeriodFirstPanelDialog = 1121;
inline constexpr int kIndividualFirstPanelDialog = 1122;

class PanelDataDialogProc final : public DialogProcedure {
 public:
  explicit PanelDataDialogProc(DataTypeSession& session) : session_(session) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  DataTypeSession& session_;
};

class ConstantPanelDialogProc final : public DialogProcedure {
 public:
  explicit ConstantPanelDialogProc(DataTypeSession& session) : session_(session) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  bool accept(DialogControls& dialog);
  DataTypeSession& session_;
};

class PeriodFirstPanelDialogProc final : public DialogProcedure {
 public:
  explicit PeriodFirstPanelDialogProc(DataTypeSession& session) : session_(session) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  void add(DialogControls& dialog);
  void remove(DialogControls& dialog);
  void accept(DialogControls& dialog);
  void fillList(DialogControls& dialog);
  DataTypeSession& session_;
  int workingCount_ = 0;
};

class IndividualFirstPanelDialogProc final : public DialogProcedure {
 public:
  explicit IndividualFirstPanelDialogProc(DataTypeSession& session) : session_(session) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  void addIndividual(DialogControls& dialog);
  void removeIndividual(DialogControls& dialog);
  void addPeriod(DialogControls& dialog);
  void removePeriod(DialogControls& dialog);
  void accept(DialogControls& dialog);
  void fillIndividuals(DialogControls& dialog);
  void fillPeriods(DialogControls& dialog, int group);
  DataTypeSession& session_;
  int workingCount_ = 0;
};

class PanelLabelsDialogProc final : public DialogProcedure {
 public:
  explicit PanelLabelsDialogProc(DataTypeSession& session) : session_(session) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  void fillList(DialogControls& dialog);
  DataTypeSession& session_;
};

// The decimal value of an individual-number box: its first 4 characters after the leading
// blanks, read by their leading number ("12abc" is 12); 0 when there is none.
int typedIndividualNumber(std::string_view typed);

}  // namespace tarsil
