/*
 * Tests MainWindow against the headless platform: creating the frame with its splash pause, the
 * hidden editor window and the statement edit control, keeping the frame maximised, closing with
 * or without saving, and routing menu commands. Each test builds a MainWindow over a Workspace and
 * ShellHooks and calls create() first. It then drives the window through dispatchCommand or
 * through the HeadlessWindow found by its handle. Hooks stand in for the save and menu-command
 * handlers; commands that no handler takes are expected to open template 1125.
 */
#include "shell/app/main_window.h"

#include <gtest/gtest.h>

#include <new>

#include "platform/platform.h"
#include "shell/app/help_pages.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  HeadlessPlatform headless;
  Workspace work;

  // Looks up the headless record of the main window; create() must have succeeded, because the
  // result is dereferenced.
  HeadlessWindow& frame(MainWindow& main) {
    return *headless.findWindow(main.window()->handle());
  }
};

TEST_F(MainWindowTest, StartShowsTheMaximisedWindowWithTheImageThenTheEditControl) {
  MainWindow main(work, {});
  ASSERT_TRUE(main.create());
  HeadlessWindow& window = frame(main);
  EXPECT_EQ(window.caption(), "Tarsil");
  EXPECT_EQ(window.spec().menuName, "MENU1");
  EXPECT_EQ(window.spec().className, "MiClaseVentana");
  EXPECT_TRUE(window.isMaximised());
  EXPECT_EQ(work.mainWindow, window.handle());
  // The stores were allocated when the window was created.
  EXPECT_NE(work.seriesStore.values, nullptr);

  // The image is painted during the pause, with the hourglass, and not afterwards.
  EXPECT_EQ(headless.pausedMilliseconds, kSplashMilliseconds);
  ASSERT_FALSE(headless.pausePaints.empty());
  const auto& during = headless.pausePaints.front();
  ASSERT_EQ(during.count(RecordingCanvas::OpKind::kBitmap), 1);
  EXPECT_EQ(during.ops[0].text, "imagen");
  EXPECT_EQ(during.ops[0].rect.left, 50);
  EXPECT_EQ(during.ops[0].rect.top, 10);
  EXPECT_EQ(headless.cursors, (std::vector{CursorShape::kHourglass, CursorShape::kArrow}));
  EXPECT_TRUE(main.splashShown());
  // After the pause the frame paints nothing, so the image is not drawn again.
  EXPECT_EQ(window.paint().ops.size(), 0u);

  // The hidden editor window and the edit control filling the client area.
  auto* editor = headless.findWindow(main.editorWindow()->handle());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->spec().className, "Mivar");
  EXPECT_EQ(editor->caption(), "Editor de Series/Matrices");
  EXPECT_FALSE(editor->isVisible());
  auto* edit = dynamic_cast<HeadlessEditControl*>(main.statementEdit());
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isVisible());
  // The edit control fills the client area and follows it on resize.
  EXPECT_EQ(edit->place(), (Rect{0, 0, 1024, 700}));
  window.resize({800, 500});
  EXPECT_EQ(edit->place(), (Rect{0, 0, 800, 500}));
  EXPECT_EQ(statementEdit(), edit);
}

TEST_F(MainWindowTest, RestoredWindowIsMaximisedAgainAtTheNextPaint) {
  MainWindow main(work, {});
  ASSERT_TRUE(main.create());
  HeadlessWindow& window = frame(main);
  // Moving the window restores it; the next paint maximises it again.
  window.move({10, 10, 400, 300});
  EXPECT_FALSE(window.isMaximised());
  window.paint();
  EXPECT_TRUE(window.isMaximised());
  const int count = window.maximiseCount();
  window.paint();
  window.paint();
  EXPECT_EQ(window.maximiseCount(), count);  // no request while it is maximised
}

