// What a save may replace: nodes that are no files, links, other users' files in a sticky
// folder, a file another save is writing, and the attributes a replaced file carries.
#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/work_file_library.h"
#include "shell/app/text_files.h"
#include "tests/workfiles/save_test_support.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

namespace fs = std::filesystem;
using testing::addSeries;
using testing::everything;
using testing::kNobody;
using testing::kNoUnprivilegedUser;
using testing::kOthersLink;
using testing::kThirdUser;
using testing::linkText;
using testing::openTheWayTo;
using testing::plantLink;
using testing::runUnprivileged;
using testing::setFileFlag;
using testing::smallWork;
using testing::text;
using testing::fileBytes;
using testing::makeWork;
using testing::setValue;
using testing::TemporaryFolder;
using testing::writeBytes;

// Binds a socket at `path`; its descriptor (the socket lives while it is open), -1 on failure.
int bindSocket(const std::string& path) {
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketFd < 0 || path.size() >= sizeof address.sun_path) return -1;
  std::strcpy(address.sun_path, path.c_str());
  if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(socketFd);
    return -1;
  }
  return socketFd;
}

mode_t nodeKind(const std::string& path, bool followLinks) {
  struct stat info;
  const int done = followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
  return done == 0 ? info.st_mode & S_IFMT : 0;
}

// A node that is no file, at the name or behind a link, is never written nor replaced: the save
// says so, naming the node, before anything is written (no hourglass, nothing left behind).
TEST(SafeSaveTargets, NodesThatAreNoFilesAreRefusedAndStay) {
  struct Case {
    const char* name;
    std::string node;     // what the link or the name is: "fifo", "socket" or "/dev/null"
    bool throughALink;
    std::string message;  // without the named node
  };
  const Case cases[] = {
      {"Fifo", "fifo", false, "Es una tubería, no un fichero: "},
      {"Socket", "socket", false, "Es un socket, no un fichero: "},
      {"LinkToAFifoElsewhere", "fifo", true, "Es una tubería, no un fichero: "},
      {"LinkToDevNull", "/dev/null", true, "Es un dispositivo, no un fichero: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    fs::create_directory(folder.file("otra"));
    std::string node = c.node;
    int socketFd = -1;
    if (c.node == "fifo") {
      node = folder.file(c.throughALink ? "otra/tubo" : "TUBO.TR2");
      ASSERT_EQ(mkfifo(node.c_str(), 0644), 0);
    } else if (c.node == "socket") {
      node = folder.file("SOCK.TR2");
      socketFd = bindSocket(node);
      ASSERT_GE(socketFd, 0);
    }
    std::string path = node;
    if (c.throughALink) {
      path = folder.file("ENLACE.TR2");
      // A relative link, taken from the link's own folder.
      fs::create_symlink(c.node == "fifo" ? fs::path("otra/tubo") : fs::path(node), path);
    }
    const mode_t kind = nodeKind(node, false);
    const std::vector<std::string> before = folder.entries();

    HeadlessPlatform platform;
    auto work = smallWork(1);
    platform.cursors.clear();
    EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.message + node);
    EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
    EXPECT_TRUE(platform.cursors.empty()) << "refused before anything was written";

    std::string refusal;
    EXPECT_EQ(writeTextFileSafely(path, "SER X = 1\n", &refusal), TextFileWrite::kNotAFile);
    EXPECT_EQ(refusal, c.message + node);

    EXPECT_EQ(nodeKind(node, false), kind) << "the node stays";
    if (c.throughALink) {
      EXPECT_EQ(nodeKind(path, false), static_cast<mode_t>(S_IFLNK));
    }
    EXPECT_EQ(folder.entries(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("otra")), fs::directory_iterator{}),
              c.node == "fifo" && c.throughALink ? 1 : 0)
        << "nothing is left beside the node";
    if (socketFd >= 0) close(socketFd);
  }
}

