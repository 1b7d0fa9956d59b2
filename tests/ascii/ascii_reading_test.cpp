// The import reading its file as it goes: line ends, the end of file mark and the decoding
// through the whole transfer, and what is kept of a file larger than the work can hold.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/ascii/ascii_import.h"
#include "shell/ascii/ascii_transfer.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

constexpr int kChooser = 1142;
constexpr int kVariable = 1215;
constexpr int kCodes = 1014;

// A variable-format import of `path` with codes in the first record, over the whole work.
void importFile(AsciiWork& w, const std::string& path) {
  w.platform.onDialog(kVariable, [](HeadlessDialog& d) {
    d.press(kCodes);
    d.press(kIdOk);
  });
  w.platform.queueFileName(path);
  w.platform.onDialog(kChooser, [](HeadlessDialog& d) {
    d.press(5017);
    d.press(5018);
    d.press(kIdOk);
  });
  asciiTransferState() = AsciiTransferState{};
  runAsciiTransfer(w.work, kNoWindow, 0, 0, w.store.observationCount - 1);
}

TEST(AsciiReading, EveryLineEndAndAFinalCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"LineFeeds", "Y,X\n1,2\n3,4\n"},
      {"CarriageReturnsAlone", "Y,X\r1,2\r3,4\r"},
      {"Mixed", "Y,X\r\n1,2\r3,4\n"},
      {"FinalCtrlZ", "Y,X\r\n1,2\r\n3,4\r\n\x1A"},
      {"CtrlZAfterTheLastValue", "Y,X\r\n1,2\r\n3,4\x1A"},
  };
  for (const Case& c : cases) {
    AsciiWork w(2);
    const std::string path = temporaryFolder(std::string("ascii_reading_") + c.name) + "/d.txt";
    writeFile(path, c.bytes);
    importFile(w, path);
    EXPECT_TRUE(w.messageTexts().empty()) << c.name << ": " << w.messageTexts().front();
    ASSERT_EQ(w.store.seriesCount, 2) << c.name;
    EXPECT_EQ(w.name(0), "Y") << c.name;
    EXPECT_EQ(w.store.values[1][0], 3) << c.name;
    EXPECT_EQ(w.store.values[1][1], 4) << c.name;
  }
}

