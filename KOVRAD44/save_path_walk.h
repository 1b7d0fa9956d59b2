// The walk of a save's path: one name at a time from an open folder, every symbolic link on the
// way read by the program itself and held to the protected-symlinks rule, to the folder the
// file is written in. The safe writer goes on from the handles the walk opened.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "KOVRAD44/safe_file_writer.h"

namespace tarsil::workfile {

// Closes its descriptor when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(int fd) : fd_(fd) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

inline bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Called only inside the library: bound directly, never through its symbol table.
#define TARSIL_LIBRARY_INTERNAL [[gnu::visibility("hidden")]]

// The name under which the system shows an open descriptor's file: a path to that very file.
TARSIL_LIBRARY_INTERNAL std::string descriptorPath(int fd);

TARSIL_LIBRARY_INTERNAL std::string joinPath(const std::string& folder, const std::string& name);

// Where a walk of a path ended: the last folder, open, and the name in it; the node the name
// held (not followed), open without being read, when there was one.
struct Walked {
  Handle folder;
  std::string name;
  Handle file;
  struct stat found {};
  std::string fileText;  // how messages name the file
  struct stat where {};  // the last folder, as the check found it
  uid_t self = 0;        // this user (the effective one), where the check found a file
};

// Walks `path` one name at a time from an open folder (the root, or the current folder for a
// relative path), as the kernel would, but reading each symbolic link itself, of a folder as
// well as of the file, so that the protected-symlinks rule holds for every link whatever the
// system's own setting: another user's link in a folder anyone may write with the sticky bit
// refuses the save, naming the link. A name that changes while it is looked at is looked at
// again; links followed and names looked at again count together against the kernel's bound.
// False, with the refusal in `target`, when the walk does not reach a last folder.
TARSIL_LIBRARY_INTERNAL bool walkPath(const std::string& path, Walked& out, SaveTarget& target);

// Whether this user may act on the open file or folder as `mode` asks (W_OK, X_OK), as the
// kernel checks it; errno says why not.
TARSIL_LIBRARY_INTERNAL bool mayAccess(int fd, int mode);

// The file system's marks of an open node (STATX_ATTR_APPEND, STATX_ATTR_IMMUTABLE).
TARSIL_LIBRARY_INTERNAL bool isMarked(int fd, std::uint64_t mark);

// The refusal of a temporary the folder would not take, for the system's cause `error`.
TARSIL_LIBRARY_INTERNAL SaveRefusal refusalForAccess(int error);

// What a save to `path` meets, found without writing anything; `walked` keeps the folder's
// and the file's handles for the writer to go on with.
TARSIL_LIBRARY_INTERNAL SaveTarget inspectTarget(const std::string& path, Walked& walked);

}  // namespace tarsil::workfile
