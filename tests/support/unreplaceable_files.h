// Files a save may not replace, planted by root for the tests of every writer: each with the
// refusal that names its cause in the same words whichever writer meets it.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tarsil::testing {

inline constexpr uid_t kNobody = 65534;

// Opens the way from the root to `folder` to everyone (the test run's own folders are private).
inline void openTheWayTo(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  for (fs::path at = folder; at.has_parent_path() && at != at.parent_path(); at = at.parent_path()) {
    if (at.parent_path() == "/" || at == fs::temp_directory_path().parent_path()) break;
    struct stat info;
    if (stat(at.c_str(), &info) == 0 && info.st_uid == geteuid())
      chmod(at.c_str(), (info.st_mode & 07777) | 0711);
  }
}

// Sets or clears a file attribute flag (FS_IMMUTABLE_FL, FS_APPEND_FL); false where the file
// system or the user's rights do not allow it.
inline bool setFileFlag(const std::string& path, int flag, bool on) {
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return false;
  int flags = 0;
  bool done = ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | flag : flags & ~flag;
    done = ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(file);
  return done;
}

// A file a save may not replace, and the refusal that names it (followed by the file's path).
// Its bytes are "antes\n" and stay so.
struct UnreplaceableFile {
  const char* name;
  std::string message;
  bool asNobody;  // met only by a user without root's rights: the save runs as "nobody"
  std::function<bool(const std::string& path)> plant;  // false where it cannot be planted
};

inline bool plantPlainFile(const std::string& path, mode_t mode, uid_t owner) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "antes\n";
  return chmod(path.c_str(), mode) == 0 && chown(path.c_str(), owner, owner) == 0;
}

inline std::vector<UnreplaceableFile> unreplaceableFiles() {
  return {
      {"Immutable", "El fichero está marcado como inmutable: ", false,
       [](const std::string& path) {
         return plantPlainFile(path, 0644, 0) && setFileFlag(path, FS_IMMUTABLE_FL, true);
       }},
      {"AppendOnly", "El fichero está marcado para solo añadir datos: ", false,
       [](const std::string& path) {
         return plantPlainFile(path, 0644, 0) && setFileFlag(path, FS_APPEND_FL, true);
       }},
      {"AnotherUsersFileInASharedFolder",
       "El fichero es de otro usuario y la carpeta no permite sustituirlo: ", false,
       [](const std::string& path) {
         return chmod(std::filesystem::path(path).parent_path().c_str(), 01777) == 0 &&
                plantPlainFile(path, 0666, kNobody);
       }},
      {"ReadOnly", "El fichero es de solo lectura: ", true,
       [](const std::string& path) { return plantPlainFile(path, 0444, kNobody); }},
      {"AnotherUsersFile", "El fichero es de otro usuario y no tiene permiso para escribirlo: ",
       true, [](const std::string& path) { return plantPlainFile(path, 0644, 0); }},
  };
}

// Runs `check` in a child process as "nobody": the child's exit status, 0 when the check held,
// 1 when it did not, 77 when the child could not become that user, -1 when no child ran.
inline int exitStatusAsNobody(const std::function<bool()>& check) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(77);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Takes the marks off a planted file, so that it can be removed.
inline void unplant(const std::string& path) {
  setFileFlag(path, FS_IMMUTABLE_FL, false);
  setFileFlag(path, FS_APPEND_FL, false);
}

}  // namespace tarsil::testing
