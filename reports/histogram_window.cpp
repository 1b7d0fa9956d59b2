// The histogram window: grey bars over the class bounds, both axes labelled, and its
// one-page printout (print kind 8).
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "reports/graph_design.h"
#include "reports/graph_window.h"
#include "reports/histogram.h"
#include "reports/number_formats.h"
#include "reports/report_text.h"
#include "reports/result_window.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr Pen kThinPen{kBlack, 1, PenStyle::kSolid};
constexpr Pen kAxisPen{kBlack, 2, PenStyle::kSolid};
constexpr Colour kBarColours[] = {{200, 200, 200}, {225, 225, 225}, {250, 250, 250}};
constexpr int kMaxScreenBarWidth = 100;
constexpr int kMaxPrintBarChars = 8;

struct Plot {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int lineHeight = 1;
  int charWidth = 1;
};

struct YRange {
  double low = 0;
  double high = 0;
};

// The smallest and largest class frequency.
YRange frequencyRange(const HistogramData& data) {
  YRange range;
  for (int c = 0; c < data.classCount; ++c) {
    const double f = data.classFrequencies[static_cast<std::size_t>(c)];
    if (c == 0 || f < range.low) range.low = f;
    if (c == 0 || f > range.high) range.high = f;
  }
  return range;
}

// The user's limits replace the defaults; the default minimum is 0, so every bar shows its
// whole count. A flat range gets 0.1 on top.
YRange finishRange(YRange range, const HistogramSettings& s) {
  if (s.yMinimumIsDefault == 0) range.low = s.yAxisMinimum;
  if (s.yMaximumIsDefault == 0) range.high = s.yAxisMaximum;
  if (range.low == range.high) range.high += 0.1;
  return range;
}

}  // namespace

double wholeCountStep(double low, double high, int divisions) {
  const double step = std::ceil(std::fabs(high - low) / std::max(1, divisions));
  return std::isfinite(step) ? std::max(1.0, step) : step;
}

std::vector<double> wholeCountMarks(double low, double high, int divisions) {
  const double step = wholeCountStep(low, high, divisions);
  const double lowest = std::min(low, high);
  const double highest = std::max(low, high);
  // A spread past the largest double has no whole step: equal divisions then.
  if (!std::isfinite(step) || !std::isfinite(lowest)) return yAxisMarks(low, high, divisions);
  std::vector<double> marks;
  const double first = std::ceil(lowest / step) * step;
  // Counted, so the loop ends whatever the values: at most divisions + 1 marks.
  for (int i = 0; i <= std::max(1, divisions); ++i) {
    const double v = first + i * step;
    if (v > highest) break;
    marks.push_back(v);
  }
  return marks;
}

