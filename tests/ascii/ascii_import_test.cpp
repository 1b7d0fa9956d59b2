// The import rules: cutting records into cells and fields, the role of each cell, the value
// rule, the series count, and where new series go.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/ascii/ascii_import.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

// Variable-format options with a comma separator and no delimiter unless the caller gives others.
AsciiTransferOptions variable(char separator = ',', char delimiter = 0) {
  AsciiTransferOptions options;
  options.variableFormat = 1;
  options.separator = separator;
  options.delimiter = delimiter;
  return options;
}

// NaN marks an expected missing value. expectColumn tests for it with isnan, because NaN never
// equals itself.
constexpr double kMissing = NAN;

// Values of series j over observations first.., NaN for a missing one.
std::vector<double> column(const AsciiWork& w, int j, int first, int count) {
  std::vector<double> values;
  for (int t = first; t < first + count; ++t)
    values.push_back(w.store.presence[t][j] == 1 ? w.store.values[t][j] : kMissing);
  return values;
}

// Checks expected.size() observations of series j starting at first, reporting one failure per
// row.
void expectColumn(const AsciiWork& w, int j, int first, const std::vector<double>& expected) {
  const auto got = column(w, j, first, static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << "series " << j << " row " << i;
    } else {
      EXPECT_EQ(got[i], expected[i]) << "series " << j << " row " << i;
    }
  }
}

struct ValueCase {
  const char* name;
  const char* cell;
  bool present;
  double value;
};

class CellValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CellValue, FollowsTheValueRule) {
  // Starts at -1, so the test can see whether the value was written.
  double value = -1;
  EXPECT_EQ(readCellValue(GetParam().cell, value), GetParam().present);
  // The value of a refused cell is not checked.
  if (GetParam().present) {
    EXPECT_EQ(value, GetParam().value);
  }
}

