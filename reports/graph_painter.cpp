// The graph painter: the colours and pens, the Y scale and the X marks, the series as lines,
// symbols or bars, the titles, the legend and the outline of a box being dragged. It paints
// through a Canvas, so the screen and the printer share it.
#include "reports/graph_design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "reports/number_formats.h"
#include "reports/report_text.h"

namespace tarsil {

const std::array<Colour, kGraphColourCount> graphColours = {{
    {255, 0, 0},      // red
    {0, 255, 0},      // green
    {0, 0, 255},      // blue
    {0, 0, 0},        // black
    {0, 0, 127},      // dark blue ("Cyan" in the dialog)
    {127, 0, 127},    // purple ("Magenta")
    {255, 255, 0},    // yellow
    {191, 191, 191},  // grey
    {255, 255, 255},  // white
}};

const std::array<PenStyle, kGraphDashCount> graphDashStyles = {
    PenStyle::kSolid, PenStyle::kDot, PenStyle::kDash, PenStyle::kDashDot};

namespace {

int liveCacheCount = 0;

int penIndex(int colour, int width, int dash) {
  colour = std::clamp(colour, 0, kGraphColourCount - 1);
  width = std::clamp(width, 0, kGraphWidthCount - 1);
  dash = std::clamp(dash, 0, kGraphDashCount - 1);
  return (colour * kGraphWidthCount + width) * kGraphDashCount + dash;
}

Rect rectOf(const GraphBox& box) { return Rect{box.left, box.top, box.right, box.bottom}; }

}  // namespace

// ------------------------------------------------------------------------------ pens

void GraphPenCache::create() {
  for (int c = 0; c < kGraphColourCount; ++c)
    for (int w = 0; w < kGraphWidthCount; ++w)
      for (int d = 0; d < kGraphDashCount; ++d)
        pens_[static_cast<std::size_t>(penIndex(c, w, d))] =
            Pen{graphColours[static_cast<std::size_t>(c)], w == 0 ? 1 : 3,
                w == 0 ? graphDashStyles[static_cast<std::size_t>(d)] : PenStyle::kSolid};
  if (!created_) ++liveCacheCount;
  created_ = true;
}

void GraphPenCache::release() {
  if (created_) --liveCacheCount;
  created_ = false;
  pens_.fill(Pen{});
}

const Pen& GraphPenCache::pen(int colour, int width, int dash) const {
  return pens_[static_cast<std::size_t>(penIndex(colour, width, dash))];
}

int GraphPenCache::liveCaches() { return liveCacheCount; }

// ------------------------------------------------------------------------------ axes

std::vector<std::string> graphAxisLabels(int decimals, std::span<const double> values,
                                         int room) {
  std::vector<std::string> labels = formatAxisValues(decimals, values, room - 1);
  // A blank, then a field of six, as the fixed labels have always stood.
  for (std::string& label : labels) label = " " + padLeft(label, 6);
  return labels;
}

std::string graphAxisLabel(int decimals, double value) {
  return graphAxisLabels(decimals, std::span<const double>(&value, 1)).front();
}

std::string trimmedAxisLabel(int decimals, double value) {
  return trimGraphText(graphAxisLabel(decimals, value));
}

int yLabelWidth(const Canvas& canvas, std::string_view label, int charWidth) {
  return std::max(graphTextLength(label) * charWidth, canvas.textWidth(label));
}

int yLabelLeft(const Canvas& canvas, int right, std::string_view label, int charWidth,
               int minimumLeft) {
  return std::max(right - charWidth - yLabelWidth(canvas, label, charWidth), minimumLeft);
}

int plotLeftForYLabels(const Canvas& canvas, int charWidth, std::span<const std::string> labels,
                       int minimumLeftChars) {
  int widest = 0;
  for (const std::string& label : labels)
    widest = std::max(widest, yLabelWidth(canvas, label, charWidth));
  // The edge's characters, the label, then its mark a character long.
  return (minimumLeftChars + 1) * charWidth + widest;
}

void fitPlotToYLabels(GraphLayout& l, const Canvas& canvas, std::span<const std::string> labels,
                      int minimumLeftChars) {
  const int needed = plotLeftForYLabels(canvas, l.charWidth, labels, minimumLeftChars);
  l.plotLeft = std::max(kPlotSideChars * l.charWidth, needed);
  l.plotLeft = std::max(0, std::min(l.plotLeft, l.plotRight - l.charWidth));
}

void drawYMark(Canvas& canvas, const GraphLayout& l, int y, std::string_view label,
               const YLabelPlacement& placement) {
  const int cw = l.charWidth;
  const int markLeft = l.plotLeft - cw;
  if (!label.empty())
    canvas.textOut(yLabelLeft(canvas, l.plotLeft, label, cw, placement.minimumLeftChars * cw),
                   labelTopCentredOn(y, l.lineHeight), label);
  canvas.line(markLeft, y, l.plotLeft, y);
}

std::vector<double> yAxisMarks(double minimum, double maximum, int intervals) {
  std::vector<double> marks;
  if (intervals < 1) return marks;
  const double step = std::fabs(maximum - minimum) / intervals;
  if (std::isfinite(step) || !std::isfinite(minimum) || !std::isfinite(maximum)) {
    for (int j = 0; j <= intervals; ++j) marks.push_back(minimum + j * step);
    return marks;
  }
  // A spread past the largest double (from near -1.8e308 to near 1.8e308): the marks are
  // stepped on halves and doubled back, the last one the maximum itself.
  const double lowest = std::min(minimum, maximum);
  const double highest = std::max(minimum, maximum);
  const double halfStep = (highest * 0.5 - lowest * 0.5) / intervals;
  for (int j = 0; j < intervals; ++j)
    marks.push_back(std::min(highest, (lowest * 0.5 + j * halfStep) * 2.0));
  marks.push_back(highest);
  return marks;
}

int longestLabel(std::span<const std::string> labels) {
  int longest = 0;
  for (const std::string& label : labels) longest = std::max(longest, graphTextLength(label));
  return longest;
}

bool YLabelSpacing::take(int y, double placed) {
  // A line less a few rounding errors of the scaling's last bits.
  const double line = lineHeight_ * (1.0 - 1e-9);
  for (const Mark& other : taken_)
    if (std::abs(other.drawn - y) < lineHeight_ && !(std::fabs(other.placed - placed) >= line))
      return false;
  taken_.push_back({y, placed});
  return true;
}

void drawYAxisScale(Canvas& canvas, const GraphLayout& l, double minimum, double maximum,
                    int intervals, int decimals, const YLabelPlacement& placement,
                    std::span<const std::string> given) {
  if (intervals < 1) return;
  const std::vector<double> marks = yAxisMarks(minimum, maximum, intervals);
  std::vector<std::string> formatted;
  if (given.size() != marks.size()) formatted = graphAxisLabels(decimals, marks);
  const std::span<const std::string> labels = formatted.empty() ? given : formatted;
  std::vector<double> placed;
  std::vector<int> ys;
  for (double v : marks) {
    placed.push_back(valueToY(l, v, minimum, maximum));
    ys.push_back(toDevice(placed.back()));
  }
  // The ends first, then the marks between from the bottom up: where the plot is too short
  // for every label, every other one (or fewer) is written, and the scale's extent still reads.
  std::vector<bool> labelled(marks.size(), false);
  YLabelSpacing spacing(l.lineHeight);
  labelled.front() = spacing.take(ys.front(), placed.front());
  labelled.back() = spacing.take(ys.back(), placed.back());
  for (std::size_t j = 1; j + 1 < marks.size(); ++j) labelled[j] = spacing.take(ys[j], placed[j]);
  for (std::size_t j = 0; j < marks.size(); ++j)
    drawYMark(canvas, l, ys[j], labelled[j] ? std::string_view(labels[j]) : std::string_view(),
              placement);
}

bool XLabelSpacing::take(int x, std::string_view label) {
  if (label.empty()) return false;
  if (any_) {
    // Clear of the widest the last label can be (no more characters than bytes), or else
    // clear of its measured width.
    const long long widest = static_cast<long long>(last_.size()) * (gap_ + 1) + lastX_ + gap_;
    if (x < widest && x < lastX_ + canvas_.textWidth(last_) + gap_) return false;
  }
  any_ = true;
  lastX_ = x;
  last_.assign(label);
  return true;
}

void drawXMark(Canvas& canvas, const GraphLayout& l, int x, int axisY, int labelTop,
               std::string_view label) {
  canvas.line(x, axisY - l.lineHeight / 4, x, axisY + l.lineHeight / 4);
  if (!label.empty()) canvas.textOut(x, labelTop, label);
}

// ---------------------------------------------------------------------------- series

namespace {

// Coordinates beyond this distance from the page are brought to it before clipping, so that
// differences never overflow; the direction of a segment from a point on the page to one this
// far changes by far less than a device unit.
constexpr double kFarCoordinate = 1e9;

bool withinFrame(const GraphLayout& l, double x, double y) {
  return l.plotLeft <= x && x <= l.plotRight && l.plotTop <= y && y <= l.plotBottom;
}

}  // namespace

bool clipToPlotFrame(const GraphLayout& l, double& x1, double& y1, double& x2, double& y2) {
  if (withinFrame(l, x1, y1) && withinFrame(l, x2, y2)) return true;
  for (double* v : {&x1, &y1, &x2, &y2}) {
    if (std::isnan(*v)) return false;
    *v = std::clamp(*v, -kFarCoordinate, kFarCoordinate);
  }
  // Liang and Barsky: the segment is x1 + t·dx, y1 + t·dy for t in [0, 1]; each edge of the
  // frame narrows the range of t that stays on its inner side.
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - l.plotLeft, l.plotRight - x1, y1 - l.plotTop, l.plotBottom - y1};
  double enter = 0.0, leave = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) enter = std::max(enter, t);
    else leave = std::min(leave, t);
    if (enter > leave) return false;
  }
  const double ax = x1 + enter * dx, ay = y1 + enter * dy;
  const double bx = x1 + leave * dx, by = y1 + leave * dy;
  // The ends computed on an edge are kept on it whatever the rounding.
  x1 = std::clamp(ax, static_cast<double>(l.plotLeft), static_cast<double>(l.plotRight));
  y1 = std::clamp(ay, static_cast<double>(l.plotTop), static_cast<double>(l.plotBottom));
  x2 = std::clamp(bx, static_cast<double>(l.plotLeft), static_cast<double>(l.plotRight));
  y2 = std::clamp(by, static_cast<double>(l.plotTop), static_cast<double>(l.plotBottom));
  return true;
}

