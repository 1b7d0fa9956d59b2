// Services that the statement language calls in parts of the program not in this build.
// Each is a weak definition that shows the "No ensamblada" box and fails, so a statement
// that needs a missing part stops its run instead of the program failing to link. The
// library is linked after every subsystem library: a real implementation always wins.
#include "services.h"

#define TARSIL_NOT_ASSEMBLED __attribute__((weak))

namespace tarsil {

// The listing of the statement text is printed only from "Imprimir selección".
TARSIL_NOT_ASSEMBLED int printMainListing(Canvas&, WindowHandle owner) {
  showNotAssembled(owner);
  return 0;
}

}  // namespace tarsil
