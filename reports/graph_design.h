// The one design every graph window shares: colours and pens, the layout of plot, titles and
// legend, the Y scale, series drawn as lines, symbols or bars, the legend and title dragging,
// and the re-layout of the picture on a printer page. Everything here is plain computation
// over a Canvas, so the screen and the printer share one painter (graph_painter.cpp); the
// layout, its dragging and its re-layout on a page are in graph_layout.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/message_box.h"

namespace tarsil {

// Colours by index: red, green, blue, black, dark blue, purple, yellow, grey, white. The
// style dialogs offer the first eight; white erases.
inline constexpr int kGraphColourCount = 9;
inline constexpr int kOfferedGraphColours = 8;
inline constexpr int kColourRed = 0;
inline constexpr int kColourGreen = 1;
inline constexpr int kColourBlack = 3;
inline constexpr int kColourWhite = 8;
extern const std::array<Colour, kGraphColourCount> graphColours;

// Dash styles: 0 solid, 1 dotted, 2 dashed, 3 dash-dot. Widths: 0 thin (1 unit), 1 thick (3).
inline constexpr int kGraphDashCount = 4;
inline constexpr int kGraphWidthCount = 2;
extern const std::array<PenStyle, kGraphDashCount> graphDashStyles;

struct SeriesStyle {
  int colour = kColourRed;
  int width = 0;
  int dash = 0;
};

// The drawing type of the whole window.
enum GraphStyle : int { kGraphLines = 0, kGraphSymbols = 1, kGraphBars = 2, kGraphLinesSymbols = 3 };

// Every pen a graph window draws with, [colour][width][dash], made when the window opens.
class GraphPenCache {
 public:
  void create();
  void release();
  bool created() const { return created_; }
  // A thick pen draws solid whatever its dash. Out-of-range indices are clamped.
  const Pen& pen(int colour, int width, int dash) const;
  const Pen& pen(const SeriesStyle& style) const { return pen(style.colour, style.width, style.dash); }
  const Pen& framePen() const { return pen(kColourBlack, 0, 0); }
  const Pen& dottedPen() const { return pen(kColourBlack, 0, 1); }
  const Pen& erasePen() const { return pen(kColourWhite, 1, 0); }
  // Caches holding pens now, over the whole program (each window releases its own).
  static int liveCaches();

