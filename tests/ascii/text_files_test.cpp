// Reading and writing the user's text files: encodings, line ends, refusals, and a write that
// fails never touching the old file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "shell/app/text_files.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

namespace fs = std::filesystem;

TEST(TextFiles, DecodesAndNormalisesLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"Utf8", "a\xC3\xB1o\n", "año\n"},
      {"Windows1252", "a\xF1o\r\n\x80\r\n", "año\n€\n"},
      {"ByteOrderMark", "\xEF\xBB\xBF" "1,2\r\n3,4", "1,2\n3,4"},
      {"LoneCarriageReturnStays", "a\rb\n", "a\rb\n"},
      {"CutUtf8IsWindows1252", "caf\xC3", "cafÃ"},
      {"Empty", "", ""},
  };
  const std::string folder = temporaryFolder("text_files_decode");
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name + ".txt";
    writeFile(path, c.bytes);
    std::string text = "old";
    EXPECT_EQ(readTextFile(path, text), TextFileRead::kRead) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(TextFiles, MissingFilesAndFoldersCannotBeOpened) {
  const std::string folder = temporaryFolder("text_files_missing");
  std::string text;
  EXPECT_EQ(readTextFile(folder + "/none.txt", text), TextFileRead::kCannotOpen);
  EXPECT_EQ(readTextFile(folder, text), TextFileRead::kCannotOpen);
  EXPECT_EQ(text, "");
}

TEST(TextFiles, SplitLinesAcceptsBothLineEnds) {
  EXPECT_EQ(splitLines("a\r\nb\nc"), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(splitLines("a\n\nb\n"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_TRUE(splitLines("").empty());
}

TEST(TextFiles, NameRuleLooksAtTheFileNameOnly) {
  struct Case {
    std::string path;
    bool accepted;
    std::string result;
  };
  const Case cases[] = {
      {"/home/a-b/datos", true, "/home/a-b/datos.TXT"},
      {"/home/a-b/datos.csv", true, "/home/a-b/datos.csv"},
      {"/home/ab/mis-datos.txt", false, ""},
      {"/home/ab/*.TXT", false, ""},
      {"/home/ab/d?.txt", false, ""},
      {"C:\\a-b\\x", true, "C:\\a-b\\x.TXT"},
      {"/home/v1.2/datos", true, "/home/v1.2/datos.TXT"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(acceptTextFileName(path), c.accepted) << c.path;
    if (c.accepted) {
      EXPECT_EQ(path, c.result);
    }
  }
}

TEST(TextFiles, SafeWriteReplacesWholeOrNotAtAll) {
  const std::string folder = temporaryFolder("text_files_write");
  const std::string path = folder + "/datos.txt";
  writeFile(path, "old contents\n");
  EXPECT_EQ(writeTextFileSafely(path, "new\n"), TextFileWrite::kWritten);
  EXPECT_EQ(readFile(path), "new\n");

  // A file size limit makes the disk refuse the rest of the write.
  writeFile(path, "old contents\n");
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const TextFileWrite result = writeTextFileSafely(path, std::string(5000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(result, TextFileWrite::kWriteFailed);
  EXPECT_EQ(readFile(path), "old contents\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1)
      << "no temporary file is left behind";

  EXPECT_EQ(writeTextFileSafely(folder + "/no/such/folder.txt", "x"), TextFileWrite::kCannotCreate);
  EXPECT_EQ(writeTextFileSafely(path + "/below_a_file.txt", "x"), TextFileWrite::kCannotCreate);
}

}  // namespace
}  // namespace tarsil::testing
