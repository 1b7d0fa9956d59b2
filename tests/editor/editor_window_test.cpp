// The editor as a user meets it: moving among the cells with the keys and the mouse, typing
// in the entry box, committing, scrolling, painting.
#include "shell/editor/editor_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/editor/editor_services.h"
#include "shell/editor/series_editing.h"
#include "tests/editor/editor_test_work.h"

namespace tarsil::testing {
namespace {

struct MoveCase {
  const char* name;
  int columnOffset;  // where the grid stands before the key
  int start;         // the current cell (clicked) before the key
  Key key;
  bool shift;
  int expectedCell;
  int expectedColumnOffset;
  int expectedRowOffset;
};

class SeriesNavigation : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SeriesNavigation, KeysMoveTheCurrentCellAndPageAtTheEdges) {
  const MoveCase& c = GetParam();
  EditorWork w;
  if (c.columnOffset != 0)
    w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition,
                      c.columnOffset);
  w.click(c.start);
  ASSERT_EQ(w.editor.currentCell(), c.start);
  w.press(c.key, c.shift);
  EXPECT_EQ(w.editor.currentCell(), c.expectedCell);
  EXPECT_EQ(w.editor.view().columnOffset, c.expectedColumnOffset);
  EXPECT_EQ(w.editor.view().rowOffset, c.expectedRowOffset);
  EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kCell);
  EXPECT_EQ(w.editor.focusedCell(), c.expectedCell);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesNavigation,
    ::testing::Values(
        MoveCase{"TabNextColumn", 0, 17, Key::kTab, false, 34, 0, 0},
        MoveCase{"TabFromLastColumnPagesRight", 0, 90, Key::kTab, false, 17, 5, 0},
        MoveCase{"TabAtRightEndStays", 95, 85, Key::kTab, false, 17, 95, 0},
        MoveCase{"ShiftTabFromFirstColumnPagesLeft", 10, 20, Key::kTab, true, 17, 5, 0},
        MoveCase{"ShiftTabPreviousColumn", 0, 40, Key::kTab, true, 23, 0, 0},
        MoveCase{"DownFromRow16PagesDown", 0, 33, Key::kDown, false, 18, 0, 16},
        MoveCase{"EnterFromLastCellPagesDown", 0, 101, Key::kReturn, false, 86, 0, 16},
        MoveCase{"EnterMovesDown", 0, 20, Key::kReturn, false, 21, 0, 0},
        MoveCase{"UpFromFirstEditableWraps", 0, 17, Key::kUp, false, 101, 0, 0},
        MoveCase{"UpFromRowOneReachesTheCode", 0, 35, Key::kUp, false, 34, 0, 0},
        MoveCase{"PageDown", 0, 50, Key::kPageDown, false, 17, 0, 16},
        MoveCase{"PageUpAtTheTop", 0, 50, Key::kPageUp, false, 17, 0, 0},
        MoveCase{"Home", 0, 60, Key::kHome, false, 17, 0, 0},
        MoveCase{"End", 0, 20, Key::kEnd, false, 101, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorNavigation, PagingRightBesideLabelsMovesByFourAndStopsAt96) {
  EditorWork w;
  w.work.settings.observationLabelsFlag = 1;
  for (int i = 0; i < 30; ++i)
    w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kPageDown, 0);
  EXPECT_EQ(w.editor.view().columnOffset, 96);
  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kPageUp, 0);
  EXPECT_EQ(w.editor.view().columnOffset, 92);
  EXPECT_EQ(w.editor.currentCell(), 18);
}

TEST(EditorNavigation, VerticalThumbAndWheelScrollWithinTheStore) {
  EditorWork w;
  w.click(40);
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbTrack, 5000);
  EXPECT_EQ(w.editor.view().rowOffset, 3984);
  EXPECT_EQ(w.headless().scrollPosition(ScrollBar::kVertical), 3984);
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kLineUp, 0);
  EXPECT_EQ(w.editor.view().rowOffset, 3983);
  EXPECT_EQ(w.editor.currentCell(), 40);  // a vertical scroll keeps the current cell
  // The horizontal thumb moves the grid only when it is released.
  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbTrack, 7);
  EXPECT_EQ(w.editor.view().columnOffset, 0);
  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 7);
  EXPECT_EQ(w.editor.view().columnOffset, 7);
}

TEST(EditorNavigation, ClicksOnPeriodsTheLabelsHeaderAndThePositionBoxChangeNothing) {
  EditorWork w;
  w.work.settings.observationLabelsFlag = 1;
  w.click(40);
  for (const int cell : {0, 5, 17, kPositionBoxCell}) {
    w.click(cell);
    EXPECT_EQ(w.editor.currentCell(), 40) << cell;
  }
  w.click(20);  // a label cell
  EXPECT_EQ(w.editor.currentCell(), 20);
}

