// The bytes of a TR2 record that carry meaning, for checks that compare a saved work with
// the file it was read from.
#pragma once

#include <cstddef>
#include <vector>

namespace tarsil::testing {

inline constexpr std::size_t kRecordBytes = 40;

// The bytes of a record that carry meaning: its kind letters, its numbers, and each text up
// to and with its terminator. The writer fills the others with zeros; the reader never looks
// at them.
inline std::vector<bool> meaningfulBytes(const unsigned char* r) {
  std::vector<bool> used(kRecordBytes, false);
  auto span = [&used](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) used[i] = true;
  };
  auto text = [&used, r](std::size_t from, std::size_t end) {
    for (std::size_t i = from; i < end; ++i) {
      used[i] = true;
      if (r[i] == 0) break;
    }
  };
  used[0] = true;
  const char kind = static_cast<char>(r[0]);
  const char sub = static_cast<char>(r[8]);
  if (kind == 'a' || kind == 'm' || kind == 'p' || kind == 's') used[8] = true;
  switch (kind) {
    case 'c': text(8, kRecordBytes); break;
    case 'e': text(8, 24); span(24, 32); break;
    case 'a': text(9, sub == 'a' ? kRecordBytes : 20); break;
    case 'm':
      if (sub == 'n') span(16, 20);
      if (sub == 'e') { text(16, 32); span(32, 40); }
      if (sub == 'v') span(16, 24);
      break;
    case 'p':
      if (sub == 'r' || sub == 'c') span(12, 20);
      if (sub == 'e') text(12, kRecordBytes);
      if (sub == 'p' || sub == 'i') {
        used[12] = true;
        if (r[12] == 'i') span(16, 20);
        if (r[12] == 'r' && sub == 'p') { span(16, 20); text(20, 32); }
        if (r[12] == 'r' && sub == 'i') { text(16, 28); span(28, 36); }
      }
      break;
    case 's':
      if (sub == 'c' || sub == 'y' || sub == 'z') { span(16, 20); text(20, 31); span(32, 36); }
      if (sub == 'e' || sub == 'd') text(16, kRecordBytes);
      if (sub == 'p' || sub == 'q' || sub == 'r') text(16, 27);
      if (sub == 'v') { span(16, 20); span(24, 32); }
      break;
    default: break;
  }
  return used;
}

}  // namespace tarsil::testing
