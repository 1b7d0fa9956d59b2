// The prediction-observation diagram of a forecast evaluated on rates of change or absolute
// increments (window 1176): observed values across, predicted values up, both on one range
// symmetric about the origin, with the diagonal of perfect predictions; printed as kind 22.
#pragma once

#include <string>

#include "reports/graph_window.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kPredictionDiagramTemplate = 1176;
inline constexpr int kPredictionStyleDialog = 1172;
inline constexpr int kPredictionOptionsDialog = 1174;
inline constexpr int kPredictionTitlesDialog = 1175;

class PredictionDiagram final : public GraphInstance {
 public:
  Workspace* work = nullptr;
  int first = 0;  // the evaluation period
  int last = 0;
  int observedColumn = -1;   // X: the compared observations
  int predictedColumn = -1;  // Y: the compared predictions
  std::string predictionName;
  SeriesStyle style;
  bool xLabelsAtMiddle = false;
  bool yLabelsAtMiddle = false;
  double halfRange = 1.0;  // M of the last paint: both axes run from -M to M

  GraphLayoutRequest layoutRequest() const override {
    return {1, 50, 50, 20, graphTextLength(trimGraphText(predictionName))};
  }
  bool open(WindowHandle owner) override;
  bool paintPlot(Canvas& canvas, const GraphLayout& layout, bool printing,
                 WindowHandle owner) override;
  void updateScale() override { halfRange = computeHalfRange(); }
  std::vector<std::string> yScaleLabels() const override;
  std::vector<LegendEntry> legendEntries() const override;
  void openTitlesDialog(WindowHandle owner) override;
  void openStyleDialog(WindowHandle owner) override;
  void openOptionsDialog(WindowHandle owner) override;
  PrintKind printKind() const override { return 22; }
  std::string_view printTitle() const override { return "Diagrama predicción-observación"; }

  // M from the compared values and the user's minimum and maximum.
  double computeHalfRange() const;
};
PredictionDiagram& predictionDiagram();

// Page painter of print kind 22.
int printPredictionDiagram(Canvas& page, WindowHandle owner);

}  // namespace tarsil
