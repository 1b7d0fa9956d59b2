// Reading and writing the user's text files: encodings, line ends, what is not text, lines
// too long to keep, and a write that fails never touching the old file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/app/text_files.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

namespace fs = std::filesystem;

// A byte string that may hold NUL bytes.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// Every line of the file, as the reader gives them, and how the reading ended.
TextFileRead readLines(const std::string& path, std::vector<std::string>& lines,
                       bool refuseBinary = true) {
  lines.clear();
  TextFileReader reader(path, refuseBinary);
  for (std::string line; reader.nextLine(line);) lines.push_back(line);
  return reader.status();
}

using Lines = std::vector<std::string>;

TEST(TextFiles, DecodesAndSplitsLines) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"Utf8", "a\xC3\xB1o\n", {"año"}},
      {"Windows1252", "a\xF1o\r\n\x80\r\n", {"año", "€"}},
      {"ByteOrderMark", "\xEF\xBB\xBF" "1,2\r\n3,4", {"1,2", "3,4"}},
      {"CarriageReturnAlone", "1,2\r3,4\r", {"1,2", "3,4"}},
      {"AllLineEnds", "a\r\n\r\nb\rc\n\nd", {"a", "", "b", "c", "", "d"}},
      // Each UTF-8 sequence is UTF-8, each stray byte Windows-1252: one stray byte does not
      // turn the other characters of the file into two each.
      {"Utf8WithStrayByte", "C\xC3\xA1" "diz;Le\xF3n\nM\xC3\xA1laga;Almer\xC3\xAD" "a;C\xC3\xB3rdoba",
       {"Cádiz;León", "Málaga;Almería;Córdoba"}},
      {"CutUtf8IsWindows1252", "caf\xC3", {"cafÃ"}},
      {"OverlongIsWindows1252", "\xC0\xAF" "a\xED\xA0\x80", {"À¯aí\u00A0€"}},
      {"FinalCtrlZ", "1,2\r\n3,4\r\n\x1A", {"1,2", "3,4"}},
      {"CtrlZEndsTheLastLine", "1,2\x1A\x1A\x1A", {"1,2"}},
      {"OnlyCtrlZ", "\x1A", {}},
      {"OnlyByteOrderMark", "\xEF\xBB\xBF", {}},
      {"ByteOrderMarkAndCtrlZ", "\xEF\xBB\xBF\x1A", {}},
      {"Empty", "", {}},
      {"PageBreakAndTab", "a\tb\f\n", {"a\tb\f"}},
  };
  const std::string folder = temporaryFolder("text_files_decode");
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name + ".txt";
    writeFile(path, c.bytes);
    Lines lines{"old"};
    EXPECT_EQ(readLines(path, lines), TextFileRead::kRead) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

