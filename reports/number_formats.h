// The number formats of reports, tables, listings and graph axes, one family per width.
#pragma once

#include <string>

namespace tarsil {

// "%20.0f" … "%20.7f" by `decimals`, "%20.10f" for any other count; the number is written
// whole however wide it is.
std::string formatReportNumber20(int decimals, double value);
// "%15.0f" … "%15.6f" by `decimals`; false (and `text` untouched) for any other count.
bool formatNumber15(int decimals, double value, std::string& text);
// " %6.0f" … " %6.6f" by `decimals`; false (and `text` untouched) for any other count.
bool formatAxisValue(int decimals, double value, std::string& text);

// A report field: the 20-wide text without its blanks, right-aligned in size - 1
// characters, decimals cut to fit. A number never loses integer digits: a count (0
// decimals) widens its field, any other number switches to an exponent form that fits it
// (1.235E+09). A value that is not finite is "Indef.".
std::string fitReportNumber(double value, int decimals, int size);
// "Indef." right-aligned in size - 1 characters (whole when the field is narrower).
std::string undefinedReportField(int size);

}  // namespace tarsil
