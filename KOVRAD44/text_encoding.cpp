#include "KOVRAD44/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace tarsil::workfile {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 marks the unassigned ones (kept as C1 controls).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t codePointOfByte(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    char32_t mapped = kHighControls[byte - 0x80];
    return mapped != 0 ? mapped : byte;
  }
  return byte;
}

// The UTF-8 text of each byte from 0x80 on read as Windows-1252, made once: the decoding of a
// text file appends one for every stray byte.
struct Utf8OfByte {
  char bytes[3];
  unsigned char length;
};
struct Utf8OfHighBytes {
  Utf8OfByte of[128];
};
constexpr Utf8OfHighBytes utf8OfHighBytes() {
  Utf8OfHighBytes table{};
  for (int b = 0x80; b <= 0xFF; ++b) {
    char32_t c = b;
    if (b <= 0x9F && kHighControls[b - 0x80] != 0) c = kHighControls[b - 0x80];
    Utf8OfByte& u = table.of[b - 0x80];
    if (c < 0x800) {
      u.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      u.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      u.length = 2;
    } else {
      u.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      u.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      u.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      u.length = 3;
    }
  }
  return table;
}
constexpr Utf8OfHighBytes kUtf8OfHighBytes = utf8OfHighBytes();

// Appends one byte from 0x80 on, read as Windows-1252.
void appendHighByte(std::string& out, unsigned char byte) {
  const Utf8OfByte& u = kUtf8OfHighBytes.of[byte - 0x80];
  out.append(u.bytes, u.length);
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char byteOfCodePoint(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    char32_t mapped = kHighControls[i];
    if (mapped == c || (mapped == 0 && c == static_cast<char32_t>(0x80 + i))) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

// Length of the UTF-8 sequence that starts at text[i] and its code point; 0 when invalid.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// As decodeUtf8 for a byte from 0x80 on, without a loop: the passes over a text file call it
// for every such byte.
inline std::size_t multiByteSequenceAt(std::string_view bytes, std::size_t i, char32_t& c) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i;
  const std::size_t room = bytes.size() - i;
  const unsigned lead = p[0];
  const auto continuation = [p](int k) { return (p[k] & 0xC0u) == 0x80u; };
  if (lead < 0xC2) return 0;  // a continuation byte, or the lead of an overlong pair
  if (lead < 0xE0) {
    if (room < 2 || !continuation(1)) return 0;
    c = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return 2;
  }
  if (lead < 0xF0) {
    if (room < 3 || !continuation(1) || !continuation(2)) return 0;
    c = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 0 : 3;
  }
  if (lead > 0xF4 || room < 4 || !continuation(1) || !continuation(2) || !continuation(3))
    return 0;
  c = ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
  return c < 0x10000 || c > 0x10FFFF ? 0 : 4;
}

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) appendUtf8(out, codePointOfByte(static_cast<unsigned char>(b)));
  return out;
}

std::string utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    std::size_t length = decodeUtf8(text, i, c);
    if (length == 0) {
      out += '?';
      ++i;
    } else {
      out += byteOfCodePoint(c);
      i += length;
    }
  }
  return out;
}

std::size_t validUtf8Length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return 1;
  char32_t c = 0;
  return multiByteSequenceAt(bytes, 0, c);
}

namespace {

// The first byte from `i` on that is not ASCII, or `size`. Eight bytes a step: text files are
// nearly all ASCII, and both the encoding's first pass and the decoding walk every byte.
std::size_t skipAscii(std::string_view bytes, std::size_t i) {
  const std::size_t size = bytes.size();
  while (i + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) break;
    i += 8;
  }
  while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// True when the bytes from `i` to the end begin a valid multi-byte sequence that they are too
// short to hold: its lead byte, and the continuation bytes that may follow it, no more.
bool startsCutSequence(std::string_view bytes, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i;
  const std::size_t room = bytes.size() - i;
  const unsigned lead = p[0];
  const std::size_t wanted = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (wanted == 0 || room >= wanted) return false;
  if (room >= 2) {
    // The second byte's range excludes overlong forms, surrogates and code points past
    // U+10FFFF.
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < low || p[1] > high) return false;
  }
  return room < 3 || (p[2] & 0xC0u) == 0x80u;
}

}  // namespace

