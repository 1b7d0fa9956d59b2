// Saves that last and that fail cleanly, watched from outside: every writer is run as a tool
// under strace, which shows the order of its system calls and makes any one of them fail.
//
// A failing call is found in a first, plain run (its place among the calls of its name, as
// strace numbers them) and made to fail in a second; the second run's trace confirms that the
// call that failed is the one meant.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/durable_save/writer_runs.h"

namespace {

using namespace tarsil::save_testing;


bool straceWorks() {
  static const bool works = runShell("strace -qq -o /dev/null true 2>/dev/null").status == 0;
  return works;
}

// The sanitizers' leak check cannot run in a process that strace already traces, and a library
// preloaded into a writer comes before the sanitizers' runtime.
void allowTracing() {
  const char* options = std::getenv("ASAN_OPTIONS");
  std::string value = options != nullptr ? options : "";
  for (const char* option : {"detect_leaks=0", "verify_asan_link_order=0"})
    if (value.find(option) == std::string::npos)
      value += (value.empty() ? "" : ":") + std::string(option);
  setenv("ASAN_OPTIONS", value.c_str(), 1);
}

// The program that saves `path` through `writer`: the headless tool's save of a work it made
// from a statement file beside the log, or the probe.
std::string saveProgram(const std::string& writer, const std::string& path,
                        const std::string& log) {
  if (writer != "headless")
    return "'" TARSIL_SAVE_PROBE "' " + writer + " '" + path + "'";
  const std::string statements = log + ".sentencias.txt";
  writeFile(statements, "SER X = 1.5\n");
  return "'" TARSIL_HEADLESS "' --undated 3 --save '" + path + "' '" + statements + "'";
}

// The writer saving `path` under strace, which logs the calls named in `calls` (with the file
// each descriptor is) and, when `inject` is given, applies it; more than one injection are
// given as several. `environment` ("NAME=value") is the writer's own, not strace's.
Outcome traced(const std::string& writer, const std::string& path, const std::string& calls,
               const std::string& log, const std::vector<std::string>& injections,
               const std::vector<std::string>& environment = {}) {
  allowTracing();
  std::string command = "strace -qq -y -e trace=" + calls;
  for (const std::string& inject : injections) command += " -e inject=" + inject;
  for (const std::string& setting : environment) command += " -E '" + setting + "'";
  command += " -o '" + log + "' " + saveProgram(writer, path, log) + " 2>&1";
  Outcome run = runShell(command);
  if (writer == "headless" && run.status == 2) run.status = 1;  // the tool's "cannot save"
  return run;
}

Outcome traced(const std::string& writer, const std::string& path, const std::string& calls,
               const std::string& log, const std::string& inject = "") {
  return traced(writer, path, calls, log,
                inject.empty() ? std::vector<std::string>{} : std::vector<std::string>{inject});
}

bool isCall(const std::string& line, const std::string& call) {
  return line.compare(0, call.size() + 1, call + "(") == 0;
}

bool onTemporary(const std::string& line) { return line.find(".tmp-") != std::string::npos; }

// Where a save's step is among the calls of its name: `pick` chooses the line of the plain
// run's log (every line of that call), 0 when none is chosen.
using Pick = std::function<int(const std::vector<std::string>&)>;

// The first call on the temporary file.
Pick firstOnTemporary() {
  return [](const std::vector<std::string>& calls) {
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (onTemporary(calls[i])) return static_cast<int>(i) + 1;
    return 0;
  };
}

// The first call on the folder itself (`<folder>` as strace shows a descriptor).
Pick onFolder(const std::string& folder) {
  return [folder](const std::vector<std::string>& calls) {
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i].find("<" + folder + ">") != std::string::npos) return static_cast<int>(i) + 1;
    return 0;
  };
}

struct Step {
  const char* name;
  const char* call;   // the system call made to fail
  const char* error;  // with this errno
  const char* text;   // what the writer says, "%s" the path
};

// Every step of a save after the temporary exists, and the cause each failure is said with.
const Step kSteps[] = {
    {"write", "write", "EIO", "Error de escritura: %s"},
    {"write_full_disk", "write", "ENOSPC", "No queda espacio en el disco: %s"},
    {"write_quota", "write", "EDQUOT", "Cuota de disco excedida: %s"},
    {"write_size_limit", "write", "EFBIG", "El fichero supera el tamaño máximo permitido: %s"},
    {"mode", "fchmod", "EIO", "Error de escritura: %s"},
    {"access_list", "fsetxattr", "EDQUOT", "Cuota de disco excedida: %s"},
    {"sync", "fsync", "EIO", "Error de escritura: %s"},
    {"sync_quota", "fsync", "EDQUOT", "Cuota de disco excedida: %s"},
    {"close", "close", "EIO", "Error de escritura: %s"},
    {"rename", "rename", "EIO", "Error de escritura: %s"},
};

const char* const kWriters[] = {"work", "statements", "export"};


