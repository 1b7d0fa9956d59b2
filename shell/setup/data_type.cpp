// The data-type command and its dialogs: name, data type and range of a new work.
#include "shell/setup/data_type.h"

#include <cstring>
#include <string>

#include "KOVRAD44/text_composition.h"
#include "platform/platform.h"
#include "services.h"
#include "shell/setup/panel_dialogs.h"
#include "shell/setup/panel_structure.h"
#include "shell/setup/range_validation.h"
#include "shell/setup/setup_texts.h"
#include "shell/setup/text_fields.h"
#include "shell/work_text.h"

namespace tarsil {
namespace {

namespace text = setup_text;

constexpr int kWorkNameBox = 101;
constexpr int kFirstTypeRadio = 4001;  // 4001 to 4005: data types 0 to 4
constexpr int kLastTypeRadio = 4005;
constexpr int kLabelsCheck = 1018;
constexpr int kStartBox = 104;
constexpr int kEndBox = 105;
constexpr std::size_t kWorkNameChars = 8;

void refuse(DialogControls& dialog, std::string_view message, std::string_view caption) {
  showMessage(dialog.handle(), message, caption, MessageIcon::kInformation, MessageButtons::kOk);
}

// Runs the range or panel dialog of the data type; true when it was accepted.
bool runRangeDialog(DataTypeSession& session, WindowHandle owner, int dataType) {
  Workspace& work = session.work;
  switch (dataType) {
    case kUndated: {
      UndatedRangeDialogProc procedure(session);
      runDialog(owner, kUndatedRangeDialog, procedure);
      break;
    }
    case kAnnual: {
      AnnualRangeDialogProc procedure(session);
      runDialog(owner, kAnnualRangeDialog, procedure);
      break;
    }
    case kQuarterly: {
      QuarterlyRangeDialogProc procedure(session);
      runDialog(owner, kQuarterlyRangeDialog, procedure);
      break;
    }
    case kMonthly: {
      MonthlyRangeDialogProc procedure(session);
      runDialog(owner, kMonthlyRangeDialog, procedure);
      break;
    }
    default: {
      PanelDataDialogProc procedure(session);
      runDialog(owner, kPanelDataDialog, procedure);
      // Accepted or not, the kind of periods dialog opened last is remembered.
      work.panelKindLast = work.panelKindOpened;
      break;
    }
  }
  return session.rangeAccepted == 1;
}

}  // namespace

int onDataTypeCommand(Workspace& work, WindowHandle owner) {
  DataTypeSession session{work, owner};
  SeriesStore& store = work.seriesStore;
  // What a cancelled command gives back.
  char workName[kWorkNameSize];
  char rangeText[kRangeTextSize];
  std::memcpy(workName, store.workName, sizeof workName);
  std::memcpy(rangeText, store.rangeText, sizeof rangeText);
  const int16_t dataType = store.dataType;

  preparePanelScratch(work);
  // A matrix typed in the editor and never stored goes with the old work too.
  if (store.seriesCount != 0 || holdsUnsavedEdits(work))
    showMessage(owner, text::kSaveFirst, text::kWarningCaption, MessageIcon::kInformation,
                MessageButtons::kOk);
  session.dataTypeCancelled = 0;
  DataTypeDialogProc procedure(session);
  if (runDialog(owner, kDataTypeDialog, procedure) < 0) session.dataTypeCancelled = 1;

  if (session.dataTypeCancelled == 0) {
    if (session.panelDefined == 1) copyPanelScratchBack(work);
    work.settings.observationLabelsFlag = session.labelsWanted;
    initNewWork(work, owner);
  } else {
    std::memcpy(store.workName, workName, sizeof workName);
    std::memcpy(store.rangeText, rangeText, sizeof rangeText);
    store.dataType = dataType;
  }
  return 1;
}

void DataTypeDialogProc::onInit(DialogControls& dialog) {
  SeriesStore& store = session_.work.seriesStore;
  std::memcpy(session_.savedWorkName, store.workName, sizeof session_.savedWorkName);
  session_.savedDataType = store.dataType;
  writeField(store.workName, sizeof store.workName, text::kProposedWorkName);
  dialog.setText(kWorkNameBox, text::kProposedWorkName);
  if (store.dataType >= kUndated && store.dataType <= kPanel)
    dialog.checkRadio(kFirstTypeRadio, kLastTypeRadio, kFirstTypeRadio + store.dataType);
}

void DataTypeDialogProc::accept(DialogControls& dialog) {
  SeriesStore& store = session_.work.seriesStore;
  // The name: blanks removed at both ends, at most 8 characters (never a split character).
  const std::string typed(trimmedText(workfile::composedText(dialog.text(kWorkNameBox))));
  const std::string name(trimmedText(cutCharacters(typed, kWorkNameChars, kWorkNameSize - 1)));
  if (const std::string notHeld = characterNotHeldMessage(name); !notHeld.empty()) {
    refuse(dialog, notHeld, text::kCancelledCaption);
    dialog.setFocus(kWorkNameBox);
    return;
  }
  writeField(store.workName, sizeof store.workName, name);
  if (name.empty()) {
    refuse(dialog, text::kEnterWorkName, text::kCancelledCaption);
    return;
  }
  store.dataType = kNoDataType;
  for (int id = kFirstTypeRadio; id <= kLastTypeRadio; ++id)
    if (dialog.isChecked(id)) store.dataType = static_cast<int16_t>(id - kFirstTypeRadio);
  if (store.dataType == kNoDataType) {
    refuse(dialog, text::kEnterDataType, text::kCancelledCaption);
    return;
  }

  session_.dataTypeCancelled = 0;
  session_.rangeAccepted = 0;
  if (runRangeDialog(session_, dialog.handle(), store.dataType)) {
    if (store.dataType == kPanel) session_.panelDefined = 1;
    else composeRangeText(store, session_.work.rangeMemory);
    dialog.endDialog(kIdOk);
  } else {
    session_.dataTypeCancelled = 1;
    dialog.setFocus(kWorkNameBox);
  }
}

bool DataTypeDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  SeriesStore& store = session_.work.seriesStore;
  switch (id) {
    case kIdOk:
      accept(dialog);
      return true;
    case kIdCancel:
      session_.dataTypeCancelled = 1;
      store.dataType = static_cast<int16_t>(session_.savedDataType);
      std::memcpy(store.workName, session_.savedWorkName, sizeof store.workName);
      dialog.endDialog(kIdCancel);
      return true;
    case kHelpButton:
      showHelpPage(session_.work, dialog.handle(), kRangeHelpPage);
      return true;
    default:
      return false;
  }
}

