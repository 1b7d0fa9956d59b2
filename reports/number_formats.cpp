// Number formats by field width.
#include "reports/number_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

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

// A finite value's fixed form with `decimals` decimals ("%.*f"), into `digits`; its length, or
// -1 when it does not fit. std::to_chars's fixed form at a given precision is printf's digit for
// digit (both round the exact binary value, ties to even) without printf's format parsing.
int fixedDigits(double value, int decimals, char* digits, std::size_t capacity) {
  // Most values a report shows are mantissa / 2^shift with a short shift: value * 10^decimals
  // is then an exact 128-bit fraction, rounded here to the nearest whole, ties to even, as
  // printf rounds; the whole is written with the decimal point put back.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const int shift = 1075 - biased;
  if (biased != 0 && shift > 0 && shift <= 120 && decimals >= 0 && decimals <= 10) {
    static constexpr uint64_t kPowers[] = {1,         10,         100,        1000,
                                           10000,     100000,     1000000,    10000000,
                                           100000000, 1000000000, 10000000000};
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(mantissa) * kPowers[decimals];  // below 2^87
    unsigned __int128 whole = scaled >> shift;
    const unsigned __int128 rest = scaled - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    if (whole <= std::numeric_limits<uint64_t>::max()) {
      uint64_t number = static_cast<uint64_t>(whole);
      char reversed[48];  // 20 digits, a point and up to 10 zeros before it
      int length = 0;
      for (int i = 0; i < decimals; ++i) {
        reversed[length++] = static_cast<char>('0' + number % 10);
        number /= 10;
      }
      if (decimals > 0) reversed[length++] = '.';
      do {
        reversed[length++] = static_cast<char>('0' + number % 10);
        number /= 10;
      } while (number != 0);
      if ((bits >> 63) != 0) reversed[length++] = '-';  // printf keeps the sign of -0.0000
      if (static_cast<std::size_t>(length) > capacity) return -1;
      for (int i = 0; i < length; ++i) digits[i] = reversed[length - 1 - i];
      return length;
    }
  }
  const auto [end, error] =
      std::to_chars(digits, digits + capacity, value, std::chars_format::fixed, decimals);
  return error == std::errc{} ? static_cast<int>(end - digits) : -1;
}

// Room for any double with up to 10 decimals: DBL_MAX has 309 integer digits.
constexpr std::size_t kFixedCapacity = 352;

// "%<width>.*f" of one double: blanks up to `width`, then the fixed form.
std::string fixedNumber(int width, int decimals, double value, const char* format) {
  char digits[kFixedCapacity];
  const int length =
      std::isfinite(value) ? fixedDigits(value, decimals, digits, sizeof digits) : -1;
  if (length < 0) return printNumber(format, decimals, value);
  std::string text;
  text.reserve(static_cast<std::size_t>(std::max(width, length)));
  if (length < width) text.assign(static_cast<std::size_t>(width - length), ' ');
  text.append(digits, static_cast<std::size_t>(length));
  return text;
}

// printf's "%.*E" of one double into `text`: std::to_chars's scientific form at a given
// precision is printf's "%.*e" digit for digit, without printf's cost; its letters are made
// upper case ("E", "INF", "NAN") as "%E" writes them. The length, or -1.
int exponentDigits(double value, int digits, char* text, std::size_t capacity) {
  const auto [end, error] =
      std::to_chars(text, text + capacity, value, std::chars_format::scientific, digits);
  if (error != std::errc{}) return -1;
  for (char* c = text; c != end; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  return static_cast<int>(end - text);
}

}  // namespace