// The box's text: a path of more than 160 characters (the tests' paths are ASCII) is shown as
// its first 50 and its last 100 with "…" between, so that the box fits the screen.
std::string withPath(std::string format, const std::string& path) {
  const std::string shown =
      path.size() <= 160 ? path : path.substr(0, 50) + "…" + path.substr(path.size() - 100);
  format.replace(format.find("%s"), 2, shown);
  return format;
}


// The calls of one name in a log, in order ("rename" gathers renameat and renameat2, one of
// which the C library makes); for close, only those of the descriptor the temporary was
// created on, the others (a read-back of the temporary) left as blank lines to keep the count.
std::vector<std::string> callsOf(const std::vector<std::string>& log, const std::string& call) {
  std::vector<std::string> found;
  std::string created;  // "close(N<" of the temporary's first descriptor
  for (const std::string& line : log) {
    if (isCall(line, "openat") && onTemporary(line) && line.find("O_CREAT") != std::string::npos) {
      const std::size_t equals = line.rfind(") = ");
      if (equals != std::string::npos)
        created = "close(" + line.substr(equals + 4, line.find('<', equals) - equals - 4) + "<";
    }
    if (call == "rename" ? (isCall(line, "renameat") || isCall(line, "renameat2"))
                         : isCall(line, call)) {
      if (call == "close" && (created.empty() || line.compare(0, created.size(), created) != 0))
        found.emplace_back();
      else
        found.push_back(line);
      if (call == "close" && !found.back().empty()) created.clear();
    }
  }
  return found;
}

std::string renameCall(const std::vector<std::string>& log) {
  for (const std::string& line : log)
    if (isCall(line, "renameat2")) return "renameat2";
  return "renameat";
}

std::string traceCalls(const std::string& call) {
  if (call == "close") return "openat,close";
  if (call == "rename") return "renameat,renameat2";
  return call;
}

class DurableSave : public ::testing::Test {
 protected:
  // The writers run with the umask 022, whatever the test's own, unless a test sets another.
  void SetUp() override {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
    previousUmask_ = umask(022);
  }
  void TearDown() override { umask(previousUmask_); }

 private:
  mode_t previousUmask_ = 022;
};