namespace {

// The Y axis of the picture, on the screen and on paper alike. Its marks stand at whole
// counts; with the default maximum the axis reaches the whole count above the tallest class
// that a mark stands on, so the top of the axis is marked.
YRange axisRange(const HistogramData& data, const HistogramSettings& s) {
  YRange range = frequencyRange(data);
  range.low = 0;
  range = finishRange(range, s);
  if (s.yMaximumIsDefault != 0 && range.high > range.low) {
    const double step = wholeCountStep(range.low, range.high, s.yAxisDivisions);
    const double top = std::ceil(range.high / step) * step;
    if (std::isfinite(top)) range.high = top;
  }
  return range;
}

// The height of value v on the plot, kept inside [top, bottom] when `clamp`.
int heightOf(const Plot& p, const YRange& r, double v, bool clamp) {
  double y = p.bottom - (v - r.low) / (r.high - r.low) * (p.bottom - p.top);
  // Limits typed near the largest double leave a spread that overflows.
  if (!std::isfinite(r.high - r.low) || !std::isfinite(v - r.low))
    y = p.bottom - scaledSpan(p.bottom - p.top, v, r.low, r.high);
  if (!std::isfinite(y)) y = p.bottom;
  const double lowest = clamp ? p.top : -1e6;
  const double highest = clamp ? p.bottom : 1e6;
  return static_cast<int>(std::clamp(y, lowest, highest));
}

void drawBars(Canvas& canvas, const Plot& p, const HistogramData& data, const YRange& r, int x0,
              int w) {
  canvas.setPen(kAxisPen);
  for (int c = 0; c < data.classCount; ++c) {
    const int height = heightOf(p, r, data.classFrequencies[static_cast<std::size_t>(c)], true);
    canvas.setBrush(Brush{kBarColours[c % 3], false});
    canvas.rectangle(Rect{x0 + c * w, height, x0 + (c + 1) * w, p.bottom});
  }
}

// The Y values at whole counts, at most d + 1, each with its label without decimals: a blank
// and a field of six, in the form that fits the margin left of the plot where one does (a
// form that tells far values apart may be wider: the plot then starts right of it).
struct YScale {
  std::vector<double> marks;
  std::vector<std::string> labels;
};
YScale yScale(const YRange& r, int divisions) {
  YScale scale;
  scale.marks = wholeCountMarks(r.low, r.high, divisions);
  if (scale.marks.size() >= 2) {
    scale.labels = formatAxisValues(0, scale.marks, kAxisLabelRoom - 1);
  } else {
    // A user's range within one count (MINY 0.001 MAXY 0.002): equal divisions, with the
    // decimals setting.
    scale.marks = yAxisMarks(r.low, r.high, divisions);
    scale.labels = histogramAxisLabels(histogramData(), scale.marks, kAxisLabelRoom - 1);
  }
  for (std::string& label : scale.labels) label = " " + padLeft(label, 6);
  return scale;
}

template <typename Draw>
void forEachYLabel(const Plot& p, const YRange& r, const YScale& scale, Draw draw) {
  for (std::size_t i = 0; i < scale.marks.size(); ++i)
    draw(heightOf(p, r, scale.marks[i], false), scale.labels[i]);
}

// The labels of the class bounds, in a form that fits the room a Y label has; a label that
// would run into the one before it is left out, its tick still drawn.
std::vector<std::string> boundLabels(const HistogramData& data) {
  const auto bounds = std::span<const double>(data.classBounds.data(),
                                              static_cast<std::size_t>(data.classCount) + 1);
  return histogramAxisLabels(data, bounds, kAxisLabelRoom - 1);
}

class HistogramWindow final : public WindowProcedure {
 public:
  void onCreate(Window& window) override { window.setCaption("Representación gráfica"); }

