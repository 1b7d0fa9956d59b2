// Names as fixed-width keys, so that the lookups that run for every object of every statement
// compare two or three machine words instead of strings.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarsil {

// A name as the stores' lookups compare it: padded with blanks to 12 characters, taken exactly
// as written. `fits` is false for a longer name, which matches no stored one; `plain` is false
// for a name with a NUL among its characters, which the lookups compare as C strings.
struct PaddedName {
  uint64_t head = 0;  // characters 0-7
  uint32_t tail = 0;  // characters 8-11
  bool fits = false;
  bool plain = true;

  explicit PaddedName(std::string_view name) {
    if (name.size() > 12) return;
    char padded[12];
    std::memset(padded, ' ', sizeof padded);
    unsigned nul = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      padded[i] = name[i];
      nul |= name[i] == '\0' ? 1u : 0u;
    }
    std::memcpy(&head, padded, 8);
    std::memcpy(&tail, padded + 8, 4);
    fits = true;
    plain = nul == 0;
  }
  // The 12 characters of a stored name field equal these (for a plain name).
  bool sameAs(const char* stored) const {
    uint64_t h;
    uint32_t t;
    std::memcpy(&h, stored, 8);
    std::memcpy(&t, stored + 8, 4);
    return h == head && t == tail;
  }
  // The padded characters, NUL-ended.
  void copyTo(char (&field)[13]) const {
    std::memcpy(field, &head, 8);
    std::memcpy(field + 8, &tail, 4);
    field[12] = '\0';
  }
};

struct Workspace;
// The lookups of services.h for a name made into its padded form once: -1 when absent.
int findSeries(const Workspace& work, const PaddedName& name);
int findScalar(const Workspace& work, const PaddedName& name);
int findMatrix(const Workspace& work, const PaddedName& name);

// A name as the records of made objects and changed objects know it (upper-cased, trailing
// blanks dropped) when it has at most 15 characters: the characters in bytes 0-14, zero-filled,
// and the length in byte 15.
struct NameKey {
  uint64_t low = 0;
  uint64_t high = 0;
  constexpr bool operator==(const NameKey& other) const {
    return low == other.low && high == other.high;
  }
};
inline constexpr std::size_t kKeyedNameLength = 15;

}  // namespace tarsil