bool drawFramedLine(Canvas& canvas, const GraphLayout& l, double x1, double y1, double x2,
                    double y2) {
  if (!clipToPlotFrame(l, x1, y1, x2, y2)) return false;
  canvas.line(toDevice(x1), toDevice(y1), toDevice(x2), toDevice(y2));
  return true;
}

bool drawFramedSymbol(Canvas& canvas, const GraphLayout& l, int x, int y, int side) {
  if (!withinFrame(l, x, y)) return false;
  // A symbol stands on its point; one on the right or bottom edge (the largest X or the
  // smallest Y of the data lies there) is drawn just inside it.
  const int left = std::max(l.plotLeft, std::min(x, l.plotRight - side));
  const int top = std::max(l.plotTop, std::min(y, l.plotBottom - side));
  canvas.rectangle(Rect{left, top, std::min(left + side, l.plotRight),
                        std::min(top + side, l.plotBottom)});
  return true;
}

void drawSeries(Canvas& canvas, const GraphLayout& l, const Pen& pen, int style,
                std::span<const PlotPoint> points, const SeriesClipping& clip) {
  const auto withinY = [&](int y) { return l.plotTop <= y && y <= l.plotBottom; };
  const auto withinX = [&](int x) { return l.plotLeft < x && x <= l.plotRight; };
  const bool lines = style == kGraphLines || style == kGraphLinesSymbols;
  // Whether the segment from point i to point i + 1 is kept: both ends present, and within
  // the plot's height where the instance leaves out segments that leave it.
  const auto segmentKept = [&](std::size_t i) {
    if (i + 1 >= points.size()) return false;
    const PlotPoint& a = points[i];
    const PlotPoint& b = points[i + 1];
    if (!a.present || !b.present) return false;
    return !clip.linesTestY || (withinY(toDevice(a.y)) && withinY(toDevice(b.y)));
  };
  // The frame in locals, compared as unsigned offsets: a point is inside when its offsets from
  // the left and top edges are at most the frame's width and height.
  const int frameLeft = l.plotLeft, frameTop = l.plotTop;
  const unsigned frameWidth = static_cast<unsigned>(l.plotRight - l.plotLeft);
  const unsigned frameHeight = static_cast<unsigned>(l.plotBottom - l.plotTop);
  const auto inside = [=](int x, int y) {
    return static_cast<unsigned>(x - frameLeft) <= frameWidth &&
           static_cast<unsigned>(y - frameTop) <= frameHeight;
  };
  const int side = l.charWidth / 2;
  canvas.setPen(pen);
  canvas.setBrush(Brush{kWhite, false});
  // Every present value shows: in the line style a point that no drawn line reaches (a lone
  // value between missing ones, or one whose neighbours' segments are left out) stands as a
  // symbol, so a series present every other observation is drawn whole. Segment i joins
  // point i to point i + 1; a point's symbol is settled once its segment to the right is.
  if (lines && !points.empty()) {
    const bool loneSymbols = style == kGraphLines;
    bool reachedFromLeft = false;  // the segment from the point before was drawn
    // Each point's device position and whether it lies inside, computed once for both of
    // its segments.
    int x1 = toDevice(points[0].x), y1 = toDevice(points[0].y);
    bool inside1 = inside(x1, y1);
    for (std::size_t i = 0; i < points.size(); ++i) {
      bool drawn = false;
      int x2 = 0, y2 = 0;
      bool inside2 = false;
      if (i + 1 < points.size()) {
        x2 = toDevice(points[i + 1].x);
        y2 = toDevice(points[i + 1].y);
        inside2 = inside(x2, y2);
      }
      if (segmentKept(i)) {
        // Most segments lie inside as drawn: only the others are cut.
        if (inside1 && inside2) {
          canvas.line(x1, y1, x2, y2);
          drawn = true;
        } else {
          const PlotPoint& a = points[i];
          const PlotPoint& b = points[i + 1];
          drawn = drawFramedLine(canvas, l, a.x, a.y, b.x, b.y);
        }
      }
      if (loneSymbols && !drawn && !reachedFromLeft && points[i].present)
        drawFramedSymbol(canvas, l, x1, y1, side);
      reachedFromLeft = drawn;
      x1 = x2;
      y1 = y2;
      inside1 = inside2;
    }
  }
  if (style == kGraphSymbols || style == kGraphLinesSymbols) {
    for (const PlotPoint& p : points)
      if (p.present) drawFramedSymbol(canvas, l, toDevice(p.x), toDevice(p.y), side);
  }
  if (style == kGraphBars) {
    canvas.setBrush(Brush{kWhite, true});
    const int b = std::max(1, clip.barWidth);
    for (const PlotPoint& p : points) {
      if (!p.present) continue;
      const int x = toDevice(p.x), y = toDevice(p.y);
      if (clip.barsTestY && !withinY(y)) continue;
      if (clip.barsTestBase && !withinY(clip.barBase)) continue;
      if (clip.barsTestX && (!withinX(x) || !withinX(x + b))) continue;
      // The bar as far as it stands within the frame; one wholly beyond it is left out.
      const int top = std::min(y, clip.barBase), bottom = std::max(y, clip.barBase);
      const Rect bar{std::max(x, l.plotLeft), std::max(top, l.plotTop), std::min(x + b, l.plotRight),
                     std::min(bottom, l.plotBottom)};
      if (bar.left > bar.right || bar.top > bar.bottom) continue;
      if (bar.top == bar.bottom && top != bottom) continue;
      canvas.rectangle(bar);
    }
    canvas.setBrush(Brush{kWhite, false});
  }
}

