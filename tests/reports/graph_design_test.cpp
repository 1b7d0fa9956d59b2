// The shared graph design, headless: layout, scales, legend zones, the drag state machine and
// the printed re-layout, checked on recorded drawing against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "reports/graph_design.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

using Op = RecordingCanvas::Op;
using OpKind = RecordingCanvas::OpKind;

// The headless fixed font: 8 pixels wide, 16 high with 2 of external leading.
constexpr TextMetrics kMetrics{16, 13, 2, 8};
constexpr int kCw = 8;
constexpr int kLh = 18;

GraphLayout windowLayout(int legendEntries = 2, int titleChars = 50) {
  return layoutGraphWindow({820, 510}, kMetrics, {legendEntries, titleChars, 50, 20});
}

TEST(GraphLayoutTest, PlotBoxesAndTitlesFollowTheCharacterGrid) {
  const GraphLayout l = windowLayout();
  EXPECT_EQ(l.charWidth, kCw);
  EXPECT_EQ(l.lineHeight, kLh);
  EXPECT_EQ(l.plotLeft, 15 * kCw);
  EXPECT_EQ(l.plotRight, 820 - 15 * kCw);
  EXPECT_EQ(l.plotTop, 4 * kLh);
  EXPECT_EQ(l.plotBottom, 510 - 4 * kLh);
  // The legend: 21 characters wide for names of 12, a character inside the plot's right
  // edge, (3 + n) lines high.
  EXPECT_EQ(l.legendBox, (GraphBox{700 - 22 * kCw, 72 + 2 * kLh, 700 - kCw,
                                   72 + 2 * kLh + 5 * kLh}));
  // A 50-character title box centred on the 580-pixel plot.
  EXPECT_EQ(l.titleBox, (GraphBox{120 + (580 - 400) / 2, 72 - 3 * kLh, 120 + (580 - 400) / 2 + 400,
                                  72 - kLh}));
  EXPECT_EQ(l.yTitleBox, (GraphBox{2 * kCw, 72, 4 * kCw, 72 + 20 * kLh}));
  EXPECT_EQ(l.xTitleBox.top, 438 + 2 * kLh);
}

// At the opening size and the smallest the window allows (three fifths of it), with one to
// five entries and names of 1 to 12 characters: the legend box lies
// inside the plot, covers at most a third of its height where its entries allow, and every
// name is written whole (blanks aside) within the box.
TEST(GraphLayoutTest, LegendFitsInsideThePlotAtEverySize) {
  GraphPenCache pens;
  pens.create();
  for (const Size client : {Size{820, 510}, Size{492, 306}})
    for (const int entries : {1, 2, 5})
      for (const int nameChars : {1, 7, 12}) {
        SCOPED_TRACE(std::to_string(client.width) + "x" + std::to_string(client.height) + ", " +
                     std::to_string(entries) + " entries of " + std::to_string(nameChars));
        const GraphLayout l = layoutGraphWindow(client, kMetrics, {entries, 50, 50, 20, nameChars});
        const GraphBox& box = l.legendBox;
        EXPECT_GE(box.left, l.plotLeft);
        EXPECT_LE(box.right, l.plotRight);
        EXPECT_GE(box.top, l.plotTop);
        EXPECT_LE(box.bottom, l.plotBottom);
        const int height = box.bottom - box.top;
        if ((entries + 2) * kLh <= (l.plotBottom - l.plotTop) / 3) {
          EXPECT_LE(height, (l.plotBottom - l.plotTop) / 3);
        }
        EXPECT_GE(height, (entries + 1) * kLh);  // the entries, a line from the top
        const std::string name(static_cast<std::size_t>(nameChars), 'N');
        std::vector<LegendEntry> list(static_cast<std::size_t>(entries),
                                      LegendEntry{padGraphName(name), pens.framePen()});
        RecordingCanvas canvas;
        drawLegend(canvas, l, pens, list, false, true);
        for (const Op& op : canvas.ops) {
          if (op.kind != OpKind::kText) continue;
          EXPECT_EQ(trimGraphText(op.text), name);
          EXPECT_LT(op.rect.left + nameChars * kCw, box.right);
        }
      }
  // Where the plot is narrower than the name needs, the name is shortened to end inside it.
  const GraphLayout narrow = layoutGraphWindow({400, 300}, kMetrics, {1, 50, 50, 20, 12});
  EXPECT_GE(narrow.legendBox.left, narrow.plotLeft);
  EXPECT_LE(narrow.legendBox.right, narrow.plotRight);
  RecordingCanvas canvas;
  drawLegend(canvas, narrow, pens, {{LegendEntry{padGraphName("CONSUMOPRIVA"), pens.framePen()}}},
             false, true);
  ASSERT_EQ(canvas.texts().size(), 1u);
  EXPECT_LE(narrow.legendBox.left + 7 * kCw + trimGraphText(canvas.texts()[0]).size() * kCw,
            static_cast<std::size_t>(narrow.legendBox.right - kCw));
  pens.release();
}

