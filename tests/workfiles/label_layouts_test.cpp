// After a read, the period labels have the layouts a new work of the same type gets.
#include <gtest/gtest.h>

#include "KOVRAD44/work_file_library.h"
#include "shell/setup/new_work.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

using testing::makeWork;
using testing::setText;

struct LayoutCase {
  const char* name;
  int16_t dataType;
  const char* range;
  int variableMode = 0;
  int firstConcept = 0;
  int periodKind = 1;
};

void prepare(Workspace& work, const LayoutCase& c) {
  work.seriesStore.dataType = c.dataType;
  work.seriesStore.observationCount = 4000;
  work.settings.observationLabelsFlag = 1;
  setText(work.seriesStore.rangeText, kRangeTextSize, c.range);
  PanelStructure& panel = work.panelStructure;
  resetPanelStructure(panel);
  for (auto& label : panel.individualLabels) std::strcpy(label, "            ");
  std::strcpy(panel.individualLabels[1], "Dos         ");
  panel.variableMode = c.variableMode;
  panel.firstConcept = c.firstConcept;
  if (c.variableMode == 0) {
    panel.count = 3;
    panel.periodKind = c.periodKind;
  } else if (c.firstConcept == 0) {
    panel.count = 2;
    panel.periodEntries[0] = {2, "1995.11"};
    panel.periodEntries[1] = {3, "1996.01"};
  } else {
    for (auto& group : panel.individualGroups) group.individual = 0;
    panel.count = 2;
    panel.individualGroups[0].individual = 1;
    panel.individualGroups[0].periodCount = 1;
    std::strcpy(panel.individualGroups[0].periods[0], "1990");
    panel.individualGroups[1].individual = 2;
    panel.individualGroups[1].periodCount = 2;
    std::strcpy(panel.individualGroups[1].periods[0], "1991");
    std::strcpy(panel.individualGroups[1].periods[1], "1992");
  }
}

class LabelLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LabelLayouts, EqualThoseOfANewWork) {
  HeadlessPlatform platform;
  auto fresh = makeWork();
  auto read = makeWork();
  prepare(*fresh, GetParam());
  prepare(*read, GetParam());
  buildPeriodLabels(*fresh);
  varini3(*read, kNoWindow);
  const SeriesStore& a = fresh->seriesStore;
  const SeriesStore& b = read->seriesStore;
  ASSERT_EQ(a.observationCount, b.observationCount);
  EXPECT_STREQ(a.rangeText, b.rangeText);
  for (int t = 0; t < a.observationCount; ++t) {
    ASSERT_STREQ(a.periodLabels[t], b.periodLabels[t]) << t;
    ASSERT_STREQ(a.observationLabels[t], b.observationLabels[t]) << t;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryType, LabelLayouts,
    ::testing::Values(LayoutCase{"Undated", kUndated, "   1#4000"},
                      LayoutCase{"Annual", kAnnual, "1990#1999"},
                      LayoutCase{"Quarterly", kQuarterly, "1995#3#1996#2"},
                      LayoutCase{"Monthly", kMonthly, "1995#07#1996#02"},
                      LayoutCase{"PanelAnnualPeriodFirst", kPanel, "1990#1992", 0, 0, 1},
                      LayoutCase{"PanelAnnualIndividualFirst", kPanel, "1990#1992", 0, 1, 1},
                      LayoutCase{"PanelQuarterlyPeriodFirst", kPanel, "1990#3#1991#2", 0, 0, 2},
                      LayoutCase{"PanelQuarterlyIndividualFirst", kPanel, "1990#3#1991#2", 0, 1, 2},
                      LayoutCase{"PanelMonthlyPeriodFirst", kPanel, "1990#08#1991#11", 0, 0, 3},
                      LayoutCase{"PanelMonthlyIndividualFirst", kPanel, "1990#08#1991#11", 0, 1, 3},
                      LayoutCase{"PanelVariablePeriodFirst", kPanel, "1995.11#1996.01", 1, 0},
                      LayoutCase{"PanelVariableIndividualFirst", kPanel, "1990#1992", 1, 1}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarsil
