// Fixed-width text helpers. Every size counts the terminator.
#pragma once

namespace tarsil {

// Appends blanks until the text has size-1 characters and ends it there (cuts longer text).
void padWithBlanks(char* text, int size);
// mode 1: trailing blanks removed; 2: leading and trailing; 3: moved left over its
// leading blanks, keeping its length.
void trimBlanks(const char* source, char* destination, int mode);
// Places the text, without its surrounding blanks, in a blank field of size-1 characters:
// mode 1 right-aligned, 2 centred, 3 left-aligned.
void alignInField(const char* source, char* destination, int size, int mode);
// 1 when every character of the text equals c, else 0.
int isAllChar(const char* text, char c);
// Writes size-1 copies of c and the terminator.
void fillChars(char* buffer, char c, int size);
// Copies characters first..last inclusive (fewer when the source ends earlier) and terminates.
void copySubstring(const char* source, char* destination, int first, int last);

}  // namespace tarsil
