// Opening, appending and saving statement files on the statement edit: line ends, the read
// limit, the file-name rule, and failures that leave the edit and the file as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "statements/statement_files.h"
#include "tests/support/headless_platform.h"
#include "tests/support/no_folder_paths.h"
#include "tests/support/unreplaceable_files.h"

namespace tarsil::testing {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct StatementFiles : ::testing::Test {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work = std::make_unique<Workspace>();
  HeadlessEditControl edit{0x77};
  std::string folder;

  void SetUp() override {
    folder = (fs::path(::testing::TempDir()) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name())
                 .string();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void run(int command, const std::optional<std::string>& path) {
    platform.queueFileName(path);
    runStatementFileCommand(*work, kNoWindow, edit, command);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

TEST_F(StatementFiles, OpenReplacesTheWholeText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"NoFinalLineBreak", "A\nB\nC", "A\nB\nC"},
      {"WindowsLineEnds", "A\r\nB\r\nC\r\n", "A\nB\nC"},
      {"ByteOrderMark", "\xEF\xBB\xBFSER X = 1\n", "SER X = 1"},
      {"Windows1252", "CAL 1 \xB7 2\n", "CAL 1 · 2"},
      // UTF-8 letters beside a stray byte: each sequence is its character, the stray byte
      // Windows-1252.
      {"Utf8WithStrayByte",
       "' C\xC3\xA1" "diz, M\xC3\xA1laga, Almer\xC3\xAD" "a, Ja\xC3\xA9n\nSER X = 1 \xB7 2\n",
       "' Cádiz, Málaga, Almería, Jaén\nSER X = 1 · 2"},
      {"OnePairAndAStrayByte", "SER C\xC3\xA1" "diz = 1 \xB7 2\n", "SER Cádiz = 1 · 2"},
      {"NumeroSignPastedIntoUtf8", "' M\xC3\xB3stoles N\xBA 3\n", "' Móstoles Nº 3"},
      // "È”" (C8 94) decodes to U+0214, a letter of Latin Extended-B past the Romanian ones,
      // right after "F": Windows-1252.
      {"Windows1252QuotesAroundAnAccentedCapital", "' \x93" "CAFF\xC8\x94\n", "' “CAFFÈ”"},
      // Pairs a Windows-1252 capital and a sign make by chance outside the Latin letters and
      // signs: Windows-1252.
      {"Windows1252WithAUtf8LookingPair", "' B\xDA\x94\nSER A\xF1o = 1\n", "' BÚ”\nSER Año = 1"},
      {"Windows1252CapitalBeforeADash", "' PER\xDA\x96" "CHILE\nSER A\xF1o = 1\n",
       "' PERÚ–CHILE\nSER Año = 1"},
      // A small accented letter and two signs of Windows-1252 make a three-byte sequence,
      // alone right after a letter: Windows-1252.
      {"Windows1252EllipsisBeforeAGuillemet",
       "' \xABS\xED\x85\xBB, \x93" "Est\xE1\x85\x94\nSER A\xF1o = 1\n",
       "' «Sí…», “Está…”\nSER Año = 1"},
      {"Windows1252FrenchNoBreakSpace", "' th\xE9\xA0\xBB, caf\xE9\xA0\xBB, \xE9t\xE9\n",
       "' thé\u00A0», café\u00A0», été"},
      // Letters of other scripts beside a pasted Windows-1252 byte: UTF-8.
      {"GreekRemarkAndANumeroSign",
       "' \xCE\xB2, \xCF\x83\xC2\xB2, \xCE\x94 PIB en Le\xC3\xB3n\n' N\xBA 3\n",
       "' β, σ², Δ PIB en León\n' Nº 3"},
      {"RomanianAndCyrillicNamesAndANumeroSign",
       "' Bra\xC8\x99ov, \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD, \xC3\x89vora\n' N\xBA 3\n",
       "' Brașov, Иван, Évora\n' Nº 3"},
      // No count across the file: a chance sequence of Windows-1252 letters and signs stands
      // alone right after a letter, a stray byte or a digit; another script's text comes in runs.
      {"Windows1252SharpSBeforeAnEllipsis", "' Spa\xDF\x85 mit Z\xF6llen\n",
       "' Spaß… mit Zöllen"},
      {"Windows1252TimesBeforeTheEuroSign", "SER X = 3 ' 3\xD7\x80, \xAB\xC9\xBB\n",
       "SER X = 3 ' 3×€, «É»"},
      {"KoreanAndJapaneseNamesAndANumeroSign",
       "' \xEC\x84\x9C\xEC\x9A\xB8 3\xEC\x9B\x94, Sony\xE6\xA0\xAA\xE5\xBC\x8F\n' N\xBA 3\n",
       "' 서울 3월, Sony株式\n' Nº 3"},
      {"DecomposedAndRomanianCapitalsAndANumeroSign",
       "' LEO\xCC\x81N, BUCURE\xC8\x98TI\n' N\xBA 3\n", "' LEO\u0301N, BUCUREȘTI\n' Nº 3"},
      // Windows-1252 capitals right before a sign, and the same text as UTF-8 beside a pasted
      // "º" (BA). BF stray "¿"; CD 85 (U+0345) after "S", "Í…"; CD 94 (U+0354) after "U",
      // "Í”"; C8 85 (U+0205) after "H"; CC 85 (U+0305) after "S"; 93 stray and C8 94 (U+0214)
      // after "F"; AB stray, C7 BB (U+01FB) and C7 85 (U+01C5) after "N".
      {"Windows1252SpanishCapitalsBeforeSigns", "' \xBFS\xCD\x85 o NO? AQU\xCD\x94\n",
       "' ¿SÍ… o NO? AQUÍ”"},
      {"SpanishCapitalsBeforeSignsInUtf8",
       "' \xC2\xBFS\xC3\x8D\xE2\x80\xA6 o NO? AQU\xC3\x8D\xE2\x80\x9D\n' N\xBA 3\n",
       "' ¿SÍ… o NO? AQUÍ”\n' Nº 3"},
      {"Windows1252ItalianAndFrenchCapitalsBeforeSigns",
       "' PERCH\xC8\x85 COS\xCC\x85 \x93" "CAFF\xC8\x94\n' \xAB" "FRAN\xC7\xBB FRAN\xC7\x85\n",
       "' PERCHÈ… COSÌ… “CAFFÈ”\n' «FRANÇ» FRANÇ…"},
      {"ItalianAndFrenchCapitalsBeforeSignsInUtf8",
       "' PERCH\xC3\x88\xE2\x80\xA6 COS\xC3\x8C\xE2\x80\xA6 \xE2\x80\x9C" "CAFF\xC3\x88\xE2\x80\x9D\n"
       "' \xC2\xAB" "FRAN\xC3\x87\xC2\xBB FRAN\xC3\x87\xE2\x80\xA6 L\xC3\x86\xE2\x80\xA6\n' N\xBA 3\n",
       "' PERCHÈ… COSÌ… “CAFFÈ”\n' «FRANÇ» FRANÇ… LÆ…\n' Nº 3"},
      // Windows-1252 capitals before a guillemet or a quote: CD BB (U+037B) after "S", "U" and
      // "L"; CF BB (U+03FB), CF 94 (U+03D4), CF 92 (U+03D2) after "E" and "O"; CE 85 (U+0385)
      // after the stray "«". Greek signs, not letters: Windows-1252.
      {"Windows1252CapitalsBeforeAGuillemet",
       "' \xABS\xCD\xBB, \xAB" "AQU\xCD\xBB, \xABM\xC1S ALL\xCD\xBB\n"
       "' \xAB" "VE\xCF\xBB \x93VE\xCF\x94 EGO\xCF\x92 \xAB\xCE\x85\xBB\n",
       "' «SÍ», «AQUÍ», «MÁS ALLÍ»\n' «VEÏ» “VEÏ” EGOÏ’ «Î…»"},
      {"CapitalsBeforeAGuillemetInUtf8",
       "' \xC2\xABS\xC3\x8D\xC2\xBB, \xC2\xAB" "AQU\xC3\x8D\xC2\xBB, "
       "\xC2\xABM\xC3\x81S ALL\xC3\x8D\xC2\xBB\n"
       "' \xC2\xAB" "VE\xC3\x8F\xC2\xBB \xE2\x80\x9CVE\xC3\x8F\xE2\x80\x9D "
       "EGO\xC3\x8F\xE2\x80\x99 \xC2\xAB\xC3\x8E\xE2\x80\xA6\xC2\xBB\n' N\xBA 3\n",
       "' «SÍ», «AQUÍ», «MÁS ALLÍ»\n' «VEÏ» “VEÏ” EGOÏ’ «Î…»\n' Nº 3"},
      // "ó", "ñ", "ò" before "…", a closing quote and "»": four-byte sequences outside the
      // planes text uses (F3 85 94 BB is U+C553B), read as Windows-1252.
      {"Windows1252SmallLettersBeforeAnEllipsisAndNestedQuotes",
       "' \xABY entonces lleg\xF3\x85\x94\xBB, \xAB" "El a\xF1\x85\x92\xBB, "
       "\xABper\xF2\x85\x94\xBB\n",
       "' «Y entonces llegó…”», «El añ…’», «però…”»"},
      {"SmallLettersBeforeAnEllipsisAndNestedQuotesInUtf8",
       "' \xC2\xABY entonces lleg\xC3\xB3\xE2\x80\xA6\xE2\x80\x9D\xC2\xBB, "
       "\xC2\xAB" "El a\xC3\xB1\xE2\x80\xA6\xE2\x80\x99\xC2\xBB, "
       "\xC2\xABper\xC3\xB2\xE2\x80\xA6\xE2\x80\x9D\xC2\xBB\n' N\xBA 3\n",
       "' «Y entonces llegó…”», «El añ…’», «però…”»\n' Nº 3"},
      // Four bytes of symbols, emoji and ideographs beside a pasted byte: UTF-8.
      {"FourByteSymbolsEmojiAndIdeographsAndANumeroSign",
       "' X\xF0\x9D\x9B\xBD, Ventas\xF0\x9F\x98\x80, Yoshino\xF0\xA0\xAE\xB7\n' N\xBA 3\n",
       "' X\U0001D6FD, Ventas\U0001F600, Yoshino\U00020BB7\n' Nº 3"},
      // UTF-8 beside a pasted byte: CE B2 (U+03B2) after "X", CE A9 (U+03A9) after "5",
      // F0 9F 93 88 (U+1F4C8) after "s", EF BF BD (U+FFFD) after "e": UTF-8.
      {"FormulaEmojiAndReplacementCharacterAndANumeroSign",
       "SER Y = 1 ' Y = X\xCE\xB2 + u, 5\xCE\xA9, Ventas\xF0\x9F\x93\x88, Le\xEF\xBF\xBDn\n"
       "' N\xBA 3\n",
       "SER Y = 1 ' Y = Xβ + u, 5Ω, Ventas📈, Le\uFFFDn\n' Nº 3"},
      // A UTF-8 file that its end cuts inside its last character: UTF-8, the cut bytes read as
      // Windows-1252. "Kɔkɔbɛn" (C9 94 after "K") and "Sony株" (E6 A0 AA after "y") are read as
      // UTF-8 only so. Cut: C3 of C3 AD "Ã"; E2 82 of E2 82 AC "â‚"; F0 9F 93 of F0 9F 93 88
      // "ðŸ“".
      {"Utf8CutInsideATwoByteLetter",
       "' K\xC9\x94k\xC9\x94" "b\xC9\x9Bn, Sony\xE6\xA0\xAA\n' Almer\xC3",
       "' Kɔkɔbɛn, Sony株\n' AlmerÃ"},
      {"Utf8CutInsideAThreeByteSign",
       "' K\xC9\x94k\xC9\x94" "b\xC9\x9Bn, Sony\xE6\xA0\xAA\n' 5 \xE2\x82",
       "' Kɔkɔbɛn, Sony株\n' 5 â‚"},
      {"Utf8CutInsideAFourByteCharacter",
       "' K\xC9\x94k\xC9\x94" "b\xC9\x9Bn, Sony\xE6\xA0\xAA\n' Ventas\xF0\x9F\x93",
       "' Kɔkɔbɛn, Sony株\n' VentasðŸ“"},
      {"CarriageReturnsAlone", "A\rB\r\rC\r", "A\nB\n\nC"},
      {"FinalCtrlZ", "A\r\nB\r\n\x1A", "A\nB"},
      {"Empty", "", ""},
  };
  for (const Case& c : cases) {
    edit.setText("old text");
    run(kCommandOpenStatements, file(std::string(c.name) + ".txt", c.bytes));
    EXPECT_EQ(edit.text(), c.text) << c.name;
  }
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(platform.fileDialogs[0].request.filters[0].description, "Archivos de texto (*.TXT)");
  EXPECT_EQ(platform.fileDialogs[0].request.proposedName, "*.txt");
  EXPECT_FALSE(platform.fileDialogs[0].save);
}

TEST_F(StatementFiles, AppendKeepsTheWholeEditText) {
  const std::string long_text(5000, 'X');
  edit.setText(long_text);
  run(kCommandAppendStatements, file("abc.txt", "A\nB\nC"));
  EXPECT_EQ(edit.text(), long_text + "\nA\nB\nC");
}

TEST_F(StatementFiles, SaveWritesEveryLineWithALineFeed) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"A\nB", "A\nB\n"},
      {"A\nB\n", "A\nB\n\n"},
      {"Año = 1", "Año = 1\n"},
      {std::string(4500, 'Z'), std::string(4500, 'Z') + "\n"},  // never cut
  };
  const std::string path = folder + "/saved.txt";
  for (const Case& c : cases) {
    edit.setText(c.text);
    run(kCommandSaveStatements, path);
    EXPECT_EQ(readFile(path), c.bytes);
  }
  EXPECT_TRUE(platform.fileDialogs.back().save);
  EXPECT_TRUE(messages().empty());
}