// A value typed in a cell after a move is a fresh entry: the box, which showed the old value
// right-aligned with ten decimals, holds only what is typed, and Enter stores that number in
// either editor. A comma is the decimal mark as much as the point. A typed code replaces the
// old code the same way.
TEST(EditorEntry, TypingInACellReplacesItsTextAndEnterStoresWhatTheBoxShows) {
  const struct {
    double old;      // the element's value before
    const char* shownBefore;
    const char* typed;
    double stored;
  } cases[] = {
      {static_cast<double>(317.6f), "      317.6000061035 ", "391.80", 391.80},
      {257.70, "      257.7000000000 ", "1000.25", 1000.25},
      {12.34, "       12.3400000000 ", "5", 5.0},
      {12.34, "       12.3400000000 ", "123456789", 123456789.0},
      {14.0, "       14.0000000000 ", "1,5", 1.5},
      {14.0, "       14.0000000000 ", "-0,25", -0.25},
  };
  for (const int mode : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(mode == 0 ? "series " : "matrix ") + c.typed);
      EditorWork w(kQuarterly, "1995#1#2000#4", mode);
      double& value = mode == 0 ? w.work.seriesStore.values[0][0] : w.work.workingMatrix.values[0];
      if (mode == 0) w.addSeries("INV", {c.old});
      else w.work.workingMatrix.present[0] = 1;
      value = c.old;
      w.click(18);
      EXPECT_EQ(w.editor.entryText(), c.shownBefore);
      w.type(c.typed);
      EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kEntryBox);
      EXPECT_EQ(w.editor.entryText(), c.typed + std::string(21 - std::strlen(c.typed), ' '));
      w.press(Key::kReturn);
      EXPECT_DOUBLE_EQ(value, c.stored);
      EXPECT_EQ(w.editor.currentCell(), 19);
      EXPECT_EQ(w.editor.entryText(), std::string(21, ' '));  // blank after the commit
      // Moved back, the cell's full text is the number typed.
      w.press(Key::kUp);
      char shown[32];
      std::snprintf(shown, sizeof shown, "%20.10f ", c.stored);
      EXPECT_EQ(w.editor.entryText(), shown);
    }
  }
  EditorWork code;
  code.addSeries("INV", {1.0});
  code.click(17);
  code.type("Y");
  code.press(Key::kReturn);
  EXPECT_EQ(code.code(0), "Y");  // not "YNV"
}

// A value typed into a series the last regression read is a change to its data at a row it
// read; at a row outside its sample it is not.
TEST(EditorEntry, TypingIntoARegressionsSeriesIsAChangeToItsDataAtTheRowsItRead) {
  const struct {
    int first;  // of the regression's sample
    bool refused;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EditorWork w;
    std::vector<double> x(24), y(24);
    for (int t = 0; t < 24; ++t) {
      x[t] = 1.0 + (t * 5) % 11;
      y[t] = 3.0 - 0.5 * x[t] + (t % 4) * 0.125;
    }
    w.addSeries("X", x);
    w.addSeries("Y", y);
    runStatements(w.work, kNoWindow, 0, "MC Y 1 X", c.first, 23);
    ASSERT_EQ(w.work.statementState.statementRunFailed, 0);
    w.click(18);  // X at the first observation
    w.enter("5");
    ASSERT_DOUBLE_EQ(w.value(0, 0), 5.0);
    w.platform.messages.clear();
    runStatements(w.work, kNoWindow, 0, "CR Y 1", c.first, 23);
    EXPECT_EQ(w.work.statementState.statementRunFailed != 0, c.refused);
    ASSERT_EQ(w.platform.messages.empty(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(w.platform.messages.back().text,
                "Los datos de la última regresión han cambiado. Repita la regresión");
    }
  }
}

TEST(EditorEntry, ValuePositionsKeepOnlyDigitsPointsAndMinus) {
  struct Case {
    const char* typed;
    double stored;
    bool present;
  };
  // Letters move the caret and store nothing: "ab7" leaves "  7". A text that reads as no
  // number ("-") stores 0; only a blank text stores a missing value.
  const Case cases[] = {{"1-2", 1.0, true},  {"1.2.3", 1.2, true}, {"-4.5", -4.5, true},
                        {"ab7", 7.0, true},  {"-", 0.0, true},     {"x", 0.0, false}};
  for (const Case& c : cases) {
    EditorWork w;
    w.addSeries("X", {9.0});
    w.click(18);
    w.enter(c.typed);
    EXPECT_DOUBLE_EQ(w.value(0, 0), c.stored) << c.typed;
    EXPECT_EQ(w.present(0, 0), c.present) << c.typed;
  }
}

TEST(EditorEntry, EscapeThenEnterStoresMissingAndBlanksACode) {
  EditorWork w;
  w.addSeries("X", {3.0, 4.0});
  w.click(18);
  w.press(Key::kEscape);
  w.press(Key::kReturn);
  EXPECT_FALSE(w.present(0, 0));
  EXPECT_DOUBLE_EQ(w.value(0, 0), 0.0);
  EXPECT_TRUE(w.present(1, 0));
  w.click(17);
  EXPECT_EQ(w.editor.entryText().substr(0, 9), "X        ");
  w.press(Key::kEscape);
  w.press(Key::kReturn);
  EXPECT_EQ(w.code(0), "");
}

// A scroll, a command of either editor or of the main menu, and the closing question's "Sí"
// take what was typed in the entry box, but never a blank: Escape, or a text erased, leaves
// the code and the value as stored. Only the user's own Enter stores the blank.
TEST(EditorEntry, NoScrollOrCommandStoresABlankOnlyEnterDoes) {
  struct Erasure {
    const char* name;
    int cell;
    std::function<void(EditorWork&)> erase;
  };
  const Erasure erasures[] = {
      {"EscapeOnTheCode", 17, [](EditorWork& w) { w.press(Key::kEscape); }},
      {"EscapeOnAValue", 18, [](EditorWork& w) { w.press(Key::kEscape); }},
      {"CodeTypedOverWithBlanks", 17, [](EditorWork& w) { w.type("   "); }},
      {"ValueErasedWithDelete", 18,
       [](EditorWork& w) {
         w.press(Key::kRight);
         w.press(Key::kLeft);
         for (int i = 0; i < kEntryBoxWidth; ++i) w.press(Key::kDelete);
       }},
  };
  struct Road {
    const char* name;
    std::function<void(EditorWork&)> take;
  };
  const auto scroll = [](ScrollBar bar, ScrollAction action, int position = 0) {
    return [=](EditorWork& w) { w.editor.onScroll(*w.window, bar, action, position); };
  };
  const auto command = [](int id) { return [id](EditorWork& w) { w.command(id); }; };
  const Road roads[] = {
      {"WheelNotch", scroll(ScrollBar::kVertical, ScrollAction::kLineDown)},
      {"VerticalBarPage", scroll(ScrollBar::kVertical, ScrollAction::kPageDown)},
      {"VerticalThumb", scroll(ScrollBar::kVertical, ScrollAction::kThumbTrack, 3)},
      {"HorizontalBar", scroll(ScrollBar::kHorizontal, ScrollAction::kLineDown)},
      {"HorizontalThumb", scroll(ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 2)},
      {"Ayuda", command(kEditorHelp)},
      {"Decimales", command(kEditorDecimals)},
      {"Imprimir", command(kEditorPrint)},
      {"RestaurarPantalla", command(kEditorRestoreScreen)},
      {"Salir", command(kEditorExit)},
      {"MainMenuCommand", [](EditorWork& w) { w.editor.commitShownCells(); }},
      {"ClosingQuestionYes",
       [](EditorWork& w) {
         w.editor.commitShownCells(false);  // before the question
         w.editor.commitShownCells(true);   // its "Sí"
       }},
  };
  for (const Erasure& e : erasures) {
    for (const Road& r : roads) {
      SCOPED_TRACE(std::string(e.name) + " then " + r.name);
      EditorWork w;
      w.addSeries("GAP", {3.0, 4.0});
      w.addSeries("Z", {5.0});
      w.click(e.cell);
      e.erase(w);
      ASSERT_TRUE(isAllBlank(w.editor.entryText()));
      r.take(w);
      EXPECT_EQ(w.code(0), "GAP");
      EXPECT_EQ(w.work.seriesStore.seriesCount, 2);
      EXPECT_TRUE(w.present(0, 0));
      EXPECT_DOUBLE_EQ(w.value(0, 0), 3.0);
      EXPECT_DOUBLE_EQ(w.value(1, 0), 4.0);
      EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kCell);
    }
    // The user's own Enter stores the blank: the value missing, the code erased and its
    // series deleted by the next command.
    SCOPED_TRACE(std::string(e.name) + " then Enter");
    EditorWork w;
    w.addSeries("GAP", {3.0, 4.0});
    w.addSeries("Z", {5.0});
    w.click(e.cell);
    e.erase(w);
    w.press(Key::kReturn);
    ASSERT_TRUE(w.editor.commitShownCells());
    if (e.cell == 17) {
      EXPECT_EQ(w.work.seriesStore.seriesCount, 1);
      EXPECT_EQ(w.code(0), "Z");
      EXPECT_DOUBLE_EQ(w.value(0, 0), 5.0);
    } else {
      EXPECT_EQ(w.work.seriesStore.seriesCount, 2);
      EXPECT_FALSE(w.present(0, 0));
      EXPECT_TRUE(w.present(1, 0));
    }
  }
}

