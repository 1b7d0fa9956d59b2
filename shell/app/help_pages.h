// The help pages, the About box and the "No ensamblada" box: static pages served by one
// dialog procedure; "Siguiente" opens the next page of a chain, "Anterior" goes back one
// page and "Cancelar" closes the whole chain.
#pragma once

#include "platform/dialog.h"
#include "services.h"

namespace tarsil {

inline constexpr int kNotAssembledPage = 1125;
inline constexpr int kAboutBox = 1198;
inline constexpr int kPreviousPageButton = 5016;

// The page a "Siguiente" button of `page` opens, or 0.
int nextHelpPage(int page, int buttonId);

// The page that a command of the main menu's help opens (2046 the About box), or 0.
int helpPageOfCommand(int commandId);

class HelpPageProcedure final : public DialogProcedure {
 public:
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;
};

// The About box's three credit lines (controls 134, 135 and 136).
inline constexpr const char* kCreditLines[3] = {
    "Equipo de econometría de Tarsil",
    "Equipo de desarrollo de Tarsil",
    "Versión para Linux, 2026",
};

}  // namespace tarsil