// The encoding is decided for the whole file: the same text whether the file is read line by
// line or decoded whole in memory.
TEST(TextFiles, EncodingIsDecidedPerFile) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"Empty", "", {}},
      {"AsciiOnly", "A;B\n1;2\n", {"A;B", "1;2"}},
      {"PureWindows1252", "A\xF1o;Regi\xF3n\n\x80 1\n", {"Año;Región", "€ 1"}},
      {"PureUtf8", "A\xC3\xB1o;Regi\xC3\xB3n\n\xE2\x82\xAC 1\n", {"Año;Región", "€ 1"}},
      // Clearly UTF-8 (five sequences) with one stray byte: each sequence is its character.
      {"Utf8WithOneStrayByte",
       "C\xC3\xA1" "diz;M\xC3\xA1laga;Almer\xC3\xAD" "a\nC\xC3\xB3rdoba;Ja\xC3\xA9n;Le\xF3n\n",
       {"Cádiz;Málaga;Almería", "Córdoba;Jaén;León"}},
      // "Ú”" (DA 94) is a valid UTF-8 pair; with one stray "ñ" it does not make the file UTF-8.
      {"Windows1252WithAUtf8LookingPair", "B\xDA\x94;X\nA\xF1o;1\n", {"BÚ”;X", "Año;1"}},
      // Three such pairs ("Ú°") against two stray bytes are not a clear majority either.
      {"Windows1252WithSeveralPairs", "N\xDA\xB0 1;N\xDA\xB0 2;N\xDA\xB0 3\nA\xF1o;Regi\xF3n\n",
       {"NÚ° 1;NÚ° 2;NÚ° 3", "Año;Región"}},
      // Pairs that Windows-1252 text makes by chance, each beside a stray byte: a capital
      // "Â" to "É" before a sign is a valid pair, but the file is Windows-1252 whole.
      {"ChancePairBesideAStrayByte", "JOS\xC9\x85;Mar\xED" "a\n", {"JOSÉ…;María"}},
      {"ChancePairInQuotes", "\x93" "CAFF\xC8\x94\n", {"“CAFFÈ”"}},
      {"ChancePairAfterAnAccentedCapital", "MA\xC7\xC3\x94\n", {"MAÇÃ”"}},
      {"ChancePairBetweenQuotes", "\x94P\xC5\x94\n", {"”PÅ”"}},
      // One accented letter, or two, with one stray byte: too few pairs to decide.
      {"OneLetterAndOneStrayByte", "C\xC3\xA1" "diz \xB7 2\n", {"CÃ¡diz · 2"}},
      {"TwoPairsAreTooFew", "\xC3\xA1\xC3\xA9 \xF1\n", {"Ã¡Ã© ñ"}},
      {"ThreePairsAreTooFew", "\xC3\xA1\xC3\xA9\xC3\xAD \xF1\n", {"Ã¡Ã©Ã\u00AD ñ"}},
      // C1 controls as pairs ("Â" then a sign below 0xA0) are not text: four of them beside a
      // stray byte say nothing for UTF-8.
      {"ControlPairsAreNoEvidence", "\xC2\x80\xC2\x93\xC2\x94\xC2\x85 \xF1\n", {"Â€Â“Â”Â… ñ"}},
      // Four pairs and at least three per stray byte: UTF-8, each stray byte Windows-1252.
      {"FourPairsAndOneStrayByte", "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3 \xF1\n", {"áéíó ñ"}},
      {"SixPairsAndTwoStrayBytes", "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xB1 \xF1\xE9\n",
       {"áéíóúñ ñé"}},
      {"FivePairsAndTwoStrayBytes", "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA \xF1\xE9\n",
       {"Ã¡Ã©Ã\u00ADÃ³Ãº ñé"}},
      // The byte-order mark declares UTF-8, whatever the counts.
      {"ByteOrderMarkDecides", "\xEF\xBB\xBF" "\xDA\x94\xF1\n", {"\xDA\x94ñ"}},
      {"ByteOrderMarkUtf8", "\xEF\xBB\xBF" "A\xC3\xB1o\n", {"Año"}},
  };
  const std::string folder = temporaryFolder("text_files_encoding");
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name + ".txt";
    writeFile(path, c.bytes);
    Lines lines{"old"};
    EXPECT_EQ(readLines(path, lines), TextFileRead::kRead) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    std::string whole;
    for (const std::string& line : c.lines) whole += line + "\n";
    EXPECT_EQ(workfile::decodeTextFile(c.bytes), whole) << c.name;
  }
}

// The first pass that decides the encoding sees a sequence cut between two of its reads whole,
// and so does the reading of the lines.
TEST(TextFiles, EncodingDecisionAcrossTheReadingBuffer) {
  const std::string folder = temporaryFolder("text_files_encoding_buffer");
  for (std::size_t lead = 65532; lead <= 65536; ++lead) {
    // Five pairs, one cut at the buffer's end, and one stray byte: clearly UTF-8.
    std::string bytes(lead, 'x');
    bytes += "\xC3\xB1\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3 \xF1\n";
    writeFile(folder + "/cut.txt", bytes);
    TextFileReader reader(folder + "/cut.txt", true);
    EXPECT_EQ(reader.encoding(), workfile::TextEncoding::kUtf8) << lead;
    std::string line;
    ASSERT_TRUE(reader.nextLine(line)) << lead;
    EXPECT_EQ(line, std::string(lead, 'x') + "ñáéíó ñ") << lead;
  }
}

TEST(TextFiles, LinesAcrossTheReadingBuffer) {
  // A CR LF, a UTF-8 character and a final Ctrl-Z each cut between two reads of the file.
  const std::string folder = temporaryFolder("text_files_buffer");
  for (std::size_t lead = 65530; lead <= 65540; ++lead) {
    const std::string first(lead, 'x');
    writeFile(folder + "/crlf.txt", first + "\r\ny\xC3\xB1\r\n\x1A");
    Lines lines;
    ASSERT_EQ(readLines(folder + "/crlf.txt", lines), TextFileRead::kRead) << lead;
    EXPECT_EQ(lines, (Lines{first, "yñ"})) << lead;
    writeFile(folder + "/utf8.txt", first + "\xC3\xB1\x1A");
    ASSERT_EQ(readLines(folder + "/utf8.txt", lines), TextFileRead::kRead) << lead;
    EXPECT_EQ(lines, (Lines{first + "ñ"})) << lead;
  }
}

TEST(TextFiles, ALineLongerThanTheReaderKeepsIsCut) {
  const std::string folder = temporaryFolder("text_files_long_line");
  const std::size_t limit = TextFileReader::kMaxLineBytes;
  // "ñ" takes the last byte within the limit and the first past it: it is left out whole.
  const std::string head(limit - 1, 'a');
  writeFile(folder + "/long.txt", "short\n" + head + "\xC3\xB1" + std::string(5000, 'b') + "\nnext\n");
  TextFileReader reader(folder + "/long.txt", true);
  std::string line;
  ASSERT_TRUE(reader.nextLine(line));
  EXPECT_EQ(line, "short");
  EXPECT_FALSE(reader.lineCut());
  ASSERT_TRUE(reader.nextLine(line));
  EXPECT_TRUE(reader.lineCut());
  EXPECT_EQ(line, head);
  ASSERT_TRUE(reader.nextLine(line));
  EXPECT_FALSE(reader.lineCut());
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(reader.nextLine(line));
  EXPECT_EQ(reader.status(), TextFileRead::kRead);
}

