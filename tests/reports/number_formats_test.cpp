#include "reports/number_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
        FitCase{"NegativeDecimalsCut", -12345.6789, 4, 10, "-12345.67"},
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

}  // namespace
}  // namespace tarsil
