// The matrix editor: shape of the typed elements, save, show, delete, blank.
#include "shell/editor/matrix_editing.h"

#include <gtest/gtest.h>

#include "shell/editor/editor_cells.h"
#include "tests/editor/editor_test_work.h"

namespace tarsil::testing {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// One row of the shape table: the elements marked present in the 40-wide working grid and the
// message detectMatrixShape must set. When that message is empty, it also holds the top, left,
// rows and cols the detector must report.
struct ShapeCase {
  const char* name;
  Cells present;
  const char* message;  // "" when the shape is a rectangle
  MatrixShape shape;
};

class MatrixShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MatrixShapes, OnlyOneFullRectangleIsAMatrix) {
  const ShapeCase& c = GetParam();
  EditorWork w;
  // Elements are kept row by row, forty to a row, so element (i, j) sits at index i * 40 + j; for
  // example (2, 1) is index 81.
  for (const auto& [i, j] : c.present) w.work.workingMatrix.present[i * 40 + j] = 1;
  MatrixShape shape;
  std::string message;
  // The detector must return 1 exactly when the expected message is empty, so a refused shape has
  // to return 0 and also name its reason.
  EXPECT_EQ(detectMatrixShape(w.work.workingMatrix, shape, message),
            std::string(c.message).empty() ? 1 : 0);
  EXPECT_EQ(message, c.message);
  // The shape is compared only on acceptance; a refused case leaves its expected shape
  // value-initialised, and it is not checked.
  if (message.empty()) {
    EXPECT_EQ(shape.top, c.shape.top);
    EXPECT_EQ(shape.left, c.shape.left);
    EXPECT_EQ(shape.rows, c.shape.rows);
    EXPECT_EQ(shape.cols, c.shape.cols);
  }
}

// "Hole" lists (1, 1) last, so its 3 x 3 block is full and accepted. "HoleInside" leaves (1, 1)
// out and gets P4, the same as two columns with an empty one between them. An L gets P1, and an
// empty grid asks for data.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixShapes,
    ::testing::Values(
        ShapeCase{"RectangleAnywhere", {{2, 1}, {2, 2}, {3, 1}, {3, 2}}, "", {2, 1, 2, 2}},
        ShapeCase{"OneElementInTheLastCorner", {{39, 39}}, "", {39, 39, 1, 1}},
        ShapeCase{"LShape", {{0, 0}, {1, 0}, {1, 1}}, "Matriz no Válida.P1", {}},
        ShapeCase{"Hole", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2},
                           {1, 1}},
                  "", {0, 0, 3, 3}},
        ShapeCase{"HoleInside", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}},
                  "Matriz no Válida.P4", {}},
        ShapeCase{"GapBetweenColumns", {{0, 0}, {1, 0}, {0, 2}, {1, 2}}, "Matriz no Válida.P4", {}},
        ShapeCase{"Nothing", {}, "Introduzca Datos", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Types rows of values into the matrix editor from element (0, 0), by Tab and Enter.
void typeMatrix(EditorWork& w, const std::string& name,
                const std::vector<std::vector<const char*>>& rows) {
  w.click(kNameBoxCell);
  w.enter(name);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      // Element (i, j) is typed into cell 17 * (j + 1) + i + 1, so (0, 0) goes to cell 18, (0, 1)
      // to cell 35 and (1, 0) to cell 19.
      w.click(static_cast<int>(17 * (j + 1) + i + 1));
      w.enter(rows[i][j]);
    }
  }
}

TEST(MatrixEditing, SaveStoresTheTypedRectangleUnderTheUpperCasedName) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  typeMatrix(w, "abcdefghij", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9.5"}});
  w.command(kEditorSaveMatrix);
  ASSERT_TRUE(w.platform.messages.empty()) << w.lastMessage();
  ASSERT_EQ(w.work.matrixTable.count, 1);
  const MatrixEntry& a = w.work.matrixTable.entries[0];
  // The name is cut to eight characters, upper-cased and padded with four spaces to twelve, so
  // "abcdefghij" is stored as "ABCDEFGH    ".
  EXPECT_EQ(std::string(a.name), "ABCDEFGH    ");
  EXPECT_EQ(a.rows, 3);
  EXPECT_EQ(a.cols, 3);
  const double expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9.5};
  // The values are stored row by row, so 9.5, typed last, is value k = 8.
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(a.values[k], expected[k]);
  EXPECT_EQ(w.work.matrixBlockStates[0], kBlockAllocated);
  // The screen is blank again, ready for the next matrix.
  EXPECT_EQ(w.work.workingMatrix.present[0], 0);
  // After a save, both the current cell and the focus return to the name box.
  EXPECT_EQ(w.editor.currentCell(), kNameBoxCell);
  EXPECT_EQ(w.editor.focusedCell(), kNameBoxCell);
}