// After the rename, the folder that holds the name is synced: until then a power cut can leave
// the old file at the name, or no file at all.
TEST_F(DurableSave, EveryWriterSyncsTheFolderAfterTheRename) {
  for (const std::string writer : kWriters) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(writer + (replacing ? " replacing a file" : " making a new file"));
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      if (replacing) writeFile(path, "old\n");
      const std::string log = folder + ".log";
      const Outcome run = traced(writer, path, "fsync,renameat,renameat2", log);
      EXPECT_EQ(run.status, 0) << run.output;
      const auto calls = lines(readFile(log));
      std::vector<std::string> order;
      for (const std::string& line : calls) {
        if (isCall(line, "fsync") && onTemporary(line)) order.push_back("file synced");
        else if (line.find("rename") == 0 && onTemporary(line)) order.push_back("renamed");
        else if (isCall(line, "fsync") && line.find("<" + folder + ">") != std::string::npos &&
                 line.ends_with(" = 0"))
          order.push_back("folder synced");
      }
      EXPECT_EQ(order, (std::vector<std::string>{"file synced", "renamed", "folder synced"}))
          << readFile(log);
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// Whatever step fails once the temporary exists, the old file stays byte for byte, nothing is
// left beside it, and the failure is said with its cause and the path.
TEST_F(DurableSave, AFailedStepKeepsTheOldFileAndLeavesNothing) {
  for (const std::string writer : kWriters) {
    for (const Step& step : kSteps) {
      SCOPED_TRACE(writer + " " + step.name);
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      writeFile(path, old);
      fs::permissions(path, fs::perms(0666));  // a mode the umask takes from the temporary
      const std::string log = folder + ".log";
      const std::string calls = traceCalls(step.call);
      ASSERT_EQ(traced(writer, path, calls, log).status, 0);
      const auto plain = lines(readFile(log));
      const int when = firstOnTemporary()(callsOf(plain, step.call));
      ASSERT_GT(when, 0) << "no " << step.call << " on the temporary:\n" << readFile(log);
      const std::string call = std::string(step.call) == "rename" ? renameCall(plain) : step.call;

      writeFile(path, old);
      const Outcome run = traced(writer, path, calls, log,
                             call + ":error=" + step.error + ":when=" + std::to_string(when));
      const auto injected = callsOf(lines(readFile(log)), step.call);
      ASSERT_GE(injected.size(), static_cast<std::size_t>(when));
      const std::string& failed = injected[static_cast<std::size_t>(when) - 1];
      EXPECT_TRUE(onTemporary(failed) && failed.find("INJECTED") != std::string::npos)
          << readFile(log);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find("MSG " + captionOf(writer) + ": " + withPath(step.text, path)),
                std::string::npos)
          << run.output;
      EXPECT_EQ(readFile(path), old);
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// A failed sync of the folder after the rename: the new file is at the name, but the save is
// not known to last, and is said as a failed write.
TEST_F(DurableSave, AFailedSyncOfTheFolderIsAWriteError) {
  for (const std::string writer : kWriters) {
    SCOPED_TRACE(writer);
    const std::string folder = freshFolder("_save");
    const std::string path = folder + "/" + fileName(writer);
    writeFile(path, "old\n");
    const std::string log = folder + ".log";
    ASSERT_EQ(traced(writer, path, "fsync", log).status, 0);
    const std::string saved = readFile(path);
    const int when = onFolder(folder)(callsOf(lines(readFile(log)), "fsync"));
    ASSERT_GT(when, 0) << readFile(log);

    writeFile(path, "old\n");
    const Outcome run =
        traced(writer, path, "fsync", log, "fsync:error=EIO:when=" + std::to_string(when));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("MSG " + captionOf(writer) + ": Error de escritura: " + path),
              std::string::npos)
        << run.output;
    EXPECT_EQ(readFile(path), saved);
    EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
  }
}

// The first look at the name in the writer's own walk: the last one before the temporary is
// made (a file dialog or the export's question may have looked before), among the calls of
// `look` (newfstatat or statx, whichever the C library makes), in a log of those and openat.
Pick firstLookAtTheName(const std::string& name, const std::string& look) {
  return [name, look](const std::vector<std::string>& calls) {
    int count = 0;
    int found = 0;
    for (const std::string& line : calls) {
      if (isCall(line, "openat") && onTemporary(line) && line.find("O_CREAT") != std::string::npos)
        return found;
      if (!isCall(line, look)) continue;
      ++count;
      if (line.find(", \"" + name + "\"") != std::string::npos) found = count;
    }
    return 0;
  };
}

// The creation of the temporary among the calls of openat.
Pick creationOfTheTemporary() {
  return [](const std::vector<std::string>& calls) {
    int count = 0;
    for (const std::string& line : calls) {
      if (!isCall(line, "openat")) continue;
      ++count;
      if (onTemporary(line) && line.find("O_CREAT") != std::string::npos) return count;
    }
    return 0;
  };
}

// What the file system says at a step that acts on the name is said with its cause, in the
// same words whatever the step and whatever the writer, in one box: a name the file system
// cannot hold (EINVAL, ENAMETOOLONG, as FAT and exFAT answer for "10:30.TR2" or a 256-byte
// name), a file in use (EBUSY: a file mounted over the name), no space or quota (no inodes
// left) when the temporary is made as when it is written, a failing disk at the first look at
// the name as at the write. A rename refused for a cause the program cannot see (a network or
// user-space file system, a security module) is a failed write: no name changed. The old file
// stays, and no temporary.
TEST_F(DurableSave, EachCauseIsSaidInOneTextAtEveryStep) {
  struct Case {
    const char* name;
    const char* call;   // made to fail: "rename" (every one), "create" or "look" (one call)
    const char* error;
    bool replacing;
    const char* text;
  };
  const Case cases[] = {
      {"rename_refused", "rename", "EPERM", false, "Error de escritura: %s"},
      {"name_the_folder_cannot_hold", "rename", "EINVAL", false,
       "Nombre de fichero no válido en esa carpeta: %s"},
      {"name_too_long_for_the_folder", "rename", "ENAMETOOLONG", false,
       "Nombre de fichero no válido en esa carpeta: %s"},
      {"file_mounted_over_the_name", "rename", "EBUSY", true, "El fichero está en uso: %s"},
      {"no_space_for_the_temporary", "create", "ENOSPC", false, "No queda espacio en el disco: %s"},
      {"no_quota_for_the_temporary", "create", "EDQUOT", false, "Cuota de disco excedida: %s"},
      {"disk_error_at_the_creation", "create", "EIO", true, "Error de escritura: %s"},
      {"disk_error_at_the_first_look", "look", "EIO", true, "Error de escritura: %s"},
  };
  for (const std::string writer : kWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.name);
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      if (c.replacing) writeFile(path, old);
      const std::string log = folder + ".log";
      const std::string step = c.call;
      std::string calls = "renameat,renameat2";
      std::string inject = "renameat,renameat2:error=" + std::string(c.error);
      if (step != "rename") {
        calls = "openat,newfstatat,statx";
        ASSERT_EQ(traced(writer, path, calls, log).status, 0);
        const auto plain = lines(readFile(log));
        std::string call = "openat";
        int when = creationOfTheTemporary()(plain);
        if (step == "look") {
          call = "newfstatat";
          when = firstLookAtTheName(fileName(writer), call)(plain);
          if (when == 0) {
            call = "statx";
            when = firstLookAtTheName(fileName(writer), call)(plain);
          }
        }
        ASSERT_GT(when, 0) << readFile(log);
        inject = call + ":error=" + c.error + ":when=" + std::to_string(when);
        if (c.replacing) writeFile(path, old);
        else fs::remove(path);
      }
      const Outcome run = traced(writer, path, calls, log, inject);
      EXPECT_NE(readFile(log).find("INJECTED"), std::string::npos) << readFile(log);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_EQ(failureBoxes(writer, run.output),
                std::vector<std::string>{"MSG " + captionOf(writer) + ": " +
                                         withPath(c.text, path)});
      if (c.replacing) {
        EXPECT_EQ(readFile(path), old);
      }
      EXPECT_EQ(entries(folder),
                c.replacing ? std::vector<std::string>{fileName(writer)}
                            : std::vector<std::string>{});
    }
  }
}

