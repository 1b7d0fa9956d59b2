#include "resources/embedded.h"

#include <algorithm>
#include <string>

namespace tarsil {

std::span<const unsigned char> embeddedFile(std::string_view name) {
  for (const auto& file : embeddedFiles())
    if (file.name == name) return file.bytes;
  return {};
}

const ResourceSet& programResources() {
  static const ResourceSet resources = [] {
    std::vector<const EmbeddedFile*> scripts;
    for (const auto& file : embeddedFiles())
      if (file.name.ends_with(".txt") && file.name != "README.txt") scripts.push_back(&file);
    std::sort(scripts.begin(), scripts.end(),
              [](const EmbeddedFile* a, const EmbeddedFile* b) { return a->name < b->name; });
    ResourceSet set;
    for (const auto* script : scripts) {
      const std::string_view text(reinterpret_cast<const char*>(script->bytes.data()),
                                  script->bytes.size());
      set.parseScript(text, "resources/" + std::string(script->name));
    }
    return set;
  }();
  return resources;
}

}  // namespace tarsil
