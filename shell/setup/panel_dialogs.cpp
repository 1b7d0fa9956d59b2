// The panel dialogs: how the observations of panel data are organised, and their periods,
// individuals and labels.
#include "shell/setup/panel_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "KOVRAD44/text_composition.h"
#include "platform/platform.h"
#include "shell/setup/new_work.h"
#include "shell/setup/panel_structure.h"
#include "shell/setup/range_validation.h"
#include "shell/setup/setup_texts.h"
#include "shell/setup/text_fields.h"
#include "shell/work_text.h"

namespace tarsil {
namespace {

namespace text = setup_text;

// Dialog 1118.
constexpr int kPeriodFirstRadio = 4057;
constexpr int kIndividualFirstRadio = 4058;
constexpr int kConstantRadio = 4063;
constexpr int kVariableRadio = 4064;
constexpr int kLabelsCheck = 1018;
constexpr int kPeriodsButton = 5032;
constexpr int kLabelsButton = 5030;
// Dialogs 1119 to 1122.
constexpr int kNumberBox = 251;
constexpr int kPeriodBox = 252;
constexpr int kEndPeriodBox = 253;
constexpr int kAnnualRadio = 4059;
constexpr int kQuarterlyRadio = 4060;
constexpr int kMonthlyRadio = 4061;
constexpr int kFirstList = 3001;
constexpr int kPeriodList = 3006;
constexpr int kIndividualsText = 184;
constexpr int kAddButton = 5036;
constexpr int kDeleteButton = 5037;
constexpr int kAddPeriodButton = 5038;
constexpr int kDeletePeriodButton = 5039;

constexpr std::size_t kPeriodChars = 8;

void warn(DialogControls& dialog, std::string_view message) {
  showMessage(dialog.handle(), message, text::kWarningCaption, MessageIcon::kInformation,
              MessageButtons::kOk);
}

void addLine(DialogControls& dialog, int list, std::string_view line) {
  if (dialog.addItem(list, line) < 0) warn(dialog, text::kListError);
}

std::string numberText(int value) { return std::to_string(value); }

// A typed period: digits with at most one point, at most 8 characters; empty when not.
std::string typedPeriod(std::string_view typed) {
  const std::string_view period = trimmedText(typed);
  if (!isPeriodText(period) || period.size() > kPeriodChars) return {};
  return std::string(period);
}

std::string periodText(const char* field, std::size_t size) {
  return std::string(trimmedText(fieldText(field, size)));
}

void setRangeText(Workspace& work, const std::string& first, const std::string& last) {
  writeRangeText(work.seriesStore, first + "#" + last);
}

void runPeriodsDialog(DataTypeSession& session, WindowHandle owner, int kind) {
  if (kind == kPanelKindConstant) {
    ConstantPanelDialogProc procedure(session);
    runDialog(owner, kConstantPanelDialog, procedure);
  } else if (kind == kPanelKindPeriodFirst) {
    PeriodFirstPanelDialogProc procedure(session);
    runDialog(owner, kPeriodFirstPanelDialog, procedure);
  } else {
    IndividualFirstPanelDialogProc procedure(session);
    runDialog(owner, kIndividualFirstPanelDialog, procedure);
  }
}

bool cancel(DataTypeSession& session, DialogControls& dialog) {
  session.dataTypeCancelled = 1;
  dialog.endDialog(kIdCancel);
  return true;
}

}  // namespace

int typedIndividualNumber(std::string_view typed) {
  return readSignedDecimal(cutCharacters(withoutLeadingBlanks(typed), 4, 4));
}

// ---------------------------------------------------------------------------------------
// 1118 "Datos Panel"

void PanelDataDialogProc::onInit(DialogControls& dialog) {
  dialog.checkRadio(kPeriodFirstRadio, kIndividualFirstRadio, kPeriodFirstRadio);
  dialog.checkRadio(kConstantRadio, kVariableRadio, kConstantRadio);
  dialog.setChecked(kLabelsCheck, false);
  session_.dataTypeCancelled = 0;
  session_.labelsWanted = 0;
}

bool PanelDataDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  Workspace& work = session_.work;
  PanelStructure& scratch = work.panelScratch;
  switch (id) {
    case kPeriodsButton:
      session_.dataTypeCancelled = 0;
      if (dialog.isChecked(kConstantRadio)) {
        scratch.variableMode = 0;
        scratch.firstConcept = dialog.isChecked(kIndividualFirstRadio) ? 1 : 0;
        work.panelKindOpened = kPanelKindConstant;
      } else {
        scratch.variableMode = 1;
        const bool periodFirst = dialog.isChecked(kPeriodFirstRadio);
        scratch.firstConcept = periodFirst ? 0 : 1;
        work.panelKindOpened = periodFirst ? kPanelKindPeriodFirst : kPanelKindIndividualFirst;
      }
      runPeriodsDialog(session_, dialog.handle(), work.panelKindOpened);
      work.panelKindLast = work.panelKindOpened;
      return true;
    case kLabelsButton:
      if (dialog.isChecked(kLabelsCheck)) {
        PanelLabelsDialogProc procedure(session_);
        runDialog(dialog.handle(), kPanelLabelsDialog, procedure);
      }
      return true;
    case kIdOk:
      if (scratch.count == 0) {
        warn(dialog, text::kEnterData);
        return true;
      }
      session_.rangeAccepted = 1;
      session_.labelsWanted = dialog.isChecked(kLabelsCheck) ? 1 : 0;
      dialog.endDialog(kIdOk);
      return true;
    case kIdCancel:
      return cancel(session_, dialog);
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------
// 1120 constant and sequential periods

void ConstantPanelDialogProc::onInit(DialogControls& dialog) {
  Workspace& work = session_.work;
  PanelStructure& scratch = work.panelScratch;
  if (work.panelKindOpened != work.panelKindLast) {
    scratch.count = 0;
    scratch.periodKind = 1;
  }
  const RangeMemory& memory = work.rangeMemory;
  dialog.setText(kPeriodBox, trimmedText(fieldText(memory.rangeStartYear, sizeof memory.rangeStartYear)));
  dialog.setText(kEndPeriodBox, trimmedText(fieldText(memory.rangeEndYear, sizeof memory.rangeEndYear)));
  dialog.setText(kNumberBox, numberText(scratch.count));
  dialog.checkRadio(kAnnualRadio, kMonthlyRadio, kAnnualRadio);
}

bool ConstantPanelDialogProc::accept(DialogControls& dialog) {
  Workspace& work = session_.work;
  PanelStructure& scratch = work.panelScratch;
  RangeMemory& memory = work.rangeMemory;
  // No other test on the number, but a negative count would build a panel without a single
  // observation.
  const int individuals = typedIndividualNumber(dialog.text(kNumberBox));
  if (individuals < 0) {
    warn(dialog, text::kIndividualsAboveZero);
    return false;
  }
  scratch.count = individuals;

  const int kind = dialog.isChecked(kMonthlyRadio) ? 3 : dialog.isChecked(kQuarterlyRadio) ? 2 : 1;
  const RangeKind rangeKind = kind == 1 ? RangeKind::kAnnual
                              : kind == 2 ? RangeKind::kQuarterly
                                          : RangeKind::kMonthly;
  const RangeCheck check =
      validateRange(memory, rangeKind, dialog.text(kPeriodBox), dialog.text(kEndPeriodBox));
  if (!check.accepted) {
    showMessage(dialog.handle(), check.message, text::kCancelledCaption,
                MessageIcon::kInformation, MessageButtons::kOk);
    return false;
  }
  scratch.periodKind = kind;

  // Defaults: the range that holds about 4000 observations for this many individuals.
  int startYear = readDecimal(memory.rangeStartYear);
  int endYear = readDecimal(memory.rangeEndYear);
  auto writeYear = [](char* field, std::size_t size, int year) {
    writeField(field, size, numberText(year));
  };
  if (startYear == 0) {
    startYear = 2001;
    writeYear(memory.rangeStartYear, sizeof memory.rangeStartYear, startYear);
  }
  const int perYear = kind == 1 ? 1 : kind == 2 ? 4 : 12;
  if (endYear == 0 && scratch.count > 0) {
    endYear = kind == 1 ? startYear - 1 + 3999 / scratch.count
                        : startYear - 1 + kMaxObservations / (perYear * scratch.count);
    writeYear(memory.rangeEndYear, sizeof memory.rangeEndYear, endYear);
  }
  if (endYear < startYear) {
    endYear = startYear + 1;
    writeYear(memory.rangeEndYear, sizeof memory.rangeEndYear, endYear);
  }
  char* startSub = kind == 3 ? memory.rangeStartMonth : memory.rangeStartQuarter;
  char* endSub = kind == 3 ? memory.rangeEndMonth : memory.rangeEndQuarter;
  if (kind != 1 && readDecimal(startSub) < 1) writeField(startSub, 4, kind == 3 ? "01" : "1");
  if (kind != 1 && readDecimal(endSub) < 1) writeField(endSub, 4, kind == 3 ? "12" : "4");
  // Four-digit years only: a derived end past 9999 stops at its last period.
  if (endYear > kLastYear) {
    endYear = kLastYear;
    writeYear(memory.rangeEndYear, sizeof memory.rangeEndYear, endYear);
    if (kind != 1) writeField(endSub, 4, kind == 3 ? "12" : "4");
  }

  const std::string first(fieldText(memory.rangeStartYear, sizeof memory.rangeStartYear));
  const std::string last(fieldText(memory.rangeEndYear, sizeof memory.rangeEndYear));
  if (kind == 1) {
    setRangeText(work, first, last);
  } else {
    setRangeText(work, first + "#" + std::string(fieldText(startSub, 4)),
                 last + "#" + std::string(fieldText(endSub, 4)));
  }
  return true;
}

bool ConstantPanelDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  if (id == kIdOk) {
    if (accept(dialog)) dialog.endDialog(kIdOk);
    return true;
  }
  if (id == kIdCancel) return cancel(session_, dialog);
  return false;
}

// ---------------------------------------------------------------------------------------
// 1121 variable periods, period first

void PeriodFirstPanelDialogProc::onInit(DialogControls& dialog) {
  Workspace& work = session_.work;
  PanelStructure& scratch = work.panelScratch;
  if (work.panelKindOpened != work.panelKindLast) {
    scratch.count = 0;
    for (PanelPeriodEntry& entry : scratch.periodEntries) resetPeriodEntry(entry);
  }
  workingCount_ = boundedEntryCount(scratch);
  const PanelPeriodEntry& first = scratch.periodEntries[0];
  dialog.setText(kPeriodBox, periodText(first.period, sizeof first.period));
  dialog.setText(kNumberBox, numberText(first.individualCount));
  fillList(dialog);
}

void PeriodFirstPanelDialogProc::fillList(DialogControls& dialog) {
  const PanelStructure& scratch = session_.work.panelScratch;
  dialog.clearItems(kFirstList);
  for (int e = 0; e < workingCount_; ++e)
    addLine(dialog, kFirstList, periodText(scratch.periodEntries[e].period, 12));
}

void PeriodFirstPanelDialogProc::add(DialogControls& dialog) {
  PanelStructure& scratch = session_.work.panelScratch;
  if (workingCount_ >= kMaxObservations) {  // full: nothing is written
    warn(dialog, text::kNoMorePeriods);
    return;
  }
  const int individuals = typedIndividualNumber(dialog.text(kNumberBox));
  if (individuals < 1) {
    warn(dialog, text::kIndividualsAboveZero);
    return;
  }
  PanelPeriodEntry& entry = scratch.periodEntries[workingCount_];
  entry.individualCount = individuals;
  dialog.setText(kIndividualsText, numberText(individuals));
  const std::string period = typedPeriod(dialog.text(kPeriodBox));
  if (period.empty() || readPeriodValue(period) < 1000) {
    warn(dialog, text::kPeriodAboveThousand);
    return;
  }
  writeField(entry.period, sizeof entry.period, period);
  ++workingCount_;
  sortPeriodEntries(scratch.periodEntries, workingCount_);
  for (int e = workingCount_; e < kMaxObservations; ++e) resetPeriodEntry(scratch.periodEntries[e]);
  fillList(dialog);
}

void PeriodFirstPanelDialogProc::remove(DialogControls& dialog) {
  PanelStructure& scratch = session_.work.panelScratch;
  const int selected = dialog.selectedIndex(kFirstList);
  if (selected < 0 || selected >= workingCount_) return;
  PanelPeriodEntry* entries = scratch.periodEntries;
  dialog.setText(kNumberBox, numberText(entries[selected].individualCount));
  dialog.setText(kPeriodBox, periodText(entries[selected].period, sizeof entries[selected].period));
  std::copy(entries + selected + 1, entries + workingCount_, entries + selected);
  resetPeriodEntry(entries[workingCount_ - 1]);
  --workingCount_;
  fillList(dialog);
}

void PeriodFirstPanelDialogProc::accept(DialogControls& dialog) {
  Workspace& work = session_.work;
  PanelStructure& scratch = work.panelScratch;
  if (workingCount_ == 0) {
    warn(dialog, text::kEnterData);
    return;
  }
  scratch.count = workingCount_;
  sortPeriodEntries(scratch.periodEntries, workingCount_);
  for (int e = workingCount_; e < kMaxObservations; ++e) resetPeriodEntry(scratch.periodEntries[e]);
  setRangeText(work, periodText(scratch.periodEntries[0].period, 12),
               periodText(scratch.periodEntries[workingCount_ - 1].period, 12));
  dialog.endDialog(kIdOk);
}

bool PeriodFirstPanelDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (id == kFirstList && notification == Notification::kSelectionChanged) {
    const int selected = dialog.selectedIndex(kFirstList);
    if (selected >= 0 && selected < workingCount_)
      dialog.setText(kIndividualsText,
                     numberText(session_.work.panelScratch.periodEntries[selected].individualCount));
    return true;
  }
  if (notification != Notification::kClicked) return false;
  switch (id) {
    case kAddButton: add(dialog); return true;
    case kDeleteButton: remove(dialog); return true;
    case kIdOk: accept(dialog); return true;
    case kIdCancel: return cancel(session_, dialog);
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------
// 1122 variable periods, individual first

void IndividualFirstPanelDialogProc::onInit(DialogControls& dialog) {
  Workspace& work = session_.work;
  PanelStructure& scratch = work.panelScratch;
  if (work.panelKindOpened != work.panelKindLast) {
    scratch.count = 0;
    for (PanelIndividualGroup& group : scratch.individualGroups) resetIndividualGroup(group);
  }
  workingCount_ = boundedGroupCount(scratch);
  const PanelIndividualGroup& first = scratch.individualGroups[0];
  dialog.setText(kPeriodBox, periodText(first.periods[0], sizeof first.periods[0]));
  dialog.setText(kNumberBox, numberText(first.individual));
  fillIndividuals(dialog);
  fillPeriods(dialog, 0);
}

void IndividualFirstPanelDialogProc::fillIndividuals(DialogControls& dialog) {
  dialog.clearItems(kFirstList);
  for (int g = 0; g < workingCount_; ++g)
    addLine(dialog, kFirstList, numberText(session_.work.panelScratch.individualGroups[g].individual));
}

void IndividualFirstPanelDialogProc::fillPeriods(DialogControls& dialog, int group) {
  dialog.clearItems(kPeriodList);
  if (group < 0 || group >= kPanelIndividuals) return;
  const PanelIndividualGroup& g = session_.work.panelScratch.individualGroups[group];
  for (int k = 0; k < boundedPeriodCount(g); ++k)
    addLine(dialog, kPeriodList, periodText(g.periods[k], sizeof g.periods[k]));
}

void IndividualFirstPanelDialogProc::addIndividual(DialogControls& dialog) {
  PanelIndividualGroup* groups = session_.work.panelScratch.individualGroups;
  const int individual = typedIndividualNumber(dialog.text(kNumberBox));
  if (individual < 1) {
    warn(dialog, text::kIndividualsAboveZero);
    return;
  }
  // Each individual is one group: a work file could not tell two groups of one number apart.
  for (int g = 0; g < workingCount_; ++g)
    if (groups[g].individual == individual) {
      warn(dialog, text::kIndividualRepeated);
      return;
    }
  if (workingCount_ >= kPanelIndividuals) {
    warn(dialog, text::kNoMoreIndividuals);
    return;
  }
  resetIndividualGroup(groups[workingCount_]);
  groups[workingCount_].individual = individual;
  ++workingCount_;
  dialog.clearItems(kPeriodList);
  sortIndividualGroups(groups, workingCount_);
  for (int g = workingCount_; g < kPanelIndividuals; ++g) resetIndividualGroup(groups[g]);
  fillIndividuals(dialog);
}

void IndividualFirstPanelDialogProc::removeIndividual(DialogControls& dialog) {
  PanelIndividualGroup* groups = session_.work.panelScratch.individualGroups;
  const int selected = dialog.selectedIndex(kFirstList);
  if (selected < 0 || selected >= workingCount_) return;
  dialog.setText(kNumberBox, numberText(groups[selected].individual));
  dialog.setText(kPeriodBox, periodText(groups[selected].periods[0], sizeof groups[selected].periods[0]));
  std::copy(groups + selected + 1, groups + workingCount_, groups + selected);
  resetIndividualGroup(groups[workingCount_ - 1]);
  --workingCount_;
  fillIndividuals(dialog);
  dialog.clearItems(kPeriodList);
}

void IndividualFirstPanelDialogProc::addPeriod(DialogControls& dialog) {
  const int selected = dialog.selectedIndex(kFirstList);
  if (selected < 0 || selected >= workingCount_) return;
  PanelIndividualGroup& group = session_.work.panelScratch.individualGroups[selected];
  dialog.setText(kNumberBox, numberText(group.individual));
  const std::string period = typedPeriod(dialog.text(kPeriodBox));
  if (period.empty() || readPeriodValue(period) < 1000) {
    warn(dialog, text::kPeriodAbove1000);
    return;
  }
  if (boundedPeriodCount(group) >= kPanelGroupPeriods) {
    warn(dialog, text::kNoMorePeriods);
    return;
  }
  const int count = boundedPeriodCount(group);
  writeField(group.periods[count], sizeof group.periods[count], period);
  group.periodCount = count + 1;
  sortGroupPeriods(group);
  blankUnusedPeriods(group);
  fillPeriods(dialog, selected);
}

void IndividualFirstPanelDialogProc::removePeriod(DialogControls& dialog) {
  const int selected = dialog.selectedIndex(kFirstList);
  if (selected < 0 || selected >= workingCount_) return;
  PanelIndividualGroup& group = session_.work.panelScratch.individualGroups[selected];
  const int count = boundedPeriodCount(group);
  const int period = dialog.selectedIndex(kPeriodList);
  if (period < 0 || period >= count) return;
  dialog.setText(kNumberBox, numberText(group.individual));
  dialog.setText(kPeriodBox, periodText(group.periods[period], sizeof group.periods[period]));
  for (int k = period; k + 1 < count; ++k)
    std::memcpy(group.periods[k], group.periods[k + 1], sizeof group.periods[k]);
  group.periodCount = count - 1;
  blankUnusedPeriods(group);
  fillPeriods(dialog, selected);
}

void IndividualFirstPanelDialogProc::accept(DialogControls& dialog) {
  Workspace& work = session_.work;
  PanelStructure& scratch = work.panelScratch;
  if (workingCount_ == 0) {
    warn(dialog, text::kEnterData);
    return;
  }
  scratch.count = workingCount_;
  PanelIndividualGroup* groups = scratch.individualGroups;
  for (int g = 0; g < workingCount_; ++g) {
    sortGroupPeriods(groups[g]);
    blankUnusedPeriods(groups[g]);
  }
  sortIndividualGroups(groups, workingCount_);
  for (int g = workingCount_; g < kPanelIndividuals; ++g) resetIndividualGroup(groups[g]);
  // The range runs to the last period of the last individual that has periods.
  std::string last;
  for (int g = workingCount_ - 1; g >= 0 && last.empty(); --g) {
    const int count = boundedPeriodCount(groups[g]);
    if (count > 0) last = periodText(groups[g].periods[count - 1], sizeof groups[g].periods[0]);
  }
  setRangeText(work, periodText(groups[0].periods[0], sizeof groups[0].periods[0]), last);
  dialog.endDialog(kIdOk);
}

bool IndividualFirstPanelDialogProc::onCommand(DialogControls& dialog, int id,
                                               Notification notification) {
  if (id == kFirstList && notification == Notification::kSelectionChanged) {
    fillPeriods(dialog, dialog.selectedIndex(kFirstList) < workingCount_
                            ? dialog.selectedIndex(kFirstList)
                            : -1);
    return true;
  }
  if (notification != Notification::kClicked) return false;
  switch (id) {
    case kAddButton: addIndividual(dialog); return true;
    case kDeleteButton: removeIndividual(dialog); return true;
    case kAddPeriodButton: addPeriod(dialog); return true;
    case kDeletePeriodButton: removePeriod(dialog); return true;
    case kIdOk: accept(dialog); return true;
    case kIdCancel: return cancel(session_, dialog);
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------
// 1119 labels of the individuals

void PanelLabelsDialogProc::onInit(DialogControls& dialog) {
  dialog.setText(kPeriodBox, " ");
  dialog.setText(kNumberBox, "1");
  fillList(dialog);
}

void PanelLabelsDialogProc::fillList(DialogControls& dialog) {
  const PanelStructure& scratch = session_.work.panelScratch;
  dialog.clearItems(kFirstList);
  char line[64];
  for (int i = 0; i < kPanelIndividuals; ++i) {
    const std::string label(fieldText(scratch.individualLabels[i], kLabelFieldSize));
    std::snprintf(line, sizeof line, "%2d---\"%s\"", i + 1, label.c_str());
    addLine(dialog, kFirstList, line);
  }
}

bool PanelLabelsDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  PanelStructure& scratch = session_.work.panelScratch;
  switch (id) {
    case kAddButton: {
      const int number = typedIndividualNumber(dialog.text(kNumberBox));
      if (number < 1 || number > kPanelIndividuals) {
        warn(dialog, text::kIndividualOrderInvalid);
        return true;
      }
      // At most 12 characters (never a split one), blanks removed, padded to 12.
      char* label = scratch.individualLabels[number - 1];
      const std::string typed = workfile::composedText(dialog.text(kPeriodBox));
      const std::string_view kept =
          trimmedText(leadingCharacters(typed, kLabelLength, kLabelFieldSize - 1));
      if (const std::string notHeld = characterNotHeldMessage(kept); !notHeld.empty()) {
        warn(dialog, notHeld);
        return true;
      }
      setTextField(label, kLabelFieldSize, kept, kLabelLength);
      padFieldToCharacters(label, kLabelFieldSize, kLabelLength);
      fillList(dialog);
      return true;
    }
    case kDeleteButton: {
      const int selected = dialog.selectedIndex(kFirstList);
      if (selected < 0 || selected >= kPanelIndividuals) return true;
      char* label = scratch.individualLabels[selected];
      dialog.setText(kNumberBox, numberText(selected + 1));
      dialog.setText(kPeriodBox, fieldText(label, kLabelFieldSize));
      blankTextField(label, kLabelFieldSize, kLabelLength);
      fillList(dialog);
      return true;
    }
    case kIdOk:
      dialog.endDialog(kIdOk);
      return true;
    case kIdCancel:
      return cancel(session_, dialog);
    default:
      return false;
  }
}

}  // namespace tarsil
