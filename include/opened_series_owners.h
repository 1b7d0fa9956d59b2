// Whose the series of a work just read from a file are. The file keeps no record of who wrote a
// series, so the readers decide it by the series' names and the engine's table of results.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "result_table.h"
#include "workspace.h"

namespace tarsil {

// Whether `name` is one under which the engine keeps a series of its own in a work after its
// statement ends: the series the result table marks kept (the residuals of MC and MCP), the
// same of a typed MGN while its results wait for the MGD (`numeratorWaits`), and the series
// the engine keeps under names outside the table. Every other series result (t ratios,
// probabilities, the residuals of the tests) is removed when its statement ends.
inline bool isKeptEngineSeriesName(std::string_view name, bool numeratorWaits) {
  const std::string key = engineSeriesKey(name);
  for (const std::string_view whole : kKeptEngineSeriesNames) {
    if (key == whole) return true;
  }
  const std::string_view text(key);
  for (const ResultRowEntry& row : kResultTable) {
    if (row.object != ResultObject::kSeries || !row.kept) continue;
    if (!text.starts_with(row.baseName)) continue;
    const std::string_view suffix = text.substr(row.baseName.size());
    if (suffix.empty() || (numeratorWaits && suffix == kWaitingNumeratorSuffix)) return true;
  }
  return false;
}
// Whether the work holds the scalar `name` (compared as the engine's series names are).
inline bool holdsScalarNamed(const Workspace& work, std::string_view name) {
  const int count = std::clamp<int>(work.scalarCount, 0, kScalarSlots);
  for (int i = 0; i < count; ++i) {
    const ScalarEntry& entry = work.scalarTable.entries[i];
    if (engineSeriesKey(std::string_view(entry.name, sizeof entry.name)) == name) return true;
  }
  return false;
}
// A work whose series were all just read from a file. The file keeps no record of who wrote a
// series: one under a name the engine keeps in a work counts as the engine's, as it almost
// always was when the work was saved (so a save and reopen changes no sample); every other as
// the user's, those under the names whose series the engine removes at its statement's end
// included. A typed MGN's residuals wait with the counts an MGD reads, its regressors' and its
// residual degrees of freedom.
inline void noteOpenedSeriesOwners(Workspace& work) {
  work.engineOutputSeries.clear();
  const auto waiting = [&work](ResultRow row) {
    std::string name(kResultTable[row].baseName);
    name += kWaitingNumeratorSuffix;
    return holdsScalarNamed(work, name);
  };
  const bool numeratorWaits = waiting(kResultNreg) && waiting(kResultNore);
  const int count = std::min<int>(work.seriesStore.seriesCount, kMaxSeries);
  for (int j = 0; j < count; ++j) {
    const std::string_view name(work.seriesStore.seriesNames[j], kNameLength);
    if (isKeptEngineSeriesName(name, numeratorWaits)) noteEngineOutputSeries(work, name);
  }
}

}  // namespace tarsil
