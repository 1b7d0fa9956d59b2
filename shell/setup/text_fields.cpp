/*
 * Reads numbers and checks typed texts for the work set-up, and moves text into and out of
 * fixed-size char fields. The readers skip leading blanks, stop at the first character they cannot
 * use and give 0 when nothing is read. writeField and fieldText are the write and read halves of a
 * terminated field of a given size.
 */
#include "shell/setup/text_fields.h"

#include <charconv>
#include <cstring>

#include "fixed_text.h"

namespace tarsil {

std::string_view trimmedText(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  // Once a non-blank is found, last exists too: for "  ab " first is 2 and last is 3, giving
  // length 2.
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
    // Clamping inside the loop keeps value from overflowing on long digit runs, because it never
    // exceeds 999999999*10+9 before the clamp.
    if (value > kSaturation) value = kSaturation;
  }
  return static_cast<int>(value);
}

int readSignedDecimal(std::string_view text) {
  std::string_view rest = withoutLeadingBlanks(text);
  const bool negative = !rest.empty() && rest.front() == '-';
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  // A second sign is not a digit: "+-5" reads as 0.
  const int value = rest.empty() || rest.front() == ' ' ? 0 : readDecimal(rest);
  return negative ? -value : value;
}

double readPeriodValue(std::string_view text) {
  const std::string_view rest = withoutLeadingBlanks(text);
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::fixed);
  // With chars_format::fixed, from_chars accepts a leading "-" but not "+", and no exponent, so
  // "+5" fails here and gives 0.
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
  return std::string(leadingCharacters(text, maxChars, maxBytes));
}

std::string fitWithBlanks(std::string_view text, std::size_t width) {
  std::string fitted(leadingCharacters(text, width, width));
  fitted.resize(width, ' ');
  return fitted;
}

void writeField(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  // One byte is kept for the terminator: with size 4, "hello" copies 3 bytes.
  const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  if (length > 0) std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string_view fieldText(const char* field, std::size_t size) {
  return std::string_view(field, strnlen(field, size));
}

}  // namespace tarsil
