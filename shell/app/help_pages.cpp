#include "shell/app/help_pages.h"

#include "platform/platform.h"

namespace tarsil {
namespace {

// Set by "Cancelar", cleared before a page opens its next page; shared by all pages.
int chainClosing = 0;

struct Chain {
  int page;
  int button;
  int next;
};

constexpr Chain kChains[] = {
    {1194, 5074, 1138}, {1138, 5035, 1128}, {1197, 5015, 1130}, {1130, 5058, 1127},
    {1127, 5033, 1131}, {1131, 5034, 1132}, {1132, 5073, 1217}, {1217, 5075, 1218},
    {1192, 5018, 1129}, {1191, 5065, 1133}, {1133, 5068, 1134}, {1190, 5070, 1135},
    {1135, 5071, 1136},
};

struct MenuPage {
  int command;
  int page;
};

constexpr MenuPage kMenuPages[] = {
    {2067, 1194}, {2101, 1114}, {2051, 1197}, {2068, 1193}, {2053, 1196},
    {2069, 1192}, {2084, 1191}, {2089, 1190}, {2096, 1220}, {2097, 1221},
    {2098, 1219}, {2102, 1224}, {2100, 1223}, {2046, 1198}, {2002, 1125},
};

}  // namespace

int nextHelpPage(int page, int buttonId) {
  for (const auto& chain : kChains)
    if (chain.page == page && chain.button == buttonId) return chain.next;
  return 0;
}

int helpPageOfCommand(int commandId) {
  for (const auto& entry : kMenuPages)
    if (entry.command == commandId) return entry.page;
  return 0;
}

void HelpPageProcedure::onInit(DialogControls& dialog) {
  // Only the About box has these controls; on other pages this changes nothing.
  for (int i = 0; i < 3; ++i) dialog.setText(134 + i, kCreditLines[i]);
}

bool HelpPageProcedure::onCommand(DialogControls& dialog, int id, Notification notification) {
  if (notification != Notification::kClicked) return false;
  if (id == kIdOk) {
    dialog.endDialog(kIdOk);
    return true;
  }
  if (id == kIdCancel) {
    chainClosing = 1;
    dialog.endDialog(kIdCancel);
    return true;
  }
  if (id == kPreviousPageButton) {
    dialog.endDialog(kPreviousPageButton);
    return true;
  }
  if (const int next = nextHelpPage(dialog.templateId(), id); next != 0) {
    chainClosing = 0;
    HelpPageProcedure procedure;
    runDialog(dialog.handle(), next, procedure);
    if (chainClosing == 1) dialog.endDialog(kIdCancel);
    return true;
  }
  return false;
}

int showHelpPage(Workspace& work, WindowHandle owner, int pageId) {
  (void)work;
  HelpPageProcedure procedure;
  runDialog(owner, pageId, procedure);
  return 0;
}

void showNotAssembled(WindowHandle owner) {
  HelpPageProcedure procedure;
  runDialog(owner, kNotAssembledPage, procedure);
}

}  // namespace tarsil
