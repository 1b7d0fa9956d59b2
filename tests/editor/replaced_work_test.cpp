// An editor left open while a command replaces the work (Abrir, Tipo de datos) or its series
// (Importar): it shows the new work from its first cell at once, and what is typed next lands
// where the grid shows it. A matrix typed and never stored counts as data the question before
// the command warns about, and never passes into the new work.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ascii/ascii_transfer.h"
#include "shell/editor/editor_window.h"
#include "shell/menu/menu_commands.h"
#include "shell/setup/text_fields.h"
#include "tests/support/headless_platform.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil::testing {
namespace {

constexpr int kImportCommand = 2072;
constexpr int kAsciiChooser = 1142;
constexpr int kAsciiVariable = 1215;
constexpr int kCodesInFirstRecord = 1014;
constexpr int kCodeCell = 17;       // the first series column's code
constexpr int kFirstValueCell = 18;  // its first observation
constexpr char kOpenQuestion[] =
    "Existe un trabajo en curso.\t\nSus datos se perderán.\t\n¿Continuar?";
constexpr char kDataTypeWarning[] = "Guarde el fichero ó se perderán todos los datos";

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The program's shell with the real editor, the real command table and the linked services.
struct Shell {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;
  SeriesMatrixEditor editor{work};
  MenuCommands menu;
  std::unique_ptr<MainWindow> main;
  std::string anchoFile;
  std::string importFile;

  Shell() : menu(work, linkedMenuServices()) {
    ShellHooks hooks;
    hooks.editorProcedure = &editor;
    hooks.splashMilliseconds = 0;
    menu.install(hooks);
    main = std::make_unique<MainWindow>(work, hooks);
    EXPECT_TRUE(main->create());
    initWorkSession(work);
    asciiTransferState() = AsciiTransferState{};
    // ANCHO: an undated work of five series S01..S05, saved; the work to open.
    anchoFile = folder.file("ANCHO.TR2");
    dataType("ANCHO", 4001, 0, "", "");
    run("SER S01 = 11\nSER S02 = 12\nSER S03 = 13\nSER S04 = 14\nSER S05 = 15");
    platform.queueFileName(anchoFile);
    main->dispatchCommand(kCommandSaveWorkAs);
    // The file to import: two series with their codes.
    importFile = folder.file("NUEVAS.TXT");
    std::ofstream(importFile) << "A1,A2\n21,22\n23,24\n";
    // ESC: an annual work 1960-1999 of three series; the work the editor shows.
    dataType("ESC", 4002, 1124, "1960", "1999");
    run("SER GAP = 1\nSER OTRA = 2\nSER TERCERA = 3");
    platform.messages.clear();
    platform.fileDialogs.clear();
  }

  // Datos > Tipo de datos: the name, the type's radio button and its range dialog's boxes.
  void dataType(const std::string& name, int radio, int rangeDialog, const std::string& start,
                const std::string& end) {
    platform.onDialog(1111, [name, radio](HeadlessDialog& d) {
      d.type(101, name);
      d.press(radio);
      d.press(kIdOk);
    });
    platform.onDialog(rangeDialog == 0 ? 1115 : rangeDialog, [start, end](HeadlessDialog& d) {
      if (!start.empty()) d.type(104, start);
      if (!end.empty()) d.type(105, end);
      d.press(kIdOk);
    });
    main->dispatchCommand(kCommandDataType);
  }
  // Util. > Importar de ASCII, the file with its codes in the first record; `answer` to
  // "Existen Series ¿Desea sustituirlas?".
  void import(MessageAnswer answer) {
    platform.onDialog(kAsciiVariable, [](HeadlessDialog& d) {
      d.press(kCodesInFirstRecord);
      d.press(kIdOk);
    });
    platform.queueFileName(importFile);
    platform.onDialog(kAsciiChooser, [](HeadlessDialog& d) {
      d.press(5017);
      d.press(5018);
      d.press(kIdOk);
    });
    platform.queueAnswer(answer);
    main->dispatchCommand(kImportCommand);
  }
  void run(const std::string& statements) {
    main->statementEdit()->setText(statements);
    main->statementEdit()->setSelection(0, -1);
    main->dispatchCommand(kCommandProcess);
  }