// ------------------------------------------------------------------ frame and titles

void beginGraphPicture(Canvas& canvas, const GraphLayout& l, const GraphPenCache& pens,
                       bool printing) {
  canvas.setFont(FontKind::kFixed);
  canvas.setPen(pens.framePen());
  canvas.setBrush(Brush{kWhite, false});
  canvas.setTextColour(kBlack);
  canvas.setTransparentText(true);
  if (!printing) canvas.rectangle(l.client);
}

GraphBox yTitleClearOfLabels(const GraphLayout& l, int labelChars, int minimumLeftChars) {
  GraphBox box = l.yTitleBox;
  const int cw = l.charWidth;
  const int labelLeft =
      std::max(l.plotLeft - (labelChars + 1) * cw, minimumLeftChars * cw) + cw;  // past the blank
  const int clearLeft = std::max(0, labelLeft - 2 * cw);  // a character's gap before the labels
  if (labelChars > 0 && box.left > clearLeft && box.left < l.plotLeft) {
    box.right -= box.left - clearLeft;
    box.left = clearLeft;
  }
  return box;
}

void drawGraphTitles(Canvas& canvas, const GraphLayout& l, const GraphTitles& titles) {
  if (l.titleDrag != TitleDrag::kMain) canvas.textOut(l.titleBox.left, l.titleBox.top, titles.main);
  if (l.titleDrag != TitleDrag::kX) canvas.textOut(l.xTitleBox.left, l.xTitleBox.top, titles.x);
  if (l.titleDrag == TitleDrag::kY) return;
  int row = 0;
  for (std::size_t i = 0; i < titles.y.size();) {
    std::size_t next = i + 1;
    while (next < titles.y.size() && (static_cast<unsigned char>(titles.y[next]) & 0xC0) == 0x80)
      ++next;
    canvas.textOut(l.yTitleBox.left, l.yTitleBox.top + row * l.lineHeight, titles.y.substr(i, next - i));
    ++row;
    i = next;
  }
}

