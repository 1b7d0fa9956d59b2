// Saving never destroys the previous file: a save that fails leaves it as it was.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

using testing::addMatrix;
using testing::addSeries;
using testing::fileBytes;
using testing::makeWork;
using testing::setValue;
using testing::TemporaryFolder;
using testing::writeBytes;

std::unique_ptr<Workspace> bigWork() {
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  varini3(*work, kNoWindow);
  for (int j = 0; j < kMaxSeries; ++j) {
    addSeries(*work, "S");
    for (int t = 0; t < kMaxObservations; ++t) setValue(*work, t, j, t + j);
  }
  return work;
}

// Lowers the largest file this process may write, so that writes past it fail.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(SafeSave, AFailingWriteLeavesTheOldFileIntact) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::string path = folder.file("WORK.TR2");
  std::vector<unsigned char> old(400, 'o');
  writeBytes(path, old);
  auto work = bigWork();
  {
    FileSizeLimit limit(1 << 20);  // the whole work takes about 16 MB
    EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
  }
  EXPECT_EQ(fileBytes(path), old);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"WORK.TR2"});  // no temporary left
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Error de escritura: " + path);
  EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
  ASSERT_FALSE(platform.cursors.empty());
  EXPECT_EQ(platform.cursors.back(), CursorShape::kArrow);
  // The work took the file's name before the write failed.
  EXPECT_STREQ(work->seriesStore.workName, "WORK");
}

TEST(SafeSave, AFileThatCannotBeCreatedIsReported) {
  HeadlessPlatform platform;
  auto work = bigWork();
  std::string path = "/nonexistent/folder/WORK.TR2";
  EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
  EXPECT_EQ(platform.beeps, 1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "No se puede crear el fichero: " + path);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
}

TEST(SafeSave, ATargetThatCannotBeReplacedStaysAndNoTemporaryRemains) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::string path = folder.file("ADIR.TR2");
  std::filesystem::create_directory(path);
  writeBytes(path + "/inside", {1, 2, 3});
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(fileBytes(path + "/inside"), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"ADIR.TR2"});
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Error de escritura: " + path);
}

TEST(SafeSave, StoresThatCannotBeWrittenFailWithoutTouchingTheFile) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::string path = folder.file("M.TR2");
  writeBytes(path, {9});
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  int m = addMatrix(*work, "A", 2, 2);
  work->matrixTable.entries[m].values = nullptr;  // a matrix without its block
  EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
  EXPECT_EQ(fileBytes(path), std::vector<unsigned char>{9});
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"M.TR2"});
}

// What the child process of the test below reports by its exit code.
enum ProtectedSaveOutcome {
  kRefusedAsItShould = 0,
  kNoUnprivilegedUser = 77,
  kSaved = 1,
  kWrongMessage = 2,
  kOldFileChanged = 3,
  kLeftovers = 4,
};

// Saves over a read-only file as a user who may not write it: a user that is not root keeps
// its own identity; root takes the identity of "nobody", for which the same holds.
int saveOverProtectedFile(const TemporaryFolder& folder, const std::string& path,
                          const std::vector<unsigned char>& old) {
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
    return kNoUnprivilegedUser;
  }
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  if (writeWorkFile(*work, path, kNoWindow) != 0) return kSaved;
  if (platform.messages.size() != 1 ||
      platform.messages[0].text != "No se puede crear el fichero: " + path ||
      platform.messages[0].caption != "Acceso a ficheros de trabajo" || platform.beeps != 1) {
    return kWrongMessage;
  }
  if (fileBytes(path) != old) return kOldFileChanged;
  if (folder.entries() != std::vector<std::string>{"LOCKED.TR2"}) return kLeftovers;
  return kRefusedAsItShould;
}

TEST(SafeSave, AWriteProtectedFileIsRefusedAndKept) {
  TemporaryFolder folder;
  std::string path = folder.file("LOCKED.TR2");
  const std::vector<unsigned char> old(80, 'o');
  writeBytes(path, old);
  chmod(path.c_str(), 0444);
  // The folder is open to everyone, and the test program's own temporary folder above it may
  // be passed through, so only the file's own protection stands in the way.
  chmod(folder.path().c_str(), 0777);
  chmod(std::filesystem::path(folder.path()).parent_path().c_str(), 0711);

  // In a child process, so that root can give up its rights for the save.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(saveOverProtectedFile(folder, path, old));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(WEXITSTATUS(status), kRefusedAsItShould)
      << "1 saved, 2 wrong message, 3 old file changed, 4 files left behind";
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST(SafeSave, ReplacingKeepsThePermissionsOfTheOldFile) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::string path = folder.file("P.TR2");
  writeBytes(path, {1});
  chmod(path.c_str(), 0640);
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(fileBytes(path).size(), 5u * 40);
}

}  // namespace
}  // namespace tarsil