// A name no folder here can hold (longer than 255 bytes), and a path longer than the system
// opens (a 3,990-byte folder and a 200-byte name, which a save through the folders' handles
// could write but no one could open again): refused before anything is written, with the
// cause, by every writer.
TEST_F(DurableSave, ANameOrAPathTheSystemCannotTakeIsRefusedBeforeWriting) {
  struct Case {
    const char* name;
    std::size_t folderLength;  // 0: the test's own folder
    std::size_t nameLength;
    const char* text;
  };
  const Case cases[] = {
      {"name_of_256_bytes", 0, 256, "Nombre de fichero no válido en esa carpeta: %s"},
      {"path_longer_than_the_system_opens", 3990, 200,
       "La ruta del fichero es demasiado larga: %s"},
  };
  for (const std::string writer : kAllWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.name);
      const std::string top = freshFolder("_save");
      std::string folder = top;
      while (folder.size() < c.folderLength) {
        const std::size_t room = c.folderLength - folder.size() - 1;
        folder += "/" + std::string(std::min<std::size_t>(room, 200), 'c');
      }
      fs::create_directories(folder);
      ASSERT_TRUE(c.folderLength == 0 || folder.size() == c.folderLength);
      const std::string extension = writesWorks(writer) ? ".TR2" : ".txt";
      const std::string path =
          folder + "/" + std::string(c.nameLength - extension.size(), 'N') + extension;
      const std::string log = top + ".log";
      const Outcome run = traced(writer, path, "openat", log);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_EQ(failureBoxes(writer, run.output),
                std::vector<std::string>{"MSG " + captionOf(writer) + ": " +
                                         withPath(c.text, path)});
      EXPECT_EQ(readFile(log).find("O_CREAT"), std::string::npos) << "nothing is written";
      EXPECT_TRUE(fs::is_empty(folder));
    }
  }
}