std::size_t TextEncodingGuess::add(std::string_view bytes, bool last) {
  if (!started_ && (bytes.size() >= 3 || last)) {
    started_ = true;
    byteOrderMark_ = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  }
  const std::size_t size = bytes.size();
  if (settled()) return size;
  std::size_t i = 0;
  while (i < size) {
    // ASCII runs are most of a text file.
    i = skipAscii(bytes, i);
    if (i == size) break;
    char32_t c = 0;
    const std::size_t length = multiByteSequenceAt(bytes, i, c);
    if (length != 0) {
      i += length;
      continue;
    }
    if (startsCutSequence(bytes, i)) {
      // Cut by the end of the piece: left for the next one to see whole. Cut by the end of
      // the file (a file cut inside its last character): its bytes are read as stray ones,
      // and the file stays UTF-8.
      if (!last) return i;
      return size;
    }
    // One stray byte decides: what follows cannot change it.
    stray_ = true;
    return size;
  }
  return size;
}

namespace {

// The combining marks, U+0300 to U+033F, that Latin letters decompose into: accents, tilde,
// macron, breve, dot and ring above, diaereses, caron, double grave, inverted breve, horn, dot
// and diaeresis below, ring below, comma below, cedilla, ogonek, circumflex, breve, tilde and
// macron below. The other marks are what a Windows-1252 "Ì" or "Í" before a sign make.
constexpr std::uint64_t combiningMarksOfLatinLetters() {
  constexpr int kMarks[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                            0x0C, 0x0F, 0x11, 0x1B, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D,
                            0x2E, 0x30, 0x31};
  std::uint64_t bits = 0;
  for (int mark : kMarks) bits |= std::uint64_t{1} << mark;
  return bits;
}
constexpr std::uint64_t kCombiningMarksOfLatinLetters = combiningMarksOfLatinLetters();

// The Latin letters and signs, and the text that UTF-8 beside Latin letters holds: Latin-1 from
// the no-break space, Latin Extended-A and the first part of -B, the Pinyin vowels with caron,
// the Romanian letters with comma below, the combining marks above, the Greek letters (formulas
// write "Xβ", "σ²", "5Ω"), Latin Extended Additional, general punctuation through the arrows and
// miscellaneous symbols (dashes, quotes, "…", "€", "™"), the Latin ligatures, the zero-width
// no-break space and the replacement character. Most chance pairs of Windows-1252 capitals and
// signs decode elsewhere: "Ç" and "È" before a sign mostly to the rest of Latin Extended-B, "Ì"
// and "Í" to the other marks and the Greek signs before the letters ("SÍ»" is CD BB, U+037B),
// "Ï" before most signs to the Greek symbols and Coptic letters after them ("VEÏ»", U+03FB).
bool isLatinLetterOrSign(char32_t c) {
  if (c < 0x1C0) return c >= 0xA0;
  if (c < 0x400) {
    if (c >= 0x370) return c >= 0x386 && c <= 0x3CE;
    if (c >= 0x300) return c < 0x340 && ((kCombiningMarksOfLatinLetters >> (c - 0x300)) & 1u);
    return (c >= 0x1CD && c <= 0x1DC) || (c >= 0x218 && c <= 0x21B);
  }
  return (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x2000 && c <= 0x2BFF) ||
         (c >= 0xFB00 && c <= 0xFB4F) || c == 0xFEFF || c == 0xFFFD;
}

// The four-byte characters that text holds: the symbols, emoji and signs of U+1D000 to U+1FBFF
// and the ideographs of U+20000 to U+2FA1F and U+30000 to U+323AF. The rest of the four-byte
// code points are old scripts, unassigned planes and private use, which Windows-1252 "ð" to "ô"
// before three signs ("llegó…”»" is F3 85 94 BB, U+C553B) make far more often.
bool isFourByteText(char32_t c) {
  return (c >= 0x1D000 && c <= 0x1FBFF) || (c >= 0x20000 && c <= 0x2FA1F) ||
         (c >= 0x30000 && c <= 0x323AF);
}

// What the byte before a sequence is, as far as a chance sequence is told by it.
enum class ByteBefore : unsigned char { kOther, kLetter, kDigit, kStray };

ByteBefore classOfAscii(char byte) {
  const auto lower = static_cast<unsigned char>(byte | 0x20);
  if (lower >= 'a' && lower <= 'z') return ByteBefore::kLetter;
  if (byte >= '0' && byte <= '9') return ByteBefore::kDigit;
  return ByteBefore::kOther;
}

// True when a valid multi-byte sequence outside the Latin letters and signs starts at `i`, one
// that is read as its UTF-8 character of another script: a four-byte one only where it is text.
bool startsForeignSequence(std::string_view bytes, std::size_t i) {
  if (i >= bytes.size() || static_cast<unsigned char>(bytes[i]) < 0x80) return false;
  char32_t c = 0;
  const std::size_t length = multiByteSequenceAt(bytes, i, c);
  if (length == 4) return isFourByteText(c);
  return length != 0 && !isLatinLetterOrSign(c);
}

// The bytes of a multi-byte sequence (all from 0x80 on) read as Windows-1252, appended at once.
void appendWindows1252(std::string& out, std::string_view bytes) {
  char text[12];
  std::size_t length = 0;
  for (char b : bytes) {
    const Utf8OfByte& u = kUtf8OfHighBytes.of[static_cast<unsigned char>(b) - 0x80];
    for (unsigned k = 0; k < u.length; ++k) text[length++] = u.bytes[k];
  }
  out.append(text, length);
}

// Each sequence on its own (TextEncoding::kMixed), in one pass that keeps the byte before.
void appendMixedText(std::string& out, std::string_view bytes) {
  ByteBefore before = ByteBefore::kOther;
  std::size_t i = 0;
  const std::size_t size = bytes.size();
  while (i < size) {
    const std::size_t plain = skipAscii(bytes, i);
    if (plain != i) {
      out.append(bytes.substr(i, plain - i));
      before = classOfAscii(bytes[plain - 1]);
      i = plain;
      if (i == size) break;
    }
    char32_t c = 0;
    const std::size_t length = multiByteSequenceAt(bytes, i, c);
    if (length == 0) {
      appendHighByte(out, static_cast<unsigned char>(bytes[i]));
      before = ByteBefore::kStray;
      ++i;
      continue;
    }
    // Four bytes are text only in the planes that text uses, whatever stands around them.
    const bool chance =
        length == 4 ? !isFourByteText(c)
                    : !isLatinLetterOrSign(c) &&
                          (c < 0xA0 ||  // a C1 control pair
                           ((before == ByteBefore::kLetter || before == ByteBefore::kStray ||
                             (length == 2 && before == ByteBefore::kDigit)) &&
                            !startsForeignSequence(bytes, i + length)));
    if (chance) {
      appendWindows1252(out, bytes.substr(i, length));
    } else {
      out.append(bytes.substr(i, length));
    }
    // The byte before the next sequence is a continuation byte: neither a letter nor stray.
    before = ByteBefore::kOther;
    i += length;
  }
}

}  // namespace

