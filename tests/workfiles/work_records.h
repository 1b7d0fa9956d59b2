// The bytes of a TR2 record that carry meaning, for checks that compare a saved work with
// the file it was read from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace.h"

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

// The text fields whose blanks at the end are fill: the reader takes a text with any number
// of them, or none, and the writer writes its own fill. They are an equation's code and the
// ten pieces of its text, an observation label and an individual's label. The bytes [first,
// second) of the record that such a text may take, or an empty span for other records.
inline std::pair<std::size_t, std::size_t> filledTextSpan(const unsigned char* r) {
  const char kind = static_cast<char>(r[0]);
  const char sub = static_cast<char>(r[8]);
  if (kind == 'a' && sub == 'a') return {9, kRecordBytes};
  if (kind == 'a' && sub >= 'b' && sub <= 'k') return {9, 20};
  if (kind == 's' && sub == 'd') return {16, kRecordBytes};
  if (kind == 'p' && sub == 'e') return {12, kRecordBytes};
  return {0, 0};
}

// The text of such a field up to its NUL, without the blanks that end it.
inline std::string textWithoutFill(const unsigned char* r, std::pair<std::size_t, std::size_t> span) {
  const char* start = reinterpret_cast<const char*>(r + span.first);
  std::string text(start, strnlen(start, span.second - span.first));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The range text as the reader takes it: the texts of s/c, s/y and s/z appended.
inline std::string rangeAsRead(const std::vector<unsigned char>& file) {
  std::string range;
  for (std::size_t at = kRecordBytes; at <= 3 * kRecordBytes && at + kRecordBytes <= file.size(); at += kRecordBytes) {
    const char* piece = reinterpret_cast<const char*>(file.data() + at + 20);
    range.append(piece, strnlen(piece, 11));
  }
  return range;
}

// Whether two files' range texts say the same: a panel's as a whole; a dated work's at the
// places its axis is read from ("%4d#%4d", "%4d.%1d#%4d.%1d", "%4d.%2d#%4d.%2d"); an undated
// work's text says nothing.
inline bool rangeReadsTheSame(int dataType, const std::vector<unsigned char>& damaged, const std::vector<unsigned char>& saved) {
  const std::string a = rangeAsRead(damaged);
  const std::string b = rangeAsRead(saved);
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  switch (dataType) {
    case kAnnual: spans = {{0, 4}, {5, 9}}; break;
    case kQuarterly: spans = {{0, 4}, {5, 6}, {7, 11}, {12, 13}}; break;
    case kMonthly: spans = {{0, 4}, {5, 7}, {8, 12}, {13, 15}}; break;
    case kPanel: return a == b;
    default: return true;
  }
  for (const auto& [from, to] : spans) {
    if (a.substr(std::min(from, a.size()), to - from) != b.substr(std::min(from, b.size()), to - from)) {
      return false;
    }
  }
  return true;
}

// Whether the file goes on after `end` bytes with observations that hold no value. A labelled
// panel is saved up to the last observation its individuals' labels fill: one cut before the
// end of its range is saved longer, one whose last individuals lost their labels shorter.
inline bool onlyLabelsFollow(const std::vector<unsigned char>& saved, std::size_t end) {
  if (saved.size() <= end) return false;
  for (std::size_t at = end; at < saved.size(); at += kRecordBytes) {
    if (saved[at] != 's' || std::string_view("pqrdv").find(static_cast<char>(saved[at + 8])) ==
                                std::string_view::npos) {
      return false;
    }
    if (saved[at + 8] == 'v' && saved[at + 16] != 0) return false;
  }
  return saved[end] == 's' && saved[end + 8] == 'p';
}

}  // namespace tarsil::testing