// A cell gives a value only when it starts with a number after blanks. "12abc" gives 12, and ".5"
// and "+3" are read. Blanks, dashes, letters, a quoted number, "+-5", inf, nan and a number beyond
// a double give no value.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellValue,
    ::testing::Values(ValueCase{"Empty", "", false, 0}, ValueCase{"Blanks", "   ", false, 0},
                      ValueCase{"OneDash", "-", false, 0}, ValueCase{"TwoDashes", "--", false, 0},
                      ValueCase{"Letters", "abc", false, 0}, ValueCase{"Infinity", "inf", false, 0},
                      ValueCase{"NotANumber", "nan", false, 0},
                      ValueCase{"QuotedNumber", "\"1.5\"", false, 0},
                      ValueCase{"Plain", "1.5", true, 1.5}, ValueCase{"Padded", "  -2.25  ", true, -2.25},
                      ValueCase{"PlusSign", "+3", true, 3},
                      ValueCase{"PlusMinus", "+-5", false, 0}, ValueCase{"LeadingPoint", ".5", true, 0.5},
                      ValueCase{"Exponent", "1.5E3", true, 1500},
                      ValueCase{"NumberThenText", "12abc", true, 12},
                      ValueCase{"TooLarge", "1e999", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadingCase {
  const char* name;
  const char* cell;
  CellReading reading;
  double value;
};

class CellReadingKind : public ::testing::TestWithParam<ReadingCase> {};

// Out of range takes precedence over trailing text ("1e400abc"). "12345678912e300" is out of range
// because of its digits, not its exponent. "0.0001e-321" is 1e-325, below the smallest subnormal,
// and reads as 0. A second point, a bare e or a following % leave the number read before them,
// classed as kTrailing.
TEST_P(CellReadingKind, SaysHowACellWasRead) {
  double value = -1;
  EXPECT_EQ(readCell(GetParam().cell, value), GetParam().reading);
  // The value must match exactly for missing, text and out-of-range cells too, where it is 0.
  EXPECT_EQ(value, GetParam().value);
  // signbit is true for −0 as well, so "-1e-400" must read as +0.
  EXPECT_FALSE(std::signbit(value)) << "a value that is no number, or none, is +0";
}

// Below the smallest double a number reads as the nearest double: 0, or the smallest
// subnormal (4.9406564584124654e-324) when it is nearer.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellReadingKind,
    ::testing::Values(
        ReadingCase{"Empty", "", CellReading::kMissing, 0},
        ReadingCase{"Dashes", " -- ", CellReading::kMissing, 0},
        ReadingCase{"Whole", " 2.5 ", CellReading::kNumber, 2.5},
        ReadingCase{"Letters", "acme", CellReading::kText, 0},
        ReadingCase{"PlusMinus", "+-5", CellReading::kText, 0},
        ReadingCase{"MinusPlus", "-+5", CellReading::kText, 0},
        ReadingCase{"TwoPluses", "++5", CellReading::kText, 0},
        ReadingCase{"RMissing", "NA", CellReading::kText, 0},
        ReadingCase{"LonePoint", ".", CellReading::kText, 0},
        ReadingCase{"Quoted", "\"1.5\"", CellReading::kText, 0},
        ReadingCase{"Infinity", "inf", CellReading::kText, 0},
        ReadingCase{"TooLarge", "1e400", CellReading::kOutOfRange, 0},
        ReadingCase{"TooLargeNegative", "-1e400", CellReading::kOutOfRange, 0},
        ReadingCase{"TooLargeByItsDigits", "12345678912e300", CellReading::kOutOfRange, 0},
        ReadingCase{"HugeExponent", "1e99999999999999999999", CellReading::kOutOfRange, 0},
        ReadingCase{"TooLargeThenText", "1e400abc", CellReading::kOutOfRange, 0},
        ReadingCase{"TooSmall", "1e-400", CellReading::kNumber, 0},
        ReadingCase{"TooSmallNegative", "-1e-400", CellReading::kNumber, 0},
        ReadingCase{"TooSmallByItsPoint", "0.0001e-321", CellReading::kNumber, 0},
        ReadingCase{"TinyExponent", "1e-99999999999999999999", CellReading::kNumber, 0},
        ReadingCase{"NearestSubnormal", "3e-324", CellReading::kNumber, 4.9406564584124654e-324},
        ReadingCase{"TextAfter", "12abc", CellReading::kTrailing, 12},
        ReadingCase{"SecondPoint", "1.234.5", CellReading::kTrailing, 1.234},
        ReadingCase{"BareExponent", "7e", CellReading::kTrailing, 7},
        ReadingCase{"Percent", "3 %", CellReading::kTrailing, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsciiImport, CutsRecordsAtTheSeparator) {
  AsciiWork w(20);
  // The last record has no final newline and is still read. Series are named VAR01, VAR02 and so
  // on, by column.
  importAsciiText(w.work, variable(), {}, "1,,3\n4,5,\n7,8,9", false, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 3);
  EXPECT_EQ(w.name(0), "VAR01");
  EXPECT_EQ(w.name(2), "VAR03");
  // Series 0 gets 1, 4 and 7, and nothing after the third record.
  expectColumn(w, 0, 0, {1, 4, 7, kMissing});
  expectColumn(w, 1, 0, {kMissing, 5, 8});
  // "4,5," has no empty trailing cell: the third cell keeps what it held.
  expectColumn(w, 2, 0, {3, kMissing, 9});
  // The empty first cell of series 1 makes observation 1 its first. Series 0 ends at observation
  // 2.
  EXPECT_EQ(w.store.firstObservation[1], 1);
  EXPECT_EQ(w.store.lastObservation[0], 2);
}

TEST(AsciiImport, CodeRecordNamesTheSeriesAndTabsSeparate) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable('\t');
  options.firstRecordCodes = 1;
  // The empty line and the line of blanks add no observation, so 3 and 4 follow 1 and 2 directly.
  importAsciiText(w.work, options, {}, "  Renta \tconsumo\n\n1\t2\n   \n3\t4\n", false, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 2);
  EXPECT_EQ(w.name(0), "RENTA") << "codes are stored in the name rule's form";
  EXPECT_EQ(w.name(1), "CONSUMO");
  // The stored name is padded with blanks to 12 characters.
  EXPECT_EQ(std::string(w.store.seriesNames[1]), "CONSUMO     ");
  expectColumn(w, 0, 0, {1, 3, kMissing});
  expectColumn(w, 1, 0, {2, 4});
}

// An import that rewrites the series the last regression read changes its data unless it
// brings back the very values read; one that only adds a series leaves them alone.
TEST(AsciiImport, ReplacingARegressionsSeriesIsAChangeToItsDataUnlessTheValuesAreTheSame) {
  const std::string read = "X,Y\n1,2.5\n2,2.75\n4,5.5\n3,3.75\n6,8.25\n5,6\n";
  // After the same first import and regression, three imports follow. One brings back the values
  // read, one changes Y's fifth value from 8.25 to 8.5, and one adds Z without replacing.
  const struct {
    const char* name;
    std::string text;
    bool replace;
    bool refused;
  } cases[] = {
      {"the same values", read, true, false},
      {"one value changed", "X,Y\n1,2.5\n2,2.75\n4,5.5\n3,3.75\n6,8.5\n5,6\n", true, true},
      {"a series added", "Z\n7\n8\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AsciiWork w(6);
    AsciiTransferOptions options = variable();
    options.firstRecordCodes = 1;
    // A replacing import of the read text, then the regression over observations 0..5, both before
    // the import under test.
    importAsciiText(w.work, options, {}, read, true, 0, 5);
    runStatements(w.work, kNoWindow, 0, "MC Y 1 X", 0, 5);
    ASSERT_EQ(w.work.statementState.statementRunFailed, 0);
    importAsciiText(w.work, options, {}, c.text, c.replace, 0, 5);
    // Cleared so that only the rerun's messages count.
    w.platform.messages.clear();
    runStatements(w.work, kNoWindow, 0, "CR Y 1", 0, 5);
    EXPECT_EQ(w.work.statementState.statementRunFailed != 0, c.refused);
    // An ASSERT, so back() is never read from an empty list.
    ASSERT_EQ(w.platform.messages.empty(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(w.platform.messages.back().text,
                "Los datos de la última regresión han cambiado. Repita la regresión");
    }
  }
}

TEST(AsciiImport, BlankCodeEndsTheCodeRecordAndItsDataAreToldLeftOut) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable();
  options.firstRecordCodes = 1;
  const AsciiImportResult result =
      importAsciiText(w.work, options, {}, "A,B,,D\n1,2,3,4\n5,6,,\n", false, 0, 19);
  // The blank third code ends the code record, so D is never named and only A and B are made.
  EXPECT_EQ(w.store.seriesCount, 2);
  EXPECT_EQ(w.name(0), "A");
  EXPECT_EQ(w.name(1), "B");
  // The 3 and 4 of the first data record fall under no series. The empty cells of the second
  // record in those places are not counted.
  EXPECT_EQ(result.valuesLeftOut, 2) << "3 and 4 have no series";
  expectColumn(w, 2, 0, {kMissing, kMissing});  // nothing is stored out of sight
  expectColumn(w, 3, 0, {kMissing, kMissing});
}

TEST(AsciiImport, AppendsAfterTheSeriesWithLabelsInTheFirstField) {
  AsciiWork w(20);
  for (int j = 0; j < 5; ++j) w.addSeries("S" + std::to_string(j), {1, 2});
  AsciiTransferOptions options = variable();
  options.labelsField = 1;
  // The label takes the first cell, and the three values go to new series after the five kept
  // ones.
  importAsciiText(w.work, options, {}, "uno,1,2,3\ndos,4,5,6\n", false, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 8);
  EXPECT_EQ(w.name(4), "S4");
  // New series are numbered by their place in the store, so the sixth series is VAR06.
  EXPECT_EQ(w.name(5), "VAR06");
  EXPECT_EQ(w.name(7), "VAR08");
  expectColumn(w, 7, 0, {3, 6});
  expectColumn(w, 0, 0, {1, 2});
  // Labels are padded to 12 characters.
  EXPECT_EQ(w.label(1), "dos         ");
}

TEST(AsciiImport, ReplaceClearsEverySeriesFirst) {
  AsciiWork w(20);
  for (int j = 0; j < 3; ++j) w.addSeries("OLD" + std::to_string(j), {9, 9, 9});
  // true replaces: all three old series are cleared before VAR01 is made.
  importAsciiText(w.work, variable(), {}, "1\n2\n", true, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 1);
  EXPECT_EQ(w.name(0), "VAR01");
  // The slot the old series held is left empty, both its name and its values.
  EXPECT_EQ(w.name(1), "");
  expectColumn(w, 1, 0, {kMissing, kMissing, kMissing});
}

TEST(AsciiImport, CellsBeyondTheFreeSlotsAreIgnored) {
  AsciiWork w(20);
  // 97 kept series leave room for two more.
  for (int j = 0; j < 97; ++j) w.addSeries("S" + std::to_string(j), {1});
  importAsciiText(w.work, variable(), {}, "1,2,3,4,5\n", false, 0, 19);
  // Only the first two cells, 1 and 2, become series 97 and 98. The cells 3, 4 and 5 are ignored.
  EXPECT_EQ(w.store.seriesCount, 99) << "the last column stays free";
  expectColumn(w, 98, 0, {2});
  expectColumn(w, 99, 0, {kMissing});
}

TEST(AsciiImport, FillsTheSampleOnly) {
  AsciiWork w(40);
  std::string text;
  // Fifteen records holding 1 to 15.
  for (int k = 1; k <= 15; ++k) text += std::to_string(k) + "\n";
  // The sample 10..19 takes records 1 to 10. Records 11 to 15 are not stored.
  importAsciiText(w.work, variable(), {}, text, false, 10, 19);
  // Observation 9, before the sample, stays missing.
  expectColumn(w, 0, 9, {kMissing, 1, 2});
  expectColumn(w, 0, 19, {10, kMissing});
  // The bounds follow the sample.
  EXPECT_EQ(w.store.firstObservation[0], 10);
  EXPECT_EQ(w.store.lastObservation[0], 19);
}

TEST(AsciiImport, DecimalCommaTurnsTheCommaOfNumbersIntoAPoint) {
  AsciiWork w(20);
  // The separator is ';' so that a comma can serve as the decimal mark.
  AsciiTransferOptions options = variable(';');
  options.labelsField = 1;
  options.decimalComma = 1;
  // "1,5" reads as 1.5 and "-0,25" as -0.25.
  importAsciiText(w.work, options, {}, "a,b;1,5;-0,25\n", false, 0, 19);
  EXPECT_EQ(w.label(0), "a,b         ") << "a label is no number: its comma stays";
  expectColumn(w, 0, 0, {1.5});
  expectColumn(w, 1, 0, {-0.25});
}

TEST(AsciiImport, OnlyLabelsDelimited) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable(',', '"');
  options.labelsField = 1;
  // Only the label cell is read between delimiters, and its blanks inside them are dropped.
  importAsciiText(w.work, options, {}, "\"        Q1 \",1.5,\"2\"\nQ2,3,4\n", false, 0, 19);
  EXPECT_EQ(w.label(0), "Q1          ");
  EXPECT_EQ(w.label(1), "Q2          ") << "a label without delimiters keeps its first letter";
  expectColumn(w, 0, 0, {1.5, 3});
  expectColumn(w, 1, 0, {kMissing, 4});  // series cells keep their delimiters
}

TEST(AsciiImport, DelimitedCells) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable(',', '\'');
  options.onlyLabelsDelimited = 0;
  // Outside the delimiters everything is ignored; a cell still open at the end is dropped;
  // two adjacent delimiters open a cell whose text starts with the second one.
  importAsciiText(w.work, options, {}, " '1.5' ; '2' '7\n'', '8'\n", false, 0, 19);
  // Both series come from the two delimited cells of the first record. The second record gives
  // neither series a value.
  EXPECT_EQ(w.store.seriesCount, 2);
  expectColumn(w, 0, 0, {1.5, kMissing});
  expectColumn(w, 1, 0, {2, kMissing});
}

TEST(AsciiImport, PanelRecordsSkipPeriodAndIndividualBeforeTheLabel) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable();
  // With labelsField 2 and panelFields, the period 1990 and the individual 3 are skipped, and
  // Madrid is the label.
  options.labelsField = 2;
  options.panelFields = 1;
  importAsciiText(w.work, options, {}, "1990,3,Madrid,10,20\n", false, 0, 19);
  // Only 10 and 20 become series.
  EXPECT_EQ(w.store.seriesCount, 2);
  EXPECT_EQ(w.label(0), "Madrid      ");
  expectColumn(w, 0, 0, {10});
  expectColumn(w, 1, 0, {20});
}

