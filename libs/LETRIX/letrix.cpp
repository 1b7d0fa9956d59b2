// Fixed-width text helpers: blank padding, trimming, alignment in fields, fills, substrings.
#include "letrix.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace tarsil {
namespace {

// The text without its leading and trailing blanks.
std::string_view stripBlanks(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

}  // namespace

void padWithBlanks(char* text, int size) {
  if (text == nullptr || size < 1) return;
  const auto width = static_cast<std::size_t>(size - 1);
  const std::size_t length = strnlen(text, width);
  std::memset(text + length, ' ', width - length);
  text[width] = '\0';
}

void trimBlanks(const char* source, char* destination, int mode) {
  if (source == nullptr || destination == nullptr) return;
  // A copy lets source and destination be one buffer.
  const std::string text(source);
  std::string result;
  switch (mode) {
    case 1: {
      const auto end = text.find_last_not_of(' ');
      result = end == std::string::npos ? std::string() : text.substr(0, end + 1);
      break;
    }
    case 2:
      result = stripBlanks(text);
      break;
    case 3: {
      const auto begin = text.find_first_not_of(' ');
      result = begin == std::string::npos ? text : text.substr(begin);
      result.resize(text.size(), ' ');
      break;
    }
    default:
      result = text;
      break;
  }
  std::memcpy(destination, result.c_str(), result.size() + 1);
}

void alignInField(const char* source, char* destination, int size, int mode) {
  if (source == nullptr || destination == nullptr || size < 1) return;
  const auto width = static_cast<std::size_t>(size - 1);
  std::string_view text = stripBlanks(source);
  if (text.size() > width) text = text.substr(0, width);
  const std::size_t slack = width - text.size();
  std::size_t left = 0;
  if (mode == 1) {
    left = slack;
  } else if (mode == 2) {
    left = slack / 2;
  }
  std::string field(width, ' ');
  field.replace(left, text.size(), text);
  std::memcpy(destination, field.c_str(), width + 1);
}

int isAllChar(const char* text, char c) {
  if (text == nullptr) return 0;
  for (; *text != '\0'; ++text) {
    if (*text != c) return 0;
  }
  return 1;
}

void fillChars(char* buffer, char c, int size) {
  if (buffer == nullptr || size < 1) return;
  std::memset(buffer, c, static_cast<std::size_t>(size - 1));
  buffer[size - 1] = '\0';
}

void copySubstring(const char* source, char* destination, int first, int last) {
  if (source == nullptr || destination == nullptr || first < 0 || last < first) return;
  const auto wanted = static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1;
  // Never look past the source's terminator, however large first is.
  const std::size_t length = strnlen(source, static_cast<std::size_t>(first) + wanted);
  const std::size_t start = std::min(length, static_cast<std::size_t>(first));
  const std::size_t count = length - start;
  std::memmove(destination, source + start, count);
  destination[count] = '\0';
}

}  // namespace tarsil
