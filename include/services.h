// The services each subsystem offers the others. Every routine takes the work by
// reference in place of the long lists of store pointers; other arguments keep their
// meaning. A subsystem implements the services of its own section.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

class Canvas;     // platform/canvas.h
class EditControl;  // the statement edit control (platform)

// ---------------------------------------------------------------------------------------
// Workspace and application shell (shell/)

// Recomputes sampleFirst/sampleLast from the sample bounds and the data.
int recomputeSample(Workspace& work);
// Clears the four bound numbers of the sample bounds.
int clearSampleBounds(Workspace& work);
// MUEST: reads both bounds from the upper-cased statement line, then recomputes the sample.
void parseSampleStatement(Workspace& work, std::string_view statement);
// Refills the series cells of the series/matrix editor; returns 0.
int fillSeriesGrid(Workspace& work, WindowHandle owner);
// The help pages' dialog procedure opened on help page `pageId` (modal).
int showHelpPage(Workspace& work, WindowHandle owner, int pageId);
// Builds a new, empty work of the data type and range in seriesStore (labels, count).
int initNewWork(Workspace& work, WindowHandle owner);
// The "No ensamblada" box (dialog 1125) of a command whose handler is not built.
void showNotAssembled(WindowHandle owner);

// ---------------------------------------------------------------------------------------
// Work-file library (KOVRAD44/)

inline constexpr int kCommandOpenWork = 2055;
inline constexpr int kCommandSaveWork = 2056;
inline constexpr int kCommandSaveWorkAs = 2057;

// ---------------------------------------------------------------------------------------
// Statement language (statements/)

// Runs the statement text (the selection, or one handed-in statement when handedIn is
// not 0) over first..last; failure is told only through statementRunFailed.
int runStatements(Workspace& work, WindowHandle owner, int handedIn, std::string_view text,
                  int first, int last);
// Evaluates the current level from `position` over first..last and leaves one column on
// the evaluator stack. 1 done, 0 failed after its own message.
int evaluateExpression(Workspace& work, StatementLines& lines, int& position, int first,
                       int last);
// Evaluates an upper-cased series expression over first..last outside any store: rows
// first..last of `values` and `valid` (sized to kMaxObservations) take its column. 1 done,
// 0 failed after the evaluator's message over owner.
int evaluateSeriesExpression(Workspace& work, WindowHandle owner, std::string_view expression,
                             int first, int last, std::vector<double>& values,
                             std::vector<int8_t>& valid);
// Stores the top of the evaluator stack as the scalar scalarTargetName: 0 stored, 1 a
// series has that name, 2 a matrix has it, else the scalar count (table full).
int storeScalarResult(Workspace& work);
// Stores the top of the evaluator stack as the series seriesTargetName: 1 stored, 0 refused.
int storeSeriesResult(Workspace& work);
// Runs the current level from `position` as a matrix statement into matrixTargetName.
int runMatrixStatement(Workspace& work, StatementLines& lines, int position, WindowHandle owner,
                       int first, int last);
// 't', 'f', 'n' or 'c' tail probability; 0 when 't'/'f' meet a denominator not above 0.
int computeProbability(char kind, double statistic, double df1, double df2, double* probability,
                       WindowHandle window);
