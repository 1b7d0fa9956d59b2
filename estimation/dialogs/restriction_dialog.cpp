// Dialog 1160 of the test of linear restrictions: "SI" shows as many restriction edits as
// asked, "Añadir" appends a symbol to the restriction whose radio button is checked, and OK
// runs the CHN statements that hand the restrictions to the test.
#include "estimation/dialogs/restriction_dialog.h"

#include <cstdio>
#include <string>

#include "estimation/restriction_test.h"
#include "estimation/test_messages.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

// Caption of every refusal box in this dialog.
constexpr std::string_view kCancelled = "Proceso cancelado";

// A whole number read leniently: blanks, a sign and the digits at the start; 0 without any.
long wholeNumber(std::string_view text) {
  // Leading blanks and one sign are skipped, then digits are read until the first non-digit. For
  // example, "  -12abc" gives -12 and "abc" gives 0. Each step is capped at 1000000, so "99999999"
  // gives 1000000 without overflow.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(value * 10 + (text[i] - '0'), 1000000L);
  return negative ? -value : value;
}

void refuse(DialogControls& dialog, std::string_view text) {
  showMessage(dialog.handle(), text, kCancelled, MessageIcon::kInformation, MessageButtons::kOk);
}

class RestrictionDialogProcedure final : public DialogProcedure {
 public:
  explicit RestrictionDialogProcedure(Workspace& work) : work_(work) {}

  // Each opening unchecks every radio and resets the count to 1. The rows stay hidden until a
  // count is applied.
  void onInit(DialogControls& dialog) override {
    RestrictionState& state = work_.statementState.restriction;
    for (int i = 0; i < kMaxRestrictions; ++i) dialog.setChecked(kFirstRestrictionRadio + i, false);
    state.restrictionCount = 1;
    dialog.clearItems(kSymbolList);
    // A symbol that fails to add shows a box, but the remaining symbols are still added.
    for (const char* symbol : kRestrictionSymbols) {
      if (dialog.addItem(kSymbolList, symbol) < 0)
        showMessage(dialog.handle(), "Error al crear la lista de símbolos", "Aviso",
                    MessageIcon::kInformation, MessageButtons::kOk);
    }
    dialog.setText(kRestrictionCountEdit, "1");
    showSavedTexts(dialog);
  }

  // Commands are matched by id; the notification is ignored.
  bool onCommand(DialogControls& dialog, int id, Notification) override {
    switch (id) {
      case kApplyCount: applyCount(dialog); return true;
      case kAppendSymbol: appendSymbol(dialog); return true;
      case kHelpCommand: showHelpPage(work_, dialog.handle(), kRestrictionHelpPage); return true;
      case kIdOk: runTest(dialog); return true;
      case kIdCancel: dialog.endDialog(kIdCancel); return true;
      default: return false;
    }
  }

 private:
  // The saved texts back in the edits, every edit and radio button hidden.
  void showSavedTexts(DialogControls& dialog) {
    const RestrictionState& state = work_.statementState.restriction;
    for (int i = 0; i < kMaxRestrictions; ++i) {
      dialog.setText(kFirstRestrictionEdit + i, state.savedRestrictionTexts[static_cast<std::size_t>(i)]);
      dialog.show(kFirstRestrictionEdit + i, false);
      dialog.show(kFirstRestrictionRadio + i, false);
    }
  }

