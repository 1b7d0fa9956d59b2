// Parses every embedded resource script; a malformed one is reported with its line.
#include <cstdio>

#include "resources/embedded.h"

int main() {
  try {
    const auto& resources = tarsil::programResources();
    for (const auto& [id, dialog] : resources.dialogs())
      if (!dialog.menuName.empty() && resources.findMenu(dialog.menuName) == nullptr) {
        std::fprintf(stderr, "%s: dialog %d names the menu %s, which is not defined\n",
                     dialog.source.c_str(), id, dialog.menuName.c_str());
        return 1;
      }
    std::printf("resources: %zu dialogs, %zu menus, %zu bitmaps\n", resources.dialogs().size(),
                resources.menus().size(), resources.bitmaps().size());
    return 0;
  } catch (const tarsil::ResourceError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
