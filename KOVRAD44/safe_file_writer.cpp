// The commit sequence of a save: the temporary created and locked beside the target, written,
// synced and closed, renamed over the name inside the folder's handle, the folder synced; on
// any failure the temporary removed.
#include "KOVRAD44/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "KOVRAD44/save_attributes.h"
#include "KOVRAD44/save_path_walk.h"

namespace tarsil::workfile {
namespace {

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

// Whether the file system takes no locks at all (NFS without its lock service, some user-space
// file systems): the save goes on without one.
bool locksUnsupported(int error) {
  return error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Whether `named`, found at the temporary's name, is the temporary `own` still: the same file,
// or, where the file system numbers a file anew (exFAT through FUSE after a refused rename), a
// regular file of the temporary's owner with one link and its size. The name is one this save
// made with six random letters and O_EXCL, and only its owner can put a file of that owner
// there, so no other file passes.
bool sameTemporary(const struct stat& named, const struct stat& own) {
  if (sameFile(named, own)) return true;
  return S_ISREG(named.st_mode) && named.st_dev == own.st_dev && named.st_uid == own.st_uid &&
         named.st_nlink == 1 && named.st_size == own.st_size;
}

// The refusal of a lock that failed on the temporary just made, for the system's cause: a
// failing disk, a file in use, no space or quota, in their own words; any other, as a
// temporary that cannot be made.
SaveRefusal refusalForLock(int error) {
  return error == EINVAL || error == ENAMETOOLONG ? SaveRefusal::kCannotCreate
                                                  : refusalForError(error, SaveRefusal::kCannotCreate);
}

// Creates and locks a temporary named `prefix` and six letters in the open folder, with the
// permissions `mode` under the umask; its descriptor, with its name in `name` and which file it
// is in `id`, or -1 with errno set and `lockFailed` saying whether the lock failed. Where the
// file system takes no locks the temporary goes unlocked and `locks` is false; a lock that
// fails otherwise fails the save at once (no later save takes a temporary just made for a
// leftover, so nothing but the file system refuses it). A name another save took meanwhile is
// made again under another. `unmasked` makes it at a creation the umask does not cut.
[[gnu::always_inline]] inline int createLockedTemporary(int folder, const std::string& prefix,
                                                       mode_t mode, std::string& name,
                                                       struct stat& id, bool& lockFailed,
                                                       bool& locks, bool unmasked) {
  lockFailed = false;
  locks = true;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + randomLetters(attempt);
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int file = unmasked ? createUnmasked(folder, candidate.c_str(), kFlags, mode)
                              : openat(folder, candidate.c_str(), kFlags, mode);
    if (file < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    int error = 0;
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
      if (locksUnsupported(errno)) {
        locks = false;
      } else {
        error = errno;
        lockFailed = true;
      }
    }
    struct stat opened;
    struct stat named;
    if (error == 0 && fstat(file, &opened) != 0) error = errno;
    bool listed = false;
    if (error == 0) {
      if (fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0)
        listed = sameTemporary(named, opened);
      else if (errno != ENOENT)
        error = errno;
    }
    if (listed) {
      name = candidate;
      id = opened;
      return file;
    }
    // Closed before it is removed: a share may refuse to remove an open file.
    close(file);
    if (error != 0) {
      unlinkat(folder, candidate.c_str(), 0);  // made with O_EXCL: this save's own
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  }
  return true;
}

// How long before this save's own temporary was made another one must have been last written to
// be taken for a leftover: a save closes its temporary, and so lets go of its lock, just before
// it renames it.
constexpr time_t kSettledSeconds = 10;

// Removes from the open folder the temporaries of earlier saves of the same target: names of
// the exact form, regular files with one link, owned by this user and not held by a save still
// running: each save keeps its temporary locked until it closes it, right before the rename, so
// one unlocked is left over once it was last written a while before this save's own temporary
// `own` was made (both times from the file system's clock). Removed while locked, or, on a
// share that refuses to remove an open file, once closed. Where the file system takes no locks
// (`locks` false) no save holds one, and the time alone tells a leftover.
void removeLeftTemporaries(int folder, const std::string& prefix, const struct stat& own,
                           bool locks) {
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
    if (fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        sameFile(named, own) || named.st_mtim.tv_sec > own.st_mtim.tv_sec - kSettledSeconds)
      continue;
    const int file = openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) continue;
    struct stat opened;
    const bool left = fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) &&
                      opened.st_uid == geteuid() && opened.st_nlink == 1 &&
                      opened.st_mtim.tv_sec <= own.st_mtim.tv_sec - kSettledSeconds &&
                      (!locks || flock(file, LOCK_EX | LOCK_NB) == 0 || locksUnsupported(errno)) &&
                      fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      sameFile(named, opened);
    const bool removed = left && unlinkat(at, name, 0) == 0;
    const int error = errno;
    close(file);
    if (left && !removed && error == EBUSY) unlinkat(at, name, 0);
  }
  closedir(dir);
}

