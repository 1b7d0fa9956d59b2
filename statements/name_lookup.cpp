// Lookups of series, scalars and matrices by name: padded to 12 blanks, compared exactly.
#include <algorithm>
#include <cstdint>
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

// The same test for a padded name without a NUL among its 12 characters: strncmp then
// stops only at a difference, so comparing all 12 bytes gives the same answer.
bool sameBytes(const char* stored, const char (&padded)[kNameFieldSize]) {
  uint64_t a = 0;
  uint64_t b = 0;
  uint32_t c = 0;
  uint32_t d = 0;
  std::memcpy(&a, stored, 8);
  std::memcpy(&b, padded, 8);
  std::memcpy(&c, stored + 8, 4);
  std::memcpy(&d, padded + 8, 4);
  return a == b && c == d;
}

template <typename NameOf>
int findPadded(std::string_view name, int count, NameOf&& nameOf) {
  char padded[kNameFieldSize];
  if (!padName(name, padded)) return -1;
  if (name.find('\0') != std::string_view::npos) {
    for (int k = 0; k < count; ++k) {
      if (sameName(nameOf(k), padded)) return k;
    }
    return -1;
  }
  for (int k = 0; k < count; ++k) {
    if (sameBytes(nameOf(k), padded)) return k;
  }
  return -1;
}

}  // namespace

bool sameStoredName(const char* stored, std::string_view name) {
  char padded[kNameFieldSize];
  return padName(name, padded) && sameName(stored, padded);
}

int findSeries(const Workspace& work, std::string_view name) {
  const SeriesStore& store = work.seriesStore;
  const int count = std::min<int>(store.seriesCount, kMaxSeries);
  return findPadded(name, count, [&store](int j) { return store.seriesNames[j]; });
}

int findScalar(const Workspace& work, std::string_view name) {
  const int count = std::min<int>(work.scalarCount, kScalarSlots);
  return findPadded(name, count, [&work](int k) { return work.scalarTable.entries[k].name; });
}

double scalarOrZero(const Workspace& work, std::string_view name) {
  const int k = findScalar(work, name);
  return k < 0 ? 0.0 : work.scalarTable.entries[k].value;
}

int findMatrix(const Workspace& work, std::string_view name) {
  const int count = std::min<int>(work.matrixTable.count, kMatrixSlots);
  return findPadded(name, count, [&work](int k) { return work.matrixTable.entries[k].name; });
}

}  // namespace tarsil