 private:
  std::array<Pen, kGraphColourCount * kGraphWidthCount * kGraphDashCount> pens_{};
  bool created_ = false;
};

// What the user sets through "Intervalos y títulos" and "Formas y colores".
struct GraphSettings {
  std::string mainTitle;   // at most 49 characters
  std::string yAxisTitle;  // at most 19
  std::string xAxisTitle;  // at most 49
  int yIntervals = 10;
  int xIntervals = 10;
  bool yMinimumIsDefault = true;
  bool yMaximumIsDefault = true;
  double yMinimumValue = 0.0;
  double yMaximumValue = 0.0;
  bool xMinimumIsDefault = true;
  bool xMaximumIsDefault = true;
  std::string xMinimumText = "0";  // a period label or a number, blank-padded to 29
  std::string xMaximumText = "0";
  bool legendVisible = true;
  bool legendFramed = true;
  int style = kGraphLines;
};
inline constexpr int kMainTitleLength = 49;
inline constexpr int kYTitleLength = 19;
inline constexpr int kXTitleLength = 49;
inline constexpr int kXLimitTextSize = 29;
inline constexpr int kMaxGraphIntervals = 100;

// A box of the layout; bounds inclusive for the mouse.
struct GraphBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool contains(Point p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
  int midX() const { return left + (right - left) / 2; }
  int midY() const { return top + (bottom - top) / 2; }
  friend bool operator==(const GraphBox&, const GraphBox&) = default;
};

enum class LegendState { kNormal = 0, kSelected = 1, kMoving = 2, kResizing = 3 };
enum class TitleDrag { kNone, kMain, kY, kX };

// The margins the design keeps each side of the plot, in characters, before any widening
// for the Y labels.
inline constexpr int kPlotSideChars = 15;

struct GraphLayout {
  int charWidth = 8;
  int lineHeight = 16;
  Rect client;
  int plotLeft = 0;
  int plotTop = 0;
  int plotRight = 0;
  int plotBottom = 0;
  GraphBox legendBox;
  GraphBox titleBox;
  GraphBox yTitleBox;
  GraphBox xTitleBox;
  LegendState legendState = LegendState::kNormal;
  TitleDrag titleDrag = TitleDrag::kNone;
  Point lastPointer;
  CursorShape cursor = CursorShape::kArrow;
};

// What an instance asks of the layout at opening.
struct GraphLayoutRequest {
  int legendEntries = 1;
  int titleChars = 50;    // width of the main-title box in characters
  int xTitleChars = 50;   // of the X-title box
  int yTitleLines = 20;   // height of the Y-title box in lines
  int legendNameChars = 12;  // the longest legend name, without its padding
};
// The legend box at its default place, inside the plot: a character from its right edge, two
// lines below its top, as wide as its longest name needs (at most the design's 21 characters,
// at most the plot's width less a character each side) and (3 + n) lines high, or only a half
// line below the last entry where that would cover more than a third of the plot's height;
// raised where the plot is too short for it.
GraphBox defaultLegendBox(const GraphLayout& layout, int entries, int nameChars);

GraphLayout layoutGraphWindow(Size client, const TextMetrics& metrics,
                              const GraphLayoutRequest& request);
// Keeps what the user moved when the window changes size: a moved box stays where it was
// put; the others take their places in the new layout.
void carryMovedBoxes(const GraphLayout& oldDefault, const GraphLayout& current,
                     GraphLayout& newLayout);

// A flat axis range (lowest equal to highest) widened about its value, so that the value
// stands in the middle of the axis and the marks read differently: by half a tenth of the
// value's power of ten each way (7.25 gives 7.20 to 7.30, 2e14 gives 1.95e14 to 2.05e14), and
// by 0.05 each way at zero or below the smallest normal double. A range that would pass the
// largest double is widened on its inner side only. A range that is not flat is left alone.
void widenFlatRange(double& lowest, double& highest);

// size × (v − lo) ÷ (hi − lo): where v stands along a span `size` long that runs from lo to
// hi. Computed as written while the product and the difference are finite; past that, on
// halves of the three values (exact for normal doubles), so that values up to the largest
// double never overflow to an infinite position.
double scaledSpan(double size, double v, double lo, double hi);
// size × v ÷ range, with the division first where the product would overflow.
double scaledOffset(double size, double v, double range);

// The maximum maps one line below plotTop, the minimum onto the X axis.
double valueToY(const GraphLayout& layout, double v, double minimum, double maximum);
// A coordinate as drawn: truncated toward zero, and kept far inside the int range whatever the
// value (a non-finite one never reaches here: callers skip it). Inline: every point of every
// series passes through it.
inline int toDevice(double position) {
  constexpr double kFar = 1.0e6;  // far outside any screen or page
  if (std::isnan(position)) return 0;
  return static_cast<int>(std::clamp(position, -kFar, kFar));
}
// The coordinate of a value that lies within its axis's range (the ends included): as drawn,
// and kept within the axis's device span [from, to] (either order). Scaling and truncation
// can put the value that sets an end of the axis a unit beyond the frame (an odd span's half,
// a last bit of a product); it belongs on the frame, and is drawn there.
inline int toDeviceOnAxis(double position, int from, int to) {
  return std::clamp(toDevice(position), std::min(from, to), std::max(from, to));
}

// The room, in characters, of a Y label in the margin left of the plot (15 characters, less
// one at the edge and one before the axis).
inline constexpr int kAxisLabelRoom = 13;
// The labels of one axis's marks, in order: " %6.Nf" by decimals where every label fits
// `room` characters and neighbouring marks read differently; otherwise one exponent form for
// them all (" 2.800E+14"), so that no digit is lost, no label covers the plot and no two
// neighbours look alike.
std::vector<std::string> graphAxisLabels(int decimals, std::span<const double> values,
                                         int room = kAxisLabelRoom);
// One label alone.
std::string graphAxisLabel(int decimals, double value);
// Without surrounding blanks.
std::string trimmedAxisLabel(int decimals, double value);

// Where a Y label stands: centred on its mark's height, ending a character before the mark,
// and at least `minimumLeftChars` from the left edge (one on the screen, more on paper).
struct YLabelPlacement {
  int minimumLeftChars = 1;
};
// The top of a label whose line is centred on the height y.
inline int labelTopCentredOn(int y, int lineHeight) { return y - lineHeight / 2; }
// The width a Y label takes: the canvas's measure of it at its font, never less than its
// characters in the fixed font's `charWidth`.
int yLabelWidth(const Canvas& canvas, std::string_view label, int charWidth);
// The left edge of a Y label that ends where its mark starts, a character left of `right`
// (the axis the mark meets), but not left of `minimumLeft`.
int yLabelLeft(const Canvas& canvas, int right, std::string_view label, int charWidth,
               int minimumLeft);
// The least left edge of a plot whose Y labels stand left of it, `minimumLeftChars` from the
// edge, each ending where its mark (a character long) starts: the widest label, measured at
// the canvas's font, and those characters and the mark's.
int plotLeftForYLabels(const Canvas& canvas, int charWidth, std::span<const std::string> labels,
                       int minimumLeftChars);
// The plot starts right of its widest Y label: the design's margin, or further right where a
// label would not fit in it (it would run across its mark and the axis). Never past the
// plot's right edge.
void fitPlotToYLabels(GraphLayout& layout, const Canvas& canvas,
                      std::span<const std::string> labels, int minimumLeftChars);
// One Y mark and its label at height y.
// An empty label draws the mark alone.
void drawYMark(Canvas& canvas, const GraphLayout& layout, int y, std::string_view label,
               const YLabelPlacement& placement);
// The values of the Y marks from minimum to maximum in `intervals` steps (none below 1).
std::vector<double> yAxisMarks(double minimum, double maximum, int intervals);
// The characters of the longest of some labels.
int longestLabel(std::span<const std::string> labels);
// Which Y labels are written: one whose line would overlap a label already written is left
// out (its mark is still drawn), so a short plot shows fewer labels, each readable. Labels
// are offered in order of importance.
// A label has room where its mark stands a line or more from each written one, as drawn or
// as placed before truncation: marks a whole line apart whose scaled places fall a hair short
// of it (0.09 of ±0.1) are truncated a unit nearer, and still have their room.
class YLabelSpacing {
 public:
  explicit YLabelSpacing(int lineHeight) : lineHeight_(lineHeight) {}
  // Whether a label whose mark is drawn at y, placed at `placed` before truncation, may be
  // written; if so it is kept.
  bool take(int y, double placed);