// A link whose file does not exist yet: the file it names is written, in that file's folder,
// and the link stays a link. A second save replaces that file through the link again.
TEST(SafeSaveTargets, ALinkToAFileNotYetMadeWritesThatFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, its text (first is saved)
    std::string file;  // the file finally named, relative to the test folder
  };
  const Case cases[] = {
      {"Relative", {{"a/L.TR2", "../b/REAL.TR2"}}, "b/REAL.TR2"},
      {"Absolute", {{"a/L.TR2", "@/b/REAL.TR2"}}, "b/REAL.TR2"},
      {"Chain", {{"a/L.TR2", "M.TR2"}, {"a/M.TR2", "../b/c/REAL.TR2"}}, "b/c/REAL.TR2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    fs::create_directories(folder.file("a"));
    fs::create_directories(folder.file("b/c"));
    for (const auto& [link, target] : c.links) {
      const std::string to = target[0] == '@' ? folder.file(target.substr(2)) : target;
      fs::create_symlink(to, folder.file(link));
    }
    const std::string path = folder.file(c.links[0].first);
    const std::string file = folder.file(c.file);
    for (double value : {1.0, 2.0}) {
      HeadlessPlatform platform;
      auto work = smallWork(value);
      ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
      EXPECT_TRUE(platform.messages.empty());
      EXPECT_EQ(nodeKind(file, false), static_cast<mode_t>(S_IFREG));
      for (const auto& [link, target] : c.links)
        EXPECT_EQ(nodeKind(folder.file(link), false), static_cast<mode_t>(S_IFLNK)) << link;
      auto read = makeWork();
      ASSERT_EQ(readWorkFile(*read, file, kNoWindow), 1);
      EXPECT_EQ(read->seriesStore.values[0][0], value);
    }
    // Statement files and exports take the same road.
    EXPECT_EQ(writeTextFileSafely(path, "SER X = 1\n"), TextFileWrite::kWritten);
    EXPECT_EQ(text(fileBytes(file)), "SER X = 1\n");
    // Nothing but the links and the file: no temporary left in either folder.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
      if (!entry.is_directory()) found.push_back(entry.path().lexically_relative(folder.path()).string());
    std::vector<std::string> expected = {c.file};
    for (const auto& link : c.links) expected.push_back(link.first);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
  // A loop of links cannot be saved through.
  TemporaryFolder folder;
  fs::create_symlink("B.TR2", folder.file("A.TR2"));
  fs::create_symlink("A.TR2", folder.file("B.TR2"));
  HeadlessPlatform platform;
  auto work = smallWork(1);
  EXPECT_EQ(writeWorkFile(*work, folder.file("A.TR2"), kNoWindow), 0);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            "Demasiados enlaces simbólicos en la ruta: " + folder.file("A.TR2"));
}

