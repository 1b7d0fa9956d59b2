// The prediction-observation diagram, an instance of the graph window design.
#include "estimation/forecast/prediction_diagram.h"

#include <algorithm>
#include <cmath>

#include "estimation/forecast/forecast_window.h"
#include "platform/platform.h"
#include "reports/report_text.h"

namespace tarsil {
namespace {

constexpr int kXAtMiddleRadio = 4011, kXAtBottomRadio = 4012;
constexpr int kYAtMiddleRadio = 4101, kYAtLeftRadio = 4105;

}  // namespace

PredictionDiagram& predictionDiagram() {
  static PredictionDiagram diagram;
  return diagram;
}

bool PredictionDiagram::open(WindowHandle) {
  settings = GraphSettings{};
  settings.yIntervals = 10;
  settings.legendVisible = false;
  settings.legendFramed = true;
  style = SeriesStyle{kColourRed, 0, 0};
  xLabelsAtMiddle = false;
  yLabelsAtMiddle = false;
  layout.legendState = LegendState::kNormal;
  layout.titleDrag = TitleDrag::kNone;
  return work != nullptr && observedColumn >= 0 && predictedColumn >= 0;
}

double PredictionDiagram::computeHalfRange() const {
  // By default the smallest and the largest of both columns, so every point lies inside.
  double lowest = 0.0, highest = 0.0;
  bool any = false;
  const SeriesStore& store = work->seriesStore;
  for (int t = std::max(first, 0); t <= std::min(last, kMaxObservations - 1); ++t)
    for (int column : {observedColumn, predictedColumn}) {
      if (store.presence[t][column] == 0) continue;
      const double v = store.values[t][column];
      if (!std::isfinite(v)) continue;
      lowest = any ? std::min(lowest, v) : v;
      highest = any ? std::max(highest, v) : v;
      any = true;
    }
  if (!settings.yMinimumIsDefault) lowest = settings.yMinimumValue;
  if (!settings.yMaximumIsDefault) highest = settings.yMaximumValue;
  const double a = std::fabs(lowest), b = std::fabs(highest);
  if (!std::isfinite(a) || !std::isfinite(b)) return 1.0;
  return a == b ? a + 0.0001 : std::max(a, b);
}

bool PredictionDiagram::paintPlot(Canvas& canvas, const GraphLayout& l, bool printing,
                                  WindowHandle) {
  const double m = halfRange;
  const int cw = l.charWidth;
  const int lh = l.lineHeight;
  const int midX = l.plotLeft + (l.plotRight - l.plotLeft) / 2;
  const int midY = l.plotTop + (l.plotBottom - l.plotTop) / 2;
  // The screen keeps the fractional half-widths; the page takes integer halves.
  const double halfWidth = printing ? (l.plotRight - l.plotLeft) / 2 : (l.plotRight - l.plotLeft) / 2.0;
  const double halfHeight =
      printing ? (l.plotBottom - l.plotTop) / 2 : (l.plotBottom - l.plotTop) / 2.0;

  // Axes through the origin, each end with an arrowhead.
  canvas.setPen(pens.framePen());
  canvas.line(l.plotLeft, midY, l.plotRight, midY);
  canvas.line(midX, l.plotTop, midX, l.plotBottom);
  for (int side : {-1, 1}) {
    canvas.line(midX, l.plotTop, midX + side * cw, l.plotTop + cw);
    canvas.line(midX, l.plotBottom, midX + side * cw, l.plotBottom - cw);
    canvas.line(l.plotLeft, midY, l.plotLeft + cw, midY + side * cw);
    canvas.line(l.plotRight, midY, l.plotRight - cw, midY + side * cw);
  }

  // One square per observation, observed across and predicted up; a point beyond the range
  // (a user range narrower than the data) is left out, as the frame holds every symbol.
  canvas.setPen(pens.pen(style));
  canvas.setBrush(Brush{kWhite, false});
  const int side = cw / 2;
  const SeriesStore& store = work->seriesStore;
  for (int t = std::max(first, 0); t <= std::min(last, kMaxObservations - 1); ++t) {
    if (store.presence[t][observedColumn] == 0 || store.presence[t][predictedColumn] == 0)
      continue;
    const double o = store.values[t][observedColumn];
    const double p = store.values[t][predictedColumn];
    if (!std::isfinite(o) || !std::isfinite(p)) continue;
    // A value within the range stands within the frame: ±M (the values that set it) on its
    // edges, however the halves round.
    const double xAt = midX + scaledOffset(halfWidth, o, m);
    const double yAt = midY - scaledOffset(halfHeight, p, m);
    const int x = std::fabs(o) <= m ? toDeviceOnAxis(xAt, l.plotLeft, l.plotRight) : toDevice(xAt);
    const int y = std::fabs(p) <= m ? toDeviceOnAxis(yAt, l.plotTop, l.plotBottom) : toDevice(yAt);
    drawFramedSymbol(canvas, l, x, y, side);
  }

  // Marks on both axes at the same steps; X labels near the origin are left out.
  canvas.setPen(pens.framePen());
  settings.yIntervals = std::clamp(settings.yIntervals, 2, kMaxGraphIntervals);
  const int n = settings.yIntervals;
  const double step = m / n;
  const int decimals = decimalsSetting();
  const int xLabelTop = (xLabelsAtMiddle ? midY : l.plotBottom) + lh / 2;
  // X labels are written from the origin outwards, a pair +v and -v only where both keep a
  // character's gap from the pair before them (the first pair from the vertical axis), so
  // narrow intervals never print labels over each other and both sides show the same values.
  // Widths are the canvas's own, so on paper they are the printer font's.
  int labelledDx = 0;     // distance from the origin of the last labelled pair
  int labelledWidth = 0;  // the wider label of that pair
  // One form for every label of both axes, from -m to m: label(j) is that of j * step.
  std::vector<double> marks;
  for (int j = -n; j <= n; ++j) marks.push_back(j * step);
  const std::vector<std::string> labels = graphAxisLabels(decimals, marks);
  const auto label = [&](int j) { return trimGraphText(labels[static_cast<std::size_t>(j + n)]); };
  // Y labels that would overlap are left out in pairs (+v and -v), their marks kept: the origin
  // first, then the ends, then outwards from the origin.
  const auto placedOffset = [&](int j) { return scaledOffset(halfHeight, j * step, m); };
  const auto yOfMark = [&](int j) { return midY - toDevice(placedOffset(j)); };
  std::vector<bool> yLabelled(static_cast<std::size_t>(n) + 1, false);
  {
    YLabelSpacing spacing(lh);
    const auto takePair = [&](int j) {
      YLabelSpacing trial = spacing;
      // The origin's label stands half a line higher where the Y labels are in the middle.
      const int raised = j == 0 && yLabelsAtMiddle ? lh / 2 : 0;
      if (!trial.take(yOfMark(j) - raised, midY - placedOffset(j) - raised) ||
          (j != 0 && !trial.take(yOfMark(-j), midY - placedOffset(-j))))
        return;
      spacing = trial;
      yLabelled[static_cast<std::size_t>(j)] = true;
    };
    takePair(0);
    takePair(n);
    for (int j = 1; j < n; ++j) takePair(j);
  }
  for (int j = 0; j <= n; ++j) {
    const double v = j * step;
    const int dx = toDevice(scaledOffset(halfWidth, v, m));
    if (dx >= 3 * cw) {
      const std::string rightLabel = label(j);
      const std::string leftLabel = label(-j);
      const int width = std::max(canvas.textWidth(rightLabel), canvas.textWidth(leftLabel));
      const bool fits = dx - labelledDx >= std::max(width, labelledWidth) + cw;
      for (int sign : {1, -1}) {
        const int x = midX + sign * dx;
        if (fits) drawXMark(canvas, l, x, midY, xLabelTop, sign > 0 ? rightLabel : leftLabel);
        else canvas.line(x, midY - lh / 4, x, midY + lh / 4);
      }
      if (fits) {
        labelledDx = dx;
        labelledWidth = width;
      }
    }
    const int dy = toDevice(scaledOffset(halfHeight, v, m));
    for (int sign : {1, -1}) {
      const int y = midY - sign * dy;
      const std::string text = label(sign * j);
      const int labelRight = yLabelsAtMiddle ? midX : l.plotLeft;
      // Each label is centred on its mark; the origin's, left of the vertical axis through
      // the middle, stands above the horizontal axis, which would strike it through.
      const bool onAxis = j == 0 && yLabelsAtMiddle;
      if (yLabelled[static_cast<std::size_t>(j)])
        canvas.textOut(yLabelLeft(canvas, labelRight, text, cw, cw),
                       onAxis ? y - lh : labelTopCentredOn(y, lh), text);
      canvas.line(midX - cw / 2, y, midX + cw / 2, y);
      if (j == 0) break;  // the origin once
    }
  }

  // The line of perfect predictions.
  canvas.line(l.plotLeft, l.plotBottom, l.plotRight, l.plotTop);
  return true;
}

std::vector<std::string> PredictionDiagram::yScaleLabels() const {
  if (yLabelsAtMiddle) return {};
  const int n = std::clamp(settings.yIntervals, 2, kMaxGraphIntervals);
  std::vector<double> marks;
  for (int j = -n; j <= n; ++j) marks.push_back(j * (halfRange / n));
  std::vector<std::string> labels = graphAxisLabels(decimalsSetting(), marks);
  for (std::string& label : labels) label = trimGraphText(label);
  return labels;
}

std::vector<LegendEntry> PredictionDiagram::legendEntries() const {
  return {{padGraphName(predictionName), pens.pen(style)}};
}

void PredictionDiagram::openTitlesDialog(WindowHandle owner) {
  GraphTitlesDialog dialog(settings, {"", false, false});
  runDialog(owner, kPredictionTitlesDialog, dialog);
}

void PredictionDiagram::openStyleDialog(WindowHandle owner) {
  StyleDialogSpec spec;
  spec.names = {padGraphName(predictionName)};
  spec.defaultColour = kColourBlack;
  spec.noSelectionText = "Error al crear la lista de series";
  spec.hasType = false;
  GraphStyleDialog dialog(std::span<SeriesStyle>(&style, 1), settings.style, spec);
  runDialog(owner, kPredictionStyleDialog, dialog);
}

void PredictionDiagram::openOptionsDialog(WindowHandle owner) {
  LambdaDialogProcedure options(
      [this](DialogControls& dialog) {
        dialog.checkRadio(kXAtMiddleRadio, kXAtBottomRadio,
                          xLabelsAtMiddle ? kXAtMiddleRadio : kXAtBottomRadio);
        dialog.setChecked(kYAtMiddleRadio, yLabelsAtMiddle);
        dialog.setChecked(kYAtLeftRadio, !yLabelsAtMiddle);
      },
      [this](DialogControls& dialog, int id, Notification) {
        if (id == kIdOk) {
          xLabelsAtMiddle = dialog.isChecked(kXAtMiddleRadio);
          yLabelsAtMiddle = dialog.isChecked(kYAtMiddleRadio);
        } else if (id != kIdCancel) {
          return false;
        }
        dialog.endDialog(id);
        return true;
      });
  runDialog(owner, kPredictionOptionsDialog, options);
}

int printPredictionDiagram(Canvas& page, WindowHandle owner) {
  PredictionDiagram& diagram = predictionDiagram();
  if (diagram.work == nullptr || diagram.observedColumn < 0) return 1;
  return printGraphPicture(page, diagram, owner);
}

int runPredictionDiagram(Workspace& work, WindowHandle owner) {
  const ForecastState& s = forecastState();
  PredictionDiagram& diagram = predictionDiagram();
  diagram.work = &work;
  diagram.first = s.result.evaluationFirst;
  diagram.last = s.result.evaluationLast;
  diagram.observedColumn = s.result.comparedObservationColumn;
  diagram.predictedColumn = s.result.comparedPredictionColumn;
  diagram.predictionName =
      s.result.predictionColumn >= 0
          ? storedName(work.seriesStore.seriesNames[s.result.predictionColumn], kNameFieldSize)
          : s.options.predictionName;
  diagram.decimals = &work.settings.decimalsSetting;
  runGraphWindow(work, owner, diagram,
                 {"DiagramaPrediccion", kPredictionDiagramTemplate, "MENU10"});
  return 0;
}

}  // namespace tarsil
