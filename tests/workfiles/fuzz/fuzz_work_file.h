// The body both work-file fuzz targets share: the input's whole records are written to one
// temporary file, which the reader under test then reads into one long-lived work.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "workspace.h"

namespace tarsil {

inline Workspace& fuzzWork() {
  static Workspace* work = [] {
    auto* w = new Workspace;
    if (!createWorkStores(*w, kNoWindow)) std::abort();
    initWorkSession(*w);
    return w;
  }();
  return *work;
}

// Whole records only: a partial one is refused at once, which the unit tests cover.
template <typename Reader>
int fuzzWorkFile(const uint8_t* data, std::size_t size, std::size_t recordSize, Reader read) {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz-work-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size - size % recordSize, file);
  std::fclose(file);
  read(fuzzWork(), path);
  return 0;
}

}  // namespace tarsil
