// The grid's cell scheme and the texts its cells show.
#include "shell/editor/editor_cells.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/series_grid.h"
#include "tests/editor/editor_test_work.h"

namespace tarsil::testing {
namespace {

// One row of the formatting table: `decimals` and `value` go to formatCellValue, `shown` is the
// exact twelve-character text expected, and `name` becomes the generated test's name.
struct ValueCase {
  const char* name;
  int decimals;
  double value;
  const char* shown;
};

class CellValueFormat : public ::testing::TestWithParam<ValueCase> {};

// printf's own "%12.Nf" where it fits; integer digits are never cut.
TEST_P(CellValueFormat, FitsTwelveCharactersWithoutLosingIntegerDigits) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(formatCellValue(c.decimals, c.value), c.shown);
}

// The lambda names each instance after its row, so a failure reads as
// Cases/CellValueFormat.DecimalsCut rather than a bare index.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellValueFormat,
    ::testing::Values(ValueCase{"TwoDecimals", 2, 12.5, "       12.50"},
                      ValueCase{"NoDecimals", 0, -3.0, "          -3"},
                      ValueCase{"SixDecimals", 6, 1.25, "    1.250000"},
                      ValueCase{"ExactlyTwelve", 2, 123456789.25, "123456789.25"},
                      ValueCase{"DecimalsCut", 2, 1234567890.5, "1234567890.5"},
                      ValueCase{"IntegerPartFillsCell", 4, 123456789012.0, "123456789012"},
                      ValueCase{"ThirteenDigitsGoToExponent", 0, 1234567890123.0,
                                "1.234568E+12"},
                      ValueCase{"NegativeExponentForm", 2, -123456789012345.0, "-1.23457E+14"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellText, FormatCellTextReadsTheTypedNumber) {
  // An all-blank text is expected to give 29 blanks, not a formatted zero; "12.5xyz" is read up to
  // the letters, and "abc", which holds no number, reads as 0.
  EXPECT_EQ(formatCellText("     ", 2), std::string(29, ' '));
  EXPECT_EQ(formatCellText("12.5xyz", 1), "        12.5");
  EXPECT_EQ(formatCellText("abc", 2), "        0.00");
}

TEST(CellText, ReadTypedNumberStopsAtTheFirstCharacterThatDoesNotContinueIt) {
  // The last case is an entry box with a digit typed over its first column: the blanks after the 5
  // end the number, so the old value shown behind it is not read.
  const std::pair<const char*, double> cases[] = {
      {"  12.5", 12.5}, {"1-2", 1.0}, {"1.2.3", 1.2}, {"-", 0.0}, {"abc", 0.0},
      {"-.5", -0.5},    {"", 0.0},    {"  -7  ", -7.0}, {"5      12.3400000000", 5.0}};
  // Streaming `text` makes a failure name the input that failed.
  for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(readTypedNumber(text), expected) << text;
}

// Cells are numbered column by column, 17 to a column, with row 0 holding codes. Cell 35 is column
// 2, row 1. With GridView{3, 10} (column offset 3, row offset 10) it shows observation 10 and
// series 3 + 1 = 4.
TEST(CellScheme, RolesAndStorePositionsFollowTheLabelsColumn) {
  EditorWork w;
  const GridView view{3, 10};
  EXPECT_EQ(cellRole(w.work, 0), CellRole::kCorner);
  EXPECT_EQ(cellRole(w.work, 16), CellRole::kPeriod);
  EXPECT_EQ(cellRole(w.work, 17), CellRole::kCode);
  EXPECT_EQ(cellRole(w.work, 18), CellRole::kValue);
  EXPECT_EQ(cellSeries(w.work, 35, view), 4);  // column 2 shows series offset + 1
  EXPECT_EQ(cellObservation(35, view), 10);
  EXPECT_EQ(firstEditableCellOf(w.work), 17);

  // With the labels flag set, column 1 becomes the labels column. Series start one column later,
  // cell 35 shows series 3 + 0, and the first editable cell moves from 17 to 18.
  w.work.settings.observationLabelsFlag = 1;
  EXPECT_EQ(cellRole(w.work, 17), CellRole::kLabelsHeader);
  EXPECT_EQ(cellRole(w.work, 20), CellRole::kLabel);
  EXPECT_EQ(cellRole(w.work, 34), CellRole::kCode);
  EXPECT_EQ(cellSeries(w.work, 35, view), 3);  // column 2 shows series offset + 0
  EXPECT_EQ(firstEditableCellOf(w.work), 18);
  EXPECT_FALSE(isValuePosition(w.work, 20));
  EXPECT_TRUE(isValuePosition(w.work, 35));

  // Mode 1 gives the matrix roles. Cell 17 numbers the columns, cell 18 is an element, and column
  // 0 numbers the rows.
  w.work.settings.editorMode = 1;
  EXPECT_EQ(cellRole(w.work, 17), CellRole::kColumnNumber);
  EXPECT_EQ(cellRole(w.work, 18), CellRole::kElement);
  EXPECT_EQ(cellRole(w.work, 5), CellRole::kRowNumber);
  EXPECT_EQ(firstEditableCellOf(w.work), 18);
  EXPECT_TRUE(isValuePosition(w.work, 18));
}

TEST(CellScheme, SeriesCellsShowPeriodsCodesAndValues) {
  EditorWork w;
  w.addSeries("X", {1.5, 2.0});
  // The presence flag is set in column 1, which has no code; cell 35 is still expected blank.
  w.work.seriesStore.presence[0][1] = 1;  // data in a column without a code: not shown
  w.work.seriesStore.values[0][1] = 9.0;
  const GridView view;
  EXPECT_EQ(seriesCellText(w.work, 0, view), "  Periodo   ");
  EXPECT_EQ(seriesCellText(w.work, 1, view), "   1995.1   ");
  // Row 2 with row offset 5 is observation 6. Counted from 1995.1 by quarters, that is 1996.3.
  EXPECT_EQ(seriesCellText(w.work, 2, GridView{0, 5}), "   1996.3   ");
  EXPECT_EQ(seriesCellText(w.work, 17, view), "X           ");
  EXPECT_EQ(seriesCellText(w.work, 18, view), "        1.50");
  EXPECT_EQ(seriesCellText(w.work, 20, view), std::string(12, ' '));  // missing
  EXPECT_EQ(seriesCellText(w.work, 35, view), std::string(12, ' '));  // no code
  // The default shows two decimals ("1.50"); with the setting at 0 the same routine prints a bare
  // integer.
  w.work.settings.decimalsSetting = 0;
  EXPECT_EQ(seriesCellText(w.work, 19, view), "           2");
}

TEST(CellScheme, CodeCellsNormaliseTheStoredCodes) {
  EditorWork w;
  // Reading the code cell rewrites the stored field in place. The leading blanks go and the lower
  // case stays; upper-casing is left to the commit.
  w.addSeries("  ab", {1.0});
  EXPECT_EQ(seriesCellText(w.work, 17, GridView{}), "ab          ");
  EXPECT_EQ(std::string(w.work.seriesStore.seriesNames[0]), "ab          ");
}

TEST(CellScheme, MatrixCellsShowNumbersAndTheFortyByFortyLayout) {
  // Elements are stored row-major at row × 40 + column, so index 39 × 40 + 39 is row 40, column
  // 40.
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  WorkingMatrix& m = w.work.workingMatrix;
  m.values[0] = 2.5;
  m.present[0] = 1;
  m.values[39 * 40 + 39] = 7.0;
  m.present[39 * 40 + 39] = 1;
  EXPECT_EQ(matrixCellText(w.work, 1, GridView{}), "     1      ");
  EXPECT_EQ(matrixCellText(w.work, 34, GridView{}), "     2      ");
  EXPECT_EQ(matrixCellText(w.work, 18, GridView{}), "        2.50");
  // Row 40, column 40 in the grid's last cell when scrolled to it; row 41 shows blank.
  EXPECT_EQ(matrixCellText(w.work, 101, GridView{35, 24}), "        7.00");
  EXPECT_EQ(matrixCellText(w.work, 101, GridView{35, 25}), std::string(12, ' '));
}

TEST(CellScheme, PositionTextSaysWhereTheCurrentCellLies) {
  struct Case {
    int labels;
    int mode;
    int cell;
    GridView view;
    const char* text;
  };
  // Each case sets `labels` and `mode`, so cases differ only in the fields listed. Beside labels,
  // cell 101 at offset 96 shows series 96 + 3 = 99 at observation 15, which is 1998.4.
  const Case cases[] = {
      {0, 0, 18, {}, "1995.1; X           "},
      {0, 0, 17, {}, "Código: X           "},
      {0, 0, 35, {4, 0}, "1995.1; PUC         "},
      {1, 0, 20, {}, "1995.3; Etiquetas"},
      // The labels column stays the labels column when the series beside it scroll.
      {1, 0, 18, {4, 0}, "1995.1; Etiquetas"},
      {1, 0, 20, {96, 16}, "1999.3; Etiquetas"},
      {1, 0, 51, {4, 0}, "Código: PUC         "},
      {1, 0, 101, {96, 0}, "1998.4; S99         "},
      {0, 1, kNameBoxCell, {}, "Código...:"},
      {0, 1, 35, {2, 4}, "5;  4"},
  };
  EditorWork w;
  // There are 100 series: X first, PUC in slot 5 and S<j> elsewhere, so the cases at offset 96 can
  // name S99.
  for (int j = 0; j < 100; ++j)
    w.addSeries(j == 0 ? "X" : j == 5 ? "PUC" : "S" + std::to_string(j), {1.0});
  for (const Case& c : cases) {
    w.work.settings.observationLabelsFlag = c.labels;
    w.work.settings.editorMode = c.mode;
    EXPECT_EQ(positionText(w.work, c.cell, c.view), c.text)
        << "cell " << c.cell << " offset " << c.view.columnOffset;
  }
}

TEST(CellScheme, LabelsAreCutByCharactersNeverInsideOne) {
  EditorWork w;
  char label[kNameFieldSize];
  // The 13-byte field keeps 10 characters, which is 12 bytes because ñ and é take two bytes each.
  // fitCharacters pads to 12 characters and never splits a multi-byte character.
  writeNameField(label, "Año-é123456789");
  EXPECT_EQ(std::string(label), "Año-é12345");  // 12 bytes, 10 characters
  EXPECT_EQ(fitCharacters(label, 12), "Año-é12345  ");
  EXPECT_EQ(fitCharacters("ññññ", 2), "ññ");
}

// A series name field as the grid keeps it: the name moved to the left, blank-filled to 12
// characters, the terminator after them; a field already in that form stays as it is.
TEST(SeriesCodes, NamesTakeTheirStoredForm) {
  struct Case {
    std::string field;  // the 13 bytes before
    std::string after;  // the 13 bytes after
  };
  const std::string end(1, '\0');
  // For example, "  AB" followed by nine nulls becomes "AB" plus ten blanks and the terminator.
  // Thirteen nulls become twelve blanks, and "ABCDEFGHIJKLX" loses its thirteenth byte to the
  // terminator.
  const Case cases[] = {
      {"P" + std::string(12, '\0'), "P           " + end},
      {"  AB" + std::string(9, '\0'), "AB          " + end},
      {std::string(12, ' ') + end, std::string(12, ' ') + end},
      {std::string(13, '\0'), std::string(12, ' ') + end},
      {"ABCDEFGHIJKL" + end, "ABCDEFGHIJKL" + end},
      {"ABCDEFGHIJKLX", "ABCDEFGHIJKL" + end},
      {" ABCDEFGHIJK" + end, "ABCDEFGHIJK " + end},
      {std::string("AB\0CDEFGHIJK", 12) + end, "AB          " + end},
      {"          XY" + end, "XY          " + end},
      {"X1          " + end, "X1          " + end},
      // A terminator only among the last four characters; bytes with the top bit set, which
      // are no terminator.
      {std::string("ABCDEFGHIJ\0L", 12) + end, "ABCDEFGHIJ  " + end},
      {std::string("ABCDEFGH\0JKL", 12) + end, "ABCDEFGH    " + end},
      {"\xFF\x80\x81\xC3\xA9" "FGHIJKL" + end, "\xFF\x80\x81\xC3\xA9" "FGHIJKL" + end},
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80" + end,
       "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80" + end},
      {"           !" + end, "!           " + end},
  };
  for (const Case& c : cases) {
    char field[kNameFieldSize];
    // This guards the memcpy: every case must be exactly one field long.
    ASSERT_EQ(c.field.size(), sizeof field);
    std::memcpy(field, c.field.data(), sizeof field);
    normaliseName(field);
    EXPECT_EQ(std::string(field, sizeof field), c.after) << c.field;
  }
}

// The whole table of codes, checked a code and its neighbour's first bytes at a time, ends as
// each code taken alone ends, wherever the code stands (first, middle, the last two slots) and
// whatever the code after it holds.
TEST(SeriesCodes, EveryCodeOfTheTableEndsAsItWouldAlone) {
  const std::string end(1, '\0');
  // Several forms run to or past the thirteenth byte without an early terminator, so treating the
  // table as one block could let bytes of one code spill into the next.
  const std::string fields[] = {
      "X1          " + end,
      "ABCDEFGHIJKL" + end,
      std::string(12, ' ') + end,
      std::string(13, '\0'),
      "P" + std::string(12, '\0'),
      "  AB" + std::string(9, '\0'),
      " ABCDEFGHIJK" + end,
      "ABCDEFGHIJKLX",
      std::string("ABCDEFGHIJK\0", 12) + end,
      std::string("\0BCDEFGHIJKL", 12) + end,
      std::string(11, ' ') + end + end,
      std::string(11, ' ') + "Z" + end,
      "\xFF\x80\x81\xC3\xA9" "FGHIJKL" + end,
      std::string("AB          ", 12) + "\x01",
  };
  // The neighbours are a normal code, all nulls, all blanks and a field with no terminator.
  const std::string neighbours[] = {"Y2          " + end, std::string(13, '\0'),
                                    std::string(12, ' ') + end, "ABCDEFGHIJKLX"};
  for (const std::string& field : fields) {
    for (const std::string& neighbour : neighbours) {
      // These slots cover the table's start, middle and end; where slot + 1 reaches kMaxSeries, no
      // neighbour is written.
      for (int slot : {0, 1, 50, 97, 98, 99}) {
        SeriesStore store{};
        for (int j = 0; j < kMaxSeries; ++j) {
          // Slots other than the tested one and its neighbour cycle through the first three forms.
          const std::string& code = j == slot ? field : j == slot + 1 ? neighbour : fields[j % 3];
          ASSERT_EQ(code.size(), static_cast<std::size_t>(kNameFieldSize));
          std::memcpy(store.seriesNames[j], code.data(), kNameFieldSize);
        }
        // `alone` is the reference, built by normalising each name on its own. Every slot of the
        // table-wide result must match it byte for byte.
        SeriesStore alone = store;
        for (auto& name : alone.seriesNames) normaliseName(name);
        normaliseSeriesCodes(store);
        for (int j = 0; j < kMaxSeries; ++j) {
          EXPECT_EQ(std::string(store.seriesNames[j], kNameFieldSize),
                    std::string(alone.seriesNames[j], kNameFieldSize))
              << "slot " << j << " of a table with " << field << " at " << slot;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarsil::testing
