// Descriptive statistics of up to nine series over the current sample: dialog 1177, the
// window 1178 and its printout (print kind 18).
#pragma once

#include <string>
#include <vector>

#include "estimation/analysis/line_report_window.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kDescriptiveSelectionDialog = 1177;
inline constexpr int kDescriptiveWindow = 1178;
inline constexpr int kMaxDescribedSeries = 9;

// Over the present values of a column; the deviation divides by their count. Not a number
// where there is no present value.
struct SeriesSummary {
  int count = 0;
  double mean = 0.0;
  double deviation = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
};
SeriesSummary summariseSeries(const Workspace& work, int column, int first, int last);
// The correlation of two columns over the observations present in both; not a number when
// there are none or one of them does not vary there.
double correlateSeries(const Workspace& work, int a, int b, int first, int last);
// Entry [a][b], a before b, is the correlation of columns[a] and columns[b] as correlateSeries
// gives it; the other entries are not numbers.
std::vector<std::vector<double>> correlateColumns(const Workspace& work,
                                                  const std::vector<int>& columns, int first,
                                                  int last);

// A statistic: "%20.10f" without its blanks, cut after the third decimal, right-aligned in
// 9 (10 characters when it needs them); an exponent form where integer digits would be lost
// or a nonzero value would read as zero; "Indef." when not a number.
std::string descriptiveNumberText(double value);
// A correlation: the same cut, right-aligned in 5 (6 characters when it needs them).
std::string correlationText(double value);

// The window's lines for the chosen (blank-padded) names; false after the refusal of a name
// that is no longer a series (point 86).
bool descriptiveStatisticsLines(const Workspace& work, const std::vector<std::string>& names,
                                int first, int last, AnalysisLines& lines, WindowHandle owner);

// Page painter of print kind 18.
int printDescriptiveStats(Canvas& page, WindowHandle owner);

}  // namespace tarsil