TEST(AsciiImport, LabelsAreCutToTwelveCharactersNotBytes) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable();
  options.labelsField = 1;
  // "Año largo 12345" has 15 characters and is cut to 12.
  importAsciiText(w.work, options, {}, "Año largo 12345,1\nñandú,2\n", false, 0, 19);
  EXPECT_EQ(w.label(0), "Año largo 12") << "12 characters, whatever their bytes";
  EXPECT_EQ(w.label(1), "ñandú       ") << "padded to 12 characters, not 12 bytes";
}

TEST(AsciiImport, BinaryBytesReadAsMissingCells) {
  AsciiWork w(20);
  // The length argument keeps the embedded zero bytes, where a plain C-string constructor would
  // stop, so the text holds three cells.
  const std::string bytes("\x01\x02\xff\x00\xfe,\x7f\x00,5", 10);
  const AsciiImportResult result = importAsciiText(w.work, variable(), {}, bytes, false, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 3);
  expectColumn(w, 0, 0, {kMissing});
  expectColumn(w, 1, 0, {kMissing});
  expectColumn(w, 2, 0, {5});
  // The two cells of non-text bytes count as text cells and are missing in the store. Only "5"
  // gives a value.
  EXPECT_EQ(result.textCells.count, 2);
}

TEST(AsciiImport, EmptyTextAddsNothing) {
  AsciiWork w(20);
  w.addSeries("A", {1});
  // Blank lines only: no series is made and the kept series is untouched.
  importAsciiText(w.work, variable(), {}, "\n  \n", false, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 1);
  expectColumn(w, 0, 0, {1});
}

