// Saving never destroys the previous file: a save that fails leaves it as it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

using testing::addMatrix;
using testing::addSeries;
using testing::ageEntries;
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
    addSeries(*work, ("S" + std::to_string(j + 1)).c_str());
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
  // A write past the file-size limit names its cause.
  EXPECT_EQ(platform.messages[0].text, "El fichero supera el tamaño máximo permitido: " + path);
  EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
  ASSERT_FALSE(platform.cursors.empty());
  EXPECT_EQ(platform.cursors.back(), CursorShape::kArrow);
  // The work keeps its own name: the file does not hold it.
  EXPECT_STREQ(work->seriesStore.workName, "Proyec01");
}

TEST(SafeSave, AFileThatCannotBeCreatedIsReported) {
  HeadlessPlatform platform;
  auto work = bigWork();
  std::string path = "/nonexistent/folder/WORK.TR2";
  EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
  EXPECT_EQ(platform.beeps, 1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "La carpeta no existe: /nonexistent");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
  // A name longer than the file system takes: the folder cannot hold it.
  TemporaryFolder folder;
  const std::string tooLong = folder.file(std::string(300, 'N') + ".TR2");
  platform.messages.clear();
  EXPECT_EQ(writeWorkFile(*work, tooLong, kNoWindow), 0);
  ASSERT_EQ(platform.messages.size(), 1u);
  // The box shows the path's first 50 and last 100 characters: it fits the screen.
  EXPECT_EQ(platform.messages[0].text, "Nombre de fichero no válido en esa carpeta: " +
                                           tooLong.substr(0, 50) + "…" +
                                           tooLong.substr(tooLong.size() - 100));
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
  // Said before anything is written: the work is never written out for nothing.
  EXPECT_EQ(platform.messages[0].text, "Es una carpeta, no un fichero: " + path);
  EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_TRUE(platform.cursors.empty());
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
// its own identity; root takes the identity of "nobody", for which the same holds. The refusal
// names its cause: the user's own file that is read-only, or another user's file.
int saveOverProtectedFile(const TemporaryFolder& folder, const std::string& path,
                          const std::vector<unsigned char>& old, const std::string& expected) {
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
    return kNoUnprivilegedUser;
  }
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  if (writeWorkFile(*work, path, kNoWindow) != 0) return kSaved;
  if (platform.messages.size() != 1 || platform.messages[0].text != expected + path ||
      platform.messages[0].caption != "Acceso a ficheros de trabajo" || platform.beeps != 1) {
    return kWrongMessage;
  }
  if (fileBytes(path) != old) return kOldFileChanged;
  if (folder.entries() != std::vector<std::string>{"LOCKED.TR2"}) return kLeftovers;
  return kRefusedAsItShould;
}

