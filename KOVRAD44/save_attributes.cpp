// The attributes a replaced file keeps, copied to the temporary that replaces it.
#include "KOVRAD44/save_attributes.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "KOVRAD44/messages.h"

namespace tarsil::workfile {

bool changeRefused(int error) {
  return error == EPERM || error == EACCES || error == ENOSYS || error == EOPNOTSUPP ||
         error == ENOTSUP;
}

namespace {

struct UnmaskedCreation {
  int folder;
  const char* name;
  int flags;
  mode_t mode;
  int file;
  int error;
};

// The umask is shared by every thread of the process until a thread takes a file-system
// context of its own; in that context only this creation goes unmasked.
void* createInOwnContext(void* argument) {
  auto* creation = static_cast<UnmaskedCreation*>(argument);
  if (unshare(CLONE_FS) == 0) umask(0);
  creation->file = openat(creation->folder, creation->name, creation->flags, creation->mode);
  creation->error = errno;
  return nullptr;
}

}  // namespace

int createUnmasked(int folder, const char* name, int flags, mode_t mode) {
  UnmaskedCreation creation{folder, name, flags, mode, -1, 0};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, createInOwnContext, &creation) != 0)
    return openat(folder, name, flags, mode);  // no thread to be had: under the umask
  pthread_join(thread, nullptr);
  errno = creation.error;
  return creation.file;
}

CreationMode giveCreationMode(int file, const struct stat& made, mode_t mode) {
  if ((made.st_mode & 0777) == (mode & 0777) || fchmod(file, mode) == 0)
    return CreationMode::kGiven;
  return changeRefused(errno) ? CreationMode::kRefused : CreationMode::kFailed;
}

namespace {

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

// Gives the temporary the permissions of the file it replaces, where they differ from those it
// was created with (a file system that sets its own, or the owner's change that cleared the
// set-id bits). A file system that holds no modes (FAT and exFAT through FUSE, which answer
// ENOSYS, EOPNOTSUPP or EPERM even on this user's own new file) or forbids changing them (an
// SFTP server: EACCES) leaves what it gave at the creation: the save goes on, and the writer
// says which permissions the file could not keep.
bool copyMode(int to, mode_t mode) {
  struct stat own;
  if (fstat(to, &own) != 0) return false;
  if ((own.st_mode & 07777) == mode) return true;
  return fchmod(to, mode) == 0 || changeRefused(errno);
}

// How long a share that failed a look at the file replaced may take to answer again, and how
// often it is asked meanwhile.
constexpr long kShareAwaitMilliseconds = 8000;
constexpr long kShareAskMilliseconds = 100;

// Waits until the share answers a look at the temporary `to` again; false, errno set, when it
// does not within the time above.
bool awaitShare(int to) {
  struct stat own;
  for (long waited = 0;; waited += kShareAskMilliseconds) {
    if (fstat(to, &own) == 0) return true;
    const int error = errno;
    if (waited >= kShareAwaitMilliseconds) {
      errno = error;
      return false;
    }
    const timespec pause{0, kShareAskMilliseconds * 1000000L};
    nanosleep(&pause, nullptr);
  }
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
// only a full or failing disk fails the save. What cannot be read of the file replaced is none
// to keep; where the share failed to answer (EIO: an SMB client that drops its line when asked
// for attributes its server does not keep, and answers nothing for seconds), the save goes on
// once it answers again.
bool copyExtendedAttributes(const AttributeSource& from, int to) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = from.names(nullptr, 0);
    if (size < 0 && errno == EIO) return awaitShare(to);
    if (size <= 0) return true;  // none, or none the file system keeps
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = from.names(names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno == EIO) return awaitShare(to);
    if (errno != ERANGE) return true;
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    // The access-control lists are libacl's to copy; a default list belongs to folders.
    if (name == "system.posix_acl_access" || name == "system.posix_acl_default") continue;
    ssize_t size = from.value(name.c_str(), nullptr, 0);
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      size = from.value(name.c_str(), value.data(), value.size());
    }
    if (size < 0 && errno == EIO) return awaitShare(to);
    if (size < 0) continue;
    if (fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EIO)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool keepAttributes(int checked, int folder, const std::string& name, const struct stat& old,
                    uid_t self, int to) {
  // An owner the file system will not give leaves the file this user's, as a local disk does
  // to a user who is not root; the group alone is given where it may be.
  if ((old.st_uid != self || old.st_gid != getegid()) &&
      fchown(to, old.st_uid, old.st_gid) != 0) {
    if (changeRefused(errno)) {
      if (fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0 && !changeRefused(errno) &&
          errno != EINVAL)
        return false;
    } else if (errno != EINVAL) {
      return false;
    }
  }
  // After the owner, which may clear the set-id bits; the list after the permissions, whose
  // group bits it sets from its mask.
  const AttributeSource source(checked, folder, name);
  if (!source.usable()) {
    errno = 0;
    return false;
  }
  return copyMode(to, old.st_mode & 07777) && copyAccessControl(source, to) &&
         copyExtendedAttributes(source, to);
}

namespace {

// Permissions as a listing shows them and in octal: "rw-r-S--- (2640)".
std::string permissionsText(mode_t mode) {
  std::string text = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit)
    if ((mode & (0400u >> bit)) == 0) text[static_cast<std::size_t>(bit)] = '-';
  const auto special = [&text](std::size_t at, bool set, char withRun, char without) {
    if (set) text[at] = text[at] == '-' ? without : withRun;
  };
  special(2, (mode & S_ISUID) != 0, 's', 'S');
  special(5, (mode & S_ISGID) != 0, 's', 'S');
  special(8, (mode & S_ISVTX) != 0, 't', 'T');
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
  return text + " (" + octal + ")";
}

}  // namespace

std::string SafeFileWriter::modeNotKeptNotice(const std::string& path) const {
  if (modeWanted_ == modeGiven_) return {};
  // Filled in order, each after the one before: a path may hold "%s" itself.
  std::string text(kModeNotKept);
  std::size_t at = 0;
  const std::string parts[] = {path, permissionsText(modeGiven_), permissionsText(modeWanted_)};
  for (const std::string& part : parts) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, part);
    at += part.size();
  }
  return text;
}

}  // namespace tarsil::workfile
