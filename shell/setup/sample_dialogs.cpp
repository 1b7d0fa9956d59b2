// Setting the sample bounds by dialog, and showing the current sample.
#include "shell/setup/sample_dialogs.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "services.h"
#include "shell/setup/data_type.h"
#include "shell/setup/sample_bounds.h"
#include "shell/setup/setup_texts.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

namespace text = setup_text;

constexpr int kStartBoundBox = 177;
constexpr int kEndBoundBox = 178;
constexpr int kFirstPeriodText = 183;
constexpr int kLastPeriodText = 184;
constexpr int kRangeText = 185;
constexpr int kCountText = 186;
constexpr std::size_t kBoundBoxChars = 18;

void refuseNoDataType(WindowHandle owner) {
  showMessage(owner, text::kInvalidDataType, text::kCancelledCaption, MessageIcon::kInformation,
              MessageButtons::kOk);
}

std::string withoutTrailingBlanks(std::string_view value) {
  const auto last = value.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{} : value.substr(0, last + 1));
}

std::string labelOf(const SeriesStore& store, int t) {
  if (t < 0 || t >= kMaxObservations) return {};
  return withoutTrailingBlanks(fieldText(store.periodLabels[t], kPeriodLabelSize));
}

}  // namespace

int openSampleDialog(Workspace& work, WindowHandle owner) {
  if (work.seriesStore.dataType >= kNoDataType) {
    refuseNoDataType(owner);
    return 1;
  }
  SampleDialogProc procedure(work);
  runDialog(owner, kSampleDialog, procedure);
  return 0;
}

void SampleDialogProc::onInit(DialogControls& dialog) {
  const SampleBoundTexts texts = formatSampleBounds(work_);
  dialog.setText(kStartBoundBox, texts.startBoundText);
  dialog.setText(kEndBoundBox, texts.endBoundText);
}

bool SampleDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  switch (id) {
    case kIdOk:
      // A box gives at most 18 characters.
      readSampleBound(work_, BoundSide::kStart,
                      trimmedText(std::string_view(dialog.text(kStartBoundBox)).substr(0, kBoundBoxChars)));
      readSampleBound(work_, BoundSide::kEnd,
                      trimmedText(std::string_view(dialog.text(kEndBoundBox)).substr(0, kBoundBoxChars)));
      recomputeSample(work_);
      dialog.endDialog(kIdOk);
      return true;
    case kIdCancel:
      dialog.endDialog(kIdCancel);
      return true;
    case kHelpButton:
      showHelpPage(work_, dialog.handle(), kRangeHelpPage);
      return true;
    default:
      return false;
  }
}

int showCurrentSample(Workspace& work, WindowHandle owner) {
  CurrentSampleDialogProc procedure(work);
  runDialog(owner, kCurrentSampleDialog, procedure);
  return 0;
}

void CurrentSampleDialogProc::onInit(DialogControls& dialog) {
  const SeriesStore& store = work_.seriesStore;
  if (store.dataType >= kNoDataType) {
    refuseNoDataType(dialog.handle());
    dialog.endDialog(kIdCancel);
    return;
  }
  const int n = store.observationCount;
  if (n <= kMaxObservations) {
    dialog.setText(kFirstPeriodText, "Período inicial: " + labelOf(store, work_.settings.sampleFirst));
    dialog.setText(kLastPeriodText, "Período final: " + labelOf(store, work_.settings.sampleLast));
  }
  dialog.setText(kRangeText,
                 "Muestra máxima: " + withoutTrailingBlanks(fieldText(store.rangeText, kRangeTextSize)));
  char count[48];
  std::snprintf(count, sizeof count, "Número máximo datos: %d", n);
  dialog.setText(kCountText, count);
}

bool CurrentSampleDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  if (id == kIdOk || id == kIdCancel) {
    dialog.endDialog(id);
    return true;
  }
  return false;
}

}  // namespace tarsil
