// The graph window every graph instance runs in: its painting in the design's order, the
// mouse, the menu commands, the printout, and the settings dialogs the instances share
// ("Intervalos y títulos", "Formas y colores", the help box 1155).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"
#include "platform/window_handle.h"
#include "reports/graph_design.h"
#include "workspace.h"

namespace tarsil {

// Menu commands of the graph windows.
inline constexpr int kGraphTitlesCommand = 5025;
inline constexpr int kGraphStyleCommand = 5026;
inline constexpr int kGraphOptionsCommand = 2005;
inline constexpr int kGraphDecimalsCommand = 2007;
inline constexpr int kGraphPrintCommand = 2074;
inline constexpr int kGraphHelpCommand = 2046;
inline constexpr int kGraphHelpBox = 1155;

// One graph window's module state and behaviour. The state lives for the run; each instance
// decides what it resets when its window opens.
class GraphInstance {
 public:
  virtual ~GraphInstance() = default;

  GraphSettings settings;
  GraphPenCache pens;
  GraphLayout layout;
  GraphPrintOffsets printOffsets;
  int* decimals = nullptr;  // the work's setting, read at every paint

  virtual GraphLayoutRequest layoutRequest() const = 0;
  // At opening: resets and checks; false ends the window before it shows (after its message).
  virtual bool open(WindowHandle owner) = 0;
  // The axes, series, X marks and Y scale, on the screen or a page; false when it stopped
  // (after its message).
  virtual bool paintPlot(Canvas& canvas, const GraphLayout& layout, bool printing,
                         WindowHandle owner) = 0;
  // Drawn after the titles and before the legend, whose entries stay readable over it.
  virtual void paintUnderLegend(Canvas& canvas, const GraphLayout& layout, bool printing) {
    (void)canvas, (void)layout, (void)printing;
  }
  virtual std::vector<LegendEntry> legendEntries() const = 0;
  virtual void openTitlesDialog(WindowHandle owner) { (void)owner; }
  virtual void openStyleDialog(WindowHandle owner) { (void)owner; }
  virtual void openOptionsDialog(WindowHandle owner) { (void)owner; }
  virtual PrintKind printKind() const = 0;
  virtual std::string_view printTitle() const = 0;
  // The scale a screen paint draws with, from the data and the settings as they stand; the
  // printout draws with the last paint's.
  virtual void updateScale() {}
  // The Y labels written left of the plot at the scale of the last update, as drawn (none
  // when they stand elsewhere). The plot starts right of the widest, on the screen and on
  // paper.
  virtual std::vector<std::string> yScaleLabels() const { return {}; }
  // The characters of the longest of them.
  int longestYLabel() const;
  // The Y labels of the picture being drawn, taken once as it begins: the scale writes the
  // labels its margin was measured for.
  std::vector<std::string> pictureYLabels;
  // A negative spare of columns on a page is raised to 0 (the plot starts at the left edge).
  virtual bool raisePrintedSpare() const { return false; }

  int decimalsSetting() const { return decimals != nullptr ? *decimals : 2; }
  TitleLengths titleLengths() const;

  // In a panel work the individual of each row from `individualsFrom` on, read from the
  // period labels when the window opens (none otherwise): a line never joins two
  // individuals, so a panel stored individual by individual shows one line per individual,
  // and one stored period by period (where neighbouring rows are always two individuals)
  // shows its values as symbols.
  void readRowIndividuals(const Workspace& work, int first, int last);
  // Whether row t belongs to another individual than row t - 1 (never outside a panel).
  bool startsIndividual(int t) const {
    const long i = static_cast<long>(t) - individualsFrom;
    if (i <= 0 || i >= static_cast<long>(rowIndividuals.size())) return false;
    const int now = rowIndividuals[static_cast<std::size_t>(i)];
    return now == 0 || now != rowIndividuals[static_cast<std::size_t>(i - 1)];
  }
  // drawSeries over the points of rows firstRow, firstRow + 1, …: outside a panel in one
  // call, in a panel one call per run of rows of one individual.
  void drawSeriesByIndividual(Canvas& canvas, const GraphLayout& layout, const Pen& pen,
                              int style, std::span<const PlotPoint> points, int firstRow,
                              const SeriesClipping& clipping) const;
  std::vector<int> rowIndividuals;
  int individualsFrom = 0;
};

// What a window looks like: the template gives its caption and size.
struct GraphWindowSpec {
  std::string className;
  int templateId = 0;
  std::string menuName;
};

// The smallest client area of a graph window opened at `place`: three fifths of it. Below
// that the plot's margins, which are fixed in characters, leave no room for the plot, its
// scale and its legend.
inline Size graphMinimumClient(const Rect& place) {
  return {(place.right - place.left) * 3 / 5, (place.bottom - place.top) * 3 / 5};
}

// Runs the window modally; returns when it closes.
int runGraphWindow(Workspace& work, WindowHandle owner, GraphInstance& instance,
                   const GraphWindowSpec& spec);
// The whole picture (without background) on a printer page, from the instance's print
// offsets: 0 drawn, 1 stopped.
int printGraphPicture(Canvas& page, GraphInstance& instance, WindowHandle owner);
// The layout the instance's picture takes on a page of that size and font.
GraphLayout printedGraphLayout(Size page, const TextMetrics& metrics, const GraphInstance& instance);
// The picture on any canvas at the instance's layout, as the window paints it: the scale
// updated, and the plot moved right of its widest Y label where the margin is too narrow.
void paintGraphPicture(Canvas& canvas, GraphInstance& instance, WindowHandle owner);

// ------------------------------------------------------------------- shared dialogs

// "Intervalos y títulos": which of the design's controls a template has.
struct TitlesDialogSpec {
  std::string caption;  // empty: the template's
  bool xIntervals = true;
  bool xLimits = true;
};
class GraphTitlesDialog final : public DialogProcedure {
 public:
  GraphTitlesDialog(GraphSettings& settings, TitlesDialogSpec spec)
      : settings_(settings), spec_(std::move(spec)) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  GraphSettings& settings_;
  TitlesDialogSpec spec_;
};

// "Formas y colores".
struct StyleDialogSpec {
  std::string caption;             // empty: the template's
  std::vector<std::string> names;  // the list, in plotting order
  int defaultColour = -1;          // what "Por defecto" gives; -1 leaves the colour
  std::string_view noSelectionText;
  bool hasType = true;             // the drawing-type group (its OK stores it)
};
class GraphStyleDialog final : public DialogProcedure {
 public:
  GraphStyleDialog(std::span<SeriesStyle> styles, int& graphStyle, StyleDialogSpec spec)
      : styles_(styles), graphStyle_(graphStyle), spec_(std::move(spec)) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  std::span<SeriesStyle> styles_;
  int& graphStyle_;
  StyleDialogSpec spec_;
};

// The help box 1155 "Gráficos": closes on OK or Cancel.
void showGraphHelp(WindowHandle owner);

// A number shown for editing: the shortest fixed text that reads back as the same double.
std::string editableNumber(double value);

}  // namespace tarsil