// The matrix editor alike: Escape on an element or on the name box, then a scroll, one of the
// editor's commands or a command of the main menu, keeps the element and the name.
TEST(EditorEntry, NoMatrixScrollOrCommandStoresABlank) {
  struct Road {
    const char* name;
    std::function<void(EditorWork&)> take;
  };
  const auto command = [](int id) { return [id](EditorWork& w) { w.command(id); }; };
  const Road roads[] = {
      {"WheelNotch",
       [](EditorWork& w) {
         w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kLineDown, 0);
         w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kLineUp, 0);
       }},
      {"HorizontalBar",
       [](EditorWork& w) {
         w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kPageDown, 0);
       }},
      {"Decimales", command(kEditorDecimals)},
      {"Imprimir", command(kEditorPrint)},
      {"Ayuda", command(kEditorHelp)},
      {"MainMenuCommand", [](EditorWork& w) { w.editor.commitShownCells(); }},
      {"SalvarMatriz", command(kEditorSaveMatrix)},
  };
  for (const int cell : {18, kNameBoxCell}) {
    for (const Road& r : roads) {
      SCOPED_TRACE(std::string(cell == 18 ? "element" : "name box") + " then " + r.name);
      EditorWork w(kQuarterly, "1995#1#2000#4", 1);
      w.enter("M");
      w.enter("5");
      w.enter("6");
      w.click(cell);
      w.press(Key::kEscape);
      r.take(w);
      if (std::string(r.name) == "SalvarMatriz") {
        EXPECT_TRUE(w.platform.messages.empty()) << w.lastMessage();
        ASSERT_EQ(w.work.matrixTable.count, 1);
        const MatrixEntry& m = w.work.matrixTable.entries[0];
        EXPECT_EQ(std::string(m.name), "M           ");
        EXPECT_EQ(std::vector<double>(m.values, m.values + 2), (std::vector<double>{5, 6}));
      } else {
        EXPECT_EQ(w.work.workingMatrix.present[0], 1);
        EXPECT_DOUBLE_EQ(w.work.workingMatrix.values[0], 5.0);
        EXPECT_EQ(w.work.workingMatrix.name[0], 'M');
      }
    }
  }
}

TEST(EditorEntry, ValuesNeedACodeAndAPeriod) {
  EditorWork w;  // 24 quarters
  w.click(35);   // a column without a code
  w.enter("7");
  EXPECT_FALSE(w.present(0, 1));
  w.addSeries("X", {});
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 20);
  w.click(18 + 5);  // observation 24: past the work's range, its period label is blank
  w.enter("7");
  EXPECT_FALSE(w.present(24, 0));
  w.click(18 + 3);  // observation 23, the last quarter
  w.enter("7");
  EXPECT_TRUE(w.present(23, 0));
}

TEST(EditorEntry, CodesAreStoredAsTypedAndCheckedAtTheNextCommit) {
  EditorWork w;
  w.click(17);
  w.enter("abc");
  EXPECT_EQ(w.code(0), "abc");
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kLineDown, 0);
  EXPECT_EQ(w.code(0), "ABC");
  EXPECT_TRUE(w.platform.messages.empty());
}