using Outcome = AsciiImportResult::Outcome;

// Turns a brace list into a vector, so tests can pass a table inline or hold it in an auto
// variable.
std::vector<FixedFieldRecord> fields(std::initializer_list<FixedFieldRecord> list) { return list; }

TEST(AsciiImport, CodesTakeTheNameRulesStoredForm) {
  struct Case {
    const char* name;
    std::string text;
    Outcome outcome;
    std::string code;  // the refused code, or the first stored name
  };
  // Codes are made uppercase and cut to 8 characters before the name rule. A caret or a leading
  // underscore passes. An inner underscore, an accent, a leading digit, a dash or a function name
  // is refused, and the refused code is reported as read. A code equal, apart from case, to
  // another code, a kept series, a matrix or a scalar is refused as well.
  const Case cases[] = {
      {"MixedCase", "Pg,x1\n1,2\n", Outcome::kImported, "PG"},
      {"Caret", "X^2\n1\n", Outcome::kImported, "X^2"},
      {"LeadingUnderscore", "_Z\n1\n", Outcome::kImported, "_Z"},
      {"InnerUnderscore", "Pg,cpi_u\n1,2\n", Outcome::kInvalidCode, "cpi_u"},
      {"Accent", "Año\n1\n", Outcome::kInvalidCode, "Año"},
      {"NineLettersAreCut", "consumido\n1\n", Outcome::kImported, "CONSUMID"},
      {"CutAtABlank", "ABCDEFG HIJ\n1\n", Outcome::kImported, "ABCDEFG"},
      {"LongWithBlank", "ABCDEFGH     X\n1\n", Outcome::kImported, "ABCDEFGH"},
      {"CutThenTheNameRule", "Año de nacimiento\n1\n", Outcome::kInvalidCode, "Año de nacimiento"},
      {"Digit", "1X\n1\n", Outcome::kInvalidCode, "1X"},
      {"FunctionName", "y,log\n1,2\n", Outcome::kInvalidCode, "log"},
      {"MatrixFunction", "Det\n1\n", Outcome::kInvalidCode, "Det"},
      {"Dash", "a-b\n1\n", Outcome::kInvalidCode, "a-b"},
      {"RepeatedByCase", "gdp,GDP\n1,2\n", Outcome::kRepeatedCode, "GDP"},
      {"KeptSeries", "NEW,old\n1,2\n", Outcome::kRepeatedCode, "old"},
      {"Matrix", "mat1\n1\n", Outcome::kMatrixCode, "mat1"},
      {"Scalar", "esc1\n1\n", Outcome::kScalarCode, "esc1"},
  };
  for (const Case& c : cases) {
    AsciiWork w(20);
    w.addSeries("OLD", {7, 8});
    // One matrix and one scalar, stored in uppercase and padded to 12 characters. The lowercase
    // codes mat1 and esc1 collide with them.
    w.work.matrixTable.count = 1;
    std::snprintf(w.work.matrixTable.entries[0].name, sizeof w.work.matrixTable.entries[0].name,
                  "%-12s", "MAT1");
    w.work.scalarCount = 1;
    std::snprintf(w.work.scalarTable.entries[0].name, sizeof w.work.scalarTable.entries[0].name,
                  "%-12s", "ESC1");
    AsciiTransferOptions options = variable();
    options.firstRecordCodes = 1;
    const AsciiImportResult result = importAsciiText(w.work, options, {}, c.text, false, 0, 19);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    // An accepted code becomes the second series, after OLD.
    if (c.outcome == Outcome::kImported) {
      EXPECT_EQ(w.name(1), c.code) << c.name;
      // Names are stored blank-filled to 12 bytes.
      EXPECT_EQ(std::strlen(w.store.seriesNames[1]), 12u) << c.name << ": blank-filled";
      continue;
    }
    // The refused code is reported as written, in its own case.
    EXPECT_EQ(result.code, c.code) << c.name;
    EXPECT_EQ(w.store.seriesCount, 1) << c.name << ": the work is as it was";
    EXPECT_EQ(w.name(1), "") << c.name;
    expectColumn(w, 1, 0, {kMissing});
  }
}

TEST(AsciiImport, RefusedCodesOfTheFixedTableChangeNothing) {
  AsciiWork w(20);
  w.addSeries("OLD", {7, 8});
  // "ok" passes the name rule and "cpi_u" breaks it.
  const std::vector<FixedFieldRecord> table = {{"ok", 'N', 1, 3, 0}, {"cpi_u", 'N', 4, 3, 0}};
  // A replacing import whose second code is refused. The refusal comes first, so OLD survives.
  const AsciiImportResult result =
      importAsciiText(w.work, AsciiTransferOptions{}, table, "  1  2\n", true, 0, 19);
  EXPECT_EQ(result.outcome, Outcome::kInvalidCode);
  EXPECT_EQ(result.code, "cpi_u");
  EXPECT_EQ(w.name(0), "OLD") << "a replacing import refused before it clears anything";
  expectColumn(w, 0, 0, {7, 8});
}