  Window& editorWindow() { return *main->editorWindow(); }
  void key(Key k) { editor.onKeyDown(editorWindow(), k, {}); }
  void type(std::string_view text) {
    for (const char c : text) editor.onChar(editorWindow(), static_cast<unsigned char>(c));
  }
  // Typed over what the entry box shows (Escape blanks it first), then Return.
  void enter(std::string_view text) {
    editor.onChar(editorWindow(), 27);
    type(text);
    key(Key::kReturn);
  }
  void click(int cell) {
    const Rect place = editor.cellPlace(cell);
    editor.onMouseDown(editorWindow(), MouseButton::kLeft, {place.left + 2, place.top + 2});
  }
  void scroll(ScrollBar bar, int position) {
    editor.onScroll(editorWindow(), bar, ScrollAction::kThumbPosition, position);
  }
  int thumb(ScrollBar bar) { return editorWindow().scrollPosition(bar); }
  // The editor's window painted, as the screen shows it after the keys.
  void paint() { static_cast<HeadlessWindow&>(editorWindow()).paint(); }
  bool sortEnabled() {
    const auto& items = static_cast<HeadlessWindow&>(editorWindow()).menuEnabled_;
    const auto at = items.find(kEditorSortSeries);
    return at != items.end() && at->second;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
  int series(const char* code) const { return findSeries(work, code); }
  std::vector<double> matrix(const std::string& name) const {
    for (int k = 0; k < work.matrixTable.count; ++k) {
      const MatrixEntry& m = work.matrixTable.entries[k];
      if (trimmed(std::string_view(m.name, kNameLength)) != name || m.values == nullptr) continue;
      return std::vector<double>(m.values, m.values + m.rows * m.cols);
    }
    return {};
  }
  bool workingMatrixBlank() const {
    for (int k = 0; k < kMatrixBlockSize; ++k)
      if (work.workingMatrix.present[k] != 0) return false;
    return trimmed(fieldText(work.workingMatrix.name, sizeof work.workingMatrix.name)).empty();
  }

  // The series editor shown and moved: 25 rows down, one series right, the cell of the third
  // row current, with 9 typed in the entry box and not entered.
  void moveSeriesEditor() {
    main->dispatchCommand(kCommandSeriesEditor);
    scroll(ScrollBar::kVertical, 25);
    scroll(ScrollBar::kHorizontal, 1);
    click(kFirstValueCell + 2);
    type("9");
    ASSERT_EQ(editor.view().rowOffset, 25);
    ASSERT_EQ(editor.view().columnOffset, 1);
    ASSERT_EQ(editor.currentCell(), kFirstValueCell + 2);
  }
  // The matrix editor shown with MZ typed (5 and 6 across its first row, never stored), then
  // moved: three columns right, five rows down, a cell of the grid current.
  void moveMatrixEditor() {
    main->dispatchCommand(kCommandMatrixEditor);
    click(kNameBoxCell);
    enter("MZ");
    type("5");
    key(Key::kTab);
    type("6");
    key(Key::kTab);
    scroll(ScrollBar::kHorizontal, 3);
    scroll(ScrollBar::kVertical, 5);
    click(2 * kCellsPerColumn + 3);
    ASSERT_TRUE(editor.typedMatrixUnsaved());
    ASSERT_EQ(editor.view().columnOffset, 3);
  }
};

// What every editor shows right after the command: the top left of the work, both thumbs at 0,
// the first cell current and marked, and the boxes telling of that cell.
void expectFirstCell(Shell& s, int cell, const std::string& position, const std::string& entry) {
  EXPECT_EQ(s.editor.view().columnOffset, 0);
  EXPECT_EQ(s.editor.view().rowOffset, 0);
  EXPECT_EQ(s.thumb(ScrollBar::kHorizontal), 0);
  EXPECT_EQ(s.thumb(ScrollBar::kVertical), 0);
  EXPECT_EQ(s.editor.currentCell(), cell);
  EXPECT_EQ(s.editor.focus(), SeriesMatrixEditor::Focus::kCell);
  EXPECT_EQ(s.editor.focusedCell(), cell);
  EXPECT_EQ(trimmed(s.editor.cellText(kPositionBoxCell)), position);
  EXPECT_EQ(trimmed(s.editor.entryText()), entry);
  EXPECT_TRUE(s.editorWindow().isVisible());
}

struct ReplaceCase {
  const char* name;
  std::function<void(Shell&)> command;
  const char* firstCode;     // the first series of the work after the command ("" none)
  const char* firstPeriod;   // the period the first row shows
  bool matrixKept;           // the command keeps the matrices (an import)
};

class ReplacedUnderAnEditor : public ::testing::TestWithParam<ReplaceCase> {};

// The series editor, moved, through the command: it starts at the new work's first code cell;
// a code and 77 typed next go to its first column and first observation.
TEST_P(ReplacedUnderAnEditor, TheSeriesEditorStartsAtTheFirstCell) {
  const ReplaceCase& c = GetParam();
  Shell s;
  s.moveSeriesEditor();
  c.command(s);
  expectFirstCell(s, kCodeCell, trimmed(std::string("Código: ") + c.firstCode), c.firstCode);
  EXPECT_EQ(s.editor.markedCell(), kCodeCell);
  EXPECT_EQ(trimmed(s.editor.cellText(kCodeCell)), c.firstCode);
  EXPECT_EQ(trimmed(s.editor.cellText(1)), c.firstPeriod);

  s.enter("X1");
  EXPECT_EQ(s.editor.currentCell(), kFirstValueCell);
  s.paint();
  EXPECT_EQ(trimmed(s.editor.cellText(kPositionBoxCell)), std::string(c.firstPeriod) + "; X1");
  s.enter("77");
  // The first column of the store, counted or not yet (a new work's first series).
  const int x1 = 0;
  EXPECT_EQ(trimmed(fieldText(s.work.seriesStore.seriesNames[x1], kNameFieldSize)), "X1");
  EXPECT_EQ(s.work.seriesStore.presence[0][x1], 1);
  EXPECT_DOUBLE_EQ(s.work.seriesStore.values[0][x1], 77.0);
  s.paint();
  EXPECT_EQ(trimmed(s.editor.cellText(kFirstValueCell)), "77.00");
  // Nothing went to the observation the old view showed.
  EXPECT_NE(s.work.seriesStore.values[26][x1], 77.0);
}

// The matrix editor, moved, with a typed matrix, through the command: it starts at its name
// box. A new or opened work does not get the old work's typed matrix; an import keeps it.
TEST_P(ReplacedUnderAnEditor, TheMatrixEditorStartsAtTheNameBox) {
  const ReplaceCase& c = GetParam();
  Shell s;
  s.moveMatrixEditor();
  c.command(s);
  expectFirstCell(s, kNameBoxCell, "Código...:", c.matrixKept ? "MZ" : "");
  EXPECT_EQ(s.workingMatrixBlank(), !c.matrixKept);
  EXPECT_EQ(trimmed(s.editor.cellText(kFirstValueCell)), c.matrixKept ? "5.00" : "");
  EXPECT_EQ(trimmed(s.editor.cellText(kCellsPerColumn)), "1");  // column number 1
  EXPECT_EQ(s.editor.typedMatrixUnsaved(), c.matrixKept);

  if (c.matrixKept) {
    s.editor.onCommand(s.editorWindow(), kEditorSaveMatrix);
    EXPECT_EQ(s.matrix("MZ"), (std::vector<double>{5, 6}));
    return;
  }
  // Typed next: a name, then 9 in the element the grid shows first.
  s.enter("NM");
  EXPECT_EQ(s.editor.currentCell(), kFirstValueCell);
  s.paint();
  EXPECT_EQ(trimmed(s.editor.cellText(kPositionBoxCell)), "1;  1");
  s.type("9");
  s.key(Key::kTab);
  s.platform.messages.clear();
  s.editor.onCommand(s.editorWindow(), kEditorSaveMatrix);
  EXPECT_TRUE(s.messages().empty()) << s.messages().front();
  EXPECT_EQ(s.matrix("NM"), std::vector<double>{9});
  EXPECT_TRUE(s.matrix("MZ").empty());
  // Nothing of it is left to ask about when the editor closes.
  s.platform.messages.clear();
  s.editor.onCommand(s.editorWindow(), kEditorExit);
  EXPECT_TRUE(s.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReplacedUnderAnEditor,
    ::testing::Values(
        ReplaceCase{"Open",
                    [](Shell& s) {
                      s.platform.queueFileName(s.anchoFile);
                      s.main->dispatchCommand(kCommandOpenWork);
                      ASSERT_EQ(s.messages(), std::vector<std::string>{kOpenQuestion});
                      ASSERT_GE(s.series("S05"), 0);
                    },
                    "S01", "1", false},
        ReplaceCase{"DataType",
                    [](Shell& s) {
                      s.dataType("TRIM", 4003, 1116, "2000.1", "2010.4");
                      ASSERT_EQ(s.messages(), std::vector<std::string>{kDataTypeWarning});
                      ASSERT_EQ(s.work.seriesStore.dataType, kQuarterly);
                    },
                    "", "2000.1", false},
        ReplaceCase{"ImportReplacing",
                    [](Shell& s) {
                      s.import(MessageAnswer::kYes);
                      ASSERT_EQ(s.series("GAP"), -1);
                      ASSERT_EQ(s.series("A1"), 0);
                    },
                    "A1", "1960", true},
        ReplaceCase{"ImportAppending",
                    [](Shell& s) {
                      s.import(MessageAnswer::kNo);
                      ASSERT_EQ(s.series("A2"), 4);
                    },
                    "GAP", "1960", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A work whose only unsaved data is a typed matrix: the question before Abrir and the warning
// before Tipo de datos are given for it. Cancelled, the matrix stays in view as typed; carried
// through, it goes with the old work.
TEST(ReplacedUnderAnEditor, ATypedMatrixIsDataTheQuestionCounts) {
  const auto emptyWork = [](Shell& s) {
    s.dataType("VACIO", 4002, 1124, "1960", "1999");
    s.platform.messages.clear();
    s.moveMatrixEditor();
  };
  {
    SCOPED_TRACE("Abrir cancelled");
    Shell s;
    emptyWork(s);
    s.platform.queueAnswer(MessageAnswer::kCancel);
    s.main->dispatchCommand(kCommandOpenWork);
    EXPECT_EQ(s.messages(), std::vector<std::string>{kOpenQuestion});
    EXPECT_TRUE(s.platform.fileDialogs.empty());
    EXPECT_TRUE(s.editor.typedMatrixUnsaved());
    EXPECT_EQ(s.editor.view().columnOffset, 3);
  }
  {
    SCOPED_TRACE("Abrir");
    Shell s;
    emptyWork(s);
    s.platform.queueAnswer(MessageAnswer::kOk);
    s.platform.queueFileName(s.anchoFile);
    s.main->dispatchCommand(kCommandOpenWork);
    EXPECT_EQ(s.messages(), std::vector<std::string>{kOpenQuestion});
    EXPECT_GE(s.series("S01"), 0);
    EXPECT_TRUE(s.workingMatrixBlank());
    EXPECT_TRUE(s.matrix("MZ").empty());
  }
  {
    SCOPED_TRACE("Tipo de datos cancelled");
    Shell s;
    emptyWork(s);
    s.platform.onDialog(1111, [](HeadlessDialog& d) { d.press(kIdCancel); });
    s.main->dispatchCommand(kCommandDataType);
    EXPECT_EQ(s.messages(), std::vector<std::string>{kDataTypeWarning});
    EXPECT_TRUE(s.editor.typedMatrixUnsaved());
    EXPECT_EQ(trimmed(s.editor.cellText(kFirstValueCell)), "");  // still scrolled away
    EXPECT_EQ(s.editor.view().columnOffset, 3);
  }
  {
    SCOPED_TRACE("Tipo de datos");
    Shell s;
    emptyWork(s);
    s.dataType("NUEVO", 4002, 1124, "1970", "1979");
    EXPECT_EQ(s.messages(), std::vector<std::string>{kDataTypeWarning});
    EXPECT_TRUE(s.workingMatrixBlank());
    EXPECT_FALSE(s.editor.typedMatrixUnsaved());
  }
  {
    SCOPED_TRACE("nothing typed: nothing said");
    Shell s;
    s.dataType("VACIO", 4002, 1124, "1960", "1999");
    s.platform.messages.clear();
    s.main->dispatchCommand(kCommandMatrixEditor);
    s.platform.queueFileName(s.anchoFile);
    s.main->dispatchCommand(kCommandOpenWork);
    EXPECT_TRUE(s.messages().empty());
    EXPECT_GE(s.series("S01"), 0);
  }
}

// A command that replaced nothing (Abrir with its file dialog cancelled) leaves the moved grid
// as it was, the 9 typed before it entered into OTRA. An editor closed before a command that
// replaced the work opens on the new work's first cell, with the menu items of its data type.
TEST(ReplacedUnderAnEditor, OnlyAReplacedWorkMovesTheView) {
  Shell s;
  s.moveSeriesEditor();
  s.platform.queueFileName(std::nullopt);
  s.main->dispatchCommand(kCommandOpenWork);
  EXPECT_EQ(s.messages(), std::vector<std::string>{kOpenQuestion});
  EXPECT_EQ(s.editor.view().rowOffset, 25);
  EXPECT_EQ(s.editor.view().columnOffset, 1);
  EXPECT_EQ(s.editor.currentCell(), kFirstValueCell + 2);
  EXPECT_DOUBLE_EQ(s.work.seriesStore.values[27][s.series("OTRA")], 9.0);

  s.editor.onCommand(s.editorWindow(), kEditorExit);
  ASSERT_FALSE(s.editorWindow().isVisible());
  s.platform.queueFileName(s.anchoFile);
  s.main->dispatchCommand(kCommandOpenWork);
  s.main->dispatchCommand(kCommandSeriesEditor);
  expectFirstCell(s, kCodeCell, "Código: S01", "S01");
  EXPECT_TRUE(s.sortEnabled());  // ANCHO is undated
  s.dataType("TRIM", 4003, 1116, "2000.1", "2010.4");
  EXPECT_FALSE(s.sortEnabled());
  expectFirstCell(s, kCodeCell, "Código:", "");
}

}  // namespace
}  // namespace tarsil::testing
