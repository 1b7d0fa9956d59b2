// Lookups of series, scalars and matrices by name: padded to 12 blanks, compared exactly.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "name_keys.h"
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

// The first of `count` name fields (nameOf(k)) that holds the name. A padded name without a
// NUL among its 12 characters is compared as two words: strncmp then stops only at a
// difference, so comparing all 12 bytes gives the same answer.
template <typename NameOf>
int findPadded(const PaddedName& name, int count, NameOf&& nameOf) {
  if (!name.fits) return -1;
  if (!name.plain) {
    char padded[kNameFieldSize];
    name.copyTo(padded);
    for (int k = 0; k < count; ++k) {
      if (sameName(nameOf(k), padded)) return k;
    }
    return -1;
  }
  for (int k = 0; k < count; ++k) {
    if (name.sameAs(nameOf(k))) return k;
  }
  return -1;
}

}  // namespace

bool sameStoredName(const char* stored, std::string_view name) {
  char padded[kNameFieldSize];
  return padName(name, padded) && sameName(stored, padded);
}

int findSeries(const Workspace& work, const PaddedName& name) {
  const SeriesStore& store = work.seriesStore;
  return findPadded(name, std::min<int>(store.seriesCount, kMaxSeries),
                    [&store](int j) { return store.seriesNames[j]; });
}

int findScalar(const Workspace& work, const PaddedName& name) {
  const ScalarEntry* entries = work.scalarTable.entries;
  return findPadded(name, std::min<int>(work.scalarCount, kScalarSlots),
                    [entries](int k) { return entries[k].name; });
}

int findMatrix(const Workspace& work, const PaddedName& name) {
  const MatrixEntry* entries = work.matrixTable.entries;
  return findPadded(name, std::min<int>(work.matrixTable.count, kMatrixSlots),
                    [entries](int k) { return entries[k].name; });
}

int findSeries(const Workspace& work, std::string_view name) {
  return findSeries(work, PaddedName(name));
}

int findScalar(const Workspace& work, std::string_view name) {
  return findScalar(work, PaddedName(name));
}

double scalarOrZero(const Workspace& work, std::string_view name) {
  const int k = findScalar(work, name);
  return k < 0 ? 0.0 : work.scalarTable.entries[k].value;
}

int findMatrix(const Workspace& work, std::string_view name) {
  return findMatrix(work, PaddedName(name));
}

}  // namespace tarsil
