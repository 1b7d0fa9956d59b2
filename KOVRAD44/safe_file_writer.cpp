#include "KOVRAD44/safe_file_writer.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KOVRAD44/messages.h"

namespace tarsil::workfile {
namespace {

constexpr int kMaxLinksFollowed = 40;  // as the kernel follows at most

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPrefixOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether the kernel's protected-symlinks rule lets this user follow a link of `owner` in a
// folder of `where`: in a folder anyone may write with the sticky bit, only a link of this user
// or of the folder's owner is followed, so that no other user can redirect a save there.
bool mayFollowLink(uid_t owner, const struct stat& where) {
  if ((where.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return owner == geteuid() || owner == where.st_uid;
}

enum class Followed { kFile, kFailed, kForbidden };

// The file a path names once its symbolic links are followed, also when that file does not
// exist yet (a link's relative target is taken from the link's folder); the folder is given
// whole where it exists. kFailed for a loop of links; kForbidden, with the link in `file`, for
// a link the protected-symlinks rule does not let this user follow, whatever the system's own
// setting (the program follows the links itself, so the kernel never applies it). Each link is
// read in the folder it was checked in, and checked again after the reading: a link replaced
// meanwhile is looked at anew.
Followed followLinks(const std::string& path, std::string& file) {
  file = path;
  int followed = 0;
  for (;; ++followed) {
    const int folder = open(folderOfPath(file).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) break;
    const std::string name = fileNameOf(file);
    struct stat link;
    struct stat where;
    if (name.empty() || fstatat(folder, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode) || fstat(folder, &where) != 0) {
      close(folder);
      break;
    }
    if (followed == kMaxLinksFollowed) {
      close(folder);
      return Followed::kFailed;
    }
    if (!mayFollowLink(link.st_uid, where)) {
      close(folder);
      // A link further down the chain is named by its folder's whole path.
      char whole[PATH_MAX];
      if (followed > 0 && realpath(folderOfPath(file).c_str(), whole) != nullptr)
        file = (std::string(whole) == "/" ? "/" : std::string(whole) + "/") + name;
      return Followed::kForbidden;
    }
    std::vector<char> text(link.st_size > 0 ? static_cast<std::size_t>(link.st_size) + 1
                                            : PATH_MAX);
    const ssize_t length = readlinkat(folder, name.c_str(), text.data(), text.size());
    struct stat again;
    const bool same = fstatat(folder, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 &&
                      again.st_dev == link.st_dev && again.st_ino == link.st_ino &&
                      again.st_uid == link.st_uid && S_ISLNK(again.st_mode);
    close(folder);
    if (!same) continue;  // replaced while read: the name is looked at again
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return Followed::kFailed;
    const std::string target(text.data(), static_cast<std::size_t>(length));
    file = target.front() == '/' ? target : folderPrefixOf(file) + target;
  }
  if (followed == 0 || file.empty() || file.back() == '/') return Followed::kFile;
  char folder[PATH_MAX];
  if (realpath(folderOfPath(file).c_str(), folder) != nullptr) {
    const std::string whole = folder;
    file = (whole == "/" ? whole : whole + "/") + fileNameOf(file);
  }
  return Followed::kFile;
}

// Whether the file system marks the node append-only: it may not be replaced (nor, for a
// folder, may a name in it be renamed or removed), though it may be opened to append.
bool isAppendOnly(const std::string& path) {
  struct statx attributes;
  return statx(AT_FDCWD, path.c_str(), 0, 0, &attributes) == 0 &&
         (attributes.stx_attributes_mask & STATX_ATTR_APPEND) != 0 &&
         (attributes.stx_attributes & STATX_ATTR_APPEND) != 0;
}

// Whether this process holds the capability, as the kernel checks it.
bool hasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return geteuid() == 0;
  return ((data[capability / 32].effective >> (capability % 32)) & 1u) != 0;
}

SaveRefusal refusalForNode(mode_t mode) {
  if (S_ISDIR(mode)) return SaveRefusal::kIsFolder;
  if (S_ISFIFO(mode)) return SaveRefusal::kIsPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return SaveRefusal::kIsDevice;
  if (S_ISSOCK(mode)) return SaveRefusal::kIsSocket;
  return SaveRefusal::kNone;
}

// Six letters or digits for a temporary's name.
std::string randomLetters(int attempt) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t mixed = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^
                          static_cast<std::uint64_t>(getpid()) ^
                          (static_cast<std::uint64_t>(attempt) << 40);
    for (unsigned char& byte : bytes) {
      mixed = mixed * 6364136223846793005u + 1442695040888963407u;
      byte = static_cast<unsigned char>(mixed >> 56);
    }
  }
  std::string letters;
  for (unsigned char byte : bytes) letters.push_back(kLetters[byte % (sizeof kLetters - 1)]);
  return letters;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates and locks a temporary named `prefix` and six letters; its descriptor, or -1 with
// errno set. A later save removes unlocked temporaries of this form, and may have found this
// one between its creation and its lock: then it is made again under another name.
int createLockedTemporary(const std::string& prefix, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + randomLetters(attempt);
    const int file =
        open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat opened;
    struct stat named;
    const bool held = fstat(file, &opened) == 0 && flock(file, LOCK_EX | LOCK_NB) == 0;
    const bool listed = stat(candidate.c_str(), &named) == 0 && fstat(file, &opened) == 0 &&
                        sameFile(named, opened);
    if (held && listed) {
      path = candidate;
      return file;
    }
    if (listed) unlink(candidate.c_str());
    close(file);
  }
  errno = EEXIST;
  return -1;
}

// Gives the temporary the access-control list of the file it replaces, through libacl. A file
// without one gets its permissions' equivalent, which also drops an entry the temporary took
// from its folder's default list. A file system without access-control lists has nothing to
// copy.
bool copyAccessControl(const std::string& from, int to) {
  acl_t list = acl_get_file(from.c_str(), ACL_TYPE_ACCESS);
  if (list == nullptr) return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
  bool copied = acl_set_fd(to, list) == 0;
  if (!copied && (errno == ENOTSUP || errno == EOPNOTSUPP)) copied = acl_equiv_mode(list, nullptr) == 0;
  acl_free(list);
  return copied;
}

// Copies the other extended attributes of the file replaced. What the file system refuses to
// this user (the security and trusted name spaces, without the rights for them) is left out;
// only a full or failing disk fails the save.
bool copyExtendedAttributes(const std::string& from, int to) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = listxattr(from.c_str(), nullptr, 0);
    if (size <= 0) return true;  // none, or none the file system keeps
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = listxattr(from.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return true;
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    // The access-control lists are libacl's to copy; a default list belongs to folders.
    if (name == "system.posix_acl_access" || name == "system.posix_acl_default") continue;
    ssize_t size = getxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<std::size_t>(size));
    size = getxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0) continue;
    if (fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EIO)) {
      return false;
    }
  }
  return true;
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

