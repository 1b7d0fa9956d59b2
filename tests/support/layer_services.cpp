// The test programs that open windows or printouts of several layers fill the layers' service
// tables as the program does at start, before any test runs.
#include "shell/menu/menu_services.h"

namespace {

const bool installed = (tarsil::installLayerServices(), true);

}  // namespace
