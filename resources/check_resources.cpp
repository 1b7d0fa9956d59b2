// Parses every embedded resource script; a malformed one is reported with its line.
#include <cstdio>

#include "resources/embedded.h"

int main() {
  try {
    const auto& resources = tarsil::programResources();
    std::printf("resources: %zu dialogs, %zu menus, %zu bitmaps\n", resources.dialogs().size(),
                resources.menus().size(), resources.bitmaps().size());
    return 0;
  } catch (const tarsil::ResourceError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
