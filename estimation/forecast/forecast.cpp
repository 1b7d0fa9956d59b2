// The forecast computation: predictions, deviations of prediction, and the comparison of
// predicted with observed values (EAM, ECM, COP, Theil's U and its three components).
#include "estimation/forecast/forecast.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "reports/regressor_terms.h"
#include "reports/report_text.h"
#include "services.h"
#include "shell/name_rule.h"

namespace tarsil {
namespace {

// In a panel work, rates and increments need the individual's previous period observed.
constexpr std::string_view kNoPreviousPeriod =
    "Muestra no válida: menos de dos observaciones tienen observado el periodo anterior de su "
    "individuo";

// Fewer than two observations of the period with an observed value, where the predictions were
// stored: nothing or one value to compare, and where the output is.
constexpr std::string_view kNothingObserved =
    "No hay valores observados que comparar: las predicciones y sus desviaciones típicas están "
    "en %s, %s y %s";
constexpr std::string_view kOneObserved =
    "Solo hay un valor observado que comparar: las predicciones y sus desviaciones típicas "
    "están en %s, %s y %s";
// Fewer than two observations with a prediction: the first term (as written) without a value,
// at the observation (its label) where it has none; in a panel, a lag or lead beyond its
// individual's first or last period.
constexpr std::string_view kNoPreviousPeriodOfTerm =
    "Muestra no válida: menos de dos observaciones tienen predicción; [%s] en %s no tiene "
    "periodo anterior en su individuo";
constexpr std::string_view kNoNextPeriodOfTerm =
    "Muestra no válida: menos de dos observaciones tienen predicción; [%s] en %s no tiene "
    "periodo siguiente en su individuo";
constexpr std::string_view kTermMissing =
    "Muestra no válida: menos de dos observaciones tienen predicción; falta [%s] en %s";

std::string filled(std::string_view pattern, const std::vector<std::string>& arguments) {
  std::string text(pattern);
  std::size_t from = 0;
  for (const std::string& argument : arguments) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, argument);
    from = at + argument.size();
  }
  return text;
}

std::string labelOf(const SeriesStore& store, int t) {
  std::string label = store.periodLabels != nullptr
                          ? trimmedText(std::string_view(
                                store.periodLabels[t], strnlen(store.periodLabels[t],
                                                               kPeriodLabelSize)))
                          : std::string();
  return label.empty() ? std::to_string(t + 1) : label;
}

// Why fewer than two observations of first..last have a prediction, or nothing when the
// period itself is shorter than two observations: the first observation without one, and
// its first term without a value.
std::string withoutPredictions(const SeriesStore& store, const std::vector<RegressorTerm>& terms,
                               const std::vector<std::string>& written, const PanelRows* panel,
                               int predictionColumn, int first, int last) {
  if (last - first + 1 < 2) return std::string();
  for (int t = first; t <= last; ++t) {
    if (store.presence[t][predictionColumn] != 0) continue;
    for (std::size_t j = 0; j < terms.size() && j < written.size(); ++j) {
      if (regressorTermValue(store, terms[j], t, panel)) continue;
      const RegressorTerm& term = terms[j];
      const bool beyond = panel != nullptr && term.shift != 0 && term.fixedObservation < 0 &&
                          panel->source(t, term.shift) < 0 &&
                          !panel->insideIndividual(t, term.shift);
      const std::string_view pattern = !beyond          ? kTermMissing
                                       : term.shift < 0 ? kNoPreviousPeriodOfTerm
                                                        : kNoNextPeriodOfTerm;
      return filled(pattern, {written[j], labelOf(store, t)});
    }
  }
  return std::string();
}

void refuse(WindowHandle owner, const std::string& text) {
  showMessage(owner, text, "Proceso cancelado", MessageIcon::kInformation, MessageButtons::kOk);
}

void clearColumn(SeriesStore& store, int column) {
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][column] = 0;
    store.presence[t][column] = 0;
  }
  noteHeldRows(store, column, 0, -1);
}

}  // namespace

