#include "reports/number_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tarsil {
namespace {

TEST(ReportNumber20, DecimalsZeroToSevenElseTen) {
  EXPECT_EQ(formatReportNumber20(0, 2.5), "                   2");  // rounds half to even
  EXPECT_EQ(formatReportNumber20(4, 3.14159265), "              3.1416");
  EXPECT_EQ(formatReportNumber20(7, 1.0 / 3), "           0.3333333");
  EXPECT_EQ(formatReportNumber20(8, 1.0 / 3), "        0.3333333333");
  EXPECT_EQ(formatReportNumber20(-1, 1.0), "        1.0000000000");
  EXPECT_EQ(formatReportNumber20(2, 1e22).size(), 26u);  // wider than 20: written whole
}

TEST(TableAndAxisNumbers, OnlyZeroToSixDecimalsWrite) {
  std::string text = "untouched";
  EXPECT_TRUE(formatNumber15(4, 2.0, text));
  EXPECT_EQ(text, "         2.0000");
  text = "untouched";
  EXPECT_FALSE(formatNumber15(7, 2.0, text));
  EXPECT_EQ(text, "untouched");
  EXPECT_TRUE(formatAxisValue(2, 3.14159265, text));
  EXPECT_EQ(text, "   3.14");
  EXPECT_TRUE(formatAxisValue(0, 12345678.0, text));
  EXPECT_EQ(text, " 12345678");
  text = "untouched";
  EXPECT_FALSE(formatAxisValue(-1, 1.0, text));
  EXPECT_EQ(text, "untouched");
}

// The marks of an axis from `low` in `count` equal steps, as the graphs compute them.
std::vector<double> axisMarks(double low, double step, int count) {
  std::vector<double> marks;
  for (int j = 0; j <= count; ++j) marks.push_back(low + j * step);
  return marks;
}

// The axis numbers of every magnitude, ten marks each, read as a user reads them: each label
// fits the room of the Y margin (12 characters), reads back within a tenth of a step of its
// mark, and no two neighbours look alike. Where the graph's two decimals can do that, the
// fixed form is used; elsewhere the exponent form.
TEST(AxisValues, EveryMagnitudeFitsAndTellsTicksApart) {
  constexpr int kRoom = 12;
  int fixedRows = 0;
  for (int power = -300; power <= 300; power += 1) {
    const double unit = std::pow(10.0, power);
    for (double sign : {1.0, -1.0}) {
      // A series of about 2.8 to 4.2 units and one of 1.0 to 1.6 units: marks a tenth apart.
      for (const auto& [low, high] : {std::pair{2.8, 4.2}, std::pair{1.0, 1.6}}) {
        const double step = (high - low) * unit / 10;
        const std::vector<double> marks = axisMarks(sign * low * unit, sign * step, 10);
        const std::vector<std::string> labels = formatAxisValues(2, marks, kRoom);
        SCOPED_TRACE("1e" + std::to_string(power) + " " + labels.front() + " .. " +
                     labels.back());
        ASSERT_EQ(labels.size(), marks.size());
        const bool exponent = labels.front().find('E') != std::string::npos;
        for (std::size_t j = 0; j < labels.size(); ++j) {
          EXPECT_LE(labels[j].size(), static_cast<std::size_t>(kRoom)) << labels[j];
          EXPECT_EQ(labels[j].find(' '), std::string::npos) << labels[j];
          EXPECT_EQ(labels[j].find('E') != std::string::npos, exponent) << "one form per axis";
          const double read = std::strtod(labels[j].c_str(), nullptr);
          if (exponent) {
            EXPECT_LE(std::fabs(read - marks[j]), step / 10 * 1.0000001) << labels[j];
          }
          if (j > 0) {
            EXPECT_NE(labels[j], labels[j - 1]);
          }
        }
        // Two decimals tell these marks apart from a step of 0.01 up; up to 12 characters fit.
        const bool fixedWorks = step >= 0.06 && std::fabs(marks.back()) < 1e8;
        if (fixedWorks) {
          EXPECT_FALSE(exponent) << "fixed where it works";
          ++fixedRows;
        }
        if (std::fabs(marks.back()) >= 1e10 || step < 0.005) {
          EXPECT_TRUE(exponent);
        }
      }
    }
  }
  EXPECT_GT(fixedRows, 20);
}

// The forms a user meets, written out.
TEST(AxisValues, KnownAxes) {
  const struct {
    const char* name;
    std::vector<double> marks;
    int decimals;
    int room;
    std::vector<std::string> labels;
  } cases[] = {
      {"FixedWhereItFits", {0, 2.5, 5, 7.5, 10}, 2, 12, {"0.00", "2.50", "5.00", "7.50", "10.00"}},
      {"WholeNumbers", {0, 25, 50}, 0, 12, {"0", "25", "50"}},
      // Class bounds of a series from 2.8e14: the fixed form needs 18 characters.
      {"Huge", axisMarks(2.8e14, 0.45e14, 2), 2, 12, {"2.80E+14", "3.25E+14", "3.70E+14"}},
      {"HugeFineSteps", axisMarks(2.8e14, 0.01e14, 2), 2, 12,
       {"2.80E+14", "2.81E+14", "2.82E+14"}},
      {"HugeFinerSteps", axisMarks(2.8e14, 0.014e14, 2), 2, 12,
       {"2.800E+14", "2.814E+14", "2.828E+14"}},
      // All "0.00" in the fixed form.
      {"Tiny", axisMarks(1.2e-13, 0.2e-13, 2), 2, 12, {"1.2E-13", "1.4E-13", "1.6E-13"}},
      // A rounding error away from zero is zero, in either form.
      {"ZeroMark", {-1.0, -1.0 + 0.5, -1.0 + 0.5 + 0.5, 0.5 + 1e-17}, 1, 12,
       {"-1.0", "-0.5", "0.0", "0.5"}},
      {"ZeroInExponent", {-2e-12, 1e-30, 2e-12}, 2, 12, {"-2E-12", "0E+00", "2E-12"}},
      // Two decimals do not tell 0.001 from 0.002.
      {"FineFractions", {0.001, 0.002, 0.003}, 2, 12, {"1E-03", "2E-03", "3E-03"}},
      // A narrow room (an X label under a thin bar) takes the exponent form that fits it.
      {"NarrowRoom", {100000, 200000, 300000}, 2, 6, {"1E+05", "2E+05", "3E+05"}},
      {"Undefined", {1, std::numeric_limits<double>::quiet_NaN(), 3}, 0, 12, {"1", "Indef.", "3"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatAxisValues(c.decimals, c.marks, c.room), c.labels) << c.name;
  }
}

struct FitCase {
  const char* name;
  double value;
  int decimals;
  int size;
  const char* expected;
};

class FitReportNumberTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitReportNumberTest, Fits) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fitReportNumber(c.value, c.decimals, c.size), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FitReportNumberTest,
    ::testing::Values(
        FitCase{"RightAligned", 0.5, 4, 10, "   0.5000"},  // right-aligned in size - 1
        FitCase{"Count", 2.0, 0, 3, " 2"},
        FitCase{"DecimalsCut", -123456.5, 6, 14, "-123456.50000"},  // integer kept
        FitCase{"NegativeDecimalsRounded", -12345.6789, 4, 10, "-12345.68"},
        FitCase{"IntegerFillsTheField", 123456789.25, 4, 10, "123456789"},
        FitCase{"CountWidens", 120, 0, 3, "120"},
        FitCase{"FourDigitCount", 1000, 0, 4, "1000"},
        FitCase{"NegativeCount", -5, 0, 3, "-5"},
        FitCase{"Exponent", 1234567890.5, 4, 10, "1.235E+09"},  // others switch to an exponent
        FitCase{"NegativeExponent", -1234567890.5, 4, 10, "-1.23E+09"},
        FitCase{"ShortestExponent", 1234567.0, 4, 7, " 1E+06"},
        FitCase{"NegativeFraction", -0.123, 2, 6, "-0.12"},
        FitCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 4, 10, "   Indef."},
        FitCase{"Infinity", std::numeric_limits<double>::infinity(), 4, 7, "Indef."},
        FitCase{"NaNCount", std::numeric_limits<double>::quiet_NaN(), 0, 3, "Indef."}),
    [](const auto& info) { return std::string(info.param.name); });

