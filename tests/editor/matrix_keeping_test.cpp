// The matrix editor's view and the elements typed in it: switching editors starts the grid at
// the top left, no scroll leaves the 40 x 40 layout, and a matrix typed and never stored is
// asked about before the editor closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/editor/editor_window.h"
#include "tests/editor/editor_test_work.h"

namespace tarsil::testing {
namespace {

constexpr int kHorizontal = static_cast<int>(ScrollBar::kHorizontal);
constexpr int kVertical = static_cast<int>(ScrollBar::kVertical);
constexpr int kLastMatrixColumnHeader = 5 * kCellsPerColumn;  // the fifth data column's number

// The view and both scroll bars as the user sees them.
struct Seen {
  int columnOffset;
  int rowOffset;
  int horizontalThumb;
  int verticalThumb;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "offsets " << s.columnOffset << "," << s.rowOffset << " thumbs "
             << s.horizontalThumb << "," << s.verticalThumb;
}
Seen seen(EditorWork& w) {
  return {w.editor.view().columnOffset, w.editor.view().rowOffset,
          w.headless().scrollPosition(ScrollBar::kHorizontal),
          w.headless().scrollPosition(ScrollBar::kVertical)};
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The series editor scrolled to column 41 and row 18, then the matrix editor: it starts at
// element (1, 1) with both thumbs at 0 and scroll bars over its own layout, and what is typed
// there lands in the elements the grid shows; back in the series editor, the same.
TEST(EditorSwitch, EitherEditorStartsAtTheTopLeftWithItsOwnRanges) {
  EditorWork w(kUndated, "");
  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 40);
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 17);
  ASSERT_EQ(seen(w), (Seen{40, 17, 40, 17}));

  w.open(1);
  EXPECT_EQ(seen(w), (Seen{0, 0, 0, 0}));
  EXPECT_EQ(w.headless().scrollRange[kHorizontal], (std::pair<int, int>{0, kMatrixSide - 5}));
  EXPECT_EQ(w.headless().scrollRange[kVertical], (std::pair<int, int>{0, kMatrixSide - 16}));
  EXPECT_EQ(trimmed(w.editor.cellText(kCellsPerColumn)), "1");  // column number 1
  EXPECT_EQ(trimmed(w.editor.cellText(1)), "1");                // row number 1
  w.enter("M");
  w.enter("5");  // the first element the grid shows
  EXPECT_EQ(w.work.workingMatrix.present[0], 1);
  EXPECT_DOUBLE_EQ(w.work.workingMatrix.values[0], 5.0);

  w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 30);
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 20);
  ASSERT_EQ(seen(w), (Seen{30, 20, 30, 20}));
  w.open(0);
  EXPECT_EQ(seen(w), (Seen{0, 0, 0, 0}));
  EXPECT_EQ(w.headless().scrollRange[kHorizontal], (std::pair<int, int>{0, kMaxSeries - 5}));
  EXPECT_EQ(w.headless().scrollRange[kVertical],
            (std::pair<int, int>{0, kMaxObservations - 16}));
}

// Every road of scrolling stops at the layout's last row and column: the grid then shows
// rows 25-40 and columns 36-40, and never an element beyond them.
struct ScrollRoad {
  const char* name;
  void (*scroll)(EditorWork& w);
  int columnOffset;
  int rowOffset;
};

class MatrixScrollLimit : public ::testing::TestWithParam<ScrollRoad> {};

TEST_P(MatrixScrollLimit, StaysInsideTheLayout) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  GetParam().scroll(w);
  EXPECT_EQ(seen(w), (Seen{GetParam().columnOffset, GetParam().rowOffset,
                           GetParam().columnOffset, GetParam().rowOffset}));
  if (GetParam().columnOffset != 0) {
    EXPECT_EQ(trimmed(w.editor.cellText(kLastMatrixColumnHeader)), "40");
  }
  if (GetParam().rowOffset != 0) {
    EXPECT_EQ(trimmed(w.editor.cellText(kGridRows)), "40");
  }
}