TEST(EditorEntry, LabelsAreStoredPaddedToTwelve) {
  EditorWork w;
  w.work.settings.observationLabelsFlag = 1;
  w.click(19);
  w.enter("Madrid");
  EXPECT_EQ(std::string(w.work.seriesStore.observationLabels[1]), "Madrid      ");
  EXPECT_EQ(w.editor.currentCell(), 20);
  // A label read from a file keeps twelve whole characters, accents included, and the grid
  // shows all of them.
  writeLabelField(w.work.seriesStore.observationLabels[2], "  Castellón de la Plana");
  EXPECT_EQ(std::string(w.work.seriesStore.observationLabels[2]), "  Castellón ");
  fillSeriesGrid(w.work, w.work.mainWindow);
  EXPECT_EQ(std::string(w.work.seriesStore.observationLabels[2]), "Castellón   ");
  EXPECT_EQ(w.editor.cellText(20), "Castellón   ");
}

TEST(EditorEntry, AClickWhileTypingDropsTheText) {
  EditorWork w;
  w.addSeries("X", {1.0, 2.0});
  w.click(18);
  w.type("99");
  w.click(19);
  EXPECT_DOUBLE_EQ(w.value(0, 0), 1.0);
  EXPECT_EQ(w.editor.entryText(), "        2.0000000000 ");
}

TEST(EditorEntry, CaretKeysBackspaceDeleteAndTheWrapAtTheLastColumn) {
  EditorWork w;
  w.addSeries("X", {});
  w.click(18);
  w.press(Key::kBackspace);  // at column 0: nothing
  EXPECT_EQ(w.editor.entryCaret(), 0);
  w.type("12345");
  w.press(Key::kLeft);
  w.press(Key::kLeft);
  w.press(Key::kDelete);  // removes the 4
  w.press(Key::kBackspace);  // removes the 3
  EXPECT_EQ(w.editor.entryText().substr(0, 5), "125  ");
  w.press(Key::kHome);  // commits and makes the first editable cell current
  EXPECT_DOUBLE_EQ(w.value(0, 0), 125.0);
  EXPECT_EQ(w.editor.currentCell(), 17);

  EditorWork wrap;
  wrap.click(17);
  wrap.type("ABCDEFGHIJKLMNOPQRSTU");  // the 21st character goes to column 0
  EXPECT_EQ(wrap.editor.entryText(), "UBCDEFGHIJKLMNOPQRST ");
}

// The entry box shows a value with ten decimals, cut to its width: passing through it without
// typing stores nothing, so no digit is lost and a result stays the engine's; what is typed
// over the shown text is stored as it reads.
TEST(EditorEntry, LeftOrRightInACellOpensTheFullValueAndOnlyTypingStoresIt) {
  const struct {
    double value;
    const char* typed;  // over the shown text, from its first column
    double stored;
  } cases[] = {{1.123456789012, "", 1.123456789012},
               {1.5e-12, "", 1.5e-12},
               {1.2345678901234567e23, "", 1.2345678901234567e23},  // wider than the box
               {-98765.4321, "", -98765.4321},
               {1.123456789012, "5", 5.0}};  // "5" over the first blank ends the number
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    for (const Key key : {Key::kDown, Key::kTab, Key::kReturn, Key::kUp}) {
      EditorWork w;
      w.addSeries("_RES", {c.value, 2.0});
      noteEngineOutputSeries(w.work, "_RES");
      w.click(key == Key::kUp ? 19 : 18);
      if (key == Key::kUp) w.press(Key::kUp);
      w.press(Key::kRight);
      EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kEntryBox);
      EXPECT_EQ(w.editor.entryCaret(), 1);
      w.press(Key::kLeft);
      w.type(c.typed);
      w.press(key);
      EXPECT_DOUBLE_EQ(w.value(0, 0), c.stored);
      EXPECT_TRUE(w.present(0, 0));
      EXPECT_EQ(isEngineOutputSeries(w.work, "_RES"), *c.typed == '\0');
    }
  }
}

// Enter in the matrix editor's entry box without typing leaves the element as it was.
TEST(EditorEntry, AnElementPassedThroughWithoutTypingKeepsItsValue) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  w.work.workingMatrix.values[0] = 3.14159265358979;
  w.work.workingMatrix.present[0] = 1;
  w.click(18);
  w.press(Key::kRight);
  w.press(Key::kReturn);
  EXPECT_DOUBLE_EQ(w.work.workingMatrix.values[0], 3.14159265358979);
  EXPECT_EQ(w.work.workingMatrix.present[0], 1);
}

// Shift counts where it goes down and up: in a cell it turns Tab back, in the entry box it is
// not seen, so Shift+Tab after typing commits and moves forward; a Shift released in the entry
// box leaves Tab turned back until Shift goes up in a cell or a character is typed in one.
TEST(EditorEntry, ShiftCountsOnlyWherePressedAndReleased) {
  EditorWork w;
  w.addSeries("X", {});
  w.addSeries("Y", {});
  w.addSeries("Z", {});
  w.click(40);
  w.type("5");
  w.press(Key::kTab, true);  // from the entry box: forward
  EXPECT_DOUBLE_EQ(w.value(5, 1), 5.0);
  EXPECT_EQ(w.editor.currentCell(), 57);
  w.press(Key::kTab, true);  // from a cell: back
  EXPECT_EQ(w.editor.currentCell(), 40);
  EXPECT_FALSE(w.editor.shiftDown());

  // Shift down in a cell, Right to the entry box, Shift up there: Tab stays turned back.
  w.editor.onKeyDown(*w.window, Key::kShift, {true, false});
  w.press(Key::kRight);
  EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kEntryBox);
  w.editor.onKeyUp(*w.window, Key::kShift);
  EXPECT_TRUE(w.editor.shiftDown());
  w.press(Key::kTab);  // committed in the entry box, moved by the cell: back
  EXPECT_EQ(w.editor.currentCell(), 23);
  w.press(Key::kTab);  // from the first column: pages left, the first cell current
  EXPECT_EQ(w.editor.currentCell(), 17);
  // Shift pressed and released in a cell clears it.
  w.editor.onKeyDown(*w.window, Key::kShift, {true, false});
  w.editor.onKeyUp(*w.window, Key::kShift);
  w.press(Key::kTab);
  EXPECT_EQ(w.editor.currentCell(), 34);

  // So does a character typed in a cell.
  w.editor.onKeyDown(*w.window, Key::kShift, {true, false});
  w.press(Key::kLeft);
  w.editor.onKeyUp(*w.window, Key::kShift);
  w.press(Key::kDown);  // back among the cells, Shift still noted
  ASSERT_TRUE(w.editor.shiftDown());
  w.type("7");
  EXPECT_FALSE(w.editor.shiftDown());
  w.press(Key::kTab);
  EXPECT_EQ(w.editor.currentCell(), 52);
  EXPECT_DOUBLE_EQ(w.value(0, 1), 7.0);
}

