// varini3: the time axis rebuilt after a read.
#include <gtest/gtest.h>

#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

using testing::makeWork;
using testing::setText;

// Cuts trailing blanks by keeping everything up to the last non-blank character. For an all-blank
// or empty text, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is "".
std::string trimmed(const char* text) {
  std::string s = text;
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// One case for varini3: the data type and range text set before the call, the expected observation
// count and rewritten range text, and the trimmed labels of the first and last observations. The
// first and last labels are checked only when the count is above zero.
struct RangeCase {
  const char* name;
  int16_t dataType;
  const char* range;
  int count;
  const char* rangeAfter;
  const char* first;
  const char* last;
};

class PeriodLabels : public ::testing::TestWithParam<RangeCase> {};

// Sets observationCount to 150 before the call, so each case shows whether varini3 replaces the
// count; only the kNoDataType case keeps it.
TEST_P(PeriodLabels, FollowTheRulesOfANewWork) {
  const RangeCase& c = GetParam();
  HeadlessPlatform platform;
  auto work = makeWork();
  SeriesStore& store = work->seriesStore;
  store.dataType = c.dataType;
  store.observationCount = 150;
  setText(store.rangeText, kRangeTextSize, c.range);
  // Puts a non-blank label in the last slot before the call.
  std::strcpy(store.periodLabels[3999], "stale");
  varini3(*work, kNoWindow);
  EXPECT_EQ(store.observationCount, c.count);
  EXPECT_STREQ(store.rangeText, c.rangeAfter);
  if (c.count > 0) {
    EXPECT_EQ(trimmed(store.periodLabels[0]), c.first);
    EXPECT_EQ(trimmed(store.periodLabels[c.count - 1]), c.last);
  }
  // Samples every 997th slot from the first unused one, each of which must hold exactly 29 blanks.
  // For a count of 12 these are slots 12, 1009, 2006 and 3003, and so on while below
  // kMaxObservations.
  for (int t = c.count; t < kMaxObservations; t += 997) {
    EXPECT_EQ(std::string(store.periodLabels[t]), std::string(29, ' ')) << t;
  }
  // A label is 29 characters wide even in the first slot, whatever the case.
  EXPECT_EQ(std::strlen(store.periodLabels[0]), 29u);
  ASSERT_EQ(platform.cursors.size(), 2u);
  EXPECT_EQ(platform.cursors[1], CursorShape::kArrow);
}

// Worked numbers: an annual range starting in 2000 with 4000 observations ends at 2000 + 3999 =
// 5999. A start in 9000 is capped at 9999, giving 1000 observations. 4000 quarters from 1995.3 add
// 999 years and 3 quarters, ending at 2995.2. 4000 months from 2000.01 add 333 years and 3 months,
// ending at 2333.04.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PeriodLabels,
    ::testing::Values(
        RangeCase{"UndatedAlways4000", kUndated, " 1 # 150", 4000, "   1#4000", "   1", "4000"},
        RangeCase{"AnnualBlankStartsIn2000", kAnnual, "", 4000, "2000#5999", "2000", "5999"},
        RangeCase{"AnnualSameYears", kAnnual, "1995#1995", 2, "1995#1996", "1995", "1996"},
        RangeCase{"AnnualLateStartCappedAt9999", kAnnual, "9000#", 1000, "9000#9999", "9000",
                  "9999"},
        RangeCase{"QuarterlyBlank", kQuarterly, "", 4000, "2000.1#2999.4", "2000.1", "2999.4"},
        RangeCase{"QuarterlyFrom1995Q3", kQuarterly, "1995#3#    # ", 4000, "1995.3#2995.2",
                  "1995.3", "2995.2"},
        RangeCase{"QuarterlySameQuarter", kQuarterly, "1995#2#1995#2", 5, "1995.2#1996.2",
                  "1995.2", "1996.2"},
        RangeCase{"QuarterlyNormalisedForm", kQuarterly, "1995.2#1996.1", 4, "1995.2#1996.1",
                  "1995.2", "1996.1"},
        RangeCase{"QuarterlyLateStartCapped", kQuarterly, "9900#1", 400, "9900.1#9999.4",
                  "9900.1", "9999.4"},
        RangeCase{"MonthlyBlank", kMonthly, "", 4000, "2000.01#2333.04", "2000.01", "2333.04"},
        RangeCase{"MonthlyFromJuly", kMonthly, "1995#07", 4000, "1995.07#2328.10", "1995.07",
                  "2328.10"},
        RangeCase{"MonthlyYear", kMonthly, "1995#01#1995#12", 12, "1995.01#1995.12", "1995.01",
                  "1995.12"},
        RangeCase{"NoDataType", kNoDataType, "1990#1991", 150, "1990#1991", "", ""}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// Monthly labels are "yyyy.mm" padded with blanks to the full 29 characters.
TEST(PeriodLabels, MonthlyLabelsKeepTheirTrailingBlankForm) {
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kMonthly;
  setText(work->seriesStore.rangeText, kRangeTextSize, "2001#01#2001#03");
  varini3(*work, kNoWindow);
  EXPECT_EQ(std::string(work->seriesStore.periodLabels[0]), "2001.01" + std::string(22, ' '));
}

// 50 individuals over 100 years would make 5000 observations, so the series stops at 4000. That is
// 80 periods, so the last label is year 1979 (1900 + 79) for individual 50.
TEST(PeriodLabels, ConstantPanelStopsAt4000Observations) {
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kPanel;
  PanelStructure& panel = work->panelStructure;
  resetPanelStructure(panel);
  panel.count = 50;
  panel.periodKind = 1;
  setText(work->seriesStore.rangeText, kRangeTextSize, "1900#1999");
  varini3(*work, kNoWindow);
  EXPECT_EQ(work->seriesStore.observationCount, 4000);
  EXPECT_EQ(trimmed(work->seriesStore.periodLabels[3999]), "1979-50");
  EXPECT_STREQ(work->seriesStore.rangeText, "1900#1999");  // a panel's range is left alone
}

// With observation labels on, each individual's label is copied padded to 12 characters.
// Individuals 51 and 52 have no label slot, so what was stored for them before the call stays.
TEST(PeriodLabels, PanelObservationLabelsNameTheirIndividual) {
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kPanel;
  work->settings.observationLabelsFlag = 1;
  PanelStructure& panel = work->panelStructure;
  resetPanelStructure(panel);
  // Blanks every individual label, so only the two set below carry text.
  for (auto& label : panel.individualLabels) std::strcpy(label, "            ");
  std::strcpy(panel.individualLabels[0], "Uno");
  std::strcpy(panel.individualLabels[1], "Ñandú");
  panel.count = 52;  // individuals above 50 have no label
  panel.periodKind = 1;
  setText(work->seriesStore.rangeText, kRangeTextSize, "1990#1990");
  // What the reader stored: the label of an individual without a label of its own stays.
  std::strcpy(work->seriesStore.observationLabels[50], "Leída");
  std::strcpy(work->seriesStore.observationLabels[51], "Del fichero ");
  varini3(*work, kNoWindow);
  EXPECT_EQ(work->seriesStore.observationCount, 52);
  EXPECT_STREQ(work->seriesStore.observationLabels[0], "Uno         ");
  EXPECT_STREQ(work->seriesStore.observationLabels[1], "Ñandú       ");  // 12 characters
  EXPECT_STREQ(work->seriesStore.observationLabels[50], "Leída");
  EXPECT_STREQ(work->seriesStore.observationLabels[51], "Del fichero ");
}

// The range ends (1995 quarter 1) before it starts (1995 quarter 4). With the largest int as the
// individual count, the result must be zero observations rather than an overflow into a huge
// count.
TEST(PeriodLabels, HugePanelCountsWithAnEmptyRangeEndAtOnce) {
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kPanel;
  PanelStructure& panel = work->panelStructure;
  resetPanelStructure(panel);
  panel.firstConcept = 1;
  panel.count = 2147483647;
  panel.periodKind = 2;
  setText(work->seriesStore.rangeText, kRangeTextSize, "1995#4#1995#1");
  varini3(*work, kNoWindow);
  EXPECT_EQ(work->seriesStore.observationCount, 0);
}

// In variable mode, group 0 claims 99 periods but only 25 period slots exist, so 25 observations
// are made. Each label is the individual, a dash and the ten '7' characters written into its
// period.
TEST(PeriodLabels, VariableListsAreReadWithinTheirCapacity) {
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kPanel;
  PanelStructure& panel = work->panelStructure;
  resetPanelStructure(panel);
  panel.variableMode = 1;
  panel.firstConcept = 1;
  panel.count = 4000;  // a count of the other list: only 50 groups exist
  // Zeroes the individual of every group, leaving group 0 as the only one given a nonzero
  // individual below.
  for (auto& group : panel.individualGroups) group.individual = 0;
  panel.individualGroups[0].individual = 3;
  panel.individualGroups[0].periodCount = 99;  // at most 25 periods exist
  for (auto& period : panel.individualGroups[0].periods) std::memset(period, '7', 10);
  varini3(*work, kNoWindow);
  EXPECT_EQ(work->seriesStore.observationCount, 25);
  EXPECT_EQ(trimmed(work->seriesStore.periodLabels[0]), "3-7777777777");
}

}  // namespace
}  // namespace tarsil
