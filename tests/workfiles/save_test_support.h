// What the tests of saves share: works to save, users to save as, links and marks to plant, and
// a picture of a folder tree to compare before and after a save.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KOVRAD44/work_file_library.h"
#include "tests/support/unreplaceable_files.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil::testing {

namespace fs = std::filesystem;

inline constexpr int kNoUnprivilegedUser = 77;

inline std::unique_ptr<Workspace> smallWork(double value) {
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  varini3(*work, kNoWindow);
  addSeries(*work, "X");
  setValue(*work, 0, 0, value);
  setValue(*work, 1, 0, value + 1);
  return work;
}

inline std::string text(const std::vector<unsigned char>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Runs `save` in a child process as a user without privileges (root becomes "nobody") and
// gives its exit code, or kNoUnprivilegedUser.
inline int runUnprivileged(const std::function<int()>& save) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kNoUnprivilegedUser);
    }
    _exit(save());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Makes a symbolic link at `link` to `to`, owned by `owner` (root gives it away).
inline void plantLink(const std::string& to, const std::string& link, uid_t owner) {
  fs::create_symlink(to, link);
  ASSERT_EQ(lchown(link.c_str(), owner, owner), 0) << link;
}

inline std::string linkText(const std::string& link) {
  std::error_code error;
  return fs::read_symlink(link, error).string();
}

// Every file, link and folder under `top`, with a link's text or a file's bytes: what a refused
// save must leave exactly as it was.
inline std::vector<std::string> everything(const fs::path& top) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) found.push_back(path + " -> " + linkText(path));
    else if (entry.is_regular_file()) found.push_back(path + " = " + text(fileBytes(path)));
    else found.push_back(path + "/");
  }
  std::sort(found.begin(), found.end());
  return found;
}

inline constexpr std::string_view kOthersLink =
    "El enlace es de otro usuario y la carpeta no permite seguirlo: ";
inline constexpr uid_t kThirdUser = 4321;  // an owner no process of the test runs as

}  // namespace tarsil::testing
