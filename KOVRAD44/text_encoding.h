// Text fields of work files: single-byte Windows-1252 in the file, UTF-8 inside the program.
// Also the encoding of the user's text files (statement files, ASCII data), decided per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarsil::workfile {

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves unassigned become the
// C1 controls of the same number, so that they survive a read and a write.
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252. A character the code page lacks, or a byte that is not valid
// UTF-8, becomes "?".
std::string utf8ToWindows1252(std::string_view text);

// Copies `text` into a NUL-ended field of `fieldSize` bytes. A text too long for the field
// is cut at the last whole UTF-8 character that fits.
void copyIntoField(std::string_view text, char* field, std::size_t fieldSize);

// The text of a field that may lack its terminator: at most fieldSize bytes.
std::string_view fieldText(const char* field, std::size_t fieldSize);

// The length of the valid UTF-8 sequence at the start of `bytes` (1 for an ASCII byte), or 0
// when there is none: a lead byte, its continuation bytes, and no overlong form, surrogate or
// code point past U+10FFFF.
std::size_t validUtf8Length(std::string_view bytes);

// How a text file's bytes are read. kUtf8: each valid UTF-8 sequence is its character and any
// other byte is taken as Windows-1252. kWindows1252: every byte is a Windows-1252 character.
enum class TextEncoding { kUtf8, kWindows1252 };

// Decides a text file's encoding from all of its bytes, given in pieces as they are read, so
// that nothing need be kept. A file that is valid UTF-8 (plain ASCII among them), or that
// begins with the UTF-8 byte-order mark, is UTF-8. A stray byte is certain evidence against
// UTF-8: no UTF-8 writer makes one. Beside stray bytes, each valid multi-byte sequence is
// weighed by what it decodes to, as the letters of Windows-1252 text make such sequences by
// chance:
// - a pair that decodes to a letter or sign of Latin-1 or Latin Extended-A (U+00A0 to
//   U+017F): for UTF-8;
// - a pair that decodes anywhere else: against right after an ASCII capital, where a
//   Windows-1252 capital and a sign make it ("É®" is C9 AE, "Ú–" is DA 96); for elsewhere,
//   a letter of another script beside Latin text (Greek, Cyrillic, Romanian);
// - a pair that decodes to a C1 control ("Â" before a Windows-1252 sign): nothing;
// - three bytes that decode to Latin Extended Additional, punctuation, symbols and arrows
//   (U+1E00 to U+1EFF, U+2000 to U+2BFF: dashes, quotes, the euro sign), the Latin
//   ligatures (U+FB00 to U+FB4F) or U+FEFF: for; any other three bytes against, as a small
//   accented letter and two signs make them ("í…»" is ED 85 BB);
// - four bytes: for.
// A file with stray bytes is UTF-8 (each stray byte then read as Windows-1252) when the
// sequences for it outnumber those against; otherwise it is Windows-1252 whole.
class TextEncodingGuess {
 public:
  // Weighs the sequences of `bytes`, the file's next piece, and returns how many bytes it
  // took: a sequence cut by the end of the piece is left for the next one (at most 3 bytes,
  // to be given again at its start) unless `last`.
  std::size_t add(std::string_view bytes, bool last);
  TextEncoding decide() const;

 private:
  std::uint64_t forUtf8_ = 0;      // sequences UTF-8 text holds
  std::uint64_t againstUtf8_ = 0;  // sequences Windows-1252 text makes by chance
  std::uint64_t stray_ = 0;        // bytes from 0x80 on outside any valid sequence
  bool started_ = false;
  bool byteOrderMark_ = false;
  char previous_ = 0;  // the byte before the next piece
};

// Appends the UTF-8 text of `bytes`, read in `encoding`, to `out`.
void appendDecodedText(std::string& out, std::string_view bytes, TextEncoding encoding);

// The UTF-8 text of a whole text file held in memory, its encoding decided as above; a
// leading byte-order mark is dropped.
std::string decodeTextFile(std::string_view bytes);

}  // namespace tarsil::workfile
