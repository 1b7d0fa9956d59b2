// Forecast of the last least-squares regression's dependent variable and the evaluation of
// its predictive capacity.
#pragma once

#include <string>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// 0 original values, 1 rates of change, 2 absolute increments.
enum class EvaluationMode { kOriginal = 0, kRates = 1, kIncrements = 2 };

struct ForecastOptions {
  int first = 0;  // forecast period, observation indices
  int last = 0;
  std::string predictionName = "_PRED";
  std::string meanDeviationName = "_DTPVM";
  std::string individualDeviationName = "_DTPVI";
  EvaluationMode mode = EvaluationMode::kOriginal;
};

struct ForecastResult {
  int predictionColumn = -1;
  int meanDeviationColumn = -1;
  int individualDeviationColumn = -1;
  int comparedPredictionColumn = -1;  // store columns just beyond the last series
  int comparedObservationColumn = -1;
  int evaluationFirst = 0;  // the evaluation period
  int evaluationLast = 0;
  int count = 0;  // observations entering the statistics
  double eam = 0, ecm = 0, cop = 0, theil = 0;
  double biasShare = 0, varianceShare = 0, randomShare = 0;
};

// Stores the predictions and both standard deviations of prediction as series and evaluates
// them against the observed dependent. 0 done; 1 after its message ("Proceso cancelado").
int computeForecast(Workspace& work, WindowHandle owner, const ForecastOptions& options,
                    ForecastResult& result);

// Empties the two comparison columns (values and presence) so no later series inherits them.
void clearComparisonColumns(Workspace& work, const ForecastResult& result);

}  // namespace tarsil