TEST(AsciiImport, TextWithoutDataChangesNothing) {
  struct Case {
    const char* name;
    bool variableFormat;
    bool codes;
    std::string text;
  };
  // No case holds a number to store. Each has only blank lines, only codes, a blank first code (so
  // no series is named), cells that read as missing or as text, or numbers beyond a double.
  const Case cases[] = {
      {"Empty", true, false, ""},
      {"BlankLines", true, false, "\n   \n\n"},
      {"CodesOnly", true, true, "A,B\n  \n"},
      {"FirstCodeBlank", true, true, ",A\n1,2\n"},
      {"FixedEmpty", false, false, "  \n"},
      {"OnlyMissingCells", true, true, "A,B\n-,\n  ,--\n"},
      {"OnlyText", true, false, "abc,NA\nx,.\n"},
      {"OnlyNumbersBeyondADouble", true, false, "1e400,-1e999\n"},
      {"FixedOnlyText", false, false, "abc\n - \n"},
  };
  for (const Case& c : cases) {
    AsciiWork w(20);
    // A kept series and label let the test see that the replacing import cleared nothing.
    w.addSeries("KEEP", {5, 6});
    w.setLabel(0, "uno");
    AsciiTransferOptions options = variable();
    options.variableFormat = c.variableFormat ? 1 : 0;
    options.firstRecordCodes = c.codes ? 1 : 0;
    // The table is used only by the fixed-format cases.
    const auto table = fields({{"X", 'N', 1, 3, 0}});
    // The outcome is kNoData even though true asks for replacement.
    EXPECT_EQ(importAsciiText(w.work, options, table, c.text, true, 0, 19).outcome,
              Outcome::kNoData)
        << c.name;
    EXPECT_EQ(w.store.seriesCount, 1) << c.name;
    EXPECT_EQ(w.name(0), "KEEP") << c.name;
    expectColumn(w, 0, 0, {5, 6});
    EXPECT_EQ(w.label(0), "uno         ") << c.name;
  }
}

TEST(AsciiImport, WhatDoesNotFitIsCountedNotDropped) {
  struct Case {
    const char* name;
    int keptSeries;
    int cells;  // series cells per record
    int records;
    int last;  // the sample's last observation
    bool labels;
    int expectedCount;
    int seriesLeftOut;
    int recordsLeftOut;
  };
  // Worked through the cases: 101 cells and an empty store fit 99 series, leaving 2 out. With 99
  // kept, all 3 are out. With 97 kept, 2 fit and 3 are out. 30 records over observations 0..19
  // leave 10 out, and 4001 records over 0..3999 leave 1 out.
  const Case cases[] = {
      {"HundredAndOneSeries", 0, 101, 2, 19, false, 99, 2, 0},
      {"LabelsTakeNoSeriesColumn", 0, 101, 2, 19, true, 99, 2, 0},
      {"AppendIntoFullStore", 99, 3, 2, 19, false, 99, 3, 0},
      {"AppendPastTheFreeColumns", 97, 5, 2, 19, false, 99, 3, 0},
      {"RecordsAfterTheSample", 0, 2, 30, 19, false, 2, 0, 10},
      {"RecordsAfterTheRange", 0, 1, 4001, 3999, false, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // The work's observation count is one more than the sample's last index.
    AsciiWork w(c.last + 1);
    for (int j = 0; j < c.keptSeries; ++j) w.addSeries("S" + std::to_string(j), {1});
    AsciiTransferOptions options = variable();
    options.labelsField = c.labels ? 1 : 0;
    std::string text;
    for (int k = 0; k < c.records; ++k) {
      // Label cells read "L0", "L1" and so on, placed before the series cells.
      if (c.labels) text += "L" + std::to_string(k) + ",";
      // Cells hold f + k, so each record's values differ.
      for (int f = 0; f < c.cells; ++f) text += (f > 0 ? "," : "") + std::to_string(f + k);
      text += "\n";
    }
    const AsciiImportResult result = importAsciiText(w.work, options, {}, text, false, 0, c.last);
    EXPECT_EQ(result.outcome, Outcome::kImported) << c.name;
    EXPECT_EQ(w.store.seriesCount, c.expectedCount) << c.name;
    EXPECT_EQ(result.seriesLeftOut, c.seriesLeftOut) << c.name;
    EXPECT_EQ(result.recordsLeftOut, c.recordsLeftOut) << c.name;
    // Series and records that do not fit are counted as such, not as values left out.
    EXPECT_EQ(result.valuesLeftOut, 0) << c.name;
  }
}

TEST(AsciiImport, LabelFieldSetsTheObservationLabelsFlag) {
  for (const bool variableFormat : {true, false}) {
    AsciiWork w(20);
    // The flag starts at 0, so any setting of it comes from the import.
    ASSERT_EQ(w.work.settings.observationLabelsFlag, 0);
    AsciiTransferOptions options = variable();
    options.variableFormat = variableFormat ? 1 : 0;
    options.labelsField = 1;
    const auto table = fields({{"DENO", 'A', 1, 4, 0}, {"X", 'N', 5, 4, 0}});
    // In both formats the label is " Q1 " and the value 1.5. The fixed table reads the label from
    // columns 1 to 4.
    importAsciiText(w.work, options, table, variableFormat ? " Q1 ,1.5\n" : " Q1  1.5\n", true, 0,
                    19);
    EXPECT_EQ(w.work.settings.observationLabelsFlag, 1) << variableFormat;
    // The blanks around the label are dropped.
    EXPECT_EQ(w.label(0), "Q1          ") << variableFormat;
  }
}

TEST(AsciiImport, FreeFormatReadsARunOfBlanksAsOneSeparator) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable(' ');
  options.firstRecordCodes = 1;
  // Leading blanks, a mix of blanks and a tab between cells, and trailing blanks each count as at
  // most one separator. "-" is a missing cell.
  importAsciiText(w.work, options, {}, "   A     B\tC  \n  1   2 \t 3\n4 - 6   \n", true, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 3);
  EXPECT_EQ(w.name(2), "C");
  expectColumn(w, 0, 0, {1, 4});
  expectColumn(w, 1, 0, {2, kMissing});
  expectColumn(w, 2, 0, {3, 6});
}