TEST(SafeSave, AWriteProtectedFileIsRefusedAndKept) {
  struct Case {
    const char* name;
    bool othersFile;  // root's file, saved by "nobody"; else the saver's own file
    std::string message;
  };
  const Case cases[] = {
      {"OwnFile", false, "El fichero es de solo lectura: "},
      {"AnotherUsersFile", true,
       "El fichero es de otro usuario y no tiene permiso para escribirlo: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.othersFile && geteuid() != 0) continue;  // needs a file of another user
    TemporaryFolder folder;
    std::string path = folder.file("LOCKED.TR2");
    const std::vector<unsigned char> old(80, 'o');
    writeBytes(path, old);
    chmod(path.c_str(), 0444);
    if (!c.othersFile && geteuid() == 0) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    // The folder is open to everyone, and the test program's own temporary folder above it may
    // be passed through, so only the file's own protection stands in the way.
    chmod(folder.path().c_str(), 0777);
    chmod(std::filesystem::path(folder.path()).parent_path().c_str(), 0711);

    // In a child process, so that root can give up its rights for the save.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(saveOverProtectedFile(folder, path, old, c.message));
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
}

// A name as long as the file system allows (255 bytes), in accented letters of two bytes each
// or plain: the temporary's name fits whatever the target's, and the saved work opens again.
TEST(SafeSave, NamesUpToTheFileSystemsLimitSave) {
  struct Case {
    const char* name;
    std::string fileName;
  };
  std::string accented;
  while (accented.size() + 2 <= 251) accented += "ñ";
  const Case cases[] = {
      {"245 bytes", std::string(241, 'A') + ".TR2"},
      {"255 bytes", std::string(251, 'B') + ".TR2"},
      {"accented, 254 bytes", accented + ".TR2"},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    TemporaryFolder folder;
    const std::string path = folder.file(c.fileName);
    ASSERT_LE(c.fileName.size(), 255u) << c.name;
    ASSERT_GE(c.fileName.size(), 245u) << c.name;
    auto work = makeWork();
    work->seriesStore.dataType = kUndated;
    varini3(*work, kNoWindow);
    addSeries(*work, "X");
    setValue(*work, 0, 0, 2.5);
    EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 1) << c.name;
    EXPECT_TRUE(platform.messages.empty()) << c.name;
    // Saved again over itself, as after opening the work from that file.
    EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 1) << c.name;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{c.fileName}) << c.name;
    auto read = makeWork();
    EXPECT_EQ(readWorkFile(*read, path, kNoWindow), 1) << c.name;
    EXPECT_EQ(read->seriesStore.seriesCount, 1) << c.name;
  }
}

// A save killed midway (here by the file size limit's signal) leaves its temporary; the next
// save of the same file, a while later, removes it, and nothing else: not the temporaries of another file, nor
// names of another form, folders, links, other users' files, or the temporary of a save still
// running (it holds it locked).
TEST(SafeSave, TheNextSaveRemovesTheTemporariesAKilledSaveLeft) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("KILLED.TR2");
  const std::vector<unsigned char> old(400, 'o');
  writeBytes(path, old);
  for (int kill = 0; kill < 2; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 1 << 20;
      setrlimit(RLIMIT_FSIZE, &limit);
      auto work = bigWork();
      writeWorkFile(*work, path, kNoWindow);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was to be killed midway";
    ageEntries(folder.path());
  }
  EXPECT_EQ(fileBytes(path), old);
  const std::string prefix = workfile::temporaryNamePrefix("KILLED.TR2");
  std::vector<std::string> left;
  for (const std::string& name : folder.entries())
    if (name != "KILLED.TR2") left.push_back(name);
  // The second killed save removed the first one's temporary before it was killed too.
  ASSERT_EQ(left.size(), 1u) << "one temporary, the last killed save's";
  for (const std::string& name : left) {
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    EXPECT_LE(name.size(), 32u);
  }

  // What the next save must leave alone.
  const std::string otherPrefix = workfile::temporaryNamePrefix("OTHER.TR2");
  std::vector<std::string> kept = {otherPrefix + "Ab12Cd", prefix + "Ab12Cde", prefix + "Ab_2Cd",
                                   prefix + "FOLDER", prefix + "LINKED", prefix + "HELDUP"};
  writeBytes(folder.file(kept[0]), {1});
  writeBytes(folder.file(kept[1]), {1});
  writeBytes(folder.file(kept[2]), {1});
  std::filesystem::create_directory(folder.file(kept[3]));
  writeBytes(folder.file("linked.txt"), {7});
  std::filesystem::create_symlink(folder.file("linked.txt"), folder.file(kept[4]));
  writeBytes(folder.file(kept[5]), {1});
  const int held = open(folder.file(kept[5]).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  kept.push_back("linked.txt");
  if (geteuid() == 0) {
    kept.push_back(prefix + "Nobody");
    writeBytes(folder.file(kept.back()), {1});
    ASSERT_EQ(chown(folder.file(kept.back()).c_str(), 65534, 65534), 0);
  }
  // A hard link's second name is no temporary of ours either.
  kept.push_back(prefix + "Linked");
  writeBytes(folder.file("hard.txt"), {8});
  ASSERT_EQ(link(folder.file("hard.txt").c_str(), folder.file(kept.back()).c_str()), 0);
  kept.push_back("hard.txt");
  ageEntries(folder.path());

  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  close(held);
  kept.push_back("KILLED.TR2");
  std::vector<std::string> entries = folder.entries();
  std::sort(entries.begin(), entries.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(entries, kept);
  EXPECT_EQ(fileBytes(folder.file("linked.txt")), std::vector<unsigned char>{7});
}

// What the child process of the folder test reports by its exit code.
enum ProtectedFolderOutcome {
  kFolderRefused = 0,
  kFolderSaved = 1,
  kFolderWrongMessage = 2,
  kFolderOldFileChanged = 3,
};

int saveInProtectedFolder(const std::string& folder, const std::string& path,
                          const std::vector<unsigned char>& old) {
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
    return kNoUnprivilegedUser;
  }
  HeadlessPlatform platform;
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  if (writeWorkFile(*work, path, kNoWindow) != 0) return kFolderSaved;
  if (platform.messages.size() != 1 ||
      platform.messages[0].text != "No se puede escribir en la carpeta: " + folder ||
      platform.messages[0].caption != "Acceso a ficheros de trabajo" ||
      platform.messages[0].icon != MessageIcon::kError || platform.beeps != 1) {
    return kFolderWrongMessage;
  }
  if (fileBytes(path) != old) return kFolderOldFileChanged;
  return kFolderRefused;
}

