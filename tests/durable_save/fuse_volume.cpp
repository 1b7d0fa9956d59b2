// A stand-in for volumes reached through FUSE (FAT, exFAT, an SFTP share), preloaded into a
// writer. Each behaviour is asked for by an environment variable:
//
//   TARSIL_VOLUME_NAMES=1      a name holding one of : \ | < > * ? " cannot be given: the rename
//                              that keeps an existing name (renameat2 with flags) answers
//                              EINVAL, the plain rename ENOENT, as FAT and exFAT drivers do.
//   TARSIL_VOLUME_RENUMBER=1   after such a refused rename the file renamed shows another inode
//                              number, as exFAT through FUSE shows it.
//   TARSIL_VOLUME_SWAP=1       after such a refused rename its name holds another file: a
//                              second name of "ajeno.txt" in the same folder.
//   TARSIL_VOLUME_TARGET=PATH  the file another program saves while the writer saves it, at
//   TARSIL_VOLUME_OTHER_SAVE=  "access:N": right before the writer's N-th look at its access
//                              to the file through a handle (faccessat, AT_EMPTY_PATH);
//                              "create": right after the writer makes a temporary (".tmp-"). The other program writes "otra grabación"
//                              beside it and renames it over the name, with the old file's
//                              mode or TARSIL_VOLUME_OTHER_MODE (octal). With
//                              TARSIL_VOLUME_GAP=N it takes the old file away first and puts
//                              its own at the name only after the writer's N-th look at the
//                              name, as a rename that is not atomic on the volume does.
//   TARSIL_VOLUME_STALE=ENOENT|ESTALE   what a look at the replaced file through a handle of
//                              the writer answers from then on: every look ("all", the
//                              default), or with TARSIL_VOLUME_STALE_CALLS=attributes only the
//                              reading of its extended attributes and access-control list.
//
// Every other call goes to the system.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

bool enabled(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '1';
}

// The file's own state in the system, never through the stand-in.
bool realStat(int fd, struct stat& out) { return syscall(SYS_fstat, fd, &out) == 0; }

bool realStatAt(int folder, const char* name, struct stat& out, int flags) {
  return syscall(SYS_newfstatat, folder, name, &out, flags) == 0;
}

// --- names a FAT volume cannot hold, and the inode numbers exFAT gives anew ---

constexpr int kRenumbered = 16;
struct Identity {
  dev_t dev;
  ino_t ino;
};
Identity renumbered[kRenumbered];
int renumberedCount = 0;

bool invalidName(const char* name) {
  const char* last = std::strrchr(name, '/');
  return std::strpbrk(last != nullptr ? last + 1 : name, ":\\|<>*?\"") != nullptr;
}