TEST(AsciiImport, DelimitedLabelsMayHoldTheSeparator) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable(',', '"');
  options.labelsField = 1;
  // A separator inside the delimiters is part of the label, and the blanks at its edges are
  // dropped.
  importAsciiText(w.work, options, {}, "\"  Madrid, ES \",1,2\n\"a,b,c\",3,4\n", true, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 2);
  EXPECT_EQ(w.label(0), "Madrid, ES  ");
  EXPECT_EQ(w.label(1), "a,b,c       ");
  expectColumn(w, 0, 0, {1, 3});
  expectColumn(w, 1, 0, {2, 4});
}

TEST(AsciiImport, FixedFormatSkipsTheExportsHeaderLine) {
  AsciiWork w(20);
  AsciiTransferOptions options;
  options.firstRecordCodes = 1;
  // With firstRecordCodes set in fixed format, the line "X" is skipped as the header an export
  // writes. The name comes from the table.
  importAsciiText(w.work, options, fields({{"X", 'N', 1, 3, 0}}), "X\n1.5\n2.5\n", true, 0, 19);
  EXPECT_EQ(w.name(0), "X");
  expectColumn(w, 0, 0, {1.5, 2.5, kMissing});
}

TEST(AsciiImport, FixedFieldsByColumn) {
  AsciiWork w(20);
  AsciiTransferOptions options;  // fixed format
  const auto table = fields({{"DENO", 'A', 1, 4, 0}, {"X", 'N', 5, 6, 0}, {"Y", 'N', 11, 6, 0}});
  // The second record does not reach Y; the third reaches only the label.
  importAsciiText(w.work, options, table, "Q1   1.5  -2.5  \nQ2   3,0 x\nQ3  \n", false, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 2);
  EXPECT_EQ(w.name(0), "X");
  EXPECT_EQ(w.name(1), "Y");
  EXPECT_EQ(w.label(0), "Q1          ");
  EXPECT_EQ(w.label(2), "Q3          ");
  // The X field of the second record, " 3,0 x", reads as 3 because no decimal comma is set. The
  // third record's X is missing.
  expectColumn(w, 0, 0, {1.5, 3, kMissing});
  // Y is read only in the first record.
  expectColumn(w, 1, 0, {-2.5, kMissing});
}

TEST(AsciiImport, CellsNotReadWholeAreCountedWithTheirFirstPlace) {
  AsciiWork w(20);
  // Period labels for observations 1 and 2 give the reports a place to name.
  std::snprintf(w.store.periodLabels[1], kPeriodLabelSize, "%-29s", "1995");
  std::snprintf(w.store.periodLabels[2], kPeriodLabelSize, "%-29s", "1996");
  const auto table = fields({{"DENO", 'A', 1, 4, 0}, {"X", 'N', 5, 6, 0}, {"Y", 'N', 11, 6, 0}});
  const AsciiImportResult result = importAsciiText(
      w.work, AsciiTransferOptions{}, table, "Q1   1.5   2    \nQ2   1e999 3,0   \nQ3   n/a  1e-999\n",
      false, 0, 19);
  EXPECT_EQ(result.outcome, Outcome::kImported);
  // 1e999 at observation 1 is out of range and n/a at observation 2 is text, so X is missing in
  // both places.
  expectColumn(w, 0, 0, {1.5, kMissing, kMissing});
  // Y reads 2, then 3 from "3,0" with trailing text, then 1e-999 as 0.
  expectColumn(w, 1, 0, {2, 3, 0});
  // Each kind of cell is counted, with the series and observation of its first occurrence.
  EXPECT_EQ(result.textCells.count, 1);
  EXPECT_EQ(result.textCells.series, "X");
  EXPECT_EQ(result.textCells.observation, "1996");
  EXPECT_EQ(result.outOfRangeCells.count, 1);
  EXPECT_EQ(result.outOfRangeCells.observation, "1995");
  EXPECT_EQ(result.trailingCells.count, 1);
  EXPECT_EQ(result.trailingCells.series, "Y");
  EXPECT_EQ(result.trailingCells.observation, "1995");
}

TEST(AsciiImport, FixedFieldsLongLinesAreReadWhole) {
  AsciiWork w(20);
  std::string line(3100, ' ');
  // The value lies in columns 3091 to 3095, inside the field that starts at 3090 and spans ten
  // columns.
  line.replace(3090, 5, "42.25");
  importAsciiText(w.work, AsciiTransferOptions{}, fields({{"FAR", 'N', 3090, 10, 0}}),
                  line + "\n", false, 0, 19);
  EXPECT_EQ(w.store.seriesCount, 1);
  // Observation 1 stays missing, because the text holds one record.
  expectColumn(w, 0, 0, {42.25, kMissing});
}

TEST(AsciiImport, FixedPanelFieldsBuildThePeriodLabel) {
  struct Case {
    int firstConcept;
    std::vector<FixedFieldRecord> table;
    std::string expected;
  };
  // Both cases use the same fields and record, with the table order swapped in the second. The
  // label joins period and individual with a dash, in the order firstConcept gives.
  const std::vector<Case> cases = {
      {0, fields({{"PERI", 'P', 1, 9, 0}, {"INDI", 'I', 10, 5, 0}, {"V", 'N', 15, 4, 0}}), "1990Q1-007"},
      {1, fields({{"INDI", 'I', 10, 5, 0}, {"PERI", 'P', 1, 9, 0}, {"V", 'N', 15, 4, 0}}), "007-1990Q1"},
  };
  for (const Case& c : cases) {
    AsciiWork w(20);
    w.work.panelStructure.firstConcept = c.firstConcept;
    AsciiTransferOptions options;
    options.panelFields = 1;
    // Columns 1 to 9 hold " 1990Q1  " and columns 10 to 14 hold "007  ", and both are trimmed. V
    // reads 2.5 from columns 15 to 18.
    importAsciiText(w.work, options, c.table, " 1990Q1  007   2.5\n", false, 0, 19);
    EXPECT_EQ(w.periodLabel(0), c.expected);
    EXPECT_EQ(w.store.seriesCount, 1);
    EXPECT_EQ(w.name(0), "V");
    expectColumn(w, 0, 0, {2.5});
  }
}

