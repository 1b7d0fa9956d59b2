// The graph of observed and estimated values (window 1152): the dependent series and the
// dependent less its residuals over the estimation sample; its dialogs 1154 and 1153 and the
// printout of kind 14.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "reports/graphs.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {

FitGraph& fitGraph() {
  static FitGraph graph;
  return graph;
}

GraphLayoutRequest FitGraph::layoutRequest() const {
  int longest = 0;
  for (const std::string& name : legendNames)
    longest = std::max(longest, graphTextLength(trimGraphText(name)));
  return {2, 50, 50, 20, longest};
}

bool FitGraph::open(WindowHandle owner) {
  GraphSettings& s = settings;
  s = GraphSettings{};
  const int n = last - first + 1;
  s.xIntervals = n < 10 ? n : 10;
  s.style = kGraphLines;
  styles = {SeriesStyle{kColourRed, 0, 0}, SeriesStyle{kColourGreen, 0, 0}};
  layout.legendState = LegendState::kNormal;
  layout.titleDrag = TitleDrag::kNone;
  dependentColumn = graphSeriesColumn(*work, dependentName);
  if (dependentColumn < 0) {
    showRefusal(owner, "No existe la variable dependiente", 1);
    return false;
  }
  residualColumn = graphSeriesColumn(*work, methodCode == kStatementMcp ? "_RESN" : "_RES");
  if (residualColumn < 0) {
    showRefusal(owner, "No existe la serie de residuos", 1);
    return false;
  }
  legendNames = {padGraphName(dependentName), padGraphName("V. ESTIM.")};
  readRowIndividuals(*work, first, last);
  return true;
}

void FitGraph::computeRanges() {
  const SeriesStore& store = work->seriesStore;
  drawnFirst = first;
  drawnLast = last;
  if (!settings.xMinimumIsDefault) {
    const int t = findPeriodLabel(*work, first, last, settings.xMinimumText);
    if (t >= 0) drawnFirst = t;
  }
  if (!settings.xMaximumIsDefault) {
    const int t = findPeriodLabel(*work, first, last, settings.xMaximumText);
    if (t >= 0) drawnLast = t;
  }
  // Never past the store's last row.
  if (drawnLast <= drawnFirst) drawnLast = std::min(drawnFirst + 1, kMaxObservations - 1);

  bool any = false;
  double lowest = 0.0, highest = 0.0;
  const auto widen = [&](double v) {
    if (!std::isfinite(v)) return;
    lowest = any ? std::min(lowest, v) : v;
    highest = any ? std::max(highest, v) : v;
    any = true;
  };
  for (int t = first; t <= last; ++t) {
    if (store.presence[t][dependentColumn] == 0) continue;
    const double y = store.values[t][dependentColumn];
    widen(y);
    if (store.presence[t][residualColumn] != 0) widen(y - store.values[t][residualColumn]);
  }
  if (!settings.yMinimumIsDefault) lowest = settings.yMinimumValue;
  if (!settings.yMaximumIsDefault) highest = settings.yMaximumValue;
  if (lowest > highest) highest = lowest;
  widenFlatRange(lowest, highest);
  yMinimum = lowest;
  yMaximum = highest;
}