// The permissions the temporary is created with: those the saved file is to have, so that a
// file system that sets them only at creation (a share that refuses to change them) needs no
// change. A new file gets what the kernel gives one (0666 under the umask, or the folder's
// default list). A file that replaces another takes its permissions under the umask where it
// is created with the old one's owner and group (the owner's reading and writing kept, for the
// writer to read it back); otherwise it is private until it takes the old one's attributes,
// so that no one reads it who may not read the file it replaces.
mode_t creationMode(const Walked& walked) {
  if (walked.file.get() < 0) return 0666;
  const struct stat& old = walked.found;
  const gid_t group = (walked.where.st_mode & S_ISGID) != 0 ? walked.where.st_gid : getegid();
  const mode_t mode = (old.st_mode & 0777) | 0600;
  return old.st_uid == walked.self && old.st_gid == group ? mode : mode & 0700;
}

}  // namespace

std::string temporaryNamePrefix(const std::string& fileName) {
  // FNV-1a, 64 bits: two targets of one folder share a prefix only by a rare accident.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : fileName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  // "." and the hash in 16 lower-case hex digits, then ".tmp-".
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[] = ".0123456789abcdef.tmp-";
  for (int digit = 0; digit < 16; ++digit)
    text[1 + digit] = kDigits[(hash >> (60 - 4 * digit)) & 0xf];
  return std::string(text, sizeof text - 1);
}

SafeFileWriter::~SafeFileWriter() { discard(); }