// A save refused by a folder it reaches through a link names that folder, not the link's.
TEST(SafeSaveTargets, ARefusalThroughALinkNamesTheFolderThatRefused) {
  TemporaryFolder top;
  const std::string open = top.file("abierta");
  const std::string closed = top.file("cerrada");
  fs::create_directory(open);
  fs::create_directory(closed);
  const std::string file = closed + "/DATOS.TR2";
  writeBytes(file, {1, 2, 3});
  chmod(file.c_str(), 0666);
  fs::create_symlink(file, open + "/DATOS.TR2");
  chmod(open.c_str(), 0777);
  chmod(closed.c_str(), 0555);
  openTheWayTo(top.path());
  const int outcome = runUnprivileged([&] {
    HeadlessPlatform platform;
    auto work = smallWork(1);
    if (writeWorkFile(*work, open + "/DATOS.TR2", kNoWindow) != 0) return 1;
    if (platform.messages.size() != 1 ||
        platform.messages[0].text != "No se puede escribir en la carpeta: " + closed)
      return 2;
    std::string refusal;
    if (writeTextFileSafely(open + "/DATOS.TR2", "x", &refusal) != TextFileWrite::kFolderNotWritable ||
        refusal != "No se puede escribir en la carpeta: " + closed)
      return 3;
    return 0;
  });
  chmod(closed.c_str(), 0755);
  if (outcome == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(outcome, 0) << "1 saved, 2 work-file message, 3 text-file refusal";
  EXPECT_EQ(fileBytes(file), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(nodeKind(open + "/DATOS.TR2", false), static_cast<mode_t>(S_IFLNK));
}

// In a folder with the sticky bit, another user's file that the user may write cannot be
// renamed over: the save says so before writing. The user's own file there saves.
TEST(SafeSaveTargets, AStickyFolderKeepsOtherUsersFilesAndSaysSoFirst) {
  TemporaryFolder top;
  const std::string sticky = top.file("compartida");
  fs::create_directory(sticky);
  chmod(sticky.c_str(), 01777);
  openTheWayTo(top.path());
  const std::string others = sticky + "/AJENO.TR2";
  const std::vector<unsigned char> old(80, 'o');
  writeBytes(others, old);
  chmod(others.c_str(), 0666);
  const std::string own = sticky + "/PROPIO.TR2";
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  const int outcome = runUnprivileged([&] {
    HeadlessPlatform platform;
    auto work = smallWork(1);
    platform.cursors.clear();
    if (writeWorkFile(*work, others, kNoWindow) != 0) return 1;
    if (platform.messages.size() != 1 ||
        platform.messages[0].text !=
            "El fichero es de otro usuario y la carpeta no permite sustituirlo: " + others ||
        platform.messages[0].caption != "Acceso a ficheros de trabajo" || !platform.cursors.empty())
      return 2;
    std::string refusal;
    if (writeTextFileSafely(others, "x", &refusal) != TextFileWrite::kOtherOwnersFile ||
        refusal != "El fichero es de otro usuario y la carpeta no permite sustituirlo: " + others)
      return 3;
    // The user's own file, saved and then replaced.
    if (writeWorkFile(*work, own, kNoWindow) != 1 || writeWorkFile(*work, own, kNoWindow) != 1)
      return 4;
    return 0;
  });
  if (outcome == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(outcome, 0) << "1 saved, 2 work-file message, 3 text-file refusal, 4 own file";
  EXPECT_EQ(fileBytes(others), old);
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(sticky))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"AJENO.TR2", "PROPIO.TR2"}));
}

