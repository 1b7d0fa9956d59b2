// A matrix typed in the matrix editor and never stored is unsaved work: the program's closing
// question counts it and its Sí stores it before the save; switching to the series editor asks
// about it; switching either way starts the other editor at the top left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KOVRAD44/work_file_library.h"
#include "shell/editor/editor_window.h"
#include "tests/menu/menu_fixture.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil::testing {
namespace {

// The program's shell with the real editor and the linked services.
struct MatrixShell {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;
  SeriesMatrixEditor editor{work};
  MenuCommands menu;
  std::unique_ptr<MainWindow> main;

  MatrixShell() : menu(work, linkedMenuServices()) {
    ShellHooks hooks;
    hooks.editorProcedure = &editor;
    hooks.splashMilliseconds = 0;
    menu.install(hooks);
    main = std::make_unique<MainWindow>(work, hooks);
    EXPECT_TRUE(main->create());
    initWorkSession(work);
    // Datos > Tipo de datos: an annual work 1990-1999.
    platform.onDialog(1111, [](HeadlessDialog& d) {
      d.type(101, "MATRIZ");
      d.press(4002);
      d.press(kIdOk);
    });
    platform.onDialog(1124, [](HeadlessDialog& d) {
      d.type(104, "1990");
      d.type(105, "1999");
      d.press(kIdOk);
    });
    main->dispatchCommand(kCommandDataType);
    EXPECT_EQ(work.seriesStore.dataType, kAnnual);
  }