// A file the user may write, in a folder the user may not: the folder is named as the cause.
TEST(SafeSave, AFolderThatCannotBeWrittenIsNamed) {
  TemporaryFolder top;
  const std::string folder = top.file("solo lectura");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/OPEN.TR2";
  const std::vector<unsigned char> old(80, 'o');
  writeBytes(path, old);
  chmod(path.c_str(), 0666);
  chmod(folder.c_str(), 0555);
  chmod(top.path().c_str(), 0755);
  // The test run's own folder above, so that the child can reach the folder when run alone.
  chmod(std::filesystem::path(top.path()).parent_path().c_str(), 0711);
  // In a child process, so that root can give up its rights for the save.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(saveInProtectedFolder(folder, path, old));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(WEXITSTATUS(status), kFolderRefused)
      << "1 saved, 2 wrong message, 3 old file changed";
  EXPECT_EQ(fileBytes(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator{}),
            1);
}

// A folder the user may write and enter but not read cannot be opened to be synced: the save
// still succeeds, made to last through its file system.
TEST(SafeSave, AFolderThatCannotBeReadStillSaves) {
  TemporaryFolder top;
  const std::string folder = top.file("sin lectura");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/OPEN.TR2";
  writeBytes(path, std::vector<unsigned char>(80, 'o'));
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  chmod(folder.c_str(), 0300);
  chmod(top.path().c_str(), 0755);
  chmod(std::filesystem::path(top.path()).parent_path().c_str(), 0711);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(kNoUnprivilegedUser);
    HeadlessPlatform platform;
    auto work = makeWork();
    work->seriesStore.dataType = kUndated;
    _exit(writeWorkFile(*work, path, kNoWindow) == 1 && platform.messages.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileBytes(path).size(), 5u * 40);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator{}),
            1);
}

// A save over another user's file keeps its owner, group and permissions where the saver may
// give them (root here); the file is still replaced whole, so a hard link to it keeps the old
// contents.
TEST(SafeSave, ReplacingKeepsTheOwnerGroupAndModeAndPartsAHardLink) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("SHARED.TR2");
  const std::vector<unsigned char> old(80, 'o');
  writeBytes(path, old);
  ASSERT_EQ(link(path.c_str(), folder.file("LINK.TR2").c_str()), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  chmod(path.c_str(), 0664);
  auto work = makeWork();
  work->seriesStore.dataType = kUndated;
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(info.st_nlink, 1u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  } else {
    EXPECT_EQ(info.st_uid, geteuid());
  }
  EXPECT_EQ(fileBytes(folder.file("LINK.TR2")), old);
  EXPECT_EQ(fileBytes(path).size(), 5u * 40);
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
