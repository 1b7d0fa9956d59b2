// Little-endian fields of the fixed-size records of work files.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "KOVRAD44/text_encoding.h"

namespace tarsil::workfile {

inline int32_t readInt32(const unsigned char* record, int offset) {
  const unsigned char* p = record + offset;
  uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(v);
}

inline double readDouble(const unsigned char* record, int offset) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | record[offset + i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void writeInt32(unsigned char* record, int offset, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void writeDouble(unsigned char* record, int offset, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) record[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
}

// The single-byte text that starts at `offset`, when its NUL lies before `end` (exclusive)
// and it holds at most `maxLength` characters; nothing otherwise.
inline std::optional<std::string_view> readText(const unsigned char* record, int offset, int end,
                                                int maxLength) {
  const char* start = reinterpret_cast<const char*>(record + offset);
  const void* nul = std::memchr(start, '\0', static_cast<std::size_t>(end - offset));
  if (nul == nullptr) return std::nullopt;
  std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nul) - start);
  if (length > static_cast<std::size_t>(maxLength)) return std::nullopt;
  return std::string_view(start, length);
}

// A text field whose writer may have filled it with blanks past its length: the text up to
// its NUL, which lies before `end`. Blanks after the first `maxLength` characters, any number
// of them, are padding and dropped; any other character there makes the field unreadable.
inline std::optional<std::string_view> readPaddedText(const unsigned char* record, int offset,
                                                      int end, int maxLength) {
  auto text = readText(record, offset, end, end - offset - 1);
  if (!text) return std::nullopt;
  const std::size_t length = static_cast<std::size_t>(maxLength);
  if (text->size() > length) {
    if (text->find_first_not_of(' ', length) != std::string_view::npos) return std::nullopt;
    text = text->substr(0, length);
  }
  return text;
}

// Writes single-byte text at `offset`, at most `maxLength` characters, and its NUL.
inline void writeText(unsigned char* record, int offset, std::string_view bytes, int maxLength) {
  std::size_t length = bytes.size() < static_cast<std::size_t>(maxLength)
                           ? bytes.size()
                           : static_cast<std::size_t>(maxLength);
  std::memcpy(record + offset, bytes.data(), length);
  record[offset + length] = '\0';
}

// A field of the program (UTF-8) as the file's single-byte text.
inline std::string fileTextOf(const char* field, std::size_t fieldSize) {
  return utf8ToWindows1252(fieldText(field, fieldSize));
}

}  // namespace tarsil::workfile
