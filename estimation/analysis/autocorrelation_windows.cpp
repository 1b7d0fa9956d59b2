// The autocorrelation table window, its bar graph, and their printouts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "estimation/analysis/analysis_text.h"
#include "estimation/analysis/autocorrelation.h"
#include "platform/lost_page.h"
#include "platform/platform.h"
#include "reports/graph_design.h"
#include "reports/graph_window.h"
#include "reports/report_text.h"
#include "reports/result_window.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr int kGraphsCommand = 2007;
constexpr int kTableScrollRange = 250;
constexpr Pen kSolidPen{kBlack, 1, PenStyle::kSolid};
constexpr Pen kDottedPen{kBlack, 1, PenStyle::kDot};
// The margins of the bar plot in its window, kept on paper.
constexpr int kBarPlotSideChars = 5;
constexpr int kBarPlotBottomLines = 6;

std::string windowCaption(const AutocorrelationState& s) {
  return s.partial() ? "Contrastes de autocorrelación parcial estimada"
                     : "Contrastes de autocorrelación estimada";
}

// Bars the graph places: min(K, n − 1).
int barCount(const AutocorrelationState& s) {
  return std::min(s.first + s.lagCount, s.last) - s.first;
}

int valueY(const BarPlotGeometry& g, double value) {
  const int h = (g.bottom - g.top) / 2;
  return g.top + h - static_cast<int>(h * value);
}

class GraphWindow final : public WindowProcedure {
 public:
  void onCreate(Window& window) override { window.setCaption(windowCaption(autocorrelationState())); }

  void onPaint(Window& window, Canvas& canvas) override {
    const AutocorrelationState& s = autocorrelationState();
    const Size client = window.clientSize();
    canvas.setFont(FontKind::kFixed);
    canvas.setTransparentText(true);
    canvas.setPen(kSolidPen);
    canvas.setBrush(Brush{kWhite, false});
    canvas.rectangle(Rect{0, 0, client.width, client.height});
    const TextMetrics metrics = canvas.textMetrics();
    const int lh = std::max(1, metrics.height + metrics.externalLeading);
    const int cw = std::max(1, metrics.averageCharWidth);
    geometry_ = screenBarPlotGeometry(client, lh, cw, std::max(1, barCount(s)));
    fitBarsToPlot(geometry_, drawnBarCount(s));
    const int clippedLag = drawBarPlot(canvas, geometry_, s);
    titleX_ = (client.width - characterCount(s.title) * cw) / 2;
    titleY_ = s.titleBelow == 1 ? geometry_.bottom + 3 * lh : geometry_.top - 3 * lh;
    if (s.titleShown == 1) canvas.textOut(titleX_, titleY_, s.title);
    if (clippedLag > 0 && !warned_) {
      // Shown once per opening; the bar itself is clipped at the plot's top.
      warned_ = true;
      char text[300];
      const double r = s.coefficients[static_cast<std::size_t>(clippedLag)];
      std::snprintf(text, sizeof text, analysis_text::kBarAbovePlot.data(), valueY(geometry_, r),
                    static_cast<double>((geometry_.bottom - geometry_.top) / 2), geometry_.top, r,
                    clippedLag, lh);
      showMessage(window.handle(), text, analysis_text::kInternalErrorCaption);
    }
  }

  bool onKeyDown(Window& window, Key key, KeyModifiers) override {
    if (key != Key::kEscape) return false;
    window.endModal(0);
    return true;
  }

  void onCommand(Window& window, int id) override {
    AutocorrelationState& s = autocorrelationState();
    if (id == kCommandPrint) {
      const BarPlotGeometry& g = geometry_;
      s.printColumns = (g.right - g.left) / g.charWidth;
      s.printRows = (g.bottom - g.top) / g.lineHeight;
      s.titleRowOffset = (g.top - titleY_) / g.lineHeight;
      s.titleColumnOffset = (g.left - titleX_) / g.charWidth;
      s.barSpacingColumns = g.gap / g.charWidth;
      s.barsFitted = g.fitted;
      printByKind(*s.work, window.handle(),
                  s.partial() ? "Coeficiente de Autocorrelación Parcial Estimada"
                              : "Coeficiente de Autocorrelación Estimada",
                  6);
    } else if (id == kCommandExit || id == kIdCancel) {
      window.endModal(0);
    }
  }

 private:
  BarPlotGeometry geometry_;
  int titleX_ = 0;
  int titleY_ = 0;
  bool warned_ = false;
};