TEST_F(StatementFiles, ALongFileStopsAtTheLimitWithAMessage) {
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  run(kCommandOpenStatements, file("long.txt", bytes));
  EXPECT_EQ(messages(), std::vector<std::string>{"No se puede leer el fichero completo"});
  EXPECT_EQ(edit.text(), bytes.substr(0, 39 * 100 - 1)) << "the first 39 lines";

  bool complete = true;
  const auto lines = takeStatementLines(std::string(3997, 'x') + "\nnext", complete);
  EXPECT_EQ(lines.size(), 1u) << "3997 characters and a line break fill the 3999";
  EXPECT_FALSE(complete);
  takeStatementLines(std::string(3998, 'x'), complete);
  EXPECT_FALSE(complete) << "a single line that does not fit is left out, never cut";
}

TEST_F(StatementFiles, AFileOfAnySizeIsReadOnlyAsFarAsTheLimit) {
  // About 12 MB: the edit takes its first 39 lines; what follows is read to its end without
  // being kept, and a byte that is not text anywhere in it refuses the whole file.
  std::string bytes;
  for (int i = 0; i < 120000; ++i) bytes += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  edit.setText("old");
  run(kCommandOpenStatements, file("large.txt", bytes));
  EXPECT_EQ(messages(), std::vector<std::string>{"No se puede leer el fichero completo"});
  EXPECT_EQ(edit.text(), bytes.substr(0, 39 * 100 - 1));

  platform.messages.clear();
  edit.setText("old");
  run(kCommandOpenStatements, file("large_binary.txt", bytes + std::string(1, '\0')));
  EXPECT_EQ(messages(), std::vector<std::string>{"El archivo no es de texto"});
  EXPECT_EQ(edit.text(), "old");
}

