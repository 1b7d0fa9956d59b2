#include "KOVRAD44/text_composition.h"

#include <uninorm.h>

#include <cstdint>
#include <cstdlib>

#include "KOVRAD44/text_encoding.h"

namespace tarsil::workfile {
namespace {

// Every character below U+0300 is composed already and composes with nothing that follows
// it unless a character from U+0300 on comes next; those are the ones lead bytes from 0xCC
// start.
bool mayChange(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0xCC) return true;
  }
  return false;
}

void appendComposed(std::string& out, std::string_view run) {
  if (!mayChange(run)) {
    out.append(run);
    return;
  }
  std::size_t length = 0;
  uint8_t* composed = u8_normalize(UNINORM_NFC, reinterpret_cast<const uint8_t*>(run.data()),
                                   run.size(), nullptr, &length);
  if (composed == nullptr) {
    out.append(run);  // no memory for the composition: the text as it came
    return;
  }
  out.append(reinterpret_cast<const char*>(composed), length);
  std::free(composed);
}

}  // namespace

std::string composedText(std::string_view text) {
  if (!mayChange(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // The longest run of valid UTF-8 from i, composed as a whole; the library would read a
    // byte that is not UTF-8 as U+FFFD.
    std::size_t end = i;
    while (end < text.size()) {
      const std::size_t length = validUtf8Length(text.substr(end));
      if (length == 0) break;
      end += length;
    }
    appendComposed(out, text.substr(i, end - i));
    if (end < text.size()) out += text[end++];
    i = end;
  }
  return out;
}

}  // namespace tarsil::workfile
