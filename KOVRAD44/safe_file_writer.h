// Replaces a file only by a complete new one: writes a temporary file beside the target,
// checks every write, the flush and the close, and renames it over the target at the end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarsil::workfile {

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter();  // a writer not committed removes its temporary file
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file in the target's folder; false when it cannot be created or when
  // the target exists and the user may not write it.
  bool create(const std::string& target);
  // Buffers the bytes; false once any write has failed.
  bool write(const void* data, std::size_t size);
  // Writes what is buffered, syncs, closes and renames over the target; false on failure,
  // in which case the target is untouched and the temporary removed.
  bool commit();

 private:
  bool flushBuffer();
  void discard();

  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
  bool failed_ = false;
  std::vector<unsigned char> buffer_;
};

}  // namespace tarsil::workfile
