// Whole-file reading and matrix blocks for the work-file readers.
#include "KOVRAD44/work_file_reading.h"

#include <cstdio>
#include <new>

namespace tarsil {

namespace workfile {

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  unsigned char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

bool takeMatrixBlocks(Workspace& work, int count, std::vector<MatrixHandle>& blocks) {
  blocks.clear();
  blocks.resize(kMatrixSlots);
  // Allocate first, so that a failure leaves every block of the work where it was.
  for (int k = 0; k < count; ++k) {
    if (work.matrixHandles[k] == nullptr) {
      blocks[k].reset(new (std::nothrow) double[kMatrixBlockSize]);
      if (blocks[k] == nullptr) return false;
    }
  }
  for (int k = 0; k < count; ++k) {
    if (blocks[k] == nullptr) blocks[k] = std::move(work.matrixHandles[k]);
  }
  return true;
}

}  // namespace workfile

}  // namespace tarsil
