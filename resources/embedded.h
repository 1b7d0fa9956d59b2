// The files of resources/ built into the program: the scripts and the images.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace tarsil {

struct EmbeddedFile {
  std::string_view name;  // file name without folder ("menus.txt", "imagen.png")
  std::span<const unsigned char> bytes;
};

const std::vector<EmbeddedFile>& embeddedFiles();

// The bytes of one embedded file; empty when there is none of that name.
std::span<const unsigned char> embeddedFile(std::string_view name);

// Every embedded script (*.txt) parsed once, in file-name order. A malformed script
// throws ResourceError naming its file and line.
const ResourceSet& programResources();

}  // namespace tarsil