bool FitGraph::paintPlot(Canvas& canvas, const GraphLayout& l, bool printing, WindowHandle) {
  const SeriesStore& store = work->seriesStore;
  const int cw = l.charWidth;
  canvas.line(l.plotLeft, l.plotBottom, l.plotRight, l.plotBottom);
  canvas.line(l.plotLeft, l.plotTop, l.plotLeft, l.plotBottom);

  const int n = drawnLast - drawnFirst + 1;
  // A fractional pitch keeps every observation inside the plot however many there are.
  const double pitch = static_cast<double>(l.plotRight - l.plotLeft - cw) / n;
  const auto xOf = [&](int t) { return l.plotLeft + cw + (t - drawnFirst) * pitch; };

  SeriesClipping clipping;
  clipping.linesTestY = clipping.barsTestY = true;
  clipping.barBase = l.plotBottom;
  clipping.barWidth = std::max(1, std::min(cw, static_cast<int>(pitch) - 1));
  std::vector<PlotPoint> points(static_cast<std::size_t>(n));
  for (int series = 0; series < 2; ++series) {
    for (int t = drawnFirst; t <= drawnLast; ++t) {
      PlotPoint& p = points[static_cast<std::size_t>(t - drawnFirst)];
      double v = store.values[t][dependentColumn];
      p.present = store.presence[t][dependentColumn] != 0;
      if (series == 1) {
        v -= store.values[t][residualColumn];
        p.present = p.present && store.presence[t][residualColumn] != 0;
      }
      p.present = p.present && std::isfinite(v);
      p.x = xOf(t);
      p.y = p.present ? valueToY(l, v, yMinimum, yMaximum) : 0.0;
    }
    drawSeriesByIndividual(canvas, l, pens.pen(styles[static_cast<std::size_t>(series)]),
                           settings.style, points, drawnFirst, clipping);
  }

  canvas.setPen(pens.framePen());
  GraphSettings& s = settings;
  if (n < s.xIntervals) s.xIntervals = n;
  if (s.xIntervals < 2) s.xIntervals = 2;
  const int markStep = std::max(1, n / s.xIntervals);
  const bool wholeYears =
      periodLabelsCrossCentury(*work, drawnFirst, lastMarkOf(drawnFirst, drawnLast, markStep));
  XLabelSpacing spacing(canvas, l.charWidth);
  for (int t = drawnFirst; t <= drawnLast; t += markStep) {
    const int x = toDevice(xOf(t));
    const std::string label = axisPeriodLabel(*work, t, wholeYears);
    drawXMark(canvas, l, x, l.plotBottom, l.plotBottom + l.lineHeight / 2,
              spacing.take(x, label) ? std::string_view(label) : std::string_view());
  }
  if (s.yIntervals < 2) s.yIntervals = 2;
  drawYAxisScale(canvas, l, yMinimum, yMaximum, s.yIntervals, decimalsSetting(),
                 YLabelPlacement{printing ? kPrintedYLabelLeftChars : 1},
                 pictureYLabels);
  return true;
}

std::vector<std::string> FitGraph::yScaleLabels() const {
  const int intervals = std::max(settings.yIntervals, 2);
  return graphAxisLabels(decimalsSetting(), yAxisMarks(yMinimum, yMaximum, intervals));
}

std::vector<LegendEntry> FitGraph::legendEntries() const {
  return {{legendNames[0], pens.pen(styles[0])}, {legendNames[1], pens.pen(styles[1])}};
}

void FitGraph::openTitlesDialog(WindowHandle owner) {
  GraphTitlesDialog dialog(settings, {"Intervalos y títulos", true, true});
  runDialog(owner, kFitGraphTitlesDialog, dialog);
}

void FitGraph::openStyleDialog(WindowHandle owner) {
  StyleDialogSpec spec;
  spec.names = {legendNames[0], legendNames[1]};
  spec.defaultColour = -1;
  spec.noSelectionText = "Error al Crear La Lista de Series";
  GraphStyleDialog dialog(std::span<SeriesStyle>(styles.data(), styles.size()), settings.style,
                          spec);
  runDialog(owner, kGraphStyleDialog, dialog);
}

int printFitGraph(Canvas& page, WindowHandle owner) {
  FitGraph& graph = fitGraph();
  if (graph.work == nullptr || graph.dependentColumn < 0 || graph.residualColumn < 0) return 1;
  printGraphPicture(page, graph, owner);
  return 0;
}

int openFitGraph(Workspace& work, WindowHandle owner, std::string_view dependentName, int first,
                 int last, std::string_view equationText, int methodCode) {
  (void)equationText;  // accepted for the callers, not drawn
  if (work.seriesStore.dataType >= kNoDataType) {
    showMessage(owner, "Tipo de datos no válido", report_text::kCancelled);
    return 1;
  }
  FitGraph& graph = fitGraph();
  graph.work = &work;
  graph.dependentName = padGraphName(trimGraphText(dependentName));
  graph.first = std::clamp(first, 0, kMaxObservations - 1);
  graph.last = std::clamp(last, graph.first, kMaxObservations - 1);
  graph.methodCode = methodCode;
  graph.decimals = &work.settings.decimalsSetting;
  runGraphWindow(work, owner, graph, {"GraficoAjuste", kFitGraphTemplate, "MENU9"});
  return 0;
}

}  // namespace tarsil
