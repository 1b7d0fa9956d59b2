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
// begins with the UTF-8 byte-order mark, is UTF-8. Any other is UTF-8 only when its valid
// multi-byte sequences clearly outnumber its stray bytes: their votes are at least
// kClearMajority per stray byte, a Western letter or sign giving two votes and a character of
// another script one. A Windows-1252 text can hold pairs that are valid UTF-8 ("Ú”" is DA 94),
// but only where an accented capital meets one of a few signs, and such a pair decodes to
// another script; its other accented letters are stray bytes, so it is read as Windows-1252
// whole. "Cádiz" with one stray byte stays UTF-8.
class TextEncodingGuess {
 public:
  static constexpr std::uint64_t kClearMajority = 2;

  // Counts the sequences of `bytes`, the file's next piece, and returns how many bytes it
  // took: a sequence cut by the end of the piece is left for the next one (at most 3 bytes,
  // to be given again at its start) unless `last`.
  std::size_t add(std::string_view bytes, bool last);
  TextEncoding decide() const;

  std::uint64_t sequences() const { return sequences_; }
  std::uint64_t strayBytes() const { return stray_; }

 private:
  std::uint64_t sequences_ = 0;  // valid multi-byte UTF-8 sequences
  std::uint64_t votes_ = 0;      // what they say for UTF-8 (see above)
  std::uint64_t stray_ = 0;      // bytes from 0x80 on outside any valid sequence
  bool started_ = false;
  bool byteOrderMark_ = false;
};

// Appends the UTF-8 text of `bytes`, read in `encoding`, to `out`.
void appendDecodedText(std::string& out, std::string_view bytes, TextEncoding encoding);

// The UTF-8 text of a whole text file held in memory, its encoding decided as above; a
// leading byte-order mark is dropped.
std::string decodeTextFile(std::string_view bytes);

}  // namespace tarsil::workfile