TEST(AsciiReading, Utf8LabelsBesideAStrayByte) {
  // Four UTF-8 characters against one stray byte: clearly UTF-8, the stray byte read as
  // Windows-1252.
  AsciiWork w(5);
  const std::string path = temporaryFolder("ascii_reading_labels") + "/d.txt";
  writeFile(path, "C\xC3\xA1" "diz,1\nLe\xF3n,2\n\xE2\x82\xAC" "uro,3\nM\xC3\xA1laga,4\n"
                  "C\xC3\xB3rdoba,5\n");
  AsciiTransferOptions options;
  options.variableFormat = 1;
  options.separator = ',';
  options.labelsField = 1;
  TextFileReader reader(path, true);
  const AsciiRecords records = gatherAsciiRecords(w.work, options, {}, reader, true, 0, 4);
  ASSERT_EQ(reader.status(), TextFileRead::kRead);
  EXPECT_EQ(importAsciiRecords(w.work, options, {}, records, true, 0, 4).outcome,
            AsciiImportResult::Outcome::kImported);
  const auto label = [&w](int row) {
    const std::string text = w.label(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(label(0), "Cádiz");
  EXPECT_EQ(label(1), "León");
  EXPECT_EQ(label(2), "€uro");
  EXPECT_EQ(label(3), "Málaga");
  EXPECT_EQ(label(4), "Córdoba");
}

TEST(AsciiReading, AChancePairBesideAStrayByteIsWindows1252) {
  // A Windows-1252 file where "É…" (C9 85) is a valid UTF-8 pair, alone right after a letter:
  // read as Windows-1252.
  AsciiWork w(2);
  const std::string path = temporaryFolder("ascii_reading_chance_pair") + "/d.txt";
  writeFile(path, "JOS\xC9\x85,1\nMar\xED" "a,2\n");
  AsciiTransferOptions options;
  options.variableFormat = 1;
  options.separator = ',';
  options.labelsField = 1;
  TextFileReader reader(path, true);
  const AsciiRecords records = gatherAsciiRecords(w.work, options, {}, reader, true, 0, 1);
  ASSERT_EQ(reader.status(), TextFileRead::kRead);
  EXPECT_EQ(importAsciiRecords(w.work, options, {}, records, true, 0, 1).outcome,
            AsciiImportResult::Outcome::kImported);
  EXPECT_EQ(w.label(0).substr(0, w.label(0).find_last_not_of(' ') + 1), "JOSÉ…");
  EXPECT_EQ(w.label(1).substr(0, w.label(1).find_last_not_of(' ') + 1), "María");
}

// Labels of files that mix a few Windows-1252 bytes into UTF-8, or whose Windows-1252 letters
// meet signs as a valid UTF-8 sequence would: every letter as it was written. Letters the work
// file cannot hold (Greek, Cyrillic, Romanian) are replaced and said, as for any UTF-8 file.
TEST(AsciiReading, LabelsOfTextThatMixesEncodings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> labels;
    int replaced = 0;
  };
  const Case cases[] = {
      {"NumeroSignInUtf8",
       "M\xC3\xB3stoles,1\nBego\xC3\xB1" "a,2\nAlmer\xC3\xAD" "a,3\nN\xBA 4,4\n",
       {"Móstoles", "Begoña", "Almería", "Nº 4"}},
      {"OneStrayByteInUtf8", "C\xC3\xA1" "diz,1\nLe\xF3n,2\n", {"Cádiz", "León"}},
      {"Windows1252RegisteredSign", "NESCAF\xC9\xAE,1\nCompa\xF1\xED" "a,2\n",
       {"NESCAFÉ®", "Compañía"}},
      {"Windows1252Dash", "PER\xDA\x96" "CHILE,1\nLe\xF3n,2\n", {"PERÚ–CHILE", "León"}},
      {"Windows1252NoBreakSpace", "LIBERT\xC9\xA0!,1\nFran\xE7" "ais,2\n",
       {"LIBERTÉ\u00A0!", "Français"}},
      // A small accented letter and two signs of Windows-1252 make a three-byte sequence.
      {"Windows1252EllipsisBeforeAGuillemet",
       "\xABS\xED\x85\xBB,1\n\x93" "Est\xE1\x85\x94,2\nBego\xF1" "a,3\n",
       {"«Sí…»", "“Está…”", "Begoña"}},
      {"Windows1252FrenchNoBreakSpace",
       "th\xE9\xA0\xBB,1\ncaf\xE9\xA0\xBB,2\nFran\xE7" "ais,3\n",
       {"thé\u00A0»", "café\u00A0»", "Français"}},
      // Letters of other scripts beside a pasted Windows-1252 byte: UTF-8.
      {"GreekBesideANumeroSign",
       "Le\xC3\xB3n,1\n\xC3\x89vora,2\nN\xBA 3,3\n\xCE\xB2 \xCF\x83\xC2\xB2 \xCE\x94,4\n",
       {"León", "Évora", "Nº 3", "? ?² ?"}, 1},
      {"RomanianBesideANumeroSign", "Bra\xC8\x99ov,1\nCluj,2\nN\xBA 3,3\nC\xC3\xA1" "diz,4\n",
       {"Bra?ov", "Cluj", "Nº 3", "Cádiz"}, 1},
      {"CyrillicBesideANumeroSign",
       "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,1\nN\xBA 2,2\nLe\xC3\xB3n,3\n",
       {"????", "Nº 2", "León"}, 1},
      // A chance sequence stands alone right after a letter, a stray byte or a digit; the
      // umlauts around it are stray bytes.
      {"Windows1252SharpSBeforeAnEllipsis", "Spa\xDF\x85,1\nGro\xDF\xAB,2\nZ\xF6lle,3\n",
       {"Spaß…", "Groß«", "Zölle"}},
      {"Windows1252CapitalInGuillemetsAndTimes", "\xAB\xC9\xBB,1\n3\xD7\x80,2\nM\xFCller,3\n",
       {"«É»", "3×€", "Müller"}},
      // Korean in a run, NFD and Romanian capitals beside a pasted byte: UTF-8.
      {"KoreanBesideANumeroSign", "\xEC\x84\x9C\xEC\x9A\xB8,1\nN\xBA 2,2\n", {"??", "Nº 2"}, 1},
      {"DecomposedCapitalBesideANumeroSign", "LEO\xCC\x81N,1\nN\xBA 2,2\n", {"LEÓN", "Nº 2"}},
      {"RomanianCapitalBesideANumeroSign", "BUCURE\xC8\x98TI,1\nN\xBA 2,2\n",
       {"BUCURE?TI", "Nº 2"}, 1},
      // Windows-1252 capitals right before a sign, and the same labels as UTF-8 beside a pasted
      // "º" (BA). BF stray "¿"; CD 85 (U+0345) after "S", "Í…"; CD 94 (U+0354) after "U",
      // "Í”": marks no Latin letter decomposes into. As UTF-8: C2 BF, C3 8D, E2 80 A6, E2 80 9D.
      {"Windows1252SpanishCapitalsBeforeSigns", "\xBFS\xCD\x85,1\nAQU\xCD\x94,2\n",
       {"¿SÍ…", "AQUÍ”"}},
      {"SpanishCapitalsBeforeSignsInUtf8",
       "\xC2\xBFS\xC3\x8D\xE2\x80\xA6,1\nAQU\xC3\x8D\xE2\x80\x9D,2\nN\xBA 3,3\n",
       {"¿SÍ…", "AQUÍ”", "Nº 3"}},
      // C8 85 (U+0205) after "H", CC 85 (U+0305) after "S", 93 stray "“" and C8 94 (U+0214)
      // after "F", E0 before "," stray "à".
      {"Windows1252ItalianCapitalsBeforeSigns",
       "PERCH\xC8\x85,1\nCOS\xCC\x85,2\n\x93" "CAFF\xC8\x94,3\ncitt\xE0,4\n",
       {"PERCHÈ…", "COSÌ…", "“CAFFÈ”", "città"}},
      {"ItalianCapitalsBeforeSignsInUtf8",
       "PERCH\xC3\x88\xE2\x80\xA6,1\nCOS\xC3\x8C\xE2\x80\xA6,2\n"
       "\xE2\x80\x9C" "CAFF\xC3\x88\xE2\x80\x9D,3\nN\xBA 4,4\n",
       {"PERCHÈ…", "COSÌ…", "“CAFFÈ”", "Nº 4"}},
      // AB stray "«", C7 BB (U+01FB) and C7 85 (U+01C5) after "N".
      {"Windows1252CedillaCapitalBeforeSigns", "\xAB" "FRAN\xC7\xBB,1\nFRAN\xC7\x85,2\n",
       {"«FRANÇ»", "FRANÇ…"}},
      {"CedillaCapitalBeforeSignsInUtf8",
       "\xC2\xAB" "FRAN\xC3\x87\xC2\xBB,1\nFRAN\xC3\x87\xE2\x80\xA6,2\nL\xC3\x86\xE2\x80\xA6,3\n"
       "N\xBA 4,4\n",
       {"«FRANÇ»", "FRANÇ…", "LÆ…", "Nº 4"}},
      // Windows-1252 capitals before a guillemet or a quote: CD BB (U+037B) after "S" and "U"
      // and "L"; CF BB (U+03FB), CF 94 (U+03D4), CF 92 (U+03D2) after "E" and "O"; CE 85
      // (U+0385) after the stray "«". Greek signs, not letters: Windows-1252.
      {"Windows1252SpanishCapitalsBeforeAGuillemet",
       "\xABS\xCD\xBB,1\n\xAB" "AQU\xCD\xBB,2\n\xABM\xC1S ALL\xCD\xBB,3\n",
       {"«SÍ»", "«AQUÍ»", "«MÁS ALLÍ»"}},
      {"SpanishCapitalsBeforeAGuillemetInUtf8",
       "\xC2\xABS\xC3\x8D\xC2\xBB,1\n\xC2\xAB" "AQU\xC3\x8D\xC2\xBB,2\n"
       "\xC2\xABM\xC3\x81S ALL\xC3\x8D\xC2\xBB,3\nN\xBA 4,4\n",
       {"«SÍ»", "«AQUÍ»", "«MÁS ALLÍ»", "Nº 4"}},
      {"Windows1252DiaeresisAndCircumflexCapitalsBeforeSigns",
       "\xAB" "VE\xCF\xBB,1\n\x93VE\xCF\x94,2\nEGO\xCF\x92,3\n\xAB\xCE\x85\xBB,4\n",
       {"«VEÏ»", "“VEÏ”", "EGOÏ’", "«Î…»"}},
      {"DiaeresisAndCircumflexCapitalsBeforeSignsInUtf8",
       "\xC2\xAB" "VE\xC3\x8F\xC2\xBB,1\n\xE2\x80\x9CVE\xC3\x8F\xE2\x80\x9D,2\n"
       "EGO\xC3\x8F\xE2\x80\x99,3\n\xC2\xAB\xC3\x8E\xE2\x80\xA6\xC2\xBB,4\nN\xBA 5,5\n",
       {"«VEÏ»", "“VEÏ”", "EGOÏ’", "«Î…»", "Nº 5"}},
      // "ó", "ñ", "ò" before "…", a closing quote and "»" make four-byte sequences outside the
      // planes text uses (F3 85 94 BB is U+C553B): Windows-1252, no label replaced.
      {"Windows1252SmallLettersBeforeAnEllipsisAndNestedQuotes",
       "\xABlleg\xF3\x85\x94\xBB,1\n\xAB" "El a\xF1\x85\x92\xBB,2\n\xABper\xF2\x85\x94\xBB,3\n",
       {"«llegó…”»", "«El añ…’»", "«però…”»"}},
      {"SmallLettersBeforeAnEllipsisAndNestedQuotesInUtf8",
       "\xC2\xABlleg\xC3\xB3\xE2\x80\xA6\xE2\x80\x9D\xC2\xBB,1\n"
       "\xC2\xAB" "El a\xC3\xB1\xE2\x80\xA6\xE2\x80\x99\xC2\xBB,2\n"
       "\xC2\xABper\xC3\xB2\xE2\x80\xA6\xE2\x80\x9D\xC2\xBB,3\nN\xBA 4,4\n",
       {"«llegó…”»", "«El añ…’»", "«però…”»", "Nº 4"}},
      // Four bytes of symbols, emoji and ideographs beside a pasted byte: UTF-8 (U+1D6FD,
      // U+1F600, U+20BB7), which the work file cannot hold.
      {"FourByteSymbolsEmojiAndIdeographsBesideANumeroSign",
       "X\xF0\x9D\x9B\xBD,1\nVentas\xF0\x9F\x98\x80,2\nYoshino\xF0\xA0\xAE\xB7,3\nN\xBA 4,4\n",
       {"X?", "Ventas?", "Yoshino?", "Nº 4"}, 3},
      // UTF-8 beside a pasted byte: CE B2 (U+03B2) after "X", CE A9 (U+03A9) after "5",
      // F0 9F 93 88 (U+1F4C8) after "s", EF BF BD (U+FFFD) after "e" are read as UTF-8, and the
      // work file, which cannot hold them, gets "?" (said).
      {"FormulaEmojiAndReplacementCharacterBesideANumeroSign",
       "Y = X\xCE\xB2 + u,1\n5\xCE\xA9,2\nVentas\xF0\x9F\x93\x88,3\nLe\xEF\xBF\xBDn,4\nN\xBA 5,5\n",
       {"Y = X? + u", "5?", "Ventas?", "Le?n", "Nº 5"}, 4},
      // A UTF-8 file that its end cuts inside its last character: UTF-8, the cut bytes read as
      // Windows-1252. "Kɔ" (C9 94 after "K") and "Sony株" (E6 A0 AA after "y") are read as UTF-8
      // only so; the work file holds "?" for them. The label cut: "Almer" then C3 of C3 AD,
      // "Ã"; "5 " then E2 82 of E2 82 AC, "â‚"; "Ventas" then F0 9F 93 of F0 9F 93 88, "ðŸ“".
      {"Utf8CutInsideATwoByteLetter", "K\xC9\x94,1\nSony\xE6\xA0\xAA,2\nAlmer\xC3",
       {"K?", "Sony?", "AlmerÃ"}, 2},
      {"Utf8CutInsideAThreeByteSign", "K\xC9\x94,1\nSony\xE6\xA0\xAA,2\n5 \xE2\x82",
       {"K?", "Sony?", "5 â‚"}, 2},
      {"Utf8CutInsideAFourByteCharacter",
       "K\xC9\x94,1\nSony\xE6\xA0\xAA,2\nVentas\xF0\x9F\x93", {"K?", "Sony?", "VentasðŸ“"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.labels.size());
    AsciiWork w(count);
    const std::string path =
        temporaryFolder(std::string("ascii_reading_mixed_") + c.name) + "/d.txt";
    writeFile(path, c.bytes);
    AsciiTransferOptions options;
    options.variableFormat = 1;
    options.separator = ',';
    options.labelsField = 1;
    TextFileReader reader(path, true);
    const AsciiRecords records =
        gatherAsciiRecords(w.work, options, {}, reader, true, 0, count - 1);
    ASSERT_EQ(reader.status(), TextFileRead::kRead);
    const AsciiImportResult result =
        importAsciiRecords(w.work, options, {}, records, true, 0, count - 1);
    EXPECT_EQ(result.outcome, AsciiImportResult::Outcome::kImported);
    EXPECT_EQ(result.replacedTexts.count, c.replaced);
    for (int t = 0; t < count; ++t) {
      const std::string label = w.label(t);
      EXPECT_EQ(label.substr(0, label.find_last_not_of(' ') + 1),
                c.labels[static_cast<std::size_t>(t)]);
    }
  }
}

TEST(AsciiReading, AFileLargerThanTheWorkKeepsWhatTheWorkCanUse) {
  // 150 codes, then 10000 records of 160 cells (about 8 MB): the work takes 4000 records of
  // 99 series; the other series, records and the values without a code are said, and only
  // what the work takes is kept while reading.
  std::string bytes;
  for (int f = 0; f < 150; ++f) bytes += (f > 0 ? ",C" : "C") + std::to_string(f);
  bytes += "\n";
  for (int r = 0; r < 10000; ++r) {
    for (int f = 0; f < 160; ++f) bytes += (f > 0 ? "," : "") + std::to_string(r * 1000 + f);
    bytes += "\n";
  }
  const std::string path = temporaryFolder("ascii_reading_large") + "/d.txt";
  writeFile(path, bytes);

  AsciiWork w(4000);
  AsciiTransferOptions options;
  options.variableFormat = 1;
  options.separator = ',';
  options.firstRecordCodes = 1;
  TextFileReader reader(path, true);
  const AsciiRecords records = gatherAsciiRecords(w.work, options, {}, reader, true, 0, 3999);
  EXPECT_EQ(reader.status(), TextFileRead::kRead);
  ASSERT_EQ(records.kept.size(), 4001u);
  EXPECT_EQ(records.recordsBeyond, 6000);
  EXPECT_EQ(records.valuesCut, 4000 * 10);
  EXPECT_EQ(records.recordsCut, 0);
  // A kept record ends where its 100th cell begins.
  EXPECT_EQ(records.kept[1], bytes.substr(bytes.find('\n') + 1, records.kept[1].size()));
  EXPECT_EQ(std::count(records.kept[1].begin(), records.kept[1].end(), ','), 99);

  importFile(w, path);
  EXPECT_EQ(w.messageTexts(),
            std::vector<std::string>{"No se han importado 51 series: no caben en el trabajo\n"
                                     "No se han importado 6000 registros: fuera de la muestra\n"
                                     "No se han importado 40000 datos sin código de serie"});
  ASSERT_EQ(w.store.seriesCount, 99);
  EXPECT_EQ(w.name(98), "C98");
  EXPECT_EQ(w.store.values[0][0], 0);
  EXPECT_EQ(w.store.values[3999][98], 3999 * 1000 + 98);
}

TEST(AsciiReading, ARecordTooLongToKeepIsCutAndSaid) {
  // The one series cell of the second record is 70000 blanks and a 5: beyond what a record
  // keeps, so the cell reads as missing and the record is said.
  const std::string path = temporaryFolder("ascii_reading_long_record") + "/d.txt";
  writeFile(path, "A\n1,7\n" + std::string(70000, ' ') + "5,9\n3\n");
  AsciiWork w(3);
  importFile(w, path);
  EXPECT_EQ(w.messageTexts(),
            std::vector<std::string>{"No se han importado 2 datos sin código de serie\n"
                                     "No se ha importado el final de 1 registros demasiado largos"});
  ASSERT_EQ(w.store.seriesCount, 1);
  EXPECT_EQ(w.store.presence[0][0], 1);
  EXPECT_EQ(w.store.presence[1][0], 0);
  EXPECT_EQ(w.store.values[2][0], 3);
}

TEST(AsciiReading, FixedRecordsKeepTheirFieldsOnly) {
  AsciiWork w(2);
  AsciiTransferOptions options;
  options.variableFormat = 0;
  const std::vector<FixedFieldRecord> fields = {{"A", 'N', 1, 4, 0}, {"B", 'N', 5, 4, 0}};
  // Each record keeps its first eight characters (not bytes), where the fields end.
  const std::string text = "  1\xC3\xB1  2" + std::string(100000, 'x') + "\n   3   4\n";
  TextLines lines(text);
  const AsciiRecords records = gatherAsciiRecords(w.work, options, fields, lines, true, 0, 1);
  EXPECT_EQ(records.kept, (std::vector<std::string>{"  1\xC3\xB1  2x", "   3   4"}));
  EXPECT_EQ(records.recordsCut, 0);
}

}  // namespace
}  // namespace tarsil::testing