  void onPaint(Window& window, Canvas& canvas) override {
    const HistogramData& data = histogramData();
    const HistogramSettings& s = histogramSettings();
    const Size client = window.clientSize();
    canvas.setFont(FontKind::kFixed);
    canvas.setTransparentText(true);
    canvas.setPen(kThinPen);
    canvas.setBrush(Brush{kWhite, false});
    canvas.rectangle(Rect{0, 0, client.width, client.height});
    const TextMetrics metrics = canvas.textMetrics();
    Plot& p = plot_;
    p.charWidth = std::max(1, metrics.averageCharWidth);
    p.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
    p.right = client.width - kPlotSideChars * p.charWidth;
    p.top = 4 * p.lineHeight;
    p.bottom = client.height - 4 * p.lineHeight;
    // The plot starts right of its widest Y label, as a printed one does.
    const YRange r = axisRange(data, s);
    const YScale scale = yScale(r, s.yAxisDivisions);
    p.left = std::max(kPlotSideChars * p.charWidth,
                      data.classCount > 0 ? plotLeftForYLabels(canvas, p.charWidth, scale.labels, 1) : 0);
    p.left = std::max(0, std::min(p.left, p.right - p.charWidth));
    canvas.setPen(kAxisPen);
    canvas.line(p.left, p.bottom, p.right, p.bottom);
    canvas.line(p.left, p.top, p.left, p.bottom);
    if (data.classCount <= 0) return;

    const int w = std::min((p.right - p.left) / data.classCount, kMaxScreenBarWidth);
    const int spare = ((p.right - p.left) - data.classCount * w) / 2;
    const int x0 = spare > 10 ? p.left + spare : p.left;
    drawBars(canvas, p, data, r, x0, w);

    const std::vector<std::string> xLabels = boundLabels(data);
    XLabelSpacing spacing(canvas, p.charWidth);
    for (int c = 0; c <= data.classCount; ++c) {
      const int x = x0 + c * w;
      const std::string& text = xLabels[static_cast<std::size_t>(c)];
      if (spacing.take(x, text)) canvas.textOut(x, p.bottom + p.lineHeight, text);
      canvas.line(x, p.bottom - p.lineHeight / 2, x, p.bottom + p.lineHeight / 2);
    }
    forEachYLabel(p, r, scale, [&](int y, const std::string& text) {
      canvas.textOut(yLabelLeft(canvas, p.left, text, p.charWidth, p.charWidth),
                     labelTopCentredOn(y, p.lineHeight), text);
      canvas.line(p.left - 5, y, p.left, y);
    });
    // What the classes hold of the sample, below the bound labels and a title put below.
    // It starts under the plot, or further left where the window is too narrow for it.
    const std::string countLine = histogramCountLine(data);
    const int countRoom = client.width - (characterCount(countLine) + 1) * p.charWidth;
    canvas.textOut(std::max(p.charWidth, std::min(p.left, countRoom)),
                   p.bottom + 3 * p.lineHeight, countLine);
    if (s.titleShown == 1) {
      titleX_ = p.left + ((p.right - p.left) - characterCount(s.title) * p.charWidth) / 2;
      titleY_ = s.titleOnTop == 1 ? p.top - 2 * p.lineHeight : p.bottom + 2 * p.lineHeight;
      canvas.textOut(titleX_, titleY_, s.title);
    }
  }

  bool onKeyDown(Window& window, Key key, KeyModifiers) override {
    if (key != Key::kEscape) return false;
    window.endModal(0);
    return true;
  }

  void onCommand(Window& window, int id) override {
    if (id == kCommandPrint) {
      HistogramPrintLayout& layout = histogramPrintLayout();
      const Plot& p = plot_;
      layout.plotWidthChars = (p.right - p.left) / p.charWidth;
      layout.plotHeightLines = (p.bottom - p.top) / p.lineHeight;
      layout.titleGapLines = (p.top - titleY_) / p.lineHeight;
      layout.titleOffsetChars = (p.left - titleX_) / p.charWidth;
      printByKind(*histogramData().work, window.handle(), histogram_text::kPrintTitle,
                  kHistogramPrintKind);
    } else if (id == kCommandExit || id == kIdCancel) {
      window.endModal(0);
    }
  }

 private:
  Plot plot_;
  int titleX_ = 0;
  int titleY_ = 0;
};

}  // namespace

void showHistogramWindow(WindowHandle owner, bool statementForm) {
  WindowSpec spec;
  spec.className = statementForm ? "histograma_sentencia" : "histograma";
  spec.caption = "Representación gráfica";
  spec.menuName = "MENU13";
  int width = 410;
  int height = 255;
  if (const DialogTemplate* layout = platform().resources().findDialog(kHistogramWindow)) {
    spec.caption = layout->caption;
    spec.menuName = layout->menuName;
    width = layout->width;
    height = layout->height;
  }
  spec.place = Rect{0, 0, width * 2, height * 2};
  spec.minimumClient = graphMinimumClient(spec.place);
  HistogramWindow window;
  runModalWindow(owner, spec, window);
  if (statementForm) {
    HistogramData& data = histogramData();
    data.classBounds.clear();
    data.classFrequencies.clear();
    data.sampleValues.clear();
    data.classCount = 0;
  }
}