 private:
  struct Mark {
    int drawn;
    double placed;
  };
  int lineHeight_;
  std::vector<Mark> taken_;
};
// Which X labels are written, left to right: a label is written only where it clears the one
// written before it by a character's width, measured at the canvas's font (the printer's on
// paper); one that would not is left out, its mark still drawn. Labels are in the fixed font,
// whose characters are all `charWidth` wide to a device unit: a label far enough from the one
// before is taken without measuring, a nearer one by the canvas's own text width.
class XLabelSpacing {
 public:
  XLabelSpacing(const Canvas& canvas, int charWidth) : canvas_(canvas), gap_(charWidth) {}
  // Whether a label with its left edge at x may be written; if so it is kept.
  bool take(int x, std::string_view label);

 private:
  const Canvas& canvas_;
  int gap_;
  bool any_ = false;
  int lastX_ = 0;
  std::string last_;  // the last label written
};
// The Y scale from minimum to maximum in `intervals` steps (none below 1). Marks are counted,
// so the loop ends whatever the values. Labels that would overlap are left out, the lowest
// and the highest kept first. `labels`, one a mark, are those already formatted for them;
// without them (or with another count) they are formatted here.
void drawYAxisScale(Canvas& canvas, const GraphLayout& layout, double minimum, double maximum,
                    int intervals, int decimals, const YLabelPlacement& placement,
                    std::span<const std::string> labels = {});
// An X mark across the line at axisY, its label's top-left at (x, labelTop).
void drawXMark(Canvas& canvas, const GraphLayout& layout, int x, int axisY, int labelTop,
               std::string_view label);

// One point of a plotted series; a missing or non-finite value is not drawn and breaks lines.
struct PlotPoint {
  double x = 0;
  double y = 0;
  bool present = true;
};

// The plot's frame is [plotLeft, plotRight] × [plotTop, plotBottom]: no line, band, symbol or
// bar of a series is drawn past it.
// The part of the segment from (x1, y1) to (x2, y2) that lies within the frame, in place;
// false when none of it does.
bool clipToPlotFrame(const GraphLayout& layout, double& x1, double& y1, double& x2, double& y2);
// The segment drawn as far as it lies within the frame; whether anything was drawn.
bool drawFramedLine(Canvas& canvas, const GraphLayout& layout, double x1, double y1, double x2,
                    double y2);
// A symbol of `side` for a point within the frame: its top-left corner on the point, moved back
// inside the frame where the square would pass its right or bottom edge. A point outside the
// frame draws nothing; whether it was drawn.
bool drawFramedSymbol(Canvas& canvas, const GraphLayout& layout, int x, int y, int side);

// Which elements the instance leaves out beyond what the frame cuts.
struct SeriesClipping {
  bool linesTestY = false;    // a segment is drawn only with both ends within the plot's height
  bool barsTestY = false;     // y within [plotTop, plotBottom]
  bool barsTestBase = false;  // the base within them too
  bool barsTestX = false;     // x and x + width within (plotLeft, plotRight]
  int barBase = 0;            // the y every bar stands on
  int barWidth = 1;
};
// A series in the window's style, within the plot's frame: segments are cut at the frame,
// symbols of points outside it are left out, bars are cut at it. Every present value within
// the frame shows: in the line style a value that no drawn segment reaches (no present
// neighbour, or its segments left out) is drawn as a symbol.
void drawSeries(Canvas& canvas, const GraphLayout& layout, const Pen& pen, int style,
                std::span<const PlotPoint> points, const SeriesClipping& clipping);

// Background (screen only), the fixed font and the frame pen.
void beginGraphPicture(Canvas& canvas, const GraphLayout& layout, const GraphPenCache& pens,
                       bool printing);

struct GraphTitles {
  std::string_view main;
  std::string_view y;
  std::string_view x;
};
// The titles at their boxes; the one being dragged is left out (its outline stands for it).
// The Y title's box, moved left of the Y labels where its column would stand on them: labels
// up to `labelChars` wide (their leading blank counted) that end a character before the axis
// and start no further left than `minimumLeftChars`. A title elsewhere stays where it is.
GraphBox yTitleClearOfLabels(const GraphLayout& layout, int labelChars, int minimumLeftChars);
void drawGraphTitles(Canvas& canvas, const GraphLayout& layout, const GraphTitles& titles);

struct LegendEntry {
  std::string name;  // blank-padded to 12
  Pen pen;
};
// The legend in its normal or selected look, a hollow box: the data under it stay visible. A
// box narrower than the name shortens it in the normal look only.
void drawLegend(Canvas& canvas, const GraphLayout& layout, const GraphPenCache& pens,
                std::span<const LegendEntry> entries, bool selectedLook, bool framed);
// While the legend or a title is dragged: its box dotted with a white fill at the pointer.
void drawDragOutline(Canvas& canvas, const GraphLayout& layout, const GraphPenCache& pens);

// The mouse on a graph window.
enum class GraphMouseEvent { kPress, kMove, kRelease, kDoubleClick };
struct GraphMouseOutcome {
  bool repaint = false;                // the whole window
  bool outlineChanged = false;         // only the dragged outline moved
  std::optional<CursorShape> cursor;   // a cursor to show
};
struct TitleLengths {
  int main = 0;
  int y = 0;
  int x = 0;
};
GraphMouseOutcome handleGraphMouse(GraphLayout& layout, bool legendVisible,
                                   const TitleLengths& titles, GraphMouseEvent event, Point at);

// The layout in characters and lines from the plot's top-left corner, for the printout.
struct GraphPrintOffsets {
  int plotWidth = 0;  // characters
  int plotHeight = 0; // lines
  int legendTop = 0, legendBottom = 0, titleTop = 0, yTitleTop = 0, xTitleTop = 0;     // lines
  int legendLeft = 0, legendRight = 0, titleLeft = 0, yTitleLeft = 0, xTitleLeft = 0;  // chars
  // The far edges of the title boxes, so a plot narrowed on the page keeps them in place.
  int titleRight = 0, xTitleRight = 0;  // chars
  int yTitleBottom = 0;                 // lines
};
GraphPrintOffsets captureGraphPrintOffsets(const GraphLayout& layout);
// The margins a printed graph keeps round its plot: 13 characters each side (the Y title
// stands 13 characters left of the plot and a Y label fits in them; on the right the legend's
// overhang and the last X label) and 4 lines below (the X labels and title).
inline constexpr int kPrintedGraphSideChars = 13;
inline constexpr int kPrintedGraphBottomLines = 4;
// The layout rebuilt on a page from the offsets, with the page's font. A plot wider or
// taller than the page leaves room for its margins is narrowed or shortened to fit, and the
// boxes keep their places relative to it, so a window of any size prints whole.
// `leftChars` is the least margin left of the plot, which the Y labels need.
GraphLayout layoutPrintedGraph(Size page, const TextMetrics& metrics,
                               const GraphPrintOffsets& offsets, bool raiseNegativeSpare,
                               int leftChars = kPrintedGraphSideChars);
// The least distance of a printed Y label from the page's left edge, in characters.
inline constexpr int kPrintedYLabelLeftChars = 4;
// The plot's extent on a page: the carried one, or what the page leaves for it beside its
// margins (never below one unit).
int fitPrintedExtent(int carried, int available);
// How far a span [from, to] of a carried layout (units from the plot's start, whose extent
// shrinks from `carried` to `fitted`) moves: a span near the plot's start keeps its place, one
// near its end or beyond keeps its distance from the end, one in the middle keeps its
// proportional place.
int fittedSpanShift(int from, int to, int carried, int fitted);

// Number of characters of a UTF-8 text.
int graphTextLength(std::string_view text);
// The text blank-padded (or cut) to `width` characters.
std::string padGraphName(std::string_view text, int width = 12);
// Leading and trailing blanks removed.
std::string trimGraphText(std::string_view text);
// Lenient readings of typed numbers: what follows the number is ignored; no number reads 0.
int readLeadingInteger(std::string_view text);
double readLeadingNumber(std::string_view text);
// Interval counts are kept at most kMaxGraphIntervals.
int clampIntervals(int count);

}  // namespace tarsil
