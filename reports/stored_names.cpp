#include "reports/stored_names.h"

#include <cstring>

namespace tarsil {

bool sameStoredName(const char* stored, std::string_view name) {
  if (name.size() > static_cast<std::size_t>(kNameLength)) return false;
  char padded[kNameFieldSize];
  std::memset(padded, ' ', kNameLength);
  std::memcpy(padded, name.data(), name.size());
  return std::strncmp(stored, padded, kNameLength) == 0;
}

int firstSeriesColumn(const SeriesStore& store, std::string_view name) {
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j)
    if (sameStoredName(store.seriesNames[j], name)) return j;
  return -1;
}

int firstMatrixSlot(const MatrixTable& table, std::string_view name) {
  for (int k = 0; k < table.count && k < kMatrixSlots; ++k)
    if (sameStoredName(table.entries[k].name, name)) return k;
  return -1;
}

}  // namespace tarsil
