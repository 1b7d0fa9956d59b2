#include "KOVRAD44/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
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

// The permissions a new file gets where it replaces none.
mode_t usualMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  }
  return true;
}

// Removes the temporaries of earlier saves of the same target: names of the exact form, regular
// files with one link, owned by this user and not held by a save still running (each save
// keeps its temporary locked while it writes).
void removeLeftTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int at = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!isTemporaryName(name, prefix)) continue;
    // Only a regular file is opened: opening a device or a pipe could act on it.
    struct stat named;
    if (fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
    const int file = openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) continue;
    struct stat opened;
    if (fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        opened.st_nlink == 1 && flock(file, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      unlinkat(at, name, 0);
    }
    close(file);
  }
  closedir(dir);
}

}  // namespace

std::string folderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temporaryNamePrefix(const std::string& fileName) {
  // FNV-1a, 64 bits: two targets of one folder share a prefix only by a rare accident.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : fileName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(".") + text + ".tmp-";
}

SafeFileWriter::~SafeFileWriter() { discard(); }

bool SafeFileWriter::create(const std::string& target) {
  discard();
  refusal_ = SaveRefusal::kNone;
  target_ = resolvedTarget(target);
  // A folder of the same name is said before anything is written.
  struct stat info;
  if (stat(target_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    refusal_ = SaveRefusal::kIsFolder;
    return false;
  }
  // The rename would replace a file the user may not write; refuse it as opening it for
  // writing would be refused. (A file that does not exist yet is created.)
  if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    refusal_ = errno == EROFS ? SaveRefusal::kFolderNotWritable : SaveRefusal::kCannotCreate;
    return false;
  }
  const std::size_t slash = target_.rfind('/');
  const std::string folderPrefix = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string namePrefix = temporaryNamePrefix(fileNameOf(target_));
  removeLeftTemporaries(folderOfPath(target_), namePrefix);
  std::string pattern = folderPrefix + namePrefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  descriptor_ = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor_ < 0) {
    refusal_ = errno == EACCES || errno == EPERM || errno == EROFS
                   ? SaveRefusal::kFolderNotWritable
                   : SaveRefusal::kCannotCreate;
    return false;
  }
  // Held while the save runs, so that another save of the same file leaves it alone.
  flock(descriptor_, LOCK_EX | LOCK_NB);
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
  // The file replaced keeps its owner and group where the user may give them (root, or a
  // group the user belongs to), and its permissions; a new file gets the usual ones.
  struct stat old;
  const bool replacing = stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  bool ok = true;
  if (replacing && (old.st_uid != geteuid() || old.st_gid != getegid()) &&
      fchown(descriptor_, old.st_uid, old.st_gid) != 0) {
    if (errno == EPERM) {
      if (fchown(descriptor_, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
        ok = false;
    } else if (errno != EINVAL) {
      ok = false;
    }
  }
  // After the owner, which may clear the set-id bits.
  ok = ok && fchmod(descriptor_, replacing ? old.st_mode & 07777 : usualMode()) == 0 &&
       fsync(descriptor_) == 0;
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