// A file system that holds no modes (FAT or exFAT through FUSE) refuses to set them, even on
// the program's own new file, and an SFTP server may forbid setting them (EACCES): there is no
// mode to keep, and every writer replaces the file.
TEST_F(DurableSave, AFileSystemWithoutModesTakesEveryReplacingSave) {
  for (const std::string writer : kAllWriters) {
    for (const char* error : {"ENOSYS", "EOPNOTSUPP", "EPERM", "EACCES"}) {
      SCOPED_TRACE(writer + " " + error);
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      writeFile(path, old);
      fs::permissions(path, fs::perms(0666));  // the umask takes bits from the temporary
      const std::string log = folder + ".log";
      const Outcome run = traced(writer, path, "fchmod", log, std::string("fchmod:error=") + error);
      EXPECT_NE(readFile(log).find("INJECTED"), std::string::npos) << readFile(log);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output.find("MSG " + captionOf(writer)), std::string::npos) << run.output;
      EXPECT_NE(readFile(path), old);
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// A share that refuses to rename or remove a file while it is open (SMB answers EBUSY), stood
// in for by a library preloaded into the writer: every writer saves a new file and replaces
// one, and a save whose rename fails after the temporary was closed still removes it.
TEST_F(DurableSave, AShareThatRefusesToRenameOrRemoveAnOpenFileTakesEverySave) {
  const std::vector<std::string> share = {"LD_PRELOAD=" TARSIL_OPEN_FILE_SHARE};
  for (const std::string writer : kAllWriters) {
    for (const bool replacing : {false, true}) {
      for (const bool renameFails : {false, true}) {
        SCOPED_TRACE(writer + (replacing ? " replacing" : " new") +
                     (renameFails ? ", the rename failing" : ""));
        const std::string folder = freshFolder("_save");
        const std::string path = folder + "/" + fileName(writer);
        const std::string old = "el fichero anterior\n";
        if (replacing) writeFile(path, old);
        const std::string log = folder + ".log";
        const Outcome run = traced(
            writer, path, "renameat,renameat2,unlinkat,close", log,
            renameFails ? std::vector<std::string>{"renameat,renameat2:error=EIO"}
                        : std::vector<std::string>{},
            share);
        if (renameFails) {
          EXPECT_EQ(run.status, 1) << run.output;
          EXPECT_EQ(failureBoxes(writer, run.output),
                    std::vector<std::string>{"MSG " + captionOf(writer) + ": " +
                                             withPath("Error de escritura: %s", path)});
        } else {
          EXPECT_EQ(run.status, 0) << run.output;
          EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
          EXPECT_NE(readFile(path), old);
        }
        if (replacing && renameFails) {
          EXPECT_EQ(readFile(path), old);
        }
        const bool kept = replacing || !renameFails;
        EXPECT_EQ(entries(folder),
                  kept ? std::vector<std::string>{fileName(writer)} : std::vector<std::string>{})
            << readFile(log);
        EXPECT_EQ(readFile(log).find("EBUSY"), std::string::npos) << readFile(log);
      }
    }
  }
}

// The temporary is made with the mode the file is to have: a file system that sets modes when
// it creates a file but refuses to change them (an SFTP server that forbids it: EACCES; a FUSE
// file system: EPERM, ENOSYS) keeps the replaced file's mode, the bits the umask would take
// included, and every save goes on. A file of another owner is made private until it takes its
// owner and mode: nobody reads it who may not read the file it replaces.
TEST_F(DurableSave, ATemporaryIsMadeWithTheModeTheFileIsToHave) {
  struct Case {
    const char* name;
    mode_t umask;
    mode_t old;
    const char* refusal;  // every fchmod fails so; nullptr: none does
    mode_t created;       // the mode asked for at the creation
    mode_t saved;         // the saved file's
    bool anotherOwner;    // the file replaced is nobody's (root saves)
  };
  const Case cases[] = {
      {"sftp_forbids_modes", 022, 0666, "EACCES", 0666, 0666, false},
      {"fuse_keeps_modes_refuses_changes", 002, 0664, "EPERM", 0664, 0664, false},
      {"fuse_without_setattr", 022, 0640, "ENOSYS", 0640, 0640, false},
      {"private_file", 022, 0600, "EPERM", 0600, 0600, false},
      {"another_owners_file", 022, 0644, nullptr, 0600, 0644, true},
  };
  for (const std::string writer : kAllWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.name);
      if (c.anotherOwner && geteuid() != 0) continue;
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      writeFile(path, old);
      fs::permissions(path, fs::perms(c.old));
      if (c.anotherOwner) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
      }
      const std::string log = folder + ".log";
      umask(c.umask);
      // Such file systems keep no access-control lists either, through which a mode is set too.
      const Outcome run = traced(writer, path, "openat,fchmod,fsetxattr", log,
                                 c.refusal != nullptr
                                     ? std::vector<std::string>{std::string("fchmod:error=") +
                                                                    c.refusal,
                                                                "fsetxattr:error=EOPNOTSUPP"}
                                     : std::vector<std::string>{});
      umask(022);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
      EXPECT_NE(readFile(path), old);
      struct stat saved;
      ASSERT_EQ(stat(path.c_str(), &saved), 0);
      EXPECT_EQ(saved.st_mode & 07777, c.saved);
      if (c.anotherOwner) {
        EXPECT_EQ(saved.st_uid, 65534u);
      }
      char mode[8];
      std::snprintf(mode, sizeof mode, "0%o", static_cast<unsigned>(c.created));
      bool found = false;
      for (const std::string& line : lines(readFile(log)))
        if (isCall(line, "openat") && onTemporary(line) &&
            line.find("O_CREAT") != std::string::npos)
          found = line.find(std::string(", ") + mode + ")") != std::string::npos;
      EXPECT_TRUE(found) << "created with " << mode << ":\n" << readFile(log);
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// A lock the file system does not take (NFS without its lock service: ENOLCK; ENOSYS,
// EOPNOTSUPP) lets every save go on unlocked; a lock that fails otherwise is one attempt, said
// with its cause where the save has words for it (a failing disk or share, a file in use), else
// as a temporary that cannot be made, and leaves nothing.
TEST_F(DurableSave, ALockTheFileSystemRefusesIsOneAttempt) {
  struct Case {
    const char* error;
    bool saves;
    const char* text;  // the refusal, "%s" the path
  };
  const Case cases[] = {{"ENOLCK", true, nullptr},
                        {"ENOSYS", true, nullptr},
                        {"EOPNOTSUPP", true, nullptr},
                        {"EBADF", false, "No se puede crear el fichero: %s"},
                        {"EIO", false, "Error de escritura: %s"},
                        {"EBUSY", false, "El fichero está en uso: %s"}};
  for (const std::string writer : kAllWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.error);
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      writeFile(path, old);
      const std::string log = folder + ".log";
      const Outcome run =
          traced(writer, path, "openat,flock", log, std::string("flock:error=") + c.error);
      EXPECT_NE(readFile(log).find("INJECTED"), std::string::npos) << readFile(log);
      int made = 0;
      for (const std::string& line : lines(readFile(log)))
        made += isCall(line, "openat") && onTemporary(line) &&
                line.find("O_CREAT") != std::string::npos;
      EXPECT_EQ(made, 1) << "temporaries made";
      if (c.saves) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
        EXPECT_NE(readFile(path), old);
      } else {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(failureBoxes(writer, run.output),
                  std::vector<std::string>{"MSG " + captionOf(writer) + ": " +
                                           withPath(c.text, path)});
        EXPECT_EQ(readFile(path), old);
      }
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// The name of the temporary a save of `path` makes, as a plain run of `writer` shows it.
std::string temporaryNameOf(const std::string& writer, const std::string& path,
                            const std::string& log) {
  traced(writer, path, "openat", log);
  for (const std::string& line : lines(readFile(log))) {
    if (!isCall(line, "openat") || !onTemporary(line) || line.find("O_CREAT") == std::string::npos)
      continue;
    const std::size_t start = line.find('"') + 1;
    return line.substr(start, line.find('"', start) - start);
  }
  return "";
}

// Where the file system takes no locks (every flock answers ENOLCK), the temporary a killed
// save left is still cleared by the next save of the file once it has stood for a while; one
// written a moment ago (a save that may still run) stays.
TEST_F(DurableSave, WithoutLocksTheNextSaveClearsALeftover) {
  for (const std::string writer : kAllWriters) {
    SCOPED_TRACE(writer);
    const std::string folder = freshFolder("_save");
    const std::string path = folder + "/" + fileName(writer);
    writeFile(path, "el fichero anterior\n");
    const std::string log = folder + ".log";
    const std::string made = temporaryNameOf(writer, path, log);
    ASSERT_EQ(made.size(), 1 + 16 + 5 + 6u) << readFile(log);
    const std::string prefix = made.substr(0, made.size() - 6);
    const std::string leftover = prefix + "Zz9Yy8";
    const std::string recent = prefix + "Rc3nt0";
    writeFile(folder + "/" + leftover, "a medio grabar");
    writeFile(folder + "/" + recent, "grabando");
    fs::last_write_time(folder + "/" + leftover,
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));

    const Outcome run = traced(writer, path, "openat,flock", log, "flock:error=ENOLCK");
    EXPECT_NE(readFile(log).find("INJECTED"), std::string::npos) << readFile(log);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
    std::vector<std::string> kept = {fileName(writer), recent};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(folder), kept);
  }
}

