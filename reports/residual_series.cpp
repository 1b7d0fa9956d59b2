// "_RESN": the residuals of a weighted regression on the unweighted variables.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "reports/regressor_terms.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {

int computeResidualSeries(Workspace& work, WindowHandle owner, std::string_view dependentName,
                          int first, int last, int regressorCount,
                          std::string_view regressorNames) {
  SeriesStore& store = work.seriesStore;
  const std::vector<std::string> names = splitRegressorNames(regressorNames, regressorCount);
  const int dependent = findSeries(work, trimmedText(dependentName));
  if (dependent < 0) {
    showRefusal(owner, report_text::kNoDependent, 1);
    return 1;
  }
  const int betaSlot = findMatrix(work, "_BETA");
  if (betaSlot < 0 || work.matrixTable.entries[betaSlot].values == nullptr) {
    showRefusal(owner, report_text::kNoBeta, 1);
    return 1;
  }
  const MatrixEntry& beta = work.matrixTable.entries[betaSlot];
  const int k = static_cast<int>(names.size());
  if (k != regressorCount || beta.rows != k || beta.cols != 1) {
    showRefusal(owner, report_text::kBadDimensions, 1);
    return 1;
  }
  const auto terms = readRegressorTerms(work, owner, names);
  if (!terms) return 1;
  first = std::max(first, 0);
  last = std::min(last, kMaxObservations - 1);

  int target = findSeries(work, "_RESN");
  if (target < 0) {
    if (store.seriesCount >= kMaxSeriesByStatements) {
      showMessage(owner, report_text::kDeleteSomeSeries, report_text::kCancelled,
                  MessageIcon::kInformation, MessageButtons::kOk);
      return 1;
    }
    target = store.seriesCount;
    std::memset(store.seriesNames[target], ' ', kNameLength);
    std::memcpy(store.seriesNames[target], "_RESN", 5);
    store.seriesNames[target][kNameLength] = '\0';
    ++store.seriesCount;
  }
  // The whole column is written again: nothing of an earlier "_RESN" survives.
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][target] = 0;
    store.presence[t][target] = 0;
  }
  int firstPresent = -1;
  int lastPresent = -1;
  std::vector<double> x;
  const std::optional<PanelRows> panel =
      isPanelWork(work) ? std::optional<PanelRows>(std::in_place, work) : std::nullopt;
  const PanelRows* within = panel ? &*panel : nullptr;
  for (int t = first; t <= last; ++t) {
    if (store.presence[t][dependent] == 0) continue;
    if (!regressorTermValues(store, *terms, t, x, within)) continue;
    double fitted = 0;
    for (int j = 0; j < k; ++j) fitted += beta.values[j] * x[static_cast<std::size_t>(j)];
    store.values[t][target] = store.values[t][dependent] - fitted;
    store.presence[t][target] = 1;
    if (firstPresent < 0) firstPresent = t;
    lastPresent = t;
  }
  noteHeldRows(store, target, firstPresent, lastPresent);
  noteEngineOutputSeries(work, "_RESN");
  store.firstObservation[target] = static_cast<int16_t>(firstPresent);
  store.lastObservation[target] = static_cast<int16_t>(std::max(lastPresent, 0));
  return 0;
}

}  // namespace tarsil
