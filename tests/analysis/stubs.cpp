// Stand-ins for what these tests do not link: the shell's grid refresh, its "No ensamblada"
// box and help pages, and the statement listing's painter. Weak, so real definitions win.
#include "platform/message_box.h"
#include "services.h"

namespace tarsil {

__attribute__((weak)) int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }
__attribute__((weak)) void showNotAssembled(WindowHandle owner) {
  showMessage(owner, "No ensamblada", "Opción del menú");
}
__attribute__((weak)) int printMainListing(Canvas&, WindowHandle) { return 0; }
__attribute__((weak)) int showHelpPage(Workspace&, WindowHandle, int) { return 0; }

}  // namespace tarsil