TEST(GraphLayoutTest, TitleWiderThanThePlotStaysCentredAndStartsLeftOfIt) {
  const GraphLayout l = windowLayout(1, 80);  // 640 pixels on a 580-pixel plot
  EXPECT_EQ(l.titleBox.left, 120 - 30);
  EXPECT_EQ(l.titleBox.right - l.titleBox.left, 640);
  EXPECT_LT(l.titleBox.left, l.plotLeft);
}

TEST(GraphLayoutTest, MovedBoxesKeepTheirPlaceWhenTheWindowGrows) {
  const GraphLayout before = windowLayout();
  GraphLayout moved = before;
  moved.legendBox = GraphBox{200, 100, 368, 190};  // dragged left by the user
  GraphLayout grown = layoutGraphWindow({1020, 610}, kMetrics, {2, 50, 50, 20});
  const GraphLayout grownDefault = grown;
  carryMovedBoxes(before, moved, grown);
  EXPECT_EQ(grown.legendBox, (GraphBox{200, 100, 368, 190}));
  EXPECT_EQ(grown.titleBox, grownDefault.titleBox);  // not moved: follows the new size
}

TEST(GraphScaleTest, ValueToYPutsTheMaximumOneLineBelowThePlotTop) {
  const GraphLayout l = windowLayout();
  EXPECT_DOUBLE_EQ(valueToY(l, 10.0, 0.0, 10.0), l.plotTop + kLh);
  EXPECT_DOUBLE_EQ(valueToY(l, 0.0, 0.0, 10.0), l.plotBottom);
  EXPECT_DOUBLE_EQ(valueToY(l, 5.0, 0.0, 10.0), l.plotBottom - (l.plotBottom - l.plotTop - kLh) / 2.0);
}

// Ranges up to the whole span of the doubles: every value of the range maps to a finite
// height between the X axis and one line below the plot top, in order, with the ends exact;
// the marks run from the minimum to the maximum in equal finite steps.
TEST(GraphScaleTest, PositionsAndMarksNeverOverflowUpToTheLargestDouble) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  const struct {
    double minimum;
    double maximum;
  } ranges[] = {{0.0, 10.0},        {1e305, 8e305},      {0.95e307, 1.05e307},
                {-1e307, 1e307},    {1e307, 1.7e308},    {-1.7e308, 1.7e308},
                {-1.7e308, -1e300}, {-kLargest, kLargest}, {kLargest - 1e307, kLargest}};
  const GraphLayout l = windowLayout();
  const double size = l.plotBottom - l.plotTop - kLh;
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << r.minimum << " to " << r.maximum);
    EXPECT_DOUBLE_EQ(valueToY(l, r.minimum, r.minimum, r.maximum), l.plotBottom);
    EXPECT_DOUBLE_EQ(valueToY(l, r.maximum, r.minimum, r.maximum), l.plotTop + kLh);
    // The midpoint, written as halves so that it is itself finite.
    const double middle = r.minimum / 2 + r.maximum / 2;
    EXPECT_NEAR(valueToY(l, middle, r.minimum, r.maximum), l.plotBottom - size / 2, 1e-6);
    const std::vector<double> marks = yAxisMarks(r.minimum, r.maximum, 10);
    ASSERT_EQ(marks.size(), 11u);
    EXPECT_EQ(marks.front(), r.minimum);
    const double halfSpread = r.maximum / 2 - r.minimum / 2;
    EXPECT_NEAR(marks.back() / 2, r.maximum / 2, 1e-12 * halfSpread);
    double lastY = l.plotBottom + 1.0;
    for (std::size_t j = 0; j < marks.size(); ++j) {
      ASSERT_TRUE(std::isfinite(marks[j])) << j;
      const double y = valueToY(l, marks[j], r.minimum, r.maximum);
      ASSERT_TRUE(std::isfinite(y)) << j;
      EXPECT_NEAR(y, l.plotBottom - size * static_cast<double>(j) / 10, 1e-6) << j;
      EXPECT_LT(y, lastY) << j;
      lastY = y;
    }
  }
}

// The same for a span drawn across (the scatter's X) and for an offset from a centre (the
// prediction diagram): the division comes first where the product would overflow.
TEST(GraphScaleTest, ScaledSpansAndOffsetsStayFinite) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  EXPECT_DOUBLE_EQ(scaledSpan(600, 1.7e308, -1.7e308, 1.7e308), 600);
  EXPECT_DOUBLE_EQ(scaledSpan(600, 0.0, -kLargest, kLargest), 300);
  EXPECT_DOUBLE_EQ(scaledSpan(600, 5e305, 1e305, 9e305), 300);
  EXPECT_DOUBLE_EQ(scaledSpan(600, 2.5, 0, 10), 150);
  EXPECT_DOUBLE_EQ(scaledOffset(300, 1.7e308, 1.7e308), 300);
  EXPECT_DOUBLE_EQ(scaledOffset(300, -kLargest / 2, kLargest), -150);
  EXPECT_DOUBLE_EQ(scaledOffset(300, 1.0, 4.0), 75);
}

// Every present value is drawn: in the line style a value with a present neighbour is joined
// to it, and one without (or whose segments are all clipped) stands as a symbol. The pattern
// reads 'P' present, '.' missing and 'O' present but above the plot; points stand 10 units
// apart from x = 200, inside the plot, at y = 200 (O at y = 20).
struct PresenceCase {
  const char* name;
  const char* pattern;
  int style;
  bool linesTestY;
  std::vector<int> segmentStarts;  // the x where each drawn segment starts
  std::vector<int> symbols;        // the x of each symbol
};

