// The edges of the graph windows' plots at many sizes, on the screen and on paper: a value
// that sets an end of an axis is drawn, and a Y label of any width stands clear of its mark
// and the axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "reports/graphs.h"
#include "services.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

using testing::setSeries;
using OpKind = RecordingCanvas::OpKind;

// Window client sizes, even and odd, from the smallest a graph window takes to nearly a
// whole screen, and the printer pages.
const Size kWindowSizes[] = {{480, 300}, {481, 301}, {640, 480}, {641, 481}, {800, 500},
                             {800, 501}, {1000, 800}, {1001, 799}, {1279, 1023}};
const Size kPages[] = {{2480, 3508}, {1240, 1754}, {2479, 3507}};

// An annual work of n observations from 1901 with the series the graphs draw: A and B, the
// dependent Y and the residuals _RES.
std::unique_ptr<Workspace> edgeWork(const std::vector<double>& a, const std::vector<double>& b,
                                    const std::vector<double>& y, const std::vector<double>& res) {
  auto work = testing::regressionWork({});
  SeriesStore& store = work->seriesStore;
  const int n = static_cast<int>(a.size());
  store.observationCount = n;
  for (int t = 0; t < n; ++t)
    std::snprintf(store.periodLabels[t], kPeriodLabelSize, "%-29d", 1901 + t);
  setSeries(*work, "A", 0, a);
  setSeries(*work, "B", 0, b);
  setSeries(*work, "Y", 0, y);
  setSeries(*work, "_RES", 0, res);
  return work;
}

struct GraphKind {
  const char* name;
  const char* windowClass;
  GraphInstance& (*instance)();
  void (*open)(Workspace& work, int n);
  std::vector<Colour> seriesColours;  // one per plotted series, in order
};

GraphInstance& seriesInstance() { return seriesGraph(); }
GraphInstance& residualInstance() { return residualGraph(); }
GraphInstance& fitInstance() { return fitGraph(); }

void runGraf(Workspace& work, int n, const char* line) {
  runGraphStatement(work, kNoWindow, line, 0, n - 1);
}

const Colour kRed{255, 0, 0}, kGreen{0, 255, 0};
const GraphKind kGraphKinds[] = {
    {"time", "Grafico", seriesInstance, [](Workspace& w, int n) { runGraf(w, n, "GRAF A B"); },
     {kRed, kGreen}},
    {"scatter", "Grafico", seriesInstance,
     [](Workspace& w, int n) { runGraf(w, n, "GRAF (A) B"); }, {kRed}},
    {"residuals", "GraficoResiduos", residualInstance,
     [](Workspace& w, int n) { showResidualGraph(w, kNoWindow, 0, n - 1, 1.0); }, {kRed}},
    {"fit", "GraficoAjuste", fitInstance,
     [](Workspace& w, int n) { openFitGraph(w, kNoWindow, "Y", 0, n - 1, "MC Y 1 X", 8); },
     {kRed, kGreen}},
};

// The squares drawn in a colour: the symbols of one series.
int symbolsIn(const std::vector<RecordingCanvas::Op>& ops, Colour colour) {
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&](const auto& op) {
    return op.kind == OpKind::kRectangle && op.pen.colour == colour;
  }));
}

// Rates of change as the forecast evaluation compares them, the largest (0.00524) and the
// smallest (-0.00411) setting the ends of the axes; n values that repeat them.
std::vector<double> rates(int n, double shift) {
  const double base[] = {0.00319, 0.00524, -0.00411, 0.00102, -0.00037, 0.00250, 0.0, -0.00205};
  std::vector<double> v;
  for (int t = 0; t < n; ++t) v.push_back(base[t % 8] + shift * (t % 3));
  return v;
}

// Every point of every series of every graph drawn as a symbol, at every window size and on
// every page: those that set the ends of the axes (the data's smallest and largest) lie on the
// plot's frame and are inside it. A time graph of more observations than its printed plot has
// characters keeps its last ones on the page.
TEST(GraphEdgeTest, ValuesAtTheEndsOfTheAxesAreDrawnAtEverySize) {
  for (const GraphKind& kind : kGraphKinds)
    for (const int n : {8, 100}) {
      SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(n));
      const std::vector<double> a = rates(n, 0.0), b = rates(n, -0.0001);
      auto work = edgeWork(a, b, b, rates(n, 0.0002));
      for (const Size window : kWindowSizes) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        HeadlessPlatform platform;
        platform.setDefaultAnswer(MessageAnswer::kNo);  // raw residuals
        std::vector<int> onScreen;
        platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
          w.resize(window);
          kind.instance().settings.style = kGraphSymbols;
          const RecordingCanvas screen = w.paint();
          for (const Colour c : kind.seriesColours) onScreen.push_back(symbolsIn(screen.ops, c));
          // Labels as narrow as these keep the design's margin of fifteen characters.
          const GraphLayout& l = kind.instance().layout;
          EXPECT_EQ(l.plotLeft, 15 * l.charWidth);
          for (const Size page : kPages) {
            platform.printerPageSize = page;
            w.procedure().onCommand(w, kGraphPrintCommand);
          }
        });
        kind.open(*work, n);
        for (const int symbols : onScreen) EXPECT_EQ(symbols, n) << "on the screen";
        ASSERT_EQ(platform.documents.size(), std::size(kPages));
        for (std::size_t p = 0; p < std::size(kPages); ++p)
          for (const Colour c : kind.seriesColours)
            EXPECT_EQ(symbolsIn(platform.documents[p].pages[0].ops, c), n)
                << "on a page of " << kPages[p].width;
      }
    }
}