// What the driver does to the file it refused to rename.
void afterRefusedRename(int folder, const char* old) {
  struct stat renamed;
  if (!realStatAt(folder, old, renamed, AT_SYMLINK_NOFOLLOW)) return;
  if (enabled("TARSIL_VOLUME_RENUMBER") && renumberedCount < kRenumbered)
    renumbered[renumberedCount++] = {renamed.st_dev, renamed.st_ino};
  if (enabled("TARSIL_VOLUME_SWAP")) {
    const int foreign = static_cast<int>(
        syscall(SYS_openat, folder, "ajeno.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (foreign >= 0) {
      syscall(SYS_write, foreign, "ajeno\n", 6);
      close(foreign);
    }
    syscall(SYS_unlinkat, folder, old, 0);
    syscall(SYS_linkat, folder, "ajeno.txt", folder, old, 0);
  }
}

ino_t shownNumber(dev_t dev, ino_t ino) {
  for (int i = 0; i < renumberedCount; ++i)
    if (renumbered[i].dev == dev && renumbered[i].ino == ino) return ino + 0x40000000;
  return ino;
}

void renumber(struct stat* out) { out->st_ino = shownNumber(out->st_dev, out->st_ino); }

// --- another program's save of the same file ---

bool replaced = false;
Identity replacedFile{};
int gap = 0;  // looks at the name left before the other save's file is put there
int accessLooks = 0;

std::string target() {
  const char* path = std::getenv("TARSIL_VOLUME_TARGET");
  return path != nullptr ? path : "";
}

void otherSave() {
  const std::string path = target();
  struct stat old;
  if (replaced || path.empty() || !realStatAt(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW))
    return;
  const char* wanted = std::getenv("TARSIL_VOLUME_OTHER_MODE");
  const mode_t mode = wanted != nullptr ? static_cast<mode_t>(std::strtol(wanted, nullptr, 8))
                                        : old.st_mode & 07777;
  const std::string other = path + ".otra";
  const int file = static_cast<int>(
      syscall(SYS_openat, AT_FDCWD, other.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (file < 0) return;
  static const char kText[] = "otra grabación\n";
  syscall(SYS_write, file, kText, sizeof kText - 1);
  syscall(SYS_fchmod, file, mode);
  close(file);
  // Held, so that no file made later takes the replaced file's inode number.
  syscall(SYS_openat, AT_FDCWD, path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const char* looks = std::getenv("TARSIL_VOLUME_GAP");
  gap = looks != nullptr ? std::atoi(looks) : 0;
  const std::string from = gap > 0 ? path : other;
  const std::string to = gap > 0 ? path + ".vieja" : path;
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return;
  replaced = true;
  replacedFile = {old.st_dev, old.st_ino};
}

// After a look at the name, the other save's file put there once the gap is over.
void afterLook(const char* name) {
  const std::string path = target();
  if (gap <= 0 || name == nullptr || name[0] == '/' ||
      path.compare(path.size() - std::strlen(name), std::string::npos, name) != 0 ||
      path[path.size() - std::strlen(name) - 1] != '/' || --gap > 0)
    return;
  syscall(SYS_renameat2, AT_FDCWD, (path + ".otra").c_str(), AT_FDCWD, path.c_str(), 0);
  syscall(SYS_unlinkat, AT_FDCWD, (path + ".vieja").c_str(), 0);
}

void afterOpen(const char* name, int flags, int opened) {
  const char* when = std::getenv("TARSIL_VOLUME_OTHER_SAVE");
  if (opened >= 0 && when != nullptr && !replaced && std::strcmp(when, "create") == 0 &&
      (flags & O_CREAT) != 0 && std::strstr(name, ".tmp-") != nullptr)
    otherSave();
}

// The path the system shows a descriptor by.
std::string shownPath(int fd) {
  char text[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : "";
}

void beforeAccess(int fd, const char* path, int flags) {
  const char* when = std::getenv("TARSIL_VOLUME_OTHER_SAVE");
  if (when == nullptr || replaced || std::strncmp(when, "access:", 7) != 0 || path == nullptr ||
      path[0] != '\0' || (flags & AT_EMPTY_PATH) == 0 || shownPath(fd) != target())
    return;
  if (++accessLooks == std::atoi(when + 7)) otherSave();
}

bool isReplaced(const struct stat& file) {
  return replaced && file.st_dev == replacedFile.dev && file.st_ino == replacedFile.ino;
}

// The descriptor a "/proc/self/fd/N" path names, or -1.
int descriptorOf(const char* path) {
  static const char kPrefix[] = "/proc/self/fd/";
  if (path == nullptr || std::strncmp(path, kPrefix, sizeof kPrefix - 1) != 0) return -1;
  char* end = nullptr;
  const long fd = std::strtol(path + sizeof kPrefix - 1, &end, 10);
  return end != path + sizeof kPrefix - 1 && *end == '\0' ? static_cast<int>(fd) : -1;
}

bool staleDescriptor(int fd, bool attributes) {
  if (!replaced) return false;
  const char* calls = std::getenv("TARSIL_VOLUME_STALE_CALLS");
  if (!attributes && calls != nullptr && std::strcmp(calls, "attributes") == 0) return false;
  struct stat file;
  return fd >= 0 && realStat(fd, file) && isReplaced(file);
}

// Whether the call reaches the replaced file through a handle: the descriptor itself (an
// empty path with AT_EMPTY_PATH), or the name the system shows it by.
bool stale(int fd, const char* path, int flags, bool attributes) {
  if (path != nullptr && path[0] == '\0' && (flags & AT_EMPTY_PATH) != 0)
    return staleDescriptor(fd, attributes);
  return staleDescriptor(descriptorOf(path), attributes);
}

int staleAnswer() {
  const char* error = std::getenv("TARSIL_VOLUME_STALE");
  errno = error != nullptr && std::strcmp(error, "ENOENT") == 0 ? ENOENT : ESTALE;
  return -1;
}

}  // namespace

extern "C" {

int openat(int folder, const char* name, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (stale(AT_FDCWD, name, 0, false)) return staleAnswer();
  const int opened = next<int (*)(int, const char*, int, ...)>("openat")(folder, name, flags, mode);
  const int error = errno;
  afterOpen(name, flags, opened);
  afterLook(name);
  errno = error;
  return opened;
}

int renameat2(int from, const char* old, int to, const char* name, unsigned flags) {
  if (enabled("TARSIL_VOLUME_NAMES") && invalidName(name)) {
    afterRefusedRename(from, old);
    errno = flags != 0 ? EINVAL : ENOENT;
    return -1;
  }
  return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(from, old, to,
                                                                                  name, flags);
}

int renameat(int from, const char* old, int to, const char* name) {
  if (enabled("TARSIL_VOLUME_NAMES") && invalidName(name)) {
    afterRefusedRename(from, old);
    errno = ENOENT;
    return -1;
  }
  return next<int (*)(int, const char*, int, const char*)>("renameat")(from, old, to, name);
}

int fstat(int fd, struct stat* out) {
  if (staleDescriptor(fd, false)) return staleAnswer();
  const int result = next<int (*)(int, struct stat*)>("fstat")(fd, out);
  if (result == 0) renumber(out);
  return result;
}

int fstatat(int folder, const char* name, struct stat* out, int flags) {
  if (stale(folder, name, flags, false)) return staleAnswer();
  const int result =
      next<int (*)(int, const char*, struct stat*, int)>("fstatat")(folder, name, out, flags);
  const int error = errno;
  if (result == 0) renumber(out);
  afterLook(name);
  errno = error;
  return result;
}

int stat(const char* path, struct stat* out) {
  if (stale(AT_FDCWD, path, 0, false)) return staleAnswer();
  const int result = next<int (*)(const char*, struct stat*)>("stat")(path, out);
  if (result == 0) renumber(out);
  return result;
}

int statx(int folder, const char* name, int flags, unsigned mask, struct statx* out) {
  if (stale(folder, name, flags, false)) return staleAnswer();
  const int result = next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx")(
      folder, name, flags, mask, out);
  if (result == 0)
    out->stx_ino = shownNumber(makedev(out->stx_dev_major, out->stx_dev_minor), out->stx_ino);
  return result;
}

int faccessat(int folder, const char* name, int mode, int flags) {
  beforeAccess(folder, name, flags);
  if (stale(folder, name, flags, false)) return staleAnswer();
  return next<int (*)(int, const char*, int, int)>("faccessat")(folder, name, mode, flags);
}

int access(const char* path, int mode) {
  if (stale(AT_FDCWD, path, 0, false)) return staleAnswer();
  return next<int (*)(const char*, int)>("access")(path, mode);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  if (stale(AT_FDCWD, path, 0, true)) return staleAnswer();
  return next<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr")(path, name, value,
                                                                                size);
}

ssize_t listxattr(const char* path, char* list, size_t size) {
  if (stale(AT_FDCWD, path, 0, true)) return staleAnswer();
  return next<ssize_t (*)(const char*, char*, size_t)>("listxattr")(path, list, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  if (staleDescriptor(fd, true)) return staleAnswer();
  return next<ssize_t (*)(int, const char*, void*, size_t)>("fgetxattr")(fd, name, value, size);
}

ssize_t flistxattr(int fd, char* list, size_t size) {
  if (staleDescriptor(fd, true)) return staleAnswer();
  return next<ssize_t (*)(int, char*, size_t)>("flistxattr")(fd, list, size);
}

}  // extern "C"