// Codes are cut to 8 characters before the name rule; only codes that the cut makes one
// name are refused, both named. Every cut code is reported as read and as stored.
TEST(AsciiImport, LongCodesAreCutToEightCharacters) {
  AsciiWork w(20);
  w.addSeries("OLD", {7});
  AsciiTransferOptions options = variable();
  options.firstRecordCodes = 1;
  AsciiImportResult result =
      importAsciiText(w.work, options, {}, "Examination,Population,gdp\n1,2,3\n", false, 0, 19);
  ASSERT_EQ(result.outcome, Outcome::kImported);
  EXPECT_EQ(w.name(1), "EXAMINAT");
  EXPECT_EQ(w.name(2), "POPULATI");
  EXPECT_EQ(w.name(3), "GDP");
  // Only the two cut codes are reported, in record order. gdp is kept whole.
  ASSERT_EQ(result.cutCodes.size(), 2u);
  EXPECT_EQ(result.cutCodes[0].read, "Examination");
  EXPECT_EQ(result.cutCodes[0].stored, "EXAMINAT");
  EXPECT_EQ(result.cutCodes[1].read, "Population");

  struct Case {
    const char* name;
    std::string codes;
    Outcome outcome;
    std::string refused;  // as the refusal names it
  };
  // Examination and Examinations both cut to EXAMINAT, as do examinat and Examination, and the
  // refusal names both codes as read. The same long code twice is a plain repetition. Keptseries
  // cuts to the kept KEPTSERI and is refused as repeated.
  const Case cases[] = {
      {"BothCut", "Examination,Examinations", Outcome::kCutCodesEqual, "Examination y Examinations"},
      {"OneCut", "examinat,Examination", Outcome::kCutCodesEqual, "examinat y Examination"},
      {"SameLongCodeTwice", "Examination,Examination", Outcome::kRepeatedCode, "Examination"},
      {"CutAndFree", "Keptsomething", Outcome::kImported, ""},
      {"CutLikeAKeptSeries", "Keptseries", Outcome::kRepeatedCode, "Keptseries"},
  };
  for (const Case& c : cases) {
    AsciiWork v(20);
    // Each case starts from a work that holds KEPTSERI.
    v.addSeries("KEPTSERI", {7});
    result = importAsciiText(v.work, options, {}, c.codes + "\n1,2\n", false, 0, 19);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    if (c.outcome == Outcome::kImported) continue;
    ASSERT_EQ(result.refusedCodes.size(), 1u) << c.name;
    EXPECT_EQ(result.refusedCodes[0].code, c.refused) << c.name;
    EXPECT_EQ(v.store.seriesCount, 1) << c.name << ": the work is as it was";
  }
}

// A line that ends inside a fixed field (its trailing blanks trimmed) still gives that field
// what it holds; a series field that starts past the line's end is missing and counted.
TEST(AsciiImport, FixedFieldsCutShortByTheLinesEnd) {
  AsciiWork w(20);
  std::snprintf(w.store.periodLabels[1], kPeriodLabelSize, "%-29s", "1996");
  const auto table = fields({{"A", 'N', 1, 10, 0}, {"B", 'N', 11, 10, 0}, {"C", 'N', 21, 10, 0}});
  const std::string text =
      "       1.5       2.5\n"  // C past the end
      "       3.5        -4       5.5\n"
      "   7      8\n"           // B cut short, C past the end
      "  9\n";                 // A cut short, B and C past the end
  const AsciiImportResult result =
      importAsciiText(w.work, AsciiTransferOptions{}, table, text, false, 0, 19);
  ASSERT_EQ(result.outcome, Outcome::kImported);
  EXPECT_EQ(w.store.seriesCount, 3);
  expectColumn(w, 0, 0, {1.5, 3.5, 7, 9});
  expectColumn(w, 1, 0, {2.5, -4, 8, kMissing});
  expectColumn(w, 2, 0, {kMissing, 5.5, kMissing, kMissing});
  // C past the end in records 1 and 3, plus B and C in record 4, make four. The first of them is
  // C.
  EXPECT_EQ(result.pastLineEnd.count, 4);
  EXPECT_EQ(result.pastLineEnd.series, "C");
  // Fields cut short or starting past the end are not text cells.
  EXPECT_EQ(result.textCells.count, 0);

  // A series whose fields every trimmed line cuts short is still made.
  AsciiWork v(20);
  // Field B starts at column 11 and each line ends at column 12, so every B is cut short and still
  // read.
  importAsciiText(v.work, AsciiTransferOptions{}, fields({{"A", 'N', 1, 10, 0}, {"B", 'N', 11, 10, 0}}),
                  "         1 2\n         3 4\n", false, 0, 19);
  EXPECT_EQ(v.store.seriesCount, 2);
  EXPECT_EQ(v.name(1), "B");
  expectColumn(v, 1, 0, {2, 4});
}