// A FAT or exFAT volume through FUSE cannot hold ':', '\', '|' or '<' in a name: the rename
// that keeps an existing name answers EINVAL and the plain one ENOENT. Every writer says so,
// and leaves no temporary, also where the driver shows the refused temporary under another
// inode number (exFAT); a file that is not the save's own, found at the temporary's name after
// the refused rename, stays.
TEST_F(DurableSave, ANameTheVolumeCannotHoldIsSaidAndLeavesNothing) {
  struct Case {
    const char* name;    // before the writer's extension
    const char* driver;  // what the stand-in does to the refused temporary
    const char* text;    // the refusal, "%s" the path
  };
  const char* const kInvalid = "Nombre de fichero no válido en esa carpeta: %s";
  // With its temporary gone from its name, the rename's ENOENT explains nothing more.
  const Case cases[] = {{"c:d", "TARSIL_VOLUME_RENUMBER=1", kInvalid},
                        {"a\\b", "TARSIL_VOLUME_RENUMBER=1", kInvalid},
                        {"p|q", "TARSIL_VOLUME_RENUMBER=1", kInvalid},
                        {"lt<", "TARSIL_VOLUME_RENUMBER=1", kInvalid},
                        {"c:d", "TARSIL_VOLUME_SWAP=1", "Error de escritura: %s"}};
  for (const std::string writer : kAllWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.name + " " + c.driver);
      const std::string folder = freshFolder("_save");
      const std::string path =
          folder + "/" + c.name + (writesWorks(writer) ? ".TR2" : ".TXT");
      const std::string log = folder + ".log";
      const Outcome run =
          traced(writer, path, "renameat,renameat2,unlinkat", log, std::vector<std::string>{},
                 {"LD_PRELOAD=" TARSIL_FUSE_VOLUME, "TARSIL_VOLUME_NAMES=1", c.driver});
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_EQ(failureBoxes(writer, run.output),
                std::vector<std::string>{"MSG " + captionOf(writer) + ": " + withPath(c.text, path)});
      const std::vector<std::string> left = entries(folder);
      if (std::string(c.driver) == "TARSIL_VOLUME_SWAP=1") {
        ASSERT_EQ(left.size(), 2u) << readFile(log);
        EXPECT_TRUE(onTemporary(left[0])) << left[0];
        EXPECT_EQ(left[1], "ajeno.txt");
        EXPECT_EQ(fs::hard_link_count(folder + "/ajeno.txt"), 2u);
      } else {
        EXPECT_EQ(left, std::vector<std::string>{}) << readFile(log);
      }
    }
  }
}

// The writer's last look at its access to the file `path` through a handle before its
// temporary is made (its check of the file it replaces), among such looks, in a log of openat
// and faccessat.
int lastAccessLook(const std::vector<std::string>& log, const std::string& path) {
  int count = 0;
  int last = 0;
  for (const std::string& line : log) {
    if (isCall(line, "openat") && onTemporary(line) && line.find("O_CREAT") != std::string::npos)
      return last;
    if ((isCall(line, "faccessat2") || isCall(line, "faccessat")) &&
        line.find("<" + path + ">, \"\", ") != std::string::npos)
      last = ++count;
  }
  return 0;
}