TEST_F(StatementFiles, FileNameRule) {
  const std::string dashed = folder + "/mis-datos";
  fs::create_directories(dashed);
  edit.setText("SER A = 1");
  run(kCommandSaveStatements, dashed + "/prog");  // the dialog adds ".txt"
  EXPECT_EQ(readFile(dashed + "/prog.txt"), "SER A = 1\n") << "a dash in a folder is fine";
  run(kCommandSaveStatements, folder + "/mal-nombre.txt");
  EXPECT_EQ(messages(), std::vector<std::string>{"Nombre archivo incorrecto"});
  EXPECT_FALSE(fs::exists(folder + "/mal-nombre.txt"));
}

TEST_F(StatementFiles, FailuresChangeNothing) {
  edit.setText("keep");
  run(kCommandOpenStatements, folder + "/none.txt");
  run(kCommandOpenStatements, folder);
  run(kCommandSaveStatements, folder + "/no/such/folder.txt");
  EXPECT_EQ(messages(), (std::vector<std::string>{"Error al abrir el archivo",
                                                  "Error al abrir el archivo",
                                                  "La carpeta no existe: " + folder + "/no"}));
  EXPECT_EQ(edit.text(), "keep");
  run(kCommandOpenStatements, std::nullopt);  // cancelled dialog: nothing, no message
  EXPECT_EQ(messages().size(), 3u);
  EXPECT_EQ(edit.text(), "keep");
}

