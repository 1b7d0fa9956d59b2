// A stand-in for a share that refuses to rename or remove a file while it is open, as SMB
// refuses them (EBUSY): preloaded into a writer, it answers EBUSY to every rename or removal
// of a file that a descriptor of the process still holds, and passes every other to the
// system.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Whether a descriptor of this process holds the file `name` names in the folder `folder`.
bool heldOpen(int folder, const char* name) {
  struct stat named;
  if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
    return false;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return false;
  bool held = false;
  while (const dirent* entry = readdir(listing)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd == dirfd(listing)) continue;
    struct stat opened;
    held = held || (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
                    opened.st_ino == named.st_ino);
  }
  closedir(listing);
  return held;
}

template <typename Call>
Call next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

int refuse() {
  errno = EBUSY;
  return -1;
}

}  // namespace

extern "C" {

int renameat2(int from, const char* old, int to, const char* name, unsigned flags) {
  if (heldOpen(from, old)) return refuse();
  return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(from, old, to,
                                                                                  name, flags);
}

int renameat(int from, const char* old, int to, const char* name) {
  if (heldOpen(from, old)) return refuse();
  return next<int (*)(int, const char*, int, const char*)>("renameat")(from, old, to, name);
}

int rename(const char* old, const char* name) {
  if (heldOpen(AT_FDCWD, old)) return refuse();
  return next<int (*)(const char*, const char*)>("rename")(old, name);
}

int unlinkat(int folder, const char* name, int flags) {
  if ((flags & AT_REMOVEDIR) == 0 && heldOpen(folder, name)) return refuse();
  return next<int (*)(int, const char*, int)>("unlinkat")(folder, name, flags);
}

int unlink(const char* name) {
  if (heldOpen(AT_FDCWD, name)) return refuse();
  return next<int (*)(const char*)>("unlink")(name);
}

}  // extern "C"
