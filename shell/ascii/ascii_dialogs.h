// The dialogs of an ASCII transfer: the chooser (1142, menu "MENU4"), the variable-format
// dialog (1215), the fixed-format dialog (1216) and the help box (1141).
#pragma once

#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "shell/ascii/ascii_options.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kAsciiChooserDialog = 1142;
inline constexpr int kAsciiHelpDialog = 1141;
inline constexpr int kAsciiVariableDialog = 1215;
inline constexpr int kAsciiFixedDialog = 1216;
inline constexpr int kAsciiPanelHelpPage = 1144;

// A fixed-format list entry: type, start, length and code joined by "---".
std::string fixedFieldEntry(const FixedFieldRecord& field);
// The field of an entry, read back whole (a code may hold "-"); false when it is malformed.
bool parseFixedFieldEntry(std::string_view entry, FixedFieldRecord& field);

class AsciiChooserDialogProc final : public DialogProcedure {
 public:
  AsciiChooserDialogProc(Workspace& work, AsciiTransferState& state) : work_(work), state_(state) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  Workspace& work_;
  AsciiTransferState& state_;
};

class AsciiVariableFormatDialogProc final : public DialogProcedure {
 public:
  AsciiVariableFormatDialogProc(Workspace& work, AsciiTransferState& state)
      : work_(work), state_(state) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  Workspace& work_;
  AsciiTransferState& state_;
};

class AsciiFixedFormatDialogProc final : public DialogProcedure {
 public:
  AsciiFixedFormatDialogProc(Workspace& work, AsciiTransferState& state)
      : work_(work), state_(state) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  void addField(DialogControls& dialog);
  void removeField(DialogControls& dialog);
  bool accept(DialogControls& dialog);
  void refillList(DialogControls& dialog);
  bool isExport() const { return state_.options.importMode == 0; }
  bool isPanel() const { return work_.seriesStore.dataType == kPanel; }

  Workspace& work_;
  AsciiTransferState& state_;
};

}  // namespace tarsil