// After a command or a scroll that moves the view, the entry box holds the full text of the
// new current cell, never the text of the cell that was current before.
TEST(EditorEntry, EveryViewChangeReloadsTheEntryBox) {
  struct Case {
    const char* name;
    std::function<void(EditorWork&)> act;
  };
  const auto command = [](int id) { return [id](EditorWork& w) { w.command(id); }; };
  const auto scroll = [](ScrollBar bar, ScrollAction action, int position = 0) {
    return [=](EditorWork& w) { w.editor.onScroll(*w.window, bar, action, position); };
  };
  const Case cases[] = {
      {"DeleteObservation",
       [](EditorWork& w) {
         w.platform.queueAnswer(MessageAnswer::kOk);
         w.command(kEditorDeleteObservation);
       }},
      {"Sort",
       [](EditorWork& w) {
         w.platform.onDialog(kSortDialog, [](HeadlessDialog& d) {
           d.choose(kSortSeriesList, 1);
           d.press(kIdOk);
         });
         w.command(kEditorSortSeries);
       }},
      {"RestoreScreen", command(kEditorRestoreScreen)},
      {"DeleteAllSeries", command(kEditorDeleteAllSeries)},
      {"Help", command(kEditorHelp)},
      {"Decimals", command(kEditorDecimals)},
      {"Print", command(kEditorPrint)},
      {"PageRight", scroll(ScrollBar::kHorizontal, ScrollAction::kPageDown)},
      {"HorizontalThumb", scroll(ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 1)},
      {"PageDown", scroll(ScrollBar::kVertical, ScrollAction::kPageDown)},
      {"LineDown", scroll(ScrollBar::kVertical, ScrollAction::kLineDown)},
      {"VerticalThumb", scroll(ScrollBar::kVertical, ScrollAction::kThumbTrack, 2)},
      {"SeriesChangedElsewhere",
       [](EditorWork& w) {
         w.work.seriesStore.values[2][1] = 55;
         fillSeriesGrid(w.work, kNoWindow);
       }},
  };
  for (const Case& c : cases) {
    EditorWork w(kUndated, "");
    w.work.settings.observationLabelsFlag = 1;
    for (int t = 0; t < 40; ++t)
      writeLabelField(w.work.seriesStore.observationLabels[t], "L" + std::to_string(t));
    std::vector<double> values;
    for (int t = 0; t < 40; ++t) values.push_back(100 + t + 0.6);
    w.addSeries("A", values);
    w.addSeries("PUC", values);
    w.click(52 + 2);  // PUC at observation 2: the box shows 102.6
    ASSERT_EQ(w.editor.entryText(), "      102.6000000000 ");
    c.act(w);
    bool outside = false;
    const std::string expected = fitCharacters(
        entryTextOfCell(w.work, w.editor.currentCell(), w.editor.view(), outside), kEntryBoxWidth);
    EXPECT_EQ(w.editor.entryText(), expected) << c.name;
    EXPECT_NE(w.editor.entryText(), "      102.6000000000 ") << c.name;
  }
}

// A scroll is no change of focus: the wheel, the scroll bars and their thumbs take what was
// typed in the entry box first, as Page Down does, also where nothing scrolls; the value is
// stored and the grid shows it.
TEST(EditorEntry, EveryScrollTakesTheTypedTextFirst) {
  struct Case {
    const char* name;
    ScrollBar bar;
    ScrollAction action;
    int position;
  };
  const Case cases[] = {
      {"WheelDown", ScrollBar::kVertical, ScrollAction::kLineDown, 0},
      {"WheelUpAtTheTop", ScrollBar::kVertical, ScrollAction::kLineUp, 0},
      {"VerticalBarPageDown", ScrollBar::kVertical, ScrollAction::kPageDown, 0},
      {"VerticalBarPageUpAtTheTop", ScrollBar::kVertical, ScrollAction::kPageUp, 0},
      {"VerticalThumbDragged", ScrollBar::kVertical, ScrollAction::kThumbTrack, 3},
      {"VerticalThumbReleased", ScrollBar::kVertical, ScrollAction::kThumbPosition, 40},
      {"WheelAcross", ScrollBar::kHorizontal, ScrollAction::kLineDown, 0},
      {"HorizontalBarPageRight", ScrollBar::kHorizontal, ScrollAction::kPageDown, 0},
      {"HorizontalBarPageLeftAtTheStart", ScrollBar::kHorizontal, ScrollAction::kPageUp, 0},
      {"HorizontalThumbReleased", ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 2},
  };
  for (const Case& c : cases) {
    for (const int mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (mode == 0 ? " series" : " matrix"));
      EditorWork w(kQuarterly, "1995#1#2000#4", mode);
      w.addSeries("X", {1, 2, 3});
      w.click(20);  // observation or matrix row 2 of the first column
      w.type("77");
      ASSERT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kEntryBox);
      w.editor.onScroll(*w.window, c.bar, c.action, c.position);
      if (mode == 0) {
        EXPECT_DOUBLE_EQ(w.value(2, 0), 77.0);
        EXPECT_TRUE(w.present(2, 0));
      } else {
        EXPECT_DOUBLE_EQ(w.work.workingMatrix.values[2 * kMatrixSide], 77.0);
        EXPECT_EQ(w.work.workingMatrix.present[2 * kMatrixSide], 1);
      }
      EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kCell);
      EXPECT_TRUE(w.platform.messages.empty());
      // Back at the start, the cell shows what was typed.
      w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 0);
      w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 0);
      EXPECT_EQ(w.editor.cellText(20), "       77.00");
    }
  }
}