// Labels and panel period parts enter the work in the characters the work file holds; the
// others become "?", and the first changed text is reported as read and as stored.
TEST(AsciiImport, TextTheWorkFileCannotHoldIsStoredAsTheFileHoldsIt) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable();
  options.labelsField = 1;
  const AsciiImportResult result = importAsciiText(
      w.work, options, {}, "Cádiz,1\nŁódź,2\n北京,3\n€ 5 ™,4\n", false, 0, 19);
  ASSERT_EQ(result.outcome, Outcome::kImported);
  // A character the work file holds is kept, here á.
  EXPECT_EQ(w.label(0), "Cádiz       ");
  // Ł and ź each become a single ?.
  EXPECT_EQ(w.label(1), "?ód?        ");
  EXPECT_EQ(w.label(2), "??          ");
  // €, the digits and ™ are kept, unlike Ł or the two characters of the third label.
  EXPECT_EQ(w.label(3), "€ 5 ™       ");
  // Two labels were changed. The first of them is reported as read and as stored.
  EXPECT_EQ(result.replacedTexts.count, 2);
  EXPECT_EQ(result.replacedTexts.read, "Łódź");
  EXPECT_EQ(result.replacedTexts.stored, "?ód?");

  AsciiWork panel(20);
  AsciiTransferOptions fixed;
  fixed.panelFields = 1;
  const AsciiImportResult parts = importAsciiText(
      panel.work, fixed, fields({{"PERI", 'P', 1, 6, 0}, {"INDI", 'I', 7, 3, 0}, {"V", 'N', 10, 4, 0}}),
      "1990  Ω   2.5\n", false, 0, 19);
  // The individual part Ω is replaced in the period label as well.
  EXPECT_EQ(panel.periodLabel(0), "1990-?");
  EXPECT_EQ(parts.replacedTexts.count, 1);
}

// Letters written as a base and a combining mark (file names of some systems, text copied
// from documents) are composed before the label is cut and checked: stored as the letters
// they show, with nothing to report; a composition the work file cannot hold is replaced.
TEST(AsciiImport, DecomposedLettersAreStoredComposed) {
  AsciiWork w(20);
  AsciiTransferOptions options = variable();
  options.labelsField = 1;
  const AsciiImportResult result = importAsciiText(
      w.work, options, {},
      "Ma\u0301laga,1\nN\u0303andu\u0301,2\nA\u0301vila Ma\u0301laga,3\n", false, 0, 19);
  ASSERT_EQ(result.outcome, Outcome::kImported);
  EXPECT_EQ(w.label(0), "Málaga      ");
  EXPECT_EQ(w.label(1), "Ñandú       ");
  // Composed, "Ávila Málaga" is exactly 12 characters and fits whole. Written decomposed it has 14
  // code points.
  EXPECT_EQ(w.label(2), "Ávila Málaga");
  // Composition is not a replacement, so nothing is reported.
  EXPECT_EQ(result.replacedTexts.count, 0);

  AsciiWork outside(20);
  const AsciiImportResult replaced = importAsciiText(
      outside.work, options, {}, "Ma\u0301laga,1\nPrze\u0328dzyn,2\n", false, 0, 19);
  EXPECT_EQ(outside.label(0), "Málaga      ");
  // The e followed by U+0328 composes to ę, which the work file cannot hold, so it becomes a
  // single ?.
  EXPECT_EQ(outside.label(1), "Prz?dzyn    ");
  EXPECT_EQ(replaced.replacedTexts.count, 1);
  EXPECT_EQ(replaced.replacedTexts.read, "Przędzyn");
  EXPECT_EQ(replaced.replacedTexts.stored, "Prz?dzyn");

  AsciiWork panel(20);
  AsciiTransferOptions fixed;
  fixed.panelFields = 1;
  const AsciiImportResult parts = importAsciiText(
      panel.work, fixed, fields({{"PERI", 'P', 1, 6, 0}, {"INDI", 'I', 7, 5, 0}, {"V", 'N', 12, 4, 0}}),
      "1990  N\u0303u 2.5\n", false, 0, 19);
  // The decomposed N and tilde become Ñ in the individual part.
  EXPECT_EQ(panel.periodLabel(0), "1990-Ñu");
  EXPECT_EQ(parts.replacedTexts.count, 0);
}

// When no value is read, the result says what the file held instead.
TEST(AsciiImport, NoDataSaysWhatTheCellsHeld) {
  struct Case {
    const char* name;
    bool codes;
    std::string text;
    int last;  // the sample's last observation
    AsciiImportResult::CellsHeld held;
    int textCells;
    std::string firstText;
  };
  // In QuotedNumbers, two data records hold four series cells: one "-" is empty, and three quoted
  // cells read as text, the first being "\"1.5\"". In AfterTheSample, a last observation of -1
  // leaves no record in the sample. In OnlyAnEmptyCell, the blank line is no record, and of the
  // record "," only the cell under A counts.
  const Case cases[] = {
      {"Empty", false, "", 19, {0, 0, 0, 0, false}, 0, ""},
      {"CodesOnly", true, "A,B\n", 19, {0, 0, 0, 0, true}, 0, ""},
      {"QuotedNumbers", true, "A,B\n\"1.5\",\"2\"\n\"3\",-\n", 19, {2, 2, 4, 1, false}, 3, "\"1.5\""},
      {"Text", false, "abc,NA\n", 19, {1, 1, 2, 0, false}, 2, "abc"},
      {"AfterTheSample", false, "1\n2\n", -1, {2, 0, 0, 0, false}, 0, ""},
      {"OnlyAnEmptyCell", true, "A\n\n,\n", 19, {1, 1, 1, 1, false}, 0, ""},
  };
  for (const Case& c : cases) {
    AsciiWork w(20);
    AsciiTransferOptions options = variable();
    options.firstRecordCodes = c.codes ? 1 : 0;
    // The sample runs from 0 to c.last, and a last of -1 makes it empty.
    const AsciiImportResult result = importAsciiText(w.work, options, {}, c.text, true, 0, c.last);
    ASSERT_EQ(result.outcome, Outcome::kNoData) << c.name;
    EXPECT_EQ(result.held.records, c.held.records) << c.name;
    EXPECT_EQ(result.held.recordsInSample, c.held.recordsInSample) << c.name;
    EXPECT_EQ(result.held.seriesCells, c.held.seriesCells) << c.name;
    EXPECT_EQ(result.held.emptyCells, c.held.emptyCells) << c.name;
    EXPECT_EQ(result.held.codeRecord, c.held.codeRecord) << c.name;
    // The first text cell is reported as read, delimiters included.
    EXPECT_EQ(result.textCells.count, c.textCells) << c.name;
    EXPECT_EQ(result.textCells.cell, c.firstText) << c.name;
  }
}

}  // namespace
}  // namespace tarsil::testing