void showGraph(WindowHandle owner) {
  GraphWindow graph;
  WindowSpec spec = analysisWindowSpec(kAutocorrelationGraph, "autocorrelacion", "MENU13", false);
  spec.minimumClient = graphMinimumClient(spec.place);
  runModalWindow(owner, spec, graph);
}

}  // namespace

BarPlotGeometry screenBarPlotGeometry(Size client, int lineHeight, int charWidth, int bars) {
  BarPlotGeometry g;
  g.lineHeight = lineHeight;
  g.charWidth = charWidth;
  g.left = 6 * charWidth;  // a character clear of the window's edge before the labels
  g.right = client.width - 5 * charWidth;
  g.top = 6 * lineHeight;
  g.bottom = client.height - 6 * lineHeight;
  g.barWidth = std::max(1, charWidth / 2);
  const int m = std::max(1, bars);
  g.gap = (g.right - g.left - m * g.barWidth) / m;
  if (g.gap < 2 * charWidth) g.gap = 2 * charWidth;
  if (g.gap > 4 * charWidth) {
    const int e = (g.right - g.left - 2 * m * (g.barWidth + 4 * charWidth)) / 2;
    g.gap = 4 * charWidth;
    if (e > 0) {
      g.left += e;
      g.right -= e;
    }
  }
  g.pitch = g.gap + g.barWidth;
  return g;
}

int lagNumberStep(double pitch, int widestNumber, int gap) {
  // 1, 2, 5, 10, 20, 50, …: the bars' left edges are truncated, so a step's spacing is its
  // whole units.
  for (long long decade = 1; decade <= 1000000; decade *= 10)
    for (const int factor : {1, 2, 5}) {
      const long long step = decade * factor;
      if (std::floor(static_cast<double>(step) * pitch) >= widestNumber + gap)
        return static_cast<int>(step);
    }
  return 10000000;
}

int drawnBarCount(const AutocorrelationState& s) {
  return std::max(0, std::min({s.lagCount, s.sampleLength(), kMaxLagCount}));
}

void fitBarsToPlot(BarPlotGeometry& g, int bars, bool fit) {
  g.pitch = g.gap + g.barWidth;
  g.fitted = false;
  const long long lastEnd =
      g.left + g.charWidth + static_cast<long long>(bars - 1) * (g.gap + g.barWidth) + g.barWidth;
  if (bars < 2 || (!fit && lastEnd <= g.right)) return;
  // The bars span the plot less a character at each end; each keeps at least half its pitch
  // as a gap to the next one, and one unit of width however narrow the pitch.
  const int span = std::max(0, g.right - g.left - 2 * g.charWidth);
  const double room = static_cast<double>(span - g.barWidth) / (bars - 1);
  g.barWidth = std::max(1, std::min(g.barWidth, static_cast<int>(room / 2)));
  g.pitch = std::max(0.0, static_cast<double>(span - g.barWidth) / (bars - 1));
  g.gap = std::max(0, static_cast<int>(g.pitch) - g.barWidth);
  g.fitted = true;
}