bool SafeFileWriter::create(const std::string& target) {
  discard();
  modeWanted_ = modeGiven_ = 0;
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
  bool lockFailed = false;
  bool locks = true;
  const mode_t mode = creationMode(walked);
  // The permissions the umask took from a replaced file's are given at once, while the
  // temporary is empty: a file system that will not change them (an SFTP server that forbids
  // it) may take them at a creation the umask does not cut, made once more.
  for (bool unmasked = false;; unmasked = true) {
    descriptor_ = createLockedTemporary(walked.folder.get(), namePrefix, mode, temporaryName_,
                                        temporaryId_, lockFailed, locks, unmasked);
    if (descriptor_ < 0 || walked.file.get() < 0 || unmasked ||
        (temporaryId_.st_mode & 0777) == (mode & 0777))
      break;
    const CreationMode given = giveCreationMode(descriptor_, temporaryId_, mode);
    if (given == CreationMode::kGiven) break;
    const int error = errno;
    close(descriptor_);
    unlinkat(walked.folder.get(), temporaryName_.c_str(), 0);  // made with O_EXCL: its own
    errno = error;
    descriptor_ = -1;
    if (given == CreationMode::kFailed) break;
  }
  if (descriptor_ < 0) {
    refusal_ = lockFailed ? refusalForLock(errno) : refusalForAccess(errno);
    refusalNamed_ = refusal_ == SaveRefusal::kFolderNotWritable ? folderOfPath(target_) : target_;
    temporaryName_.clear();
    return false;
  }
  removeLeftTemporaries(walked.folder.get(), namePrefix, temporaryId_, locks);
  folder_ = walked.folder.release();
  name_ = walked.name;
  checked_ = walked.file.release();
  found_ = {walked.found.st_dev, walked.found.st_uid, walked.found.st_gid, walked.found.st_mode};
  self_ = walked.self;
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

namespace {

// Whether `now`, a plain file on the file system `dev`, has the very owner, group and
// permissions given.
bool sameKeeping(const struct stat& now, dev_t dev, uid_t uid, gid_t gid, mode_t mode) {
  return S_ISREG(now.st_mode) && now.st_dev == dev && now.st_uid == uid && now.st_gid == gid &&
         (now.st_mode & 07777) == (mode & 07777);
}

}  // namespace

// Whether the name still holds what the check found there: the file checked, or nothing for a
// new file. A plain file with the very owner, group and permissions that the saved file carries,
// or that the file checked had, counts as unchanged too: only this user's own saves of the same
// file can put one there (two saves of one file running at once), and replacing it takes
// nothing from any other file. A look that fails for another cause than a missing name (a
// failing disk) sees nothing: kUnseen, errno set.
SafeFileWriter::NameState SafeFileWriter::lookAtName(const struct stat& written) const {
  struct stat now;
  for (int look = 1; fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0; ++look) {
    if (errno != ENOENT) return NameState::kUnseen;
    if (checked_ < 0) return NameState::kUnchanged;
    if (!mayHoldAgain(look)) return NameState::kChanged;
  }
  struct stat checked;
  if (checked_ >= 0 && fstat(checked_, &checked) == 0 && sameFile(now, checked))
    return NameState::kUnchanged;
  return sameKeeping(now, written.st_dev, written.st_uid, written.st_gid, written.st_mode) ||
                 (checked_ >= 0 && sameKeeping(now, found_.dev, found_.uid, found_.gid, found_.mode))
             ? NameState::kUnchanged
             : NameState::kChanged;
}

// Whether a name found empty at its `look`-th look may hold a file again in a moment, after a
// short wait: the file the check found is gone too (its handle answers ENOENT or ESTALE, or it
// has no name left), as while another save replaces it on a volume whose rename over a name
// takes the old file away first (an SFTP server without its atomic rename, a FUSE driver).
// Three looks in all.
bool SafeFileWriter::mayHoldAgain(int look) const {
  constexpr int kLooks = 3;
  if (look >= kLooks) return false;
  struct stat checked;
  if (fstat(checked_, &checked) == 0 ? checked.st_nlink != 0 : errno != ENOENT && errno != ESTALE)
    return false;
  const timespec moment{0, 10'000'000};
  nanosleep(&moment, nullptr);
  return true;
}

// When the file the check found can no longer be read through its handle, whether another save
// replaced it meanwhile by a file of its own (the owner, group and permissions the check found),
// which this save then replaces, reading what it keeps from that file: kUnchanged, with the
// handle on it. A local disk still reads a replaced file through its handle; a network or
// user-space file system answers ENOENT or ESTALE. kChanged when the name holds nothing or
// another file, kUnseen (errno set) when it cannot be looked at. The handle still on the file
// at the name (it failed for a cause of its own): kUnseen, errno 0.
SafeFileWriter::NameState SafeFileWriter::takeOtherSave() {
  int now = -1;
  for (int look = 1; (now = openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) < 0;
       ++look) {
    if (errno != ENOENT) return NameState::kUnseen;
    if (!mayHoldAgain(look)) return NameState::kChanged;
  }
  struct stat opened;
  struct stat checked;
  const bool seen = fstat(now, &opened) == 0;
  const int error = errno;
  if (seen && fstat(checked_, &checked) == 0 && sameFile(opened, checked)) {
    close(now);
    errno = 0;
    return NameState::kUnseen;
  }
  if (!seen || !sameKeeping(opened, found_.dev, found_.uid, found_.gid, found_.mode)) {
    close(now);
    errno = error;
    return seen ? NameState::kChanged : NameState::kUnseen;
  }
  close(checked_);
  checked_ = now;
  return NameState::kUnchanged;
}

bool SafeFileWriter::commit() {
  if (failed_ || descriptor_ < 0) return fail(error_);
  if (!flushBuffer()) return fail(error_);
  // The file replaced keeps its owner and group, permissions, access-control list and other
  // attributes: all read from the file the check found, through the handle opened on it then,
  // or, where another save replaced that file meanwhile, from the file it put there.
  constexpr int kAttributeAttempts = 3;
  struct stat old;
  bool replacing = false;
  for (int attempt = 1; checked_ >= 0; ++attempt) {
    int error = 0;
    if (fstat(checked_, &old) != 0) {
      error = errno;
    } else if (!S_ISREG(old.st_mode)) {
      break;
    } else if (keepAttributes(checked_, folder_, name_, old, self_, descriptor_)) {
      replacing = true;
      break;
    } else {
      error = errno;
    }
    // A handle that answers ENOENT or ESTALE, or no longer reaches the file (0), may be on a
    // file replaced by another save.
    if ((error != 0 && error != ENOENT && error != ESTALE) || attempt >= kAttributeAttempts)
      return fail(error);
    const NameState state = takeOtherSave();
    if (state == NameState::kChanged) return refuseAtCommit(SaveRefusal::kNameChanged, target_);
    if (state == NameState::kUnseen) return fail(errno != 0 ? errno : error);
  }
  struct stat written;
  if (fsync(descriptor_) != 0 || fstat(descriptor_, &written) != 0) return fail(errno);
  temporaryId_.st_size = written.st_size;  // the temporary's size as the rename finds it
  // Permissions the file system would give by no road: the save goes on, and says so.
  modeWanted_ = replacing ? old.st_mode & 07777 : 0;
  modeGiven_ = replacing ? written.st_mode & 07777 : 0;
  // Closed before it is renamed or removed: a share refuses both on an open file (SMB). The
  // lock goes with the descriptor; a later save takes the temporary for a leftover only once it
  // has stood unchanged for a while, and a failure from here on removes it too.
  const int closed = close(descriptor_);
  descriptor_ = -1;
  if (closed != 0) return fail(errno);
  struct stat temporary;
  if (fstatat(folder_, temporaryName_.c_str(), &temporary, AT_SYMLINK_NOFOLLOW) != 0 ||
      !sameTemporary(temporary, written))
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
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int file = openat(folder_, name_.c_str(), O_RDONLY | kFlags);
    if (file < 0 && errno == EACCES) file = openat(folder_, name_.c_str(), O_WRONLY | kFlags);
    if (file < 0) return false;
    const bool synced = syncfs(file) == 0;
    const int error = errno;
    close(file);
    errno = error;
    return synced;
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
  // A name the file system cannot hold, a file in use (mounted over the name, or held open on a
  // share): said as at the creation. A volume that cannot hold the name (FAT or exFAT through
  // FUSE, for ':', '\\', '|', '<') may answer ENOENT to the plain rename, after EINVAL to the
  // one that keeps an existing name: with the temporary and the folder still there, nothing else
  // is missing.
  if (error == EINVAL || error == ENAMETOOLONG || error == EBUSY)
    return refusalForError(error, SaveRefusal::kNone);
  if (error == ENOENT) {
    struct stat temporary;
    struct stat folder;
    if (fstatat(folder_, temporaryName_.c_str(), &temporary, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameTemporary(temporary, temporaryId_) && fstat(folder_, &folder) == 0 &&
        folder.st_nlink > 0)
      return SaveRefusal::kInvalidName;
  }
  if (!exists || old.st_uid == geteuid() || (error != EPERM && error != EACCES))
    return SaveRefusal::kNone;
  struct stat where;
  const bool sticky = fstat(folder_, &where) == 0 && (where.st_mode & S_ISVTX) != 0;
  return sticky ? SaveRefusal::kOtherOwnersFile : SaveRefusal::kOtherUsersFile;
}

void SafeFileWriter::discard() {
  // Closed before it is removed, as a share that refuses to remove an open file needs; removed
  // only while the name holds the temporary itself (its size as last seen, for a file system
  // that numbers it anew).
  if (descriptor_ >= 0) {
    struct stat own;
    if (!temporaryName_.empty() && fstat(descriptor_, &own) == 0) temporaryId_ = own;
    close(descriptor_);
  }
  descriptor_ = -1;
  if (!temporaryName_.empty() && folder_ >= 0) {
    struct stat named;
    if (fstatat(folder_, temporaryName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameTemporary(named, temporaryId_))
      unlinkat(folder_, temporaryName_.c_str(), 0);
  }
  temporaryName_.clear();
  temporary_.clear();
  for (int* fd : {&folder_, &checked_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  failed_ = true;
}

}  // namespace tarsil::workfile
