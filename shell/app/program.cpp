#include "platform/platform.h"
#include "services.h"
#include "shell/app/main_window.h"

namespace tarsil {

int runProgram(Workspace& work, ShellHooks hooks) {
  MainWindow main(work, std::move(hooks));
  if (!main.create()) return 0;
  initWorkSession(work);
  resetEstimationState(work);
  return platform().runMessageLoop();
}

}  // namespace tarsil