void UndatedRangeDialogProc::onInit(DialogControls& dialog) {
  dialog.setChecked(kLabelsCheck, false);
  session_.labelsWanted = 0;
}

bool UndatedRangeDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  if (id == kIdOk) {
    session_.work.seriesStore.observationCount = kMaxObservations;
    session_.labelsWanted = dialog.isChecked(kLabelsCheck) ? 1 : 0;
    session_.rangeAccepted = 1;
    dialog.endDialog(kIdOk);
    return true;
  }
  if (id == kIdCancel) {
    session_.dataTypeCancelled = 1;
    dialog.endDialog(kIdCancel);
    return true;
  }
  return false;
}

void DatedRangeDialogProc::onInit(DialogControls& dialog) {
  const RangeMemory& memory = session_.work.rangeMemory;
  dialog.setText(kStartBox, trimmedText(fieldText(memory.rangeStartYear, sizeof memory.rangeStartYear)));
  dialog.setText(kEndBox, trimmedText(fieldText(memory.rangeEndYear, sizeof memory.rangeEndYear)));
}

bool DatedRangeDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  if (id == kIdOk) {
    const RangeKind kind = kind_ == 1   ? RangeKind::kAnnual
                           : kind_ == 2 ? RangeKind::kQuarterly
                                        : RangeKind::kMonthly;
    const RangeCheck check =
        validateRange(session_.work.rangeMemory, kind, dialog.text(kStartBox), dialog.text(kEndBox));
    if (!check.accepted) {
      refuse(dialog, check.message, text::kCancelledCaption);
      return true;
    }
    session_.rangeAccepted = 1;
    dialog.endDialog(kIdOk);
    return true;
  }
  if (id == kIdCancel) {
    session_.dataTypeCancelled = 1;
    dialog.endDialog(kIdCancel);
    return true;
  }
  return false;
}

}  // namespace tarsil