// A click on a scroll bar takes the keyboard away from the grid: after every scroll the
// editor's window has it back and the current cell holds it, as after a key move, whether the
// keyboard was in a cell, in the entry box (typing or not) or in the matrix name box; what is
// typed next lands in the current cell.
TEST(EditorEntry, EveryScrollGivesTheKeyboardBackToTheCurrentCell) {
  struct Scroll {
    const char* name;
    ScrollBar bar;
    ScrollAction action;
    int position;
  };
  const Scroll scrolls[] = {
      {"VerticalArrowDown", ScrollBar::kVertical, ScrollAction::kLineDown, 0},
      {"VerticalArrowUpAtTheTop", ScrollBar::kVertical, ScrollAction::kLineUp, 0},
      {"VerticalTrough", ScrollBar::kVertical, ScrollAction::kPageDown, 0},
      {"VerticalThumbDragged", ScrollBar::kVertical, ScrollAction::kThumbTrack, 3},
      {"VerticalThumbReleased", ScrollBar::kVertical, ScrollAction::kThumbPosition, 3},
      {"HorizontalArrowRight", ScrollBar::kHorizontal, ScrollAction::kLineDown, 0},
      {"HorizontalTrough", ScrollBar::kHorizontal, ScrollAction::kPageDown, 0},
      {"HorizontalThumbDragged", ScrollBar::kHorizontal, ScrollAction::kThumbTrack, 2},
      {"HorizontalThumbReleased", ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 2},
  };
  struct Start {
    const char* name;
    int mode;
    std::function<void(EditorWork&)> before;
  };
  const Start starts[] = {
      {"SeriesCell", 0, [](EditorWork& w) { w.click(20); }},
      {"SeriesTyping", 0, [](EditorWork& w) { w.click(20); w.type("66"); }},
      {"SeriesEntryBoxOpened", 0, [](EditorWork& w) { w.click(20); w.press(Key::kRight); }},
      {"MatrixElement", 1, [](EditorWork& w) { w.click(20); w.type("66"); }},
      {"MatrixNameBox", 1, [](EditorWork&) {}},
  };
  for (const Start& start : starts) {
    for (const Scroll& c : scrolls) {
      SCOPED_TRACE(std::string(start.name) + " then " + c.name);
      EditorWork w(kQuarterly, "1995#1#2000#4", start.mode);
      w.addSeries("X", {1, 2, 3});
      start.before(w);
      w.platform.focusedWindow = nullptr;  // the scroll bar's click took the keyboard
      w.editor.onScroll(*w.window, c.bar, c.action, c.position);
      EXPECT_TRUE(w.window->hasFocus());
      EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kCell);
      EXPECT_EQ(w.editor.focusedCell(), w.editor.currentCell());
      EXPECT_EQ(w.editor.markedCell(),
                w.editor.currentCell() < kGridCellCount ? w.editor.currentCell() : -1);
      // The entry box shows the current cell, ready for typing over it.
      bool outside = false;
      EXPECT_EQ(w.editor.entryText(),
                fitCharacters(entryTextOfCell(w.work, w.editor.currentCell(), w.editor.view(),
                                              outside),
                              kEntryBoxWidth));
    }
  }
  // Typing after a click on the vertical arrow goes on in the grid: 12, Tab, 55, Return.
  EditorWork w;
  w.addSeries("X", {1, 2, 3});
  w.addSeries("Y", {});
  w.press(Key::kDown);
  w.type("66");
  w.platform.focusedWindow = nullptr;
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kLineDown, 0);
  EXPECT_DOUBLE_EQ(w.value(0, 0), 66.0);
  ASSERT_EQ(w.editor.currentCell(), 18);  // now observation 1
  w.type("12");
  w.press(Key::kTab);
  w.type("55");
  w.press(Key::kReturn);
  EXPECT_DOUBLE_EQ(w.value(1, 0), 12.0);
  EXPECT_DOUBLE_EQ(w.value(1, 1), 55.0);
  EXPECT_EQ(w.editor.currentCell(), 36);
}

// A code refused at a command of the main menu is selected, and the editor's window has the
// keyboard for its correction, even when a scroll bar had taken it.
TEST(EditorWindow, ARefusedCodeSelectedTakesTheKeyboardForItsCorrection) {
  EditorWork w;
  w.addSeries("Y", {1});
  w.click(34);
  w.enter("51");
  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 20);
  w.platform.focusedWindow = nullptr;
  EXPECT_FALSE(w.editor.commitShownCells());
  EXPECT_EQ(w.lastMessage(), "Primer caracter código no válido51");
  EXPECT_TRUE(w.window->hasFocus());
  EXPECT_EQ(w.editor.view().columnOffset, 1);
  ASSERT_EQ(w.editor.currentCell(), 17);
  EXPECT_EQ(w.editor.focusedCell(), 17);
  w.type("Z51");
  w.press(Key::kReturn);
  EXPECT_TRUE(w.editor.commitShownCells());
  EXPECT_EQ(w.code(1), "Z51");
}

