// The weighted least-squares dialog 1148: the ordinary dialog with a weight, running MCP.
#include <cstring>
#include <string>

#include "estimation/dialogs/least_squares_dialog.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

using namespace least_squares_detail;

constexpr int kEquationRead = 249;

class WeightedDialogProcedure final : public DialogProcedure {
 public:
  explicit WeightedDialogProcedure(Workspace& work) : work_(work) {}

  void onInit(DialogControls& dialog) override {
    LeastSquaresDialogContext& c = leastSquaresContext();
    c.dialogRegressionRun = 0;
    fillSeriesAndLags(dialog, work_);
    fillNamedEquations(dialog, work_.equationList);
    if (work_.lastRegression.regressionExists == 1) {
      dialog.setText(kEquationEdit, c.rememberedEquation);
      // Selected, so that a new equation typed in replaces the last one.
      dialog.selectAllText(kEquationEdit);
      c.statementText = c.rememberedStatement;
    } else {
      dialog.setText(kEquationEdit, "");
    }
    dialog.setText(kWeightEdit, "");
    dialog.checkRadio(kOptionFitGraph, kOptionResidualGraph, kOptionRun);
  }

  bool onCommand(DialogControls& dialog, int id, Notification notification) override {
    if (notification == Notification::kSelectionChanged && composeFromList(dialog, id, 200))
      return true;
    if (namedEquationCommand(dialog, work_, id)) return true;
    if (id == kIdOk) {
      const int option = checkedOption(dialog);
      if (option == kOptionRun) {
        runRegression(dialog);
      } else if (option != 0) {
        // An output shows the equation and weight typed: when they are not the last
        // estimation's they run first, and nothing is shown when that run is refused.
        const auto differs = [&] {
          return typedDiffersFromOutputs(typedEquation(dialog),
                                         editText(dialog, kWeightEdit, kEquationRead));
        };
        if (differs()) runRegression(dialog);
        if (!differs()) runOutput(dialog, work_, option, kWeightedDialog);
      }
      return true;
    }
    if (id == kIdCancel) {
      dialog.endDialog(kIdCancel);
      return true;
    }
    return false;
  }

 private:
  // The equation box, or when it is empty the named equation whose code is in the code box.
  std::string typedEquation(const DialogControls& dialog) const {
    std::string equation = editText(dialog, kEquationEdit, kEquationRead);
    if (equation.empty()) {
      // An empty equation runs the named equation whose code is in the code box.
      const std::string code = editText(dialog, kCodeEdit, kNameLength);
      const EquationList& list = work_.equationList;
      // Codes are kept blank-filled to 12 characters.
      std::string padded = code;
      const std::size_t characters = countCharacters(padded);
      if (characters < static_cast<std::size_t>(kNameLength))
        padded.append(static_cast<std::size_t>(kNameLength) - characters, ' ');
      for (int i = 0; !code.empty() && i < list.count && i < kEquationSlots; ++i) {
        if (textOfField(list.codes[i], kEquationCodeSize) == padded && list.texts[i] != nullptr) {
          equation = trimmedText(std::string_view(
              list.texts[i], strnlen(list.texts[i], static_cast<std::size_t>(kEquationTextSize))));
          break;
        }
      }
    }
    return equation;
  }

  void runRegression(DialogControls& dialog) {
    LeastSquaresDialogContext& c = leastSquaresContext();
    const std::string equation = typedEquation(dialog);
    const std::string weight = editText(dialog, kWeightEdit, kEquationRead);
    if (weight.empty()) {
      notice(dialog, "Introduzca variable ponderación");
      return;
    }
    const std::string statement = "MCP ( " + weight + " ) " + equation;
    c.sampleReference = SampleReference::kDialog;
    c.dialogRegressionRun = 1;
    const long boxesBefore = shownMessageCount();
    runStatements(work_, dialog.handle(), 1, statement, c.dialogSampleFirst, c.dialogSampleLast);
    if (work_.statementState.statementRunFailed != 0) {
      refusedRunNotice(dialog, work_, boxesBefore);
      return;
    }
    // Only a regression that ran is remembered as the last one, and titles the outputs.
    c.statementText = statement;
    setOutputEstimation(equation, weight);
    work_.lastRegression.regressionExists = 1;
    work_.lastRegression.lastMethodCode = 13;
  }

  Workspace& work_;
};

}  // namespace

int runWeightedLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first,
                                  int last) {
  (void)methodCode;
  takeRemembered(work);
  if (refusedWithoutDataType(work, owner)) return 0;
  LeastSquaresDialogContext& c = leastSquaresContext();
  c.sampleReference = SampleReference::kEstimation;
  c.dialogSampleFirst = first;
  c.dialogSampleLast = last;
  c.dialogRegressionRun = 0;
  WeightedDialogProcedure procedure(work);
  runDialog(owner, kWeightedDialog, procedure);
  return 0;
}

}  // namespace tarsil
