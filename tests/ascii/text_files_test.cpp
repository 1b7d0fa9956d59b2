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

// The same text whether the file is read line by line or decoded whole in memory. A file valid
// as UTF-8 throughout is UTF-8. Beside a stray byte each sequence is read on its own: a valid
// sequence is its UTF-8 character unless it is what Windows-1252 letters and signs make by
// chance, read then byte by byte as Windows-1252: a C1 control pair, or a sequence outside the
// Latin letters and signs right after an ASCII letter or a stray byte (a pair also right after
// a digit) that no other such sequence follows (another script's text comes in runs).
TEST(TextFiles, EncodingIsDecidedPerFile) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      // No stray byte: valid UTF-8 is UTF-8, whatever its characters.
      {"Empty", "", {}},
      {"AsciiOnly", "A;B\n1;2\n", {"A;B", "1;2"}},
      {"PureWindows1252", "A\xF1o;Regi\xF3n\n\x80 1\n", {"Año;Región", "€ 1"}},
      {"PureUtf8", "A\xC3\xB1o;Regi\xC3\xB3n\n\xE2\x82\xAC 1\n", {"Año;Región", "€ 1"}},
      {"ValidUtf8OfOtherScripts", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1;\xD0\x9C\xD0\xBE\n",
       {"Αθήνα;Мо"}},
      // UTF-8 text with a character pasted from an older source: every letter kept, the stray
      // byte read as Windows-1252.
      {"NumeroSignPastedIntoUtf8",
       "M\xC3\xB3stoles;N\xBA 1\nBego\xC3\xB1" "a;Almer\xC3\xAD" "a\n",
       {"Móstoles;Nº 1", "Begoña;Almería"}},
      {"OneLetterAndOneStrayByte", "C\xC3\xA1" "diz \xB7 2\n", {"Cádiz · 2"}},
      {"TwoLettersAndOneStrayByte", "\xC3\xA1\xC3\xA9 \xF1\n", {"áé ñ"}},
      {"ThreeLettersAndOneStrayByte", "\xC3\xA1\xC3\xA9\xC3\xAD \xF1\n", {"áéí ñ"}},
      {"FourPairsAndOneStrayByte", "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3 \xF1\n", {"áéíó ñ"}},
      {"FivePairsAndTwoStrayBytes", "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA \xF1\xE9\n",
       {"áéíóú ñé"}},
      {"SixPairsAndTwoStrayBytes", "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xB1 \xF1\xE9\n",
       {"áéíóúñ ñé"}},
      {"Utf8WithOneStrayByte",
       "C\xC3\xA1" "diz;M\xC3\xA1laga;Almer\xC3\xAD" "a\nC\xC3\xB3rdoba;Ja\xC3\xA9n;Le\xF3n\n",
       {"Cádiz;Málaga;Almería", "Córdoba;Jaén;León"}},
      {"LatinExtendedALetter", "\xC5\x81\xC3\xB3" "d\xC5\xBA;\xA7 3\n", {"Łódź;§ 3"}},
      // Sequences of three or four bytes are UTF-8 text: punctuation, the euro sign.
      {"ThreeByteSequences", "\xE2\x80\x9CPrecio\xE2\x80\x9D \xE2\x82\xAC 5;a\xF1o\n",
       {"“Precio” € 5;año"}},
      {"FourByteSequence", "\xF0\x9F\x93\x88 Serie;a\xF1o\n", {"📈 Serie;año"}},
      // Windows-1252 text where a capital meets a sign: the pair decodes outside the Latin
      // letters and signs, right after a letter, and is read as Windows-1252.
      {"CapitalBeforeRegisteredSign", "NESCAF\xC9\xAE;Compa\xF1\xED" "a\n",
       {"NESCAFÉ®;Compañía"}},
      {"CapitalBeforeEnDash", "PER\xDA\x96" "CHILE;Le\xF3n\n", {"PERÚ–CHILE;León"}},
      {"CapitalBeforeNoBreakSpace", "LIBERT\xC9\xA0!;Fran\xE7" "ais\n",
       {"LIBERTÉ\u00A0!;Français"}},
      {"Windows1252WithAUtf8LookingPair", "B\xDA\x94;X\nA\xF1o;1\n", {"BÚ”;X", "Año;1"}},
      {"Windows1252WithSeveralPairs", "N\xDA\xB0 1;N\xDA\xB0 2;N\xDA\xB0 3\nA\xF1o;Regi\xF3n\n",
       {"NÚ° 1;NÚ° 2;NÚ° 3", "Año;Región"}},
      {"ChancePairBesideAStrayByte", "JOS\xC9\x85;Mar\xED" "a\n", {"JOSÉ…;María"}},
      // "È”" (C8 94) decodes to U+0214, a letter of Latin Extended-B that no Latin text of
      // today holds, right after "F": Windows-1252.
      {"ChancePairInQuotes", "\x93" "CAFF\xC8\x94\n", {"“CAFFÈ”"}},
      // No count across the file: the UTF-8 letters and the chance pair each read as they are.
      {"AsManyForAsAgainst", "C\xC3\xA1" "diz;JOS\xC9\x85;\xF1\n", {"Cádiz;JOSÉ…;ñ"}},
      {"MoreForThanAgainst", "C\xC3\xA1" "diz;M\xC3\xA1laga;JOS\xC9\x85;\xF1\n",
       {"Cádiz;Málaga;JOSÉ…;ñ"}},
      // "Ã" or "Å" before a sign decodes to a Latin-1 or Latin Extended-A letter ("Ô", "Ŕ"):
      // weighed as UTF-8 text, which holds such pairs far more often.
      {"ChancePairAfterAnAccentedCapital", "MA\xC7\xC3\x94\n", {"MAÇÔ"}},
      {"ChancePairBetweenQuotes", "\x94P\xC5\x94\n", {"”PŔ"}},
      // C1 controls as pairs ("Â" then a sign below 0xA0) are not text: they weigh nothing.
      {"ControlPairsAreNoEvidence", "\xC2\x80\xC2\x93\xC2\x94\xC2\x85 \xF1\n", {"Â€Â“Â”Â… ñ"}},
      {"ControlPairsDoNotOutweighAChancePair", "\xC2\x80\xC2\x93\xC2\x94 B\xDA\x94 \xF1\n",
       {"Â€Â“Â” BÚ” ñ"}},
      // A small accented letter and two signs of Windows-1252 make a three-byte sequence of
      // Hangul or an ideograph, alone right after a letter: read as Windows-1252, so a Spanish
      // or French file of Windows-1252 accents keeps every letter.
      {"SpanishEllipsisBeforeAGuillemet",
       "\xABS\xED\x85\xBB, dijo Bego\xF1" "a\n\x93" "Est\xE1\x85\x94, y se fue\n",
       {"«Sí…», dijo Begoña", "“Está…”, y se fue"}},
      {"FrenchNoBreakSpaceBeforeAGuillemet",
       "\xAB\xA0Un th\xE9\xA0\xBB et un caf\xE9\xA0\xBB\n\xC0 la fran\xE7" "aise\n",
       {"«\u00A0Un thé\u00A0» et un café\u00A0»", "À la française"}},
      {"FrenchFileWithOneAccident",
       "Le th\xE9 \xE0 la menthe\n\xAB\xA0" "Caf\xE9\xA0\xBB;\xE9t\xE9;No\xEBl\n",
       {"Le thé à la menthe", "«\u00A0Café\u00A0»;été;Noël"}},
      {"ThreeByteAccidentsOutweighAPair",
       "C\xC3\xA1" "diz;th\xE9\xA0\xBB;S\xED\x85\xBB;\xF1\n",
       {"Cádiz;thé\u00A0»;Sí…»;ñ"}},
      // Letters of other scripts beside Latin text speak for UTF-8: a UTF-8 file with one
      // pasted Windows-1252 byte keeps every letter.
      {"GreekRemarkAndAPastedNumeroSign",
       "' \xCE\xB2, \xCF\x83\xC2\xB2, \xCE\x94 PIB en Le\xC3\xB3n\nN\xBA 3;\xC3\x89vora\n",
       {"' β, σ², Δ PIB en León", "Nº 3;Évora"}},
      {"RomanianNamesAndAPastedNumeroSign",
       "Bra\xC8\x99ov;Constan\xC8\x9B" "a;\xC8\x98tef\xC4\x83nescu\nN\xBA 2;\xC3\x89vora\n",
       {"Brașov;Constanța;Ștefănescu", "Nº 2;Évora"}},
      {"CyrillicNamesAndAPastedNumeroSign",
       "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2;"
       "Le\xC3\xB3n\nN\xBA 4\n",
       {"Иван Петров;León", "Nº 4"}},
      {"ThreeByteSignsOfEveryRange",
       "\xE1\xBA\xBD \xE2\x80\x94 \xE2\x86\x92 \xE2\xAF\xBF \xEF\xAC\x81 \xEF\xBB\xBF;\xF1\n",
       {"ẽ — → \u2BFF ﬁ \uFEFF;ñ"}},
      // Just outside those ranges (U+1DFF, U+2C00, U+FB50), but after no letter, in a run.
      {"ThreeByteCharactersBesideThoseRanges",
       "\xE1\xB7\xBF\xE2\xB0\x80\xEF\xAD\x90\xE2\x82\xAC\xC3\xB1 \xF1\n",
       {"\u1DFF\u2C00\uFB50€ñ ñ"}},
      // Greek letters are UTF-8 right after an ASCII capital too, as formulas write them; a
      // Cyrillic letter there (D0 96, U+0416) is a Windows-1252 accident.
      {"PairAfterACapitalAgainstPairAfterABlank",
       "AB\xCE\xB2;\xCE\xB2 AB\xD0\x96;\xD0\x96 \xF1\n", {"ABβ;β ABÐ–;Ж ñ"}},
      // The byte-order mark declares UTF-8, whatever the weights.
      {"ByteOrderMarkDecides", "\xEF\xBB\xBF" "\xDA\x94\xF1\n", {"\xDA\x94ñ"}},
      {"ByteOrderMarkUtf8", "\xEF\xBB\xBF" "A\xC3\xB1o\n", {"Año"}},
      // Windows-1252 letters that meet signs as a valid UTF-8 sequence would, beside a stray
      // umlaut: the sequence stands alone right after a letter, a stray byte or a digit.
      {"SharpSBeforeAnEllipsis", "Spa\xDF\x85 mit Z\xF6llen\n", {"Spaß… mit Zöllen"}},
      {"SharpSInGuillemets", "\xBB" "Fu\xDF\xAB\n", {"»Fuß«"}},
      {"SharpSBeforeAnEllipsisAtTheLineEnd", "wei\xDF\x85\nsch\xF6n\n", {"weiß…", "schön"}},
      {"SharpSBeforeAnEnDash", "Ma\xDF\x96" "Einheit f\xFCr\n", {"Maß–Einheit für"}},
      {"CapitalInGuillemets", "\xAB\xC9\xBB\n", {"«É»"}},
      {"TimesBeforeTheEuroSign", "3\xD7\x80 pro St\xFC" "ck\n", {"3×€ pro Stück"}},
      {"CapitalBeforeAnEllipsisBesideAnUmlaut", "JOS\xC9\x85 M\xFCller\n", {"JOSÉ… Müller"}},
      {"CapitalBeforeRegisteredSignBesideAnUmlaut", "NESCAF\xC9\xAE Kr\xE4uter\n",
       {"NESCAFÉ® Kräuter"}},
      // UTF-8 text with a pasted Windows-1252 byte keeps every letter: other scripts' text comes
      // in runs, or after no letter; NFD and Romanian capitals are Latin letters and signs.
      {"KoreanAndAPastedNumeroSign", "\xEC\x84\x9C\xEC\x9A\xB8 3\xEC\x9B\x94;N\xBA 1\n",
       {"서울 3월;Nº 1"}},
      {"ChineseAndAPastedNumeroSign", "\xE5\x8C\x97\xE4\xBA\xAC;N\xBA 2\n", {"北京;Nº 2"}},
      {"JapaneseAfterLatinLettersAndAPastedNumeroSign",
       "Sony\xE6\xA0\xAA\xE5\xBC\x8F\xE4\xBC\x9A\xE7\xA4\xBE;N\xBA 3\n",
       {"Sony株式会社;Nº 3"}},
      {"GreekSignsAndAPastedByte", "\xCE\x94 PIB, \xCE\xB2, \xCF\x83\xC2\xB2;N\xBA 4\n",
       {"Δ PIB, β, σ²;Nº 4"}},
      {"CyrillicAndAPastedByte", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0;N\xBA 5\n",
       {"Москва;Nº 5"}},
      {"VietnameseAndAPastedByte",
       "H\xC3\xA0 N\xE1\xBB\x99i \xE2\x80\xA6 \xC6\xA1 \xC6\xB0;N\xBA 6\n",
       {"Hà Nội … ơ ư;Nº 6"}},
      {"PinyinAndAPastedByte", "Zh\xC5\x8Dnggu\xC3\xB3 \xC7\x8E;N\xBA 7\n", {"Zhōngguó ǎ;Nº 7"}},
      {"DecomposedCapitalAndAStrayByte", "LEO\xCC\x81N;N\xBA 8\n", {"LEO\u0301N;Nº 8"}},
      {"RomanianCapitalAndAStrayByte", "BUCURE\xC8\x98TI;N\xBA 9\n", {"BUCUREȘTI;Nº 9"}},
      {"FullWidthSignAndReplacementCharacter", "50\xEF\xBC\x85 \xEF\xBF\xBD;N\xBA 10\n",
       {"50％ \uFFFD;Nº 10"}},
      // Windows-1252 capitals right before a sign, in a file of stray bytes, and the same
      // text as UTF-8 with a pasted "º" (BA, stray). "¿SÍ… o NO? AQUÍ”": BF stray "¿";
      // CD 85 (U+0345, a mark no Latin letter decomposes into) after "S", "Í…"; CD 94 (U+0354)
      // after "U", "Í”". As UTF-8: C2 BF, C3 8D, E2 80 A6, E2 80 9D, all Latin.
      {"SpanishCapitalsBeforeSigns", "\xBFS\xCD\x85 o NO? AQU\xCD\x94\n",
       {"¿SÍ… o NO? AQUÍ”"}},
      {"SpanishCapitalsBeforeSignsInUtf8",
       "\xC2\xBFS\xC3\x8D\xE2\x80\xA6 o NO? AQU\xC3\x8D\xE2\x80\x9D;N\xBA 1\n",
       {"¿SÍ… o NO? AQUÍ”;Nº 1"}},
      // "PERCHÈ…": C8 85 (U+0205, Latin Extended-B past the Romanian letters) after "H";
      // "COSÌ…": CC 85 (U+0305, the overline) after "S"; "città": E0 before the line end, stray.
      {"ItalianCapitalsBeforeSigns", "PERCH\xC8\x85 COS\xCC\x85 citt\xE0\n",
       {"PERCHÈ… COSÌ… città"}},
      {"ItalianCapitalsBeforeSignsInUtf8",
       "PERCH\xC3\x88\xE2\x80\xA6 COS\xC3\x8C\xE2\x80\xA6 \xE2\x80\x9C" "CAFF\xC3\x88\xE2\x80\x9D;"
       "N\xBA 2\n",
       {"PERCHÈ… COSÌ… “CAFFÈ”;Nº 2"}},
      // "«FRANÇ»": AB stray, C7 BB (U+01FB) after "N"; "FRANÇ…": C7 85 (U+01C5) after "N".
      {"CedillaCapitalBeforeSigns", "\xAB" "FRAN\xC7\xBB FRAN\xC7\x85\n", {"«FRANÇ» FRANÇ…"}},
      {"CedillaCapitalBeforeSignsInUtf8",
       "\xC2\xAB" "FRAN\xC3\x87\xC2\xBB FRAN\xC3\x87\xE2\x80\xA6;N\xBA 3\n",
       {"«FRANÇ» FRANÇ…;Nº 3"}},
      // "Æ" (C6) before any sign of 80 to BF makes U+0180 to U+01BF, the Latin Extended-B
      // letters of Vietnamese ("ơ" C6 A1, "ư" C6 B0) and of African orthographies ("Ɔ" C6 86,
      // "Ɗ" C6 8A, "ƙ" C6 99): UTF-8 even in a Windows-1252 file, "LÆ…" read as "Lƅ". As
      // UTF-8, C3 86 E2 80 A6, it reads right.
      {"AeCapitalBeforeASignIsALatinLetter", "L\xC6\x85 \xC6\xA1 \xC6\x99 M\xFC\n",
       {"L\u0185 ơ ƙ Mü"}},
      {"AeCapitalBeforeASignInUtf8", "L\xC3\x86\xE2\x80\xA6 N\xBA 4\n", {"LÆ… Nº 4"}},
      // UTF-8 text with a pasted byte: a Greek letter glued to a letter or a digit, four bytes
      // and the replacement character after a letter stay UTF-8. CE B2 (U+03B2) after "X",
      // CE A9 (U+03A9) after "5", F0 9F 93 88 (U+1F4C8) after "s", EF BF BD (U+FFFD) after "e".
      {"GreekLetterInAFormula", "Y = X\xCE\xB2 + u;N\xBA 5\n", {"Y = Xβ + u;Nº 5"}},
      {"GreekCapitalAfterADigit", "5\xCE\xA9;N\xBA 6\n", {"5Ω;Nº 6"}},
      {"FourBytesAfterALetter", "Ventas\xF0\x9F\x93\x88;N\xBA 7\n", {"Ventas📈;Nº 7"}},
      {"ReplacementCharacterAfterALetter", "Le\xEF\xBF\xBDn;N\xBA 8\n", {"Le\uFFFDn;Nº 8"}},
      // IPA letters glued to an ASCII letter beside a stray byte stay Windows-1252: C9 94
      // (U+0254) after "K" is also "É”", as in "JOSÉ”". C9 9B (U+025B) is "É›".
      {"IpaLettersAfterALetterBesideAStrayByte", "K\xC9\x94k\xC9\x94" "b\xC9\x9Bn;N\xBA 9\n",
       {"KÉ”kÉ”bÉ›n;Nº 9"}},
      // The edges of the Latin letters and signs, right after a letter: U+00A0, U+0300,
      // U+1E00, U+2BFF, U+FB4F and U+FEFF are UTF-8; U+023F, U+0240, U+02FF, U+036F, U+0370,
      // U+1DFF, U+2C00 and U+FB50 Windows-1252.
      {"PairsAtTheEdgesOfTheLatinRanges",
       "a\xC2\xA0 a\xC8\xBF a\xC9\x80 a\xCB\xBF a\xCC\x80 a\xCD\xAF a\xCD\xB0 \xF1\n",
       {"a\u00A0 aÈ¿ aÉ€ aË¿ a\u0300 aÍ¯ aÍ° ñ"}},
      // Each pair right after "a", inside then outside each edge (outside: its two bytes as
      // Windows-1252): U+01BF C6 BF in, U+01C0 C7 80 "Ç€"; U+01CC C7 8C "ÇŒ", U+01CD C7 8D
      // in, U+01DC C7 9C in, U+01DD C7 9D "Ç" and the unassigned 9D; U+0217 C8 97 "È—",
      // U+0218 C8 98 in, U+021B C8 9B in, U+021C C8 9C "Èœ".
      {"PairsAtTheEdgesOfLatinExtendedB",
       "a\xC6\xBF a\xC7\x80 a\xC7\x8C a\xC7\x8D a\xC7\x9C a\xC7\x9D "
       "a\xC8\x97 a\xC8\x98 a\xC8\x9B a\xC8\x9C \xF1\n",
       {"a\u01BF aÇ€ aÇŒ a\u01CD a\u01DC aÇ\u009D aÈ— a\u0218 a\u021B aÈœ ñ"}},
      // The combining marks: U+0304 CC 84 in, U+0305 CC 85 "Ì…", U+030C CC 8C in, U+030D CC 8D
      // "Ì" and the unassigned 8D, U+030F CC 8F in, U+0310 CC 90 "Ì" and 90, U+031B CC 9B in,
      // U+0322 CC A2 "Ì¢", U+0323 CC A3 in, U+0328 CC A8 in, U+0329 CC A9 "Ì©", U+0331 CC B1 in,
      // U+0332 CC B2 "Ì²", U+0345 CD 85 "Í…"; then past the Greek letters: U+03FF CF BF "Ï¿",
      // U+0400 D0 80 "Ð€"; and U+FFFC EF BF BC "ï¿¼", U+FFFD EF BF BD in.
      {"CombiningMarksGreekAndTheReplacementCharacterAtTheirEdges",
       "a\xCC\x84 a\xCC\x85 a\xCC\x8C a\xCC\x8D a\xCC\x8F a\xCC\x90 a\xCC\x9B "
       "a\xCC\xA2 a\xCC\xA3 a\xCC\xA8 a\xCC\xA9 a\xCC\xB1 a\xCC\xB2 a\xCD\x85 "
       "a\xCF\xBF a\xD0\x80 a\xEF\xBF\xBC a\xEF\xBF\xBD \xF1\n",
       {"a\u0304 aÌ… a\u030C aÌ\u008D a\u030F aÌ\u0090 a\u031B "
        "aÌ¢ a\u0323 a\u0328 aÌ© a\u0331 aÌ² aÍ… "
        "aÏ¿ aÐ€ aï¿¼ a\uFFFD ñ"}},
      {"ThreeBytesAtTheEdgesOfTheLatinRanges",
       "a\xE1\xB7\xBF a\xE1\xB8\x80 a\xE2\xAF\xBF a\xE2\xB0\x80 "
       "a\xEF\xAD\x8F a\xEF\xAD\x90 a\xEF\xBB\xBF \xF1\n",
       {"aá·¿ a\u1E00 a\u2BFF aâ°€ a\uFB4F aï\u00AD\u0090 a\uFEFF ñ"}},
      // After a digit only a pair is a chance; after a sign neither. A foreign sequence followed by
      // another is a run of its script's text; followed by a Latin one it stands alone.
      // A Greek letter is a Latin text's sign after a digit too ("5Ω"); a Cyrillic one is not.
      {"PairsAfterADigitAndAfterASign",
       "(\xCE\xB2) 3\xCE\xB2 3\xEC\x9B\x94 (\xD0\x96) 3\xD0\x96 \xF1\n",
       {"(β) 3β 3월 (Ж) 3Ð– ñ"}},
      {"ARunOfAnotherScriptAfterACapital",
       "AB\xCE\x94\xCE\xA3;AB\xCE\x94\xC3\xA9;AB\xD0\x94\xD0\xA3;AB\xD0\x94\xC3\xA9;\xF1\n",
       {"ABΔΣ;ABΔé;ABДУ;ABÐ”é;ñ"}},
      // Of Greek only the letters U+0386 to U+03CE, right after a letter: U+037B CD BB "Í»",
      // U+0385 CE 85 "Î…" and U+03CF CF 8F "Ï" with the unassigned 8F are Windows-1252;
      // U+0386 CE 86 and U+03CE CF 8E UTF-8.
      {"PairsAtTheEdgesOfTheGreekLetters",
       "a\xCD\xBB a\xCE\x85 a\xCE\x86 a\xCF\x8E a\xCF\x8F \xF1\n",
       {"aÍ» aÎ… a\u0386 a\u03CE aÏ\u008F ñ"}},
      // Windows-1252 capitals before a guillemet: "«SÍ»" is AB stray, then CD BB (U+037B, a
      // Greek sign) after "S"; "«MÁS ALLÍ»" has C1 stray. "VEÏ»" CF BB (U+03FB), "VEÏ”" CF 94
      // (U+03D4), "EGOÏ’" CF 92 (U+03D2) after a letter, "«Î…»" CE 85 (U+0385) after a stray
      // byte. As UTF-8 beside a pasted "º" each reads right too.
      {"SpanishCapitalsBeforeAGuillemet",
       "\xABS\xCD\xBB, \xAB" "AQU\xCD\xBB, \xABM\xC1S ALL\xCD\xBB\n",
       {"«SÍ», «AQUÍ», «MÁS ALLÍ»"}},
      {"SpanishCapitalsBeforeAGuillemetInUtf8",
       "\xC2\xABS\xC3\x8D\xC2\xBB, \xC2\xAB" "AQU\xC3\x8D\xC2\xBB, "
       "\xC2\xABM\xC3\x81S ALL\xC3\x8D\xC2\xBB;N\xBA 1\n",
       {"«SÍ», «AQUÍ», «MÁS ALLÍ»;Nº 1"}},
      {"DiaeresisAndCircumflexCapitalsBeforeSigns",
       "\xAB" "VE\xCF\xBB \x93VE\xCF\x94 EGO\xCF\x92 \xAB\xCE\x85\xBB\n",
       {"«VEÏ» “VEÏ” EGOÏ’ «Î…»"}},
      {"DiaeresisAndCircumflexCapitalsBeforeSignsInUtf8",
       "\xC2\xAB" "VE\xC3\x8F\xC2\xBB \xE2\x80\x9CVE\xC3\x8F\xE2\x80\x9D EGO\xC3\x8F\xE2\x80\x99 "
       "\xC2\xAB\xC3\x8E\xE2\x80\xA6\xC2\xBB;N\xBA 2\n",
       {"«VEÏ» “VEÏ” EGOÏ’ «Î…»;Nº 2"}},
      // A small accented letter from "ñ" to "ô" before three signs of Windows-1252 makes a
      // valid four-byte sequence outside the planes text uses: "llegó…”»" F3 85 94 BB is
      // U+C553B, "añ…’»" F1 85 92 BB U+454BB, "però…”»" F2 85 94 BB U+8553B. Read as
      // Windows-1252, after a letter or at the line's start alike.
      {"SmallLettersBeforeAnEllipsisAndNestedQuotes",
       "\xABY entonces lleg\xF3\x85\x94\xBB, \xAB" "El a\xF1\x85\x92\xBB\n"
       "\xF2\x85\x94\xBB \xABper\xF2\x85\x94\xBB\n",
       {"«Y entonces llegó…”», «El añ…’»", "ò…”» «però…”»"}},
      {"SmallLettersBeforeAnEllipsisAndNestedQuotesInUtf8",
       "\xC2\xABY entonces lleg\xC3\xB3\xE2\x80\xA6\xE2\x80\x9D\xC2\xBB, "
       "\xC2\xAB" "El a\xC3\xB1\xE2\x80\xA6\xE2\x80\x99\xC2\xBB;N\xBA 3\n",
       {"«Y entonces llegó…”», «El añ…’»;Nº 3"}},
      // Four bytes beside a stray byte are UTF-8 in the planes of symbols, emoji and
      // ideographs, wherever they stand: U+1D6FD (a mathematical beta) after "X", U+1F600 after
      // "s", U+20BB7 after "o", U+30000 after a blank.
      {"FourByteSymbolsEmojiAndIdeographs",
       "X\xF0\x9D\x9B\xBD Ventas\xF0\x9F\x98\x80 Yoshino\xF0\xA0\xAE\xB7 \xF0\xB0\x80\x80;"
       "N\xBA 4\n",
       {"X\U0001D6FD Ventas\U0001F600 Yoshino\U00020BB7 \U00030000;Nº 4"}},
      // The edges of those planes: U+1D000, U+1FBFF, U+20000, U+2FA1F, U+30000 and U+323AF
      // are UTF-8; U+10000, U+1CFFF, U+1FC00, U+2FA20, U+323B0 and U+10FFFF Windows-1252.
      {"FourBytesAtTheEdgesOfThePlanesOfText",
       "\xF0\x9D\x80\x80 \xF0\x9F\xAF\xBF \xF0\xA0\x80\x80 \xF0\xAF\xA8\x9F "
       "\xF0\xB0\x80\x80 \xF0\xB2\x8E\xAF;\xF0\x90\x80\x80 \xF0\x9C\xBF\xBF "
       "\xF0\x9F\xB0\x80 \xF0\xAF\xA8\xA0 \xF0\xB2\x8E\xB0 \xF4\x8F\xBF\xBF;\xF1\n",
       {"\U0001D000 \U0001FBFF \U00020000 \U0002FA1F \U00030000 \U000323AF;"
        "ð\u0090€€ ðœ¿¿ ðŸ°€ ð¯¨\u00A0 ð²Ž° ô\u008F¿¿;ñ"}},
      // In a file valid as UTF-8 throughout every four-byte character is UTF-8 (U+10330).
      {"FourBytesOfAnOldScriptInUtf8", "\xF0\x90\x8C\xB0 Le\xC3\xB3n\n", {"\U00010330 León"}},
      // A foreign pair is a script's run only beside text: before an emoji, Cyrillic "Ж" (D0 96)
      // after "a" stays UTF-8; before the four-byte look-alike "ó…”»" it is "Ð–".
      {"ForeignPairBeforeFourBytes", "a\xD0\x96\xF0\x9F\x98\x80 a\xD0\x96\xF3\x85\x94\xBB;\xF1\n",
       {"aЖ\U0001F600 aÐ–ó…”»;ñ"}},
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