  Window& editorWindow() { return *main->editorWindow(); }
  void key(Key k) { editor.onKeyDown(editorWindow(), k, {}); }
  void type(std::string_view text) {
    for (const char c : text) editor.onChar(editorWindow(), static_cast<unsigned char>(c));
  }
  // Datos > Editor de matrices; the name typed in the name box, then 5 Tab 6 (left typed).
  void typeMatrix(std::string_view name) {
    main->dispatchCommand(kCommandMatrixEditor);
    EXPECT_EQ(editor.currentCell(), kNameBoxCell);
    type(name);
    key(Key::kReturn);
    type("5");
    key(Key::kTab);
    type("6");
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The matrix of that name in a work's table (or a saved file's), row by row; empty when none.
std::vector<double> matrixOf(const Workspace& work, const std::string& name) {
  for (int k = 0; k < work.matrixTable.count; ++k) {
    const MatrixEntry& m = work.matrixTable.entries[k];
    if (trimmed(std::string_view(m.name, kNameLength)) != name || m.values == nullptr) continue;
    return std::vector<double>(m.values, m.values + m.rows * m.cols);
  }
  return {};
}

std::vector<double> savedMatrix(const std::string& path, const std::string& name) {
  auto read = makeWork();
  if (readWorkFile(*read, path, kNoWindow) != 1) return {};
  return matrixOf(*read, name);
}

// A work with no series and no matrix, a matrix MZ typed: the closing question is asked; Sí
// stores MZ and writes it with the work; No ends without it; Cancelar keeps all as it was.
TEST(TypedMatrix, TheClosingQuestionCountsItAndYesSavesIt) {
  for (const bool closeBox : {true, false}) {
    SCOPED_TRACE(closeBox ? "close box" : "Salir");
    {
      TemporaryFolder folder;
      MatrixShell s;
      s.typeMatrix("mz");
      const std::string file = folder.file("MATRIZ.TR2");
      s.platform.queueAnswer(MessageAnswer::kYes);
      s.platform.queueFileName(file);
      if (closeBox) EXPECT_TRUE(s.main->closingSequence());
      else s.main->dispatchCommand(kCommandExit);
      EXPECT_EQ(s.messages(), std::vector<std::string>{"¿Desea guardar su trabajo?"});
      EXPECT_TRUE(s.main->ending());
      EXPECT_EQ(savedMatrix(file, "MZ"), (std::vector<double>{5, 6}));
    }
    {
      MatrixShell s;
      s.typeMatrix("mz");
      s.platform.queueAnswer(MessageAnswer::kCancel);
      if (closeBox) EXPECT_FALSE(s.main->closingSequence());
      else s.main->dispatchCommand(kCommandExit);
      EXPECT_EQ(s.messages(), std::vector<std::string>{"¿Desea guardar su trabajo?"});
      EXPECT_FALSE(s.main->ending());
      EXPECT_TRUE(s.editorWindow().isVisible());
      EXPECT_EQ(s.work.matrixTable.count, 0);
      EXPECT_EQ(s.work.workingMatrix.present[1], 1);
      s.platform.queueAnswer(MessageAnswer::kNo);
      EXPECT_TRUE(s.main->closingSequence());
      EXPECT_TRUE(s.platform.fileDialogs.empty());
    }
  }
}

// Sí with a name or a shape "Salvar matriz" refuses: the refusal shows, nothing is written,
// and the program stays with the matrix in view.
TEST(TypedMatrix, ARefusalAtTheClosingQuestionKeepsTheProgram) {
  struct Case {
    const char* name;
    bool lShaped;
    const char* refusal;
  };
  const Case cases[] = {{"1M", false, "Nombre de Matriz no Válido"},
                        {"", false, "Introduzca Nombre Matriz y apriete \"Enter\""},
                        {"MZ", true, "Matriz no Válida.P1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    MatrixShell s;
    s.typeMatrix(c.name);
    if (c.lShaped) {
      s.key(Key::kReturn);
      s.type("7");  // under the 6: the two rows are not one rectangle
    }
    s.platform.queueAnswer(MessageAnswer::kYes);
    EXPECT_FALSE(s.main->closingSequence());
    ASSERT_EQ(s.messages(), (std::vector<std::string>{"¿Desea guardar su trabajo?", c.refusal}));
    EXPECT_EQ(s.platform.messages[1].caption, "Proceso cancelado");
    EXPECT_FALSE(s.main->ending());
    EXPECT_TRUE(s.platform.fileDialogs.empty());
    EXPECT_TRUE(s.editorWindow().isVisible());
    EXPECT_EQ(s.work.settings.editorMode, 1);
    EXPECT_EQ(s.work.matrixTable.count, 0);
    EXPECT_EQ(trimmed(s.editor.cellText(18)), "5.00");
    EXPECT_EQ(trimmed(s.editor.cellText(35)), "6.00");
    EXPECT_EQ(s.editor.currentCell(), kNameBoxCell);
  }
}

// Datos > Editor de series with a typed matrix: asked first. Sí stores it and switches, No
// blanks it and switches, Cancelar and a refused Sí stay in the matrix editor.
TEST(TypedMatrix, SwitchingToTheSeriesEditorAsksFirst) {
  struct Case {
    const char* name;
    MessageAnswer answer;
    const char* refusal;
    bool switches;
    bool stored;
  };
  const Case cases[] = {{"mz", MessageAnswer::kYes, nullptr, true, true},
                        {"mz", MessageAnswer::kNo, nullptr, true, false},
                        {"mz", MessageAnswer::kCancel, nullptr, false, false},
                        {"1M", MessageAnswer::kYes, "Nombre de Matriz no Válido", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.answer)));
    MatrixShell s;
    s.typeMatrix(c.name);
    s.platform.queueAnswer(c.answer);
    s.main->dispatchCommand(kCommandSeriesEditor);
    std::vector<std::string> expected{"¿Desea salvar la matriz?"};
    if (c.refusal != nullptr) expected.push_back(c.refusal);
    ASSERT_EQ(s.messages(), expected);
    EXPECT_EQ(s.platform.messages[0].caption, "Aviso");
    EXPECT_EQ(s.work.settings.editorMode, c.switches ? 0 : 1);
    EXPECT_TRUE(s.editorWindow().isVisible());
    const std::vector<double> expectedStore =
        c.stored ? std::vector<double>{5, 6} : std::vector<double>{};
    EXPECT_EQ(matrixOf(s.work, "MZ"), expectedStore);
    if (c.switches) {
      // Back in the matrix editor, nothing of it is left to lose.
      s.main->dispatchCommand(kCommandMatrixEditor);
      s.platform.messages.clear();
      EXPECT_EQ(trimmed(s.editor.cellText(18)), "");
      s.main->dispatchCommand(kCommandSeriesEditor);
      EXPECT_TRUE(s.messages().empty());
    } else {
      EXPECT_EQ(trimmed(s.editor.cellText(18)), "5.00");
    }
  }
  // Nothing typed: no question.
  MatrixShell s;
  s.main->dispatchCommand(kCommandMatrixEditor);
  s.main->dispatchCommand(kCommandSeriesEditor);
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(s.work.settings.editorMode, 0);
}

// The series editor of a work of 45 series scrolled to column 41, then Datos > Editor de
// matrices: the grid starts at element (1, 1), so what is typed there is what is stored.
TEST(TypedMatrix, TheMatrixEditorOpensAtItsFirstElement) {
  MatrixShell s;
  std::string statements;
  for (int j = 1; j <= 45; ++j) statements += "SER S" + std::to_string(j) + " = 1\n";
  s.main->statementEdit()->setText(statements);
  s.main->statementEdit()->setSelection(0, -1);
  s.main->dispatchCommand(kCommandProcess);
  ASSERT_EQ(s.work.seriesStore.seriesCount, 45);
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.editor.onScroll(s.editorWindow(), ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 40);
  s.editor.onScroll(s.editorWindow(), ScrollBar::kVertical, ScrollAction::kThumbPosition, 1);
  ASSERT_EQ(s.editor.view().columnOffset, 40);
  s.typeMatrix("mz");
  EXPECT_EQ(s.editor.view().columnOffset, 0);
  EXPECT_EQ(s.editor.view().rowOffset, 0);
  EXPECT_EQ(s.editorWindow().scrollPosition(ScrollBar::kHorizontal), 0);
  EXPECT_EQ(s.editorWindow().scrollPosition(ScrollBar::kVertical), 0);
  s.editor.onCommand(s.editorWindow(), kEditorSaveMatrix);
  EXPECT_TRUE(s.messages().empty()) << s.messages().front();
  EXPECT_EQ(matrixOf(s.work, "MZ"), (std::vector<double>{5, 6}));
}

}  // namespace
}  // namespace tarsil::testing
