// The decimals dialog and the DECI statement's argument.
#include "reports/decimals.h"

#include <string_view>

#include "platform/platform.h"
#include "services.h"

namespace tarsil {
namespace {

int dialogValue = 2;

class DecimalsDialogProcedure final : public DialogProcedure {
 public:
  void onInit(DialogControls& dialog) override {
    // Opens on the value handed in, so that OK on an untouched dialog changes nothing.
    const int shown = dialogValue >= 0 && dialogValue <= 6 ? dialogValue : 2;
    dialog.checkRadio(kFirstDecimalsRadio, kLastDecimalsRadio, kFirstDecimalsRadio + shown);
  }

  bool onCommand(DialogControls& dialog, int id, Notification) override {
    if (id == kIdOk) {
      for (int radio = kFirstDecimalsRadio; radio <= kLastDecimalsRadio; ++radio)
        if (dialog.isChecked(radio)) dialogValue = radio - kFirstDecimalsRadio;
      dialog.endDialog(kIdOk);
      return true;
    }
    if (id == kIdCancel) {
      dialog.endDialog(kIdCancel);
      return true;
    }
    return false;
  }
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int& dialogDecimals() { return dialogValue; }

int chooseDecimals(int* decimals, WindowHandle owner) {
  if (decimals == nullptr) return 0;
  dialogValue = *decimals;
  DecimalsDialogProcedure procedure;
  runDialog(owner, kDecimalsDialog, procedure);  // Cancel leaves dialogValue as handed in
  *decimals = dialogValue;
  return 0;
}

void parseDecimalsArgument(Workspace& work, std::string_view statement) {
  std::size_t i = 0;
  while (i < statement.size() && isBlank(statement[i])) ++i;
  while (i < statement.size() && !isBlank(statement[i])) ++i;  // the verb
  while (i < statement.size() && isBlank(statement[i])) ++i;
  if (i >= statement.size()) return;  // DECI alone keeps the setting
  // A whole number from the word's leading sign and digits; no digits reads as 0.
  bool negative = false;
  if (statement[i] == '-' || statement[i] == '+') negative = statement[i++] == '-';
  long value = 0;
  while (i < statement.size() && statement[i] >= '0' && statement[i] <= '9') {
    if (value < 1000) value = value * 10 + (statement[i] - '0');
    ++i;
  }
  if (negative) value = -value;
  const int decimals = value < 0 || value > 6 ? 2 : static_cast<int>(value);
  dialogValue = decimals;
  work.settings.decimalsSetting = decimals;
}

}  // namespace tarsil
