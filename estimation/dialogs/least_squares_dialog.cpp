// The least-squares dialogs' shared state and helpers, the openers, and the ordinary
// least-squares dialog 1146.
#include "estimation/dialogs/least_squares_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KOVRAD44/text_composition.h"
#include "estimation/regression_data.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "reports/report_text.h"
#include "services.h"
#include "shell/work_text.h"

namespace tarsil {

namespace {

constexpr std::string_view kNotice = "Aviso";
constexpr std::string_view kCancelled = "Proceso cancelado";
constexpr int kEquationRead = 249;

LeastSquaresDialogContext& context = leastSquaresContext();

// The code as the list keeps it: at most 12 characters, blank-filled to 12.
std::string paddedCode(std::string_view code) {
  std::string padded = firstCharacters(trimmedText(code), kNameLength);
  padded.append(static_cast<std::size_t>(kNameLength) - countCharacters(padded), ' ');
  return padded;
}

int findCode(const EquationList& list, std::string_view code) {
  const std::string padded = paddedCode(code);
  for (int i = 0; i < list.count && i < kEquationSlots; ++i)
    if (textOfField(list.codes[i], kEquationCodeSize) == padded) return i;
  return -1;
}

std::string storedText(const char* field, int size) {
  return trimmedText(std::string_view(field, strnlen(field, static_cast<std::size_t>(size))));
}

// Whether the last regression has a constant term. "_ANREG" (the series terms) does not
// outlive its estimation, so the terms themselves are read: a number term is a constant column.
bool hasConstantTerm(const LastRegression& last) {
  const int count = std::clamp(last.lastRegressorCount, 0, kMaxSeries);
  for (int j = 0; j < count; ++j) {
    const std::string term = storedText(last.lastRegressorNames[j], kNameFieldSize);
    if (isNumber(term) != 0 && std::strtod(term.c_str(), nullptr) != 0) return true;
  }
  return false;
}

// The outputs' title at an opening after a regression: the last equation, or the whole
// statement line when the equation alone would pass for another estimation: a weighted one,
// whose outputs are the weighted ones, or one with a consistent covariance ("MC (CH) ..."),
// whose covariance matrix is not the ordinary one.
std::string outputTitleAtOpening(const LastRegression& last) {
  const bool weighted = last.lastMethodCode == kStatementMcp;
  const bool consistent = last.covarianceKind == kCovarianceWhite ||
                          last.covarianceKind == kCovarianceAutocorrelation;
  return weighted || consistent ? context.rememberedStatement : context.rememberedEquation;
}

class OrdinaryDialogProcedure final : public DialogProcedure {
 public:
  explicit OrdinaryDialogProcedure(Workspace& work) : work_(work) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  void runRegression(DialogControls& dialog);
  Workspace& work_;
};

void OrdinaryDialogProcedure::onInit(DialogControls& dialog) {
  using namespace least_squares_detail;
  context.dialogRegressionRun = 0;
  fillSeriesAndLags(dialog, work_);
  fillNamedEquations(dialog, work_.equationList);
  if (work_.lastRegression.regressionExists == 1) {
    dialog.setText(kEquationEdit, context.rememberedEquation);
    // Selected, so that a new equation typed in replaces the last one.
    dialog.selectAllText(kEquationEdit);
    context.statementText = outputTitleAtOpening(work_.lastRegression);
  } else {
    dialog.setText(kEquationEdit, "");
  }
  dialog.setFocus(kEquationEdit);
  dialog.setCaption("Mínimos cuadrados ordinarios");
  dialog.checkRadio(kOptionFitGraph, kOptionResidualGraph, kOptionRun);
  dialog.checkRadio(kCovarianceStandard, kCovarianceConsistent, kCovarianceStandard);
}

bool OrdinaryDialogProcedure::onCommand(DialogControls& dialog, int id, Notification notification) {
  using namespace least_squares_detail;
  if (notification == Notification::kSelectionChanged && composeFromList(dialog, id, 240))
    return true;
  if (namedEquationCommand(dialog, work_, id)) return true;
  if (id == kIdOk) {
    context.covarianceChoice = dialog.isChecked(kCovarianceConsistent) ? 2 : 1;
    const int option = checkedOption(dialog);
    if (option == kOptionRun) {
      runRegression(dialog);
    } else if (option != 0) {
      // An output shows the equation typed: one that is not the last estimation runs first,
      // and nothing is shown when that run is refused.
      const auto differs = [&] {
        return typedDiffersFromOutputs(editText(dialog, kEquationEdit, kEquationRead), "");
      };
      if (differs()) runRegression(dialog);
      if (!differs()) runOutput(dialog, work_, option, kOrdinaryDialog);
    }
    return true;
  }
  if (id == kIdCancel) {
    dialog.endDialog(kIdCancel);
    return true;
  }
  return false;
}

void OrdinaryDialogProcedure::runRegression(DialogControls& dialog) {
  using namespace least_squares_detail;
  context.dialogRegressionRun = 1;
  const std::string verb = context.covarianceChoice == 2 ? "MC (CH) " : "MC ";
  const std::string equation = editText(dialog, kEquationEdit, kEquationRead);
  if (equation.empty()) {
    notice(dialog, "Introduzca ecuación");
    return;
  }
  const std::string statement = verb + equation;
  context.sampleReference = SampleReference::kDialog;
  const long boxesBefore = shownMessageCount();
  runStatements(work_, dialog.handle(), 1, statement, context.dialogSampleFirst,
                context.dialogSampleLast);
  if (work_.statementState.statementRunFailed != 0) {
    refusedRunNotice(dialog, work_, boxesBefore);
    return;
  }
  // Only a regression that ran is remembered as the last one, and titles the outputs.
  context.statementText = statement;
  setOutputEstimation(equation, "");
  work_.lastRegression.regressionExists = 1;
  work_.lastRegression.lastMethodCode = 8;
}

}  // namespace

namespace least_squares_detail {

void notice(DialogControls& dialog, std::string_view text) {
  showMessage(dialog.handle(), text, kNotice, MessageIcon::kInformation, MessageButtons::kOk);
}

void refusedRunNotice(DialogControls& dialog, const Workspace& work, long boxesBefore) {
  // One refusal, one box: the run's own box names the cause (an unknown series, a missing
  // value, a singular design), and a box of the dialog's would call the text invalid.
  if (work.statementState.refusalNamedCause == 0 && shownMessageCount() == boxesBefore)
    notice(dialog, "Secuencia de series no válida");
}

std::string editText(const DialogControls& dialog, int id, int limit) {
  return trimmedText(firstCharacters(workfile::composedText(dialog.text(id)), limit));
}

void fillSeriesAndLags(DialogControls& dialog, const Workspace& work) {
  dialog.clearItems(kLagList);
  for (std::string_view item : kLagItems) dialog.addItem(kLagList, item);
  dialog.clearItems(kSeriesList);
  const SeriesStore& store = work.seriesStore;
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j)
    dialog.addItem(kSeriesList, storedText(store.seriesNames[j], kNameFieldSize));
  dialog.addItem(kSeriesList, kConstantItem);
}

void fillNamedEquations(DialogControls& dialog, const EquationList& list) {
  dialog.clearItems(kCodeList);
  dialog.clearItems(kEquationList);
  for (int i = 0; i < list.count && i < kEquationSlots; ++i) {
    dialog.addItem(kCodeList, storedText(list.codes[i], kEquationCodeSize));
    dialog.addItem(kEquationList,
                   list.texts[i] != nullptr ? storedText(list.texts[i], kEquationTextSize) : "");
  }
}

bool composeFromList(DialogControls& dialog, int id, int limit) {
  if (id != kSeriesList && id != kLagList) return false;
  const int index = dialog.selectedIndex(id);
  if (index < 0) return true;
  context.selectionText = dialog.itemText(id, index);
  const std::string equation = firstCharacters(dialog.text(kEquationEdit), kEquationRead);
  dialog.setText(kEquationEdit,
                 appendToEquation(equation, context.selectionText, id == kSeriesList, limit));
  return true;
}

bool namedEquationCommand(DialogControls& dialog, Workspace& work, int id) {
  EquationList& list = work.equationList;
  if (id == kCodeList) {
    const int index = dialog.selectedIndex(kCodeList);
    if (index < 0) return true;
    dialog.setText(kCodeEdit, dialog.itemText(kCodeList, index));
    dialog.setText(kEquationEdit, dialog.itemText(kEquationList, index));
    return true;
  }
  if (id == kEquationList) return true;  // a choice there does nothing
  if (id != kAddEquation && id != kDeleteEquation) return false;
  const std::string code = editText(dialog, kCodeEdit, kNameLength);
  context.equationCode = code;
  if (code.empty()) return true;
  if (id == kAddEquation) {
    const std::string equation = editText(dialog, kEquationEdit, 99);
    const std::string notHeld = characterNotHeldMessage(code + equation);
    if (!notHeld.empty()) {
      notice(dialog, notHeld);
      return true;
    }
    addNamedEquation(list, code, equation);
  } else {
    deleteNamedEquation(list, code);
  }
  fillNamedEquations(dialog, list);
  return true;
}

int checkedOption(const DialogControls& dialog) {
  for (int option : {kOptionRun, kOptionCovariance, kOptionFitted, kOptionFitGraph,
                     kOptionResidualGraph, kOptionAnova})
    if (dialog.isChecked(option)) return option;
  return 0;
}

bool runOutput(DialogControls& dialog, Workspace& work, int option, int dialogId) {
  const LastRegression& last = work.lastRegression;
  if (last.regressionExists != 1) {
    notice(dialog, "Efectue primero una regresión");
    return true;
  }
  if (dialogId == kWeightedDialog) bindWeightedLeastSquaresDialogState(work);
  else bindLeastSquaresDialogState(work);
  // The outputs describe the last estimation as it ran, whichever dialog asks: after a
  // weighted one its residuals in the original variables, after an ordinary one "_RES".
  const int methodCode = last.lastMethodCode == kStatementMcp ? kStatementMcp : kStatementMc;
  const int first = work.settings.estimationSampleFirst;
  const int last_ = work.settings.estimationSampleLast;
  const std::string dependent = storedText(last.lastDependentName, sizeof last.lastDependentName);
  const WindowHandle owner = dialog.handle();
  // The fitted values, their graph and the analysis of variance read the dependent (weighted,
  // after a weighted regression) beside the kept residuals and sums: on data changed since the
  // regression ran they would mix the two. The covariance matrix and the residual graph show
  // kept results only.
  switch (option) {
    case kOptionCovariance: {
      std::string joined;
      const int count = std::clamp(last.lastRegressorCount, 0, kMaxSeries);
      for (int j = 0; j < count; ++j)
        joined += storedText(last.lastRegressorNames[j], kNameFieldSize) + "#";
      showCovarianceMatrix(work, owner, count, joined, context.statementText);
      break;
    }
    case kOptionFitted:
      if (refuseChangedRegressionData(work, owner)) break;
      showFittedValues(work, owner, dependent, first, last_, context.statementText,
                       work.settings.observationLabelsFlag, methodCode);
      break;
    case kOptionFitGraph:
      if (refuseChangedRegressionData(work, owner)) break;
      openFitGraph(work, owner, dependent, first, last_, context.statementText, methodCode);
      break;
    case kOptionResidualGraph:
      showResidualGraph(work, owner, first, last_, scalarOrZero(work, "_DTR"));
      break;
    case kOptionAnova:
      if (!hasConstantTerm(last)) {
        notice(dialog, "Introduzca el término independiente");
        break;
      }
      if (refuseChangedRegressionData(work, owner)) break;
      showAnovaTable(work, owner, dependent, first, last_, context.statementText);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace least_squares_detail

std::string appendToEquation(std::string_view equation, std::string_view item, bool withBlank,
                             int limit) {
  std::string text = trimmedText(equation);
  if (characterCount(text) >= limit) return std::string(equation);
  if (withBlank) text += ' ';
  text += item;
  return text;
}

bool addNamedEquation(EquationList& list, std::string_view code, std::string_view text) {
  const std::string trimmedCode =
      firstCharacters(trimmedText(workfile::composedText(code)), kNameLength);
  const std::string equation =
      firstCharacters(trimmedText(workfile::composedText(text)), kEquationTextLength);
  if (trimmedCode.empty() || equation.empty()) return false;
  if (!workFileHolds(trimmedCode) || !workFileHolds(equation)) return false;
  if (findCode(list, trimmedCode) >= 0) return false;
  if (list.count < 0 || list.count >= kMaxEquations || list.texts[list.count] == nullptr)
    return false;
  const int slot = list.count;
  setTextField(list.codes[slot], kEquationCodeSize, paddedCode(trimmedCode), kNameLength);
  setTextField(list.texts[slot], kEquationTextSize, equation, kEquationTextLength);
  ++list.count;
  return true;
}

bool deleteNamedEquation(EquationList& list, std::string_view code) {
  const int found = findCode(list, code);
  if (found < 0) return false;
  for (int i = found; i + 1 < list.count && i + 1 < kEquationSlots; ++i) {
    std::memcpy(list.codes[i], list.codes[i + 1], kEquationCodeSize);
    if (list.texts[i] != nullptr && list.texts[i + 1] != nullptr)
      std::memcpy(list.texts[i], list.texts[i + 1], kEquationTextSize);
  }
  --list.count;
  std::memset(list.codes[list.count], 0, kEquationCodeSize);
  if (list.texts[list.count] != nullptr) std::memset(list.texts[list.count], 0, kEquationTextSize);
  return true;
}

namespace least_squares_detail {

bool refusedWithoutDataType(const Workspace& work, WindowHandle owner) {
  if (work.seriesStore.dataType < kNoDataType) return false;
  showMessage(owner, "Tipo de datos no válidos", kCancelled, MessageIcon::kInformation,
              MessageButtons::kOk);
  return true;
}

void takeRemembered(Workspace& work) {
  context.work = &work;
  const LastRegression& last = work.lastRegression;
  context.rememberedEquation = storedText(last.lastEquationText, sizeof last.lastEquationText);
  context.rememberedStatement = storedText(last.lastStatementLine, sizeof last.lastStatementLine);
  if (last.regressionExists == 1) {
    setOutputEstimation(context.rememberedEquation,
                        last.lastMethodCode == kStatementMcp
                            ? storedText(last.lastWeightExpression, sizeof last.lastWeightExpression)
                            : std::string());
  } else {
    // No estimation to show: whatever is typed differs.
    context.outputEquation = context.outputWeight = std::string(1, '\0');
  }
}

namespace {

// A text as the statement reader compares it: upper case, blanks collapsed, none at the ends.
std::string comparedText(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

bool typedDiffersFromOutputs(std::string_view equation, std::string_view weight) {
  const std::string typedEquation = comparedText(equation);
  const std::string typedWeight = comparedText(weight);
  if (typedEquation.empty() && typedWeight.empty()) return false;  // nothing typed
  return typedEquation != context.outputEquation ||
         (!typedWeight.empty() && typedWeight != context.outputWeight);
}

void setOutputEstimation(std::string_view equation, std::string_view weight) {
  context.outputEquation = comparedText(equation);
  context.outputWeight = comparedText(weight);
}

}  // namespace least_squares_detail

int runLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first,
                          int last) {
  using namespace least_squares_detail;
  takeRemembered(work);
  if (refusedWithoutDataType(work, owner)) return 0;
  if (methodCode != 8) return runRestrictedModelDialog(work, owner);
  context.sampleReference = SampleReference::kEstimation;
  context.dialogSampleFirst = first;
  context.dialogSampleLast = last;
  context.dialogRegressionRun = 0;
  OrdinaryDialogProcedure procedure(work);
  runDialog(owner, kOrdinaryDialog, procedure);
  return 0;
}

int openLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first,
                           int last) {
  return runLeastSquaresDialog(work, owner, methodCode, first, last);
}

int openWeightedLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first,
                                   int last) {
  return runWeightedLeastSquaresDialog(work, owner, methodCode, first, last);
}

}  // namespace tarsil