// printf of one double, the reference the fixed forms are held to.
std::string printed(const char* format, int decimals, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, decimals, value);
  return text;
}

// A nonzero number whose fixed digits would all be zero is written in the exponent form that
// fits its field, sign kept; the boundary is the field's last decimal (at 6 decimals 4e-7
// reads 0.000000, 6e-7 reads 0.000001); an exact zero, signed or not, stays as it was.
// Expected texts: printf("%.*E") with the most mantissa digits that fit the field.
INSTANTIATE_TEST_SUITE_P(
    TinyNumbers, FitReportNumberTest,
    ::testing::Values(
        FitCase{"Coefficient", 3.948e-9, 6, 14, "3.9480000E-09"},
        FitCase{"NegativeCoefficient", -3.948e-9, 6, 14, "-3.948000E-09"},
        FitCase{"StatisticOf1e300", 1e-300, 4, 10, "1.00E-300"},
        FitCase{"NegativeStatisticOf1e300", -1e-300, 4, 10, "-1.0E-300"},
        FitCase{"NarrowField", 1e-20, 4, 7, " 1E-20"},
        FitCase{"ProbabilityOf1e5", 1e-5, 4, 10, "1.000E-05"},
        FitCase{"CoefficientOf1e5Shows", 1e-5, 6, 14, "     0.000010"},
        FitCase{"BelowSixDecimals", 4e-7, 6, 14, "4.0000000E-07"},
        FitCase{"NegativeBelowSixDecimals", -4e-7, 6, 14, "-4.000000E-07"},
        FitCase{"AboveSixDecimals", 6e-7, 6, 14, "     0.000001"},
        FitCase{"BelowFourDecimals", 4.9e-5, 4, 10, "4.900E-05"},
        FitCase{"AboveFourDecimals", 5.1e-5, 4, 10, "   0.0001"},
        FitCase{"TRatio", 0.004, 2, 8, "4.0E-03"},
        FitCase{"ExactZero", 0.0, 6, 14, "     0.000000"},
        FitCase{"NegativeZero", -0.0, 6, 14, "    -0.000000"},
        FitCase{"ZeroCount", 0.0, 0, 3, " 0"},
        FitCase{"SmallestNormal", 2.2250738585072014e-308, 4, 10, "2.23E-308"},
        FitCase{"Denormal", 5e-324, 6, 14, "4.940656E-324"},
        FitCase{"NegativeDenormalWidens", -5e-324, 4, 7, "-5E-324"},
        FitCase{"TenDecimalsCutToTheField", 1e-11, 10, 7, " 1E-11"}),
    [](const auto& info) { return std::string(info.param.name); });