// Closing: the question comes only with series or matrices; Cancel, and a save that did
// not write, keep the program running.
TEST_F(MainWindowTest, ClosingAsksOnlyWhenSeriesOrMatricesExist) {
  struct Case {
    int series;
    int matrices;
    MessageAnswer answer;
    int saveResult;  // -1 no save command in this build, else whether it wrote
    bool asked;
    bool ends;
    int saves;
  };
  // Example row: two series and one matrix, the answer Yes and a save hook returning false give a
  // question, one save and no ending. With no hook (-1), Yes opens the not-assembled page instead.
  const Case cases[] = {
      {0, 0, MessageAnswer::kYes, 1, false, true, 0},
      {2, 0, MessageAnswer::kCancel, 1, true, false, 0},
      {2, 0, MessageAnswer::kNo, 1, true, true, 0},
      {0, 1, MessageAnswer::kNo, 1, true, true, 0},
      {2, 0, MessageAnswer::kYes, 1, true, true, 1},
      {2, 1, MessageAnswer::kYes, 0, true, false, 1},  // cancelled or failed save: stays
      {2, 0, MessageAnswer::kYes, -1, true, false, 0},
  };
  for (const auto& c : cases) {
    // A fresh platform and workspace per case, so messages, quit code and dialog records start
    // empty.
    HeadlessPlatform local;
    Workspace w;
    int saves = 0;
    ShellHooks hooks;
    if (c.saveResult >= 0)
      hooks.saveWork = [&saves, &c] {
        ++saves;
        return c.saveResult == 1;
      };
    MainWindow main(w, hooks);
    ASSERT_TRUE(main.create());
    w.seriesStore.seriesCount = static_cast<uint16_t>(c.series);
    w.matrixTable.count = static_cast<int16_t>(c.matrices);
    local.queueAnswer(c.answer);
    // Simulates the close box on the main window.
    local.findWindow(main.window()->handle())->requestClose();
    const bool asked = !local.messages.empty();
    EXPECT_EQ(asked, c.asked);
    if (asked) {
      EXPECT_EQ(local.messages[0].text, "¿Desea guardar su trabajo?");
      EXPECT_EQ(local.messages[0].caption, "Aviso");
      EXPECT_EQ(local.messages[0].icon, MessageIcon::kQuestion);
      EXPECT_EQ(local.messages[0].buttons, MessageButtons::kYesNoCancel);
    }
    EXPECT_EQ(main.ending(), c.ends);
    // Ending also posts a quit with code 0.
    EXPECT_EQ(local.quitCode.has_value(), c.ends);
    if (c.ends) {
      EXPECT_EQ(*local.quitCode, 0);
    }
    EXPECT_EQ(saves, c.saves);
    if (c.saveResult == -1) {
      EXPECT_EQ(local.dialogIds(), std::vector<int>{kNotAssembledPage});
    }
    // Nothing was released while the program stays.
    if (!c.ends) {
      EXPECT_NE(w.seriesStore.values, nullptr);
    }
  }
}

TEST_F(MainWindowTest, ExitCancelCommandAndCloseBoxBehaveAlike) {
  for (const int command : {kCommandExit, kCommandCancel}) {
    HeadlessPlatform local;
    Workspace w;
    MainWindow main(w, {});
    ASSERT_TRUE(main.create());
    w.seriesStore.seriesCount = 1;
    // The first pass answers Cancel and the program stays; the second answers No and it ends, so
    // two questions in all.
    local.queueAnswer(MessageAnswer::kCancel);
    main.dispatchCommand(command);
    EXPECT_FALSE(main.ending());
    local.queueAnswer(MessageAnswer::kNo);
    main.dispatchCommand(command);
    EXPECT_TRUE(main.ending());
    EXPECT_EQ(local.quitCode, 0);
    EXPECT_EQ(local.messages.size(), 2u);
  }
}

TEST_F(MainWindowTest, CommandsWithoutHandlerShowNotAssembled) {
  std::vector<int> handled;
  ShellHooks hooks;
  hooks.menuCommand = [&handled](int id) {
    // Claims only 2020; returning false passes any other id on.
    if (id != 2020) return false;
    handled.push_back(id);
    return true;
  };
  MainWindow main(work, hooks);
  ASSERT_TRUE(main.create());
  main.dispatchCommand(2020);   // the command table's
  main.dispatchCommand(2006);   // on the menu, no handler here
  main.dispatchCommand(2002);   // "Método variables instrumentales...", never built
  main.dispatchCommand(2001);
  main.dispatchCommand(9999);   // on no menu: nothing
  main.dispatchCommand(0x3000078);  // an edit control's notification: nothing
  EXPECT_EQ(handled, std::vector<int>{2020});
  // Each of the three menu commands without a handler opens template 1125; the off-menu id and the
  // notification open nothing.
  EXPECT_EQ(headless.dialogIds(), (std::vector<int>{1125, 1125, 1125}));
}

