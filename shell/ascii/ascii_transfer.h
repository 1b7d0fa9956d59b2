// The ASCII transfer commands: "Importar de ASCII" (mode 0) and "Exportar a ASCII" (mode 1).
#pragma once

#include "platform/window_handle.h"
#include "shell/ascii/ascii_options.h"
#include "workspace.h"

namespace tarsil {

// Runs one transfer over the sample first..last with its questions and dialogs; always 0.
int runAsciiTransfer(Workspace& work, WindowHandle owner, int mode, int first, int last);

// The options and field table kept between the transfers of this run.
AsciiTransferState& asciiTransferState();

}  // namespace tarsil