// A UTF-8 file that its end cuts inside its last character is UTF-8: the cut bytes are read as
// Windows-1252, every other sequence as UTF-8. Each file opens with text that the reading of
// each sequence on its own takes for Windows-1252 ("Kɔkɔbɛn": C9 94 after "K"; "Sony株": one
// ideograph, E6 A0 AA, after "y"), so that the whole file shows how it was read.
TEST(TextFiles, AFileCutInsideItsLastCharacterIsUtf8) {
  const std::string head = "K\xC9\x94k\xC9\x94" "b\xC9\x9Bn;Sony\xE6\xA0\xAA\n";
  const std::string utf8Head = "Kɔkɔbɛn;Sony株";
  const std::string mixedHead = "KÉ”kÉ”bÉ›n;Sonyæ\u00A0ª";
  struct Case {
    const char* name;
    std::string tail;
    Lines lines;  // after the head's line
    workfile::TextEncoding encoding;
  };
  const Case cases[] = {
      // "í" (C3 AD) cut after C3, read "Ã".
      {"TwoBytesCutAfterOne", "Almer\xC3", {"AlmerÃ"}, workfile::TextEncoding::kUtf8},
      // "€" (E2 82 AC) cut after E2, "â", or after E2 82, "â‚".
      {"ThreeBytesCutAfterOne", "5 \xE2", {"5 â"}, workfile::TextEncoding::kUtf8},
      {"ThreeBytesCutAfterTwo", "5 \xE2\x82", {"5 â‚"}, workfile::TextEncoding::kUtf8},
      // "📈" (F0 9F 93 88) cut after one, two or three bytes: "ð", "ðŸ", "ðŸ“".
      {"FourBytesCutAfterOne", "Ventas\xF0", {"Ventasð"}, workfile::TextEncoding::kUtf8},
      {"FourBytesCutAfterTwo", "Ventas\xF0\x9F", {"VentasðŸ"}, workfile::TextEncoding::kUtf8},
      {"FourBytesCutAfterThree", "Ventas\xF0\x9F\x93", {"VentasðŸ“"},
       workfile::TextEncoding::kUtf8},
      // A cut sequence that a line end follows was cut before the file's end: a stray byte.
      {"CutBeforeTheLineEnd", "Almer\xC3\n", {"AlmerÃ"}, workfile::TextEncoding::kMixed},
      {"CutBeforeTheLastLine", "Almer\xC3\nx", {"AlmerÃ", "x"}, workfile::TextEncoding::kMixed},
      // Bytes at the end that no character begins with: E0 80 (overlong), ED A0 (a surrogate),
      // F4 90 (past U+10FFFF), F5 and a lone continuation byte.
      {"OverlongAtTheEnd", "5 \xE0\x80", {"5 à€"}, workfile::TextEncoding::kMixed},
      {"SurrogateAtTheEnd", "5 \xED\xA0", {"5 í\u00A0"}, workfile::TextEncoding::kMixed},
      {"PastTheLastCodePointAtTheEnd", "5 \xF4\x90", {"5 ô\u0090"},
       workfile::TextEncoding::kMixed},
      {"NoLeadByteAtTheEnd", "5 \xF5", {"5 õ"}, workfile::TextEncoding::kMixed},
      {"ContinuationByteAtTheEnd", "5 \xA6", {"5 ¦"}, workfile::TextEncoding::kMixed},
  };
  const std::string folder = temporaryFolder("text_files_cut");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name + ".txt";
    writeFile(path, head + c.tail);
    Lines expected{c.encoding == workfile::TextEncoding::kUtf8 ? utf8Head : mixedHead};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    Lines lines;
    EXPECT_EQ(readLines(path, lines), TextFileRead::kRead);
    EXPECT_EQ(lines, expected);
    TextFileReader reader(path, true);
    EXPECT_EQ(reader.encoding(), c.encoding);
    std::string whole = expected[0] + "\n" + expected[1];
    if (c.tail.ends_with('\n')) whole += "\n";
    if (expected.size() > 2) whole += "\n" + expected[2];
    EXPECT_EQ(workfile::decodeTextFile(head + c.tail), whole);
  }
}

