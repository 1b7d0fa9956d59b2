// The one comparison of series codes: the save's refusal of a work and both readers' refusal
// of a file hold two codes to be one code by the same rule.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "workspace.h"

namespace tarsil::workfile {

// A series code as the comparison sees it: without the blanks around it, the letters a to z
// upper-cased, blank-filled to the 12 characters of a name field. Two codes are one code when
// their keys are equal; the stores and the files keep a code blank-filled and the name rule
// keeps a leading blank, so " GDP", "GDP" and "gdp" are one code. `code` is a name field's
// text (at most 12 characters).
using SeriesCodeKey = std::array<char, kNameLength>;
SeriesCodeKey seriesCodeKey(std::string_view code);

// A code as that comparison sees it, for naming it: without the blanks around it, the letters
// a to z upper-cased.
std::string comparedSeriesCode(std::string_view code);

}  // namespace tarsil::workfile
