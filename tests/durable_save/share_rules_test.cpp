// Saves on shares whose servers keep rules of their own, stood in for by a library preloaded into
// every writer (rule_keeping_share.cpp): owners and groups the server will not give,
// permissions it will not change, an SMB client that drops its line when asked for extended
// attributes. A replaced file is saved as on a local disk, or refused in a local disk's words;
// what the save could not keep is said once; nothing is left beside the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/durable_save/writer_runs.h"

namespace {

using namespace tarsil::save_testing;



// The boxes under "Aviso" but the export's question before it replaces a file.
std::vector<std::string> notices(const std::string& output) {
  std::vector<std::string> boxes;
  for (const std::string& line : lines(output))
    if (line.starts_with("MSG Aviso: ") &&
        line != "MSG Aviso: El archivo ya existe ¿Sobreescribir?")
      boxes.push_back(line);
  return boxes;
}

// `writer` saving `path` with the share's rules `settings` ("NAME=value") on the folder `root`.
Outcome saveOnShare(const std::string& writer, const std::string& path, const std::string& root,
                    const std::vector<std::string>& settings) {
  std::string command =
      "env 'LD_PRELOAD=" TARSIL_RULE_KEEPING_SHARE "' 'TARSIL_SHARE_ROOT=" + root + "'";
  for (const std::string& setting : settings) command += " '" + setting + "'";
  if (writer == "headless") {
    const std::string statements = root + ".sentencias.txt";  // beside the share
    writeFile(statements, "SER X = 1.5\n");
    command += " '" TARSIL_HEADLESS "' --undated 3 --save '" + path + "' '" + statements + "'";
  } else {
    command += " '" TARSIL_SAVE_PROBE "' " + writer + " '" + path + "'";
  }
  Outcome run = runShell(command + " 2>&1");
  if (writer == "headless" && run.status == 2) run.status = 1;  // the tool's "cannot save"
  return run;
}

struct stat statusOf(const std::string& path) {
  struct stat found {};
  stat(path.c_str(), &found);
  return found;
}

class ShareRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // The preloaded library comes before the sanitizers' runtime.
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string value = options != nullptr ? options : "";
    if (value.find("verify_asan_link_order=0") == std::string::npos)
      value += (value.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
    setenv("ASAN_OPTIONS", value.c_str(), 1);
    previousUmask_ = umask(022);
  }
  void TearDown() override { umask(previousUmask_); }

 private:
  mode_t previousUmask_ = 022;
};

// A group member saves a colleague's file, as root saves one on FAT through FUSE: the server
// will not give the owner (an SFTP server: EACCES; FUSE without owners: ENOSYS, EOPNOTSUPP;
// a local disk: EPERM). The save goes on as on a local disk: the file is the saver's, with its
// permissions. A file the user may not write (read-only for the group) is refused before
// anything is written, in the words a local folder gives, though the share answers no look at
// access.
TEST_F(ShareRules, AnOwnerTheServerWillNotGiveLeavesTheFileTheSaversOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes another user's file";
  struct Case {
    const char* name;
    mode_t old;
    const char* refusal;  // what every change of owner or group answers
    bool saves;
  };
  const Case cases[] = {
      {"sftp_server", 0664, "EACCES", true},
      {"fuse_without_owners", 0664, "ENOSYS", true},
      {"fuse_refusing_owners", 0664, "EOPNOTSUPP", true},
      {"as_a_local_disk", 0664, "EPERM", true},
      {"read_only_file_of_another_user", 0644, "EACCES", false},
  };
  for (const std::string writer : kAllWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.name);
      const std::string folder = freshFolder("_share");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero del colega\n";
      writeFile(path, old);
      fs::permissions(path, fs::perms(c.old));
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
      const Outcome run =
          saveOnShare(writer, path, folder,
                      {std::string("TARSIL_SHARE_OWNERS=") + c.refusal,
                       "TARSIL_SHARE_OTHERS_READ_ONLY=1"});
      EXPECT_EQ(notices(run.output), std::vector<std::string>{}) << run.output;
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
      const struct stat saved = statusOf(path);
      if (c.saves) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
        EXPECT_NE(readFile(path), old);
        EXPECT_EQ(saved.st_uid, 0u);
        EXPECT_EQ(saved.st_mode & 07777, c.old);
      } else {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(failureBoxes(writer, run.output),
                  std::vector<std::string>{
                      "MSG " + captionOf(writer) +
                      ": El fichero es de otro usuario y no tiene permiso para escribirlo: " +
                      path});
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(saved.st_uid, 65534u);
      }
    }
  }
}