// The first pass that decides the encoding sees a sequence cut between two of its reads whole,
// and a stray byte past its first read; the reading of the lines sees the byte before a
// sequence and the sequence after it across two reads.
TEST(TextFiles, EncodingDecisionAcrossTheReadingBuffer) {
  const std::string folder = temporaryFolder("text_files_encoding_buffer");
  const auto firstLine = [](const std::string& path) {
    TextFileReader reader(path, true);
    std::string line;
    EXPECT_TRUE(reader.nextLine(line));
    return line;
  };
  for (std::size_t lead = 65532; lead <= 65536; ++lead) {
    // "€" cut at the buffer's end, then a Greek letter right after a letter: a file valid as
    // UTF-8 throughout, so every sequence is UTF-8, only when the cut sequence is seen whole.
    std::string bytes(lead, 'x');
    bytes += "\xE2\x82\xAC\xC3\xB1 a\xCE\xB2\n";
    writeFile(folder + "/cut.txt", bytes);
    TextFileReader reader(folder + "/cut.txt", true);
    EXPECT_EQ(reader.encoding(), workfile::TextEncoding::kUtf8) << lead;
    EXPECT_EQ(firstLine(folder + "/cut.txt"), std::string(lead, 'x') + "€ñ aβ") << lead;
  }
  for (std::size_t size = 65534; size <= 65540; ++size) {
    // A file that its end cuts inside "📈" (F0 9F 93 of F0 9F 93 88), the cut on either side of
    // the first read's end or across it: UTF-8, so the ideograph after "y" is UTF-8 too.
    const std::string tail = "Sony\xE6\xA0\xAA\xF0\x9F\x93";
    writeFile(folder + "/end.txt", std::string(size - tail.size(), 'x') + tail);
    TextFileReader reader(folder + "/end.txt", true);
    EXPECT_EQ(reader.encoding(), workfile::TextEncoding::kUtf8) << size;
    EXPECT_EQ(firstLine(folder + "/end.txt"), std::string(size - tail.size(), 'x') + "Sony株ðŸ“")
        << size;
  }
  struct Case {
    const char* name;
    std::string head;  // ends on the reading buffer's last byte, or near it
    std::string tail;
    std::string text;
  };
  const Case cases[] = {
      // The byte before a sequence in one read, the sequence in the next.
      {"CapitalBeforeAPair", "B", "\xDA\x94 \xC3\xA1 \xF1", "BÚ” á ñ"},
      {"LetterBeforeAPair", "Spa", "\xDF\x85 mit Z\xF6llen", "Spaß… mit Zöllen"},
      {"StrayByteBeforeAPair", "\xAB", "\xC9\xBB;Z\xF6lle", "«É»;Zölle"},
      {"DigitBeforeAPair", "3", "\xD7\x80 St\xFC" "ck", "3×€ Stück"},
      // A sequence at the end of one read, the one after it at the start of the next.
      {"RunOfIdeographs", "Sony\xE6\xA0\xAA", "\xE5\xBC\x8F\xE4\xBC\x9A\xE7\xA4\xBE;N\xBA",
       "Sony株式会社;Nº"},
      {"RunOfIdeographsCutInside", "Sony\xE6\xA0\xAA\xE5", "\xBC\x8F\xE4\xBC\x9A;N\xBA",
       "Sony株式会;Nº"},
      {"ChancePairBeforeAStrayByte", "JOS\xC9\x85", "\xBB;M\xFCller", "JOSÉ…»;Müller"},
  };
  for (const Case& c : cases) {
    // The head's last byte at the end of the first read, and one or two bytes either side.
    for (std::size_t end = 65534; end <= 65538; ++end) {
      const std::string filler(end - c.head.size(), 'x');
      writeFile(folder + "/" + c.name + ".txt", filler + c.head + c.tail + "\n");
      EXPECT_EQ(firstLine(folder + "/" + c.name + ".txt"), filler + c.text) << c.name << end;
    }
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
      // Only "/" separates: a backslash is a character of the file's name.
      {"C:\\a-b\\x", false, ""},
      {"/home/ab/Q1.2024\\datos", true, "/home/ab/Q1.2024\\datos"},
      {"/home/a.b/sin\\punto", true, "/home/a.b/sin\\punto.TXT"},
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

  std::string refusal;
  EXPECT_EQ(writeTextFileSafely(folder + "/no/such/folder.txt", "x", &refusal),
            TextFileWrite::kNoFolder);
  EXPECT_EQ(refusal, "La carpeta no existe: " + folder + "/no");
  EXPECT_EQ(writeTextFileSafely(path + "/below_a_file.txt", "x", &refusal),
            TextFileWrite::kNoFolder);
  EXPECT_EQ(refusal, "Una parte de la ruta no es una carpeta: " + path + "/below_a_file.txt");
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
