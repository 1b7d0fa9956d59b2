// Lookups of series, scalars and matrices by name: padded to 12 blanks, compared exactly.
#include <cstring>
#include <string_view>

#include "services.h"

namespace tarsil {
namespace {

// The name padded with blanks to 12 characters; longer names never match a stored one.
bool padName(std::string_view name, char (&padded)[kNameFieldSize]) {
  if (name.size() > static_cast<std::size_t>(kNameLength)) return false;
  std::memset(padded, ' ', kNameLength);
  std::memcpy(padded, name.data(), name.size());
  padded[kNameLength] = '\0';
  return true;
}

bool sameName(const char* stored, const char (&padded)[kNameFieldSize]) {
  return std::strncmp(stored, padded, kNameLength) == 0;
}

}  // namespace

int findSeries(const Workspace& work, std::string_view name) {
  char padded[kNameFieldSize];
  if (!padName(name, padded)) return -1;
  const SeriesStore& store = work.seriesStore;
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j) {
    if (sameName(store.seriesNames[j], padded)) return j;
  }
  return -1;
}

int findScalar(const Workspace& work, std::string_view name) {
  char padded[kNameFieldSize];
  if (!padName(name, padded)) return -1;
  for (int k = 0; k < work.scalarCount && k < kScalarSlots; ++k) {
    if (sameName(work.scalarTable.entries[k].name, padded)) return k;
  }
  return -1;
}

int findMatrix(const Workspace& work, std::string_view name) {
  char padded[kNameFieldSize];
  if (!padName(name, padded)) return -1;
  for (int k = 0; k < work.matrixTable.count && k < kMatrixSlots; ++k) {
    if (sameName(work.matrixTable.entries[k].name, padded)) return k;
  }
  return -1;
}

}  // namespace tarsil
