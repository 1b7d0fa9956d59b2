// Replaces a file only by a complete new one: writes a temporary file beside the target,
// checks every write, the flush and the close, and renames it over the target at the end.
// The temporary's name is short and fixed in form whatever the target's length (a dot, a hash
// of the target's name, ".tmp-" and six letters), so a target whose name takes the file
// system's whole limit can be saved too, and the temporaries that a save killed midway left
// behind are known by their name and removed by the next save of the same file.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace tarsil::workfile {

// Why create() refused.
enum class SaveRefusal {
  kNone,
  kCannotCreate,       // the target may not be written, or the folder does not exist
  kFolderNotWritable,  // the folder may not be written (or is on a read-only file system)
  kIsFolder,           // the target is a folder
};

// The folder part of a path: up to its last "/", "." when it has none.
std::string folderOfPath(const std::string& path);

// The start of the names of the temporary files that saves of the file named `fileName` make
// in its folder, followed by six letters or digits.
std::string temporaryNamePrefix(const std::string& fileName);

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter();  // a writer not committed removes its temporary file
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file in the target's folder, after removing the temporaries that
  // earlier saves of the same target left (regular files of this user that no save holds
  // open); false, saying why in refusal(), when the target is a folder, when it exists and
  // the user may not write it, or when the temporary cannot be created.
  bool create(const std::string& target);
  SaveRefusal refusal() const { return refusal_; }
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

  // Writes what is buffered, gives the file the owner, group and permissions of the file it
  // replaces (the owner and group where the user may), syncs, closes and renames over the
  // target; false on failure, in which case the target is untouched and the temporary removed.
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
  SaveRefusal refusal_ = SaveRefusal::kNone;
  std::unique_ptr<unsigned char[]> buffer_;  // kBufferSize bytes, of which used_ hold data
  std::size_t used_ = 0;
  unsigned char scratch_[kMaxPiece];
};

}  // namespace tarsil::workfile
