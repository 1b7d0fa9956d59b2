// Stand-ins for services whose providers are not built yet.
#include "services.h"

namespace tarsil {

int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }

}  // namespace tarsil
