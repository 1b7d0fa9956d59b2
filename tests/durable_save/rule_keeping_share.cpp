// A stand-in for a share whose server keeps rules of its own, preloaded into a writer. It acts
// on the folder TARSIL_SHARE_ROOT and what it holds only, as the environment sets:
//
//   TARSIL_SHARE_OWNERS=EACCES      every change of owner or group answers this error (an SFTP
//                                   server: EACCES; FAT through FUSE: ENOSYS; EOPNOTSUPP)
//   TARSIL_SHARE_MODES=EACCES       every change of permissions answers this error, and no
//                                   access-control list is kept (EOPNOTSUPP), as an SFTP server
//                                   that forbids setstat and fsetstat
//   TARSIL_SHARE_CREATE_MASK=022    the server's own umask, taken from every file it creates
//   TARSIL_SHARE_OTHERS_READ_ONLY=1 another user's file without the group's write permission
//                                   may not be opened for writing (EACCES), as the server
//                                   decides for a member of the file's group; the looks at
//                                   access pass, as a share that answers none
//   TARSIL_SHARE_DROP_MS=1000       a listing of extended attributes answers EIO, and then every
//                                   look, sync, rename or removal answers EIO for that long, as
//                                   an SMB client through FUSE that drops its line
//   TARSIL_SHARE_LOG=path           a line "dropped" is added there at each drop
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

int errorNamed(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  const std::string text(name);
  if (text == "EACCES") return EACCES;
  if (text == "EPERM") return EPERM;
  if (text == "ENOSYS") return ENOSYS;
  if (text == "EOPNOTSUPP") return EOPNOTSUPP;
  if (text == "EIO") return EIO;
  return EINVAL;
}

int ownersRefused() { return errorNamed(std::getenv("TARSIL_SHARE_OWNERS")); }
int modesRefused() { return errorNamed(std::getenv("TARSIL_SHARE_MODES")); }

