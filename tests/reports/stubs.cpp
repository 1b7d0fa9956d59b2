// Stand-ins for services of other subsystems that these tests reach but do not check.
#include "platform/canvas.h"
#include "services.h"

namespace tarsil {

int mainListingCalls = 0;

// Print kind 23's painter belongs to the statement language; here it only counts its calls
// and writes one line.
int printMainListing(Canvas& page, WindowHandle) {
  ++mainListingCalls;
  page.textOut(0, 0, "LISTADO");
  return 0;
}

}  // namespace tarsil