// The Y labels as drawn on a surface: the texts left of the plot but the Y title's letters.
std::vector<RecordingCanvas::Op> yLabelsDrawn(const std::vector<RecordingCanvas::Op>& ops,
                                              const GraphLayout& l) {
  std::vector<RecordingCanvas::Op> found;
  for (const auto& op : ops)
    if (op.kind == OpKind::kText && op.rect.left < l.plotLeft && op.text.size() > 1)
      found.push_back(op);
  return found;
}

// Values that only a long exponent form tells apart, as SER V2 = 0.001 + TINY / 1000000
// makes them, and values near 1e15 a unit apart: on the screen at every size, as on paper,
// each Y label ends (measured at the canvas's font) before its mark and the axis, and starts
// inside the window or page.
TEST(GraphLabelTest, WideYLabelsStandClearOfTheirMarksAndTheAxis) {
  struct Values {
    const char* name;
    double base, step;
  };
  const Values values[] = {{"0.001 and a trillionth", 0.001, 1.1e-12},
                           {"1e15 and a unit", 1.00000000117e15, 1.0}};
  for (const GraphKind& kind : kGraphKinds)
    for (const Values& v : values) {
      SCOPED_TRACE(std::string(kind.name) + ", " + v.name);
      std::vector<double> a, b;
      for (int t = 0; t < 8; ++t) {
        a.push_back(v.base + v.step * t);
        b.push_back(v.base + v.step * (7 - t) / 2);
      }
      // The residual graph's scale is symmetric about zero, its marks a fifth of it apart or
      // more, so its labels are at most as wide as the margin: the widest fill it. Elsewhere
      // the residuals keep the estimated values among the observed.
      const bool residuals = std::string(kind.name) == "residuals";
      std::vector<double> res;
      for (int t = 0; t < 8; ++t)
        res.push_back(residuals ? (t % 2 == 0 ? 1 : -1) * (12345678.9 + 0.5 * t)
                                : v.step * (t % 3));
      auto work = edgeWork(a, b, a, res);
      for (const Size window : {Size{480, 300}, Size{800, 500}, Size{1001, 799}, Size{1279, 1023}}) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        HeadlessPlatform platform;
        platform.setDefaultAnswer(MessageAnswer::kNo);
        RecordingCanvas screen;
        GraphLayout onScreen;
        platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
          w.resize(window);
          kind.instance().settings.yAxisTitle = "NIVEL";
          screen = w.paint();
          onScreen = kind.instance().layout;
          w.procedure().onCommand(w, kGraphPrintCommand);
        });
        kind.open(*work, 8);
        ASSERT_EQ(platform.documents.size(), 1u);
        const Size page = platform.printerPageSize;
        const RecordingCanvas measure(page);
        const struct {
          const char* name;
          const std::vector<RecordingCanvas::Op>& ops;
          GraphLayout layout;
          int width;
        } surfaces[] = {
            {"screen", screen.ops, onScreen, window.width},
            {"paper", platform.documents[0].pages[0].ops,
             printedGraphLayout(page, measure.textMetrics(), kind.instance()), page.width}};
        for (const auto& surface : surfaces) {
          SCOPED_TRACE(surface.name);
          const GraphLayout& l = surface.layout;
          const std::vector<RecordingCanvas::Op> drawn = yLabelsDrawn(surface.ops, l);
          ASSERT_GE(drawn.size(), 2u);
          // Wider than the design's margin; the residuals' as wide as it.
          std::vector<std::string> texts;
          for (const auto& op : drawn) texts.push_back(op.text);
          EXPECT_GE(longestLabel(texts), kAxisLabelRoom + (residuals ? 0 : 1));
          for (const auto& op : drawn) {
            EXPECT_GE(op.rect.left, l.charWidth) << op.text;
            // The mark runs from a character left of the axis to the axis.
            EXPECT_LE(op.rect.left + measure.textWidth(op.text), l.plotLeft - l.charWidth)
                << op.text;
          }
          EXPECT_LT(l.plotLeft, l.plotRight);
          EXPECT_LE(l.plotRight, surface.width);
          // The Y title stands left of the labels, clear of them.
          for (const auto& op : surface.ops) {
            if (op.kind != OpKind::kText || (op.text != "N" && op.text != "L")) continue;
            for (const auto& label : drawn) {
              EXPECT_FALSE(op.rect.right > label.rect.left + l.charWidth &&
                           op.rect.left < label.rect.right && op.rect.top < label.rect.bottom &&
                           label.rect.top < op.rect.bottom)
                  << op.text << " over " << label.text;
            }
          }
        }
      }
    }
}

}  // namespace
}  // namespace tarsil