class SeriesPresenceTest : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(SeriesPresenceTest, EveryPresentValueIsJoinedOrStandsAsASymbol) {
  const PresenceCase& c = GetParam();
  const GraphLayout l = windowLayout();
  std::vector<PlotPoint> points;
  for (int i = 0; c.pattern[i] != '\0'; ++i)
    points.push_back({200.0 + 10 * i, c.pattern[i] == 'O' ? 20.0 : 200.0, c.pattern[i] != '.'});
  GraphPenCache pens;
  pens.create();
  SeriesClipping clipping;
  clipping.linesTestY = c.linesTestY;
  RecordingCanvas canvas;
  drawSeries(canvas, l, pens.pen(SeriesStyle{kColourRed, 0, 0}), c.style, points, clipping);
  std::vector<int> segmentStarts, symbols;
  for (const Op& op : canvas.ops) {
    EXPECT_EQ(op.pen.colour, (Colour{255, 0, 0}));
    if (op.kind == OpKind::kLine) {
      EXPECT_EQ(op.rect.right, op.rect.left + 10);  // only neighbours are joined
      segmentStarts.push_back(op.rect.left);
    } else if (op.kind == OpKind::kRectangle) {
      EXPECT_EQ(op.rect, (Rect{op.rect.left, 200, op.rect.left + kCw / 2, 200 + kCw / 2}));
      symbols.push_back(op.rect.left);
    }
  }
  EXPECT_EQ(segmentStarts, c.segmentStarts);
  EXPECT_EQ(symbols, c.symbols);
  pens.release();
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, SeriesPresenceTest,
    ::testing::Values(
        PresenceCase{"Alternating", "P.P.P.P", kGraphLines, false, {}, {200, 220, 240, 260}},
        PresenceCase{"OneInFour", "P...P...P...", kGraphLines, false, {}, {200, 240, 280}},
        PresenceCase{"IsolatedAtEitherEnd", "P.PPP.P", kGraphLines, false, {220, 230}, {200, 260}},
        PresenceCase{"RunsOfOneBetweenRunsOfSeveral", "PP.P.PPP.P.PP", kGraphLines, false,
                     {200, 250, 260, 310}, {230, 290}},
        PresenceCase{"OnePoint", ".P.", kGraphLines, false, {}, {210}},
        PresenceCase{"AllPresent", "PPPP", kGraphLines, false, {200, 210, 220}, {}},
        PresenceCase{"NonePresent", "....", kGraphLines, false, {}, {}},
        // Both of its segments reach above the plot: the value inside shows as a symbol, the
        // one above it shows nothing.
        PresenceCase{"NeighboursClippedAway", "POPP", kGraphLines, true, {220}, {200}},
        PresenceCase{"LinesAndSymbolsAlternating", "P.P.", kGraphLinesSymbols, false, {},
                     {200, 220}},
        PresenceCase{"LinesAndSymbolsJoined", "PP.P", kGraphLinesSymbols, false, {200},
                     {200, 210, 230}},
        PresenceCase{"SymbolsOnly", "PP.P", kGraphSymbols, false, {}, {200, 210, 230}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaleCase {
  const char* name;
  double minimum;
  double maximum;
  int intervals;
  int decimals;
  std::vector<std::string> labels;  // expected, bottom to top
};

class YAxisScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Labels from " %6.Nf" written out by hand; marks evenly spread from the X axis to one line
// below the plot top; every label left of the plot and at least one character from the edge.
TEST_P(YAxisScaleTest, MarksAndLabelsStayInsideTheMargin) {
  const ScaleCase& c = GetParam();
  const GraphLayout l = windowLayout();
  RecordingCanvas canvas({820, 510});
  drawYAxisScale(canvas, l, c.minimum, c.maximum, c.intervals, c.decimals, {});
  std::vector<std::string> labels;
  std::vector<int> markYs;
  for (const Op& op : canvas.ops) {
    if (op.kind == OpKind::kText) {
      labels.push_back(op.text);
      EXPECT_GE(op.rect.left, kCw) << op.text;
      EXPECT_LE(op.rect.left + kCw * static_cast<int>(op.text.size()), l.plotLeft) << op.text;
    } else if (op.kind == OpKind::kLine) {
      EXPECT_EQ(op.rect.left, l.plotLeft - kCw);
      EXPECT_EQ(op.rect.right, l.plotLeft);
      markYs.push_back(op.rect.top);
    }
  }
  EXPECT_EQ(labels, c.labels);
  ASSERT_EQ(markYs.size(), c.labels.size());
  // Each label is centred on its mark: the mark's height halfway down its line.
  std::vector<int> labelTops;
  for (const Op& op : canvas.ops)
    if (op.kind == OpKind::kText) labelTops.push_back(op.rect.top);
  ASSERT_EQ(labelTops.size(), markYs.size());
  for (std::size_t j = 0; j < markYs.size(); ++j)
    EXPECT_EQ(labelTops[j], markYs[j] - kLh / 2) << labels[j];
  EXPECT_EQ(markYs.front(), l.plotBottom);
  EXPECT_EQ(markYs.back(), l.plotTop + kLh);
  for (int y : markYs) {
    EXPECT_GE(y, l.plotTop);
    EXPECT_LE(y, l.plotBottom);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, YAxisScaleTest,
    ::testing::Values(
        ScaleCase{"Ordinary", 0.0, 10.0, 5, 2, {"   0.00", "   2.00", "   4.00", "   6.00", "   8.00", "  10.00"}},
        ScaleCase{"Negative", -5.0, -1.0, 4, 1, {"   -5.0", "   -4.0", "   -3.0", "   -2.0", "   -1.0"}},
        // A constant series of 7 after the +0.01 guard of the series graph.
        ScaleCase{"Constant", 7.0, 7.01, 2, 3, {"  7.000", "  7.005", "  7.010"}},
        // The middle mark computes as −1.1e−16: written as zero, without a sign.
        ScaleCase{"SymmetricAboutZero", -0.767, 0.767, 6, 2,
                  {"  -0.77", "  -0.51", "  -0.26", "   0.00", "   0.26", "   0.51", "   0.77"}},
        // Too wide for the margin in fixed notation: exponent form, no digit of the size lost,
        // with the mantissa digits that tell the marks apart.
        ScaleCase{"Trillions", 1.0e12, 3.0e12, 2, 2, {"  1E+12", "  2E+12", "  3E+12"}},
        ScaleCase{"CloseTrillions", 2.8e14, 2.82e14, 2, 2,
                  {" 2.80E+14", " 2.81E+14", " 2.82E+14"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GraphScaleTest, NoIntervalsDrawsNoMarks) {
  RecordingCanvas canvas;
  drawYAxisScale(canvas, windowLayout(), 0.0, 1.0, 0, 2, {});
  EXPECT_TRUE(canvas.ops.empty());
}

TEST(GraphSeriesTest, MissingPointsAreSkippedAndBreakTheLine) {
  const GraphLayout l = windowLayout();
  const std::vector<PlotPoint> points = {
      {130, 100, true}, {140, 110, true}, {150, 0, false}, {160, 120, true}, {170, 130, true}};
  RecordingCanvas canvas;
  GraphPenCache pens;
  pens.create();
  drawSeries(canvas, l, pens.pen(SeriesStyle{kColourRed, 0, 0}), kGraphLines, points, {});
  ASSERT_EQ(canvas.count(OpKind::kLine), 2);
  EXPECT_EQ(canvas.ops[0].rect, (Rect{130, 100, 140, 110}));
  EXPECT_EQ(canvas.ops[1].rect, (Rect{160, 120, 170, 130}));
  EXPECT_EQ(canvas.ops[0].pen.colour, (Colour{255, 0, 0}));
  pens.release();
}

TEST(GraphSeriesTest, SymbolsOutsideThePlotAreLeftOutAndBarsStandOnTheirBase) {
  const GraphLayout l = windowLayout();
  const std::vector<PlotPoint> points = {{200, 300, true}, {210, 20, true}, {220, 437, true}};
  GraphPenCache pens;
  pens.create();
  // A symbol stands on its point: one above the plot or below its bottom (438) is left out;
  // one just above the bottom is drawn just inside the frame, which its square would pass.
  const std::vector<PlotPoint> symbolPoints = {
      {200, 300, true}, {210, 20, true}, {220, 437, true}, {230, 439, true}};
  RecordingCanvas symbols;
  drawSeries(symbols, l, pens.framePen(), kGraphSymbols, symbolPoints, {});
  ASSERT_EQ(symbols.count(OpKind::kRectangle), 2);
  EXPECT_EQ(symbols.ops[0].rect, (Rect{200, 300, 204, 304}));
  EXPECT_EQ(symbols.ops[1].rect, (Rect{220, 434, 224, 438}));
  SeriesClipping bars;
  bars.barBase = 250;
  bars.barWidth = 6;
  RecordingCanvas barCanvas;
  drawSeries(barCanvas, l, pens.framePen(), kGraphBars, points, bars);
  ASSERT_EQ(barCanvas.count(OpKind::kRectangle), 3);
  EXPECT_EQ(barCanvas.ops[0].rect, (Rect{200, 250, 206, 300}));  // below the base: downwards
  EXPECT_EQ(barCanvas.ops[1].rect, (Rect{210, l.plotTop, 216, 250}));  // cut at the frame's top
  EXPECT_TRUE(barCanvas.ops[0].brush.hollow);
  pens.release();
}

// A segment is cut where it crosses the plot's frame (120..700 across, 72..438 down): the
// ends inside stay, an end outside moves along the segment onto the edge it crosses, and a
// segment wholly outside (or not a number) draws nothing. Ends far past the page clip as well.
TEST(GraphFrameTest, SegmentsAreCutAtThePlotFrame) {
  const GraphLayout l = windowLayout();
  ASSERT_EQ((Rect{l.plotLeft, l.plotTop, l.plotRight, l.plotBottom}), (Rect{120, 72, 700, 438}));
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    std::optional<Rect> drawn;  // the line as drawn, ends in order
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"inside", 200, 100, 300, 400, Rect{200, 100, 300, 400}},
      {"on the edges", 120, 72, 700, 438, Rect{120, 72, 700, 438}},
      {"up through the top", 200, 200, 300, 0, Rect{200, 200, 264, 72}},
      {"down through the bottom", 200, 400, 200, 500, Rect{200, 400, 200, 438}},
      {"in from the left", 20, 100, 220, 100, Rect{120, 100, 220, 100}},
      {"across both sides", 0, 300, 800, 300, Rect{120, 300, 700, 300}},
      {"through two edges", 100, 60, 160, 120, Rect{120, 80, 160, 120}},
      {"wholly above", 200, 10, 600, 50, std::nullopt},
      {"past a corner", 0, 0, 130, 60, std::nullopt},
      {"to a far point", 300, 300, 300, -1e300, Rect{300, 300, 300, 72}},
      {"between far points", -1e308, 250, 1e308, 250, Rect{120, 250, 700, 250}},
      {"not a number", 300, nan, 400, 300, std::nullopt},
  };
  GraphPenCache pens;
  pens.create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCanvas canvas;
    canvas.setPen(pens.framePen());
    const bool drawn = drawFramedLine(canvas, l, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(drawn, c.drawn.has_value());
    ASSERT_EQ(canvas.count(OpKind::kLine), c.drawn ? 1 : 0);
    if (c.drawn) {
      EXPECT_EQ(canvas.ops[0].rect, *c.drawn);
    }
  }
  pens.release();
}

// In a graph that cuts its lines at the frame (the time graph), a segment to a value above the
// plot runs to the top edge and reaches the point inside, which then needs no symbol; the
// value above gets none.
TEST(GraphFrameTest, ASeriesLeavingThePlotIsCutAtItsEdge) {
  const GraphLayout l = windowLayout();
  const std::vector<PlotPoint> points = {{200, 200, true}, {210, 20, true}, {220, 200, true}};
  GraphPenCache pens;
  pens.create();
  for (const int style : {kGraphLines, kGraphLinesSymbols}) {
    RecordingCanvas canvas;
    drawSeries(canvas, l, pens.pen(SeriesStyle{kColourRed, 0, 0}), style, points, {});
    ASSERT_EQ(canvas.count(OpKind::kLine), 2);
    // From (200, 200) towards (210, 20), it meets y = 72 at x = 200 + 10 × 128 / 180.
    EXPECT_EQ(canvas.ops[0].rect, (Rect{200, 200, 207, 72}));
    EXPECT_EQ(canvas.ops[1].rect, (Rect{212, 72, 220, 200}));
    EXPECT_EQ(canvas.count(OpKind::kRectangle), style == kGraphLines ? 0 : 2);
  }
  pens.release();
}

TEST(GraphPenTest, ThickPensAreSolidAndEveryOpeningReleasesItsPens) {
  for (int i = 0; i < 50; ++i) {
    GraphPenCache pens;
    pens.create();
    EXPECT_EQ(pens.pen(kColourBlack, 1, 2).style, PenStyle::kSolid);
    EXPECT_EQ(pens.pen(kColourBlack, 1, 2).width, 3);
    EXPECT_EQ(pens.pen(kColourBlack, 0, 2).style, PenStyle::kDash);
    EXPECT_EQ(pens.erasePen().colour, kWhite);
    pens.release();
  }
  EXPECT_EQ(GraphPenCache::liveCaches(), 0);
}

// ---------------------------------------------------------------------------- legend

std::vector<LegendEntry> twoEntries(const GraphPenCache& pens) {
  return {{padGraphName("CONSUMO"), pens.pen(SeriesStyle{0, 0, 0})},
          {padGraphName("RENTA"), pens.pen(SeriesStyle{1, 0, 0})}};
}

TEST(GraphLegendTest, NarrowLegendShortensNamesOnlyInItsNormalLook) {
  GraphLayout l = windowLayout();
  l.legendBox.right = l.legendBox.left + 12 * kCw;  // narrower than 8 + the names
  GraphPenCache pens;
  pens.create();
  RecordingCanvas normal, selected;
  drawLegend(normal, l, pens, twoEntries(pens), false, true);
  drawLegend(selected, l, pens, twoEntries(pens), true, true);
  // Shortened to end a character inside the box: 12 less 7 for the sample line, less one.
  EXPECT_EQ(normal.texts(), (std::vector<std::string>{"CONS", "RENT"}));
  EXPECT_EQ(selected.texts(), (std::vector<std::string>{"CONSUMO     ", "RENTA       "}));
  // The selected look: dotted outline and four filled handles.
  EXPECT_EQ(selected.ops[0].pen.style, PenStyle::kDot);
  int handles = 0;
  for (const Op& op : selected.ops)
    if (op.kind == OpKind::kRectangle && op.rect.right - op.rect.left == 4) ++handles;
  EXPECT_EQ(handles, 4);
  pens.release();
}

TEST(GraphLegendTest, UnframedLegendKeepsItsBoxInWhite) {
  const GraphLayout l = windowLayout();
  GraphPenCache pens;
  pens.create();
  RecordingCanvas canvas;
  drawLegend(canvas, l, pens, twoEntries(pens), false, false);
  ASSERT_EQ(canvas.ops[0].kind, OpKind::kRectangle);
  EXPECT_EQ(canvas.ops[0].pen.colour, kWhite);
  EXPECT_TRUE(canvas.ops[0].brush.hollow) << "the data under the legend stay visible";
  EXPECT_EQ(canvas.ops[0].rect, (Rect{l.legendBox.left, l.legendBox.top, l.legendBox.right,
                                      l.legendBox.bottom}));
  // Each entry on a white ground from half a character before its line to half a character
  // past its name, a line below the row's top; entry lines one and a half lines below each
  // row, names seven characters in.
  EXPECT_EQ(canvas.ops[1].kind, OpKind::kFill);
  EXPECT_EQ(canvas.ops[1].colour, kWhite);
  EXPECT_EQ(canvas.ops[1].rect, (Rect{l.legendBox.left + kCw / 2, l.legendBox.top + 18,
                                      l.legendBox.left + 14 * kCw + kCw / 2 + 1,
                                      l.legendBox.top + 36}));
  EXPECT_EQ(canvas.ops[2].rect, (Rect{l.legendBox.left + kCw, l.legendBox.top + 27,
                                      l.legendBox.left + 6 * kCw, l.legendBox.top + 27}));
  EXPECT_EQ(canvas.ops[3].rect.left, l.legendBox.left + 7 * kCw);
  pens.release();
}

// Every look of the legend draws its box hollow, so a series, a diagonal or bars under it
// stay visible; only the selected look's handles are filled, and each entry's own row is
// laid on white inside the box.
TEST(GraphLegendTest, EveryLookDrawsAHollowBox) {
  const GraphLayout l = windowLayout();
  GraphPenCache pens;
  pens.create();
  const Rect box{l.legendBox.left, l.legendBox.top, l.legendBox.right, l.legendBox.bottom};
  for (const bool selected : {false, true})
    for (const bool framed : {false, true}) {
      SCOPED_TRACE(std::string(selected ? "selected" : "normal") + (framed ? " framed" : ""));
      RecordingCanvas canvas;
      drawLegend(canvas, l, pens, twoEntries(pens), selected, framed);
      int boxes = 0, filled = 0, grounds = 0;
      for (const Op& op : canvas.ops) {
        if (op.kind == OpKind::kFill) {
          EXPECT_EQ(op.colour, kWhite);
          EXPECT_TRUE(box.left < op.rect.left && op.rect.right < box.right &&
                      box.top < op.rect.top && op.rect.bottom < box.bottom);
          ++grounds;
        }
        if (op.kind != OpKind::kRectangle) continue;
        if (op.rect == box) {
          ++boxes;
          EXPECT_TRUE(op.brush.hollow);
        } else {
          ++filled;
          EXPECT_EQ(op.rect.right - op.rect.left, 4);  // a handle
          EXPECT_EQ(op.brush, (Brush{kBlack, false}));
        }
      }
      EXPECT_EQ(boxes, 1);
      EXPECT_EQ(filled, selected ? 4 : 0);
      EXPECT_EQ(grounds, 2);
    }
  pens.release();
}

// ----------------------------------------------------------------------------- mouse

struct MouseFixture {
  GraphLayout layout = windowLayout();
  bool legendVisible = true;
  TitleLengths titles{10, 5, 8};
  GraphMouseOutcome send(GraphMouseEvent event, Point at) {
    return handleGraphMouse(layout, legendVisible, titles, event, at);
  }
  Point legendCentre() const { return {layout.legendBox.midX(), layout.legendBox.midY()}; }
};

TEST(GraphMouseTest, FirstPressSelectsSecondPressAndReleaseDeselects) {
  MouseFixture m;
  GraphMouseOutcome out = m.send(GraphMouseEvent::kPress, m.legendCentre());
  EXPECT_EQ(m.layout.legendState, LegendState::kSelected);
  EXPECT_TRUE(out.repaint);
  EXPECT_EQ(out.cursor, CursorShape::kMove);
  m.send(GraphMouseEvent::kRelease, m.legendCentre());
  EXPECT_EQ(m.layout.legendState, LegendState::kSelected);  // a release alone keeps it
  m.send(GraphMouseEvent::kPress, m.legendCentre());
  EXPECT_EQ(m.layout.legendState, LegendState::kMoving);
  out = m.send(GraphMouseEvent::kRelease, m.legendCentre());
  EXPECT_EQ(m.layout.legendState, LegendState::kNormal);
  EXPECT_TRUE(out.repaint);
  EXPECT_EQ(out.cursor, CursorShape::kArrow);
}

TEST(GraphMouseTest, PressOutsideTheSelectedLegendStartsNoTitleDrag) {
  MouseFixture m;
  m.send(GraphMouseEvent::kPress, m.legendCentre());
  m.send(GraphMouseEvent::kRelease, m.legendCentre());
  const Point onTitle{m.layout.titleBox.left + 2, m.layout.titleBox.top + 2};
  m.send(GraphMouseEvent::kPress, onTitle);
  EXPECT_EQ(m.layout.legendState, LegendState::kSelected);
  EXPECT_EQ(m.layout.titleDrag, TitleDrag::kNone);
}

TEST(GraphMouseTest, DragFromTheCentreMovesTheLegendKeepingItsSize) {
  MouseFixture m;
  const GraphBox before = m.layout.legendBox;
  m.send(GraphMouseEvent::kPress, m.legendCentre());
  m.send(GraphMouseEvent::kRelease, m.legendCentre());
  m.send(GraphMouseEvent::kPress, m.legendCentre());
  const GraphMouseOutcome out = m.send(GraphMouseEvent::kMove, {300, 200});
  EXPECT_TRUE(out.outlineChanged);
  EXPECT_EQ(m.layout.legendBox, (GraphBox{300, 200, 300 + before.right - before.left,
                                          200 + before.bottom - before.top}));
  m.send(GraphMouseEvent::kMove, {310, 220});
  EXPECT_EQ(m.layout.legendBox.left, 310);
  m.send(GraphMouseEvent::kRelease, {310, 220});
  EXPECT_EQ(m.layout.legendState, LegendState::kNormal);
  EXPECT_EQ(m.layout.legendBox.top, 220);
}

TEST(GraphMouseTest, DragFromTheLeftHandleResizesTheLeftSide) {
  MouseFixture m;
  const GraphBox before = m.layout.legendBox;
  const Point leftHandle{before.left + 2, before.midY()};
  m.send(GraphMouseEvent::kPress, leftHandle);
  EXPECT_EQ(m.send(GraphMouseEvent::kMove, leftHandle).cursor, CursorShape::kSizeHorizontal);
  m.send(GraphMouseEvent::kRelease, leftHandle);
  m.send(GraphMouseEvent::kPress, leftHandle);
  const GraphMouseOutcome out = m.send(GraphMouseEvent::kMove, {before.left - 5, before.midY()});
  EXPECT_EQ(m.layout.legendState, LegendState::kResizing);
  EXPECT_EQ(out.cursor, CursorShape::kSizeHorizontal);
  EXPECT_EQ(m.layout.legendBox, (GraphBox{before.left - 5, before.top, before.right, before.bottom}));
}

TEST(GraphMouseTest, TopHandleShowsTheVerticalCursor) {
  MouseFixture m;
  m.send(GraphMouseEvent::kPress, m.legendCentre());
  const GraphMouseOutcome out =
      m.send(GraphMouseEvent::kMove, {m.layout.legendBox.midX(), m.layout.legendBox.top - 3});
  EXPECT_EQ(out.cursor, CursorShape::kSizeVertical);
}

struct TitleCase {
  const char* name;
  TitleDrag drag;
  GraphBox GraphLayout::*box;
  GraphBox expected;  // after a move to (50, 40)
};

class GraphTitleDragTest : public ::testing::TestWithParam<TitleCase> {};

// Titles: main 10 characters, Y 5, X 8; the X title's box is 22 units high.
TEST_P(GraphTitleDragTest, TitleBoxFollowsThePointerAndIsRebuiltFromItsLength) {
  MouseFixture m;
  m.legendVisible = false;  // presses on the legend area never select it
  const GraphBox start = m.layout.*(GetParam().box);
  m.send(GraphMouseEvent::kPress, {start.left + 1, start.top + 1});
  EXPECT_EQ(m.layout.titleDrag, GetParam().drag);
  EXPECT_TRUE(m.send(GraphMouseEvent::kMove, {50, 40}).outlineChanged);
  EXPECT_EQ(m.layout.*(GetParam().box), GetParam().expected);
  EXPECT_TRUE(m.send(GraphMouseEvent::kRelease, {50, 40}).repaint);
  EXPECT_EQ(m.layout.titleDrag, TitleDrag::kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, GraphTitleDragTest,
    ::testing::Values(TitleCase{"Main", TitleDrag::kMain, &GraphLayout::titleBox,
                                {50, 40, 50 + 10 * kCw, 40 + 2 * kLh}},
                      TitleCase{"Y", TitleDrag::kY, &GraphLayout::yTitleBox,
                                {50, 40, 50 + 2 * kCw, 40 + 5 * kLh}},
                      TitleCase{"X", TitleDrag::kX, &GraphLayout::xTitleBox,
                                {50, 40, 50 + 8 * kCw, 40 + 22}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GraphMouseTest, HiddenLegendIsNeverSelected) {
  MouseFixture m;
  m.legendVisible = false;
  m.send(GraphMouseEvent::kPress, m.legendCentre());
  EXPECT_EQ(m.layout.legendState, LegendState::kNormal);
}

// -------------------------------------------------------------------------- printing

TEST(GraphPrintTest, PrintedLayoutKeepsThePlotSizeAndTheBoxesInCharacters) {
  GraphLayout screen = windowLayout();
  screen.legendBox = GraphBox{400, 90, 568, 180};
  const GraphPrintOffsets o = captureGraphPrintOffsets(screen);
  EXPECT_EQ(o.plotWidth, 580 / kCw);    // 72 characters
  EXPECT_EQ(o.plotHeight, 366 / kLh);   // 20 lines
  EXPECT_EQ(o.legendLeft, (120 - 400) / kCw);
  const TextMetrics printer{50, 40, 0, 25};  // 25 x 50 dots
  const GraphLayout page = layoutPrintedGraph({2480, 3508}, printer, o, false);
  const int columns = 2480 / 25;
  EXPECT_EQ(page.plotLeft, ((columns - 72) / 2) * 25);
  EXPECT_EQ(page.plotRight, page.plotLeft + 72 * 25);
  EXPECT_EQ(page.plotTop, 350);
  EXPECT_EQ(page.plotBottom, 350 + 20 * 50);
  EXPECT_EQ(page.legendBox.left, page.plotLeft + 35 * 25);
  EXPECT_EQ(page.legendBox.top, page.plotTop + 1 * 50);  // one line below the plot top
}

// A plot too wide or too tall for the page narrows or shortens to what the page leaves beside
// 13 characters each side and 4 lines below; one that fits keeps its size. The boxes keep
// their places: the Y title 13 characters left of the plot, the legend by its right edge, the
// titles centred over it and the X title two lines under it.
TEST(GraphPrintTest, PlotFitsThePageWhateverTheWindowSize) {
  const TextMetrics printer{50, 40, 0, 25};  // 25 x 50 dots
  struct Case {
    Size window;
    Size page;
    int width;   // characters of the printed plot
    int height;  // lines
  };
  const Case cases[] = {
      {{820, 510}, {2480, 3508}, 72, 20},     // the template's window fits
      {{820, 510}, {1000, 3508}, 40 - 26, 20},
      {{1600, 1000}, {2480, 3508}, 99 - 26, 47},
      {{4000, 3000}, {2480, 3508}, 99 - 26, (3508 - 350) / 50 - 4},
      {{4000, 3000}, {3508, 2480}, 140 - 26, (2480 - 248) / 50 - 4},  // landscape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.width) + " on " + std::to_string(c.page.width));
    const GraphLayout screen = layoutGraphWindow(c.window, kMetrics, {2, 50, 50, 20});
    const GraphPrintOffsets o = captureGraphPrintOffsets(screen);
    for (const bool raise : {false, true}) {
      const GraphLayout page = layoutPrintedGraph(c.page, printer, o, raise);
      const int cw = 25, lh = 50;
      EXPECT_EQ(page.plotRight - page.plotLeft, c.width * cw);
      EXPECT_EQ(page.plotBottom - page.plotTop, c.height * lh);
      EXPECT_GE(page.plotLeft, 13 * cw);
      EXPECT_LE(page.plotRight, c.page.width - 13 * cw);
      EXPECT_LE(page.plotBottom + 4 * lh, c.page.height);
      EXPECT_EQ(page.yTitleBox.left, page.plotLeft - 13 * cw);
      EXPECT_EQ(page.yTitleBox.top, page.plotTop);
      EXPECT_EQ(page.legendBox.right, page.plotRight - cw);
      EXPECT_EQ(page.legendBox.left, page.plotRight - 22 * cw);
      EXPECT_EQ(page.legendBox.top, page.plotTop + 2 * lh);
      EXPECT_EQ(page.xTitleBox.top, page.plotBottom + 2 * lh);
      EXPECT_LE(std::abs((page.titleBox.left + 25 * cw) - (page.plotLeft + page.plotRight) / 2),
                cw);
      EXPECT_EQ(page.titleBox.top, page.plotTop - 3 * lh);
    }
  }
}

TEST(GraphPrintTest, FittedSpansKeepTheirPlaceByTheNearerEdge) {
  struct Case {
    int from, to, shift;
  };
  // A plot of 100 units fitted into 60.
  const Case cases[] = {
      {-13, -11, 0},    // left of the plot: stays
      {0, 20, 0},       // by the start: its start stays
      {82, 103, -40},   // by the end: its end keeps its distance
      {102, 104, -40},  // beyond the end
      {25, 75, -20},    // in the middle: its centre at 60 % of the way
      {5, 15, 0},       // near the start: keeps its distance from it
      {90, 95, -40},    // near the end, inside: keeps its distance from the end
      {30, 32, -10},    // a third of the way in: no further than a third of the fitted plot
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fittedSpanShift(c.from, c.to, 100, 60), c.shift) << c.from << ".." << c.to;
    EXPECT_EQ(fittedSpanShift(c.from, c.to, 100, 100), 0);
  }
}

TEST(GraphTextTest, LenientNumbers) {
  EXPECT_EQ(readLeadingInteger("  12abc"), 12);
  EXPECT_EQ(readLeadingInteger("-7"), -7);
  EXPECT_EQ(readLeadingInteger("x"), 0);
  EXPECT_DOUBLE_EQ(readLeadingNumber(" 1980.3 trim"), 1980.3);
  EXPECT_DOUBLE_EQ(readLeadingNumber("-2.5e2x"), -250.0);
  EXPECT_DOUBLE_EQ(readLeadingNumber("1e"), 1.0);
  EXPECT_DOUBLE_EQ(readLeadingNumber("abc"), 0.0);
  EXPECT_EQ(clampIntervals(5000), 100);
  EXPECT_EQ(padGraphName("ÁREA"), "ÁREA        ");
}

}  // namespace
}  // namespace tarsil
