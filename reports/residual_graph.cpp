// The residual graph (window 1150): the residuals "_RES" of the last estimation, raw or
// standardised, on a scale symmetric about zero, with a band of two standard errors; its
// dialogs 1158, 1153 and 1156 and the printout of kind 15.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "reports/graphs.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr std::string_view kCaption = "Gráfico de los residuos";
constexpr std::string_view kResidualName = "_RES";
constexpr int kAtMiddleRadio = 4011, kAtBottomRadio = 4012;
constexpr int kWithBandRadio = 4101, kWithoutBandRadio = 4105;

}  // namespace

namespace {

// The marks from -r to r in k steps, each above zero the exact mirror of one below, so both
// sides read the same values.
// The step of k intervals from -r to r; halved first where 2r passes the largest double.
double symmetricStep(double r, int k) {
  return std::isfinite(2 * r) ? 2 * r / k : r / k * 2;
}

std::vector<double> symmetricMarks(double r, int k) {
  const double step = symmetricStep(r, k);
  std::vector<double> marks;
  for (int j = 0; j <= k; ++j) marks.push_back(-r + std::min(j, k - j) * step);
  for (int j = k / 2 + 1; j <= k; ++j) marks[static_cast<std::size_t>(j)] *= -1;
  return marks;
}

}  // namespace

std::vector<std::string> ResidualGraph::yScaleLabels() const {
  return graphAxisLabels(decimalsSetting(),
                         symmetricMarks(halfRange, std::max(settings.yIntervals, 2)));
}

ResidualGraph& residualGraph() {
  static ResidualGraph graph;
  return graph;
}

GraphLayoutRequest ResidualGraph::layoutRequest() const {
  return {1, 50, 50, 20, graphTextLength(kResidualName)};
}

bool ResidualGraph::open(WindowHandle owner) {
  GraphSettings& s = settings;
  s = GraphSettings{};
  const int n = last - first + 1;
  s.xIntervals = n < 10 ? n : 10;
  s.legendVisible = false;
  s.legendFramed = true;
  s.style = kGraphLines;
  style = SeriesStyle{kColourRed, 0, 0};
  bandVisible = true;
  xLabelsAtMiddle = false;
  layout.legendState = LegendState::kNormal;
  layout.titleDrag = TitleDrag::kNone;
  residualColumn = -1;
  const int count = std::min<int>(work->seriesStore.seriesCount, kMaxSeries);
  const std::string name = padGraphName(kResidualName);
  for (int i = 0; i < count && residualColumn < 0; ++i)
    if (name == work->seriesStore.seriesNames[i]) residualColumn = i;
  if (residualColumn < 0) {
    showRefusal(owner, "No existe la serie de residuos", 1);
    return false;
  }
  readRowIndividuals(*work, first, last);
  return true;
}

void ResidualGraph::computeScale() {
  divisor = standardised ? sigma : 1.0;
  if (!(divisor > 0.0) || !std::isfinite(divisor)) divisor = 1.0;
  double lowest = 0.0;
  double highest = 0.0;
  bool any = false;
  for (int t = std::max(first, 0); t <= std::min(last, kMaxObservations - 1); ++t) {
    if (work->seriesStore.presence[t][residualColumn] == 0) continue;
    const double v = work->seriesStore.values[t][residualColumn] / divisor;
    if (!std::isfinite(v)) continue;
    lowest = any ? std::min(lowest, v) : v;
    highest = any ? std::max(highest, v) : v;
    any = true;
  }
  if (standardised) {
    lowest = -5.0;
    highest = 5.0;
  }
  if (!settings.yMinimumIsDefault) lowest = settings.yMinimumValue;
  if (!settings.yMaximumIsDefault) highest = settings.yMaximumValue;
  if (highest - lowest == 0.0) highest += 0.1;
  if (highest < 0.0) highest = -lowest;
  if (lowest > 0.0) lowest = -highest;
  if (std::fabs(lowest) > std::fabs(highest)) highest = -lowest;
  if (std::fabs(lowest) < std::fabs(highest)) lowest = -highest;
  if (highest <= 0.0) highest = 1.0;
  halfRange = highest;
}

