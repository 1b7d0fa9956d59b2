// Ordering panel records by period, and the scratch copy the panel dialogs edit.
#include <gtest/gtest.h>

#include <cstring>

#include "setup_test_work.h"
#include "shell/setup/panel_structure.h"

namespace tarsil::testing {
namespace {

TEST(PanelOrdering, PeriodsOrderByTheirNumericValue) {
  PanelPeriodEntry entries[] = {{1, "1996"}, {2, "1995.10"}, {3, "1995.2"}, {4, "1995"},
                                {5, "1995.02"}};
  sortPeriodEntries(entries, 5);
  const char* expected[] = {"1995", "1995.02", "1995.10", "1995.2", "1996"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(entries[i].period, expected[i]);
  EXPECT_EQ(entries[0].individualCount, 4);  // records travel whole

  PanelIndividualGroup groups[3] = {};
  groups[0].individual = 7;
  groups[1].individual = 2;
  groups[2].individual = 5;
  sortIndividualGroups(groups, 3);
  EXPECT_EQ(groups[0].individual, 2);
  EXPECT_EQ(groups[2].individual, 7);

  PanelIndividualGroup group{};
  group.periodCount = 3;
  std::strcpy(group.periods[0], "1991");
  std::strcpy(group.periods[1], "1990.3");
  std::strcpy(group.periods[2], "1990");
  sortGroupPeriods(group);
  blankUnusedPeriods(group);
  EXPECT_STREQ(group.periods[0], "1990");
  EXPECT_STREQ(group.periods[1], "1990.3");
  EXPECT_STREQ(group.periods[2], "1991");
  EXPECT_STREQ(group.periods[3], " ");
}

TEST(PanelScratch, TakesTheWorksDefinitionInTheSameMode) {
  SetupWork w;
  PanelStructure& panel = w.work.panelStructure;
  panel.count = 4;
  panel.periodKind = 3;
  std::memcpy(panel.individualLabels[0], "UNO         ", 13);
  preparePanelScratch(w.work);
  EXPECT_EQ(w.work.panelScratch.count, 4);
  EXPECT_EQ(w.work.panelScratch.periodKind, 3);
  EXPECT_STREQ(w.work.panelScratch.individualLabels[0], "UNO         ");
}

TEST(PanelScratch, ResetWhenTheModesDiffer) {
  SetupWork w;
  PanelStructure& scratch = w.work.panelScratch;
  scratch.variableMode = 1;
  scratch.firstConcept = 1;
  scratch.count = 2;
  std::memcpy(scratch.individualLabels[0], "UNO         ", 13);
  w.work.panelStructure.variableMode = 1;
  w.work.panelStructure.firstConcept = 0;  // same mode, other first concept
  preparePanelScratch(w.work);
  EXPECT_EQ(scratch.variableMode, 0);
  EXPECT_EQ(scratch.count, 0);
  EXPECT_EQ(scratch.periodKind, 1);
  EXPECT_STREQ(scratch.individualLabels[0], "            ");
}

TEST(PanelScratch, CopyBackTakesTheEditedMode) {
  SetupWork w;
  PanelStructure& scratch = w.work.panelScratch;
  scratch.variableMode = 1;
  scratch.firstConcept = 0;
  scratch.count = 2;
  scratch.periodEntries[0] = {3, "1995"};
  scratch.periodEntries[1] = {1, "1996"};
  copyPanelScratchBack(w.work);
  const PanelStructure& panel = w.work.panelStructure;
  EXPECT_EQ(panel.variableMode, 1);
  EXPECT_EQ(panel.count, 2);
  EXPECT_STREQ(panel.periodEntries[1].period, "1996");
  EXPECT_EQ(panel.periodEntries[0].individualCount, 3);
}

}  // namespace
}  // namespace tarsil::testing
