// The element list: its lines and the deletion of a series, a matrix or a scalar.
#include "shell/editor/element_list.h"

#include <gtest/gtest.h>

#include "shell/editor/editor_cells.h"
#include "tests/editor/editor_test_work.h"

namespace tarsil::testing {
namespace {

// Appends by writing at the current count and then raising it, so scalars keep insertion order;
// the "%-12s" format space-pads each name to 12 characters, the width the list lines show.
void addScalar(Workspace& work, const char* name, double value) {
  ScalarEntry& entry = work.scalarTable.entries[work.scalarCount++];
  std::snprintf(entry.name, sizeof entry.name, "%-12s", name);
  entry.value = value;
}

TEST(ElementList, DeletingASeriesClosesUpTheOthers) {
  EditorWork w;
  w.addSeries("A", {1.0});
  w.addSeries("B", {2.0});
  w.addSeries("C", {3.0});
  // The dialog takes which kind of element to list from this setting, so it must be set before
  // showElementList runs.
  w.work.settings.listDialogCommand = kListSeriesCommand;
  std::vector<std::string> after;
  // The handler is registered first and runs once the dialog opens inside showElementList; it
  // captures the list after deletion by reference.
  w.platform.onDialog(kElementListDialog, [&after](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Relación de series");
    d.choose(kElementList, 0);
    d.press(kElementDeleteButton);
    d.press(kElementDeleteButton);  // again without a new selection: nothing more
    after = d.items(kElementList);
    d.press(kIdOk);
  });
  showElementList(w.work, kNoWindow);
  EXPECT_EQ(after, (std::vector<std::string>{"B           ", "C           "}));
  // Each remaining series shifts down one slot, so slot 2 is left empty.
  EXPECT_EQ(w.work.seriesStore.seriesCount, 2);
  EXPECT_EQ(w.code(0), "B");
  EXPECT_DOUBLE_EQ(w.value(0, 1), 3.0);
  EXPECT_EQ(w.code(2), "");
  EXPECT_EQ(w.editor.cellText(17), "B           ");  // the grid shows them there
}

TEST(ElementList, DeletingAMatrixKeepsLargerLaterOnes) {
  EditorWork w;
  w.addMatrix("A", 2, 2);
  w.addMatrix("BIG", 100, 3, 10);
  w.work.settings.listDialogCommand = kListMatricesCommand;
  w.platform.onDialog(kElementListDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Relación de matrices");
    // Dimensions print in two-wide fields, so 100 rows take three places and are not cut.
    EXPECT_EQ(d.items(kElementList),
              (std::vector<std::string>{"A              ( 2, 2)", "BIG            (100, 3)"}));
    d.choose(kElementList, 0);
    d.press(kElementDeleteButton);
    EXPECT_EQ(d.itemCount(kElementList), 1);
    d.press(kIdOk);
  });
  showElementList(w.work, kNoWindow);
  // BIG has 100 by 3 = 300 values, so index 299 is its last one; it must come through the move to
  // slot 0 unchanged.
  ASSERT_EQ(w.work.matrixTable.count, 1);
  EXPECT_EQ(std::string(w.work.matrixTable.entries[0].name), "BIG         ");
  EXPECT_DOUBLE_EQ(w.work.matrixTable.entries[0].values[299], 309);
  // The handle slot the moved matrix left behind is cleared.
  EXPECT_EQ(w.work.matrixHandles[1], nullptr);
}

TEST(ElementList, ScalarsBeginWithTheSampleSizeAndKeepTheirOrder) {
  EditorWork w;
  // NOBS counts sampleLast - sampleFirst + 1, so 0 through 23 gives 24.
  w.work.settings.sampleFirst = 0;
  w.work.settings.sampleLast = 23;
  addScalar(w.work, "K1", 1.5);
  addScalar(w.work, "K2", 2.5);
  addScalar(w.work, "K3", 3.5);
  w.work.settings.listDialogCommand = kListScalarsCommand;
  w.platform.onDialog(kElementListDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Relación de escalares");
    EXPECT_EQ(d.items(kElementList),
              (std::vector<std::string>{"NOBS    =  24", "K1          =   1.5000",
                                        "K2          =   2.5000", "K3          =   3.5000"}));
    d.choose(kElementList, 0);  // the NOBS line names no scalar
    d.press(kElementDeleteButton);
    // With NOBS at index 0, index 2 is K2, so K1 and K3 remain.
    d.choose(kElementList, 2);
    d.press(kElementDeleteButton);
    d.press(kIdOk);
  });
  showElementList(w.work, kNoWindow);
  ASSERT_EQ(w.work.scalarCount, 2);
  EXPECT_EQ(std::string(w.work.scalarTable.entries[0].name, 2), "K1");
  EXPECT_EQ(std::string(w.work.scalarTable.entries[1].name, 2), "K3");
  EXPECT_DOUBLE_EQ(w.work.scalarTable.entries[1].value, 3.5);

  // A nonzero value never reads as zero: the exponent form that fits its 8 characters.
  EditorWork small;
  // At 8 characters 5.06515e-07 rounds to 5.07E-07, while the minus sign of -0.00001 costs a
  // digit, giving -1.0E-05; zero keeps the fixed form.
  addScalar(small.work, "P", 5.06515e-07);
  addScalar(small.work, "N", -0.00001);
  addScalar(small.work, "Z", 0.0);
  small.work.settings.listDialogCommand = kListScalarsCommand;
  small.platform.onDialog(kElementListDialog, [](HeadlessDialog& d) {
    const std::vector<std::string> items = d.items(kElementList);
    EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.end()),
              (std::vector<std::string>{"P           = 5.07E-07", "N           = -1.0E-05",
                                        "Z           =   0.0000"}));
    d.press(kIdOk);
  });
  showElementList(small.work, kNoWindow);

  // With no scalars the list still holds the NOBS line.
  EditorWork empty;
  empty.work.settings.listDialogCommand = kListScalarsCommand;
  empty.platform.onDialog(kElementListDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.itemCount(kElementList), 1);
    d.press(kIdOk);
  });
  showElementList(empty.work, kNoWindow);
}

}  // namespace
}  // namespace tarsil::testing