// A link in a folder anyone may write with the sticky bit (the system's temporary folder) is
// followed only when it is the saver's or the folder owner's, whatever the system's own setting:
// another user's link there would take the save to a file of that user's choosing. The save is
// refused before anything is written, naming the link; the link and the file it names stay, and
// a dangling link's file is not made. Every link of a chain is held to it.
TEST(SafeSaveTargets, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  TemporaryFolder top;
  const std::string shared = top.file("compartida");     // the saver's (root's), as /tmp is
  const std::string nobodys = top.file("de_nobody");     // another user's shared folder
  const std::string sticky = top.file("solo_grupo");     // sticky, not writable by all
  const std::string open = top.file("abierta");          // writable by all, not sticky
  const std::string home = top.file("casa");
  for (const std::string& folder : {shared, nobodys, sticky, open, home})
    fs::create_directory(folder);
  chmod(shared.c_str(), 01777);
  chmod(nobodys.c_str(), 01777);
  ASSERT_EQ(chown(nobodys.c_str(), kNobody, kNobody), 0);
  chmod(sticky.c_str(), 01775);
  chmod(open.c_str(), 0777);
  const std::string victim = home + "/tesis.TR2";
  const std::string precious = "la tesis de otro";
  writeBytes(victim, {precious.begin(), precious.end()});

  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, std::string, uid_t>> links;  // link, text, owner
    std::string refused;  // the link named; empty: the save goes to `written`
    std::string written;
  };
  const std::vector<Case> cases = {
      {"ToAnExistingFile", {{shared + "/t.TR2", victim, kNobody}}, shared + "/t.TR2", ""},
      {"Dangling", {{shared + "/d.TR2", home + "/.profile", kNobody}}, shared + "/d.TR2", ""},
      {"RelativeDangling", {{shared + "/r.TR2", "../casa/nuevo.TR2", kNobody}}, shared + "/r.TR2",
       ""},
      {"LaterInAChain",
       {{home + "/mio.TR2", "../compartida/c.TR2", 0}, {shared + "/c.TR2", victim, kNobody}},
       shared + "/c.TR2", ""},
      {"AThirdUsersInAnotherUsersFolder", {{nobodys + "/x.TR2", victim, kThirdUser}},
       nobodys + "/x.TR2", ""},
      {"TheSaversOwn", {{shared + "/propio.TR2", home + "/propio.TR2", 0}}, "",
       home + "/propio.TR2"},
      {"TheFolderOwners", {{nobodys + "/suyo.TR2", home + "/suyo.TR2", kNobody}}, "",
       home + "/suyo.TR2"},
      {"StickyNotWritableByAll", {{sticky + "/s.TR2", home + "/s.TR2", kNobody}}, "",
       home + "/s.TR2"},
      {"WritableByAllNotSticky", {{open + "/a.TR2", home + "/a.TR2", kNobody}}, "",
       home + "/a.TR2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, to, owner] : c.links) plantLink(to, link, owner);
    const std::string path = std::get<0>(c.links.front());
    const std::vector<std::string> before = everything(top.path());

    HeadlessPlatform platform;
    auto work = smallWork(1);
    platform.cursors.clear();
    std::string refusal;
    const TextFileWrite textWrite = writeTextFileSafely(path, "SER X = 1\n", &refusal);
    if (!c.refused.empty()) {
      EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text, std::string(kOthersLink) + c.refused);
      EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
      EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
      EXPECT_TRUE(platform.cursors.empty()) << "refused before anything was written";
      EXPECT_EQ(textWrite, TextFileWrite::kOtherOwnersLink);
      EXPECT_EQ(refusal, std::string(kOthersLink) + c.refused);
      EXPECT_FALSE(workfile::saveCanReplace(path));
      EXPECT_EQ(everything(top.path()), before) << "links, files and folders as they were";
    } else {
      EXPECT_EQ(textWrite, TextFileWrite::kWritten);
      EXPECT_EQ(text(fileBytes(c.written)), "SER X = 1\n");
      EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
      EXPECT_TRUE(platform.messages.empty());
      auto read = makeWork();
      EXPECT_EQ(readWorkFile(*read, c.written, kNoWindow), 1);
      EXPECT_EQ(read->seriesStore.values[0][0], 1);
      for (const auto& [link, to, owner] : c.links) EXPECT_EQ(linkText(link), to);
    }
    for (const auto& [link, to, owner] : c.links) fs::remove(link);
  }
  EXPECT_EQ(text(fileBytes(victim)), precious);
}