// Another program saves the same file while the writer saves it, through a volume where a look
// at the replaced file through the handle the writer holds answers ENOENT or ESTALE (FUSE: an
// SFTP share, FAT, exFAT), where a local disk still reads it. As on a local disk the save goes
// on and the last complete save wins: replaced between two of the writer's looks at the file
// in its check, or after its temporary was made (every look at the old file failing, or only
// the reading of its attributes, or the name found empty for a moment by a rename that takes
// the old file away first), the file ends as this save wrote it, with the old file's mode, and
// nothing beside it. A file of other permissions put there meanwhile is a name that changed.
TEST_F(DurableSave, AFileAnotherSaveReplacedMeanwhileIsSavedOver) {
  struct Case {
    const char* name;
    const char* when;   // "access": at the writer's look at its access to the file; "create"
    const char* stale;  // ENOENT or ESTALE
    const char* calls;  // "all" or "attributes"
    const char* otherMode;  // nullptr: the old file's
    int gap;  // the writer's looks at the name that find it empty, the other save midway
  };
  const Case cases[] = {
      {"at_the_check", "access", "ENOENT", "all", nullptr, 0},
      {"at_the_check_stale", "access", "ESTALE", "all", nullptr, 0},
      {"after_the_temporary", "create", "ESTALE", "all", nullptr, 0},
      {"after_the_temporary_gone", "create", "ENOENT", "all", nullptr, 0},
      {"in_the_attribute_copy", "create", "ESTALE", "attributes", nullptr, 0},
      {"a_rename_that_takes_the_old_file_first", "create", "ESTALE", "all", nullptr, 1},
      {"another_file_put_there", "create", "ESTALE", "all", "0600", 0},
  };
  const std::string other = "otra grabación\n";
  for (const std::string writer : kAllWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(writer + " " + c.name);
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      writeFile(path, old);
      fs::permissions(path, fs::perms(0666));  // the umask takes bits from the temporary
      const std::string log = folder + ".log";
      std::string when = c.when;
      if (when == "access") {
        ASSERT_EQ(traced(writer, path, "openat,faccessat,faccessat2", log).status, 0);
        const int look = lastAccessLook(lines(readFile(log)), path);
        ASSERT_GT(look, 0) << readFile(log);
        when += ":" + std::to_string(look);
        writeFile(path, old);
      }
      std::vector<std::string> environment = {
          "LD_PRELOAD=" TARSIL_FUSE_VOLUME, "TARSIL_VOLUME_TARGET=" + path,
          "TARSIL_VOLUME_OTHER_SAVE=" + when, std::string("TARSIL_VOLUME_STALE=") + c.stale,
          std::string("TARSIL_VOLUME_STALE_CALLS=") + c.calls};
      if (c.otherMode != nullptr)
        environment.push_back(std::string("TARSIL_VOLUME_OTHER_MODE=") + c.otherMode);
      if (c.gap > 0) environment.push_back("TARSIL_VOLUME_GAP=" + std::to_string(c.gap));
      const Outcome run = traced(writer, path, "openat,renameat,renameat2", log, {}, environment);
      EXPECT_NE(readFile(log).find(fileName(writer) + ".otra\", AT_FDCWD"), std::string::npos)
          << "the other program saved:\n" << readFile(log);
      if (c.otherMode == nullptr) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(failureBoxes(writer, run.output), std::vector<std::string>{});
        const std::string saved = readFile(path);
        EXPECT_NE(saved, old);
        EXPECT_NE(saved, other) << "the other save was to come first";
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, fs::perms(0666));
      } else {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(failureBoxes(writer, run.output),
                  std::vector<std::string>{
                      "MSG " + captionOf(writer) + ": " +
                      withPath("El nombre del fichero ha cambiado durante la grabación: %s",
                               path)});
        EXPECT_EQ(readFile(path), other);
      }
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// Where the file replaced has the temporary's mode already (as every file has on a file system
// that holds none), the mode is not set again.
TEST_F(DurableSave, AModeAlreadyRightIsNotSetAgain) {
  for (const std::string writer : kAllWriters) {
    SCOPED_TRACE(writer);
    const std::string folder = freshFolder("_save");
    const std::string path = folder + "/" + fileName(writer);
    writeFile(path, "old\n");
    fs::permissions(path, fs::perms(0600));
    const std::string log = folder + ".log";
    const Outcome run = traced(writer, path, "fchmod", log);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(log).find("fchmod("), std::string::npos) << readFile(log);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, fs::perms(0600));
  }
}

