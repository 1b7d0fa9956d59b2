// The typed range of dated data: what is accepted, what is refused and with which message,
// and what the remembered range texts keep.
#include <gtest/gtest.h>

#include "shell/setup/range_validation.h"
#include "shell/setup/text_fields.h"

namespace tarsil::testing {
namespace {

struct RangeCase {
  const char* name;
  RangeKind kind;
  const char* start;
  const char* end;
  const char* message;  // "" when accepted
  // The remembered texts afterwards: start year, start sub-period, end year, end sub-period.
  const char* startYear;
  const char* startSub;
  const char* endYear;
  const char* endSub;
};

class RangeValidation : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeValidation, AcceptsOrRefusesWithItsMessage) {
  const RangeCase& c = GetParam();
  RangeMemory memory{};
  const RangeCheck check = validateRange(memory, c.kind, c.start, c.end);
  EXPECT_EQ(check.accepted, std::string(c.message).empty());
  EXPECT_EQ(std::string(check.message), c.message);
  EXPECT_STREQ(memory.rangeStartYear, c.startYear);
  EXPECT_STREQ(memory.rangeEndYear, c.endYear);
  const bool monthly = c.kind == RangeKind::kMonthly;
  if (c.kind != RangeKind::kAnnual) {
    EXPECT_STREQ(monthly ? memory.rangeStartMonth : memory.rangeStartQuarter, c.startSub);
    EXPECT_STREQ(monthly ? memory.rangeEndMonth : memory.rangeEndQuarter, c.endSub);
  }
}

constexpr RangeKind A = RangeKind::kAnnual;
constexpr RangeKind Q = RangeKind::kQuarterly;
constexpr RangeKind M = RangeKind::kMonthly;

INSTANTIATE_TEST_SUITE_P(
    Annual, RangeValidation,
    ::testing::Values(
        RangeCase{"BothBlank", A, "", "", "", "    ", "", "    ", ""},
        RangeCase{"Typed", A, "1995", "2005", "", "1995", "", "2005", ""},
        RangeCase{"LeadingBlanks", A, "  1995", " 2005 ", "", "1995", "", "2005", ""},
        RangeCase{"StartBelow1900", A, "1850", "", "Año mínimo no válido", "1850", "", "    ", ""},
        RangeCase{"EndBeforeStart", A, "2005", "1995", "Rango de años no válidos", "2005", "",
                  "1995", ""},
        RangeCase{"EndBelow1900", A, "", "1850", "Año máximo no válido", "    ", "", "1850", ""},
        RangeCase{"Span4001", A, "1900", "5900", "Año máximo excesivamente grande", "1900", "",
                  "5900", ""},
        RangeCase{"Span4000", A, "1900", "5899", "", "1900", "", "5899", ""},
        RangeCase{"BlankStartEnd1950", A, "", "1950", "", "    ", "", "1950", ""},
        // Each year is cut to 4 characters and read by its leading number.
        RangeCase{"EndTooLong", A, "1995", "20055", "", "1995", "", "2005", ""},
        RangeCase{"TrailingLetter", A, "2001x", "2005", "", "2001", "", "2005", ""},
        RangeCase{"StartNotANumberCountsAs0", A, "abcd", "", "", "abcd", "", "    ", ""},
        RangeCase{"StartWithBlankInside", A, "19 5", "", "Año mínimo no válido", "19 5", "", "    ",
                  ""},
        RangeCase{"EndNegative", A, "1995", "-2000", "Año máximo no válido", "1995", "", "-200",
                  ""},
        RangeCase{"StartLeadingDigitsTooSmall", A, "18x9", "1990", "Año mínimo no válido", "18x9",
                  "", "1990", ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Quarterly, RangeValidation,
    ::testing::Values(
        RangeCase{"AllBlank", Q, "", "", "", "    ", " ", "    ", " "},
        RangeCase{"Typed", Q, "1995.3", "2000.2", "", "1995", "3", "2000", "2"},
        RangeCase{"WithoutQuarters", Q, "1995", "2000", "", "1995", "1", "2000", "4"},
        RangeCase{"BlankStartCountsAsYear0", Q, "", "2005.4", "Año máximo excesivamente grande",
                  "    ", " ", "2005", "4"},
        RangeCase{"StartQuarter5", Q, "1995.5", "2000", "Trimestre mínimo no válido", "1995", "5",
                  "2000", " "},
        RangeCase{"EndQuarter5", Q, "1995", "2000.5", "Trimestre máximo no válido", "1995", " ",
                  "2000", "5"},
        RangeCase{"QuarterCutToOneCharacter", Q, "1995.12", "2000", "", "1995", "1", "2000", "4"},
        RangeCase{"QuarterNotANumberCountsAs0", Q, "1995", "2000.x", "", "1995", "1", "2000", "4"},
        RangeCase{"YearCutToFourCharacters", Q, "19955.1", "2000", "", "1995", "1", "2000", "4"},
        RangeCase{"NegativeQuarter", Q, "1995.-", "2000", "", "1995", "1", "2000", "4"},
        RangeCase{"Span", Q, "1000.1", "2000", "Año mínimo no válido", "1000", "1", "2000", " "},
        RangeCase{"SpanOver4000", Q, "1990", "2990.1", "Año máximo excesivamente grande", "1990",
                  " ", "2990", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Monthly, RangeValidation,
    ::testing::Values(
        RangeCase{"SingleDigitMonth", M, "1995.3", "1996", "", "1995", "03", "1996", "12"},
        RangeCase{"AllBlank", M, "", "", "", "    ", "  ", "    ", "  "},
        RangeCase{"Span4008", M, "1995", "2328", "Año máximo excesivamente grande", "1995", "  ",
                  "2328", "  "},
        RangeCase{"Span3996", M, "1995.12", "2327.01", "", "1995", "12", "2327", "01"},
        RangeCase{"StartMonth13", M, "1995.13", "2000", "Mes mínimo no válido", "1995", "13",
                  "2000", "  "},
        RangeCase{"EndMonth13", M, "1995", "2000.13", "Mes máximo no válido", "1995", "  ", "2000",
                  "13"},
        RangeCase{"MonthCutToTwoCharacters", M, "1995.123", "2000", "", "1995", "12", "2000", "12"},
        RangeCase{"MonthWithTrailingLetter", M, "1995.1x", "2000.2x", "", "1995", "1x", "2000",
                  "2x"},
        RangeCase{"BlankStartCountsAsYear0", M, "   ", "1996.1", "Año máximo excesivamente grande",
                  "    ", "  ", "1996", "01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeText, ComposedFromTheRememberedTexts) {
  RangeMemory memory{};
  SeriesStore store{};
  ASSERT_TRUE(validateRange(memory, RangeKind::kMonthly, "1995.3", "2005.12").accepted);
  store.dataType = kMonthly;
  composeRangeText(store, memory);
  EXPECT_EQ(std::string(store.rangeText), "1995#03#2005#12" + std::string(14, ' '));

  ASSERT_TRUE(validateRange(memory, RangeKind::kQuarterly, "1995", "2005.4").accepted);
  store.dataType = kQuarterly;
  composeRangeText(store, memory);
  EXPECT_EQ(std::string(store.rangeText).substr(0, 14), "1995#1#2005#4 ");

  ASSERT_TRUE(validateRange(memory, RangeKind::kAnnual, "", "").accepted);
  store.dataType = kAnnual;
  composeRangeText(store, memory);
  EXPECT_EQ(std::string(store.rangeText), "    #    " + std::string(20, ' '));

  store.dataType = kUndated;
  store.observationCount = 4000;
  composeRangeText(store, memory);
  EXPECT_EQ(std::string(store.rangeText), " 1 # 4000" + std::string(20, ' '));
}

TEST(TypedNumbers, DecimalReadingStopsAtTheFirstNonDigit) {
  EXPECT_EQ(readDecimal("  1995#"), 1995);
  EXPECT_EQ(readDecimal(""), 0);
  EXPECT_EQ(readDecimal("x12"), 0);
  EXPECT_EQ(readDecimal("99999999999999999999"), 999999999);  // saturates, never overflows
  EXPECT_DOUBLE_EQ(readPeriodValue(" 1995.02 "), 1995.02);
  EXPECT_DOUBLE_EQ(readPeriodValue("1995.3-2"), 1995.3);
  EXPECT_EQ(readPeriodValue("abc"), 0.0);
  // The C library's reading of a typed number, written out for each text.
  const std::pair<const char*, int> signedCases[] = {
      {" -200", -200}, {"+12", 12}, {"12ab", 12}, {"-", 0}, {"- 5", 0}, {"+-5", 0}, {"", 0}};
  for (const auto& [typed, value] : signedCases)
    EXPECT_EQ(readSignedDecimal(typed), value) << typed;
}

}  // namespace
}  // namespace tarsil::testing
