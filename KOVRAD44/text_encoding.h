// Text fields of work files: single-byte Windows-1252 in the file, UTF-8 inside the program.
// Also the encoding of the user's text files (statement files, ASCII data), decided per file.
#pragma once

#include <cstddef>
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

// How a text file's bytes are read.
// kUtf8 (a file valid as UTF-8 throughout, but perhaps for a last character that the file's
// end cuts, or one that begins with the UTF-8 byte-order mark): each valid UTF-8 sequence is
// its character and any other byte is taken as Windows-1252.
// kMixed (any other file): each sequence is read on its own. A stray byte, one that starts no
// valid UTF-8 sequence, is Windows-1252. A valid multi-byte sequence is its UTF-8 character,
// except the sequences that Windows-1252 letters and signs make by chance, read as Windows-1252
// byte by byte: a pair that decodes to a C1 control ("Â" before a sign), and a pair or a
// three-byte sequence that
// - decodes outside the Latin letters and signs (U+00A0 to U+01BF, U+01CD to U+01DC,
//   U+0218 to U+021B, the combining marks Latin letters decompose into, the Greek letters
//   U+0386 to U+03CE, U+1E00 to U+1EFF, U+2000 to U+2BFF, U+FB00 to U+FB4F, U+FEFF, U+FFFD),
// - stands right after an ASCII letter or a stray byte, or, for a pair, an ASCII digit ("Spaß…"
//   is DF 85 after "a", "«É»" C9 BB after a stray "«", "Sí…»" ED 85 BB after "S", "3×€" D7 80
//   after "3", "SÍ…" CD 85 after "S", "«SÍ»" CD BB after "S"),
// - and is not followed by another sequence outside those ranges: another script's text comes
//   in runs ("Sony株式会社"), a chance sequence stands alone.
// A four-byte sequence is UTF-8 where it decodes to the symbols and emoji of U+1D000 to
// U+1FBFF or the ideographs of U+20000 to U+2FA1F and U+30000 to U+323AF, wherever it stands;
// any other is Windows-1252 byte by byte ("llegó…”»" F3 85 94 BB). So a UTF-8 file with a
// pasted "º" keeps every letter, and a Windows-1252 file whose letters meet signs keeps them
// too.
enum class TextEncoding { kUtf8, kMixed };

// Decides a text file's encoding from its bytes, given in pieces as they are read, so that
// nothing need be kept: kUtf8 for a file valid as UTF-8 throughout (plain ASCII among them),
// one that only its end cuts inside a character, or one that begins with the UTF-8 byte-order
// mark; kMixed once a stray byte is met.
class TextEncodingGuess {
 public:
  // Checks `bytes`, the file's next piece, and returns how many bytes it took: a sequence cut
  // by the end of the piece is left for the next one (at most 3 bytes, to be given again at
  // its start) unless `last`, when the file's end cuts it.
  std::size_t add(std::string_view bytes, bool last);
  // True once the bytes given decide the encoding, whatever follows them.
  bool settled() const { return byteOrderMark_ || stray_; }
  TextEncoding decide() const {
    return stray_ && !byteOrderMark_ ? TextEncoding::kMixed : TextEncoding::kUtf8;
  }

 private:
  bool started_ = false;
  bool byteOrderMark_ = false;
  bool stray_ = false;  // a byte from 0x80 on outside any valid sequence
};

// Appends the UTF-8 text of `bytes`, read in `encoding`, to `out`. `bytes` is a whole text or
// a whole line: its first sequence stands after no letter and its last is followed by nothing.
void appendDecodedText(std::string& out, std::string_view bytes, TextEncoding encoding);

// The UTF-8 text of a whole text file held in memory, its encoding decided as above; a
// leading byte-order mark is dropped.
std::string decodeTextFile(std::string_view bytes);

}  // namespace tarsil::workfile
