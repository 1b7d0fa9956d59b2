// The graph layout: where the plot, the titles and the legend stand in a window and on a
// printed page, their dragging with the mouse, and the readings of the titles, limits and
// interval counts the user types.
#include "reports/graph_design.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "reports/report_text.h"

namespace tarsil {

// ---------------------------------------------------------------------------- layout

GraphLayout layoutGraphWindow(Size client, const TextMetrics& metrics,
                              const GraphLayoutRequest& request) {
  // Builds the on-screen layout from the client size and font metrics. Every position is a whole
  // number of characters or lines, so later offsets and printing can count in those units.
  GraphLayout l;
  // Both measures are kept at least 1 because captureGraphPrintOffsets divides by them.
  l.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
  l.charWidth = std::max(1, metrics.averageCharWidth);
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  l.client = Rect{0, 0, client.width, client.height};
  // The plot is inset kPlotSideChars characters at each side and four lines at top and bottom.
  // With lh 16 and a 480-high client, it runs from y 64 to 416.
  l.plotLeft = kPlotSideChars * cw;
  l.plotRight = client.width - kPlotSideChars * cw;
  l.plotTop = 4 * lh;
  l.plotBottom = client.height - 4 * lh;

  // The legend is placed only after the plot edges are set, because defaultLegendBox reads them.
  l.legendBox = defaultLegendBox(l, request.legendEntries, request.legendNameChars);

  // Centres a box `chars` characters wide over the plot. With plotLeft 80, plotRight 560, 20
  // characters and cw 8, w is 160 and the box spans 240 to 400. A title wider than the plot
  // extends past both plot edges.
  const auto centred = [&](GraphBox& box, int chars) {
    const int w = chars * cw;
    box.left = l.plotLeft + (l.plotRight - l.plotLeft - w) / 2;
    box.right = box.left + w;
  };
  // Two lines tall, starting three lines above the plot, so it ends one line above the plot's top.
  l.titleBox.top = l.plotTop - 3 * lh;
  l.titleBox.bottom = l.titleBox.top + 2 * lh;
  centred(l.titleBox, request.titleChars);

  // Two characters wide at the window's left, reaching down one line per Y-title line from the
  // plot's top.
  l.yTitleBox = GraphBox{2 * cw, l.plotTop, 4 * cw, l.plotTop + request.yTitleLines * lh};

  // Starts two lines under the plot and is two lines tall, so it ends exactly at the client's
  // bottom.
  l.xTitleBox.top = l.plotBottom + 2 * lh;
  l.xTitleBox.bottom = l.xTitleBox.top + 2 * lh;
  centred(l.xTitleBox, request.xTitleChars);
  return l;
}

GraphBox defaultLegendBox(const GraphLayout& l, int entries, int nameChars) {
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  // A negative entry count counts as none.
  entries = std::max(entries, 0);
  // The sample line takes 7 characters, the name follows, then two characters of margin.
  const int wanted = std::min(21, std::clamp(nameChars, 1, 12) + 9) * cw;
  // The legend is never wider than the plot less two characters, and never narrower than one
  // character.
  const int width = std::max(cw, std::min(wanted, l.plotRight - l.plotLeft - 2 * cw));
  const int plotHeight = l.plotBottom - l.plotTop;
  int height = (3 + entries) * lh;
  // When three lines of margin would take more than a third of the plot, the margin drops to one
  // and a half lines. For 4 entries at lh 16 and a 300-high plot, 112 becomes 88.
  if (3 * height > plotHeight) height = (1 + entries) * lh + lh / 2;
  GraphBox box;
  // The right edge sits one character inside the plot.
  box.right = l.plotRight - cw;
  box.left = box.right - width;
  // The box is two lines below the plot top, raised so its bottom stays above the plot bottom. The
  // outer max means the plot top wins when the box is taller than the plot.
  box.top = std::max(l.plotTop, std::min(l.plotTop + 2 * lh, l.plotBottom - height));
  box.bottom = box.top + height;
  return box;
}

// Expects newLayout to already hold the defaults for the new size. Each current box that differs
// from the old default is copied over them.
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

// Acts only on a finite range whose ends are equal. Other ranges are left as given.
void widenFlatRange(double& lowest, double& highest) {
  if (lowest != highest || !std::isfinite(lowest)) return;
  const double v = lowest;
  const double size = std::fabs(v);
  // Zero and subnormal values get a fixed half-width of 0.05, giving -0.05 to 0.05 for 0.
  double half = 0.05;
  if (size >= std::numeric_limits<double>::min()) {
    // Half a tenth of the value's power of ten; the power taken from the value itself, so
    // that a power of ten computed a shade low costs only roundness, never a digit.
    const double power = std::pow(10.0, std::floor(std::log10(size)));
    // For 250, log10 is 2.39, the power is 100 and half is 5, giving 245 to 255.
    half = 0.05 * (std::isfinite(power) && power > 0 ? power : size);
  }
  lowest = v - half;
  highest = v + half;
  // Near the largest double, one end overflows. The range is then put wholly on the other side of
  // v, keeping its width.
  if (!std::isfinite(highest)) {
    highest = v;
    lowest = v - 2 * half;
  } else if (!std::isfinite(lowest)) {
    lowest = v;
    highest = v + 2 * half;
  }
}

// Returns size·(v−lo)/(hi−lo): 400, 5, 0, 10 give 200.
double scaledSpan(double size, double v, double lo, double hi) {
  const double range = hi - lo;
  const double product = size * (v - lo);
  if (std::isfinite(product) && std::isfinite(range)) return product / range;
  // When the product or range overflows, every operand is halved first. The halves cancel in the
  // ratio.
  return size * ((v * 0.5 - lo * 0.5) / (hi * 0.5 - lo * 0.5));
}

// Divides first only when size·v overflows, keeping the usual order's rounding otherwise.
double scaledOffset(double size, double v, double range) {
  const double product = size * v;
  return std::isfinite(product) ? product / range : size * (v / range);
}

double valueToY(const GraphLayout& l, double v, double minimum, double maximum) {
  // An empty or infinite range puts every value on the plot's bottom.
  if (minimum == maximum || !std::isfinite(minimum) || !std::isfinite(maximum))
    return l.plotBottom;
  // One line less than the plot height is used, so the maximum lands a line below the top. With
  // plotTop 64, plotBottom 416 and lh 16, it lands at 80.
  return l.plotBottom - scaledSpan(l.plotBottom - l.plotTop - l.lineHeight, v, minimum, maximum);
}

// ----------------------------------------------------------------------------- mouse

namespace {

enum class Zone { kNone, kLeft, kRight, kTop, kBottom };

// A handle zone reaches one character across and one line up or down from each edge's midpoint.
// The tests run left, right, top, bottom, and on a small box the first match wins.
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
  // Zone::kNone also yields the vertical shape; callers pass it only a real zone.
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
      // A press first ends any legend drag left unfinished.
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
      // Titles are hit-tested only while the legend stays normal, in the order main, Y, X. The
      // move cursor shows even when none is hit.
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
      // While the legend is only selected, moving changes just the cursor over a handle; nothing
      // moves.
      if (l.legendState == LegendState::kSelected) {
        const Zone zone = handleZone(l, at);
        if (zone != Zone::kNone) show(zoneCursor(zone));
        return out;
      }
      const bool legendDrag =
          l.legendState == LegendState::kMoving || l.legendState == LegendState::kResizing;
      if (!legendDrag && l.titleDrag == TitleDrag::kNone) return out;
      // Reports the cursor already set, so the outcome always carries one during a drag.
      show(l.cursor);
      if (legendDrag) {
        GraphBox& b = l.legendBox;
        const Zone zone = handleZone(l, at);
        // Over a handle, the drag becomes a resize for the rest of the press, and the nearest edge
        // follows the pointer.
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
        // A move keeps the box's size and puts its top-left corner at the pointer.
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
      // A dragged title box is rebuilt at the pointer, sized from the title's character or line
      // count.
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
      // Computed before the states are reset, so a drag that just ended still triggers a repaint.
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
      // A double click ends a title drag but leaves the legend state as it is.
      l.titleDrag = TitleDrag::kNone;
      out.repaint = true;
      return out;
  }
  return out;
}

// -------------------------------------------------------------------------- printing

GraphPrintOffsets captureGraphPrintOffsets(const GraphLayout& l) {
  // Counts are measured from the plot's top-left corner as plot minus box, truncated toward zero.
  // A box above or left of the plot gives positive counts. With plotTop 64, title top 16 and lh
  // 16, titleTop is 3.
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
  // The carried extent, cut to what is available, and never below 1.
  return std::max(1, std::min(carried, available));
}

int fittedSpanShift(int from, int to, int carried, int fitted) {
  // Returns the shift, in the same units, for a span at from..to (relative to the plot start) when
  // a plot `carried` long is fitted to `fitted`. A plot that is not shrunk moves nothing.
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
  // A centre in the first third counts as by the start. Here 3·(low+high) < 2·carried is centre <
  // carried/3.
  if (3 * twiceCentre < 2LL * carried) {  // by the start
    if (low <= 0) return 0;
    // A span at 6..10 with carried 60 and fitted 30 gives kept(6) = 6, so no shift.
    return kept(low) - low;
  }
  if (3 * twiceCentre > 4LL * carried) {  // by the end
    // A span reaching past the end keeps its distance from the new end, so it shifts by the full
    // shrink.
    if (high >= carried) return fitted - carried;
    return fitted - kept(carried - high) - high;
  }
  const int centre = static_cast<int>(twiceCentre / 2);
  // A middle span moves its centre in proportion. For 24..28, carried 60 and fitted 30, the centre
  // 26 goes to 13.
  return proportional(centre) - centre;
}

GraphLayout layoutPrintedGraph(Size page, const TextMetrics& metrics,
                               const GraphPrintOffsets& o, bool raiseNegativeSpare,
                               int leftChars) {
  GraphLayout l;
  l.charWidth = std::max(1, metrics.averageCharWidth);
  l.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  l.client = Rect{0, 0, page.width, page.height};
  // Whole columns only; the remainder of the page width is unused.
  const int columns = page.width / cw;
  // The plot starts a tenth of the way down the page.
  l.plotTop = page.height / 10;
  // A window enlarged beyond the page is drawn on a narrower or shorter plot, not off the page.
  leftChars = std::max(leftChars, kPrintedGraphSideChars);
  const int width = fitPrintedExtent(o.plotWidth, columns - leftChars - kPrintedGraphSideChars);
  const int height = fitPrintedExtent(
      o.plotHeight, (page.height - l.plotTop) / lh - kPrintedGraphBottomLines);
  // This can be negative only when even one column does not fit.
  int spare = columns - width;
  if (raiseNegativeSpare && spare < 0) spare = 0;
  // Centred, unless that leaves the Y labels too little room.
  l.plotLeft = (spare / 2 < leftChars && spare >= leftChars ? leftChars : spare / 2) * cw;
  l.plotRight = std::min(l.plotLeft + width * cw, page.width);
  l.plotBottom = std::min(l.plotTop + height * lh, page.height);
  // Boxes from the offsets (which count toward the plot's top-left corner), moved with a
  // narrowed or shortened plot.
  const auto place = [&](int leftChars, int rightChars, int topLines, int bottomLines) {
    // Offsets are negated back into positions from the plot start before shifting. Both edges get
    // the same shift, so each box keeps its size.
    const int dx = fittedSpanShift(-leftChars, -rightChars, o.plotWidth, width);
    const int dy = fittedSpanShift(-topLines, -bottomLines, o.plotHeight, height);
    return GraphBox{l.plotLeft + (dx - leftChars) * cw, l.plotTop + (dy - topLines) * lh,
                    l.plotLeft + (dx - rightChars) * cw, l.plotTop + (dy - bottomLines) * lh};
  };
  l.legendBox = place(o.legendLeft, o.legendRight, o.legendTop, o.legendBottom);
  // Titles are written from their boxes' top-left corners.
  const GraphBox title = place(o.titleLeft, o.titleRight, o.titleTop, o.titleTop - 2);
  // A zero-width box: only its corner is used.
  l.titleBox = GraphBox{title.left, title.top, title.left, title.top + 2 * lh};
  // The Y title is judged as two characters wide.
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
  // Pads with spaces up to `width` code points. A longer text, or a width of 0 or less, gets none.
  for (int n = graphTextLength(out); n < width; ++n) out += ' ';
  return out;
}

std::string trimGraphText(std::string_view text) {
  // Only spaces and tabs are trimmed; a text of nothing else becomes empty.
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
  // No digits after the blanks and sign read as 0.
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
  // The sign sits within the copied text, because start was set before it.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    any = digits() || any;
  }
  // A mantissa with no digit at all, such as "-." or "e5", reads as 0.
  if (!any) return 0.0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent counts only with digits, so "2e" reads 2 and "  -1.5e3x" reads −1500.
    if (digits()) end = i;
  }
  const std::string number(text.substr(start, end - start));
  const double value = std::strtod(number.c_str(), nullptr);
  // An overflowing text such as "1e400" reads as 0 rather than infinity.
  return std::isfinite(value) ? value : 0.0;
}

// Caps the count only. A count below 1 passes through, and drawYAxisScale then draws no scale.
int clampIntervals(int count) { return std::min(count, kMaxGraphIntervals); }

}  // namespace tarsil
