// Replaces a file only by a complete new one: writes a temporary file beside the target,
// checks every write, the flush and the close, and renames it over the target at the end.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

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
  // Buffers the bytes; false once any write has failed. Small pieces (a record) only go to
  // the buffer, which is written out each time it fills.
  bool write(const void* data, std::size_t size) {
    if (failed_ || descriptor_ < 0) return false;
    if (size < kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, data, size);
      used_ += size;
      return true;
    }
    return writeThrough(data, size);
  }
  // Room for `size` cleared bytes (at most kMaxPiece) at the end of what is buffered, for the
  // caller to fill in place: they are written with the rest. Once a write has failed, the
  // room is a scratch area and ok() is false.
  static constexpr std::size_t kMaxPiece = 64;
  unsigned char* append(std::size_t size) {
    unsigned char* at = scratch_;
    if (!failed_ && descriptor_ >= 0 && (size <= kBufferSize - used_ || flushBuffer())) {
      at = buffer_.get() + used_;
      used_ += size;
    }
    std::memset(at, 0, size);
    return at;
  }
  // True while every write has succeeded.
  bool ok() const { return !failed_ && descriptor_ >= 0; }

  // Writes what is buffered to the temporary file, whose path is then where the bytes so far
  // can be read back before the commit; false once any write has failed.
  bool flush() { return ok() && flushBuffer(); }
  const std::string& temporaryPath() const { return temporary_; }

  // Writes what is buffered, syncs, closes and renames over the target; false on failure,
  // in which case the target is untouched and the temporary removed.
  bool commit();

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  bool writeThrough(const void* data, std::size_t size);
  bool flushBuffer();
  void discard();

  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
  bool failed_ = false;
  std::unique_ptr<unsigned char[]> buffer_;  // kBufferSize bytes, of which used_ hold data
  std::size_t used_ = 0;
  unsigned char scratch_[kMaxPiece];
};

}  // namespace tarsil::workfile
