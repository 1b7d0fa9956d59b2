// Plain text files of the user (statement files, ASCII data): read whole and decoded, written
// only through a complete temporary file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarsil {

enum class TextFileRead { kRead, kCannotOpen, kNotText };

// Reads the whole file at `path` into `text` as UTF-8: valid UTF-8 is kept, anything else is
// taken as Windows-1252; a leading byte-order mark is dropped and CR LF becomes LF. A missing
// file, a folder, or a failed read gives kCannotOpen and leaves `text` empty. With
// `refuseBinary`, a file that is not text (see isPlainText) gives kNotText, `text` empty.
TextFileRead readTextFile(const std::string& path, std::string& text, bool refuseBinary = false);

// False for bytes that are not a text of lines: UTF-16 or UTF-32 (a byte-order mark of theirs,
// or NUL bytes), or control characters other than tab, line ends and page breaks.
bool isPlainText(std::string_view bytes);

// The lines of a text, without their line ends ("\n", or "\r\n" from another system). A
// last line without a line end is a line; a text ending with a line end has no empty tail.
std::vector<std::string_view> splitLines(std::string_view text);

enum class TextFileWrite { kWritten, kCannotCreate, kWriteFailed };

// Replaces (or creates) the file at `path` by `bytes`: written to a temporary file beside it,
// every write and the close checked, renamed over it at the end. On any failure the old file
// is untouched: kCannotCreate when the temporary file could not be made, else kWriteFailed.
TextFileWrite writeTextFileSafely(const std::string& path, std::string_view bytes);

// The name part of a path, after its last "/" or "\".
std::string_view fileNamePart(std::string_view path);

// The name rule of the text-file commands: false when the file's own name holds "*", "?"
// or "-". A name without any "." gets ".TXT".
bool acceptTextFileName(std::string& path);

}  // namespace tarsil