bool ResidualGraph::paintPlot(Canvas& canvas, const GraphLayout& l, bool printing, WindowHandle) {
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  const int h = (l.plotBottom - l.plotTop) / 2;
  const int y0 = l.plotTop + h;
  const double r = halfRange;
  canvas.line(l.plotLeft, y0, l.plotRight, y0);
  canvas.line(l.plotLeft, l.plotTop, l.plotLeft, l.plotBottom);

  const int firstRow = std::max(first, 0);
  const int lastRow = std::min(last, kMaxObservations - 1);
  const int n = std::max(1, lastRow - firstRow + 1);
  // A fractional pitch keeps every observation inside the plot however many there are.
  const double pitch = static_cast<double>(l.plotRight - l.plotLeft - cw) / n;
  const auto xOf = [&](int t) { return l.plotLeft + cw + (t - firstRow) * pitch; };
  const auto yOf = [&](double v) { return y0 - (v / r) * h; };

  std::vector<PlotPoint> points;
  points.reserve(static_cast<std::size_t>(n));
  for (int t = firstRow; t <= lastRow; ++t) {
    const double v = work->seriesStore.values[t][residualColumn] / divisor;
    const bool present = work->seriesStore.presence[t][residualColumn] != 0 && std::isfinite(v);
    points.push_back({xOf(t), present ? yOf(v) : 0.0, present});
  }
  SeriesClipping clipping;
  clipping.linesTestY = true;
  clipping.barsTestY = clipping.barsTestBase = true;
  clipping.barBase = y0;
  clipping.barWidth = std::max(1, std::min(cw, static_cast<int>(pitch) - 1));
  drawSeriesByIndividual(canvas, l, pens.pen(style), settings.style, points, firstRow, clipping);

  canvas.setPen(pens.framePen());
  GraphSettings& s = settings;
  if (s.xIntervals > n) s.xIntervals = n;
  if (s.xIntervals < 2) s.xIntervals = 2;
  const int markStep = std::max(1, n / s.xIntervals);
  const int labelTop = (xLabelsAtMiddle ? y0 : l.plotBottom) + lh / 2;
  {
    const bool wholeYears =
        periodLabelsCrossCentury(*work, firstRow, lastMarkOf(firstRow, lastRow, markStep));
    XLabelSpacing spacing(canvas, l.charWidth);
    for (int t = firstRow; t <= lastRow; t += markStep) {
      const int x = toDevice(xOf(t));
      const std::string label = axisPeriodLabel(*work, t, wholeYears);
      drawXMark(canvas, l, x, y0, labelTop,
                spacing.take(x, label) ? std::string_view(label) : std::string_view());
    }
  }

  if (s.yIntervals < 2) s.yIntervals = 2;
  const int k = s.yIntervals;
  const double step = symmetricStep(r, k);
  const YLabelPlacement placement{printing ? kPrintedYLabelLeftChars : 1};
  // The labels the picture began with are these marks' (the same scale and count).
  const std::vector<std::string> labels =
      pictureYLabels.size() == static_cast<std::size_t>(k) + 1
          ? pictureYLabels
          : graphAxisLabels(decimalsSetting(), symmetricMarks(r, k));
  // Mark j stands at -r + j * step; its mirror k - j at r - j * step, so both sides show the
  // same values. Labels that would overlap are left out in pairs: the ends first, then zero,
  // then inwards from the ends.
  std::vector<int> ys(static_cast<std::size_t>(k) + 1);
  std::vector<double> placed(ys.size());
  for (int j = 0; j <= k / 2; ++j) {
    const double v = -r + j * step;
    placed[static_cast<std::size_t>(j)] = yOf(v);
    placed[static_cast<std::size_t>(k - j)] = yOf(-v);
  }
  for (std::size_t j = 0; j < ys.size(); ++j) ys[j] = toDevice(placed[j]);
  std::vector<bool> labelled(ys.size(), false);
  YLabelSpacing spacing(lh);
  const auto takePair = [&](int j) {
    const auto a = static_cast<std::size_t>(j);
    const auto b = static_cast<std::size_t>(k - j);
    if (j == k - j) {
      labelled[a] = spacing.take(ys[a], placed[a]);
      return;
    }
    // Both or neither: a label on one side only would read as a lopsided scale.
    YLabelSpacing trial = spacing;
    if (!trial.take(ys[a], placed[a]) || !trial.take(ys[b], placed[b])) return;
    spacing = trial;
    labelled[static_cast<std::size_t>(j)] = labelled[static_cast<std::size_t>(k - j)] = true;
  };
  takePair(0);
  if (k % 2 == 0) takePair(k / 2);
  for (int j = 1; j < (k + 1) / 2; ++j) takePair(j);
  for (int j = 0; j <= k; ++j)
    drawYMark(canvas, l, ys[static_cast<std::size_t>(j)],
              labelled[static_cast<std::size_t>(j)]
                  ? std::string_view(labels[static_cast<std::size_t>(j)])
                  : std::string_view(),
              placement);
  return true;
}

