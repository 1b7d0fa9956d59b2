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
#include "KOVRAD44/save_path_walk.h"

namespace tarsil::workfile {
namespace {

// Whether this user may act on the open file or folder as `mode` asks (W_OK, X_OK), as the
// kernel checks it; errno says why not.
bool mayAccess(int fd, int mode) {
  if (faccessat(fd, "", mode, AT_EACCESS | AT_EMPTY_PATH) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return faccessat(AT_FDCWD, descriptorPath(fd).c_str(), mode, AT_EACCESS) == 0;
}

// The file system's marks of an open node (STATX_ATTR_APPEND, STATX_ATTR_IMMUTABLE).
bool isMarked(int fd, std::uint64_t mark) {
  struct statx attributes;
  return statx(fd, "", AT_EMPTY_PATH, 0, &attributes) == 0 &&
         (attributes.stx_attributes_mask & mark) != 0 && (attributes.stx_attributes & mark) != 0;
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

// Creates and locks a temporary named `prefix` and six letters in the open folder; its
// descriptor, with its name in `name` and which file it is in `id`, or -1 with errno set. A
// later save removes unlocked temporaries of this form, and may have found this one between
// its creation and its lock: then it is made again under another name.
int createLockedTemporary(int folder, const std::string& prefix, mode_t mode, std::string& name,
                          struct stat& id) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + randomLetters(attempt);
    const int file = openat(folder, candidate.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat opened;
    struct stat named;
    const bool held = fstat(file, &opened) == 0 && flock(file, LOCK_EX | LOCK_NB) == 0;
    const bool listed = fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                        fstat(file, &opened) == 0 && sameFile(named, opened);
    if (held && listed) {
      name = candidate;
      id = opened;
      return file;
    }
    if (listed) unlinkat(folder, candidate.c_str(), 0);
    close(file);
  }
  errno = EEXIST;
  return -1;
}

// Where the attributes of the file replaced are read: the name under which the system shows
// the handle the check opened on it, or, without that, the file opened again through its
// folder's handle and found to be the same file. Never the path the user gave, which may by
// then lead elsewhere.
class AttributeSource {
 public:
  AttributeSource(int checked, int folder, const std::string& name) {
    path_ = descriptorPath(checked);
    if (access(path_.c_str(), F_OK) == 0) return;
    path_.clear();
    fd_.reset(openat(folder, name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened;
    struct stat wanted;
    if (fd_.get() >= 0 && (fstat(fd_.get(), &opened) != 0 || fstat(checked, &wanted) != 0 ||
                           !sameFile(opened, wanted)))
      fd_.reset();
  }
  bool usable() const { return !path_.empty() || fd_.get() >= 0; }
  acl_t accessList() const {
    return fd_.get() >= 0 ? acl_get_fd(fd_.get()) : acl_get_file(path_.c_str(), ACL_TYPE_ACCESS);
  }
  ssize_t names(char* list, std::size_t size) const {
    return fd_.get() >= 0 ? flistxattr(fd_.get(), list, size) : listxattr(path_.c_str(), list, size);
  }
  ssize_t value(const char* name, void* value, std::size_t size) const {
    return fd_.get() >= 0 ? fgetxattr(fd_.get(), name, value, size)
                          : getxattr(path_.c_str(), name, value, size);
  }

 private:
  std::string path_;
  Handle fd_;
};

// Gives the temporary the permissions of the file it replaces, where they differ from its own.
// A file system that holds no modes (FAT and exFAT through FUSE, which answer ENOSYS,
// EOPNOTSUPP or EPERM even on this user's own new file) has none to keep: the save goes on.
bool copyMode(int to, mode_t mode) {
  struct stat own;
  if (fstat(to, &own) != 0) return false;
  if ((own.st_mode & 07777) == mode) return true;
  if (fchmod(to, mode) == 0) return true;
  return errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EPERM;
}

// Gives the temporary the access-control list of the file it replaces, through libacl. A file
// without one gets its permissions' equivalent, which also drops an entry the temporary took
// from its folder's default list. A file system without access-control lists has nothing to
// copy.
bool copyAccessControl(const AttributeSource& from, int to) {
  acl_t list = from.accessList();
  if (list == nullptr) return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
  bool copied = acl_set_fd(to, list) == 0;
  if (!copied && (errno == ENOTSUP || errno == EOPNOTSUPP)) copied = acl_equiv_mode(list, nullptr) == 0;
  acl_free(list);
  return copied;
}

// Copies the other extended attributes of the file replaced. What the file system refuses to
// this user (the security and trusted name spaces, without the rights for them) is left out;
// only a full or failing disk fails the save.
bool copyExtendedAttributes(const AttributeSource& from, int to) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = from.names(nullptr, 0);
    if (size <= 0) return true;  // none, or none the file system keeps
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = from.names(names.data(), names.size());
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
    ssize_t size = from.value(name.c_str(), nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<std::size_t>(size));
    size = from.value(name.c_str(), value.data(), value.size());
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

// Removes from the open folder the temporaries of earlier saves of the same target: names of
// the exact form, regular files with one link, owned by this user and not held by a save still
// running (each save keeps its temporary locked while it writes).
void removeLeftTemporaries(int folder, const std::string& prefix) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return;
  }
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

SaveRefusal refusalForAccess(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? SaveRefusal::kFolderNotWritable
                                                             : SaveRefusal::kCannotCreate;
}

// What a save to `path` meets, found without writing anything; `walked` keeps the folder's
// and the file's handles for the writer to go on with.
SaveTarget inspectTarget(const std::string& path, Walked& walked) {
  SaveTarget target;
  if (!walkPath(path, walked, target)) return target;
  target.file = walked.fileText;
  const std::string folder = folderOfPath(target.file);
  const auto refuse = [&target](SaveRefusal refusal, const std::string& named) {
    target.refusal = refusal;
    target.named = named;
    return target;
  };
  const bool exists = walked.file.get() >= 0;
  const struct stat& file = walked.found;
  if (exists) {
    // A node that is no file is never opened nor replaced.
    const SaveRefusal node = refusalForNode(file.st_mode);
    if (node != SaveRefusal::kNone) return refuse(node, target.file);
    // Such a file can be renamed over by no one.
    if (isMarked(walked.file.get(), STATX_ATTR_IMMUTABLE))
      return refuse(SaveRefusal::kImmutable, target.file);
    if (isMarked(walked.file.get(), STATX_ATTR_APPEND))
      return refuse(SaveRefusal::kAppendOnly, target.file);
    // The rename would replace a file the user may not write; refuse it as opening it for
    // writing would be refused.
    if (!mayAccess(walked.file.get(), W_OK)) {
      if (errno == EROFS) return refuse(SaveRefusal::kFolderNotWritable, folder);
      if (errno != EACCES && errno != EPERM) return refuse(SaveRefusal::kCannotCreate, target.file);
      return refuse(file.st_uid == geteuid() ? SaveRefusal::kReadOnly : SaveRefusal::kOtherUsersFile,
                    target.file);
    }
  }
  struct stat where;
  if (fstat(walked.folder.get(), &where) != 0) return refuse(SaveRefusal::kCannotCreate, target.file);
  // The temporary is made in the folder and renamed there.
  if (!mayAccess(walked.folder.get(), W_OK | X_OK)) {
    const SaveRefusal refusal = refusalForAccess(errno);
    return refuse(refusal, refusal == SaveRefusal::kFolderNotWritable ? folder : target.file);
  }
  // No name in an append-only folder may be renamed: the temporary could be neither put in
  // place nor removed.
  if (isMarked(walked.folder.get(), STATX_ATTR_APPEND))
    return refuse(SaveRefusal::kFolderNotWritable, folder);
  if (exists && (where.st_mode & S_ISVTX) != 0 && file.st_uid != geteuid()) {
    // In a folder anyone may write with the sticky bit, a file of neither this user nor the
    // folder's owner is never replaced, by root neither (the kernel's protected-regular rule):
    // whoever put it there chose its owner and its mode, which a replaced file keeps.
    if ((where.st_mode & S_IWOTH) != 0 && file.st_uid != where.st_uid)
      return refuse(SaveRefusal::kOtherOwnersFile, target.file);
    // In any folder with the sticky bit only the owner of a file or of the folder may rename
    // over the file (or one with the capability that overrides ownership).
    if (where.st_uid != geteuid() && !hasCapability(CAP_FOWNER))
      return refuse(SaveRefusal::kOtherOwnersFile, target.file);
  }
  return target;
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

SaveTarget checkSaveTarget(const std::string& path) {
  Walked walked;
  return inspectTarget(path, walked);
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
    case SaveRefusal::kAppendOnly:
      format = kAppendOnly;
      break;
    case SaveRefusal::kImmutable:
      format = kImmutable;
      break;
    case SaveRefusal::kReadOnly:
      format = kReadOnly;
      break;
    case SaveRefusal::kOtherUsersFile:
      format = kOtherUsersFile;
      break;
    case SaveRefusal::kNameChanged:
      format = kNameChanged;
      break;
    case SaveRefusal::kFolderMissing:
      format = kFolderMissing;
      break;
    case SaveRefusal::kNotAFolder:
      format = kNotAFolder;
      break;
    case SaveRefusal::kTooManyLinks:
      format = kTooManyLinks;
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

std::string saveFailureText(int error, const std::string& path) {
  const std::string_view format = error == ENOSPC   ? kNoSpace
                                  : error == EDQUOT ? kQuotaExceeded
                                  : error == EFBIG  ? kFileTooLarge
                                                    : kWriteError;
  std::string text(format);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

SafeFileWriter::~SafeFileWriter() { discard(); }

bool SafeFileWriter::create(const std::string& target) {
  discard();
  refusal_ = SaveRefusal::kNone;
  refusalNamed_.clear();
  error_ = 0;
  Walked walked;
  const SaveTarget checked = inspectTarget(target, walked);
  target_ = checked.file;
  if (checked.refusal != SaveRefusal::kNone) {
    refusal_ = checked.refusal;
    refusalNamed_ = checked.named;
    return false;
  }
  const std::string namePrefix = temporaryNamePrefix(walked.name);
  removeLeftTemporaries(walked.folder.get(), namePrefix);
  // A file that replaces another is private until it takes the old one's attributes; a new
  // file gets what the kernel gives one (the umask, or the folder's default list).
  const bool replacing = walked.file.get() >= 0;
  descriptor_ = createLockedTemporary(walked.folder.get(), namePrefix, replacing ? 0600 : 0666,
                                      temporaryName_, temporaryId_);
  if (descriptor_ < 0) {
    refusal_ = refusalForAccess(errno);
    refusalNamed_ = refusal_ == SaveRefusal::kFolderNotWritable ? folderOfPath(target_) : target_;
    temporaryName_.clear();
    return false;
  }
  folder_ = walked.folder.release();
  name_ = walked.name;
  checked_ = walked.file.release();
  // The temporary is read back under the name the system shows its descriptor by, which no
  // change of the folders on the way can turn.
  temporary_ = descriptorPath(descriptor_);
  if (access(temporary_.c_str(), F_OK) != 0) temporary_ = joinPath(folderOfPath(target_), temporaryName_);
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
      error_ = written < 0 ? errno : 0;
      failed_ = true;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  used_ = 0;
  return true;
}

// Whether the name still holds what the check found there: the file checked, or nothing for a
// new file. A plain file with the very owner, group and permissions that the saved file carries
// counts as unchanged too: only this user's own saves of the same file can put one there (two
// saves of one file running at once), and replacing it takes nothing from any other file. A
// look that fails for another cause than a missing name (a failing disk) sees nothing: kUnseen,
// errno set.
SafeFileWriter::NameState SafeFileWriter::lookAtName(const struct stat& written) const {
  struct stat now;
  if (fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return NameState::kUnseen;
    return checked_ < 0 ? NameState::kUnchanged : NameState::kChanged;
  }
  struct stat checked;
  if (checked_ >= 0 && fstat(checked_, &checked) == 0 && sameFile(now, checked))
    return NameState::kUnchanged;
  return S_ISREG(now.st_mode) && now.st_dev == written.st_dev && now.st_uid == written.st_uid &&
                 now.st_gid == written.st_gid &&
                 (now.st_mode & 07777) == (written.st_mode & 07777)
             ? NameState::kUnchanged
             : NameState::kChanged;
}

bool SafeFileWriter::commit() {
  if (failed_ || descriptor_ < 0) return fail(error_);
  if (!flushBuffer()) return fail(error_);
  // The file replaced keeps its owner and group where the user may give them (root, or a
  // group the user belongs to), its permissions, access-control list and other attributes:
  // all read from the file the check found, through the handle opened on it then.
  struct stat old;
  const bool replacing = checked_ >= 0 && fstat(checked_, &old) == 0 && S_ISREG(old.st_mode);
  if (replacing && (old.st_uid != geteuid() || old.st_gid != getegid()) &&
      fchown(descriptor_, old.st_uid, old.st_gid) != 0) {
    if (errno == EPERM) {
      if (fchown(descriptor_, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
        return fail(errno);
    } else if (errno != EINVAL) {
      return fail(errno);
    }
  }
  // After the owner, which may clear the set-id bits; the list after the permissions, whose
  // group bits it sets from its mask.
  if (replacing) {
    const AttributeSource source(checked_, folder_, name_);
    if (!source.usable()) return fail(0);
    if (!copyMode(descriptor_, old.st_mode & 07777) || !copyAccessControl(source, descriptor_) ||
        !copyExtendedAttributes(source, descriptor_))
      return fail(errno);
  }
  struct stat written;
  if (fsync(descriptor_) != 0 || fstat(descriptor_, &written) != 0) return fail(errno);
  // The lock lives as long as any descriptor of the file: a second one keeps it past the
  // checked close until the rename is done, so that no other save takes the temporary for a
  // leftover in between, and so that a failure after the close still removes it.
  const int lock = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
  if (lock < 0) return fail(errno);
  const int closed = close(descriptor_);
  const int closeError = errno;
  descriptor_ = lock;
  if (closed != 0) return fail(closeError);
  struct stat temporary;
  if (fstatat(folder_, temporaryName_.c_str(), &temporary, AT_SYMLINK_NOFOLLOW) != 0 ||
      !sameFile(temporary, written))
    return fail(0);
  // The name is looked at once more just before the rename, inside the folder's handle, so
  // that only the last name, and only for that instant, is left to chance. A new file is put
  // in place only while the name holds nothing: what stood at the name at the rename itself
  // and is gone again was put in and taken out meanwhile (another user's link in a sticky
  // folder), a name changed during the save; what stands there still is a file that the name
  // may hold (this user's own save of the same file), replaced as any save replaces it. A
  // rename the system refuses while the name still holds what the check found is refused for
  // a cause of its own, said as such; with none seen it is tried again, and a refusal that
  // stays unexplained is a failed write: nothing says the name changed.
  constexpr int kRenameAttempts = 3;
  bool onlyIntoNothing = checked_ < 0;
  // A look at the name that fails says nothing of what the name holds: the save failed with
  // the look's cause, never as a name changed.
  const auto lookFailed = [this](NameState state) {
    return state == NameState::kUnseen ? fail(errno)
                                       : refuseAtCommit(SaveRefusal::kNameChanged, target_);
  };
  for (int attempt = 1;; ++attempt) {
    if (const NameState state = lookAtName(written); state != NameState::kUnchanged)
      return lookFailed(state);
    if (renameInPlace(onlyIntoNothing) == 0) break;
    const int error = errno;
    if (const NameState state = lookAtName(written); state != NameState::kUnchanged)
      return lookFailed(state);
    if (onlyIntoNothing && error == EEXIST) {
      struct stat now;
      if (fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0)
        onlyIntoNothing = false;
      else if (errno != ENOENT)
        return fail(errno);
      else if (attempt >= kRenameAttempts)
        return refuseAtCommit(SaveRefusal::kNameChanged, target_);
      continue;
    }
    const SaveRefusal cause = refusedRenameCause(error);
    if (cause != SaveRefusal::kNone) {
      return refuseAtCommit(cause, cause == SaveRefusal::kFolderNotWritable
                                       ? folderOfPath(target_)
                                       : target_);
    }
    if (error != EPERM || attempt >= kRenameAttempts) return fail(error);
  }
  // The temporary is the file at the name now: nothing is left to remove.
  temporaryName_.clear();
  const bool durable = syncFolder();
  const int error = errno;
  discard();
  if (!durable) error_ = error;
  return durable;
}

// Renames the temporary over the name; with `onlyIntoNothing` only while the name holds
// nothing (EEXIST otherwise), where the file system can tell.
int SafeFileWriter::renameInPlace(bool onlyIntoNothing) const {
  if (onlyIntoNothing) {
    const int renamed = renameat2(folder_, temporaryName_.c_str(), folder_, name_.c_str(),
                                  RENAME_NOREPLACE);
    if (renamed == 0 || (errno != EINVAL && errno != ENOSYS)) return renamed;
  }
  return renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str());
}

// Makes the rename last: the folder that holds the new name, synced. Its handle from the walk
// only names the folder; it is opened to be read through that handle. A folder this user may
// write but not read is synced with its whole file system, through the file. A file system
// that cannot sync a folder has nothing to sync.
bool SafeFileWriter::syncFolder() {
  const int folder = openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    if (errno != EACCES && errno != EPERM) return false;
    return syncfs(descriptor_) == 0;
  }
  const bool synced = fsync(folder) == 0 || errno == EINVAL;
  const int error = errno;
  close(folder);
  errno = error;
  return synced;
}

bool SafeFileWriter::fail(int error) {
  error_ = error;
  discard();
  return false;
}

bool SafeFileWriter::refuseAtCommit(SaveRefusal refusal, const std::string& named) {
  refusal_ = refusal;
  refusalNamed_ = named;
  discard();
  return false;
}

// Why the system refused the rename over the name, which still holds the file the check found
// there (or nothing, for a new file), when a cause the save can name explains it: the marks
// or the folder's permissions that changed since the check, or another user's file the system
// keeps from this user (in a user namespace, a file whose owner the namespace does not map).
// kNone when none does.
SaveRefusal SafeFileWriter::refusedRenameCause(int error) const {
  struct stat old;
  const bool exists = checked_ >= 0 && fstat(checked_, &old) == 0;
  if (exists && isMarked(checked_, STATX_ATTR_IMMUTABLE)) return SaveRefusal::kImmutable;
  if (exists && isMarked(checked_, STATX_ATTR_APPEND)) return SaveRefusal::kAppendOnly;
  if (error == EROFS || isMarked(folder_, STATX_ATTR_APPEND) ||
      isMarked(folder_, STATX_ATTR_IMMUTABLE) || !mayAccess(folder_, W_OK | X_OK))
    return SaveRefusal::kFolderNotWritable;
  if (!exists || old.st_uid == geteuid() || (error != EPERM && error != EACCES))
    return SaveRefusal::kNone;
  struct stat where;
  const bool sticky = fstat(folder_, &where) == 0 && (where.st_mode & S_ISVTX) != 0;
  return sticky ? SaveRefusal::kOtherOwnersFile : SaveRefusal::kOtherUsersFile;
}

void SafeFileWriter::discard() {
  // Removed while still locked, so that no other save acts on it meanwhile; only while the
  // name holds the temporary itself.
  if (!temporaryName_.empty() && folder_ >= 0) {
    struct stat named;
    if (fstatat(folder_, temporaryName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(named, temporaryId_))
      unlinkat(folder_, temporaryName_.c_str(), 0);
  }
  temporaryName_.clear();
  temporary_.clear();
  for (int* fd : {&descriptor_, &folder_, &checked_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  failed_ = true;
}

}  // namespace tarsil::workfile