void appendDecodedText(std::string& out, std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kMixed) {
    appendMixedText(out, bytes);
    return;
  }
  std::size_t i = 0;
  const std::size_t size = bytes.size();
  while (i < size) {
    const std::size_t plain = skipAscii(bytes, i);
    out.append(bytes.substr(i, plain - i));
    i = plain;
    if (i == size) break;
    char32_t c = 0;
    const std::size_t length = multiByteSequenceAt(bytes, i, c);
    if (length != 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      appendHighByte(out, static_cast<unsigned char>(bytes[i]));
      ++i;
    }
  }
}

std::string decodeTextFile(std::string_view bytes) {
  TextEncodingGuess guess;
  guess.add(bytes, true);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string text;
  text.reserve(bytes.size());
  appendDecodedText(text, bytes, guess.decide());
  return text;
}

void copyIntoField(std::string_view text, char* field, std::size_t fieldSize) {
  if (fieldSize == 0) return;
  std::size_t length = text.size();
  if (length > fieldSize - 1) {
    length = fieldSize - 1;
    // Step back over continuation bytes so that no character is split.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string_view fieldText(const char* field, std::size_t fieldSize) {
  const void* end = std::memchr(field, '\0', fieldSize);
  return {field, end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field)
                                : fieldSize};
}

}  // namespace tarsil::workfile
