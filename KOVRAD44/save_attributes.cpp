// The attributes a replaced file keeps, copied to the temporary that replaces it.
#include "KOVRAD44/save_attributes.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace tarsil::workfile {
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
// was created with (the umask's part, or a file system that sets its own). A file system that
// holds no modes (FAT and exFAT through FUSE, which answer ENOSYS, EOPNOTSUPP or EPERM even on
// this user's own new file) or forbids changing them (an SFTP server: EACCES) has none to keep:
// the save goes on with what it gave at the creation.
bool copyMode(int to, mode_t mode) {
  struct stat own;
  if (fstat(to, &own) != 0) return false;
  if ((own.st_mode & 07777) == mode) return true;
  if (fchmod(to, mode) == 0) return true;
  return errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EPERM ||
         errno == EACCES;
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

}  // namespace

bool keepAttributes(int checked, int folder, const std::string& name, const struct stat& old,
                    int to) {
  if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
      fchown(to, old.st_uid, old.st_gid) != 0) {
    if (errno == EPERM) {
      if (fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) return false;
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

}  // namespace tarsil::workfile
