// The time axis a new work gets for each data type, and what a new work empties.
#include <gtest/gtest.h>

#include <cstring>

#include "services.h"
#include "setup_test_work.h"
#include "shell/setup/panel_structure.h"

namespace tarsil::testing {
namespace {

struct DatedCase {
  const char* name;
  int dataType;
  const char* rangeText;  // as the dialogs leave it
  int observationCount;   // undated only
  int expectedCount;
  const char* expectedRange;  // nullptr: left as it was
  const char* first;
  const char* second;
  const char* last;
};

class NewWorkDated : public ::testing::TestWithParam<DatedCase> {};

TEST_P(NewWorkDated, BuildsLabelsCountAndRange) {
  const DatedCase& c = GetParam();
  SetupWork w;
  w.work.seriesStore.dataType = static_cast<int16_t>(c.dataType);
  w.work.seriesStore.observationCount = c.observationCount;
  w.setRangeText(c.rangeText);
  initNewWork(w.work, kNoWindow);
  const int n = w.work.seriesStore.observationCount;
  EXPECT_EQ(n, c.expectedCount);
  EXPECT_EQ(w.rangeText(), c.expectedRange ? std::string(c.expectedRange) : std::string(c.rangeText));
  EXPECT_EQ(w.label(0), c.first);
  EXPECT_EQ(w.label(1), c.second);
  EXPECT_EQ(w.label(n - 1), c.last);
  if (n < kMaxObservations) {
    EXPECT_EQ(w.label(n), "");  // after the last observation: blank
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, NewWorkDated,
    ::testing::Values(
        DatedCase{"UndatedCountZero", 0, " 1 # 4000", 0, 4000, nullptr, "   1", "   2", "4000"},
        DatedCase{"UndatedFromDialog", 0, " 1 # 4000", 4000, 4000, nullptr, "   1", "   2", "4000"},
        DatedCase{"AnnualBlank", 1, "    #    ", 0, 4000, "2001#6000", "2001", "2002", "6000"},
        DatedCase{"AnnualTyped", 1, "1995#2005", 0, 11, "1995#2005", "1995", "1996", "2005"},
        DatedCase{"AnnualSameYear", 1, "1995#1995", 0, 2, "1995#1996", "1995", "1996", "1996"},
        DatedCase{"AnnualBlankStartEnd1950", 1, "    #1950", 0, 2, "2001#2002", "2001", "2002",
                  "2002"},
        // Years stop at 9999: labels and work files keep four digits.
        DatedCase{"AnnualStart6001", 1, "6001#    ", 0, 3999, "6001#9999", "6001", "6002", "9999"},
        DatedCase{"AnnualStart9999", 1, "9999#    ", 0, 1, "9999#9999", "9999", "", "9999"},
        DatedCase{"QuarterlyBlank", 2, "    # #    # ", 0, 4000, "2001.1#3000.4", "2001.1",
                  "2001.2", "3000.4"},
        DatedCase{"QuarterlyStartOnly", 2, "1995#3#    # ", 0, 4000, "1995.3#2995.2", "1995.3",
                  "1995.4", "2995.2"},
        DatedCase{"QuarterlySamePeriod", 2, "1995#2#1995#2", 0, 5, "1995.2#1996.2", "1995.2",
                  "1995.3", "1996.2"},
        DatedCase{"QuarterlyTyped", 2, "1995#1#2000#4", 0, 24, "1995.1#2000.4", "1995.1",
                  "1995.2", "2000.4"},
        DatedCase{"QuarterlyHighStart", 2, "9990#2#    # ", 0, 39, "9990.2#9999.4", "9990.2",
                  "9990.3", "9999.4"},
        DatedCase{"MonthlyBlank", 3, "    #  #    #  ", 0, 4000, "2001.01#2334.04", "2001.01",
                  "2001.02", "2334.04"},
        DatedCase{"MonthlyStartOnly", 3, "1995#07#    #  ", 0, 4000, "1995.07#2328.10", "1995.07",
                  "1995.08", "2328.10"},
        DatedCase{"MonthlyTyped", 3, "1995#03#1995#10", 0, 8, "1995.03#1995.10", "1995.03",
                  "1995.04", "1995.10"},
        DatedCase{"MonthlyAcrossYear", 3, "1995#11#1996#02", 0, 4, "1995.11#1996.02", "1995.11",
                  "1995.12", "1996.02"},
        DatedCase{"MonthlyHighStart", 3, "9999#01#    #  ", 0, 12, "9999.01#9999.12", "9999.01",
                  "9999.02", "9999.12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewWork, LabelsArePaddedTo29Characters) {
  SetupWork w;
  w.work.seriesStore.dataType = kMonthly;
  w.setRangeText("1995#01#1995#12");
  initNewWork(w.work, kNoWindow);
  EXPECT_EQ(std::string(w.work.seriesStore.periodLabels[0]), "1995.01" + std::string(22, ' '));
  EXPECT_EQ(std::strlen(w.work.seriesStore.periodLabels[3999]), 29u);
  EXPECT_EQ(std::string(w.work.seriesStore.periodLabels[12]), std::string(29, ' '));
}

TEST(NewWork, UndatedLabelsAreRightAlignedInFour) {
  SetupWork w;
  w.work.seriesStore.dataType = kUndated;
  w.work.seriesStore.observationCount = 4000;
  initNewWork(w.work, kNoWindow);
  EXPECT_EQ(w.label(8), "   9");
  EXPECT_EQ(w.label(998), " 999");
  EXPECT_EQ(w.label(999), "1000");
}

TEST(NewWork, EmptiesTheWorkAndKeepsWhatItDoesNotOwn) {
  SetupWork w;
  Workspace& work = w.work;
  work.seriesStore.dataType = kAnnual;
  w.setRangeText("1990#2000");
  w.addSeries(0, 5);
  std::memcpy(work.seriesStore.seriesNames[0], "PIB         ", 13);
  work.scalarCount = 3;
  work.matrixTable.count = 2;
  work.workingMatrix.rows = 4;
  work.workingMatrix.values[7] = 2.5;
  work.workingMatrix.present[7] = 1;
  work.sampleBounds.startYear = 1995;
  std::strcpy(work.sampleBounds.startLabel, "1995");
  work.settings.observationLabelsFlag = 1;
  work.editorCells.text[20] = "12.5    ";
  work.editorCells.currentCell = 40;
  std::strcpy(work.seriesStore.workName, "ECON");

  initNewWork(work, kNoWindow);

  EXPECT_EQ(work.seriesStore.seriesCount, 0);
  EXPECT_EQ(work.scalarCount, 0);
  EXPECT_EQ(work.matrixTable.count, 0);
  EXPECT_EQ(work.workingMatrix.rows, 0);
  EXPECT_EQ(work.workingMatrix.values[7], 0.0);
  EXPECT_EQ(work.workingMatrix.present[7], 0);
  EXPECT_EQ(work.seriesStore.presence[3][0], 0);
  EXPECT_EQ(std::string(work.seriesStore.seriesNames[0]), std::string(12, ' '));
  EXPECT_EQ(w.observationLabel(0), std::string(12, ' '));
  EXPECT_EQ(work.sampleBounds.startYear, 0);
  EXPECT_STREQ(work.sampleBounds.startLabel, "1995");  // labels stay; no year, no effect
  EXPECT_EQ(work.editorCells.text[20], std::string(8, ' '));
  EXPECT_EQ(work.editorCells.currentCell, 18);  // a label column: first editable is 18
  EXPECT_EQ(work.editorCells.firstEditableCell, 18);
  EXPECT_STREQ(work.seriesStore.workName, "ECON");
  EXPECT_EQ(work.settings.observationLabelsFlag, 1);
  ASSERT_GE(w.platform.cursors.size(), 2u);
  EXPECT_EQ(w.platform.cursors.front(), CursorShape::kHourglass);
  EXPECT_EQ(w.platform.cursors.back(), CursorShape::kArrow);
}

TEST(NewWork, SeriesEditorWithoutLabelsStartsAtCell17) {
  SetupWork w;
  w.work.seriesStore.dataType = kUndated;
  w.work.editorCells.currentCell = 50;
  initNewWork(w.work, kNoWindow);
  EXPECT_EQ(w.work.editorCells.currentCell, 17);
  EXPECT_EQ(w.work.editorCells.firstEditableCell, 17);
}

TEST(NewWork, NoDataTypeBuildsNothing) {
  SetupWork w;
  w.work.seriesStore.observationCount = 123;
  initNewWork(w.work, kNoWindow);
  EXPECT_EQ(w.work.seriesStore.observationCount, 123);
  EXPECT_EQ(w.label(0), "");
}

// --- Panel organisations ---------------------------------------------------------------

struct PanelCase {
  const char* name;
  int variableMode;
  int firstConcept;
  int periodKind;
  int individuals;
  const char* rangeText;
  int expectedCount;
  std::vector<std::string> firstLabels;
  const char* last;
};

class NewWorkPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(NewWorkPanel, ConstantPanelsLayOutPeriodsAndIndividuals) {
  const PanelCase& c = GetParam();
  SetupWork w;
  PanelStructure& panel = w.work.panelStructure;
  panel.variableMode = c.variableMode;
  panel.firstConcept = c.firstConcept;
  panel.count = c.individuals;
  panel.periodKind = c.periodKind;
  w.work.seriesStore.dataType = kPanel;
  w.setRangeText(c.rangeText);
  initNewWork(w.work, kNoWindow);
  const int n = w.work.seriesStore.observationCount;
  EXPECT_EQ(n, c.expectedCount);
  for (std::size_t t = 0; t < c.firstLabels.size(); ++t)
    EXPECT_EQ(w.label(static_cast<int>(t)), c.firstLabels[t]) << "observation " << t;
  EXPECT_EQ(w.label(n - 1), c.last);
  EXPECT_EQ(w.rangeText(), c.rangeText);  // the panel dialogs' text stays
}

INSTANTIATE_TEST_SUITE_P(
    Constant, NewWorkPanel,
    ::testing::Values(
        PanelCase{"AnnualPeriodFirst", 0, 0, 1, 3, "1990#1992", 9,
                  {"1990-1", "1990-2", "1990-3", "1991-1"}, "1992-3"},
        PanelCase{"AnnualIndividualFirst", 0, 1, 1, 3, "1990#1992", 9,
                  {"1-1990", "1-1991", "1-1992", "2-1990"}, "3-1992"},
        PanelCase{"QuarterlyPeriodFirst", 0, 0, 2, 2, "1995#3#1996#2", 8,
                  {"1995.3-1", "1995.3-2", "1995.4-1", "1995.4-2", "1996.1-1"}, "1996.2-2"},
        PanelCase{"QuarterlyIndividualFirst", 0, 1, 2, 2, "1995#3#1996#2", 8,
                  {"1-1995.3", "1-1995.4", "1-1996.1", "1-1996.2", "2-1995.3"}, "2-1996.2"},
        PanelCase{"MonthlyPeriodFirst", 0, 0, 3, 1, "2000#11#2001#02", 4,
                  {"2000.11-1", "2000.12-1", "2001.01-1"}, "2001.02-1"},
        PanelCase{"MonthlyIndividualFirst", 0, 1, 3, 2, "2000#09#2000#10", 4,
                  {"1-2000.09", "1-2000.10", "2-2000.09"}, "2-2000.10"},
        // 50 individuals over 100 years: building stops at 4000 observations.
        PanelCase{"CutAt4000", 0, 0, 1, 50, "1900#1999", 4000, {"1900-1", "1900-2"}, "1979-50"},
        PanelCase{"DialogDefaultsAnnual", 0, 0, 1, 3, "2001#3333", 3999, {"2001-1"}, "3333-3"},
        PanelCase{"DialogDefaultsQuarterly", 0, 0, 2, 2, "2001#1#2500#4", 4000, {"2001.1-1"},
                  "2500.4-2"},
        PanelCase{"DialogDefaultsMonthly", 0, 0, 3, 1, "2001#01#2333#12", 3996, {"2001.01-1"},
                  "2333.12-1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewWorkPanelVariable, PeriodFirstListsEachPeriodsIndividuals) {
  SetupWork w;
  PanelStructure& panel = w.work.panelStructure;
  panel.variableMode = 1;
  panel.firstConcept = 0;
  panel.count = 3;
  panel.periodEntries[0] = {2, "1995"};
  panel.periodEntries[1] = {0, "1995.5"};  // no individuals: skipped
  panel.periodEntries[2] = {3, "1996"};
  w.work.seriesStore.dataType = kPanel;
  w.setRangeText("1995#1996");
  initNewWork(w.work, kNoWindow);
  ASSERT_EQ(w.work.seriesStore.observationCount, 5);
  const char* expected[] = {"1995-1", "1995-2", "1996-1", "1996-2", "1996-3"};
  for (int t = 0; t < 5; ++t) EXPECT_EQ(w.label(t), expected[t]);
}

TEST(NewWorkPanelVariable, IndividualFirstListsEachIndividualsPeriods) {
  SetupWork w;
  PanelStructure& panel = w.work.panelStructure;
  panel.variableMode = 1;
  panel.firstConcept = 1;
  panel.count = 3;
  for (auto& group : panel.individualGroups) resetIndividualGroup(group);
  panel.individualGroups[0].individual = 1;
  panel.individualGroups[0].periodCount = 2;
  std::strcpy(panel.individualGroups[0].periods[0], "1990");
  std::strcpy(panel.individualGroups[0].periods[1], "1991");
  panel.individualGroups[1].individual = 0;  // skipped
  panel.individualGroups[1].periodCount = 1;
  panel.individualGroups[2].individual = 2;
  panel.individualGroups[2].periodCount = 1;
  std::strcpy(panel.individualGroups[2].periods[0], "1995");
  w.work.seriesStore.dataType = kPanel;
  initNewWork(w.work, kNoWindow);
  ASSERT_EQ(w.work.seriesStore.observationCount, 3);
  EXPECT_EQ(w.label(0), "1-1990");
  EXPECT_EQ(w.label(1), "1-1991");
  EXPECT_EQ(w.label(2), "2-1995");
}

TEST(NewWorkPanelVariable, ObservationLabelsComeFromTheIndividualsUpTo50) {
  SetupWork w;
  PanelStructure& panel = w.work.panelStructure;
  panel.variableMode = 0;
  panel.firstConcept = 1;
  panel.periodKind = 1;
  panel.count = 51;
  std::strcpy(panel.individualLabels[0], "ESPAÑA      ");  // 12 characters in 13 bytes
  std::strcpy(panel.individualLabels[49], "ULTIMO      ");
  w.work.seriesStore.dataType = kPanel;
  w.work.settings.observationLabelsFlag = 1;
  w.setRangeText("2000#2001");
  initNewWork(w.work, kNoWindow);
  ASSERT_EQ(w.work.seriesStore.observationCount, 102);
  EXPECT_EQ(w.observationLabel(0), "ESPAÑA      ");
  EXPECT_EQ(w.observationLabel(98), "ULTIMO      ");   // individual 50
  EXPECT_EQ(w.observationLabel(100), std::string(12, ' '));  // individual 51: no label
}

}  // namespace
}  // namespace tarsil::testing