// A disk that fails between the write and the rename (the rename and the look at the name that
// follows both fail with EIO) says nothing of the name: no "ha cambiado", but a failed write,
// whether the look before the rename or the one after it fails. The old file stays.
TEST_F(DurableSave, AFailingLookAtTheNameIsAWriteError) {
  const std::string renames = "renameat,renameat2:error=EIO";
  for (const std::string writer : kAllWriters) {
    for (const bool beforeTheRename : {true, false}) {
      SCOPED_TRACE(writer + (beforeTheRename ? " before the rename" : " after the rename"));
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/" + fileName(writer);
      const std::string old = "el fichero anterior\n";
      writeFile(path, old);
      const std::string log = folder + ".log";
      const std::string calls = "renameat,renameat2,newfstatat,statx";
      ASSERT_EQ(traced(writer, path, calls, log, renames).status, 1);
      // The looks at the name among the calls that look, and where the rename stands.
      const auto plain = lines(readFile(log));
      const std::string named = ", \"" + fileName(writer) + "\"";
      std::string look;  // the system call that looks, and its place among the calls of its name
      int before = 0;
      int after = 0;
      int counts[2] = {0, 0};
      bool renamed = false;
      for (const std::string& line : plain) {
        if (line.find("rename") == 0 && onTemporary(line)) renamed = true;
        const char* const looks[] = {"newfstatat", "statx"};
        for (int k = 0; k < 2; ++k) {
          if (!isCall(line, looks[k])) continue;
          const int count = ++counts[k];
          if (line.find(named) == std::string::npos) continue;
          look = looks[k];
          if (!renamed) before = count;
          else if (after == 0) after = count;
        }
      }
      const int when = beforeTheRename ? before : after;
      ASSERT_GT(when, 0) << readFile(log);

      writeFile(path, old);
      const Outcome run =
          traced(writer, path, calls, log,
                 std::vector<std::string>{
                     renames, look + ":error=EIO:when=" + std::to_string(when)});
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find("MSG " + captionOf(writer) + ": Error de escritura: " + path),
                std::string::npos)
          << run.output;
      EXPECT_EQ(run.output.find("ha cambiado"), std::string::npos) << run.output;
      EXPECT_EQ(readFile(path), old);
      EXPECT_EQ(entries(folder), std::vector<std::string>{fileName(writer)});
    }
  }
}

// The readers of text files: the system fails to read the file (a failing disk), when the
// statement editor opens it or the ASCII import reads it. Refused with the path, as a failed
// write is said; the statement text and the work stay as they were.
TEST_F(DurableSave, AFailedReadIsSaidWithThePathAndKeepsTheWork) {
  struct Reader {
    const char* name;
    const char* kept;  // what the probe prints of the work after the refusal
  };
  const Reader readers[] = {{"open-statements", "TEXT SER Y = X * 2"}, {"import", "SERIES 1"}};
  // The opening of the file, its read, and the first pass over it that decides its encoding
  // (made at the first letter outside ASCII).
  const char* const reads[] = {"openat", "read", "pread64"};
  for (const Reader& reader : readers) {
    for (const std::string call : reads) {
      SCOPED_TRACE(std::string(reader.name) + " " + call);
      const std::string folder = freshFolder("_save");
      const std::string path = folder + "/datos.txt";
      writeFile(path, "Z\n1\n2\n3\n\"año\"\n");
      const std::string log = folder + ".log";
      traced(reader.name, path, call, log);
      const auto plain = lines(readFile(log));
      int when = 0;
      for (std::size_t i = 0; i < plain.size() && when == 0; ++i)
        if (plain[i].find("<" + path + ">") != std::string::npos)
          when = static_cast<int>(i) + 1;
      ASSERT_GT(when, 0) << readFile(log);

      const Outcome run =
          traced(reader.name, path, call, log, call + ":error=EIO:when=" + std::to_string(when));
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find("MSG Proceso cancelado: Error de lectura: " + path + "\n"),
                std::string::npos)
          << run.output;
      EXPECT_NE(run.output.find(std::string(reader.kept) + "\n"), std::string::npos)
          << run.output;
    }
  }
}

// The headless tool, started with the default action of SIGXFSZ (which ends a process), under
// a file-size limit smaller than the work: the save fails as a write, the tool goes on.
TEST(FileSizeLimit, TheHeadlessToolSurvivesAndSaysTheLimit) {
  const std::string folder = freshFolder("_save");
  const std::string path = folder + "/GRANDE.TR2";
  const std::string old = "el trabajo anterior";
  writeFile(path, old);
  const std::string statements = folder + "/series.txt";
  writeFile(statements, "SER A = 1\nSER B = 2\nSER C = 3\n");
  const std::string output = folder + "/output.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 * 1024;  // the work takes about 1 MB
    setrlimit(RLIMIT_FSIZE, &limit);
    if (freopen(output.c_str(), "w", stdout) == nullptr) _exit(126);
    execl(TARSIL_HEADLESS, TARSIL_HEADLESS, "--undated", "4000", "--save", path.c_str(),
          statements.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status))
      << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);  // the tool's "cannot save"
  EXPECT_NE(readFile(output).find("MSG Acceso a ficheros de trabajo: El fichero supera el tamaño "
                                  "máximo permitido: " + path),
            std::string::npos)
      << readFile(output);
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"GRANDE.TR2", "output.txt", "series.txt"}));
}

}  // namespace