// Inverts the n x n matrix a into inverse: 1 done, 0 too large (> 17 x 17, after the
// message "Demasiados regresores" over owner), 2 singular (also where a pivot or an element
// of the inverse lies beyond a double's range), kInverseUndefinedValues when a holds an
// infinite or undefined (NaN) value.
inline constexpr int kInverseUndefinedValues = 3;
int invertMatrix(const double* a, int n, double* inverse, WindowHandle owner = kNoWindow);
int isExpressionChar(char c);
int isDelimiterChar(char c);
int isMatrixOperatorChar(char c);
int isOperatorChar(char c);
int isSeriesName(const Workspace& work, std::string_view word);
int isScalarName(const Workspace& work, std::string_view word);
int isNumber(std::string_view word);
// Lookups by name (padded to 12 and compared exactly); -1 when absent.
int findSeries(const Workspace& work, std::string_view name);
int findScalar(const Workspace& work, std::string_view name);
// The value of the scalar `name`, or 0 when the work holds none.
double scalarOrZero(const Workspace& work, std::string_view name);
int findMatrix(const Workspace& work, std::string_view name);
// True when a stored 12-character name field holds `name` padded with blanks, as the lookups
// above compare (for tables that are not the work's own, such as a report's copy).
bool sameStoredName(const char* stored, std::string_view name);
// Prints the selected statement text (all of it without a selection) as print kind 23.
int printEditSelection(Workspace& work, WindowHandle owner, std::string_view text);
// Page painter of print kind 23.
int printMainListing(Canvas& page, WindowHandle owner);

// ---------------------------------------------------------------------------------------
// Estimation and tests (estimation/)

int resetEstimationState(Workspace& work);
// Opening a work or making a new one: the last regression is forgotten, whole, and every
// test, forecast and dialog then behaves as before any regression, whatever result objects
// the work holds. Every field goes back to what it holds before any regression (the values
// resetEstimationState leaves), so that nothing reads the names, sample or options of a
// regression of another work; the list of reserved objects made stays, as it says which
// names an estimation may take over. The estimation sample goes back to none, so that the
// least-squares commands take the new work's current sample, as they do before any
// regression, rather than the range of the old work's regression.
inline void forgetLastRegression(Workspace& work) {
  LastRegression fresh;
  fresh.reservedObjectsMade = std::move(work.lastRegression.reservedObjectsMade);
  work.lastRegression = std::move(fresh);
  work.engineOutputSeries.clear();
  work.settings.estimationSampleFirst = 0;
  work.settings.estimationSampleLast = 0;
}
// True while the last regression that ran is the work's own: one has completed since the
// work was opened or made. The tests read its results only then.
inline bool regressionInForce(const Workspace& work) {
  return work.lastRegression.regressionExists == 1 && work.lastRegression.lastRegressorCount > 0;
}
int resetLeastSquaresMemory();
int runRegressionStatement(Workspace& work, StatementLines& lines, int position, WindowHandle owner,
                           int& kind);
int runWallisTest(Workspace& work, StatementLines& lines, int position, WindowHandle owner);
int runRestrictionStatement(Workspace& work, StatementLines& lines, int position,
                            WindowHandle owner);
int runGoldfeldQuandtTest(Workspace& work, StatementLines& lines, int position, WindowHandle owner);
int runRankTest(Workspace& work, StatementLines& lines, int position, WindowHandle owner);
int runDurbinHTest(Workspace& work, StatementLines& lines, int position, WindowHandle owner);
// A regressor term that stands for the constant: its text read as a whole number (blanks,
// sign, digits) is 1 or more. The consistent Wald statistic leaves such terms out.
inline bool isConstantTerm(std::string_view term) {
  std::size_t i = 0;
  while (i < term.size() && term[i] == ' ') ++i;
  bool negative = false;
  if (i < term.size() && (term[i] == '-' || term[i] == '+')) negative = term[i++] == '-';
  long value = 0;
  while (i < term.size() && term[i] >= '0' && term[i] <= '9' && value < 1000000) {
    value = value * 10 + (term[i++] - '0');
  }
  return !negative && value >= 1;
}
// Removes an estimation's temporaries and, by method, its results.
int deleteRegressionObjects(Workspace& work, int methodCode);
int openLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first, int last);
int openWeightedLeastSquaresDialog(Workspace& work, WindowHandle owner, int methodCode, int first,
                                   int last);
int showLastRegressionDialog(Workspace& work, WindowHandle owner);
int onForecastCommand(Workspace& work, WindowHandle owner);
int openAutocorrelationTest(Workspace& work, WindowHandle owner, int first, int last,
                            int commandId);
