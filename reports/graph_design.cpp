#include "reports/graph_design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

// The margin left of the plot holds 15 characters; a label and the blank before it fit 13.
constexpr int kAxisLabelRoom = 13;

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

// ---------------------------------------------------------------------------- layout

GraphLayout layoutGraphWindow(Size client, const TextMetrics& metrics,
                              const GraphLayoutRequest& request) {
  GraphLayout l;
  l.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
  l.charWidth = std::max(1, metrics.averageCharWidth);
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  l.client = Rect{0, 0, client.width, client.height};
  l.plotLeft = 15 * cw;
  l.plotRight = client.width - 15 * cw;
  l.plotTop = 4 * lh;
  l.plotBottom = client.height - 4 * lh;

  l.legendBox.left = l.plotRight - 18 * cw;
  l.legendBox.top = l.plotTop + 2 * lh;
  l.legendBox.right = l.legendBox.left + 21 * cw;
  l.legendBox.bottom = l.legendBox.top + (3 + request.legendEntries) * lh;

  const auto centred = [&](GraphBox& box, int chars) {
    const int w = chars * cw;
    box.left = l.plotLeft + (l.plotRight - l.plotLeft - w) / 2;
    box.right = box.left + w;
  };
  l.titleBox.top = l.plotTop - 3 * lh;
  l.titleBox.bottom = l.titleBox.top + 2 * lh;
  centred(l.titleBox, request.titleChars);

  l.yTitleBox = GraphBox{2 * cw, l.plotTop, 4 * cw, l.plotTop + request.yTitleLines * lh};

  l.xTitleBox.top = l.plotBottom + 2 * lh;
  l.xTitleBox.bottom = l.xTitleBox.top + 2 * lh;
  centred(l.xTitleBox, request.xTitleChars);
  return l;
}

void carryMovedBoxes(const GraphLayout& oldDefault, const GraphLayout& current,
                     GraphLayout& newLayout) {
  // The plot's top-left corner stays where it is, so a box the user placed stays too; one
  // left at its default place follows the new size.
  const auto carry = [](const GraphBox& was, const GraphBox& now, GraphBox& into) {
    if (now != was) into = now;
  };
  carry(oldDefault.legendBox, current.legendBox, newLayout.legendBox);
  carry(oldDefault.titleBox, current.titleBox, newLayout.titleBox);
  carry(oldDefault.yTitleBox, current.yTitleBox, newLayout.yTitleBox);
  carry(oldDefault.xTitleBox, current.xTitleBox, newLayout.xTitleBox);
}

double valueToY(const GraphLayout& l, double v, double minimum, double maximum) {
  const double range = maximum - minimum;
  if (range == 0.0 || !std::isfinite(range)) return l.plotBottom;
  return l.plotBottom - (l.plotBottom - l.plotTop - l.lineHeight) * (v - minimum) / range;
}

int toDevice(double position) {
  constexpr double kFar = 1.0e6;  // far outside any screen or page
  if (std::isnan(position)) return 0;
  return static_cast<int>(std::clamp(position, -kFar, kFar));
}

// ------------------------------------------------------------------------------ axes

std::string graphAxisLabel(int decimals, double value) {
  // A mark computed a rounding error away from zero is written as zero, not as "-0.00".
  if (std::fabs(value) < 0.5 * std::pow(10.0, -std::clamp(decimals, 0, 6))) value = 0.0;
  std::string text;
  if (!formatAxisValue(std::clamp(decimals, 0, 6), value, text)) text = "Indef.";
  if (!std::isfinite(value)) return " Indef.";
  if (graphTextLength(text) <= kAxisLabelRoom) return text;
  char buffer[64];
  for (int precision = 6; precision >= 0; --precision) {
    std::snprintf(buffer, sizeof buffer, " %.*E", precision, value);
    if (static_cast<int>(std::string_view(buffer).size()) <= kAxisLabelRoom) break;
  }
  return buffer;
}

std::string trimmedAxisLabel(int decimals, double value) {
  return trimGraphText(graphAxisLabel(decimals, value));
}

void drawYMark(Canvas& canvas, const GraphLayout& l, int y, std::string_view label,
               const YLabelPlacement& placement) {
  const int left = std::max(l.plotLeft - (graphTextLength(label) + 1) * l.charWidth,
                            placement.minimumLeftChars * l.charWidth);
  canvas.textOut(left, placement.topAtMark ? y : y - l.lineHeight, label);
  canvas.line(l.plotLeft - l.charWidth, y, l.plotLeft, y);
}

