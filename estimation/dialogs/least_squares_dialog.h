// The three least-squares dialogs (ordinary 1146, weighted 1148, restricted model 1147) and
// the state they share for the whole run of the program.
#pragma once

#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kOrdinaryDialog = 1146;
inline constexpr int kRestrictedModelDialog = 1147;
inline constexpr int kWeightedDialog = 1148;

// Control ids shared by the dialogs.
inline constexpr int kSeriesList = 3001;
inline constexpr int kLagList = 3002;
inline constexpr int kEquationEdit = 189;
inline constexpr int kCodeEdit = 180;
inline constexpr int kCodeList = 3009;
inline constexpr int kEquationList = 3005;
inline constexpr int kAddEquation = 5031;
inline constexpr int kDeleteEquation = 5040;
inline constexpr int kWeightEdit = 246;
inline constexpr int kOptionRun = 4044;
inline constexpr int kOptionCovariance = 4048;
inline constexpr int kOptionAnova = 4047;
inline constexpr int kOptionFitted = 4046;
inline constexpr int kOptionFitGraph = 4045;
inline constexpr int kOptionResidualGraph = 4049;
inline constexpr int kCovarianceStandard = 4065;
inline constexpr int kCovarianceConsistent = 4066;

// Which bounds the outputs and the restricted model read.
enum class SampleReference { kEstimation, kDialog };

struct LeastSquaresDialogContext {
  Workspace* work = nullptr;
  std::string rememberedEquation;
  std::string rememberedStatement;
  int dialogSampleFirst = 0;
  int dialogSampleLast = 0;
  SampleReference sampleReference = SampleReference::kEstimation;
  int dialogRegressionRun = 0;
  int covarianceChoice = 1;
  std::string statementText;
  std::string equationCode;
  std::string selectionText;
  // The equation and weight of the estimation the outputs show: the last one's at the
  // opening, then those of each run from the dialog that succeeded.
  std::string outputEquation;
  std::string outputWeight;
};

// The one context of the run (tests reset it through resetLeastSquaresMemory).
LeastSquaresDialogContext& leastSquaresContext();

// Code 8 opens the ordinary dialog, any other code the restricted model's; 0 always.
int runLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first, int last);
int runWeightedLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first,
                                  int last);
// Takes the work again and makes the outputs read the estimation sample.
int setRegressionContext(Workspace& work);

// Named equations kept with the work: add (a new code, a text not blank, fewer than 19
// kept) and delete by code. True when the list changed.
bool addNamedEquation(EquationList& list, std::string_view code, std::string_view text);
bool deleteNamedEquation(EquationList& list, std::string_view code);

// The equation with a picked item appended: after one blank (series, constant) or directly
// (lags), only while the trimmed equation is shorter than `limit` characters.
std::string appendToEquation(std::string_view equation, std::string_view item, bool withBlank,
                             int limit);

// The six lag items and the constant item of the series list.
inline constexpr std::string_view kLagItems[] = {"(-1)  ", "(-2)  ", "(-3)  ",
                                                 "(-4)  ", "(-5)  ", "(-6)  "};
inline constexpr std::string_view kConstantItem = "1 ";

// Shared by the procedures: the lists of series and lags, the named equations, and the five
// outputs of the last regression.
namespace least_squares_detail {
void fillSeriesAndLags(DialogControls& dialog, const Workspace& work);
void fillNamedEquations(DialogControls& dialog, const EquationList& list);
// A list choice in the series or lag list: appends to the equation edit; false otherwise.
bool composeFromList(DialogControls& dialog, int id, int limit);
// "Alta Ec." and "Baja Ec." and a choice in the code list; false for other ids.
bool namedEquationCommand(DialogControls& dialog, Workspace& work, int id);
// The checked output other than the run, asked from the dialog `dialogId`; it shows the last
// estimation (ordinary or weighted) whichever dialog asks. False for an unknown option.
bool runOutput(DialogControls& dialog, Workspace& work, int option, int dialogId);
// The option checked, tested in the dialogs' order; 0 when none.
int checkedOption(const DialogControls& dialog);
// Trimmed text of an edit, at most `limit` characters read.
std::string editText(const DialogControls& dialog, int id, int limit);
void notice(DialogControls& dialog, std::string_view text);
// After a failed run of the dialog's statement: "Secuencia de series no válida" only when the
// run showed no box since `boxesBefore` (shownMessageCount() before it) naming its cause.
void refusedRunNotice(DialogControls& dialog, const Workspace& work, long boxesBefore);
// The openers' refusal of a work without a data type; true when refused.
bool refusedWithoutDataType(const Workspace& work, WindowHandle owner);
// Takes the work and copies the last equation and statement into the context.
void takeRemembered(Workspace& work);
// Whether an output asked with this equation and weight typed would show another estimation
// than the one typed: something is typed (an equation, or a weight in the weighted dialog)
// that differs from what the outputs show. An empty weight is not compared (the weighted
// dialog opens with it empty, and the ordinary dialog has none). Blanks and letter case
// aside, as the statement reader reads them.
bool typedDiffersFromOutputs(std::string_view equation, std::string_view weight);
// Records the equation and weight of a run from the dialog that succeeded.
void setOutputEstimation(std::string_view equation, std::string_view weight);
// Dialog 1147 (restricted_model_dialog.cpp).
int runRestrictedModelDialog(Workspace& work, WindowHandle owner);
}  // namespace least_squares_detail

}  // namespace tarsil