TEST(MatrixEditing, SaveRefusalsKeepTheTable) {
  struct Case {
    const char* name;
    const char* matrixName;
    int matrices;       // matrices in the table before
    int storedRows;     // rows of the stored matrix "BIG"
    const char* message;
  };
  // Each case is refused with the table unchanged: a missing name, a name starting with a digit,
  // the code of series X, a table already holding 29 matrices, and a stored BIG of 50 rows.
  const Case cases[] = {
      {"NoName", "", 0, 0, "Introduzca Nombre Matriz y apriete \"Enter\""},
      {"NameRule", "1A", 0, 0, "Nombre de Matriz no Válido"},
      {"SeriesCode", "X", 0, 0, "Nombre Matriz no Válido"},
      {"TableFull", "NEW", 29, 0, "Demasiadas Matrices"},
      {"TooLargeToReplace", "BIG", 1, 50, "Matriz demasiado grande para el editor"},
  };
  for (const Case& c : cases) {
    EditorWork w(kQuarterly, "1995#1#2000#4", 1);
    w.addSeries("X", {1.0});
    for (int k = 0; k < c.matrices; ++k)
      w.addMatrix(k == 0 ? "BIG" : "M" + std::to_string(k), k == 0 ? c.storedRows : 1, 1);
    typeMatrix(w, c.matrixName, {{"1"}});
    w.command(kEditorSaveMatrix);
    EXPECT_EQ(w.lastMessage(), c.message) << c.name;
    EXPECT_EQ(w.work.matrixTable.count, c.matrices) << c.name;
    EXPECT_EQ(w.work.workingMatrix.present[0], 1) << c.name;  // what was typed stays
  }
}

TEST(MatrixEditing, SavingUnderAStoredNameReplacesItInItsSlot) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  typeMatrix(w, "A", {{"1"}});
  w.command(kEditorSaveMatrix);
  typeMatrix(w, "B", {{"2"}});
  w.command(kEditorSaveMatrix);
  // Lower-case "a" finds the stored "A", so this save overwrites entry 0 with a 1 x 2 matrix
  // instead of appending, and B stays in entry 1.
  typeMatrix(w, "a", {{"3", "4"}});
  w.command(kEditorSaveMatrix);
  ASSERT_EQ(w.work.matrixTable.count, 2);
  EXPECT_EQ(w.work.matrixTable.entries[0].cols, 2);
  EXPECT_DOUBLE_EQ(w.work.matrixTable.entries[0].values[1], 4);
  EXPECT_DOUBLE_EQ(w.work.matrixTable.entries[1].values[0], 2);
}

TEST(MatrixEditing, ShowFillsTheFirstFortyRowsAndKeepsTheName) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  w.addMatrix("TALL", 50, 3);
  // "  tall" still finds TALL despite its leading spaces and lower case; the typed 9s are replaced
  // by the shown matrix.
  typeMatrix(w, "  tall", {{"9"}, {"9"}});
  w.command(kEditorShowMatrix);
  ASSERT_TRUE(w.platform.messages.empty()) << w.lastMessage();
  const WorkingMatrix& m = w.work.workingMatrix;
  EXPECT_EQ(std::string(m.name, 4), "TALL");
  // Each expected value is the element's row-major position r * 3 + c in the 50 x 3 matrix, placed
  // at grid index r * 40 + c: (1, 2) gives 5 and (39, 0) gives 117.
  EXPECT_DOUBLE_EQ(m.values[1 * 40 + 2], 5);   // element (1, 2) of a 3-column matrix
  EXPECT_DOUBLE_EQ(m.values[39 * 40 + 0], 117);
  EXPECT_EQ(m.present[39 * 40 + 2], 1);
  // Row 40 stays empty because only the first forty of the fifty rows are shown; column 3 stays
  // empty because the matrix has only three columns.
  EXPECT_EQ(m.present[40 * 40 + 0], 0);
  EXPECT_EQ(m.present[1 * 40 + 3], 0);
  EXPECT_EQ(w.editor.currentCell(), kNameBoxCell);

  typeMatrix(w, "NONE", {});
  w.command(kEditorShowMatrix);
  EXPECT_EQ(w.lastMessage(), "No Existe la Matriz");
}

TEST(MatrixEditing, DeleteKeepsTheLaterMatricesWhole) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  w.addMatrix("A", 100, 3, 0);
  w.addMatrix("B", 100, 3, 1000);
  w.addMatrix("C", 100, 3, 2000);
  typeMatrix(w, "a", {});
  w.command(kEditorDeleteMatrix);
  ASSERT_EQ(w.work.matrixTable.count, 2);
  EXPECT_EQ(std::string(w.work.matrixTable.entries[0].name), "B           ");
  // After A is deleted, B and C move up to entries 0 and 1, with their last values still base +
  // 299.
  EXPECT_DOUBLE_EQ(w.work.matrixTable.entries[0].values[299], 1299);
  EXPECT_DOUBLE_EQ(w.work.matrixTable.entries[1].values[299], 2299);
  EXPECT_EQ(w.work.matrixTable.entries[1].rows, 100);
  // The freed last slot has no block state and no handle left.
  EXPECT_EQ(w.work.matrixBlockStates[2], kNoBlock);
  EXPECT_EQ(w.work.matrixHandles[2], nullptr);

  typeMatrix(w, "A", {});
  w.command(kEditorDeleteMatrix);
  EXPECT_EQ(w.lastMessage(), "No existe la Matriz");
  EXPECT_EQ(w.work.matrixTable.count, 2);
}

TEST(MatrixEditing, BlankScreenClearsWhatWasTypedWithoutAsking) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  typeMatrix(w, "A", {{"1", "2"}});
  w.command(kEditorBlankScreen);
  EXPECT_TRUE(w.platform.messages.empty());
  EXPECT_EQ(w.work.workingMatrix.present[1], 0);
  // Blanking resets the name to eight spaces, as well as the elements.
  EXPECT_EQ(std::string(w.work.workingMatrix.name), "        ");
  EXPECT_EQ(w.editor.currentCell(), kNameBoxCell);
}

}  // namespace
}  // namespace tarsil::testing