TEST_F(MainWindowTest, ACommandThatCannotGetMemoryEndsWithAMessageNotTheProgram) {
  ShellHooks hooks;
  hooks.menuCommand = [](int id) -> bool {
    // Simulates a command that cannot allocate memory.
    if (id == 2020) throw std::bad_alloc();
    return false;
  };
  MainWindow main(work, hooks);
  ASSERT_TRUE(main.create());
  work.seriesStore.seriesCount = 1;
  HeadlessWindow& window = frame(main);
  // The window procedure catches the exception and shows a message; the series count set above
  // shows that the workspace is untouched and nothing closes.
  EXPECT_NO_THROW(window.procedure().onCommand(window, 2020));
  ASSERT_EQ(headless.messages.size(), 1u);
  EXPECT_EQ(headless.messages[0].text, "Falta memoria");
  EXPECT_EQ(headless.messages[0].caption, "Proceso cancelado");
  EXPECT_FALSE(main.ending());
  EXPECT_EQ(work.seriesStore.seriesCount, 1);
}

TEST_F(MainWindowTest, HelpCommandsOpenTheirFirstPages) {
  MainWindow main(work, {});
  ASSERT_TRUE(main.create());
  // Menu command and the help page it opens; unscripted pages are cancelled at once, so each
  // command leaves one dialog record.
  const std::pair<int, int> commands[] = {
      {2067, 1194}, {2101, 1114}, {2051, 1197}, {2068, 1193}, {2053, 1196},
      {2069, 1192}, {2084, 1191}, {2089, 1190}, {2096, 1220}, {2097, 1221},
      {2098, 1219}, {2102, 1224}, {2100, 1223}, {2046, 1198}};
  std::vector<int> expected;
  for (const auto& [command, page] : commands) {
    main.dispatchCommand(command);
    expected.push_back(page);
  }
  EXPECT_EQ(headless.dialogIds(), expected);
}

TEST_F(MainWindowTest, EditCommandsReachTheStatementEdit) {
  MainWindow main(work, {});
  ASSERT_TRUE(main.create());
  EditControl& edit = *main.statementEdit();
  edit.setText("SER X = 1\nSER Y = 2");
  // Selects all nine characters of "SER X = 1"; cutting leaves the newline and the second
  // statement.
  edit.setSelection(0, 9);
  main.dispatchCommand(2048);  // cut
  EXPECT_EQ(edit.text(), "\nSER Y = 2");
  main.dispatchCommand(2050);  // paste
  EXPECT_EQ(edit.text(), "SER X = 1\nSER Y = 2");
  // Undo reverts only the last change, the paste.
  main.dispatchCommand(2047);  // undo the paste
  EXPECT_EQ(edit.text(), "\nSER Y = 2");
  // None of these commands fell through to the not-assembled page.
  EXPECT_TRUE(headless.dialogs.empty());
}

// While the editor hides the statement text, undo, cut and paste change nothing there, and
// the menu shows them unavailable; shown again, they work and are available again.
TEST_F(MainWindowTest, EditCommandsLeaveTheHiddenStatementTextAlone) {
  MainWindow main(work, {});
  ASSERT_TRUE(main.create());
  EditControl& edit = *main.statementEdit();
  edit.setText("SER X = 1");
  edit.setSelection(0, 3);
  main.dispatchCommand(2049);  // copy "SER"
  edit.setSelection(0, 9);
  main.showStatementText(false);
  // While the text is hidden, all four commands are disabled and change nothing, copy included, so
  // the clipboard keeps "SER".
  for (const int id : {2047, 2048, 2050, 2049}) {
    EXPECT_FALSE(frame(main).menuEnabled_[id]) << id;
    main.dispatchCommand(id);
    EXPECT_EQ(edit.text(), "SER X = 1") << id;
  }
  main.showStatementText(true);
  EXPECT_TRUE(edit.isVisible());
  for (const int id : {2047, 2048, 2049, 2050}) EXPECT_TRUE(frame(main).menuEnabled_[id]) << id;
  // Pasting "SER" over the whole text leaves "SER", which shows the copy made while hidden did not
  // reach the clipboard.
  main.dispatchCommand(2050);  // paste over the selection
  EXPECT_EQ(edit.text(), "SER");
}

}  // namespace
}  // namespace tarsil
