// The work name that a work file's path gives.
#pragma once

#include <string>
#include <string_view>

namespace tarsil::workfile {

inline constexpr std::size_t kWorkNameCharacters = 9;

// The file name after the last "/" up to its first ".", cut to 9 characters. A backslash is a
// character of the name.
inline std::string workNameFromPath(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  // Count characters, not bytes: continuation bytes of UTF-8 do not start one.
  std::size_t characters = 0;
  std::size_t end = 0;
  while (end < name.size()) {
    if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80) {
      if (characters == kWorkNameCharacters) break;
      ++characters;
    }
    ++end;
  }
  return std::string(name.substr(0, end));
}

}  // namespace tarsil::workfile