// A file the save may not replace is refused before anything is written, naming the cause in
// the words every writer uses, under the statement commands' caption; the file stays as it was.
// Root meets the marks and another user's file in a shared folder; "nobody" (in a child
// process) a read-only file and another user's file it may not write.
TEST_F(StatementFiles, ASaveSaysWhyAFileCannotBeReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mark files and to give them away";
  for (const UnreplaceableFile& c : unreplaceableFiles()) {
    SCOPED_TRACE(c.name);
    const std::string caseFolder = folder + "/" + c.name;
    fs::create_directories(caseFolder);
    const std::string path = caseFolder + "/prog.txt";
    if (!c.plant(path)) {
      unplant(path);
      continue;  // the file system cannot mark files so
    }
    openTheWayTo(caseFolder);
    edit.setText("SER A = 1");
    platform.messages.clear();
    const std::vector<std::string> expected = {c.message + path};
    if (c.asNobody) {
      EXPECT_EQ(exitStatusAsNobody([&] {
                  run(kCommandSaveStatements, path);
                  return messages() == expected &&
                         platform.messages.back().caption == "Proceso cancelado";
                }),
                0)
          << "the refusal, alone, under \"Proceso cancelado\"";
    } else {
      run(kCommandSaveStatements, path);
      EXPECT_EQ(messages(), expected);
      EXPECT_EQ(platform.messages.back().caption, "Proceso cancelado");
      EXPECT_EQ(platform.messages.back().icon, MessageIcon::kInformation);
    }
    EXPECT_EQ(readFile(path), "antes\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(caseFolder), fs::directory_iterator{}), 1);
    unplant(path);
  }
}

// A path that leads to no folder is refused before anything is written, naming its cause and
// the path in the words every writer uses, under the statement commands' caption; so is a name
// that ends in "/", as the folder it names, which gets no ".txt" and no file.
TEST_F(StatementFiles, ASaveSaysWhyAPathLeadsToNoFolder) {
  std::vector<NoFolderPath> cases = pathsToNoFolder(folder, "prog.txt");
  fs::create_directories(folder + "/sub");
  cases.push_back({"ANameEndingInASlash", folder + "/sub/",
                   "Es una carpeta, no un fichero: " + folder + "/sub/"});
  edit.setText("SER A = 1");
  for (const NoFolderPath& c : cases) {
    SCOPED_TRACE(c.name);
    platform.messages.clear();
    run(kCommandSaveStatements, c.path);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_EQ(platform.messages.back().caption, "Proceso cancelado");
    EXPECT_EQ(platform.messages.back().icon, MessageIcon::kInformation);
  }
  EXPECT_TRUE(fs::is_empty(folder + "/sub")) << "no hidden \".txt\" made in the folder";
  EXPECT_EQ(readFile(folder + "/informe.txt"), "informe\n");
  EXPECT_EQ(edit.text(), "SER A = 1");
}

// Opening or appending a file that is not text would put unreadable characters in place of
// the statements: it is refused as the ASCII import refuses it, the edit text unchanged.
TEST_F(StatementFiles, AFileThatIsNotTextIsRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"Utf16", std::string("\xFF\xFES\0E\0R\0 \0X\0\n\0", 14)},
      {"Utf16WithoutMark", std::string("S\0E\0R\0\n\0", 8)},
      {"Executable", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10)},
      {"TextWithOneNul", std::string("SER X = 1\nSER Y\0 = 2\n", 21)},
  };
  for (const Case& c : cases) {
    for (int command : {kCommandOpenStatements, kCommandAppendStatements}) {
      platform.messages.clear();
      edit.setText("SER A = 1\nSER B = 2");
      run(command, file(std::string(c.name) + ".txt", c.bytes));
      EXPECT_EQ(messages(), std::vector<std::string>{"El archivo no es de texto"}) << c.name;
      EXPECT_EQ(edit.text(), "SER A = 1\nSER B = 2") << c.name << " " << command;
    }
  }
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back().caption, "Proceso cancelado");
}

