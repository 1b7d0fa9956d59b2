// Reading typed texts and writing fixed text fields for the work set-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarsil {

// The text without the blanks at either end.
std::string_view trimmedText(std::string_view text);
// The text without its leading blanks.
std::string_view withoutLeadingBlanks(std::string_view text);
// A whole number read the standard way: leading blanks skipped, reading stops at the first
// character that is not a digit; nothing gives 0. Values too large saturate at 999999999.
int readDecimal(std::string_view text);
// The decimal value of a typed number, as the C library reads one: leading blanks skipped, an
// optional sign, then digits up to the first character that is not one; nothing gives 0.
// Values too large saturate at +-999999999.
int readSignedDecimal(std::string_view text);
// The leading number of a period text, with its fractional part (1995.1, 1995.02, 7);
// leading blanks skipped, 0 when there is none. Independent of the locale.
double readPeriodValue(std::string_view text);
// True for a non-empty text of the digits 0-9 only.
bool isAllDigits(std::string_view text);
// True for digits with at most one "." among them, and a digit somewhere (1995, 1995.2).
bool isPeriodText(std::string_view text);
// The first `maxChars` characters of a UTF-8 text that fit in `maxBytes` bytes; a character
// is never split.
std::string cutCharacters(std::string_view text, std::size_t maxChars, std::size_t maxBytes);
// The text cut (never inside a character) or padded with blanks to `width` bytes.
std::string fitWithBlanks(std::string_view text, std::size_t width);
// Copies the text into a field of `size` bytes: at most size-1 bytes, always terminated.
void writeField(char* field, std::size_t size, std::string_view text);
// The field's text up to its terminator, never past `size` bytes.
std::string_view fieldText(const char* field, std::size_t size);

}  // namespace tarsil