int drawBarPlot(Canvas& canvas, const BarPlotGeometry& g, const AutocorrelationState& s) {
  const int lh = g.lineHeight;
  const int cw = g.charWidth;
  const int y0 = g.top + (g.bottom - g.top) / 2;
  canvas.setPen(kSolidPen);
  canvas.line(g.left, y0, g.right, y0);
  canvas.line(g.left, g.top, g.left, g.bottom);
  // The labels end a character before their marks, never left of the window's edge; each
  // stands centred on its mark. The half marks lose their labels where the plot is too short
  // for five (their marks stay).
  const int x = std::max(0, g.left - 5 * cw);
  const int quarter = (g.bottom - g.top) / 4;
  const bool halves = quarter >= lh + lh / 4;
  canvas.textOut(x, g.top - lh / 2, "   1");
  if (halves) canvas.textOut(x, g.top + quarter - lh / 2, " 0.5");
  canvas.textOut(x, y0 - lh / 2, "   0");
  if (halves) canvas.textOut(x, g.top + 3 * (g.bottom - g.top) / 4 - lh / 2, "-0.5");
  canvas.textOut(x, g.bottom - lh / 2, "  -1");
  for (int y : {g.top, g.bottom, g.top + quarter, g.top + 3 * (g.bottom - g.top) / 4})
    canvas.line(g.left - cw, y, g.left, y);

  if (s.bandType == kUniformBand) {
    canvas.setPen(kDottedPen);
    canvas.line(g.left, valueY(g, s.uniformBand), g.right, valueY(g, s.uniformBand));
    canvas.line(g.left, valueY(g, -s.uniformBand), g.right, valueY(g, -s.uniformBand));
  }
  int clippedLag = 0;
  const int bars = drawnBarCount(s);
  // Each bar's extent, top to bottom (exclusive), for the numbers placed after them.
  std::vector<std::pair<int, int>> extents(static_cast<std::size_t>(bars) + 1, {0, 0});
  int previousX = 0;
  for (int k = 1; k <= bars; ++k) {
    const int xk = g.barX(k);
    // A lag without a coefficient (no pair in a panel) has no bar and no band there.
    const bool defined = !std::isnan(s.coefficients[k]);
    if (xk < g.right && defined) {
      int top = valueY(g, s.coefficients[k]);
      const int zero = valueY(g, 0.0);
      if (top < g.top) {
        top = g.top;
        if (clippedLag == 0) clippedLag = k;
      }
      if (top > g.bottom) top = g.bottom;
      canvas.setPen(kSolidPen);
      const Rect bar{xk, std::min(top, zero), xk + g.barWidth, std::max(top, zero) + 1};
      canvas.fillRect(bar, kBlack);
      extents[static_cast<std::size_t>(k)] = {bar.top, bar.bottom};
    }
    if (s.bandType == kWideningBand && k > 1 && defined && !std::isnan(s.bandWidths[k - 1])) {
      canvas.setPen(kDottedPen);
      canvas.line(previousX, valueY(g, s.bandWidths[k - 1]), xk, valueY(g, s.bandWidths[k]));
      canvas.line(previousX, valueY(g, -s.bandWidths[k - 1]), xk, valueY(g, -s.bandWidths[k]));
    }
    previousX = xk;
  }
  if (s.lagMarkMode != kMarksAtZero && s.lagMarkMode != kMarksBelow) {
    canvas.setPen(kSolidPen);
    return clippedLag;
  }
  // The lags are numbered at a regular step that clears each number from the one before; a
  // number stands a line under the zero line (or under the plot), and lower where a bar under
  // it hangs further down, so its white ground, which keeps the band's dots off its digits,
  // never covers a bar.
  const int widest = std::max(characterCount(std::to_string(std::max(bars, 1))) * cw,
                              canvas.textWidth(std::to_string(std::max(bars, 1))));
  const int step = lagNumberStep(g.pitch, widest, cw);
  const int preferredTop = s.lagMarkMode == kMarksAtZero ? valueY(g, 0.0) + lh : g.bottom;
  canvas.setTextBackground(kWhite);
  canvas.setTransparentText(false);
  for (int k = step; k <= bars; k += step) {
    const int xk = g.barX(k);
    if (xk >= g.right) break;
    const std::string label = std::to_string(k);
    const int right = xk + canvas.textWidth(label);
    int top = preferredTop;
    for (int j = std::max(1, k - 1); j <= bars && g.barX(j) <= right; ++j) {
      const auto [barTop, barBottom] = extents[static_cast<std::size_t>(j)];
      if (g.barX(j) + g.barWidth > xk && barBottom > top && barTop < top + lh)
        top = barBottom + lh / 4;
    }
    canvas.textOut(xk, top, label);
  }
  canvas.setTransparentText(true);
  canvas.setPen(kSolidPen);
  return clippedLag;
}

void showAutocorrelationTable(WindowHandle owner) {
  AutocorrelationState& s = autocorrelationState();
  s.lines = autocorrelationTableLines(s);
  s.view = LineReportView{};
  s.view.lines = &s.lines;
  LineReportLayout layout{70, true, 2, true};
  LineReportWindow table(
      layout, s.view,
      [](Window& window) {
        AutocorrelationState& st = autocorrelationState();
        const LineReportView& v = st.view;
        st.printColumns = v.printColumns();
        st.printRows = std::max(1, ((v.clientHeight - v.lineHeight) - v.lineHeight) / v.lineHeight);
        printByKind(*st.work, window.handle(), windowCaption(st), 4);
      },
      [](Window& window, int id) {
        if (id != kGraphsCommand) return;
        autocorrelationState().view.scrollPosition = 0;
        showGraph(window.handle());
        window.invalidate();
      });
  table.scrollRange = kTableScrollRange;
  WindowSpec spec = analysisWindowSpec(kAutocorrelationTable, "autocorrelacion", "MENU_2");
  spec.caption = windowCaption(s);
  runModalWindow(owner, spec, table);
  s.lines.clear();
}

