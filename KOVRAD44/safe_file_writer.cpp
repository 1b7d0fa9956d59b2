#include "KOVRAD44/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tarsil::workfile {
namespace {

// A symbolic link is replaced through its target, so that the link itself survives.
std::string resolvedTarget(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  return path;
}

// The permissions the new file gets: those of the file it replaces, else the usual ones.
mode_t modeForTarget(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { discard(); }

bool SafeFileWriter::create(const std::string& target) {
  discard();
  target_ = resolvedTarget(target);
  // The rename would replace a file the user may not write; refuse it as opening it for
  // writing would be refused. (A file that does not exist yet is created.)
  if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return false;
  std::string pattern = target_ + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  descriptor_ = mkstemp(name.data());
  if (descriptor_ < 0) return false;
  temporary_ = name.data();
  failed_ = false;
  // Not cleared: only the bytes written to it are ever read.
  if (buffer_ == nullptr) buffer_.reset(new unsigned char[kBufferSize]);
  used_ = 0;
  return true;
}

bool SafeFileWriter::writeThrough(const void* data, std::size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    std::size_t room = kBufferSize - used_;
    std::size_t part = size < room ? size : room;
    std::memcpy(buffer_.get() + used_, bytes, part);
    used_ += part;
    bytes += part;
    size -= part;
    if (used_ == kBufferSize && !flushBuffer()) return false;
  }
  return true;
}

bool SafeFileWriter::flushBuffer() {
  std::size_t done = 0;
  while (done < used_) {
    ssize_t written = ::write(descriptor_, buffer_.get() + done, used_ - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  used_ = 0;
  return true;
}

bool SafeFileWriter::commit() {
  if (failed_ || descriptor_ < 0 || !flushBuffer()) {
    discard();
    return false;
  }
  bool ok = fchmod(descriptor_, modeForTarget(target_)) == 0 && fsync(descriptor_) == 0;
  ok = close(descriptor_) == 0 && ok;
  descriptor_ = -1;
  if (!ok || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void SafeFileWriter::discard() {
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
  failed_ = true;
}

}  // namespace tarsil::workfile