// A name of 255 bytes saves (again over itself too); a folder named like the file is said
// before anything is written.
TEST_F(StatementFiles, SavesAtTheFileSystemsEdges) {
  const std::string path = folder + "/" + std::string(251, 'e') + ".txt";
  edit.setText("SER X = 1");
  run(kCommandSaveStatements, path);
  run(kCommandSaveStatements, path);
  EXPECT_EQ(readFile(path), "SER X = 1\n");
  EXPECT_TRUE(messages().empty());
  const std::string named = folder + "/carpeta.txt";
  fs::create_directory(named);
  run(kCommandSaveStatements, named);
  EXPECT_EQ(messages(), std::vector<std::string>{"Es una carpeta, no un fichero: " + named});
  EXPECT_TRUE(fs::is_empty(named));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 2);
}

TEST_F(StatementFiles, ASaveThatFailsKeepsTheOldFile) {
  const std::string path = file("old.txt", "old statements\n");
  edit.setText(std::string(5000, 'N'));
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  platform.queueFileName(path);
  setrlimit(RLIMIT_FSIZE, &small);
  runStatementFileCommand(*work, kNoWindow, edit, kCommandSaveStatements);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  // A write past the file-size limit names its cause.
  EXPECT_EQ(messages(),
            std::vector<std::string>{"El fichero supera el tamaño máximo permitido: " + path});
  EXPECT_EQ(readFile(path), "old statements\n");
}

