// libFuzzer target: any bytes as an older work file of 56-byte records.
#include "MURDEX00/older_work_file.h"
#include "tests/workfiles/fuzz/fuzz_work_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tarsil::Workspace;
  return tarsil::fuzzWorkFile(
      data, size, 56,
      [](Workspace& work, const std::string& path) {
        tarsil::Leefichatrabajo(work, path, tarsil::kNoWindow);
      },
      true);
}