TEST(TextFiles, WhatIsNotTextIsFoundWhereverItStands) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"Utf16Mark", bytes("\xFF\xFE" "1\0,\0" "2\0")},
      {"Utf16BigEndianMark", bytes("\xFE\xFF\0" "1\0,")},
      {"Nul", bytes("1,2\n3\0,4\n")},
      {"Escape", "1,2\n\x1B[0m\n"},
      {"CtrlZBeforeText", "1,2\n\x1A" "3,4\n"},
      {"CtrlZBeforeLineEnd", "1,2\x1A\n"},
      {"NulPastTheFirstMegabyte", std::string(3 << 20, '1') + bytes("\n\0\n")},
  };
  const std::string folder = temporaryFolder("text_files_not_text");
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name + ".txt";
    writeFile(path, c.bytes);
    Lines lines;
    EXPECT_EQ(readLines(path, lines), TextFileRead::kNotText) << c.name;
    // Without the refusal the bytes are read as they are.
    EXPECT_EQ(readLines(path, lines, false), TextFileRead::kRead) << c.name;
  }
  // readToEnd finds what lies past the lines asked for.
  TextFileReader reader(folder + "/Nul.txt", true);
  std::string line;
  ASSERT_TRUE(reader.nextLine(line));
  EXPECT_EQ(reader.status(), TextFileRead::kRead);
  reader.readToEnd();
  EXPECT_EQ(reader.status(), TextFileRead::kNotText);
}

TEST(TextFiles, MissingFilesAndFoldersCannotBeOpened) {
  const std::string folder = temporaryFolder("text_files_missing");
  Lines lines;
  EXPECT_EQ(readLines(folder + "/none.txt", lines), TextFileRead::kCannotOpen);
  EXPECT_EQ(readLines(folder, lines), TextFileRead::kCannotOpen);
  EXPECT_TRUE(lines.empty());
}

TEST(TextFiles, SplitLinesAcceptsEveryLineEnd) {
  EXPECT_EQ(splitLines("a\r\nb\nc"), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(splitLines("a\n\nb\n"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(splitLines("a\rb\r\r\n"), (std::vector<std::string_view>{"a", "b", ""}));
  EXPECT_TRUE(splitLines("").empty());
  std::string line;
  TextLines lines("a\r\rb\r\n");
  EXPECT_TRUE(lines.nextLine(line) && line == "a");
  EXPECT_TRUE(lines.nextLine(line) && line.empty());
  EXPECT_TRUE(lines.nextLine(line) && line == "b");
  EXPECT_FALSE(lines.nextLine(line));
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

// Statement files and exports at the file system's edges: a name of 255 bytes saves, a folder
// of the same name is said before anything is written.
TEST(TextFiles, SafeWriteAtTheFileSystemsEdges) {
  const std::string folder = temporaryFolder("text_files_edges");
  const std::string longName = std::string(251, 'd') + ".TXT";
  EXPECT_EQ(writeTextFileSafely(folder + "/" + longName, "1\n"), TextFileWrite::kWritten);
  EXPECT_EQ(writeTextFileSafely(folder + "/" + longName, "2\n"), TextFileWrite::kWritten);
  EXPECT_EQ(readFile(folder + "/" + longName), "2\n");
  fs::create_directory(folder + "/carpeta.txt");
  EXPECT_EQ(writeTextFileSafely(folder + "/carpeta.txt", "x"), TextFileWrite::kIsFolder);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 2);
  EXPECT_TRUE(fs::is_empty(folder + "/carpeta.txt"));
}

// A writable file in a folder that may not be written: the folder is the cause. (The work-file
// tests show the same as an unprivileged user when run as root.)
TEST(TextFiles, SafeWriteInAFolderThatCannotBeWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const std::string folder = temporaryFolder("text_files_closed");
  const std::string closed = folder + "/cerrada";
  fs::create_directory(closed);
  writeFile(closed + "/datos.txt", "old\n");
  chmod(closed.c_str(), 0555);
  const TextFileWrite result = writeTextFileSafely(closed + "/datos.txt", "new\n");
  chmod(closed.c_str(), 0755);
  EXPECT_EQ(result, TextFileWrite::kFolderNotWritable);
  EXPECT_EQ(readFile(closed + "/datos.txt"), "old\n");
}

}  // namespace
}  // namespace tarsil::testing