// Table columns: the same rule after a blank, so the row keeps its columns.
TEST(TableNumbers, ANonzeroNumberNeverReadsAsZero) {
  const struct {
    int decimals;
    double value;
    const char* expected;
  } cases[] = {
      {2, 0.004, " 4.00000000E-03"},       {2, -0.004, " -4.0000000E-03"},
      {6, 4e-7, " 4.00000000E-07"},        {6, 6e-7, "       0.000001"},
      {6, 3.948e-9, " 3.94800000E-09"},    {0, 0.4, " 4.00000000E-01"},
      {6, 1e-300, " 1.0000000E-300"},      {6, 5e-324, " 4.9406565E-324"},
      {6, 0.0, "       0.000000"},         {6, -0.0, "      -0.000000"},
      {2, 0.0049, " 4.90000000E-03"},      {2, 0.0051, "           0.01"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitTableNumber(c.decimals, c.value, 15), c.expected) << c.value;
}

// Every power of ten from 1e-300 to 1e-5, both signs, in every report field and table column:
// the text fits its field (a blank before it in a table), keeps the sign, shows a nonzero
// digit and reads back within the rounding of its last digit.
TEST(TinyNumbers, EveryPowerFromE300ToE5ReadsBackInEveryField) {
  const struct {
    int decimals;
    int size;
  } fields[] = {{6, 14}, {4, 10}, {4, 11}, {4, 12}, {4, 7}, {2, 8}, {3, 11}};
  for (int power = -300; power <= -5; ++power) {
    for (double sign : {1.0, -1.0}) {
      const double value = sign * 1.2345678901234 * std::pow(10.0, power);
      SCOPED_TRACE(printed("%.17g", 0, value));
      auto check = [value](const std::string& text, std::size_t room) {
        const auto first = text.find_first_not_of(' ');
        ASSERT_NE(first, std::string::npos);
        const std::string shown = text.substr(first);
        EXPECT_LE(shown.size(), room) << text;
        EXPECT_EQ(shown.front() == '-', value < 0) << text;
        EXPECT_NE(shown.find_first_of("123456789"), std::string::npos) << text;
        const double back = std::strtod(shown.c_str(), nullptr);
        EXPECT_NEAR(back, value, std::fabs(value) * 0.5) << text;
      };
      for (const auto& f : fields) {
        // A field narrower than the shortest exponent form ("-1E-300") takes that form whole.
        const std::size_t room =
            std::max<std::size_t>(f.size - 1, printed("%.*E", 0, value).size());
        const std::string text = fitReportNumber(value, f.decimals, f.size);
        check(text, room);
        EXPECT_EQ(text.size(), room) << text;
      }
      for (int decimals = 0; decimals <= 6; ++decimals) {
        const std::string text = fitTableNumber(decimals, value, 15);
        EXPECT_EQ(text.size(), 15u) << text;
        EXPECT_EQ(text.front(), ' ') << text;
        check(text, 14);
      }
    }
  }
}

// Fields narrower than the four-decimal text: the number is rounded to the last decimal the
// field shows, never cut (the digit after it is 5 to 9 in every row).
INSTANTIATE_TEST_SUITE_P(
    RoundedToTheField, FitReportNumberTest,
    ::testing::Values(
        FitCase{"SixCharacters", 12.40372, 4, 7, "12.404"},
        FitCase{"SixCharactersCrossTerms", 29.8416, 4, 7, "29.842"},
        FitCase{"SixCharactersUpToWhole", 99.99961, 4, 7, "100.00"},
        FitCase{"SixCharactersNegative", -1.234567, 4, 7, "-1.235"},
        FitCase{"NineCharacters", 123456.78986, 4, 10, "123456.79"},
        FitCase{"NineCharactersNegative", -1234567.85, 4, 10, " -1234568"},
        FitCase{"NineCharactersCarry", 999999999.6, 4, 10, "1.000E+09"},
        FitCase{"ThirteenCharacters", 12345678.1234567, 6, 14, "12345678.1235"},
        FitCase{"SevenCharactersTwoDecimals", -123456.7, 2, 8, "-123457"},
        FitCase{"ElevenCharacters", 1234567.123856, 4, 12, "1234567.124"}),
    [](const auto& info) { return std::string(info.param.name); });

// The field rule of fitReportNumber written out over printf's "%20.*f", "%.*f" and "%.*E".
// A nonzero value whose fixed text has no digit but zeros takes the exponent form.
std::string fittedByPrintf(double value, int decimals, int size) {
  const int width = size - 1;
  auto padded = [width](const std::string& text) {
    return static_cast<int>(text.size()) < width
               ? std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text
               : text;
  };
  auto exponent = [&] {
    std::string text;
    for (int digits = 12; digits >= 0; --digits) {
      text = printed("%.*E", digits, value);
      if (static_cast<int>(text.size()) <= width) break;
    }
    return padded(text);
  };
  auto readsZero = [value](const std::string& text) {
    return value != 0 && text.find_first_of("123456789") == std::string::npos;
  };
  if (!std::isfinite(value)) return padded("Indef.");
  std::string text = printed("%20.*f", decimals < 0 || decimals > 7 ? 10 : decimals, value);
  text.erase(0, text.find_first_not_of(' '));
  if (readsZero(text)) return exponent();
  if (static_cast<int>(text.size()) < size) return padded(text);
  const auto point = text.find('.');
  const int integerLength = point == std::string::npos ? static_cast<int>(text.size())
                                                       : static_cast<int>(point);
  for (int d = decimals < 0 || decimals > 7 ? 10 : decimals; d >= 0 && integerLength <= width;
       --d) {
    const std::string fewer = printed("%.*f", d, value);
    if (static_cast<int>(fewer.size()) <= width)
      return readsZero(fewer) ? exponent() : padded(fewer);
  }
  if (decimals == 0) return text;
  return exponent();
}

// Values whose digits are hard to get right: exact ties at every decimal count (ties go to
// the even digit), the neighbours of ties, signed zeros, the extremes of the doubles, long
// integers, and values that round up across a power of ten.
std::vector<double> hardValues() {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                1.5,
                                2.5,
                                -2.5,
                                0.125,
                                0.375,
                                -0.625,
                                1.0 / 3,
                                2.675,
                                1.0005,
                                0.05,
                                9.99995,
                                99.999999,
                                -0.00004999,
                                123456789.25,
                                4503599627370495.5,
                                9007199254740993.0,
                                1e15 + 0.3,
                                1e22,
                                1e23,
                                -1.7976931348623157e308,
                                1.7976931348623157e308,
                                2.2250738585072014e-308,
                                5e-324,
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::infinity()};
  for (int power = 1; power <= 10; ++power) {
    const double tie = std::ldexp(3.0, -power);  // 1.5, 0.75, 0.375, ... exact ties
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1.0));
    values.push_back(-tie - 7);
  }
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 600; ++i) {
    const uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);  // every exponent, NaNs included
    const double mantissa = static_cast<double>(random() >> 11);
    values.push_back(std::ldexp(mantissa, -static_cast<int>(random() % 90)) *
                     (random() % 2 == 0 ? 1 : -1));
    values.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) /
                     static_cast<double>(1 << (random() % 13)));
  }
  return values;
}

TEST(FixedForms, EveryWidthAndDecimalsWriteAsPrintfDoes) {
  for (double value : hardValues()) {
    for (int decimals = -1; decimals <= 11; ++decimals) {
      SCOPED_TRACE(printed("%.17g", 0, value) + " decimals " + std::to_string(decimals));
      const int shown = decimals < 0 || decimals > 7 ? 10 : decimals;
      ASSERT_EQ(formatReportNumber20(decimals, value), printed("%20.*f", shown, value));
      std::string text = "untouched";
      if (decimals >= 0 && decimals <= 6) {
        ASSERT_TRUE(formatNumber15(decimals, value, text));
        ASSERT_EQ(text, printed("%15.*f", decimals, value));
        ASSERT_TRUE(formatAxisValue(decimals, value, text));
        ASSERT_EQ(text, printed(" %6.*f", decimals, value));
      }
      for (int size : {3, 4, 7, 10, 14, 15}) {
        ASSERT_EQ(fitReportNumber(value, decimals, size), fittedByPrintf(value, decimals, size))
            << "size " << size;
      }
    }
  }
}

}  // namespace
}  // namespace tarsil
