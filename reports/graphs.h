// The graph windows built on the shared design: the time and scatter graph of series with its
// selection dialogs and the GRAF statement, the residual graph and the graph of observed and
// estimated values. Entries called from other subsystems are declared in services.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window_handle.h"
#include "reports/graph_window.h"
#include "workspace.h"

namespace tarsil {

// Templates and window classes.
inline constexpr int kResidualGraphTemplate = 1150;
inline constexpr int kFitGraphTemplate = 1152;
inline constexpr int kGraphStyleDialog = 1153;
inline constexpr int kFitGraphTitlesDialog = 1154;
inline constexpr int kSeriesGraphTitlesDialog = 1154;
inline constexpr int kResidualOptionsDialog = 1156;
inline constexpr int kResidualTitlesDialog = 1158;
inline constexpr int kTimeSelectionDialog = 1185;
inline constexpr int kScatterSelectionDialog = 1186;
inline constexpr int kSeriesGraphTemplate = 1188;

// ----------------------------------------------------------- time and scatter graphs

// What the selection dialogs and GRAF hand to the series graph window.
struct SeriesGraphState {
  Workspace* work = nullptr;
  int first = 0;  // the current sample
  int last = 0;
  int graphKind = 0;  // 0 time graph, 1 scatter graph
  std::vector<std::string> plottedSeries;  // blank-padded to 12, at most 100
  std::string xSeriesName;                 // blank-padded to 12
  std::array<SeriesStyle, kMaxSeries> styles{};
};
SeriesGraphState& seriesGraphState();

// The series graph window's instance: settings, layout and what its opening computed.
class SeriesGraph final : public GraphInstance {
 public:
  int graphFirst = 0;
  int graphLast = 0;
  double yAxisMinimum = 0, yAxisMaximum = 0, xAxisMinimum = 0, xAxisMaximum = 0;

  GraphLayoutRequest layoutRequest() const override;
  bool open(WindowHandle owner) override;
  bool paintPlot(Canvas& canvas, const GraphLayout& layout, bool printing,
                 WindowHandle owner) override;
  std::vector<std::string> yScaleLabels() const override;
  std::vector<LegendEntry> legendEntries() const override;
  PrintKind printKind() const override { return 11; }
  std::string_view printTitle() const override { return "Gráfico de series"; }
  bool raisePrintedSpare() const override { return true; }
};
SeriesGraph& seriesGraph();

// Every setting of the series graph back to its value at the opening of a selection dialog.
void resetSeriesGraphSettings(int first, int last);
// Opens the window 1188 over the state as it stands.
int openSeriesGraphWindow(WindowHandle owner);
// Page painter of print kind 11.
int printSeriesGraph(Canvas& page, WindowHandle owner);

// ------------------------------------------------------------------- residual graph

class ResidualGraph final : public GraphInstance {
 public:
  Workspace* work = nullptr;
  int first = 0;
  int last = 0;
  double sigma = 1.0;
  bool standardised = false;
  bool bandVisible = true;
  bool xLabelsAtMiddle = false;
  SeriesStyle style{};
  int residualColumn = -1;
  // The scale of the last paint, which the printout draws with.
  double divisor = 1.0;
  double halfRange = 1.0;

  GraphLayoutRequest layoutRequest() const override;
  bool open(WindowHandle owner) override;
  bool paintPlot(Canvas& canvas, const GraphLayout& layout, bool printing,
                 WindowHandle owner) override;
  std::vector<std::string> yScaleLabels() const override;
  void paintUnderLegend(Canvas& canvas, const GraphLayout& layout, bool printing) override;
  void updateScale() override { computeScale(); }
  std::vector<LegendEntry> legendEntries() const override;
  void openTitlesDialog(WindowHandle owner) override;
  void openStyleDialog(WindowHandle owner) override;
  void openOptionsDialog(WindowHandle owner) override;
  PrintKind printKind() const override { return 15; }
  std::string_view printTitle() const override { return "Gráfico de los residuos"; }

  // The scale from the residuals and the settings (divisor and half-range).
  void computeScale();
};
ResidualGraph& residualGraph();
// Page painter of print kind 15.
int printResidualGraph(Canvas& page, WindowHandle owner);

// ---------------------------------------------------------- observed and estimated

class FitGraph final : public GraphInstance {
 public:
  Workspace* work = nullptr;
  std::string dependentName;
  int first = 0;
  int last = 0;
  int methodCode = 8;
  int dependentColumn = -1;
  int residualColumn = -1;
  std::array<SeriesStyle, 2> styles{};
  std::array<std::string, 2> legendNames;
  // What the last paint computed, which the printout draws with.
  int drawnFirst = 0;
  int drawnLast = 0;
  double yMinimum = 0;
  double yMaximum = 0;

  GraphLayoutRequest layoutRequest() const override;
  bool open(WindowHandle owner) override;
  bool paintPlot(Canvas& canvas, const GraphLayout& layout, bool printing,
                 WindowHandle owner) override;
  void updateScale() override { computeRanges(); }
  std::vector<std::string> yScaleLabels() const override;
  std::vector<LegendEntry> legendEntries() const override;
  void openTitlesDialog(WindowHandle owner) override;
  void openStyleDialog(WindowHandle owner) override;
  PrintKind printKind() const override { return 14; }
  std::string_view printTitle() const override {
    return "Gráfico de valores observados y estimados";
  }

  // The drawn range and the Y range from the settings.
  void computeRanges();
};
FitGraph& fitGraph();
// Page painter of print kind 14.
int printFitGraph(Canvas& page, WindowHandle owner);

// The column of the series of that name (blank-padded to 12 and compared exactly), -1 when
// the work has none.
int graphSeriesColumn(const Workspace& work, std::string_view name);

// The period label of an observation as an axis shows it: without surrounding blanks, and
// for annual, quarterly and monthly data without its century (1973.1 is written 73.1) unless
// `wholeYears`; undated and panel labels whole.
std::string axisPeriodLabel(const Workspace& work, int observation, bool wholeYears = false);
// Whether the X marks from observation `firstMark` to `lastMark` stand in different
// centuries (dated data only): their labels then keep four-digit years, so that 1970.1,
// 2009.3 and 2049.1 never read 70.1, 09.3 and 49.1.
bool periodLabelsCrossCentury(const Workspace& work, int firstMark, int lastMark);
// The last of the marks from `first` every `step` observations up to `last`.
inline int lastMarkOf(int first, int last, int step) {
  return step > 0 && last >= first ? first + (last - first) / step * step : first;
}
// The first observation of first..last whose label equals the text; failing that, the first
// whose label reads as the same number; -1 when none.
int findPeriodLabel(const Workspace& work, int first, int last, std::string_view text);

}  // namespace tarsil