// A save through a link writes the file the link names, also one not made yet, and the link
// stays; a named pipe at the name is refused with its name and stays a pipe. The save dialog
// asks about an existing file itself, the only question.
TEST_F(StatementFiles, SavesFollowLinksAndRefuseNodesThatAreNoFiles) {
  fs::create_directory(folder + "/otra");
  const std::string link = folder + "/enlace.txt";
  fs::create_symlink("otra/sentencias.txt", link);
  edit.setText("SER X = 1");
  run(kCommandSaveStatements, link);
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(folder + "/otra/sentencias.txt"), "SER X = 1\n");
  edit.setText("SER X = 2");
  run(kCommandSaveStatements, link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(folder + "/otra/sentencias.txt"), "SER X = 2\n");
  ASSERT_FALSE(platform.fileDialogs.empty());
  EXPECT_TRUE(platform.fileDialogs.back().request.confirmOverwrite);
  ASSERT_TRUE(platform.fileDialogs.back().request.replaceable);
  EXPECT_TRUE(platform.fileDialogs.back().request.replaceable(link));

  // The dialog does not offer the pipe for replacing: the refusal is the only message.
  const std::string fifo = folder + "/tubo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  run(kCommandSaveStatements, fifo);
  EXPECT_FALSE(platform.fileDialogs.back().request.replaceable(fifo));
  EXPECT_EQ(messages(), std::vector<std::string>{"Es una tubería, no un fichero: " + fifo});
  EXPECT_EQ(platform.messages.back().caption, "Proceso cancelado");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 3);
}

// Another user's link in a folder anyone may write with the sticky bit is not followed: to a
// file (which stays as it was) or to none (which is not made). The save says so, naming the
// link, and its dialog does not offer the file for replacing. The user's own link there is
// followed.
TEST_F(StatementFiles, ASaveFollowsNoOtherUsersLinkInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  const std::string shared = folder + "/compartida";
  fs::create_directory(shared);
  chmod(shared.c_str(), 01777);
  const std::string victim = file("tesis.txt", "SER MIA = 1\n");
  const std::string missing = folder + "/.profile";
  edit.setText("SER X = 1");
  for (const auto& [name, to] : {std::pair{"t.txt", victim}, std::pair{"d.txt", missing}}) {
    const std::string link = shared + "/" + name;
    fs::create_symlink(to, link);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    platform.messages.clear();
    run(kCommandSaveStatements, link);
    EXPECT_FALSE(platform.fileDialogs.back().request.replaceable(link)) << name;
    EXPECT_EQ(messages(),
              std::vector<std::string>{
                  "El enlace es de otro usuario y la carpeta no permite seguirlo: " + link});
    EXPECT_EQ(platform.messages.back().caption, "Proceso cancelado");
    EXPECT_EQ(fs::read_symlink(link), to);
  }
  EXPECT_EQ(readFile(victim), "SER MIA = 1\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator{}), 2);

  const std::string own = shared + "/propio.txt";
  fs::create_symlink(folder + "/propio.txt", own);
  platform.messages.clear();
  run(kCommandSaveStatements, own);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(readFile(folder + "/propio.txt"), "SER X = 1\n");
}

}  // namespace
}  // namespace tarsil::testing