void repeat(EditorWork& w, ScrollBar bar, ScrollAction action, int times) {
  for (int i = 0; i < times; ++i) w.editor.onScroll(*w.window, bar, action, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, MatrixScrollLimit,
    ::testing::Values(
        ScrollRoad{"WheelDown",
                   [](EditorWork& w) {
                     repeat(w, ScrollBar::kVertical, ScrollAction::kLineDown, 60);
                   },
                   0, 24},
        ScrollRoad{"ArrowOfTheRightBar",
                   [](EditorWork& w) {
                     repeat(w, ScrollBar::kHorizontal, ScrollAction::kLineDown, 60);
                   },
                   35, 0},
        ScrollRoad{"PagesOfBothBars",
                   [](EditorWork& w) {
                     repeat(w, ScrollBar::kHorizontal, ScrollAction::kPageDown, 20);
                     repeat(w, ScrollBar::kVertical, ScrollAction::kPageDown, 20);
                   },
                   35, 24},
        ScrollRoad{"ThumbsDraggedFar",
                   [](EditorWork& w) {
                     w.editor.onScroll(*w.window, ScrollBar::kHorizontal,
                                       ScrollAction::kThumbPosition, 95);
                     w.editor.onScroll(*w.window, ScrollBar::kVertical,
                                       ScrollAction::kThumbTrack, 3984);
                   },
                   35, 24},
        ScrollRoad{"PageDownKey",
                   [](EditorWork& w) {
                     w.click(20);
                     for (int i = 0; i < 10; ++i) w.press(Key::kPageDown);
                   },
                   0, 24},
        ScrollRoad{"TabAcrossTheLastColumn",
                   [](EditorWork& w) {
                     w.click(18);
                     for (int i = 0; i < 60; ++i) w.press(Key::kTab);
                   },
                   35, 0},
        ScrollRoad{"EnterDownTheLastRow",
                   [](EditorWork& w) {
                     w.click(18);
                     for (int i = 0; i < 60; ++i) w.press(Key::kReturn);
                   },
                   0, 24}),
    [](const auto& info) { return std::string(info.param.name); });

// A matrix typed in the editor: its name, then 5 and 6 across the first row.
void typeMatrix(EditorWork& w, const std::string& name, bool enterLast = true) {
  w.click(kNameBoxCell);
  w.enter(name);
  w.type("5");
  w.press(Key::kTab);
  w.type("6");
  if (enterLast) w.press(Key::kTab);
}

std::vector<double> storedMatrix(const Workspace& work, const std::string& name) {
  for (int k = 0; k < work.matrixTable.count; ++k) {
    const MatrixEntry& m = work.matrixTable.entries[k];
    if (trimmed(std::string(m.name, kNameLength)) != name) continue;
    return std::vector<double>(m.values, m.values + m.rows * m.cols);
  }
  return {};
}

bool workingMatrixBlank(const Workspace& work) {
  for (int k = 0; k < kMatrixBlockSize; ++k)
    if (work.workingMatrix.present[k] != 0) return false;
  return true;
}

// Leaving the matrix editor (Salir, the cancel command, the close box) with a typed matrix:
// the question, then Sí stores it as "Salvar matriz" does, No blanks it, Cancelar stays; a
// store that is refused shows the refusal and the editor stays with the matrix.
struct LeaveCase {
  const char* name;
  const char* matrixName;
  MessageAnswer answer;
  const char* refusal;  // nullptr: none
  bool closes;
  bool stored;
};

class LeavingWithATypedMatrix : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingWithATypedMatrix, AsksWhetherToStoreIt) {
  const LeaveCase& c = GetParam();
  for (const int road : {0, 1, 2}) {
    SCOPED_TRACE(road);
    EditorWork w(kQuarterly, "1995#1#2000#4", 1);
    typeMatrix(w, c.matrixName, road != 1);  // the last element left in the entry box once
    w.platform.queueAnswer(c.answer);
    if (road == 2) w.editor.onClose(*w.window);
    else w.command(road == 0 ? kEditorExit : kIdCancel);
    std::vector<std::string> expected{"¿Desea salvar la matriz?"};
    if (c.refusal != nullptr) expected.push_back(c.refusal);
    ASSERT_EQ(w.messageTexts(), expected);
    EXPECT_EQ(w.platform.messages[0].caption, "Aviso");
    EXPECT_EQ(w.platform.messages[0].buttons, MessageButtons::kYesNoCancel);
    if (c.refusal != nullptr) {
      EXPECT_EQ(w.platform.messages[1].caption, "Proceso cancelado");
    }
    EXPECT_EQ(w.window->isVisible(), !c.closes);
    const std::vector<double> expectedStore =
        c.stored ? std::vector<double>{5, 6} : std::vector<double>{};
    EXPECT_EQ(storedMatrix(w.work, "MZ"), expectedStore);
    EXPECT_EQ(w.work.matrixTable.count, c.stored ? 1 : 0);
    if (c.closes) {
      EXPECT_TRUE(workingMatrixBlank(w.work));
      continue;
    }
    // Still in view, as typed.
    EXPECT_EQ(trimmed(w.editor.cellText(18)), "5.00");
    EXPECT_EQ(trimmed(w.editor.cellText(35)), "6.00");
    // Nothing more is asked once the user has answered for it: a second Salir asks again,
    // and No now closes.
    w.platform.messages.clear();
    w.platform.queueAnswer(MessageAnswer::kNo);
    w.command(kEditorExit);
    EXPECT_EQ(w.messageTexts(), std::vector<std::string>{"¿Desea salvar la matriz?"});
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_TRUE(workingMatrixBlank(w.work));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LeavingWithATypedMatrix,
    ::testing::Values(
        LeaveCase{"YesStores", "mz", MessageAnswer::kYes, nullptr, true, true},
        LeaveCase{"NoBlanks", "mz", MessageAnswer::kNo, nullptr, true, false},
        LeaveCase{"CancelStays", "mz", MessageAnswer::kCancel, nullptr, false, false},
        LeaveCase{"YesWithABadNameStays", "1M", MessageAnswer::kYes,
                  "Nombre de Matriz no Válido", false, false},
        LeaveCase{"YesWithoutANameStays", "", MessageAnswer::kYes,
                  "Introduzca Nombre Matriz y apriete \"Enter\"", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A matrix that is not of one rectangle is refused at Sí as "Salvar matriz" refuses it.
TEST(LeavingWithATypedMatrix, AShapeRefusalKeepsTheEditor) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  w.click(kNameBoxCell);
  w.enter("L");
  w.enter("1");  // (1, 1)
  w.click(36);   // (2, 2)
  w.enter("2");
  w.platform.queueAnswer(MessageAnswer::kYes);
  w.command(kEditorExit);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{"¿Desea salvar la matriz?", "Matriz no Válida.P1"}));
  EXPECT_TRUE(w.window->isVisible());
  EXPECT_EQ(w.work.workingMatrix.present[kMatrixSide + 1], 1);
}

// Nothing is asked when the working matrix holds nothing typed since it was last stored,
// shown or blanked.
struct QuietCase {
  const char* name;
  void (*before)(EditorWork& w);
};

class LeavingQuietly : public ::testing::TestWithParam<QuietCase> {};

TEST_P(LeavingQuietly, AsksNothing) {
  EditorWork w(kQuarterly, "1995#1#2000#4", 1);
  w.addMatrix("B", 2, 2, 1);
  GetParam().before(w);
  w.platform.messages.clear();
  w.command(kEditorExit);
  EXPECT_TRUE(w.platform.messages.empty()) << w.lastMessage();
  EXPECT_FALSE(w.window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingQuietly,
    ::testing::Values(
        QuietCase{"NothingTyped", [](EditorWork&) {}},
        QuietCase{"OnlyANameTyped",
                  [](EditorWork& w) {
                    w.click(kNameBoxCell);
                    w.enter("X");
                  }},
        QuietCase{"Stored",
                  [](EditorWork& w) {
                    typeMatrix(w, "MZ");
                    w.command(kEditorSaveMatrix);
                  }},
        QuietCase{"Shown",
                  [](EditorWork& w) {
                    w.click(kNameBoxCell);
                    w.enter("B");
                    w.command(kEditorShowMatrix);
                  }},
        QuietCase{"Blanked",
                  [](EditorWork& w) {
                    typeMatrix(w, "MZ");
                    w.command(kEditorBlankScreen);
                  }},
        QuietCase{"TypedAndErased",
                  [](EditorWork& w) {
                    w.click(18);
                    w.enter("5");
                    w.click(18);
                    w.press(Key::kEscape);
                    w.press(Key::kReturn);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarsil::testing
