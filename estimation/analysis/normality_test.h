// The Bera-Jarque normality test of one series over the current sample: dialog 1170, the
// report window 1171 and its printout (print kind 21).
#pragma once

#include <string>

#include "estimation/analysis/line_report_window.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kNormalityDialog = 1170;
inline constexpr int kNormalityWindow = 1171;

// The statistic over the present values of a column: central moments about their mean.
// `defined` is false when there is no value or the values do not vary (m2 = 0).
struct NormalityStatistics {
  int count = 0;
  int firstUsed = -1;  // the first and last observations with a value (-1: none)
  int lastUsed = -1;
  bool defined = false;
  double skewness = 0.0;
  double kurtosis = 0.0;
  double statistic = 0.0;    // JB = n/6·S² + n/24·(K − 3)²
  double probability = 0.0;  // of JB under a chi-square with 2 degrees of freedom
};
NormalityStatistics computeNormalityStatistics(const Workspace& work, int column, int first,
                                               int last);

// The six report lines of the test of `seriesName` (blank-padded) over first..last.
AnalysisLines normalityReportLines(const Workspace& work, const std::string& seriesName,
                                   int first, int last, const NormalityStatistics& result);

// A number of the report: "%20.4f" without its blanks, cut to 9 characters, right-aligned in
// 9; integer digits are never lost (an exponent form then); "Indef." when undefined.
std::string normalityNumberText(double value);

// Page painter of print kind 21.
int printNormalityReport(Canvas& page, WindowHandle owner);

}  // namespace tarsil