// The same as an ordinary user ("nobody", in a child process): a third user's link in the
// shared folder is refused, to an existing file of the saver's or to none; the saver's own link
// and the folder owner's are followed.
TEST(SafeSaveTargets, AnotherUsersLinkIsRefusedToAnOrdinaryUserToo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  TemporaryFolder top;
  const std::string shared = top.file("compartida");
  const std::string home = top.file("casa");
  fs::create_directory(shared);
  fs::create_directory(home);
  chmod(shared.c_str(), 01777);
  ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
  openTheWayTo(top.path());
  const std::string victim = home + "/tesis.TR2";
  const std::string precious = "la tesis";
  writeBytes(victim, {precious.begin(), precious.end()});
  ASSERT_EQ(chown(victim.c_str(), kNobody, kNobody), 0);
  plantLink(victim, shared + "/t.TR2", kThirdUser);
  plantLink(home + "/.profile", shared + "/d.TR2", kThirdUser);
  plantLink(home + "/propio.TR2", shared + "/propio.TR2", kNobody);
  plantLink(home + "/raiz.TR2", shared + "/raiz.TR2", 0);  // the folder's owner's
  const int outcome = runUnprivileged([&] {
    for (const char* planted : {"t.TR2", "d.TR2"}) {
      const std::string link = shared + "/" + planted;
      HeadlessPlatform platform;
      auto work = smallWork(1);
      if (writeWorkFile(*work, link, kNoWindow) != 0) return 1;
      if (platform.messages.size() != 1 ||
          platform.messages[0].text != std::string(kOthersLink) + link)
        return 2;
      std::string refusal;
      if (writeTextFileSafely(link, "x", &refusal) != TextFileWrite::kOtherOwnersLink ||
          refusal != std::string(kOthersLink) + link)
        return 3;
    }
    for (const char* followed : {"propio.TR2", "raiz.TR2"}) {
      HeadlessPlatform platform;
      auto work = smallWork(1);
      if (writeWorkFile(*work, shared + "/" + followed, kNoWindow) != 1 ||
          !fs::is_regular_file(home + "/" + followed))
        return 4;
    }
    return 0;
  });
  if (outcome == kNoUnprivilegedUser) GTEST_SKIP() << "no unprivileged user to act as";
  EXPECT_EQ(outcome, 0) << "1 saved, 2 work-file message, 3 text-file refusal, 4 not followed";
  EXPECT_EQ(text(fileBytes(victim)), precious);
  EXPECT_FALSE(fs::exists(fs::symlink_status(home + "/.profile")));
  EXPECT_EQ(linkText(shared + "/t.TR2"), victim);
  EXPECT_EQ(linkText(shared + "/d.TR2"), home + "/.profile");
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(home))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"propio.TR2", "raiz.TR2", "tesis.TR2"}))
      << "nothing else made, no temporary left";
}

// A file the system marks immutable or append-only cannot be renamed over, nor can a name in an
// append-only folder: the save says so before anything is written, and the file stays.
TEST(SafeSaveTargets, ImmutableAndAppendOnlyFilesAreRefusedBeforeWriting) {
  struct Case {
    const char* name;
    int flag;
    bool onTheFolder;
    std::string workMessage;  // "@" for the file, "#" for the folder
    TextFileWrite textWrite;
  };
  const Case cases[] = {
      {"ImmutableFile", FS_IMMUTABLE_FL, false, "El fichero está marcado como inmutable: @",
       TextFileWrite::kNotReplaceable},
      {"AppendOnlyFile", FS_APPEND_FL, false,
       "El fichero está marcado para solo añadir datos: @", TextFileWrite::kNotReplaceable},
      {"AppendOnlyFolder", FS_APPEND_FL, true, "No se puede escribir en la carpeta: #",
       TextFileWrite::kFolderNotWritable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder top;
    const std::string folder = top.file("carpeta");
    fs::create_directory(folder);
    const std::string path = folder + "/MARCADO.TR2";
    const std::string old = "contenido anterior";
    writeBytes(path, {old.begin(), old.end()});
    const std::string flagged = c.onTheFolder ? folder : path;
    if (!setFileFlag(flagged, c.flag, true))
      GTEST_SKIP() << "the file system or the user cannot mark files so";
    std::string expected = c.workMessage;
    if (expected.back() == '@') expected.replace(expected.size() - 1, 1, path);
    if (expected.back() == '#') expected.replace(expected.size() - 1, 1, folder);

    HeadlessPlatform platform;
    auto work = smallWork(1);
    platform.cursors.clear();
    const int saved = writeWorkFile(*work, path, kNoWindow);
    std::string refusal;
    const TextFileWrite textWrite = writeTextFileSafely(path, "SER X = 1\n", &refusal);
    const bool replaceable = workfile::saveCanReplace(path);
    const std::vector<std::string> entries = [&] {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
      return names;
    }();
    setFileFlag(flagged, c.flag, false);
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, expected);
    EXPECT_TRUE(platform.cursors.empty()) << "refused before anything was written";
    EXPECT_EQ(textWrite, c.textWrite);
    EXPECT_EQ(refusal, expected) << "the same words for every writer";
    EXPECT_FALSE(replaceable);
    EXPECT_EQ(text(fileBytes(path)), old);
    EXPECT_EQ(entries, std::vector<std::string>{"MARCADO.TR2"}) << "no temporary made";
  }
}