std::string exponentForm(double value, int width) {
  constexpr int kMostDigits = 12;
  char text[64];  // "%.12E" of any double takes at most 20 characters
  int length = exponentDigits(value, kMostDigits, text, sizeof text);
  if (length < 0) return printNumber("%.*E", kMostDigits, value);  // not reached
  if (length <= width) return std::string(text, static_cast<std::size_t>(length));
  // Each mantissa digit takes one character beside a fixed part (sign, first digit, point,
  // exponent), so the first count that may fit is known. Rounding to fewer digits may carry
  // into the next power of ten: that lengthens the exponent (tried below) or, from E-100 to
  // E-99, shortens it, and then one digit more may fit.
  const std::string_view twelve(text, static_cast<std::size_t>(length));
  const bool mayShorten = twelve.ends_with("E-100");
  const int first = width - (length - kMostDigits) + (mayShorten ? 1 : 0);
  for (int digits = std::clamp(first, 0, kMostDigits - 1); digits >= 0; --digits) {
    length = exponentDigits(value, digits, text, sizeof text);
    if (length <= width) break;
  }
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

std::string formatReportNumber20(int decimals, double value) {
  if (decimals < 0 || decimals > 7) decimals = 10;
  return fixedNumber(20, decimals, value, "%20.*f");
}

std::string fitBoxNumber(double value, int decimals, int width) {
  const std::string text = fixedNumber(width, decimals, value, "%.*f");
  if (hidesNonzero(value, text)) return padLeft(exponentForm(value, width), width);
  return padLeft(text, width);
}

bool formatNumber15(int decimals, double value, std::string& text) {
  if (decimals < 0 || decimals > 6) return false;
  text = fixedNumber(15, decimals, value, "%15.*f");
  return true;
}

std::string fitTableNumber(int decimals, double value, int width) {
  if (decimals < 0 || decimals > 6) decimals = 2;
  // A value that is not finite keeps the fixed conversion's text ("inf", "nan").
  std::string text = fixedNumber(width, decimals, value, "%.*f");
  if (static_cast<int>(text.size()) <= width && !hidesNonzero(value, text))
    return padLeft(text, width);
  return padLeft(exponentForm(value, width - 1), width);
}

std::string fitTableNumberAfter(std::string_view before, int decimals, double value,
                                int width) {
  std::string text = fitTableNumber(decimals, value, width);
  if (before.empty() || before.back() == ' ' || text.empty() || text.front() == ' ') return text;
  return padLeft(exponentForm(value, width - 1), width);
}

bool formatAxisValue(int decimals, double value, std::string& text) {
  if (decimals < 0 || decimals > 6) return false;
  text = " " + fixedNumber(6, decimals, value, "%6.*f");
  return true;
}

namespace {

// The smallest distance between neighbouring finite marks of different values (0: none).
double smallestStep(std::span<const double> values) {
  double step = 0;
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const double d = std::fabs(values[i + 1] - values[i]);
    if (std::isfinite(d) && d > 0 && (step == 0 || d < step)) step = d;
  }
  return step;
}

// Whether every label fits `room`, neighbours of different values read differently and, when
// `tolerance` is positive, every label reads back within it of its value.
bool formWorks(const AxisValueForm& form, std::span<const double> values, int room,
               double tolerance) {
  std::string previous;
  bool havePrevious = false;
  double previousValue = 0;
  for (double v : values) {
    if (!std::isfinite(v)) {
      havePrevious = false;
      continue;
    }
    const std::string text = formatAxisValue(form, v);
    if (static_cast<int>(text.size()) > room) return false;
    if (havePrevious && v != previousValue && text == previous) return false;
    if (tolerance > 0 && !(std::fabs(std::strtod(text.c_str(), nullptr) - v) <= tolerance))
      return false;
    previous = text;
    previousValue = v;
    havePrevious = true;
  }
  return true;
}

}  // namespace

