// Fixed-width text helpers of the report module.
#include "reports/report_text.h"

#include <cstring>

#include "platform/message_box.h"
#include "reports/report_messages.h"

namespace tarsil {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int characterCount(std::string_view text) {
  int count = 0;
  for (char c : text)
    if (!isContinuationByte(c)) ++count;
  return count;
}

std::string_view firstCharactersOf(std::string_view text, int count) {
  if (count <= 0) return {};
  // No more bytes than characters wanted: all of it, whatever its characters are.
  if (text.size() <= static_cast<std::size_t>(count)) return text;
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isContinuationByte(text[i])) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

std::string firstCharacters(std::string_view text, int count) {
  return std::string(firstCharactersOf(text, count));
}

std::string padRight(std::string_view text, int width) {
  std::string result(text);
  const int length = characterCount(text);
  if (length < width) result.append(static_cast<std::size_t>(width - length), ' ');
  return result;
}

std::string padLeft(std::string_view text, int width) {
  const int length = characterCount(text);
  std::string result;
  if (length < width) result.assign(static_cast<std::size_t>(width - length), ' ');
  result += text;
  return result;
}

std::string trimmedText(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string centredText(std::string_view text, int width) {
  const std::string core = firstCharacters(trimmedText(text), width);
  const int slack = width - characterCount(core);
  const int before = slack / 2;
  return std::string(static_cast<std::size_t>(before), ' ') + core +
         std::string(static_cast<std::size_t>(slack - before), ' ');
}

std::string centredLabel(std::string_view text, int width) {
  const std::string core = trimmedText(text);
  return centredText(firstCharactersOf(core, width - 1), width);
}

std::string_view storedNameView(const char* field, int size) {
  if (field == nullptr || size <= 0) return {};
  const std::string_view text(field, strnlen(field, static_cast<std::size_t>(size)));
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string storedName(const char* field, int size) {
  return std::string(storedNameView(field, size));
}

void showRefusal(WindowHandle owner, std::string_view text, int point) {
  showMessage(owner, std::string(text) + ". Pto " + std::to_string(point), report_text::kCancelled,
              MessageIcon::kInformation, MessageButtons::kOk);
}

}  // namespace tarsil
