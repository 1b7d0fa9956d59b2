// The body both work-file fuzz targets share: the input's whole records are written to one
// temporary file, which the reader under test then reads into one long-lived work.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// The path of the inputs' file. The file is removed from its folder as soon as it is made
// and lives on only as an open descriptor, reached by its /proc path: no run leaves a file
// behind, however it ends.
inline const std::string& fuzzFilePath() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-work-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) std::abort();
    unlink(name.data());
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

// Whole records only, unless the reader reads past a short last piece: the TR2 reader
// refuses one at once, which the unit tests cover.
template <typename Reader>
int fuzzWorkFile(const uint8_t* data, std::size_t size, std::size_t recordSize, Reader read,
                 bool shortEndIgnored = false) {
  const std::string& path = fuzzFilePath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, shortEndIgnored ? size : size - size % recordSize, file);
  std::fclose(file);
  read(fuzzWork(), path);
  return 0;
}

}  // namespace tarsil