// ---------------------------------------------------------------------------- legend

namespace {

void drawLegendEntries(Canvas& canvas, const GraphLayout& l, std::span<const LegendEntry> entries,
                       bool shorten) {
  const GraphBox& box = l.legendBox;
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  const int width = box.right - box.left;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int row = box.top + static_cast<int>(i) * lh;
    const int y = row + lh + lh / 2;
    const std::string& name = entries[i].name;
    // A box too narrow for the name's letters shortens it so that it ends a character inside
    // the box; its padding alone never shortens it.
    const int length = graphTextLength(std::string_view(name).substr(0, name.find_last_not_of(' ') + 1));
    const std::string_view shown =
        shorten && width < (length + 8) * cw
            ? firstCharactersOf(name, std::max(0, (width - 8 * cw) / cw))
            : std::string_view(name);
    // The entry's row is cleared from its sample line to the end of its name, half a
    // character beyond each, so that no series, point or band under the legend runs through
    // or touches what it says; the rest of the box stays hollow and the data there show.
    const std::string_view ink = shown.substr(0, shown.find_last_not_of(' ') + 1);
    const int inkRight = box.left + 7 * cw + (ink.empty() ? 0 : canvas.textWidth(ink));
    canvas.fillRect(Rect{box.left + cw / 2, row + lh, inkRight + cw / 2 + 1, row + 2 * lh}, kWhite);
    canvas.setPen(entries[i].pen);
    canvas.line(box.left + cw, y, box.left + 6 * cw, y);
    canvas.textOut(box.left + 7 * cw, row + lh, shown);
  }
}

}  // namespace

