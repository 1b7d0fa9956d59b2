// What the three test dialogs share: the series list, the menu entries that open them and the
// statement runner they use.
#include <string>

#include "estimation/dialogs/test_dialogs.h"
#include "estimation/test_messages.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "services.h"

namespace tarsil {

void fillSeriesNames(const Workspace& work, DialogControls& dialog, int listId) {
  const SeriesStore& store = work.seriesStore;
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j) {
    std::string name(store.seriesNames[j]);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (dialog.addItem(listId, name) < 0) {
      showMessage(dialog.handle(), test_text::kSeriesListError, test_text::kNotice);
    }
  }
}

namespace {

// Refuses a work without a data type; otherwise runs the dialog modally.
int openTestDialog(Workspace& work, WindowHandle owner, int templateId,
                   DialogProcedure& procedure) {
  if (work.seriesStore.dataType >= kNoDataType) {
    showMessage(owner, test_text::kInvalidDataType, test_text::kCancelled);
    return 1;
  }
  setCursor(CursorShape::kHourglass);
  runDialog(owner, templateId, procedure);
  setCursor(CursorShape::kArrow);
  return 0;
}

}  // namespace

int openGoldfeldQuandtDialog(Workspace& work, WindowHandle owner) {
  GoldfeldQuandtDialogProcedure procedure(work);
  return openTestDialog(work, owner, kGoldfeldQuandtDialog, procedure);
}

int openWhiteTestDialog(Workspace& work, WindowHandle owner) {
  WhiteTestDialogProcedure procedure(work);
  return openTestDialog(work, owner, kWhiteTestDialog, procedure);
}

int openRankTestDialog(Workspace& work, WindowHandle owner) {
  RankTestDialogProcedure procedure(work);
  return openTestDialog(work, owner, kRankTestDialog, procedure);
}

}  // namespace tarsil