void ResidualGraph::paintUnderLegend(Canvas& canvas, const GraphLayout& l, bool) {
  if (!bandVisible) return;
  const int h = (l.plotBottom - l.plotTop) / 2;
  const int y0 = l.plotTop + h;
  const double reach = (standardised ? 2.0 : 2.0 * sigma) / halfRange * h;
  canvas.setPen(pens.dottedPen());
  // A band beyond the scale (a user range narrower than two standard errors) is left out.
  drawFramedLine(canvas, l, l.plotLeft, y0 - reach, l.plotRight, y0 - reach);
  drawFramedLine(canvas, l, l.plotLeft, y0 + reach, l.plotRight, y0 + reach);
  canvas.setPen(pens.framePen());
}

std::vector<LegendEntry> ResidualGraph::legendEntries() const {
  return {{padGraphName(kResidualName), pens.pen(style)}};
}

void ResidualGraph::openTitlesDialog(WindowHandle owner) {
  GraphTitlesDialog dialog(settings, {"", true, false});
  runDialog(owner, kResidualTitlesDialog, dialog);
}

void ResidualGraph::openStyleDialog(WindowHandle owner) {
  StyleDialogSpec spec;
  spec.names = {padGraphName(kResidualName)};
  spec.defaultColour = kColourBlack;
  spec.noSelectionText = "Error al crear la lista de series";
  GraphStyleDialog dialog(std::span<SeriesStyle>(&style, 1), settings.style, spec);
  runDialog(owner, kGraphStyleDialog, dialog);
}

void ResidualGraph::openOptionsDialog(WindowHandle owner) {
  LambdaDialogProcedure options(
      [this](DialogControls& dialog) {
        dialog.setChecked(kAtMiddleRadio, xLabelsAtMiddle);
        dialog.setChecked(kAtBottomRadio, !xLabelsAtMiddle);
        dialog.setChecked(kWithBandRadio, bandVisible);
        dialog.setChecked(kWithoutBandRadio, !bandVisible);
      },
      [this](DialogControls& dialog, int id, Notification) {
        if (id == kIdOk) {
          xLabelsAtMiddle = dialog.isChecked(kAtMiddleRadio);
          bandVisible = dialog.isChecked(kWithBandRadio);
        } else if (id != kIdCancel) {
          return false;
        }
        dialog.endDialog(id);
        return true;
      });
  runDialog(owner, kResidualOptionsDialog, options);
}

int printResidualGraph(Canvas& page, WindowHandle owner) {
  ResidualGraph& graph = residualGraph();
  if (graph.work == nullptr || graph.residualColumn < 0) return 1;
  return printGraphPicture(page, graph, owner);
}

int showResidualGraph(Workspace& work, WindowHandle owner, int first, int last, double sigma) {
  if (work.seriesStore.dataType >= kNoDataType) {
    showMessage(owner, "Tipo de datos no válido", report_text::kCancelled);
    return 1;
  }
  const MessageAnswer answer =
      showMessage(owner, "¿Desea ver los residuos estandarizados?", kCaption,
                  MessageIcon::kInformation, MessageButtons::kYesNoCancel);
  if (answer != MessageAnswer::kYes && answer != MessageAnswer::kNo) return 0;
  ResidualGraph& graph = residualGraph();
  graph.work = &work;
  graph.first = std::clamp(first, 0, kMaxObservations - 1);
  graph.last = std::clamp(last, graph.first, kMaxObservations - 1);
  graph.sigma = sigma;
  graph.standardised = answer == MessageAnswer::kYes;
  graph.decimals = &work.settings.decimalsSetting;
  runGraphWindow(work, owner, graph, {"GraficoResiduos", kResidualGraphTemplate, "MENU10"});
  return 0;
}

}  // namespace tarsil