namespace {

SaveRefusal refusalForAccess(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? SaveRefusal::kFolderNotWritable
                                                             : SaveRefusal::kCannotCreate;
}

}  // namespace

SaveTarget checkSaveTarget(const std::string& path) {
  SaveTarget target;
  switch (followLinks(path, target.file)) {
    case Followed::kFile:
      break;
    case Followed::kFailed:
      target.file = path;
      target.refusal = SaveRefusal::kCannotCreate;
      target.named = path;
      return target;
    case Followed::kForbidden:
      // Neither the link nor what it names is touched.
      target.refusal = SaveRefusal::kOtherOwnersLink;
      target.named = target.file;
      return target;
  }
  const std::string folder = folderOfPath(target.file);
  const auto refuse = [&target](SaveRefusal refusal, const std::string& named) {
    target.refusal = refusal;
    target.named = named;
    return target;
  };
  struct stat file;
  const bool exists = stat(target.file.c_str(), &file) == 0;
  if (exists) {
    // A node that is no file is never opened nor replaced.
    const SaveRefusal node = refusalForNode(file.st_mode);
    if (node != SaveRefusal::kNone) return refuse(node, target.file);
    // The rename would replace a file the user may not write; refuse it as opening it for
    // writing would be refused.
    if (faccessat(AT_FDCWD, target.file.c_str(), W_OK, AT_EACCESS) != 0) {
      return errno == EROFS ? refuse(SaveRefusal::kFolderNotWritable, folder)
                            : refuse(SaveRefusal::kCannotCreate, target.file);
    }
    // An append-only file cannot be renamed over (an immutable one is refused just above).
    if (isAppendOnly(target.file)) return refuse(SaveRefusal::kCannotCreate, target.file);
  } else if (errno == EACCES) {
    return refuse(SaveRefusal::kFolderNotWritable, folder);
  } else if (errno != ENOENT) {
    return refuse(SaveRefusal::kCannotCreate, target.file);
  }
  struct stat where;
  if (stat(folder.c_str(), &where) != 0) {
    return refuse(errno == EACCES ? SaveRefusal::kFolderNotWritable : SaveRefusal::kCannotCreate,
                  errno == EACCES ? folder : target.file);
  }
  if (!S_ISDIR(where.st_mode)) return refuse(SaveRefusal::kCannotCreate, target.file);
  // The temporary is made in the folder and renamed there.
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const SaveRefusal refusal = refusalForAccess(errno);
    return refuse(refusal, refusal == SaveRefusal::kFolderNotWritable ? folder : target.file);
  }
  // No name in an append-only folder may be renamed: the temporary could be neither put in
  // place nor removed.
  if (isAppendOnly(folder)) return refuse(SaveRefusal::kFolderNotWritable, folder);
  // In a folder with the sticky bit only the owner of a file or of the folder may rename over
  // the file (or one with the capability that overrides ownership).
  if (exists && (where.st_mode & S_ISVTX) != 0 && file.st_uid != geteuid() &&
      where.st_uid != geteuid() && !hasCapability(CAP_FOWNER)) {
    return refuse(SaveRefusal::kOtherOwnersFile, target.file);
  }
  return target;
}

