/*
 * Turns a series code into the form two codes are compared in: blanks around it dropped and a to z
 * upper-cased, either blank-filled into a fixed key or returned as text.
 */
#include "KOVRAD44/series_codes.h"

namespace tarsil::workfile {
namespace {

std::string_view withoutBlanks(std::string_view code) {
  const std::size_t first = code.find_first_not_of(' ');
  // An empty or all-blank code trims to nothing, so its key is all blanks.
  if (first == std::string_view::npos) return {};
  return code.substr(first, code.find_last_not_of(' ') - first + 1);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

SeriesCodeKey seriesCodeKey(std::string_view code) {
  SeriesCodeKey key;
  key.fill(' ');
  const std::string_view text = withoutBlanks(code);
  // Characters past the key's size are dropped.
  for (std::size_t i = 0; i < text.size() && i < key.size(); ++i) key[i] = upper(text[i]);
  return key;
}

std::string comparedSeriesCode(std::string_view code) {
  std::string shown(withoutBlanks(code));
  for (char& c : shown) c = upper(c);
  return shown;
}

}  // namespace tarsil::workfile
