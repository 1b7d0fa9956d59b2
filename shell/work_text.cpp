/*
 * Checks and converts UTF-8 text against what the single-byte work file can store.
 * firstCharacterNotHeld and asWorkFileHolds compose the text and then walk it one UTF-8 character
 * at a time. Each character is tested by a round trip through Windows-1252, which must give one
 * printable byte and then the same character back. Printable ASCII skips the composition and the
 * walk. workFileHolds and characterNotHeldMessage are built on firstCharacterNotHeld.
 */
#include "shell/work_text.h"

#include "KOVRAD44/text_composition.h"
#include "KOVRAD44/text_encoding.h"

namespace tarsil {
namespace {

// Bytes of the code page that hold no printable character: the controls, and the five
// places the code page leaves unassigned.
bool isPrintableByte(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return false;
  return byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D;
}

// The length of the character that starts at text[i] (1 for a stray byte).
std::size_t characterLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The length comes from the lead byte, but k counts only the continuation bytes that are
  // actually present. A lead 0xE2 followed by 'a' gives 1, and a stray continuation byte also
  // gives 1.
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  std::size_t k = 1;
  while (k < length && i + k < text.size() &&
         (static_cast<unsigned char>(text[i + k]) & 0xC0u) == 0x80u)
    ++k;
  return k;
}

bool characterHeld(std::string_view character) {
  const std::string bytes = workfile::utf8ToWindows1252(character);
  // A result of more than one byte is refused. Comparing the converted-back text refuses a
  // character whose single byte reads back as something else.
  return bytes.size() == 1 && isPrintableByte(static_cast<unsigned char>(bytes[0])) &&
         workfile::windows1252ToUtf8(bytes) == character;
}

bool isPlainAscii(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace

bool workFileHolds(std::string_view text) { return firstCharacterNotHeld(text).empty(); }

std::string firstCharacterNotHeld(std::string_view typed) {
  // Bytes 0x20 to 0x7E are held as they are, so composition and the per-character test are
  // skipped.
  if (isPlainAscii(typed)) return {};
  const std::string composed = workfile::composedText(typed);
  const std::string_view text = composed;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = characterLength(text, i);
    const std::string_view character = text.substr(i, length);
    if (!characterHeld(character)) return std::string(character);
    i += length;
  }
  return {};
}

std::string characterNotHeldMessage(std::string_view text) {
  std::string character = firstCharacterNotHeld(text);
  if (character.empty()) return {};
  // A control character or a stray byte is shown by its number.
  const auto byte = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && (byte < 0x20 || byte >= 0x7F)) {
    static const char kDigits[] = "0123456789ABCDEF";
    // High nibble first: byte 0x1B is shown as "0x1B".
    character = std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
  }
  std::string message(kCharacterNotHeld);
  // kCharacterNotHeld contains exactly one %s, so find always locates it here.
  message.replace(message.find("%s"), 2, character);
  return message;
}

std::string asWorkFileHolds(std::string_view typed) {
  if (isPlainAscii(typed)) return std::string(typed);
  const std::string composed = workfile::composedText(typed);
  const std::string_view text = composed;
  std::string held;
  held.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = characterLength(text, i);
    const std::string_view character = text.substr(i, length);
    if (characterHeld(character)) held += character;
    else held += '?';
    i += length;
  }
  return held;
}

}  // namespace tarsil