// Two processes save the same file over and over: no save ever fails, and the file is at every
// moment one whole save or the other.
TEST(SafeSaveTargets, TwoProcessesSavingOneFileNeverFail) {
  constexpr int kSaves = 200;
  struct Case {
    const char* name;
    std::function<bool(int writer, Workspace& work)> save;  // one save of writer 0 or 1
  };
  TemporaryFolder folder;
  const std::string workPath = folder.file("COMUN.TR2");
  const std::string textPath = folder.file("comun.txt");
  // The two whole saves (the work takes the file's name, the same for both).
  std::vector<std::vector<unsigned char>> wholeWorks;
  for (int writer = 0; writer < 2; ++writer) {
    HeadlessPlatform platform;
    auto work = smallWork(writer + 1);
    ASSERT_EQ(writeWorkFile(*work, workPath, kNoWindow), 1);
    wholeWorks.push_back(fileBytes(workPath));
  }
  ASSERT_NE(wholeWorks[0], wholeWorks[1]);
  const std::vector<std::string> texts = {std::string(3000, 'a') + "\n",
                                          std::string(5000, 'b') + "\n"};
  const std::vector<Case> cases = {
      {"WorkFiles",
       [&](int, Workspace& work) {
         HeadlessPlatform platform;
         return writeWorkFile(work, workPath, kNoWindow) == 1 && platform.messages.empty();
       }},
      {"TextFiles",
       [&](int writer, Workspace&) {
         return writeTextFileSafely(textPath, texts[static_cast<std::size_t>(writer)]) ==
                TextFileWrite::kWritten;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool work = std::string(c.name) == "WorkFiles";
    const std::string path = work ? workPath : textPath;
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
      children[writer] = fork();
      ASSERT_GE(children[writer], 0);
      if (children[writer] == 0) {
        auto saved = smallWork(writer + 1);
        int failed = 0;
        for (int i = 0; i < kSaves; ++i) failed += c.save(writer, *saved) ? 0 : 1;
        _exit(std::min(failed, 100));
      }
    }
    // Meanwhile the file is read: always one whole save.
    int partial = 0;
    int reads = 0;
    int status[2] = {0, 0};
    bool ended[2] = {false, false};
    while (!ended[0] || !ended[1]) {
      for (int writer = 0; writer < 2; ++writer) {
        if (!ended[writer]) ended[writer] = waitpid(children[writer], &status[writer], WNOHANG) != 0;
      }
      if (!fs::exists(path)) continue;
      const std::vector<unsigned char> bytes = fileBytes(path);
      ++reads;
      const bool whole = work ? (bytes == wholeWorks[0] || bytes == wholeWorks[1])
                              : (text(bytes) == texts[0] || text(bytes) == texts[1]);
      partial += whole ? 0 : 1;
    }
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
    for (int writer = 0; writer < 2; ++writer) {
      ASSERT_TRUE(WIFEXITED(status[writer]));
      EXPECT_EQ(WEXITSTATUS(status[writer]), 0) << "saves that failed in one process";
    }
  }
  std::vector<std::string> entries = folder.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"COMUN.TR2", "comun.txt"}))
      << "no temporary left";
}

