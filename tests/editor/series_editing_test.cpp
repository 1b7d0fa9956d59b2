// The series editor's operations: code checks, compaction, deleting, sorting.
#include "shell/editor/series_editing.h"

#include <gtest/gtest.h>

#include "shell/editor/editor_cells.h"
#include "tests/editor/editor_test_work.h"

namespace tarsil::testing {
namespace {

// One row of the parameterised code check. Name becomes the test's suffix. Codes are added as
// series in this order. An empty message means the commit must accept the codes and return 1.
struct CodeCase {
  const char* name;
  std::vector<const char*> codes;
  const char* message;  // "" when accepted
};

class CodeChecks : public ::testing::TestWithParam<CodeCase> {};

// Each case adds its codes as series with two observations each, plus a 1×1 matrix M and a scalar
// S, so that the codes "m" and "S" collide with names already in use. The last loop checks that
// observation 1 of every column still holds 2.0, whether the commit accepted or refused.
TEST_P(CodeChecks, RefuseWithTheirMessageAndKeepTheData) {
  const CodeCase& c = GetParam();
  EditorWork w;
  for (const char* code : c.codes) w.addSeries(code, {1.0, 2.0});
  w.addMatrix("M", 1, 1);
  // 13 bytes: "S" and eleven blanks, then the terminator, the 12-character padded form the name
  // tables hold.
  std::memcpy(w.work.scalarTable.entries[0].name, "S           ", 13);
  w.work.scalarCount = 1;
  std::string message;
  // The 1 is the compaction argument, the same one the later test passes as 0 or 1.
  const int accepted = commitSeriesCells(w.work, 1, message);
  EXPECT_EQ(accepted, std::string(c.message).empty() ? 1 : 0);
  EXPECT_EQ(message, c.message);
  for (int j = 0; j < static_cast<int>(c.codes.size()); ++j)
    EXPECT_DOUBLE_EQ(w.value(1, j), 2.0);
}

// The generator turns each case's name into the test name, so names must stay unique and made only
// of identifier characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeChecks,
    ::testing::Values(
        CodeCase{"Accepted", {"X", "y2", "_Z", "A B", "X^2"}, ""},
        CodeCase{"Duplicate", {"A", "B", "A"}, "Códigos repetidos : A"},
        CodeCase{"FirstCharacter", {"1X"}, "Primer caracter código no válido1X"},
        CodeCase{"TooLong", {"ABCDEFGHI"}, "Código de serie no válido:ABCDEFGHI"},
        CodeCase{"Sign", {"X-Y"}, "Código de serie no válido:X-Y"},
        CodeCase{"UnderscoreInside", {"X_"}, "Código de serie no válido:X_"},
        // Compared once upper-cased: one name space for all three kinds.
        CodeCase{"LowerCaseMatrixName", {"m"}, "Código de serie no válido, igual a matriz:m"},
        CodeCase{"ScalarName", {"S"}, "Código de serie no válido, igual a escalar:S"}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes are compared as the name rule will store them (upper-cased, no leading blanks), so
// the first commit already refuses two codes that would become one name, and says where.
TEST(SeriesEditing, CodesThatWouldBeStoredAsOneNameAreRefusedByTheFirstCommit) {
  // The refusal field holds the two columns CodeRefusal is expected to report. It is {-1, -1} for
  // the accepted case.
  struct Case {
    std::vector<const char*> codes;
    const char* message;  // "" when accepted
    CodeRefusal refusal;
  };
  // Worked example: in {"X", "  x2", "X2"} the code "  x2" is compared as "X2". It clashes with
  // column 2, so the refusal is {1, 2}, the earlier column first. The message shows the
  // upper-cased code.
  const Case cases[] = {
      {{"Y", "X1", "y"}, "Códigos repetidos : Y", {0, 2}},
      {{"abc", "ABC"}, "Códigos repetidos : ABC", {0, 1}},
      {{"X", "  x2", "X2"}, "Códigos repetidos : X2", {1, 2}},
      {{"x", "aBc", "Abc"}, "Códigos repetidos : ABC", {1, 2}},
      {{"Y", "Y1", "YY"}, "", {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EditorWork w;
    for (const char* code : c.codes) w.addSeries(code, {1.0});
    // Both compaction values must refuse in the same way and report the same columns.
    for (const int compaction : {0, 1}) {
      std::string message;
      CodeRefusal refusal;
      const bool refused = *c.message != '\0';
      EXPECT_EQ(commitSeriesCells(w.work, compaction, message, &refusal), refused ? 0 : 1);
      EXPECT_EQ(message, refused ? c.message : "");
      EXPECT_EQ(refusal.column, c.refusal.column);
      EXPECT_EQ(refusal.sameAs, c.refusal.sameAs);
    }
    // No column is erased here, so even the accepted case with compaction keeps every series.
    EXPECT_EQ(w.work.seriesStore.seriesCount, c.codes.size());
  }
}

// Trace: B's code is blanked. A commit with compaction 0 clears B's data at once but still counts
// 3 series. A commit with compaction 1 moves C into column 1 with its values, leaves column 2
// without a code or data, and counts 2.
TEST(SeriesEditing, ErasedCodesLoseTheirDataAndCompactionClosesTheColumns) {
  EditorWork w;
  w.addSeries("A", {1.0, 1.5});
  w.addSeries("B", {2.0, 2.5});
  w.addSeries("C", {3.0, 3.5});
  // An empty code marks the column as erased.
  writeNameField(w.work.seriesStore.seriesNames[1], "");
  std::string message;
  ASSERT_EQ(commitSeriesCells(w.work, 0, message), 1);
  EXPECT_FALSE(w.present(0, 1));  // cleared at once
  EXPECT_EQ(w.work.seriesStore.seriesCount, 3);  // counted at the next compaction
  ASSERT_EQ(commitSeriesCells(w.work, 1, message), 1);
  EXPECT_EQ(w.work.seriesStore.seriesCount, 2);
  EXPECT_EQ(w.code(1), "C");
  EXPECT_DOUBLE_EQ(w.value(1, 1), 3.5);
  EXPECT_EQ(w.code(2), "");
  EXPECT_FALSE(w.present(0, 2));
}

// "Borrar todas las series" cannot be undone: it asks first, No the default, and only Yes
// clears every series and the observation labels. A work with nothing to delete is not asked.
TEST(SeriesEditing, DeleteAllSeriesAsksFirstAndYesClearsLabelsToo) {
  // Each answer gets a fresh work, so the No pass leaves nothing behind for the Yes pass.
  for (const MessageAnswer answer : {MessageAnswer::kNo, MessageAnswer::kYes}) {
    SCOPED_TRACE(answer == MessageAnswer::kYes ? "Yes" : "No");
    EditorWork w;
    w.work.settings.observationLabelsFlag = 1;
    w.addSeries("A", {1.0});
    writeLabelField(w.work.seriesStore.observationLabels[0], "Madrid");
    // The headless platform returns this queued answer to the next message box.
    w.platform.queueAnswer(answer);
    w.command(kEditorDeleteAllSeries);
    ASSERT_EQ(w.platform.messages.size(), 1u);
    EXPECT_EQ(w.lastMessage(), "¿Desea borrar todas las series?");
    EXPECT_EQ(w.platform.messages[0].caption, "Aviso");
    EXPECT_EQ(w.platform.messages[0].icon, MessageIcon::kQuestion);
    EXPECT_EQ(w.platform.messages[0].buttons, MessageButtons::kYesNoDefaultNo);
    const bool cleared = answer == MessageAnswer::kYes;
    EXPECT_EQ(w.work.seriesStore.seriesCount, cleared ? 0 : 1);
    EXPECT_EQ(w.code(0), cleared ? "" : "A");
    EXPECT_EQ(w.present(0, 0), !cleared);
    // Labels are 12-character fields padded with blanks. Clearing resets one to 12 blanks.
    EXPECT_EQ(std::string(w.work.seriesStore.observationLabels[0]),
              cleared ? std::string(12, ' ') : "Madrid      ");
  }
  // A work with no series runs the command without raising any message.
  EditorWork empty;
  empty.command(kEditorDeleteAllSeries);
  EXPECT_TRUE(empty.platform.messages.empty());
}

TEST(SeriesEditing, DeletingAnObservationMovesTheLaterOnesUp) {
  EditorWork w(kUndated, "");
  // A holds 10..13 at observations 0..3.
  w.addSeries("A", {10, 11, 12, 13});
  // B holds 20..23, with its observation 2 missing.
  w.addSeries("B", {20, 21, 22, 23}, 2);
  // A value in the last row shows that the shift runs to the end of the store and leaves that row
  // absent.
  w.work.seriesStore.presence[3999][0] = 1;
  w.work.seriesStore.values[3999][0] = 99;
  // After this one-row scroll, cell 18 names observation 1, as the click below notes. After the
  // deletion the row offset is back at 0.
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 1);
  w.click(18);  // observation 1
  w.platform.queueAnswer(MessageAnswer::kOk);
  w.command(kEditorDeleteObservation);
  EXPECT_EQ(w.lastMessage(), "¿Está seguro de desear eliminar la presente observación?");
  EXPECT_EQ(w.platform.messages.back().icon, MessageIcon::kStop);
  // After observation 1 is removed, A reads 10, 12, 13.
  EXPECT_DOUBLE_EQ(w.value(0, 0), 10);
  EXPECT_DOUBLE_EQ(w.value(1, 0), 12);
  EXPECT_FALSE(w.present(1, 1));  // B's missing observation 2 moved up with its flag
  EXPECT_DOUBLE_EQ(w.value(3998, 0), 99);
  EXPECT_FALSE(w.present(3999, 0));
  EXPECT_EQ(w.editor.view().rowOffset, 0);

  // Cancel, or a code cell (which names no observation), delete nothing.
  w.click(18);
  w.platform.queueAnswer(MessageAnswer::kCancel);
  w.command(kEditorDeleteObservation);
  EXPECT_DOUBLE_EQ(w.value(0, 0), 10);
  const std::size_t asked = w.platform.messages.size();
  // Cell 17 is a code cell, so the command asks nothing and deletes nothing.
  w.click(17);
  w.command(kEditorDeleteObservation);
  EXPECT_EQ(w.platform.messages.size(), asked);
  EXPECT_DOUBLE_EQ(w.value(0, 0), 10);
}

TEST(SeriesEditing, SortMovesWholeObservationsWithTheirMissingFlags) {
  struct Case {
    bool descending;
    std::vector<double> y;
    int missingRow;  // where X's missing observation (stored as 0) ends
  };
  // Worked example: X = 3, 1, missing (stored 0), 2. Ascending order is rows 2, 1, 3, 0, so Y
  // becomes 30, 20, 40, 10 and the missing flag ends at row 0. Descending order is rows 0, 3, 1,
  // 2, so Y becomes 10, 40, 20, 30 and the flag ends at row 3.
  const Case cases[] = {{false, {30, 20, 40, 10}, 0}, {true, {10, 40, 20, 30}, 3}};
  for (const Case& c : cases) {
    EditorWork w(kUndated, "");
    // The third argument marks observation 2 as missing.
    w.addSeries("X", {3, 1, 0, 2}, 2);
    w.addSeries("Y", {10, 20, 30, 40});
    // Y beyond the sample stays where it is: the sample ends at X's last observation.
    w.work.seriesStore.presence[5][1] = 1;
    w.work.seriesStore.values[5][1] = 50;
    w.platform.onDialog(kSortDialog, [&c](HeadlessDialog& d) {
      // The list shows the stored, blank-padded 12-character codes.
      EXPECT_EQ(d.items(kSortSeriesList), (std::vector<std::string>{"X           ", "Y           "}));
      d.choose(kSortSeriesList, 0);
      if (c.descending) d.press(kSortDescendingCheck);
      d.press(kIdOk);
    });
    w.command(kEditorSortSeries);
    for (int t = 0; t < 4; ++t) EXPECT_DOUBLE_EQ(w.value(t, 1), c.y[t]) << t;
    for (int t = 0; t < 4; ++t) EXPECT_EQ(w.present(t, 0), t != c.missingRow) << t;
    EXPECT_DOUBLE_EQ(w.value(5, 1), 50);
  }
}

// OK with no series chosen shows "Serie desconocida" and leaves the dialog open. Cancel then
// closes it with the data untouched.
TEST(SeriesEditing, SortWithoutAChoiceSaysSoAndStaysOpen) {
  EditorWork w(kUndated, "");
  w.addSeries("X", {2, 1});
  w.platform.onDialog(kSortDialog, [](HeadlessDialog& d) {
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  w.command(kEditorSortSeries);
  EXPECT_EQ(w.lastMessage(), "Serie desconocida");
  EXPECT_DOUBLE_EQ(w.value(0, 0), 2);
}

TEST(SeriesEditing, FillSeriesGridNormalisesCodesAndRefreshesTheGrid) {
  EditorWork w;
  w.addSeries("  Z", {4.0});
  // Even with no window, the codes are normalised: leading blanks are dropped and the code is
  // padded to 12. The cell text is right-aligned to 12 characters with two decimals.
  fillSeriesGrid(w.work, kNoWindow);
  EXPECT_EQ(std::string(w.work.seriesStore.seriesNames[0]), "Z           ");
  EXPECT_EQ(w.editor.cellText(18), "        4.00");
}

}  // namespace
}  // namespace tarsil::testing