int openGoldfeldQuandtDialog(Workspace& work, WindowHandle owner);
int openRankTestDialog(Workspace& work, WindowHandle owner);
int openWhiteTestDialog(Workspace& work, WindowHandle owner);
int openNormalityTest(Workspace& work, WindowHandle owner, int first, int last);
int openRestrictionTest(Workspace& work, WindowHandle owner);
int runDescriptiveStatistics(Workspace& work, WindowHandle owner, int first, int last);
int chooseEditorDecimals(Workspace& work, WindowHandle owner);
// The least-squares dialogs see the work again as the last estimation left it.
int bindLeastSquaresDialogState(Workspace& work);
int bindWeightedLeastSquaresDialogState(Workspace& work);
// Page painter of print kind 9: the result of the test of linear restrictions.
int printRestrictionReport(Canvas& page, WindowHandle owner);
// Dialog 1214, the series transformation (kind 3 of showSeriesDialog).
int openSeriesTransformation(Workspace& work, WindowHandle owner, int first, int last);

// ---------------------------------------------------------------------------------------
// Result reports and graphs (reports/)

// The regression report of the report code (8..13, 101, 104, 105) over first..last.
int showRegressionReport(Workspace& work, WindowHandle owner, int reportCode, int first, int last);
// The post-estimation tables in the result window; 0 handled, 1 refused (no data type).
// The covariance matrix "_COV" labelled with the regressor names joined by "#".
int showCovarianceMatrix(Workspace& work, WindowHandle owner, int regressorCount,
                         std::string_view regressorNames, std::string_view title);
// Observed, estimated and residual values over first..last ("_RESN" for method code 13).
int showFittedValues(Workspace& work, WindowHandle owner, std::string_view dependentName, int first,
                     int last, std::string_view title, int labelsFlag, int methodCode);
// The analysis of variance of the last regression over first..last.
int showAnovaTable(Workspace& work, WindowHandle owner, std::string_view dependentName, int first,
                   int last, std::string_view title);
// The unweighted residuals "_RESN" of a weighted regression.
int computeResidualSeries(Workspace& work, WindowHandle owner, std::string_view dependentName,
                          int first, int last, int regressorCount, std::string_view regressorNames);
int openHistogram(Workspace& work, WindowHandle owner, int first, int last);
// Dialog 1184, the listing of series or matrices (kind 2 of showSeriesDialog).
int openListingSelection(Workspace& work, WindowHandle owner, int first, int last);
int showSeriesDialog(Workspace& work, WindowHandle owner, int first, int last, int kind);
int chooseDecimals(int* decimals, WindowHandle owner);
void parseDecimalsArgument(Workspace& work, std::string_view statement);
void runGraphStatement(Workspace& work, WindowHandle owner, std::string_view statement, int first,
                       int last);
// The residual graph of "_RES" over first..last; asks whether to standardise by sigma ("_DTR").
// 1 refused for want of a data type, else 0 once the window has closed.
int showResidualGraph(Workspace& work, WindowHandle owner, int first, int last, double sigma);
// The graph of the dependent series and its estimated values ("_RESN" for method 13, else
// "_RES") over first..last. 1 refused for want of a data type, else 0.
int openFitGraph(Workspace& work, WindowHandle owner, std::string_view dependentName, int first,
                 int last, std::string_view equationText, int methodCode);
void runHistogramStatement(Workspace& work, WindowHandle owner, std::string_view statement,
                           int first, int last);
// 0 printed, 1 not printed.
int printByKind(Workspace& work, WindowHandle owner, std::string_view title, PrintKind kind);
// The printout's next page, or nullptr after its message (that page is lost; the next call
// tries again). Within a print job it is the next page of the job's document; the print job
// ends the last one.
Canvas* startNewPrintPage(WindowHandle owner, int first);
// After its last line, a painter that changed pages ends the continuation holding its last
// page and releases it (also one whose start failed); false when ending it failed. Within a
// print job there is no continuation: it does nothing and returns true.
bool endContinuationPrinting();

}  // namespace tarsil
