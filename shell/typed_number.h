// Reading the number a user typed at the start of a text (a cell, a period label).
#pragma once

#include <string_view>

namespace tarsil {

// The number at the start of typed text: blanks, an optional sign, digits with at most one
// decimal point; reading stops at the first other character; 0 when no number stands there.
double readTypedNumber(std::string_view text);

}  // namespace tarsil