void drawLegend(Canvas& canvas, const GraphLayout& l, const GraphPenCache& pens,
                std::span<const LegendEntry> entries, bool selectedLook, bool framed) {
  const GraphBox& box = l.legendBox;
  // The box is hollow: whatever it stands over (the last observations of a series, the
  // diagonal, the bars) stays visible through it.
  canvas.setBrush(Brush{kWhite, true});
  if (!selectedLook) {
    canvas.setPen(framed ? pens.framePen() : pens.erasePen());
    canvas.rectangle(rectOf(box));
    drawLegendEntries(canvas, l, entries, true);
  } else {
    canvas.setPen(pens.dottedPen());
    canvas.rectangle(rectOf(box));
    canvas.setPen(pens.framePen());
    canvas.setBrush(Brush{kBlack, false});  // the handles are filled squares
    const Point handles[] = {{box.left, box.midY()}, {box.right, box.midY()},
                             {box.midX(), box.top}, {box.midX(), box.bottom}};
    for (const Point& h : handles) canvas.rectangle(Rect{h.x, h.y, h.x + 4, h.y + 4});
    drawLegendEntries(canvas, l, entries, false);
  }
  canvas.setPen(pens.framePen());
  canvas.setBrush(Brush{kWhite, false});
}

void drawDragOutline(Canvas& canvas, const GraphLayout& l, const GraphPenCache& pens) {
  const GraphBox* box = nullptr;
  if (l.legendState == LegendState::kMoving || l.legendState == LegendState::kResizing)
    box = &l.legendBox;
  else if (l.titleDrag == TitleDrag::kMain)
    box = &l.titleBox;
  else if (l.titleDrag == TitleDrag::kY)
    box = &l.yTitleBox;
  else if (l.titleDrag == TitleDrag::kX)
    box = &l.xTitleBox;
  if (box == nullptr) return;
  canvas.setPen(pens.dottedPen());
  canvas.setBrush(Brush{kWhite, false});
  canvas.rectangle(rectOf(*box));
  canvas.setPen(pens.framePen());
}

}  // namespace tarsil
