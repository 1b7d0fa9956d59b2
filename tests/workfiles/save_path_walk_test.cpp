// Saves whose path leads through folders other users may write: links of folders on the way,
// other users' files in shared folders, a name that changes while the save is written, and a
// link swapped in and out of the name while saves run.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/work_file_library.h"
#include "shell/app/text_files.h"
#include "tests/support/no_folder_paths.h"
#include "tests/workfiles/save_test_support.h"

namespace tarsil {
namespace {

namespace fs = std::filesystem;
using testing::everything;
using testing::ageEntries;
using testing::fileBytes;
using testing::kNobody;
using testing::kNoUnprivilegedUser;
using testing::kOthersLink;
using testing::kThirdUser;
using testing::NoFolderPath;
using testing::pathsToNoFolder;
using testing::setFileFlag;
using testing::openTheWayTo;
using testing::plantLink;
using testing::runUnprivileged;
using testing::smallWork;
using testing::TemporaryFolder;
using testing::text;
using testing::writeBytes;

constexpr std::string_view kCannotCreate = "No se puede crear el fichero: ";
constexpr std::string_view kOthersFile =
    "El fichero es de otro usuario y la carpeta no permite sustituirlo: ";
constexpr std::string_view kNameChanged =
    "El nombre del fichero ha cambiado durante la grabación: ";

std::vector<unsigned char> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One save of a table: the path saved to, and the refusal shown (whole) or the file written.
struct PathCase {
  std::string name;
  std::string path;
  std::string message;  // empty: the save writes `written`
  std::string written;
};

// Saves each case as a work and as a text file, and asks whether the save dialog would offer
// to replace it; "" when each did as it should, else the first thing that went wrong. A refused
// save is said before anything is written, in the same words by both writers, and leaves every
// file, link and folder under `top` as it was (looked at where `top` may be listed).
std::string saveEach(const std::vector<PathCase>& cases, const fs::path& top, bool listable) {
  for (const PathCase& c : cases) {
    const std::vector<std::string> before = listable ? everything(top) : std::vector<std::string>{};
    HeadlessPlatform platform;
    auto work = smallWork(1);
    platform.cursors.clear();
    const int saved = writeWorkFile(*work, c.path, kNoWindow);
    std::string refusal;
    const TextFileWrite textWrite = writeTextFileSafely(c.path, "SER X = 1\n", &refusal);
    const bool replaceable = workfile::saveCanReplace(c.path);
    if (c.message.empty()) {
      if (saved != 1 || !platform.messages.empty()) return c.name + ": the work was not saved";
      if (textWrite != TextFileWrite::kWritten || text(fileBytes(c.written)) != "SER X = 1\n")
        return c.name + ": the text did not reach " + c.written;
      if (!replaceable) return c.name + ": the dialog would not offer to replace it";
      continue;
    }
    if (saved != 0 || platform.messages.size() != 1) return c.name + ": saved";
    if (platform.messages[0].text != c.message)
      return c.name + ": the work save said " + platform.messages[0].text;
    if (!platform.cursors.empty()) return c.name + ": refused only after writing";
    const bool cannotCreate = c.message.starts_with(kCannotCreate);
    if (cannotCreate ? textWrite != TextFileWrite::kCannotCreate : refusal != c.message)
      return c.name + ": the text save said " + refusal;
    if (replaceable) return c.name + ": the dialog would offer to replace it";
    if (listable && everything(top) != before) return c.name + ": something changed";
  }
  return "";
}

// The shared folder `compartida` (root's, anyone may write, sticky: the system's temporary
// folder's form), the saver's `casa` with its work `tesis.TR2`, and `abierta`, writable by all
// without the sticky bit. In `compartida` another user has planted `dirlink`, a link to `casa`;
// `mia` is the saver's own link there and `raiz` the folder owner's.
struct SharedTree {
  TemporaryFolder top;
  std::string shared = top.file("compartida");
  std::string home = top.file("casa");
  std::string open = top.file("abierta");
  std::string victim = home + "/tesis.TR2";
};

void plantTree(SharedTree& t, uid_t saver) {
  for (const std::string& folder : {t.shared, t.home, t.open}) fs::create_directory(folder);
  chmod(t.shared.c_str(), 01777);
  chmod(t.open.c_str(), 0777);
  ASSERT_EQ(chown(t.home.c_str(), saver, saver), 0);
  writeBytes(t.victim, bytesOf("la tesis"));
  ASSERT_EQ(chown(t.victim.c_str(), saver, saver), 0);
  plantLink(t.home, t.shared + "/dirlink", kThirdUser);
  plantLink(t.home, t.shared + "/mia", saver);
  plantLink(t.home, t.shared + "/raiz", 0);
  plantLink(t.home, t.open + "/dirlink", kThirdUser);
  // The saver's own links that lead through the planted one, by an absolute and a relative text.
  plantLink(t.shared + "/dirlink/tesis.TR2", t.home + "/atajo.TR2", saver);
  plantLink("../compartida/dirlink", t.home + "/rodeo", saver);
  plantLink("bucle", t.home + "/bucle", saver);
  openTheWayTo(t.top.path());
}

std::vector<PathCase> treeCases(const SharedTree& t) {
  const std::string planted = std::string(kOthersLink) + t.shared + "/dirlink";
  return {
      {"PlantedFolderLink", t.shared + "/dirlink/tesis.TR2", planted, ""},
      {"PlantedFolderLinkToANewName", t.shared + "/dirlink/nueva.TR2", planted, ""},
      {"TheSaversOwnLinkThroughIt", t.home + "/atajo.TR2", planted, ""},
      {"ARelativeFolderLinkToIt", t.home + "/rodeo/tesis.TR2", planted, ""},
      {"RelativePath", "compartida/dirlink/tesis.TR2",
       std::string(kOthersLink) + "compartida/dirlink", ""},
      {"LoopOfFolderLinks", t.home + "/bucle/x.TR2",
       "Demasiados enlaces simbólicos en la ruta: " + t.home + "/bucle/x.TR2", ""},
      {"TheSaversOwnFolderLink", t.shared + "/mia/propio.TR2", "", t.home + "/propio.TR2"},
      {"TheFolderOwnersFolderLink", t.shared + "/raiz/raiz.TR2", "", t.home + "/raiz.TR2"},
      {"AFolderLinkOutsideStickyFolders", t.open + "/dirlink/abierta.TR2", "",
       t.home + "/abierta.TR2"},
      {"RelativePathThroughTheSaversOwnLink", "compartida/mia/relativo.TR2", "",
       t.home + "/relativo.TR2"},
  };
}

const std::vector<std::string> kHomeAfterTheTree = {
    "abierta.TR2", "atajo.TR2", "bucle", "propio.TR2", "raiz.TR2", "relativo.TR2", "rodeo",
    "tesis.TR2"};

// Another user's link to a folder, anywhere on the path, in a folder anyone may write with the
// sticky bit: the save is refused before anything is written, naming the link, whether the path
// names it directly, through the saver's own links or relative to the current folder; the work
// behind it stays and no file is made there. The saver's own folder links, the folder owner's,
// and links in folders without the sticky bit are followed.
TEST(SavePathWalk, AnotherUsersFolderLinkOnThePathIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  SharedTree t;
  plantTree(t, 0);
  const fs::path previous = fs::current_path();
  fs::current_path(t.top.path());
  const std::string outcome = saveEach(treeCases(t), t.top.path(), true);
  fs::current_path(previous);
  EXPECT_EQ(outcome, "");
  EXPECT_EQ(text(fileBytes(t.victim)), "la tesis");
  EXPECT_EQ(namesIn(t.home), kHomeAfterTheTree) << "no file made behind the link, no temporary";
}

// The same for an ordinary user ("nobody", in a child process) saving to its own folder.
TEST(SavePathWalk, AnotherUsersFolderLinkIsRefusedToAnOrdinaryUserToo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  SharedTree t;
  plantTree(t, kNobody);
  const int outcome = runUnprivileged([&] {
    if (chdir(t.top.path().c_str()) != 0) return 2;
    const std::string failed = saveEach(treeCases(t), t.top.path(), false);
    if (failed.empty()) return 0;
    std::fprintf(stderr, "%s\n", failed.c_str());
    return 1;
  });
  if (outcome == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(outcome, 0) << "1 a case did otherwise (said above), 2 no way in";
  EXPECT_EQ(text(fileBytes(t.victim)), "la tesis");
  EXPECT_EQ(namesIn(t.home), kHomeAfterTheTree);
}

// Root too leaves another user's file in a folder anyone may write with the sticky bit, unless
// the file is the folder owner's (the kernel's protected-regular rule): whoever put it there
// chose its owner and mode, which a replaced file keeps. In a sticky folder that not everyone
// may write, root replaces it, keeping its owner.
TEST(SavePathWalk, RootLeavesAnotherUsersFileInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs files of other users";
  TemporaryFolder top;
  const std::string shared = top.file("compartida");    // root's
  const std::string nobodys = top.file("de_nobody");    // another user's shared folder
  const std::string group = top.file("solo_grupo");     // sticky, not writable by all
  for (const std::string& folder : {shared, nobodys, group}) fs::create_directory(folder);
  chmod(shared.c_str(), 01777);
  chmod(nobodys.c_str(), 01777);
  ASSERT_EQ(chown(nobodys.c_str(), kNobody, kNobody), 0);
  chmod(group.c_str(), 01775);
  struct Case {
    const char* name;
    std::string path;
    uid_t owner;
    bool refused;
  };
  const Case cases[] = {
      {"AnotherUsersFileInRootsFolder", shared + "/ajeno.TR2", kNobody, true},
      {"AThirdUsersFileInAnotherUsersFolder", nobodys + "/tercero.TR2", kThirdUser, true},
      {"TheFolderOwnersFile", nobodys + "/suyo.TR2", kNobody, false},
      {"RootsOwnFile", shared + "/propio.TR2", 0, false},
      {"StickyFolderNotWritableByAll", group + "/ajeno.TR2", kNobody, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(c.path, bytesOf("de otro"));
    ASSERT_EQ(chown(c.path.c_str(), c.owner, c.owner), 0);
    chmod(c.path.c_str(), 0666);
    HeadlessPlatform platform;
    auto work = smallWork(1);
    const int saved = writeWorkFile(*work, c.path, kNoWindow);
    std::string refusal;
    const TextFileWrite textWrite = writeTextFileSafely(c.path, "SER X = 1\n", &refusal);
    struct stat info;
    ASSERT_EQ(lstat(c.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    if (c.refused) {
      EXPECT_EQ(saved, 0);
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text, std::string(kOthersFile) + c.path);
      EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
      EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
      EXPECT_EQ(textWrite, TextFileWrite::kOtherOwnersFile);
      EXPECT_EQ(refusal, std::string(kOthersFile) + c.path);
      EXPECT_FALSE(workfile::saveCanReplace(c.path));
      EXPECT_EQ(text(fileBytes(c.path)), "de otro");
    } else {
      EXPECT_EQ(saved, 1);
      EXPECT_EQ(textWrite, TextFileWrite::kWritten);
      EXPECT_TRUE(workfile::saveCanReplace(c.path));
      EXPECT_EQ(text(fileBytes(c.path)), "SER X = 1\n");
    }
  }
  for (const std::string& folder : {shared, nobodys, group}) {
    for (const std::string& name : namesIn(folder))
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary left: " << name;
  }
}

// What is at the name when the new file is ready to replace it must be what the save found
// there: otherwise nothing is renamed, the temporary goes, and the refusal says the name changed.
// A folder link turned meanwhile changes nothing: the save stays in the folder it found, and the
// file replaced keeps its own mode and attributes, not those of the file now behind the link.
// Another save of the same file by the same user, finished meanwhile, is simply replaced.
TEST(SavePathWalk, ANameChangedBeforeTheCommitIsRefusedAndEverythingStays) {
  struct Case {
    const char* name;
    bool existing;  // the name holds the saver's file (mode 0640) when the save starts
    std::function<void(const std::string& path, const std::string& folder)> change;
    bool refused;
  };
  const bool root = geteuid() == 0;
  // A file of someone else (root gives it away), that the name may be turned to.
  const auto foreignFile = [root](const std::string& path) {
    writeBytes(path, bytesOf("ajeno"));
    chmod(path.c_str(), 0666);
    if (root) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
  };
  const std::vector<Case> cases = {
      {"FileReplacedByALink", true,
       [&](const std::string& path, const std::string& folder) {
         foreignFile(folder + "/ajeno");
         fs::rename(path, folder + "/aparte");
         fs::create_symlink(folder + "/ajeno", path);
       },
       true},
      {"FileReplacedByAnotherFile", true,
       [&](const std::string& path, const std::string& folder) {
         fs::rename(path, folder + "/aparte");
         foreignFile(path);
       },
       true},
      {"FileRemoved", true, [](const std::string& path, const std::string&) { fs::remove(path); },
       true},
      {"NewNameTakenByALink", false,
       [&](const std::string& path, const std::string& folder) {
         foreignFile(folder + "/ajeno");
         fs::create_symlink(folder + "/ajeno", path);
       },
       true},
      {"NewNameTakenByAFile", false,
       [&](const std::string& path, const std::string&) { foreignFile(path); }, true},
      {"AnotherSaveOfTheSameFile", true,
       [](const std::string& path, const std::string&) {
         ASSERT_EQ(writeTextFileSafely(path, "otra\n"), TextFileWrite::kWritten);
       },
       false},
  };
  const mode_t previous = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const std::string path = folder.file("T.TR2");
    if (c.existing) {
      writeBytes(path, bytesOf("antes"));
      chmod(path.c_str(), 0640);
    }
    workfile::SafeFileWriter writer;
    ASSERT_TRUE(writer.create(path));
    ASSERT_TRUE(writer.write("nuevo\n", 6));
    c.change(path, folder.path().string());
    std::vector<std::string> before = everything(folder.path());
    std::erase_if(before, [](const std::string& entry) {
      return entry.find(".tmp-") != std::string::npos;  // the save's own temporary
    });
    EXPECT_EQ(writer.commit(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(writer.refusal(), workfile::SaveRefusal::kNameChanged);
      EXPECT_EQ(writer.refusalNamed(), path);
      EXPECT_EQ(workfile::saveRefusalText(writer.refusal(), writer.refusalNamed()),
                std::string(kNameChanged) + path);
      EXPECT_EQ(everything(folder.path()), before) << "everything as it was, no temporary";
    } else {
      EXPECT_EQ(text(fileBytes(path)), "nuevo\n");
      struct stat info;
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"T.TR2"});
    }
  }

  // The saver's own link `dir` names folder A when the save starts and folder B before its end.
  TemporaryFolder top;
  for (const char* name : {"A", "B"}) fs::create_directory(top.file(name));
  const std::string inA = top.file("A/T.TR2");
  const std::string inB = top.file("B/T.TR2");
  writeBytes(inA, bytesOf("A"));
  chmod(inA.c_str(), 0640);
  const bool attributes = setxattr(inA.c_str(), "user.origen", "A", 1, 0) == 0;
  writeBytes(inB, bytesOf("B"));
  chmod(inB.c_str(), 0666);
  setxattr(inB.c_str(), "user.origen", "B", 1, 0);
  fs::create_symlink(top.file("A"), top.file("dir"));
  workfile::SafeFileWriter writer;
  ASSERT_TRUE(writer.create(top.file("dir/T.TR2")));
  ASSERT_TRUE(writer.write("nuevo\n", 6));
  fs::remove(top.file("dir"));
  fs::create_symlink(top.file("B"), top.file("dir"));
  EXPECT_TRUE(writer.commit());
  EXPECT_EQ(text(fileBytes(inA)), "nuevo\n");
  EXPECT_EQ(text(fileBytes(inB)), "B");
  struct stat info;
  ASSERT_EQ(stat(inA.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(stat(inB.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  if (attributes) {
    char value[4] = {};
    EXPECT_EQ(getxattr(inA.c_str(), "user.origen", value, sizeof value), 1);
    EXPECT_STREQ(value, "A");
  }
  EXPECT_EQ(namesIn(top.file("A")), std::vector<std::string>{"T.TR2"});
  EXPECT_EQ(namesIn(top.file("B")), std::vector<std::string>{"T.TR2"});
  umask(previous);
}

// A path that leads to no folder is refused before anything is written, with one text per
// cause that names the path, the same for the work and the text writers, and the work keeps
// its name: a folder missing, a file where a folder belongs, a loop of links. A name that ends
// in "/" names a folder, and is refused as one.
TEST(SavePathWalk, APathThatLeadsToNoFolderIsSaidForWhatItIs) {
  TemporaryFolder top;
  const std::string folder = top.file("carpeta");
  fs::create_directory(folder);
  std::vector<PathCase> cases;
  for (const NoFolderPath& c : pathsToNoFolder(folder, "T.TR2"))
    cases.push_back({c.name, c.path, c.message, ""});
  cases.push_back({"ANameEndingInASlash", folder + "/",
                   "Es una carpeta, no un fichero: " + folder + "/", ""});
  cases.push_back({"ANameEndingInASlashOfAMissingFolder", folder + "/falta/",
                   "La carpeta no existe: " + folder + "/falta", ""});
  EXPECT_EQ(saveEach(cases, top.path(), true), "");
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    auto work = smallWork(1);
    std::strcpy(work->seriesStore.workName, "PROPIO");
    EXPECT_EQ(writeWorkFile(*work, c.path, kNoWindow), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
    EXPECT_STREQ(work->seriesStore.workName, "PROPIO");
  }
}

// A rename the system refuses while the name still holds the file the save found there is
// refused for its own cause, said as the refusals before writing say it, never as a name that
// changed: the file made immutable or append-only during the save, its folder made
// append-only. The file stays as it was.
TEST(SavePathWalk, ARenameRefusedForACauseOfItsOwnSaysThatCause) {
  struct Case {
    const char* name;
    int flag;
    bool onTheFolder;
    workfile::SaveRefusal refusal;
    std::string message;  // "@" the file, "#" the folder
  };
  const Case cases[] = {
      {"FileMadeImmutable", FS_IMMUTABLE_FL, false, workfile::SaveRefusal::kImmutable,
       "El fichero está marcado como inmutable: @"},
      {"FileMadeAppendOnly", FS_APPEND_FL, false, workfile::SaveRefusal::kAppendOnly,
       "El fichero está marcado para solo añadir datos: @"},
      {"FolderMadeAppendOnly", FS_APPEND_FL, true, workfile::SaveRefusal::kFolderNotWritable,
       "No se puede escribir en la carpeta: #"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder top;
    const std::string folder = top.file("carpeta");
    fs::create_directory(folder);
    const std::string path = folder + "/T.TR2";
    writeBytes(path, bytesOf("antes"));
    workfile::SafeFileWriter writer;
    ASSERT_TRUE(writer.create(path));
    ASSERT_TRUE(writer.write("nuevo\n", 6));
    const std::string flagged = c.onTheFolder ? folder : path;
    if (!setFileFlag(flagged, c.flag, true))
      GTEST_SKIP() << "the file system or the user cannot mark files so";
    const bool committed = writer.commit();
    const workfile::SaveRefusal refusal = writer.refusal();
    const std::string said = workfile::saveRefusalText(refusal, writer.refusalNamed());
    setFileFlag(flagged, c.flag, false);
    std::string expected = c.message;
    if (expected.back() == '@') expected.replace(expected.size() - 1, 1, path);
    if (expected.back() == '#') expected.replace(expected.size() - 1, 1, folder);
    EXPECT_FALSE(committed);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(said, expected);
    EXPECT_EQ(text(fileBytes(path)), "antes");
    // A temporary that the append-only folder kept is removed by a later save.
    ageEntries(folder);
    HeadlessPlatform platform;
    EXPECT_EQ(writeTextFileSafely(path, "otra\n"), TextFileWrite::kWritten);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"T.TR2"});
  }
}

// Root in a user namespace that does not map the owner of a file in a folder with the sticky
// bit may not replace it, though its own capabilities let the check through: the system
// refuses the rename, and the save says the file is another user's that the folder keeps, for
// the work and the text writers alike, never that its name changed. The file and the work's
// name stay.
TEST(SavePathWalk, AnUnmappedUsersFileInAUserNamespaceIsAnotherUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  TemporaryFolder top;
  const std::string folder = top.file("carpeta");  // the other user's, anyone may write
  fs::create_directory(folder);
  ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  chmod(folder.c_str(), 01777);
  const std::string path = folder + "/AJENO.TR2";
  writeBytes(path, bytesOf("ajeno"));
  ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  chmod(path.c_str(), 0666);
  constexpr int kNoNamespace = 77;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root stays root, mapped to itself alone: every other user is unmapped.
    const auto write = [](const char* file, const std::string& line) {
      const int fd = open(file, O_WRONLY | O_CLOEXEC);
      const bool done =
          fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      if (fd >= 0) close(fd);
      return done;
    };
    if (unshare(CLONE_NEWUSER) != 0 || !write("/proc/self/setgroups", "deny") ||
        !write("/proc/self/uid_map", "0 0 1") || !write("/proc/self/gid_map", "0 0 1"))
      _exit(kNoNamespace);
    const std::string expected = std::string(kOthersFile) + path;
    HeadlessPlatform platform;
    auto work = smallWork(1);
    std::strcpy(work->seriesStore.workName, "PROPIO");
    const int saved = writeWorkFile(*work, path, kNoWindow);
    if (saved != 0 || platform.messages.size() != 1 || platform.messages[0].text != expected ||
        std::strcmp(work->seriesStore.workName, "PROPIO") != 0) {
      std::fprintf(stderr, "work: %s\n",
                   platform.messages.empty() ? "(none)" : platform.messages[0].text.c_str());
      _exit(1);
    }
    std::string refusal;
    const TextFileWrite textWrite = writeTextFileSafely(path, "SER X = 1\n", &refusal);
    if (textWrite != TextFileWrite::kOtherOwnersFile || refusal != expected) {
      std::fprintf(stderr, "text: %s\n", refusal.c_str());
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no user namespace to save in";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 the work save, 2 the text save said otherwise";
  EXPECT_EQ(text(fileBytes(path)), "ajeno");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"AJENO.TR2"});
}

// What one run of saves found, by the exit code of the process that ran them.
enum RaceOutcome {
  kEverySaveHeld = 0,
  kTookAnotherFilesAttributes = 1,
  kUnexpectedMessage = 2,
  kRefusedButWrote = 3,
  kNoWayIn = 4,
};

// Saves a new work to `path` `saves` times, with the umask 077, removing the saved file after
// each save so that the name is free again. Every save must either make a file of this user's
// with the mode a new file gets, or be refused (another user's link at the name, or a name that
// changed during the save) with no file of this user's at the name.
int saveRepeatedly(const std::string& path, int saves) {
  umask(077);
  auto work = smallWork(1);
  for (int i = 0; i < saves; ++i) {
    HeadlessPlatform platform;
    const int saved = writeWorkFile(*work, path, kNoWindow);
    struct stat info;
    const bool ours =
        lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
    if (saved == 1) {
      // In a sticky folder no one else can touch this user's file now.
      if (!ours || (info.st_mode & 07777) != 0600) return kTookAnotherFilesAttributes;
      unlink(path.c_str());
      continue;
    }
    if (platform.messages.size() != 1 ||
        (platform.messages[0].text != std::string(kOthersLink) + path &&
         platform.messages[0].text != std::string(kNameChanged) + path)) {
      std::fprintf(stderr, "%s\n",
                   platform.messages.empty() ? "(no message)" : platform.messages[0].text.c_str());
      return kUnexpectedMessage;
    }
    if (ours) return kRefusedButWrote;
  }
  return kEverySaveHeld;
}

// Another user swaps a link to a file of their own (mode 0666) in and out of the name that a
// user saves a new work to, in a folder anyone may write with the sticky bit, as fast as it can.
// No save ever takes that file's owner or mode, nor writes it: each either makes the saver's
// own file with the mode the umask gives, or is refused with everything left as it was. Root
// and an ordinary user save in turn.
TEST(SavePathWalk, ALinkSwappedInAndOutOfTheNameNeverLendsItsFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs another user to swap links";
  constexpr int kSaves = 200;
  TemporaryFolder top;
  const std::string shared = top.file("compartida");
  fs::create_directory(shared);
  chmod(shared.c_str(), 01777);
  openTheWayTo(top.path());
  const std::string other = shared + "/ajeno";
  writeBytes(other, bytesOf("el fichero de otro"));
  ASSERT_EQ(chown(other.c_str(), kNobody, kNobody), 0);
  chmod(other.c_str(), 0666);
  const std::string path = shared + "/nuevo.TR2";

  const pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    // The link stays and the name stays free for varying spells, so that saves meet it at
    // every step: at the check, while writing, at the rename.
    for (unsigned spell = 0;; ++spell) {
      if (symlink(other.c_str(), path.c_str()) == 0) {
        usleep(spell % 5 * 20);
        unlink(path.c_str());
      }
      usleep(spell % 7 * 40);
    }
  }
  struct Saver {
    const char* name;
    uid_t uid;
  };
  for (const Saver& saver : {Saver{"Root", 0}, Saver{"OrdinaryUser", kThirdUser}}) {
    SCOPED_TRACE(saver.name);
    int outcome = kEverySaveHeld;
    if (saver.uid == 0) {
      const mode_t previous = umask(077);
      outcome = saveRepeatedly(path, kSaves);
      umask(previous);
    } else {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(saver.uid) != 0 || setuid(saver.uid) != 0)
          _exit(kNoWayIn);
        _exit(saveRepeatedly(path, kSaves));
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      outcome = WEXITSTATUS(status);
    }
    EXPECT_EQ(outcome, kEverySaveHeld)
        << "1 took the other file's owner or mode, 2 an unexpected message (said above), "
           "3 refused yet left a file, 4 could not act as the user";
  }
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(text(fileBytes(other)), "el fichero de otro");
  struct stat info;
  ASSERT_EQ(stat(other.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  for (const std::string& name : namesIn(shared))
    EXPECT_TRUE(name == "ajeno" || name == "nuevo.TR2") << "left behind: " << name;
}

}  // namespace
}  // namespace tarsil