void drawYAxisScale(Canvas& canvas, const GraphLayout& l, double minimum, double maximum,
                    int intervals, int decimals, const YLabelPlacement& placement) {
  if (intervals < 1) return;
  const double step = std::fabs(maximum - minimum) / intervals;
  for (int j = 0; j <= intervals; ++j) {
    const double v = minimum + j * step;
    const int y = toDevice(valueToY(l, v, minimum, maximum));
    drawYMark(canvas, l, y, graphAxisLabel(decimals, v), placement);
  }
}

void drawXMark(Canvas& canvas, const GraphLayout& l, int x, int axisY, int labelTop,
               std::string_view label) {
  canvas.line(x, axisY - l.lineHeight / 4, x, axisY + l.lineHeight / 4);
  canvas.textOut(x, labelTop, label);
}

// ---------------------------------------------------------------------------- series

void drawSeries(Canvas& canvas, const GraphLayout& l, const Pen& pen, int style,
                std::span<const PlotPoint> points, const SeriesClipping& clip) {
  const auto withinY = [&](int y) { return l.plotTop <= y && y <= l.plotBottom; };
  const auto withinX = [&](int x) { return l.plotLeft < x && x <= l.plotRight; };
  canvas.setPen(pen);
  if (style == kGraphLines || style == kGraphLinesSymbols) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const PlotPoint& a = points[i];
      const PlotPoint& b = points[i + 1];
      if (!a.present || !b.present) continue;
      const int x0 = toDevice(a.x), y0 = toDevice(a.y), x1 = toDevice(b.x), y1 = toDevice(b.y);
      if (clip.linesTestY && (!withinY(y0) || !withinY(y1))) continue;
      canvas.line(x0, y0, x1, y1);
    }
  }
  if (style == kGraphSymbols || style == kGraphLinesSymbols) {
    const int side = l.charWidth / 2;
    canvas.setBrush(Brush{kWhite, false});
    for (const PlotPoint& p : points) {
      if (!p.present) continue;
      const int x = toDevice(p.x), y = toDevice(p.y);
      if (clip.symbolsTestY && (!withinY(y) || !withinY(y + side))) continue;
      if (clip.symbolsTestX && (!withinX(x) || !withinX(x + side))) continue;
      canvas.rectangle(Rect{x, y, x + side, y + side});
    }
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
      canvas.rectangle(Rect{x, std::min(y, clip.barBase), x + b, std::max(y, clip.barBase)});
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
    canvas.setPen(entries[i].pen);
    canvas.line(box.left + cw, y, box.left + 6 * cw, y);
    const std::string& name = entries[i].name;
    const int length = graphTextLength(name);
    if (shorten && width < (length + 7) * cw)
      canvas.textOut(box.left + 7 * cw, row + lh,
                     firstCharacters(name, std::max(0, (width - 4 * cw) / cw)));
    else
      canvas.textOut(box.left + 7 * cw, row + lh, name);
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

// ----------------------------------------------------------------------------- mouse

namespace {

enum class Zone { kNone, kLeft, kRight, kTop, kBottom };

Zone handleZone(const GraphLayout& l, Point p) {
  const GraphBox& b = l.legendBox;
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  const auto near = [](int v, int centre, int reach) { return centre - reach <= v && v <= centre + reach; };
  if (near(p.x, b.left, cw) && near(p.y, b.midY(), lh)) return Zone::kLeft;
  if (near(p.x, b.right, cw) && near(p.y, b.midY(), lh)) return Zone::kRight;
  if (near(p.x, b.midX(), cw) && near(p.y, b.top, lh)) return Zone::kTop;
  if (near(p.x, b.midX(), cw) && near(p.y, b.bottom, lh)) return Zone::kBottom;
  return Zone::kNone;
}

CursorShape zoneCursor(Zone zone) {
  return zone == Zone::kLeft || zone == Zone::kRight ? CursorShape::kSizeHorizontal
                                                     : CursorShape::kSizeVertical;
}

}  // namespace

GraphMouseOutcome handleGraphMouse(GraphLayout& l, bool legendVisible, const TitleLengths& titles,
                                   GraphMouseEvent event, Point at) {
  GraphMouseOutcome out;
  const auto show = [&](CursorShape shape) {
    l.cursor = shape;
    out.cursor = shape;
  };
  switch (event) {
    case GraphMouseEvent::kPress: {
      if (l.legendState == LegendState::kMoving || l.legendState == LegendState::kResizing)
        l.legendState = LegendState::kNormal;
      l.titleDrag = TitleDrag::kNone;
      l.lastPointer = at;
      if (legendVisible) {
        if (l.legendBox.contains(at))
          l.legendState = static_cast<LegendState>(static_cast<int>(l.legendState) + 1);
        if (l.legendState == LegendState::kSelected) {
          out.repaint = true;  // the legend in its selected look
          show(CursorShape::kMove);
        }
      }
      if (l.legendState == LegendState::kNormal) {
        if (l.titleBox.contains(at)) l.titleDrag = TitleDrag::kMain;
        else if (l.yTitleBox.contains(at)) l.titleDrag = TitleDrag::kY;
        else if (l.xTitleBox.contains(at)) l.titleDrag = TitleDrag::kX;
        show(CursorShape::kMove);
      }
      return out;
    }
    case GraphMouseEvent::kMove: {
      l.lastPointer = at;
      if (l.legendState == LegendState::kSelected) {
        const Zone zone = handleZone(l, at);
        if (zone != Zone::kNone) show(zoneCursor(zone));
        return out;
      }
      const bool legendDrag =
          l.legendState == LegendState::kMoving || l.legendState == LegendState::kResizing;
      if (!legendDrag && l.titleDrag == TitleDrag::kNone) return out;
      show(l.cursor);
      if (legendDrag) {
        GraphBox& b = l.legendBox;
        const Zone zone = handleZone(l, at);
        if (zone != Zone::kNone) {
          show(zoneCursor(zone));
          l.legendState = LegendState::kResizing;
          switch (zone) {
            case Zone::kLeft: b.left = at.x; break;
            case Zone::kRight: b.right = at.x; break;
            case Zone::kTop: b.top = at.y; break;
            case Zone::kBottom: b.bottom = at.y; break;
            case Zone::kNone: break;
          }
          out.outlineChanged = true;
        }
        if (l.legendState == LegendState::kMoving) {
          show(CursorShape::kMove);
          const int w = b.right - b.left;
          const int h = b.bottom - b.top;
          b = GraphBox{at.x, at.y, at.x + w, at.y + h};
          out.outlineChanged = true;
        }
        return out;
      }
      const int cw = l.charWidth;
      const int lh = l.lineHeight;
      switch (l.titleDrag) {
        case TitleDrag::kMain:
          l.titleBox = GraphBox{at.x, at.y, at.x + titles.main * cw, at.y + 2 * lh};
          break;
        case TitleDrag::kY:
          l.yTitleBox = GraphBox{at.x, at.y, at.x + 2 * cw, at.y + titles.y * lh};
          break;
        case TitleDrag::kX:
          l.xTitleBox = GraphBox{at.x, at.y, at.x + titles.x * cw, at.y + 22};
          break;
        case TitleDrag::kNone: break;
      }
      out.outlineChanged = true;
      return out;
    }
    case GraphMouseEvent::kRelease: {
      const bool active = l.legendState == LegendState::kMoving ||
                          l.legendState == LegendState::kResizing ||
                          l.titleDrag != TitleDrag::kNone;
      if (l.legendState == LegendState::kMoving || l.legendState == LegendState::kResizing)
        l.legendState = LegendState::kNormal;
      l.titleDrag = TitleDrag::kNone;
      if (active) out.repaint = true;
      // The move cursor of a press that hit nothing goes too.
      if (l.cursor != CursorShape::kArrow || active) show(CursorShape::kArrow);
      return out;
    }
    case GraphMouseEvent::kDoubleClick:
      l.titleDrag = TitleDrag::kNone;
      out.repaint = true;
      return out;
  }
  return out;
}

// -------------------------------------------------------------------------- printing

GraphPrintOffsets captureGraphPrintOffsets(const GraphLayout& l) {
  GraphPrintOffsets o;
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  o.plotWidth = (l.plotRight - l.plotLeft) / cw;
  o.plotHeight = (l.plotBottom - l.plotTop) / lh;
  o.legendTop = (l.plotTop - l.legendBox.top) / lh;
  o.legendBottom = (l.plotTop - l.legendBox.bottom) / lh;
  o.titleTop = (l.plotTop - l.titleBox.top) / lh;
  o.yTitleTop = (l.plotTop - l.yTitleBox.top) / lh;
  o.xTitleTop = (l.plotTop - l.xTitleBox.top) / lh;
  o.legendLeft = (l.plotLeft - l.legendBox.left) / cw;
  o.legendRight = (l.plotLeft - l.legendBox.right) / cw;
  o.titleLeft = (l.plotLeft - l.titleBox.left) / cw;
  o.yTitleLeft = (l.plotLeft - l.yTitleBox.left) / cw;
  o.xTitleLeft = (l.plotLeft - l.xTitleBox.left) / cw;
  o.titleRight = (l.plotLeft - l.titleBox.right) / cw;
  o.xTitleRight = (l.plotLeft - l.xTitleBox.right) / cw;
  o.yTitleBottom = (l.plotTop - l.yTitleBox.bottom) / lh;
  return o;
}

int fitPrintedExtent(int carried, int available) {
  return std::max(1, std::min(carried, available));
}

int fittedSpanShift(int from, int to, int carried, int fitted) {
  if (carried <= 0 || fitted >= carried) return 0;
  const int low = std::min(from, to);
  const int high = std::max(from, to);
  const long long twiceCentre = static_cast<long long>(low) + high;
  const auto proportional = [&](int distance) {
    return static_cast<int>(static_cast<long long>(distance) * fitted / carried);
  };
  // Inside the plot a distance from the nearer edge is kept while it stays within the fitted
  // plot's outer third, and shrinks in proportion beyond that.
  const auto kept = [&](int distance) {
    return std::min(distance, std::max(proportional(distance), fitted / 3));
  };
  if (3 * twiceCentre < 2LL * carried) {  // by the start
    if (low <= 0) return 0;
    return kept(low) - low;
  }
  if (3 * twiceCentre > 4LL * carried) {  // by the end
    if (high >= carried) return fitted - carried;
    return fitted - kept(carried - high) - high;
  }
  const int centre = static_cast<int>(twiceCentre / 2);
  return proportional(centre) - centre;
}

GraphLayout layoutPrintedGraph(Size page, const TextMetrics& metrics,
                               const GraphPrintOffsets& o, bool raiseNegativeSpare) {
  GraphLayout l;
  l.charWidth = std::max(1, metrics.averageCharWidth);
  l.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  l.client = Rect{0, 0, page.width, page.height};
  const int columns = page.width / cw;
  l.plotTop = page.height / 10;
  // A window enlarged beyond the page is drawn on a narrower or shorter plot, not off the page.
  const int width = fitPrintedExtent(o.plotWidth, columns - 2 * kPrintedGraphSideChars);
  const int height = fitPrintedExtent(
      o.plotHeight, (page.height - l.plotTop) / lh - kPrintedGraphBottomLines);
  int spare = columns - width;
  if (raiseNegativeSpare && spare < 0) spare = 0;
  l.plotLeft = (spare / 2) * cw;
  l.plotRight = std::min(l.plotLeft + width * cw, page.width);
  l.plotBottom = std::min(l.plotTop + height * lh, page.height);
  // Boxes from the offsets (which count toward the plot's top-left corner), moved with a
  // narrowed or shortened plot.
  const auto place = [&](int leftChars, int rightChars, int topLines, int bottomLines) {
    const int dx = fittedSpanShift(-leftChars, -rightChars, o.plotWidth, width);
    const int dy = fittedSpanShift(-topLines, -bottomLines, o.plotHeight, height);
    return GraphBox{l.plotLeft + (dx - leftChars) * cw, l.plotTop + (dy - topLines) * lh,
                    l.plotLeft + (dx - rightChars) * cw, l.plotTop + (dy - bottomLines) * lh};
  };
  l.legendBox = place(o.legendLeft, o.legendRight, o.legendTop, o.legendBottom);
  // Titles are written from their boxes' top-left corners.
  const GraphBox title = place(o.titleLeft, o.titleRight, o.titleTop, o.titleTop - 2);
  l.titleBox = GraphBox{title.left, title.top, title.left, title.top + 2 * lh};
  const GraphBox yTitle = place(o.yTitleLeft, o.yTitleLeft - 2, o.yTitleTop, o.yTitleBottom);
  l.yTitleBox = GraphBox{yTitle.left, yTitle.top, yTitle.left + 2 * cw, yTitle.top};
  const GraphBox xTitle = place(o.xTitleLeft, o.xTitleRight, o.xTitleTop, o.xTitleTop - 2);
  l.xTitleBox = GraphBox{xTitle.left, xTitle.top, xTitle.left, xTitle.top + 2 * lh};
  return l;
}

// ----------------------------------------------------------------------------- texts

int graphTextLength(std::string_view text) {
  int count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string padGraphName(std::string_view text, int width) {
  std::string out = firstCharacters(text, width);
  for (int n = graphTextLength(out); n < width; ++n) out += ' ';
  return out;
}

std::string trimGraphText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

int readLeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<long long>(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
  return static_cast<int>(negative ? -value : value);
}

double readLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t start = i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    any = digits() || any;
  }
  if (!any) return 0.0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits()) end = i;
  }
  const std::string number(text.substr(start, end - start));
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

int clampIntervals(int count) { return std::min(count, kMaxGraphIntervals); }

}  // namespace tarsil