std::string aclText(const std::string& path, acl_type_t type) {
  acl_t list = acl_get_file(path.c_str(), type);
  if (list == nullptr) return "(none)";
  char* written = acl_to_any_text(list, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  std::string result = written != nullptr ? written : "(none)";
  acl_free(written);
  acl_free(list);
  return result;
}

// Sets the list given as text; false when the file system keeps none.
bool setAcl(const std::string& path, acl_type_t type, const char* listText) {
  acl_t list = acl_from_text(listText);
  if (list == nullptr) return false;
  const bool set = acl_set_file(path.c_str(), type, list) == 0;
  acl_free(list);
  return set;
}

// A replaced file keeps its access-control list (a named user keeps access, the owning group
// gains none) and its other extended attributes; a file without a list gets none from its
// folder's default list.
TEST(SafeSaveTargets, ReplacingKeepsTheAccessControlListAndExtendedAttributes) {
  TemporaryFolder folder;
  const std::string path = folder.file("ACL.TR2");
  writeBytes(path, {1});
  chmod(path.c_str(), 0640);
  if (!setAcl(path, ACL_TYPE_ACCESS, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---"))
    GTEST_SKIP() << "the file system keeps no access-control lists";
  const bool attributes = setxattr(path.c_str(), "user.origen", "encuesta", 8, 0) == 0;
  const std::string before = aclText(path, ACL_TYPE_ACCESS);
  ASSERT_NE(before.find("u:65534:rw-"), std::string::npos) << before;
  struct stat old;
  ASSERT_EQ(stat(path.c_str(), &old), 0);

  HeadlessPlatform platform;
  auto work = smallWork(1);
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  EXPECT_EQ(aclText(path, ACL_TYPE_ACCESS), before);
  struct stat now;
  ASSERT_EQ(stat(path.c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777) << "the group bits stay the mask";
  if (attributes) {
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.origen", value, sizeof value), 8);
    EXPECT_STREQ(value, "encuesta");
  }
  EXPECT_EQ(writeTextFileSafely(path, "x\n"), TextFileWrite::kWritten);
  EXPECT_EQ(aclText(path, ACL_TYPE_ACCESS), before);

  // A file without a list, in a folder whose default list gives a group write access.
  const std::string plain = folder.file("PLANO.TR2");
  writeBytes(plain, {1});
  chmod(plain.c_str(), 0644);
  ASSERT_TRUE(setAcl(folder.path(), ACL_TYPE_DEFAULT, "u::rwx,g::r-x,g:65534:rwx,m::rwx,o::r-x"));
  ASSERT_EQ(writeWorkFile(*work, plain, kNoWindow), 1);
  EXPECT_EQ(acl_extended_file(plain.c_str()), 0) << aclText(plain, ACL_TYPE_ACCESS);
  ASSERT_EQ(stat(plain.c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0644u);
}

// A new file gets what the kernel gives a file made in its folder (the umask, or the folder's
// default access-control list, which the umask does not touch): the same as a file the test
// creates beside it.
TEST(SafeSaveTargets, ANewFileGetsWhatTheKernelGives) {
  struct Case {
    const char* name;
    const char* defaultAcl;  // nullptr: none
  };
  const Case cases[] = {
      {"Umask", nullptr},
      {"DefaultAcl", "u::rwx,g::r-x,g:65534:rwx,m::rwx,o::r-x"},
  };
  const mode_t previous = umask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    if (c.defaultAcl != nullptr && !setAcl(folder.path(), ACL_TYPE_DEFAULT, c.defaultAcl)) {
      umask(previous);
      GTEST_SKIP() << "the file system keeps no access-control lists";
    }
    const std::string reference = folder.file("referencia");
    const int made = open(reference.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(made, 0);
    close(made);
    struct stat expected;
    ASSERT_EQ(stat(reference.c_str(), &expected), 0);

    HeadlessPlatform platform;
    auto work = smallWork(1);
    const std::string path = folder.file("NUEVO.TR2");
    ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
    const std::string textPath = folder.file("nuevo.txt");
    ASSERT_EQ(writeTextFileSafely(textPath, "x\n"), TextFileWrite::kWritten);
    for (const std::string& saved : {path, textPath}) {
      struct stat info;
      ASSERT_EQ(stat(saved.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, expected.st_mode & 07777) << saved;
      EXPECT_EQ(aclText(saved, ACL_TYPE_ACCESS), aclText(reference, ACL_TYPE_ACCESS)) << saved;
    }
  }
  umask(previous);
}

}  // namespace
}  // namespace tarsil
