// Fixed-width text fields that hold UTF-8. A field's width is a number of characters (of the
// single-byte set that work files use), not of bytes: its array holds up to kMaxCharBytes
// bytes per character, and a text is cut between characters, never inside one.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tarsil {

// Bytes one character of the work files' single-byte set takes in UTF-8 at most.
inline constexpr int kMaxCharBytes = 3;

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray continuation byte).
inline std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The number of characters in a UTF-8 text.
inline std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count)
    at += utf8SequenceLength(static_cast<unsigned char>(text[at]));
  return count;
}

// The first `maxChars` characters of the text that fit in `maxBytes` bytes; a character that
// does not fit whole is left out.
inline std::string_view leadingCharacters(std::string_view text, std::size_t maxChars,
                                        std::size_t maxBytes) {
  std::size_t bytes = 0;
  for (std::size_t chars = 0; chars < maxChars && bytes < text.size(); ++chars) {
    const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(text[bytes]));
    if (bytes + length > text.size() || bytes + length > maxBytes) break;
    bytes += length;
  }
  return text.substr(0, bytes);
}

// The text of a field up to its terminator, never past `size` bytes.
inline std::string_view textOfField(const char* field, std::size_t size) {
  const void* end = std::memchr(field, '\0', size);
  return {field, end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field)
                                : size};
}

// Sets a field of `size` bytes to at most `maxChars` characters of the text, terminated.
inline void setTextField(char* field, std::size_t size, std::string_view text,
                         std::size_t maxChars) {
  if (size == 0) return;
  const std::string_view kept = leadingCharacters(text, maxChars, size - 1);
  if (!kept.empty()) std::memmove(field, kept.data(), kept.size());
  field[kept.size()] = '\0';
}

// Cuts the field's text to `chars` characters and pads it with blanks to `chars` characters.
inline void padFieldToCharacters(char* field, std::size_t size, std::size_t chars) {
  if (size == 0) return;
  std::size_t bytes = leadingCharacters(textOfField(field, size), chars, size - 1).size();
  for (std::size_t have = countCharacters({field, bytes}); have < chars && bytes + 1 < size; ++have)
    field[bytes++] = ' ';
  field[bytes] = '\0';
}

// Sets the field to `chars` blanks.
inline void blankTextField(char* field, std::size_t size, std::size_t chars) {
  if (size == 0) return;
  const std::size_t blanks = chars < size - 1 ? chars : size - 1;
  std::memset(field, ' ', blanks);
  field[blanks] = '\0';
}

}  // namespace tarsil