AxisValueForm chooseAxisValueForm(int decimals, std::span<const double> values, int room) {
  const AxisValueForm fixed{false, std::clamp(decimals, 0, 6)};
  if (formWorks(fixed, values, room, 0)) return fixed;
  const double tolerance = smallestStep(values) / 10;
  constexpr int kMostDigits = 12;
  constexpr int kAnyRoom = 1 << 20;
  for (int digits = 0; digits <= kMostDigits; ++digits)
    if (formWorks({true, digits}, values, room, tolerance)) return {true, digits};
  // No form both fits and tells the marks apart: the narrowest that tells them apart, since a
  // label that runs long misleads nobody and two alike do.
  const auto widest = [&](const AxisValueForm& form) {
    std::size_t width = 0;
    for (double v : values)
      if (std::isfinite(v)) width = std::max(width, formatAxisValue(form, v).size());
    return width;
  };
  for (int digits = 0; digits <= kMostDigits; ++digits) {
    if (!formWorks({true, digits}, values, kAnyRoom, tolerance)) continue;
    if (formWorks(fixed, values, kAnyRoom, 0) && widest(fixed) <= widest({true, digits}))
      return fixed;
    return {true, digits};
  }
  return fixed;  // marks of one value, or none: nothing to tell apart
}

std::string formatAxisValue(const AxisValueForm& form, double value) {
  if (!std::isfinite(value)) return std::string(report_text::kUndefined);
  if (form.exponent) return printNumber("%.*E", form.digits, value);
  char digits[kFixedCapacity];
  const int length = fixedDigits(value, std::clamp(form.digits, 0, 10), digits, sizeof digits);
  if (length < 0) return printNumber("%.*f", form.digits, value);
  std::string text(digits, static_cast<std::size_t>(length));
  // A value that rounds to zero reads "0.00", whatever its sign.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::vector<std::string> formatAxisValues(int decimals, std::span<const double> values,
                                          int room) {
  // Marks computed by repeated steps land a rounding error away from zero: written as zero,
  // never as "-0.00" or "-1.4E-17".
  const double nearZero = smallestStep(values) * 1e-9;
  std::vector<double> marks(values.begin(), values.end());
  for (double& v : marks)
    if (std::fabs(v) <= nearZero) v = 0.0;
  const AxisValueForm form = chooseAxisValueForm(decimals, marks, room);
  std::vector<std::string> labels;
  labels.reserve(marks.size());
  for (double v : marks) labels.push_back(formatAxisValue(form, v));
  return labels;
}

std::string undefinedReportField(int size) {
  return padLeft(report_text::kUndefined, size - 1);
}

std::string fitReportNumber(double value, int decimals, int size) {
  if (!std::isfinite(value)) return undefinedReportField(size);
  const int width = size - 1;
  // The 20-wide form without its blanks: the fixed form itself, as a finite value's has none.
  if (decimals < 0 || decimals > 7) decimals = 10;
  char digits[kFixedCapacity];
  const int length = fixedDigits(value, decimals, digits, sizeof digits);
  if (length < 0) return undefinedReportField(size);  // not reached: every double fits
  const std::string_view text(digits, static_cast<std::size_t>(length));
  if (hidesNonzero(value, text)) return padLeft(exponentForm(value, width), width);
  if (length < size) return padLeft(text, width);
  const auto point = text.find('.');
  const int integerLength = point == std::string_view::npos ? length : static_cast<int>(point);
  if (integerLength <= width) {
    // Fewer decimals, rounded again from the value, never the longer text cut.
    std::string fitted = fixedWithin(value, width - integerLength - 1, width);
    if (!fitted.empty() && !hidesNonzero(value, fitted)) return padLeft(fitted, width);
  }
  if (decimals == 0) return std::string(text);  // a count widens its field
  return padLeft(exponentForm(value, width), width);
}

std::string fixedWithin(double value, int decimals, int width) {
  if (!std::isfinite(value) || width <= 0) return {};
  char digits[kFixedCapacity];
  // Dropping a decimal shortens the text by one, or by two with the point, unless rounding
  // carries into a new integer digit; so the first count tried is the most that can fit.
  for (int d = std::clamp(decimals, 0, std::max(0, width - 2)); d >= 0; --d) {
    const int length = fixedDigits(value, d, digits, sizeof digits);
    if (length >= 0 && length <= width) return std::string(digits, static_cast<std::size_t>(length));
    if (length < 0) return {};
  }
  return {};
}

}  // namespace tarsil
