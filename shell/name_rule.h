// The one name rule for series, matrices and scalars.
#pragma once

#include <string>
#include <string_view>

namespace tarsil {

// 1 for a letter a..z, A..Z or a blank, else 0.
int isCodeLetter(char c);

// 1 when the word is exactly one of the matrix language's function names.
int isMatrixFunctionName(const char* word);
// 1 when the word is exactly one of the expression language's function names.
int isFunctionName(const char* word);

// Upper-cases, in place, the letters of the work file's 8-bit set in a UTF-8 text: a to z,
// à to þ (not ÷), š, œ, ž and ÿ. Every other character, and bytes that are not UTF-8, stay
// as they are; no character changes its length in bytes, so positions in the text hold.
void upperCaseLetters(std::string& text);

// Checks a name and brings it into its stored form (blank-filled to 12 characters,
// upper-cased) in place. The buffer must hold at least 13 bytes. 1 valid, 0 refused.
int validateName(char* name);

// A typed name, blanks around it dropped and upper-cased, by validateName: its stored form
// without the trailing blanks, or empty when the rule refuses it or nothing was typed.
std::string ruledName(std::string_view typed);

}  // namespace tarsil
