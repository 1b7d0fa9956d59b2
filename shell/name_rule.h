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

// Checks a name and brings it into its stored form (blank-filled to 12 characters,
// upper-cased) in place. The buffer must hold at least 13 bytes. 1 valid, 0 refused.
int validateName(char* name);

// A typed name, blanks around it dropped and upper-cased, by validateName: its stored form
// without the trailing blanks, or empty when the rule refuses it or nothing was typed.
std::string ruledName(std::string_view typed);

}  // namespace tarsil
