#include "shell/setup/text_fields.h"

#include <charconv>
#include <cstring>

namespace tarsil {

std::string_view trimmedText(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

int readDecimal(std::string_view text) {
  constexpr long long kSaturation = 999999999;
  long long value = 0;
  for (const char c : withoutLeadingBlanks(text)) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > kSaturation) value = kSaturation;
  }
  return static_cast<int>(value);
}

double readPeriodValue(std::string_view text) {
  const std::string_view rest = withoutLeadingBlanks(text);
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::fixed);
  if (error != std::errc()) return 0.0;
  (void)end;
  return value;
}

bool isAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isPeriodText(std::string_view text) {
  bool digit = false;
  int points = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && ++points == 1) continue;
    else return false;
  }
  return digit;
}

std::string cutCharacters(std::string_view text, std::size_t maxChars, std::size_t maxBytes) {
  std::size_t bytes = 0;
  std::size_t chars = 0;
  while (bytes < text.size() && chars < maxChars) {
    const auto lead = static_cast<unsigned char>(text[bytes]);
    std::size_t length = 1;
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    if (bytes + length > text.size() || bytes + length > maxBytes) break;
    bytes += length;
    ++chars;
  }
  return std::string(text.substr(0, bytes));
}

std::string fitWithBlanks(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, width));
  fitted.resize(width, ' ');
  return fitted;
}

void writeField(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  if (length > 0) std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string_view fieldText(const char* field, std::size_t size) {
  return std::string_view(field, strnlen(field, size));
}

}  // namespace tarsil
