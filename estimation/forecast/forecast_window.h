// The forecast command: the options dialog 1173, the report window 1169 and its printout
// (print kind 20), and what the prediction-observation diagram reads of the forecast shown.
#pragma once

#include <string>
#include <vector>

#include "estimation/analysis/line_report_window.h"
#include "estimation/forecast/forecast.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kForecastWindow = 1169;
inline constexpr int kForecastOptionsDialog = 1173;

// The forecast's record, kept for the whole run: what the command took of the last regression,
// the options of the last OK, and the report of the window that is open.
struct ForecastState {
  Workspace* work = nullptr;
  int regressionFirst = 0;  // the estimation sample at the command
  int regressionLast = 0;
  int methodCode = 8;
  std::string dependentName;
  std::vector<std::string> regressorNames;
  double residualSumOfSquares = 0;
  ForecastOptions options;  // period, output names and mode of the last OK
  ForecastResult result;    // valid while the window is open
  bool windowOpen = false;
  AnalysisLines lines;
  LineReportView view;
  int printColumns = 70;
};
const ForecastState& forecastState();

// The first observation whose period label is `text` (blanks around either aside); failing
// that, the first whose label reads as the same number; -1 when none does. Every label of
// the 4000 observations is a candidate.
int matchPeriodLabel(const SeriesStore& store, std::string_view text);

// The 13 report lines of a completed forecast.
AnalysisLines forecastReportLines(const ForecastState& state);

// A statistic of the report: four decimals, cut to 9 characters, right-aligned in 9; integer
// digits are never lost (an exponent form then).
std::string forecastNumberText(double value);

// Records the last regression and runs the options dialog. 1 when it refuses.
int openForecast(Workspace& work, WindowHandle owner, int regressionFirst, int regressionLast,
                 const std::string& dependentName, int regressorCount,
                 double residualSumOfSquares, const std::string& joinedRegressorNames,
                 int methodCode);

// Page painter of print kind 20.
int printForecastReport(Canvas& page, WindowHandle owner);

// The diagram of the compared values, opened by the window's "&Gráficos" in modes 1 and 2.
int runPredictionDiagram(Workspace& work, WindowHandle owner);

}  // namespace tarsil
