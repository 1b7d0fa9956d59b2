// The series editor shown while the work is saved, replaced or the program ends: what its grid
// shows is what is saved and what the closing question counts; a code it refuses stops the
// command with the editor's own message.
#include <gtest/gtest.h>

#include <filesystem>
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

constexpr int kSeriesCodeCell = 17;  // the first column's code cell

// The program's shell with the real editor and the linked services.
struct EditorShell {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;
  SeriesMatrixEditor editor{work};
  MenuCommands menu{work};
  std::unique_ptr<MainWindow> main;

  EditorShell() {
    ShellHooks hooks;
    hooks.editorProcedure = &editor;
    hooks.splashMilliseconds = 0;
    menu.install(hooks);
    main = std::make_unique<MainWindow>(work, hooks);
    EXPECT_TRUE(main->create());
    initWorkSession(work);
  }

  // Datos > Tipo de datos: an annual work 1990-1999 of that name.
  void newWork(const char* name) {
    platform.onDialog(1111, [name](HeadlessDialog& d) {
      d.type(101, name);
      d.press(4002);
      d.press(kIdOk);
    });
    platform.onDialog(1124, [](HeadlessDialog& d) {
      d.type(104, "1990");
      d.type(105, "1999");
      d.press(kIdOk);
    });
    main->dispatchCommand(kCommandDataType);
    ASSERT_EQ(work.seriesStore.dataType, kAnnual);
  }
  void run(const std::string& statements) {
    main->statementEdit()->setText(statements);
    main->statementEdit()->setSelection(0, -1);
    main->dispatchCommand(kCommandProcess);
  }
  Window& editorWindow() { return *main->editorWindow(); }
  void key(Key k) { editor.onKeyDown(editorWindow(), k, {}); }
  // Typed into the current cell and committed with Enter, as the user types.
  void enter(std::string_view text) {
    for (const char c : text) editor.onChar(editorWindow(), static_cast<unsigned char>(c));
    key(Key::kReturn);
  }
  // A code and its values typed down the data column given (1 the first).
  void typeSeries(int column, std::string_view code, const std::vector<std::string>& values) {
    for (int i = 1; i < column; ++i) key(Key::kTab);
    enter(code);
    for (const auto& v : values) enter(v);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

// The series of a saved work file, by code: its values over the first observations.
std::vector<double> savedValues(const std::string& path, const char* code, int count) {
  auto read = makeWork();
  if (readWorkFile(*read, path, kNoWindow) != 1) return {};
  const int j = findSeries(*read, code);
  if (j < 0) return {};
  std::vector<double> values;
  for (int t = 0; t < count; ++t)
    values.push_back(read->seriesStore.presence[t][j] == 1 ? read->seriesStore.values[t][j] : -1);
  return values;
}

// A series typed in the third column beyond the two counted ones: Guardar and Guardar como
// write it, while the editor stays shown with the grid as it was.
TEST(EditorCommit, SaveWritesTheSeriesTypedInTheShownEditor) {
  for (const int command : {kCommandSaveWork, kCommandSaveWorkAs}) {
    SCOPED_TRACE(command);
    TemporaryFolder folder;
    EditorShell s;
    s.newWork("NUEVAS");
    s.run("SER Y = 1\nSER X1 = 2");
    ASSERT_EQ(s.work.seriesStore.seriesCount, 2);
    s.main->dispatchCommand(kCommandSeriesEditor);
    ASSERT_TRUE(s.editorWindow().isVisible());
    s.typeSeries(3, "nueva", {"5", "6", "7"});
    const std::string file = folder.file("NUEVAS.TR2");
    s.platform.queueFileName(file);
    s.main->dispatchCommand(command);
    EXPECT_TRUE(s.messages().empty());
    EXPECT_EQ(s.work.seriesStore.seriesCount, 3);
    EXPECT_EQ(savedValues(file, "NUEVA", 4), (std::vector<double>{5, 6, 7, -1}));
    EXPECT_EQ(savedValues(file, "Y", 1), std::vector<double>{1});
    EXPECT_TRUE(s.editorWindow().isVisible());
    EXPECT_EQ(s.editor.cellText(3 * kSeriesCodeCell).substr(0, 5), "NUEVA");
  }
}

// A new work whose only series was typed in the editor: Salir asks, Cancel keeps the program
// and the editor, Yes saves the series and ends.
TEST(EditorCommit, ClosingAsksForTheSeriesTypedInTheShownEditor) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("SOLO");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.typeSeries(1, "X", {"1.5", "2.5", "3.5"});
  s.platform.queueAnswer(MessageAnswer::kCancel);
  s.main->dispatchCommand(kCommandExit);
  EXPECT_EQ(s.messages(), std::vector<std::string>{"¿Desea guardar su trabajo?"});
  EXPECT_FALSE(s.main->ending());
  EXPECT_TRUE(s.editorWindow().isVisible());

  const std::string file = folder.file("SOLO.TR2");
  s.platform.queueAnswer(MessageAnswer::kYes);
  s.platform.queueFileName(file);
  EXPECT_TRUE(s.main->closingSequence());  // the close box
  EXPECT_TRUE(s.main->ending());
  EXPECT_EQ(savedValues(file, "X", 3), (std::vector<double>{1.5, 2.5, 3.5}));
}

// A code the name rule refuses: every save command, the open, a new work and the closing
// sequence show the editor's own message and do nothing more; nothing is written.
TEST(EditorCommit, ARefusedCodeStopsTheCommandWithTheEditorsMessage) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("MALOS");
  s.run("SER Y = 1");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.typeSeries(2, "51", {"4"});
  const std::string file = folder.file("MALOS.TR2");
  const std::size_t dialogsBefore = s.platform.dialogIds().size();
  for (const int command : {kCommandSaveWork, kCommandSaveWorkAs, kCommandOpenWork,
                            kCommandDataType, kCommandExit}) {
    SCOPED_TRACE(command);
    s.platform.messages.clear();
    s.main->dispatchCommand(command);
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_EQ(s.messages()[0].rfind("Primer caracter código no válido", 0), 0u) << s.messages()[0];
    EXPECT_EQ(s.platform.messages[0].caption, "Proceso cancelado");
    EXPECT_TRUE(s.platform.fileDialogs.empty());
    EXPECT_EQ(s.platform.dialogIds().size(), dialogsBefore);
    EXPECT_FALSE(s.main->ending());
    EXPECT_TRUE(s.editorWindow().isVisible());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  // The code mended, the save writes both series.
  s.platform.messages.clear();
  s.editor.onMouseDown(s.editorWindow(), MouseButton::kLeft,
                       {s.editor.cellPlace(2 * kSeriesCodeCell).left + 2,
                        s.editor.cellPlace(2 * kSeriesCodeCell).top + 2});
  s.enter("Z51");
  s.platform.queueFileName(file);
  s.main->dispatchCommand(kCommandSaveWork);
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(savedValues(file, "Z51", 1), std::vector<double>{4});
}

// The matrix editor shown: its typed name is taken, not required, and the save goes on.
TEST(EditorCommit, TheMatrixEditorLetsTheSaveGoOn) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("MATRIZ");
  s.run("SER Y = 1");
  s.main->dispatchCommand(kCommandMatrixEditor);
  const std::string file = folder.file("MATRIZ.TR2");
  s.platform.queueFileName(file);
  s.main->dispatchCommand(kCommandSaveWork);
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(savedValues(file, "Y", 1), std::vector<double>{1});
  EXPECT_TRUE(s.editorWindow().isVisible());
}

}  // namespace
}  // namespace tarsil::testing