  void applyCount(DialogControls& dialog) {
    RestrictionState& state = work_.statementState.restriction;
    // Hiding every row first means a smaller count leaves no earlier rows showing. It also puts
    // the saved texts back, replacing whatever was typed in the edits.
    showSavedTexts(dialog);
    // At most 79 characters of the count edit are read.
    const long asked = wholeNumber(firstCharacters(dialog.text(kRestrictionCountEdit), 79));
    // A count above the maximum is refused and leaves the stored count unchanged.
    if (asked > kMaxRestrictions) {
      refuse(dialog, "Número restricciones no válido: [" + std::to_string(asked) + "]. Pto 2668");
      return;
    }
    // Zero or a negative count becomes 1, so "0" and "-3" both give 1. The count is stored before
    // the checks below, so OK after a later refusal still uses it.
    state.restrictionCount = asked < 1 ? 1 : static_cast<int>(asked);
    if (!regressionInForce(work_)) {
      refuse(dialog, test_text::kRegressionFirst);
      return;
    }
    const int beta = findMatrix(work_, "_BETA");
    if (beta < 0) {
      refuse(dialog, "No existe la matriz _BETA");
      return;
    }
    // There cannot be more restrictions than coefficients. With 3 rows in _BETA, asking for 4 is
    // refused.
    if (work_.matrixTable.entries[beta].rows < state.restrictionCount) {
      refuse(dialog, "Número de restricciones no válidas");
      return;
    }
    state.coefficientCount = work_.matrixTable.entries[beta].rows;
    if (findMatrix(work_, "_COV") < 0) {
      refuse(dialog, "No existe la matriz _COV");
      return;
    }
    // Only the first count rows are shown, and the first radio is checked.
    for (int i = 0; i < state.restrictionCount; ++i) {
      dialog.show(kFirstRestrictionEdit + i, true);
      dialog.show(kFirstRestrictionRadio + i, true);
    }
    dialog.checkRadio(kFirstRestrictionRadio, kFirstRestrictionRadio + kMaxRestrictions - 1,
                      kFirstRestrictionRadio);
  }

  void appendSymbol(DialogControls& dialog) {
    RestrictionState& state = work_.statementState.restriction;
    // With no symbol selected, the text appended is empty, so the edit is only cut to 79
    // characters and trimmed.
    const int chosen = dialog.selectedIndex(kSymbolList);
    state.selectionText = chosen >= 0 ? dialog.itemText(kSymbolList, chosen) : std::string();
    for (int i = 0; i < kMaxRestrictions; ++i) {
      const int radio = kFirstRestrictionRadio + i;
      // A hidden radio is skipped even when checked, and only the first visible checked row takes
      // the symbol. For example, "BETA(1) " plus " = " gives "BETA(1) =".
      if (!dialog.isVisible(radio) || !dialog.isChecked(radio)) continue;
      const int edit = kFirstRestrictionEdit + i;
      dialog.setText(edit,
                     trimmedText(firstCharacters(dialog.text(edit), 79)) + state.selectionText);
      return;
    }
  }

  void runTest(DialogControls& dialog) {
    // The order is the count, then each restriction numbered from 1 with two blanks before its
    // text, then the count again. For a count of 2 that is "CHN IR 2", "CHN MR 1  ...", "CHN MR 2
    // ...", "CHN FR 2". Results are not checked, so every statement runs.
    const int count = work_.statementState.restriction.restrictionCount;
    const int first = work_.settings.estimationSampleFirst;
    const int last = work_.settings.estimationSampleLast;
    const WindowHandle owner = dialog.handle();
    runStatements(work_, owner, 1, "CHN IR " + std::to_string(count), first, last);
    for (int i = 1; i <= count; ++i) {
      // The whole edit goes to the statement, which refuses a restriction too long.
      const std::string text = trimmedText(dialog.text(kFirstRestrictionEdit + i - 1));
      runStatements(work_, owner, 1, "CHN MR " + std::to_string(i) + "  " + text, first, last);
    }
    runStatements(work_, owner, 1, "CHN FR " + std::to_string(count), first, last);
  }

  Workspace& work_;
};

}  // namespace

int openRestrictionTest(Workspace& work, WindowHandle owner) {
  // A work without a data type is refused with 1 before the dialog opens.
  if (work.seriesStore.dataType >= kNoDataType) {
    showMessage(owner, "Tipo de datos no válidos", kCancelled, MessageIcon::kInformation,
                MessageButtons::kOk);
    return 1;
  }
  RestrictionState& state = work.statementState.restriction;
  // The saved texts are cleared only on the first opening in the run of the program. Later
  // openings show what is kept in the work.
  if (!state.dialogOpenedBefore) {
    state.dialogOpenedBefore = true;
    for (std::string& text : state.savedRestrictionTexts) text.clear();
  }
  RestrictionDialogProcedure procedure(work);
  // The dialog runs modally, and the result is 0 once it closes.
  runDialog(owner, kRestrictionDialog, procedure);
  return 0;
}

}  // namespace tarsil
