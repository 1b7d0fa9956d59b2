// What a save meets before it writes anything, and the words every writer says it in.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/save_path_walk.h"
#include "platform/message_box.h"

namespace tarsil::workfile {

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

namespace {

// Whether this process holds the capability, as the kernel checks it.
bool hasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return geteuid() == 0;
  return ((data[capability / 32].effective >> (capability % 32)) & 1u) != 0;
}

// Whether the file may be opened for writing, as the file system answers when it is opened; a
// cause other than a refusal (a failing disk, a program being run from it) is no answer.
bool mayOpenForWriting(int folder, const std::string& name) {
  const int file =
      openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return errno != EACCES && errno != EPERM && errno != EROFS;
  close(file);
  return true;
}

SaveRefusal refusalForNode(mode_t mode) {
  if (S_ISDIR(mode)) return SaveRefusal::kIsFolder;
  if (S_ISFIFO(mode)) return SaveRefusal::kIsPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return SaveRefusal::kIsDevice;
  if (S_ISSOCK(mode)) return SaveRefusal::kIsSocket;
  return SaveRefusal::kNone;
}

}  // namespace

SaveRefusal refusalForAccess(int error) {
  return error == EACCES || error == EPERM || error == EROFS
             ? SaveRefusal::kFolderNotWritable
             : refusalForError(error, SaveRefusal::kCannotCreate);
}

namespace {

// What one walk of `path` meets; `replaced` set when the file the walk opened was gone by the
// time it was looked at through its handle: another program saved the file meanwhile (a
// network or user-space file system answers ENOENT or ESTALE on the handle of a file replaced
// there, where a local disk still reads it).
SaveTarget inspectOnce(const std::string& path, Walked& walked, bool& replaced) {
  replaced = false;
  SaveTarget target;
  // The file would be saved through the folders' handles, and then not open by its path.
  if (path.size() >= PATH_MAX) {
    target.file = path;
    target.refusal = SaveRefusal::kPathTooLong;
    target.named = path;
    return target;
  }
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
    walked.self = geteuid();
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
      if (errno == ENOENT || errno == ESTALE) {
        replaced = true;
        return refuse(SaveRefusal::kNameChanged, target.file);
      }
      if (errno == EROFS) return refuse(SaveRefusal::kFolderNotWritable, folder);
      if (errno != EACCES && errno != EPERM)
        return refuse(refusalForError(errno, SaveRefusal::kCannotCreate), target.file);
      return refuse(
          file.st_uid == walked.self ? SaveRefusal::kReadOnly : SaveRefusal::kOtherUsersFile,
          target.file);
    }
    // A share through FUSE may answer no question of access (SFTP), and its server decides
    // when the file is opened; another user's file is asked so, since a share may also refuse
    // to give its owner, and the save would then go on over a file the user may not write.
    if (file.st_uid != walked.self && !mayOpenForWriting(walked.folder.get(), walked.name)) {
      if (errno == EROFS) return refuse(SaveRefusal::kFolderNotWritable, folder);
      return refuse(SaveRefusal::kOtherUsersFile, target.file);
    }
  }
  struct stat where;
  if (fstat(walked.folder.get(), &where) != 0)
    return refuse(refusalForError(errno, SaveRefusal::kCannotCreate), target.file);
  walked.where = where;
  // The temporary is made in the folder and renamed there.
  if (!mayAccess(walked.folder.get(), W_OK | X_OK)) {
    const SaveRefusal refusal = refusalForAccess(errno);
    return refuse(refusal, refusal == SaveRefusal::kFolderNotWritable ? folder : target.file);
  }
  // No name in an append-only folder may be renamed: the temporary could be neither put in
  // place nor removed.
  if (isMarked(walked.folder.get(), STATX_ATTR_APPEND))
    return refuse(SaveRefusal::kFolderNotWritable, folder);
  if (exists && (where.st_mode & S_ISVTX) != 0 && file.st_uid != walked.self) {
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

// What a save to `path` meets, found without writing anything; `walked` keeps the folder's
// and the file's handles for the writer to go on with. A file replaced by another save while
// it was looked at is what a local disk shows: the name is walked again and the file now there
// is the one saved over; a name that keeps changing is a name changed during the save.
SaveTarget inspectTarget(const std::string& path, Walked& walked) {
  constexpr int kLooks = 3;
  for (int look = 1;; ++look) {
    bool replaced = false;
    SaveTarget target = inspectOnce(path, walked, replaced);
    if (!replaced || look >= kLooks) return target;
    walked.folder.reset();
    walked.file.reset();
    walked.name.clear();
    walked.fileText.clear();
    walked.found = {};
    walked.where = {};
  }
}

std::string folderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

SaveTarget checkSaveTarget(const std::string& path) {
  Walked walked;
  return inspectTarget(path, walked);
}

SaveRefusal refusalForError(int error, SaveRefusal otherwise) {
  switch (error) {
    case EINVAL:
    case ENAMETOOLONG:
      return SaveRefusal::kInvalidName;
    case EBUSY:
      return SaveRefusal::kFileInUse;
    case ENOSPC:
      return SaveRefusal::kNoSpace;
    case EDQUOT:
      return SaveRefusal::kQuotaExceeded;
    case EIO:
      return SaveRefusal::kDiskError;
    default:
      return otherwise;
  }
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
    case SaveRefusal::kPathTooLong:
      format = kPathTooLong;
      break;
    case SaveRefusal::kInvalidName:
      format = kInvalidName;
      break;
    case SaveRefusal::kFileInUse:
      format = kFileInUse;
      break;
    case SaveRefusal::kNoSpace:
      format = kNoSpace;
      break;
    case SaveRefusal::kQuotaExceeded:
      format = kQuotaExceeded;
      break;
    case SaveRefusal::kDiskError:
      format = kWriteError;
      break;
    case SaveRefusal::kNone:
    case SaveRefusal::kCannotCreate:
      format = kCannotCreate;
      break;
  }
  return withShownPath(format, named);
}

std::string saveFailureText(int error, const std::string& path) {
  const std::string_view format = error == ENOSPC   ? kNoSpace
                                  : error == EDQUOT ? kQuotaExceeded
                                  : error == EFBIG  ? kFileTooLarge
                                  : error == EBUSY  ? kFileInUse
                                                    : kWriteError;
  return withShownPath(format, path);
}

}  // namespace tarsil::workfile