int printHistogram(Canvas& page, WindowHandle) {
  const HistogramData& data = histogramData();
  const HistogramSettings& s = histogramSettings();
  const HistogramPrintLayout& layout = histogramPrintLayout();
  page.setFont(FontKind::kFixed);
  page.setTransparentText(true);
  const TextMetrics metrics = page.textMetrics();
  Plot p;
  p.charWidth = std::max(1, metrics.averageCharWidth);
  p.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
  const Size size = page.size();
  // A window enlarged beyond the page prints on a narrower or shorter plot that keeps the
  // window's margins, so the Y labels and the title stay on the page.
  const int columns = size.width / p.charWidth;
  p.top = size.height / 10;
  // The Y labels stand eight characters left of the axis, a wider one a character before it,
  // and none nearer the page's edge than a character: the margin widens for the widest.
  const YRange r = axisRange(data, s);
  const YScale scale = yScale(r, s.yAxisDivisions);
  const auto labelRoom = [&](const std::string& text) {
    return std::max(8 * p.charWidth, yLabelWidth(page, text, p.charWidth) + p.charWidth);
  };
  int leftChars = kPrintedGraphSideChars;
  if (data.classCount > 0)
    for (const std::string& text : scale.labels)
      leftChars = std::max(leftChars, (labelRoom(text) + p.charWidth - 1) / p.charWidth + 1);
  const int width =
      fitPrintedExtent(layout.plotWidthChars, columns - leftChars - kPrintedGraphSideChars);
  const int rows = (size.height - p.top) / p.lineHeight;
  const int height = fitPrintedExtent(layout.plotHeightLines, rows - kPrintedGraphBottomLines);
  p.left = std::max(leftChars, (columns - width) / 2) * p.charWidth;
  p.right = std::min(p.left + width * p.charWidth, size.width);
  p.bottom = std::min(p.top + height * p.lineHeight, size.height);
  if (s.titleShown == 1) {
    const int titleLeft = -layout.titleOffsetChars;
    const int titleTop = -layout.titleGapLines;
    const int dx = fittedSpanShift(titleLeft, titleLeft + characterCount(s.title),
                                   layout.plotWidthChars, width);
    const int dy = fittedSpanShift(titleTop, titleTop + 1, layout.plotHeightLines, height);
    const int x = p.left + (titleLeft + dx) * p.charWidth;
    const int y = p.top + (titleTop + dy) * p.lineHeight;
    const bool wide = characterCount(s.title) * p.charWidth > p.right;
    page.textOut(x, y, wide ? firstCharacters(s.title, p.right / p.charWidth) : s.title);
  }
  page.setPen(kAxisPen);
  page.line(p.left, p.bottom, p.right, p.bottom);
  page.line(p.left, p.top, p.left, p.bottom);
  if (data.classCount <= 0) return 0;

  const int w = std::min((p.right - p.left) / data.classCount, kMaxPrintBarChars * p.charWidth);
  const int spare = ((p.right - p.left) - data.classCount * w) / 2;
  const int x0 = spare > p.charWidth ? p.left + spare : p.left;
  drawBars(page, p, data, r, x0, w);

  // A label is printed only where it clears the one printed before it, measured at the
  // printer's font, as on the screen; every bound keeps its tick.
  const std::vector<std::string> xLabels = boundLabels(data);
  XLabelSpacing spacing(page, p.charWidth);
  for (int c = 0; c <= data.classCount; ++c) {
    const int x = x0 + c * w;
    page.line(x, p.bottom - p.charWidth / 2, x, p.bottom + p.charWidth / 2);
    const std::string& text = xLabels[static_cast<std::size_t>(c)];
    if (spacing.take(x, text)) page.textOut(x, p.bottom + 2 * p.charWidth, text);
  }
  forEachYLabel(p, r, scale, [&](int y, const std::string& text) {
    // A label wider than the eight characters kept for it stands further left, off the axis.
    page.textOut(std::max(0, p.left - labelRoom(text)), labelTopCentredOn(y, p.lineHeight), text);
    page.line(p.left - p.charWidth / 2, y, p.left, y);
  });
  page.textOut(p.left, p.bottom + 2 * p.charWidth + 2 * p.lineHeight, histogramCountLine(data));
  return 0;
}

}  // namespace tarsil