int computeForecast(Workspace& work, WindowHandle owner, const ForecastOptions& options,
                    ForecastResult& result) {
  SeriesStore& store = work.seriesStore;
  const int k = work.lastRegression.lastRegressorCount;
  if (k < 1) {
    refuse(owner, "Realice una regresión");
    return 1;
  }
  const int betaSlot = findMatrix(work, "_BETA");
  if (betaSlot < 0 || work.matrixTable.entries[betaSlot].values == nullptr) {
    showRefusal(owner, "No existe la matriz Beta", 1);
    return 1;
  }
  const int covSlot = findMatrix(work, "_COV");
  if (covSlot < 0 || work.matrixTable.entries[covSlot].values == nullptr) {
    showRefusal(owner, "No existe la matriz de covarianza", 1);
    return 1;
  }
  const MatrixEntry& beta = work.matrixTable.entries[betaSlot];
  const MatrixEntry& cov = work.matrixTable.entries[covSlot];
  if (beta.rows != k || beta.cols != 1 || cov.rows != k || cov.cols != k) {
    showRefusal(owner, "Dimensiones matrices no válidas", 1);
    return 1;
  }
  std::vector<std::string> regressors;
  for (int j = 0; j < k && j < kMaxSeries; ++j)
    regressors.push_back(storedName(work.lastRegression.lastRegressorNames[j], kNameFieldSize));
  const auto readTerms = readRegressorTerms(work, owner, regressors);
  if (!readTerms) return 1;
  const std::vector<RegressorTerm>& terms = *readTerms;
  const std::string dependentName = storedName(work.lastRegression.lastDependentName, 16);
  const int dependent = findSeries(work, dependentName);
  if (dependent < 0) {
    showRefusal(owner, "Se ha borrado la variable dependiente", 1);
    return 1;
  }
  if (options.first < 0 || options.last >= kMaxObservations) {
    showRefusal(owner, "Muestra no válida", 11);
    return 1;
  }
  // After a weighted regression the residual variance is that of the weighted residuals:
  // an individual value's own variance at t is σ²/w(t)², with the weight evaluated at t.
  const LastRegression& last = work.lastRegression;
  const bool weighted = last.lastMethodCode == kStatementMcp &&
                        strnlen(last.lastWeightExpression, sizeof last.lastWeightExpression) > 0;
  std::vector<double> weights;
  std::vector<int8_t> weightValid;
  if (weighted && options.first <= options.last &&
      !evaluateSeriesExpression(
          work, owner,
          std::string(last.lastWeightExpression,
                      strnlen(last.lastWeightExpression, sizeof last.lastWeightExpression)),
          options.first, options.last, weights, weightValid)) {
    return 1;
  }

  // Output names: by the one name rule (so that statements can read them), never a matrix, a
  // scalar, the dependent, a regressor series or a name typed twice.
  std::vector<std::string> outputs;
  for (const std::string* typed : {&options.predictionName, &options.meanDeviationName,
                                   &options.individualDeviationName}) {
    const std::string name = ruledName(*typed);
    bool refused = name.empty() || findMatrix(work, name) >= 0 || findScalar(work, name) >= 0 ||
                   name == dependentName;
    for (const RegressorTerm& term : terms)
      if (term.column >= 0 && findSeries(work, name) == term.column) refused = true;
    for (const std::string& earlier : outputs)
      if (earlier == name) refused = true;
    if (refused) {
      refuse(owner, "Nombre no válido: " + trimmedText(*typed));
      return 1;
    }
    outputs.push_back(name);
  }
  int newSeries = 0;
  for (const std::string& name : outputs)
    if (findSeries(work, name) < 0) ++newSeries;
  if (store.seriesCount + newSeries > kMaxSeriesByStatements) {
    showRefusal(owner, "Borre algunas series", 1);
    return 1;
  }
  if (store.seriesCount + newSeries + 2 >= kMaxSeries) {
    showRefusal(owner, "Borre algunas series", 1);
    return 1;
  }
  int columns[3];
  for (int i = 0; i < 3; ++i) {
    int column = findSeries(work, outputs[static_cast<std::size_t>(i)]);
    if (column < 0) {
      column = store.seriesCount++;
      std::memset(store.seriesNames[column], ' ', kNameLength);
      std::memcpy(store.seriesNames[column], outputs[static_cast<std::size_t>(i)].data(),
                  outputs[static_cast<std::size_t>(i)].size());
      store.seriesNames[column][kNameLength] = '\0';
    }
    columns[i] = column;
    // The engine's output, whatever name the user gave it: it leaves the current sample alone.
    noteEngineOutputSeries(work, outputs[static_cast<std::size_t>(i)]);
    clearColumn(store, column);
    // Predictions and deviations fill rows of the forecast period only.
    noteHeldRows(store, column, options.first, options.last);
  }
  result.predictionColumn = columns[0];
  result.meanDeviationColumn = columns[1];
  result.individualDeviationColumn = columns[2];

  // Predictions and deviations; an observation with a missing regressor value stays missing.
  // The residual variance over the regression's own degrees of freedom: after a weighted
  // regression its rows of weight 0 count in none.
  const int n = work.lastRegression.lastSampleLast - work.lastRegression.lastSampleFirst + 1;
  const double freedom = findScalar(work, "_NORE") >= 0 ? scalarOrZero(work, "_NORE") : n - k;
  const double scr = scalarOrZero(work, "_SCR");
  const double residualVariance = freedom > 0 ? scr / freedom : 0;
  std::vector<double> x;
  const std::optional<PanelRows> panel =
      isPanelWork(work) ? std::optional<PanelRows>(std::in_place, work) : std::nullopt;
  const PanelRows* within = panel ? &*panel : nullptr;
  for (int t = options.first; t <= options.last; ++t) {
    if (!regressorTermValues(store, terms, t, x, within)) continue;
    double prediction = 0;
    double q = 0;
    for (int i = 0; i < k; ++i) {
      prediction += beta.values[i] * x[static_cast<std::size_t>(i)];
      for (int j = 0; j < k; ++j)
        q += x[static_cast<std::size_t>(i)] * cov.values[i * k + j] *
             x[static_cast<std::size_t>(j)];
    }
    q = std::max(q, 0.0);
    store.values[t][columns[0]] = prediction;
    store.values[t][columns[1]] = std::sqrt(q);
    store.presence[t][columns[0]] = 1;
    store.presence[t][columns[1]] = 1;
    double ownVariance = residualVariance;
    if (weighted) {
      // Where the weight is missing or 0 the individual value's variance is unknown.
      const std::size_t row = static_cast<std::size_t>(t);
      const double w = weights[row];
      if (weightValid[row] == 0 || w == 0 || !std::isfinite(w)) continue;
      ownVariance = residualVariance / (w * w);
    }
    store.values[t][columns[2]] = std::sqrt(ownVariance + q);
    store.presence[t][columns[2]] = 1;
  }
  if (options.first > options.last) {
    showRefusal(owner, "Muestra no válida", 11);
    return 1;
  }

  // Comparison columns: the compared predictions and observations, present where both are.
  const int a = store.seriesCount;
  const int o = store.seriesCount + 1;
  result.comparedPredictionColumn = a;
  result.comparedObservationColumn = o;
  clearColumn(store, a);
  clearColumn(store, o);
  noteHeldRows(store, a, options.first, options.last);
  noteHeldRows(store, o, options.first, options.last);
  auto observed = [&](int t) { return t >= 0 && store.presence[t][dependent] != 0; };
  int withPrevious = 0;  // compared observations whose previous observation is observed
  for (int t = options.first; t <= options.last; ++t) {
    if (!observed(t) || store.presence[t][columns[0]] == 0) continue;
    const double p = store.values[t][columns[0]];
    const double y = store.values[t][dependent];
    double av = p, ov = y;
    if (options.mode != EvaluationMode::kOriginal) {
      // The previous observation: in a panel work the same individual's previous period.
      const int before = within != nullptr ? within->source(t, -1) : t - 1;
      if (!observed(before)) continue;
      ++withPrevious;
      const double previous = store.values[before][dependent];
      av = p - previous;
      ov = y - previous;
      if (options.mode == EvaluationMode::kRates) {
        if (previous == 0) continue;
        av /= previous;
        ov /= previous;
      }
    }
    store.values[t][a] = av;
    store.values[t][o] = ov;
    store.presence[t][a] = 1;
    store.presence[t][o] = 1;
  }

  // The evaluation period: observations with an observed and a predicted value, at least two;
  // in rates and increments, at least two of them with an observed value before them.
  int observedCount = 0;
  for (int t = options.first; t <= options.last; ++t)
    if (observed(t) && store.presence[t][columns[0]] != 0) ++observedCount;
  if (observedCount < 2) {
    // The box names the cause: the predictions stored with nothing observed to compare, or
    // what left fewer than two observations with a prediction.
    int predicted = 0;
    for (int t = options.first; t <= options.last; ++t)
      if (store.presence[t][columns[0]] != 0) ++predicted;
    if (predicted >= 2) {
      refuse(owner, filled(observedCount == 0 ? kNothingObserved : kOneObserved, outputs));
      return 1;
    }
    const std::string why = withoutPredictions(store, terms, regressors, within, columns[0],
                                               options.first, options.last);
    if (why.empty()) showRefusal(owner, "Muestra no válida", 11);
    else showRefusal(owner, why, 11);
    return 1;
  }

  // Statistics over the observations compared.
  int first = -1, lastCompared = -1, count = 0;
  double sumAbs = 0, sumSq = 0, sumA = 0, sumO = 0, sumOO = 0;
  for (int t = options.first; t <= options.last; ++t) {
    if (store.presence[t][a] == 0) continue;
    if (first < 0) first = t;
    lastCompared = t;
    ++count;
    const double e = store.values[t][a] - store.values[t][o];
    sumAbs += std::fabs(e);
    sumSq += e * e;
    sumA += store.values[t][a];
    sumO += store.values[t][o];
    sumOO += store.values[t][o] * store.values[t][o];
  }
  if (count < 2) {
    // In a panel the cause is named where the observations lack their individual's previous
    // period (an individual that enters, leaves or skips a period inside the evaluation).
    const bool withoutPrevious =
        within != nullptr && options.mode != EvaluationMode::kOriginal && withPrevious < 2;
    showRefusal(owner, withoutPrevious ? kNoPreviousPeriod : "Muestra no válida", 1);
    return 1;
  }
  result.evaluationFirst = first;
  result.evaluationLast = lastCompared;
  result.count = count;
  const double N = count;
  const double meanA = sumA / N, meanO = sumO / N;
  double sAO = 0, sAA = 0, sOO = 0;
  for (int t = first; t <= lastCompared; ++t) {
    if (store.presence[t][a] == 0) continue;
    const double da = store.values[t][a] - meanA, d0 = store.values[t][o] - meanO;
    sAO += d0 * da;
    sAA += da * da;
    sOO += d0 * d0;
  }
  result.eam = sumAbs / N;
  result.ecm = sumSq / N;
  result.cop = sAA * sOO > 0 ? sAO / std::sqrt(sAA * sOO) : 0;
  result.theil = sumOO / N > 0 ? std::sqrt(result.ecm) / std::sqrt(sumOO / N) : 0;
  const double sA = std::sqrt(sAA / N), sO = std::sqrt(sOO / N);
  result.biasShare = result.ecm != 0 ? (meanA - meanO) * (meanA - meanO) / result.ecm : 0;
  result.varianceShare = result.ecm != 0 ? (sA - sO) * (sA - sO) / result.ecm : 0;
  result.randomShare = 1 - result.biasShare - result.varianceShare;
  return 0;
}

void clearComparisonColumns(Workspace& work, const ForecastResult& result) {
  for (int column : {result.comparedPredictionColumn, result.comparedObservationColumn})
    if (column >= work.seriesStore.seriesCount && column < kMaxSeries)
      clearColumn(work.seriesStore, column);
}

}  // namespace tarsil