// Every command of either editor finds the text typed and never entered in its place: the
// matrix of the last element typed is saved whole, the name typed is the one shown.
TEST(EditorEntry, TheMatrixEditorsOwnCommandsTakeTheTypedTextFirst) {
  {
    EditorWork w(kQuarterly, "1995#1#2000#4", 1);
    w.type("m");
    w.press(Key::kReturn);  // on to element (0, 0)
    w.enter("1");
    w.enter("3");
    w.click(35);  // element (0, 1)
    w.enter("2");
    w.type("4");  // element (1, 1), not entered
    w.command(kEditorSaveMatrix);
    EXPECT_TRUE(w.platform.messages.empty()) << w.lastMessage();
    ASSERT_EQ(w.work.matrixTable.count, 1);
    const MatrixEntry& m = w.work.matrixTable.entries[0];
    EXPECT_EQ(std::string(m.name), "M           ");
    ASSERT_EQ(m.rows, 2);
    ASSERT_EQ(m.cols, 2);
    EXPECT_EQ(std::vector<double>(m.values, m.values + 4), (std::vector<double>{1, 2, 3, 4}));
  }
  {
    EditorWork w(kQuarterly, "1995#1#2000#4", 1);
    w.addMatrix("B", 2, 2, 10);
    w.type("b");  // in the name box, not entered
    w.command(kEditorShowMatrix);
    EXPECT_TRUE(w.platform.messages.empty()) << w.lastMessage();
    EXPECT_EQ(w.work.workingMatrix.values[1], 11);
    EXPECT_EQ(w.work.workingMatrix.values[kMatrixSide], 12);
    EXPECT_EQ(w.editor.cellText(kNameBoxCell).substr(0, 2), "B ");
  }
  // The commands that keep the working matrix find the element typed there.
  for (const int id : {kEditorPrint, kEditorDecimals, kEditorHelp}) {
    SCOPED_TRACE(id);
    EditorWork w(kQuarterly, "1995#1#2000#4", 1);
    w.click(19);
    w.type("4");
    w.command(id);
    EXPECT_EQ(w.work.workingMatrix.present[kMatrixSide], 1);
    EXPECT_DOUBLE_EQ(w.work.workingMatrix.values[kMatrixSide], 4.0);
  }
}

TEST(EditorEntry, TextTypedAfterDeletingAnObservationGoesOverTheNewCellsText) {
  EditorWork w(kUndated, "");
  w.work.settings.observationLabelsFlag = 1;
  writeLabelField(w.work.seriesStore.observationLabels[0], "UNO");
  writeLabelField(w.work.seriesStore.observationLabels[1], "DOS");
  w.addSeries("PUC", {141.6, 150.0});
  w.click(35);
  w.platform.queueAnswer(MessageAnswer::kOk);
  w.command(kEditorDeleteObservation);
  ASSERT_EQ(w.editor.currentCell(), 18);  // the first label
  EXPECT_EQ(w.editor.entryText().substr(0, 4), "DOS ");
  w.press(Key::kRight);  // into the box: typing there overtypes the new cell's text
  w.press(Key::kLeft);
  w.type("Z");
  w.press(Key::kReturn);
  EXPECT_EQ(std::string(w.work.seriesStore.observationLabels[0]), "ZOS         ");
  EXPECT_DOUBLE_EQ(w.value(0, 0), 150.0);
}

TEST(EditorEntry, MatrixCommandsAndScrollsReloadTheEntryBox) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  w.addMatrix("B", 2, 7, 1);
  w.click(kNameBoxCell);
  w.enter("B");
  w.command(kEditorShowMatrix);
  EXPECT_EQ(w.editor.currentCell(), kNameBoxCell);
  EXPECT_EQ(w.editor.entryText().substr(0, 9), "B        ");
  w.click(19);  // element (1, 0): 8
  EXPECT_EQ(w.editor.entryText(), "        8.0000000000 ");
  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kPageDown, 0);
  EXPECT_EQ(w.editor.currentCell(), 18);
  EXPECT_EQ(w.editor.entryText(), "        6.0000000000 ");  // element (0, 5)
}

TEST(EditorEntry, MatrixNameBoxAndElementsOutsideTheLayout) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  EXPECT_EQ(w.editor.currentCell(), kNameBoxCell);
  w.type("abcdefghij");
  w.press(Key::kReturn);
  EXPECT_EQ(std::string(w.work.workingMatrix.name), "abcdefgh");
  EXPECT_EQ(w.editor.currentCell(), 18);
  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 38);
  w.click(51);  // column 3 shows the layout's column 40, which does not exist
  w.enter("5");
  for (int k = 0; k < kMatrixBlockSize; ++k) ASSERT_EQ(w.work.workingMatrix.present[k], 0);
}

TEST(EditorEntry, MatrixHeaderTakesNoKeysOnlyAClickLeavesIt) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  w.click(36);
  w.press(Key::kUp);
  EXPECT_EQ(w.editor.currentCell(), 35);
  w.press(Key::kUp);
  EXPECT_EQ(w.editor.currentCell(), 34);  // the column number header
  w.press(Key::kDown);
  EXPECT_EQ(w.editor.currentCell(), 34);
  w.click(52);
  EXPECT_EQ(w.editor.currentCell(), 52);
}

TEST(EditorWindow, PaintsTheVisibleCellsAndMarksTheCurrentOne) {
  EditorWork w;
  w.addSeries("X", {1.5});
  w.click(18);
  RecordingCanvas canvas = w.headless().paint();
  EXPECT_TRUE(canvas.hasText("        1.50"));
  EXPECT_TRUE(canvas.hasText("1995.1; X"));
  EXPECT_TRUE(canvas.hasText("        1.5000000000"));
  // 102 cells plus the position box and the entry box; only the current cell is bordered.
  EXPECT_EQ(canvas.count(RecordingCanvas::OpKind::kText), 104);
  EXPECT_EQ(canvas.count(RecordingCanvas::OpKind::kRectangle), 3);
  EXPECT_TRUE(w.headless().caretVisible());
  EXPECT_EQ(w.headless().menuName(), "MENU3");
}

