// Text fields of work files: single-byte Windows-1252 in the file, UTF-8 inside the program.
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

}  // namespace tarsil::workfile
