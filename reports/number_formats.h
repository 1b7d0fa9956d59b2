// The number formats of reports, tables, listings and graph axes, one family per width.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarsil {

// "%20.0f" … "%20.7f" by `decimals`, "%20.10f" for any other count; the number is written
// whole however wide it is.
std::string formatReportNumber20(int decimals, double value);
// A computed number in a message or list box, written as printf's "%<width>.<decimals>f"
// writes it (wider when its integer part needs it); a nonzero number whose digits would all
// be zero takes the exponent form that fits `width` instead (5.07E-07 in 8 characters).
std::string fitBoxNumber(double value, int decimals, int width);
// "%15.0f" … "%15.6f" by `decimals`; false (and `text` untouched) for any other count.
bool formatNumber15(int decimals, double value, std::string& text);
// A number in a table column `width` wide: "%<width>.Nf" by `decimals` (0..6, any other
// count 2) where that fits the column and shows the number (see hidesNonzero); otherwise the
// exponent form that fits it after a blank (" 1.0000000E+300", " 3.9480000E-09"), so that no
// integer digit or sign is lost, the row keeps its columns and a nonzero number never reads 0.
std::string fitTableNumber(int decimals, double value, int width);
// The same number as the next field of a line that holds `before`: when `before` ends in a
// character other than a blank and the fixed form would fill the column, the exponent form
// that fits after a blank, so that a value never touches the label or value before it.
std::string fitTableNumberAfter(std::string_view before, int decimals, double value, int width);
// " %6.0f" … " %6.6f" by `decimals`; false (and `text` untouched) for any other count.
bool formatAxisValue(int decimals, double value, std::string& text);

// How the numbers of one axis are written: fixed with `digits` decimals, or the exponent form
// with `digits` mantissa decimals (2.800E+14, 1.2E-13).
struct AxisValueForm {
  bool exponent = false;
  int digits = 2;
};
// The form for the marks of one axis, in order along it: fixed with the graph's decimals
// (0..6) when every label fits `room` characters and neighbouring marks of different values
// read differently; otherwise the exponent form with the fewest mantissa digits that tells
// neighbours apart and puts each label within a tenth of a step of its value, as long as it
// fits `room` (when none fits, the narrowest form that tells them apart). Values that are not
// finite are left out.
AxisValueForm chooseAxisValueForm(int decimals, std::span<const double> values, int room);
// One axis number in that form, without blanks; "Indef." when it is not finite.
std::string formatAxisValue(const AxisValueForm& form, double value);
// The labels of a run of marks: chooseAxisValueForm, then each value in the form. A value a
// rounding error away from zero, against the marks' spacing, is written as zero.
std::vector<std::string> formatAxisValues(int decimals, std::span<const double> values, int room);

// A report field: the 20-wide text without its blanks, right-aligned in size - 1
// characters. Where it is wider, the value is written again with the decimals the field
// holds, rounded to the last one shown (12.40372 in 6 characters is "12.404"). A number never
// loses integer digits: a count (0 decimals) widens its field, any other number switches to
// an exponent form that fits it (1.235E+09). A nonzero number whose digits would all be zero
// takes the exponent form too (3.948E-09); an exact zero stays 0.0000. A value that is not
// finite is "Indef.".
std::string fitReportNumber(double value, int decimals, int size);
// The fixed form of a finite value in at most `width` characters, with the most decimals up
// to `decimals` that fit, rounded to the last one shown; empty when not even the whole number
// fits (or the value is not finite).
std::string fixedWithin(double value, int decimals, int width);
// The exponent form of `value` with the most mantissa digits (12 at most) that fit `width`
// characters (1.235E+09, -3.95E-09, 5E-324); the narrowest form when none fits.
std::string exponentForm(double value, int width);
// Whether `fixed`, a fixed form of `value`, shows a nonzero value as zero: every digit of it is
// 0 ("0.000000", "-0.00"). Such a number is written in exponent form in every report and
// table. Cheap: only a value of at most 0.5 can round to zeros, and its text is read from the
// end, where a nonzero digit stands unless the value is hidden.
inline bool hidesNonzero(double value, std::string_view fixed) {
  if (!(value <= 0.5 && value >= -0.5) || value == 0.0) return false;
  for (std::size_t i = fixed.size(); i-- > 0;)
    if (fixed[i] >= '1' && fixed[i] <= '9') return false;
  return fixed.find('0') != std::string_view::npos;
}
// "Indef." right-aligned in size - 1 characters (whole when the field is narrower).
std::string undefinedReportField(int size);

}  // namespace tarsil