int printAutocorrelationTable(Canvas& first, WindowHandle owner) {
  const AutocorrelationState& s = autocorrelationState();
  Canvas* page = &first;
  page->setFont(FontKind::kFixed);
  page->setTransparentText(true);
  page->setPen(Pen{kBlack, 2, PenStyle::kSolid});
  PrintBox box = printBoxFor(*page, s.printColumns);
  const int rowsPerPage = std::max(1, page->size().height / box.lineHeight);
  const int boxChars = std::max(1, (box.right - box.left) / box.charWidth);
  int count = 10000;  // the first line opens a page
  int pages = 0;
  std::unique_ptr<LostPage> lost;
  int row = 0;
  const auto rule = [&](int r) { page->line(box.left, box.rowY(r), box.right, box.rowY(r)); };
  const auto closeBox = [&] {
    ++row;
    rule(row);
    page->line(box.left, box.top, box.left, box.rowY(row));
    page->line(box.right, box.top, box.right, box.rowY(row));
  };
  const int last = static_cast<int>(s.lines.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    if (count > rowsPerPage) {
      if (pages > 0) {
        closeBox();
        // The table runs on: its pages are numbered, the first one too.
        if (pages == 1) printPageNumber(*page, box, 1);
        Canvas* next = startNewPrintPage(owner, pages == 1 ? 1 : 0);
        if (next == nullptr) {
          // That page is lost after its message; the next page change tries again.
          lost = std::make_unique<LostPage>(*page);
          next = lost.get();
        }
        page = next;
        page->setFont(FontKind::kFixed);
        page->setTransparentText(true);
        page->setPen(Pen{kBlack, 2, PenStyle::kSolid});
        box = printBoxFor(*page, s.printColumns);
      }
      ++pages;
      rule(0);
      if (pages > 1) printPageNumber(*page, box, pages);
      count = 10;
      row = 1;
    }
    ++count;
    const std::string& text = s.lines[static_cast<std::size_t>(i)].text;
    page->textOut(box.left + box.charWidth, box.rowY(row),
                  characterCount(text) > boxChars ? firstCharacters(text, boxChars) : text);
    ++row;
    if (i < last && s.lines[static_cast<std::size_t>(i)].group !=
                        s.lines[static_cast<std::size_t>(i + 1)].group) {
      rule(row);
      count += 2;
      ++row;
    }
  }
  if (pages > 0) closeBox();
  if (pages > 1) endContinuationPrinting();
  return 0;
}

int printAutocorrelationGraph(Canvas& page, WindowHandle) {
  const AutocorrelationState& s = autocorrelationState();
  page.setFont(FontKind::kFixed);
  page.setTransparentText(true);
  const TextMetrics metrics = page.textMetrics();
  BarPlotGeometry g;
  g.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
  g.charWidth = std::max(1, metrics.averageCharWidth);
  const Size size = page.size();
  // A window enlarged beyond the page prints on a narrower or shorter plot that keeps the
  // window's margins (5 characters each side, 6 lines below), so the scale and the title stay
  // on the page; the bars close up in proportion, so the same lags show.
  const int columns = size.width / g.charWidth;
  g.top = size.height / 10;
  const int width = fitPrintedExtent(s.printColumns, columns - 2 * kBarPlotSideChars);
  const int height = fitPrintedExtent(
      s.printRows, (size.height - g.top) / g.lineHeight - kBarPlotBottomLines);
  g.left = std::max(0, (columns - width) / 2) * g.charWidth;
  g.right = std::min(g.left + width * g.charWidth, size.width);
  g.bottom = std::min(g.top + height * g.lineHeight, size.height);
  g.barWidth = std::max(1, g.charWidth / 2);
  g.gap = s.barSpacingColumns * g.charWidth;
  if (width < s.printColumns)
    g.gap = std::max(1, static_cast<int>(static_cast<long long>(g.gap + g.barWidth) * width /
                                         s.printColumns) - g.barWidth);
  // Bars the window closed up to fit close up on the page the same way, and every lag shows
  // here too whatever the page.
  fitBarsToPlot(g, drawnBarCount(s), s.barsFitted);
  if (s.titleShown == 1) {
    const int titleLeft = -s.titleColumnOffset;
    const int titleTop = -s.titleRowOffset;
    const int dx = fittedSpanShift(titleLeft, titleLeft + characterCount(s.title), s.printColumns,
                                   width);
    const int dy = fittedSpanShift(titleTop, titleTop + 1, s.printRows, height);
    const int x = g.left + (titleLeft + dx) * g.charWidth;
    const int y = g.top + (titleTop + dy) * g.lineHeight;
    const bool wide = characterCount(s.title) * g.charWidth > g.right;
    page.textOut(x, y, wide ? firstCharacters(s.title, g.right / g.charWidth) : s.title);
  }
  drawBarPlot(page, g, s);  // the printed graph shows no box
  return 0;
}

}  // namespace tarsil