TEST(EditorWindow, UndatedWorksOfferDeletingAndSorting) {
  for (const int type : {kUndated, kAnnual}) {
    EditorWork w(type, type == kUndated ? "" : "1990#    #2000#    ");
    EXPECT_EQ(w.headless().menuEnabled_[kEditorDeleteObservation], type == kUndated);
    EXPECT_EQ(w.headless().menuEnabled_[kEditorSortSeries], type == kUndated);
  }
}

TEST(EditorWindow, ARefusedCodeStopsACommandButNotAScroll) {
  EditorWork w;
  w.addSeries("A", {1.0});
  w.addSeries("A", {2.0});
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kPageDown, 0);
  EXPECT_TRUE(w.platform.messages.empty());
  EXPECT_EQ(w.editor.view().rowOffset, 16);
  w.command(kEditorRestoreScreen);
  EXPECT_EQ(w.lastMessage(), "Códigos repetidos : A");
  EXPECT_EQ(w.platform.messages.back().caption, "Proceso cancelado");
  EXPECT_EQ(w.editor.view().rowOffset, 16);  // the command did nothing more
}

// A command or the editor's Salir refused for a code brings the grid to that code and makes
// its cell current, however far the user scrolled away; of two codes of one name, the one
// typed last.
TEST(EditorWindow, ARefusedCodeIsBroughtIntoViewAndSelected) {
  struct Case {
    const char* name;
    bool labels;
    int typedColumn;   // the store column whose code is typed
    const char* code;
    int scrollAfter;   // where the user scrolls before the command
    int command;
    const char* message;
    int columnOffset;  // where the grid then stands
    int cell;
  };
  const Case cases[] = {
      {"RepeatedFarRight", false, 12, "y", 0, kEditorRestoreScreen, "Códigos repetidos : Y", 8,
       5 * kCellsPerColumn},
      {"RepeatedEarlierColumnRenamed", false, 0, "x1", 0, kEditorExit,
       "Códigos repetidos : X1", 0, kCellsPerColumn},
      {"RepeatedBesideLabels", true, 20, "y", 0, kEditorHelp, "Códigos repetidos : Y", 17,
       5 * kCellsPerColumn},
      {"InvalidLeftOfTheView", false, 2, "51ES", 30, kEditorPrint,
       "Primer caracter código no válido51ES", 2, kCellsPerColumn},
      {"InvalidInView", false, 3, "a-b", 0, kEditorDecimals, "Código de serie no válido:a-b", 0,
       4 * kCellsPerColumn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorWork w;
    w.work.settings.observationLabelsFlag = c.labels ? 1 : 0;
    w.addSeries("Y", {1});
    w.addSeries("X1", {2});
    const int page = c.labels ? 4 : 5;
    const int first = c.labels ? 2 : 1;
    const int offset = std::min(c.typedColumn, kMaxSeries - page);
    w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, offset);
    w.click((c.typedColumn - offset + first) * kCellsPerColumn);
    w.enter(c.code);
    w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition,
                      c.scrollAfter);
    ASSERT_TRUE(w.platform.messages.empty());
    w.command(c.command);
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.editor.view().columnOffset, c.columnOffset);
    EXPECT_EQ(w.headless().scrollPosition(ScrollBar::kHorizontal), c.columnOffset);
    EXPECT_EQ(w.editor.currentCell(), c.cell);
    EXPECT_EQ(w.editor.focus(), SeriesMatrixEditor::Focus::kCell);
    EXPECT_EQ(w.editor.focusedCell(), c.cell);
    EXPECT_EQ(w.editor.markedCell(), c.cell);
    // The entry box holds the refused code, ready to be mended.
    EXPECT_EQ(w.editor.entryText().substr(0, std::string(c.code).size()), c.code);
    EXPECT_EQ(w.work.seriesStore.seriesCount, 2);
  }
  // In the matrix editor a refused name selects the name box.
  EditorWork m(kQuarterly, "1995#1#2000#4", 1);
  m.click(20);
  m.command(kEditorRestoreScreen);
  EXPECT_EQ(m.lastMessage(), "Introduzca Nombre Matriz y apriete \"Enter\"");
  EXPECT_EQ(m.editor.currentCell(), kNameBoxCell);
  EXPECT_EQ(m.editor.focusedCell(), kNameBoxCell);
}

TEST(EditorWindow, ClosingCommitsCompactsAndRecomputesTheBounds) {
  EditorWork w;
  w.click(34);  // series typed in column 2, column 1 left empty
  w.enter("y");
  w.click(36);
  w.enter("4");
  w.enter("5");
  w.command(kEditorExit);
  EXPECT_FALSE(w.window->isVisible());
  EXPECT_EQ(w.work.seriesStore.seriesCount, 1);
  EXPECT_EQ(w.code(0), "Y");
  EXPECT_DOUBLE_EQ(w.value(1, 0), 4.0);
  EXPECT_EQ(w.work.seriesStore.firstObservation[0], 1);
  EXPECT_EQ(w.work.seriesStore.lastObservation[0], 2);
}

TEST(EditorWindow, DecimalsRefillTheGrid) {
  // The decimals dialog comes from the editor's services, filled as the program fills them.
  ASSERT_NE(editorServices().chooseEditorDecimals, nullptr);
  EditorWork w;
  w.addSeries("X", {1.25});
  w.click(40);
  w.platform.onDialog(1211, [](HeadlessDialog& d) {
    d.press(6005);  // "Cuatro decimales"
    d.press(kIdOk);
  });
  w.command(kEditorDecimals);
  EXPECT_EQ(w.work.settings.decimalsSetting, 4);
  EXPECT_EQ(w.editor.cellText(18), "      1.2500");
  EXPECT_EQ(w.editor.currentCell(), 17);  // the view is reset
  EXPECT_EQ(w.editor.focusedCell(), 17);
}

}  // namespace
}  // namespace tarsil::testing