std::string linkText(const std::string& path) {
  char text[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

// Whether the file `name` names from the folder `folder` (or the descriptor `folder` itself,
// for an empty or absent name) lies on the share.
bool onShare(int folder, const char* name) {
  const char* root = std::getenv("TARSIL_SHARE_ROOT");
  if (root == nullptr || *root == '\0') return false;
  std::string path;
  if (name != nullptr && name[0] == '/') {
    path = name;
  } else {
    if (folder == AT_FDCWD) {
      char here[PATH_MAX];
      if (getcwd(here, sizeof here) == nullptr) return false;
      path = here;
    } else {
      path = linkText("/proc/self/fd/" + std::to_string(folder));
    }
    if (name != nullptr && *name != '\0') path += "/" + std::string(name);
  }
  if (path.starts_with("/proc/self/fd/")) path = linkText(path);
  const std::string top(root);
  return path == top || path.starts_with(top + "/");
}

bool onShare(int fd) { return onShare(fd, nullptr); }

std::atomic<long long> dropEnds{0};

long long now() {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  return static_cast<long long>(at.tv_sec) * 1000000000LL + at.tv_nsec;
}

bool dropped() { return now() < dropEnds.load(); }

// A listing of extended attributes on the share: the line drops.
bool dropsTheLine(int folder, const char* name) {
  const char* span = std::getenv("TARSIL_SHARE_DROP_MS");
  if (span == nullptr || !onShare(folder, name)) return false;
  dropEnds = now() + std::atoll(span) * 1000000LL;
  if (const char* log = std::getenv("TARSIL_SHARE_LOG")) {
    const int file = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (file >= 0) {
      (void)!::write(file, "dropped\n", 8);
      ::close(file);
    }
  }
  return true;
}

int fail(int error) {
  errno = error;
  return -1;
}

// While the line is down, every call on the share fails.
bool down(int folder, const char* name) { return dropped() && onShare(folder, name); }

// The server as a member of the file's group: another user's file is written only where the
// group may write it.
bool refusedForWriting(int folder, const char* name, int flags) {
  if ((flags & O_ACCMODE) == O_RDONLY || (flags & O_CREAT) != 0) return false;
  const char* rule = std::getenv("TARSIL_SHARE_OTHERS_READ_ONLY");
  if (rule == nullptr || *rule != '1' || !onShare(folder, name)) return false;
  struct stat found;
  if (syscall(SYS_newfstatat, folder, name, &found, 0) != 0 || !S_ISREG(found.st_mode))
    return false;
  return found.st_uid != geteuid() && (found.st_mode & S_IWGRP) == 0;
}

mode_t created(int folder, const char* name, int flags, mode_t mode) {
  const char* mask = std::getenv("TARSIL_SHARE_CREATE_MASK");
  if ((flags & O_CREAT) == 0 || mask == nullptr || !onShare(folder, name)) return mode;
  return mode & ~static_cast<mode_t>(std::strtoul(mask, nullptr, 8));
}

int openOnShare(const char* call, int folder, const char* name, int flags, mode_t mode) {
  if (down(folder, name)) return fail(EIO);
  if (refusedForWriting(folder, name, flags)) return fail(EACCES);
  return next<int (*)(int, const char*, int, mode_t)>(call)(folder, name, flags,
                                                            created(folder, name, flags, mode));
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int openat(int folder, const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openOnShare("openat", folder, name, flags, mode);
}

int openat64(int folder, const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openOnShare("openat64", folder, name, flags, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  if (down(fd, nullptr)) return fail(EIO);
  if (ownersRefused() != 0 && onShare(fd)) return fail(ownersRefused());
  return next<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

int fchownat(int folder, const char* name, uid_t owner, gid_t group, int flags) {
  if (ownersRefused() != 0 && onShare(folder, name)) return fail(ownersRefused());
  return next<int (*)(int, const char*, uid_t, gid_t, int)>("fchownat")(folder, name, owner,
                                                                       group, flags);
}

int fchmod(int fd, mode_t mode) {
  if (down(fd, nullptr)) return fail(EIO);
  if (modesRefused() != 0 && onShare(fd)) return fail(modesRefused());
  return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fchmodat(int folder, const char* name, mode_t mode, int flags) {
  if (modesRefused() != 0 && onShare(folder, name)) return fail(modesRefused());
  return next<int (*)(int, const char*, mode_t, int)>("fchmodat")(folder, name, mode, flags);
}

int chmod(const char* name, mode_t mode) {
  if (modesRefused() != 0 && onShare(AT_FDCWD, name)) return fail(modesRefused());
  return next<int (*)(const char*, mode_t)>("chmod")(name, mode);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  if (down(fd, nullptr)) return fail(EIO);
  if (modesRefused() != 0 && std::strncmp(name, "system.posix_acl", 16) == 0 && onShare(fd))
    return fail(EOPNOTSUPP);
  return next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, name, value,
                                                                               size, flags);
}

ssize_t listxattr(const char* path, char* list, size_t size) {
  if (down(AT_FDCWD, path) || dropsTheLine(AT_FDCWD, path)) return fail(EIO);
  return next<ssize_t (*)(const char*, char*, size_t)>("listxattr")(path, list, size);
}

ssize_t llistxattr(const char* path, char* list, size_t size) {
  if (down(AT_FDCWD, path) || dropsTheLine(AT_FDCWD, path)) return fail(EIO);
  return next<ssize_t (*)(const char*, char*, size_t)>("llistxattr")(path, list, size);
}

ssize_t flistxattr(int fd, char* list, size_t size) {
  if (down(fd, nullptr) || dropsTheLine(fd, nullptr)) return fail(EIO);
  return next<ssize_t (*)(int, char*, size_t)>("flistxattr")(fd, list, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  if (down(AT_FDCWD, path)) return fail(EIO);
  return next<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr")(path, name, value,
                                                                               size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  if (down(fd, nullptr)) return fail(EIO);
  return next<ssize_t (*)(int, const char*, void*, size_t)>("fgetxattr")(fd, name, value, size);
}

int fstat(int fd, struct stat* found) {
  if (down(fd, nullptr)) return fail(EIO);
  return next<int (*)(int, struct stat*)>("fstat")(fd, found);
}

int fstat64(int fd, struct stat64* found) {
  if (down(fd, nullptr)) return fail(EIO);
  return next<int (*)(int, struct stat64*)>("fstat64")(fd, found);
}

int fstatat(int folder, const char* name, struct stat* found, int flags) {
  if (down(folder, name)) return fail(EIO);
  return next<int (*)(int, const char*, struct stat*, int)>("fstatat")(folder, name, found, flags);
}

int fstatat64(int folder, const char* name, struct stat64* found, int flags) {
  if (down(folder, name)) return fail(EIO);
  return next<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(folder, name, found,
                                                                          flags);
}

int statx(int folder, const char* name, int flags, unsigned mask, struct statx* found) {
  if (down(folder, name)) return fail(EIO);
  return next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx")(folder, name, flags,
                                                                               mask, found);
}

int fsync(int fd) {
  if (down(fd, nullptr)) return fail(EIO);
  return next<int (*)(int)>("fsync")(fd);
}

int syncfs(int fd) {
  if (down(fd, nullptr)) return fail(EIO);
  return next<int (*)(int)>("syncfs")(fd);
}

int renameat(int from, const char* old, int to, const char* name) {
  if (down(from, old)) return fail(EIO);
  return next<int (*)(int, const char*, int, const char*)>("renameat")(from, old, to, name);
}

int renameat2(int from, const char* old, int to, const char* name, unsigned flags) {
  if (down(from, old)) return fail(EIO);
  return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(from, old, to,
                                                                                  name, flags);
}

int unlinkat(int folder, const char* name, int flags) {
  if (down(folder, name)) return fail(EIO);
  return next<int (*)(int, const char*, int)>("unlinkat")(folder, name, flags);
}

}  // extern "C"