// A server that refuses every change of permissions (an SFTP server without setstat and
// fsetstat; a FUSE file system: EPERM, ENOSYS) takes them when it creates a file: the replaced
// file keeps its permissions whatever the saver's umask. Where the server cuts them at the
// creation too (its own umask), or the file is another user's (made private until it takes its
// owner, which the server will not give), the save succeeds and says once, under "Aviso",
// which permissions the file has now and which it had. On a local disk nothing is said.
TEST_F(ShareRules, PermissionsTheServerWillNotChangeAreKeptOrSaidOnce) {
  struct Case {
    const char* name;
    mode_t umask;
    mode_t old;
    const char* refusal;     // what every change of permissions answers; nullptr: none
    const char* serverMask;  // the server's own umask; nullptr: none
    bool anotherOwner;       // a colleague's file, whose owner the server will not give
    mode_t saved;
    const char* notice;  // the permissions the file has now, then those it had; nullptr: none
  };
  const Case cases[] = {
      {"sftp_group_writable", 022, 0664, "EACCES", nullptr, false, 0664, nullptr},
      {"sftp_saver_umask_077", 077, 0664, "EACCES", nullptr, false, 0664, nullptr},
      {"fuse_refusing_changes", 027, 0666, "EPERM", nullptr, false, 0666, nullptr},
      {"fuse_without_setattr", 022, 0646, "ENOSYS", nullptr, false, 0646, nullptr},
      {"server_umask_022", 022, 0664, "EACCES", "022", false, 0644,
       "rw-r--r-- (0644) en lugar de rw-rw-r-- (0664)"},
      {"server_umask_077", 002, 0640, "EACCES", "077", false, 0600,
       "rw------- (0600) en lugar de rw-r----- (0640)"},
      {"colleagues_file", 022, 0664, "EACCES", nullptr, true, 0600,
       "rw------- (0600) en lugar de rw-rw-r-- (0664)"},
      {"local_disk", 022, 0664, nullptr, nullptr, false, 0664, nullptr},
  };
  for (const std::string writer : kAllWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.name);
      if (c.anotherOwner && geteuid() != 0) continue;
      const std::string folder = freshFolder("_share");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      writeFile(path, old);
      fs::permissions(path, fs::perms(c.old));
      std::vector<std::string> settings;
      if (c.refusal != nullptr) settings.push_back(std::string("TARSIL_SHARE_MODES=") + c.refusal);
      if (c.serverMask != nullptr)
        settings.push_back(std::string("TARSIL_SHARE_CREATE_MASK=") + c.serverMask);
      if (c.anotherOwner) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        settings.push_back("TARSIL_SHARE_OWNERS=EACCES");
      }
      umask(c.umask);
      const Outcome run = saveOnShare(writer, path, folder, settings);
      umask(022);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
      EXPECT_NE(readFile(path), old);
      EXPECT_EQ(statusOf(path).st_mode & 07777, c.saved);
      EXPECT_EQ(notices(run.output),
                c.notice == nullptr
                    ? std::vector<std::string>{}
                    : std::vector<std::string>{
                          "MSG Aviso: El fichero se ha guardado, pero la carpeta no permite "
                          "conservar sus permisos: " + path + " tiene ahora " + c.notice});
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// An SMB client through FUSE answers a listing of the old file's extended attributes with EIO
// and drops its line for a while, so that the next look at the temporary fails too. The old
// file has no attributes to give, and the save goes on once the share answers again: every
// replacing save succeeds, and nothing is left beside the file.
TEST_F(ShareRules, AShareThatDropsItsLineAtAnAttributeListingTakesEveryReplacingSave) {
  for (const std::string writer : kAllWriters) {
    SCOPED_TRACE(writer);
    const std::string folder = freshFolder("_share");
    const std::string path = folder + "/" + fileName(writer);
    const std::string old = "el fichero anterior\n";
    writeFile(path, old);
    const std::string log = folder + ".drops";
    fs::remove(log);
    const Outcome run = saveOnShare(writer, path, folder,
                                    {"TARSIL_SHARE_DROP_MS=700", "TARSIL_SHARE_LOG=" + log});
    EXPECT_EQ(readFile(log), "dropped\n") << "the line dropped once";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
    EXPECT_EQ(notices(run.output), std::vector<std::string>{});
    EXPECT_NE(readFile(path), old);
    EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
  }
}

}  // namespace
