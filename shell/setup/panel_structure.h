// The panel organisation's records: ordering by period, the dialogs' scratch copy and its
// copy back into the work.
#pragma once

#include "workspace.h"

namespace tarsil {

// Kinds of panel dialog (panelKindOpened, panelKindLast).
inline constexpr int kPanelKindConstant = 0;
inline constexpr int kPanelKindPeriodFirst = 1;
inline constexpr int kPanelKindIndividualFirst = 2;

// The value of a period text for ordering: 1995 < 1995.1 < 1995.2 < 1996.
double periodValue(const char* period, std::size_t size);

// Exchange sorts: each position against every later one, swapping when the later is smaller.
// Ties may change order.
void sortPeriodEntries(PanelPeriodEntry* entries, int count);
void sortIndividualGroups(PanelIndividualGroup* groups, int count);
void sortGroupPeriods(PanelIndividualGroup& group);

void resetPeriodEntry(PanelPeriodEntry& entry);
void resetIndividualGroup(PanelIndividualGroup& group);
// Every place after the group's periodCount becomes a single blank.
void blankUnusedPeriods(PanelIndividualGroup& group);

// Before the data-type dialog opens: panelScratch takes the work's definition when both are
// in the same mode (and, for variable mode, the same first concept); otherwise it is reset.
void preparePanelScratch(Workspace& work);
// When the command builds a panel work: the edited definition replaces panelStructure.
void copyPanelScratchBack(Workspace& work);

// Record counts kept within the capacity of their lists.
int boundedEntryCount(const PanelStructure& panel);
int boundedGroupCount(const PanelStructure& panel);
int boundedPeriodCount(const PanelIndividualGroup& group);

}  // namespace tarsil
