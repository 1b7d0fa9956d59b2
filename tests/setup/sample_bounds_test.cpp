// The current sample: from the data alone, from bounds typed by MUEST, and the texts the
// sample dialog shows.
#include <gtest/gtest.h>

#include <cstring>

#include "services.h"
#include "setup_test_work.h"
#include "shell/setup/sample_bounds.h"

namespace tarsil::testing {
namespace {

// A new work of the type and range, with series present on the given spans.
struct SampleWork : SetupWork {
  SampleWork(int dataType, const char* range, std::vector<std::pair<int, int>> spans = {}) {
    work.seriesStore.dataType = static_cast<int16_t>(dataType);
    work.seriesStore.observationCount = 4000;
    setRangeText(range);
    initNewWork(work, kNoWindow);
    for (const auto& [first, last] : spans) addSeries(first, last);
  }
  std::pair<int, int> muest(const char* statement) {
    parseSampleStatement(work, statement);
    return {work.settings.sampleFirst, work.settings.sampleLast};
  }
  std::pair<int, int> recomputed() {
    recomputeSample(work);
    return {work.settings.sampleFirst, work.settings.sampleLast};
  }
};

using Sample = std::pair<int, int>;

TEST(CurrentSample, WithoutBoundsFollowsTheData) {
  EXPECT_EQ(SampleWork(kAnnual, "1990#2100", {{3, 50}, {10, 40}}).recomputed(), Sample(10, 40));
  // Series of different spans: latest first to earliest last.
  EXPECT_EQ(SampleWork(kAnnual, "1990#2100", {{0, 70}, {5, 90}, {12, 60}}).recomputed(),
            Sample(12, 60));
  // Series without data, or only on observation 0, do not limit it.
  EXPECT_EQ(SampleWork(kAnnual, "1990#2100", {{20, 30}, {0, 0}}).recomputed(), Sample(20, 30));
  SampleWork noData(kAnnual, "1990#2000");
  noData.work.seriesStore.seriesCount = 2;
  EXPECT_EQ(noData.recomputed(), Sample(0, 10));
  EXPECT_EQ(SampleWork(kAnnual, "1990#2000").recomputed(), Sample(0, 10));
  EXPECT_EQ(SampleWork(kUndated, "").recomputed(), Sample(0, 3999));
}

struct MuestCase {
  const char* name;
  int dataType;
  const char* range;
  const char* statement;
  Sample expected;
};

class Muest : public ::testing::TestWithParam<MuestCase> {};

TEST_P(Muest, SetsTheSampleFromTheTypedBounds) {
  const MuestCase& c = GetParam();
  SampleWork w(c.dataType, c.range);
  EXPECT_EQ(w.muest(c.statement), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, Muest,
    ::testing::Values(
        MuestCase{"Annual", kAnnual, "1990#2000", "MUEST 1995 1998", {5, 8}},
        MuestCase{"AnnualStartOnly", kAnnual, "1990#2000", "MUEST 1995", {5, 10}},
        MuestCase{"AnnualStartBeyondLabels", kAnnual, "1990#2000", "MUEST 2050 1998", {0, 8}},
        MuestCase{"AnnualEndBeforeStart", kAnnual, "1990#2005", "MUEST 2000 1995", {10, 11}},
        MuestCase{"AnnualEndBeforeStartNoLaterLabel", kAnnual, "1990#2000", "MUEST 2000 1995",
                  {0, 5}},
        MuestCase{"AnnualCommas", kAnnual, "1990#2000", "MUEST 1991,1992", {1, 2}},
        MuestCase{"QuarterlyYearsOnly", kQuarterly, "1990#1#    # ", "MUEST 1991 1992", {4, 11}},
        MuestCase{"QuarterlyPeriods", kQuarterly, "1990#1#    # ", "MUEST 1990.4 1991.2", {3, 5}},
        MuestCase{"Monthly", kMonthly, "1995#01#    #  ", "MUEST 1995.3 1995.10", {2, 9}},
        MuestCase{"MonthlyTwoDigits", kMonthly, "1995#01#    #  ", "MUEST 1995.03 1996.01", {2, 12}},
        MuestCase{"Undated", kUndated, "", "MUEST 10 50", {9, 49}},
        MuestCase{"NoBoundsAtAll", kAnnual, "1990#2000", "MUEST", {0, 10}},
        // A run too long to name any period sets no bound on its side.
        MuestCase{"TooLongStart", kAnnual, "1990#2000", "MUEST 19950000000000000000 1998",
                  {0, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentSample, BoundsWithDataOnOneSide) {
  // Start bound set, end from the data: the earliest last observation over the series.
  SampleWork w(kAnnual, "1990#2000", {{2, 9}, {4, 8}});
  EXPECT_EQ(w.muest("MUEST 1995"), Sample(5, 8));
}

// A panel of 3 individuals over 1995.1 to 1996.4, period first or individual first.
struct PanelSampleWork : SetupWork {
  explicit PanelSampleWork(int firstConcept) {
    PanelStructure& panel = work.panelStructure;
    panel.variableMode = 0;
    panel.firstConcept = firstConcept;
    panel.periodKind = 2;
    panel.count = 3;
    work.seriesStore.dataType = kPanel;
    setRangeText("1995#1#1996#4");
    initNewWork(work, kNoWindow);
  }
};

TEST(PanelSample, BoundsMatchTheLabels) {
  PanelSampleWork w(0);
  ASSERT_EQ(w.work.seriesStore.observationCount, 24);
  parseSampleStatement(w.work, "MUEST 1995.1-1 1996.4-3");
  EXPECT_EQ(w.work.settings.sampleFirst, 0);
  EXPECT_EQ(w.work.settings.sampleLast, 23);
  parseSampleStatement(w.work, "MUEST 1995.2-2 1996.1-1");
  EXPECT_EQ(w.work.settings.sampleFirst, 4);
  EXPECT_EQ(w.work.settings.sampleLast, 12);
  // A bound that matches no label leaves that side at its default.
  parseSampleStatement(w.work, "MUEST 1995.2-2 2050.1-1");
  EXPECT_EQ(w.work.settings.sampleFirst, 4);
  EXPECT_EQ(w.work.settings.sampleLast, 23);
}

TEST(PanelSample, NeverEndsPastTheLastObservation) {
  PanelSampleWork w(0);
  // Start on the last observation, end before it: the end would be one past the last.
  parseSampleStatement(w.work, "MUEST 1996.4-3 1995.1-1");
  EXPECT_EQ(w.work.settings.sampleLast, 23);
  EXPECT_LE(w.work.settings.sampleFirst, w.work.settings.sampleLast);
}

TEST(PanelSample, IndividualFirstReadsTheYearAfterTheIndividual) {
  PanelSampleWork w(1);
  parseSampleStatement(w.work, "MUEST 2 5");  // individuals only: no year, no bound
  EXPECT_EQ(w.work.sampleBounds.startYear, 0);
  EXPECT_EQ(w.work.sampleBounds.endYear, 0);
  EXPECT_EQ(w.work.settings.sampleFirst, 0);
  EXPECT_EQ(w.work.settings.sampleLast, 23);
  parseSampleStatement(w.work, "MUEST 2-1995.3 3-1996.2");
  EXPECT_EQ(w.work.sampleBounds.startYear, 1995);
  EXPECT_EQ(w.work.sampleBounds.startSubPeriod, 3);
  EXPECT_EQ(w.work.sampleBounds.endYear, 1996);
  EXPECT_EQ(w.work.sampleBounds.endSubPeriod, 2);
  EXPECT_EQ(w.work.settings.sampleFirst, 10);  // 2-1995.3 is individual 2's third quarter
  EXPECT_EQ(w.work.settings.sampleLast, 21);
}

TEST(PanelSample, NonPanelDataReadBoundsPeriodFirstWhateverThePanelSays) {
  // After an individual-first panel work, a new annual work keeps firstConcept 1.
  SampleWork w(kAnnual, "1990#2000");
  w.work.panelStructure.firstConcept = 1;
  EXPECT_EQ(w.muest("MUEST 1995 2000"), Sample(5, 10));
}

TEST(SampleBounds, ClearingKeepsTheLabels) {
  SampleWork w(kAnnual, "1990#2000");
  w.muest("MUEST 1995 1998");
  clearSampleBounds(w.work);
  EXPECT_EQ(w.work.sampleBounds.startYear, 0);
  EXPECT_EQ(w.work.sampleBounds.endYear, 0);
  EXPECT_STREQ(w.work.sampleBounds.startLabel, "1995");
  EXPECT_EQ(w.recomputed(), Sample(0, 10));
}

TEST(SampleBounds, FormattedForTheDialogByDataType) {
  struct Case {
    int dataType;
    const char* statement;
    const char* start;
    const char* end;
  } cases[] = {
      {kQuarterly, "", "0.0", "0.0"},
      {kMonthly, "", "0.00", "0.00"},
      {kAnnual, "", "0", "0"},
      {kMonthly, "MUEST 1995.3 1996.11", "1995.03", "1996.11"},
      {kQuarterly, "MUEST 1995 1996.2", "1995.0", "1996.2"},
      {kUndated, "MUEST 10 50", "10", "50"},
  };
  for (const Case& c : cases) {
    SampleWork w(c.dataType, c.dataType == kUndated ? "" : "1990#1#    # ");
    parseSampleStatement(w.work, c.statement);
    const SampleBoundTexts texts = formatSampleBounds(w.work);
    EXPECT_EQ(texts.startBoundText, c.start) << c.statement;
    EXPECT_EQ(texts.endBoundText, c.end) << c.statement;
  }
  PanelSampleWork panel(0);
  parseSampleStatement(panel.work, "MUEST 1995.2-2 1996.1-1");
  const SampleBoundTexts texts = formatSampleBounds(panel.work);
  EXPECT_EQ(texts.startBoundText, "1995.2-2");
  EXPECT_EQ(texts.endBoundText, "1996.1-1");
}

}  // namespace
}  // namespace tarsil::testing
