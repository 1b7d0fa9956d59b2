#include "shell/setup/panel_structure.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

// Copies the fields of one mode from `from` into `to`.
void copyPanelFields(const PanelStructure& from, PanelStructure& to) {
  to.variableMode = from.variableMode;
  to.firstConcept = from.firstConcept;
  std::memcpy(to.individualLabels, from.individualLabels, sizeof to.individualLabels);
  to.count = from.count;
  if (from.variableMode == 0) {
    to.periodKind = from.periodKind;
  } else if (from.firstConcept == 1) {
    std::memcpy(to.individualGroups, from.individualGroups, sizeof to.individualGroups);
  } else {
    std::memcpy(to.periodEntries, from.periodEntries, sizeof to.periodEntries);
  }
}

}  // namespace

double periodValue(const char* period, std::size_t size) {
  return readPeriodValue(fieldText(period, size));
}

void sortPeriodEntries(PanelPeriodEntry* entries, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (periodValue(entries[j].period, sizeof entries[j].period) <
          periodValue(entries[i].period, sizeof entries[i].period))
        std::swap(entries[i], entries[j]);
}

void sortIndividualGroups(PanelIndividualGroup* groups, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (groups[j].individual < groups[i].individual) std::swap(groups[i], groups[j]);
}

void sortGroupPeriods(PanelIndividualGroup& group) {
  const int count = boundedPeriodCount(group);
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (periodValue(group.periods[j], sizeof group.periods[j]) <
          periodValue(group.periods[i], sizeof group.periods[i]))
        std::swap(group.periods[i], group.periods[j]);
}

void resetPeriodEntry(PanelPeriodEntry& entry) {
  entry.individualCount = 0;
  std::memset(entry.period, 0, sizeof entry.period);
  entry.period[0] = ' ';
}

void blankUnusedPeriods(PanelIndividualGroup& group) {
  for (int k = boundedPeriodCount(group); k < kPanelGroupPeriods; ++k) {
    std::memset(group.periods[k], 0, sizeof group.periods[k]);
    group.periods[k][0] = ' ';
  }
}

void resetIndividualGroup(PanelIndividualGroup& group) {
  group.individual = 0;
  group.periodCount = 0;
  blankUnusedPeriods(group);
}

void preparePanelScratch(Workspace& work) {
  const PanelStructure& panel = work.panelStructure;
  PanelStructure& scratch = work.panelScratch;
  const bool sameMode = scratch.variableMode == panel.variableMode &&
                        !(scratch.variableMode == 1 && scratch.firstConcept != panel.firstConcept);
  if (sameMode) {
    copyPanelFields(panel, scratch);
  } else {
    resetPanelStructure(scratch);
    for (auto& label : scratch.individualLabels)
      blankTextField(label, kLabelFieldSize, kLabelLength);
  }
}

void copyPanelScratchBack(Workspace& work) { copyPanelFields(work.panelScratch, work.panelStructure); }

int boundedEntryCount(const PanelStructure& panel) {
  return std::clamp(panel.count, 0, kMaxObservations);
}

int boundedGroupCount(const PanelStructure& panel) {
  return std::clamp(panel.count, 0, kPanelIndividuals);
}

int boundedPeriodCount(const PanelIndividualGroup& group) {
  return std::clamp(group.periodCount, 0, kPanelGroupPeriods);
}

}  // namespace tarsil
