// libFuzzer target: any bytes as a TR2 work file. The reader either refuses them or reads
// them within the stores; varini3 then rebuilds the labels from whatever was read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KOVRAD44/work_file_library.h"
#include "workspace.h"

namespace {

tarsil::Workspace& fuzzWork() {
  static tarsil::Workspace* work = [] {
    auto* w = new tarsil::Workspace;
    if (!tarsil::createWorkStores(*w, tarsil::kNoWindow)) std::abort();
    tarsil::initWorkSession(*w);
    return w;
  }();
  return *work;
}

std::string fuzzPath() {
  static std::string path = [] {
    char name[] = "/tmp/fuzz-tr2-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzzPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  // Whole records only: a partial one is refused at once, which the unit tests cover.
  std::fwrite(data, 1, size - size % 40, file);
  std::fclose(file);
  tarsil::openWorkFile(fuzzWork(), path, tarsil::kNoWindow);
  return 0;
}
