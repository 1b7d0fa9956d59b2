// The one comparison of series codes: the save's refusal of a work and both readers' refusal
// of a file hold two codes to be one code by the same rule.
#pragma once

#include <string>
#include <string_view>

namespace tarsil::workfile {

// Whether two series codes are one code: equal without the blanks around them, the letters a
// to z taken as upper case. The stores and the files keep a code blank-filled, and the name
// rule keeps a leading blank, so " GDP", "GDP" and "gdp" are one code.
bool isSameSeriesCode(std::string_view a, std::string_view b);

// A code as that comparison sees it, for naming it: without the blanks around it, the letters
// a to z upper-cased.
std::string comparedSeriesCode(std::string_view code);

}  // namespace tarsil::workfile