bool saveCanReplace(const std::string& path) {
  return checkSaveTarget(path).refusal == SaveRefusal::kNone;
}

std::string saveRefusalText(SaveRefusal refusal, const std::string& named) {
  std::string_view format;
  switch (refusal) {
    case SaveRefusal::kFolderNotWritable:
      format = kFolderNotWritable;
      break;
    case SaveRefusal::kIsFolder:
      format = kIsFolder;
      break;
    case SaveRefusal::kIsPipe:
      format = kIsPipe;
      break;
    case SaveRefusal::kIsDevice:
      format = kIsDevice;
      break;
    case SaveRefusal::kIsSocket:
      format = kIsSocket;
      break;
    case SaveRefusal::kOtherOwnersFile:
      format = kOtherOwnersFile;
      break;
    case SaveRefusal::kOtherOwnersLink:
      format = kOtherOwnersLink;
      break;
    case SaveRefusal::kNone:
    case SaveRefusal::kCannotCreate:
      format = kCannotCreate;
      break;
  }
  std::string text(format);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, named);
  return text;
}

SafeFileWriter::~SafeFileWriter() { discard(); }

bool SafeFileWriter::create(const std::string& target) {
  discard();
  refusal_ = SaveRefusal::kNone;
  refusalNamed_.clear();
  const SaveTarget checked = checkSaveTarget(target);
  target_ = checked.file;
  if (checked.refusal != SaveRefusal::kNone) {
    refusal_ = checked.refusal;
    refusalNamed_ = checked.named;
    return false;
  }
  const std::string namePrefix = temporaryNamePrefix(fileNameOf(target_));
  removeLeftTemporaries(folderOfPath(target_), namePrefix);
  // A file that replaces another is private until it takes the old one's attributes; a new
  // file gets what the kernel gives one (the umask, or the folder's default list).
  struct stat old;
  const bool replacing = stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  descriptor_ =
      createLockedTemporary(folderPrefixOf(target_) + namePrefix, replacing ? 0600 : 0666, temporary_);
  if (descriptor_ < 0) {
    refusal_ = refusalForAccess(errno);
    refusalNamed_ = refusal_ == SaveRefusal::kFolderNotWritable ? folderOfPath(target_) : target_;
    temporary_.clear();
    return false;
  }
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
  // group the user belongs to), its permissions, access-control list and other attributes.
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
  // After the owner, which may clear the set-id bits; the list after the permissions, whose
  // group bits it sets from its mask.
  if (replacing) {
    ok = ok && fchmod(descriptor_, old.st_mode & 07777) == 0 &&
         copyAccessControl(target_, descriptor_) && copyExtendedAttributes(target_, descriptor_);
  }
  ok = ok && fsync(descriptor_) == 0;
  // The lock lives as long as any descriptor of the file: a second one keeps it past the
  // checked close until the rename is done, so that no other save takes the temporary for a
  // leftover in between.
  const int lock = ok ? fcntl(descriptor_, F_DUPFD_CLOEXEC, 0) : -1;
  ok = lock >= 0 && ok;
  ok = close(descriptor_) == 0 && ok;
  descriptor_ = lock;
  if (!ok || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  close(descriptor_);
  descriptor_ = -1;
  temporary_.clear();
  return true;
}

void SafeFileWriter::discard() {
  // Removed while still locked, so that no other save acts on it meanwhile.
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
  failed_ = true;
}

}  // namespace tarsil::workfile
