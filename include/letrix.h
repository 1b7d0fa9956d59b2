// Fixed-width text helpers. Every size counts the terminator, so a buffer of `size` bytes
// holds at most size-1 characters. A "blank" is the space character.
//
// Bad input is refused without writing anything: a null pointer, a size below 1, an index
// below 0 or a last index before the first. Source and destination may be the same buffer.
#pragma once

namespace tarsil {

// Appends blanks until the text has size-1 characters and ends it there (cuts longer text).
// Reads at most size-1 characters of the text, so it need not be terminated within the buffer.
void padWithBlanks(char* text, int size);
// mode 1: trailing blanks removed; 2: leading and trailing; 3: moved left over its
// leading blanks, keeping its length (blanks fill the end). Any other mode copies unchanged.
// The destination must hold as many bytes as the source, terminator included.
void trimBlanks(const char* source, char* destination, int mode);
// Places the text, without its surrounding blanks, in a blank field of size-1 characters:
// mode 1 right-aligned, 2 centred (an odd blank goes to the right), 3 left-aligned.
// A text longer than the field keeps its first size-1 characters. Any other mode is taken
// as left-aligned.
void alignInField(const char* source, char* destination, int size, int mode);
// 1 when every character of the text equals c (also for the empty text), else 0.
int isAllChar(const char* text, char c);
// Writes size-1 copies of c and the terminator.
void fillChars(char* buffer, char c, int size);
// Copies characters first..last inclusive (fewer when the source ends earlier, none when it
// ends before first) and terminates. The destination must hold last-first+2 bytes.
void copySubstring(const char* source, char* destination, int first, int last);

}  // namespace tarsil
