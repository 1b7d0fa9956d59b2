// libFuzzer target: any bytes as a TR2 work file. The reader either refuses them or reads
// them within the stores; varini3 then rebuilds the labels from whatever was read.
#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/fuzz/fuzz_work_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tarsil::Workspace;
  return tarsil::fuzzWorkFile(data, size, 40, [](Workspace& work, const std::string& path) {
    tarsil::openWorkFile(work, path, tarsil::kNoWindow);
  });
}
