// Stand-in for the help pages, which the application part provides to the program.
#include <vector>

#include "services.h"

namespace tarsil {
namespace testing {
std::vector<int> helpPagesShown;
}  // namespace testing

int showHelpPage(Workspace&, WindowHandle, int pageId) {
  testing::helpPagesShown.push_back(pageId);
  return 0;
}

}  // namespace tarsil
