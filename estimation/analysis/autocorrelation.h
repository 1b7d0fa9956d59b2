// The autocorrelation (ACF) and partial autocorrelation (PACF) functions of one series over
// the current sample: the options dialogs 1165 and 1205, the computations, the table window
// 1167 and the bar graph 1168 with their printouts (print kinds 4 and 6).
#pragma once

#include <array>
#include <string>

#include "estimation/analysis/line_report_window.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kAutocorrelationCommand = 2073;
inline constexpr int kPartialAutocorrelationCommand = 2093;
inline constexpr int kAutocorrelationDialog = 1165;
inline constexpr int kPartialAutocorrelationDialog = 1205;
inline constexpr int kAutocorrelationHelp = 1166;
inline constexpr int kAutocorrelationTable = 1167;
inline constexpr int kAutocorrelationGraph = 1168;
inline constexpr int kMaxLagCount = 499;

enum BandType { kUniformBand = 0, kWideningBand = 1, kNoBand = 2 };
enum LagMarkMode { kMarksAtZero = 1, kMarksBelow = 2, kNoMarks = 3 };

struct AutocorrelationState {
  Workspace* work = nullptr;
  int first = 0;
  int last = 0;
  int decimals = 2;
  int command = kAutocorrelationCommand;
  std::string seriesName;  // blank-padded to 12
  int lagCount = 0;
  std::string title = " ";
  int titleShown = 1;
  int titleBelow = 0;
  int lagMarkMode = kMarksAtZero;
  int bandType = kUniformBand;
  double uniformBand = 0.0;
  std::array<double, kMaxLagCount + 1> coefficients{};  // entry k: lag k
  std::array<double, kMaxLagCount + 1> bandWidths{};

  // The table window and the printouts.
  AnalysisLines lines;
  LineReportView view;
  int printColumns = 70;
  int printRows = 0;
  int titleRowOffset = 0;
  int titleColumnOffset = 0;
  int barSpacingColumns = 2;
  bool barsFitted = false;  // the graph narrowed its bars to show every lag

  int sampleLength() const { return last - first + 1; }
  bool partial() const { return command != kAutocorrelationCommand; }
};
AutocorrelationState& autocorrelationState();

// The coefficients of lags 1..K and both bands into the state: 1 ready, 0 after a message.
int computeAutocorrelation(int lagCount, const std::string& seriesName, WindowHandle owner);
int computePartialAutocorrelation(int lagCount, const std::string& seriesName,
                                  WindowHandle owner);

// "%11.0f" … "%11.5f" by decimals, "%11.6f" for any other count; a nonzero value that would
// read as zero in the exponent form that fits 10 characters after a blank.
std::string formatNumber11(double value, int decimals);
// The table's lines from the state.
AnalysisLines autocorrelationTableLines(const AutocorrelationState& s);

// The bar graph's geometry, on the screen or on a page.
struct BarPlotGeometry {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int gap = 0;
  int barWidth = 1;
  // From one bar's left edge to the next one's: gap + barWidth, or less where the bars were
  // narrowed to fit (fitBarsToPlot).
  double pitch = 1;
  bool fitted = false;
  int lineHeight = 1;
  int charWidth = 1;
  // The left edge of lag k's bar (k from 1).
  int barX(int k) const { return left + charWidth + static_cast<int>((k - 1) * pitch); }
};
// The window's geometry for a client area (the plot narrowed where bars are few), spaced for
// `bars` bars.
BarPlotGeometry screenBarPlotGeometry(Size client, int lineHeight, int charWidth, int bars);
// The bars the graph draws: every lag up to K that the sample has (min(K, n)).
int drawnBarCount(const AutocorrelationState& s);
// Sets the pitch for `bars` bars: gap + barWidth where the last bar then ends within the
// plot; otherwise (or always with `fit`) the bars narrow and close up so that the first
// starts a character right of the plot's left edge and the last ends a character left of its
// right edge, however many there are.
void fitBarsToPlot(BarPlotGeometry& g, int bars, bool fit = false);
// The step between numbered lags: the smallest of 1, 2, 5, 10, 20, 50, … whose spacing at
// `pitch` units a lag clears a number `widestNumber` wide by `gap`.
int lagNumberStep(double pitch, int widestNumber, int gap);
// Draws axis, scale, band, bars and lag numbers; returns the first lag whose bar had to be
// clipped at the plot's top, 0 when none.
int drawBarPlot(Canvas& canvas, const BarPlotGeometry& g, const AutocorrelationState& s);

// Page painters of print kinds 4 and 6.
int printAutocorrelationTable(Canvas& page, WindowHandle owner);
int printAutocorrelationGraph(Canvas& page, WindowHandle owner);

// Opens the table window, and from it the graph (used by the options dialog).
void showAutocorrelationTable(WindowHandle owner);

}  // namespace tarsil
