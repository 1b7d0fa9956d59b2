// A stand-in for the statement listing's painter, which the print service's table names: the
// report tests print kind 23 without the statement language.
#include "platform/canvas.h"
#include "services.h"

namespace tarsil {

int mainListingCalls = 0;

// Counts its calls and writes one line.
int printMainListing(Canvas& page, WindowHandle) {
  ++mainListingCalls;
  page.textOut(0, 0, "LISTADO");
  return 0;
}

}  // namespace tarsil
