// Number formats by field width.
#include "reports/number_formats.h"

#include <cmath>
#include <cstdio>

#include "reports/report_messages.h"
#include "reports/report_text.h"

namespace tarsil {
namespace {

// printf of one double into a string of whatever length it needs.
std::string printNumber(const char* format, int decimals, double value) {
  const int length = std::snprintf(nullptr, 0, format, decimals, value);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, decimals, value);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The shortest-fitting exponent form of the value in `width` characters, with as many
// mantissa digits as fit; the narrowest form when none fits.
std::string exponentForm(double value, int width) {
  std::string text;
  for (int digits = 12; digits >= 0; --digits) {
    text = printNumber("%.*E", digits, value);
    if (static_cast<int>(text.size()) <= width) return text;
  }
  return text;
}

}  // namespace

std::string formatReportNumber20(int decimals, double value) {
  if (decimals < 0 || decimals > 7) decimals = 10;
  return printNumber("%20.*f", decimals, value);
}

bool formatNumber15(int decimals, double value, std::string& text) {
  if (decimals < 0 || decimals > 6) return false;
  text = printNumber("%15.*f", decimals, value);
  return true;
}

bool formatAxisValue(int decimals, double value, std::string& text) {
  if (decimals < 0 || decimals > 6) return false;
  text = printNumber(" %6.*f", decimals, value);
  return true;
}

std::string undefinedReportField(int size) {
  return padLeft(report_text::kUndefined, size - 1);
}

std::string fitReportNumber(double value, int decimals, int size) {
  if (!std::isfinite(value)) return undefinedReportField(size);
  const int width = size - 1;
  const std::string text = trimmedText(formatReportNumber20(decimals, value));
  const int length = static_cast<int>(text.size());
  if (length < size) return padLeft(text, width);
  const auto point = text.find('.');
  const int integerLength = point == std::string::npos ? length : static_cast<int>(point);
  if (integerLength <= width) return text.substr(0, static_cast<std::size_t>(width));
  if (decimals == 0) return text;  // a count widens its field
  return padLeft(exponentForm(value, width), width);
}

}  // namespace tarsil
