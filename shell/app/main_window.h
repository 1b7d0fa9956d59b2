// The program's entry and its main window: start (windows, stores, start-up image, the
// no-work state), the command hand-off, and the closing sequence with the saving question.
#pragma once

#include <functional>
#include <memory>

#include "platform/window.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kStatementEditId = 120;
inline constexpr int kCommandCancel = 2;
inline constexpr int kCommandExit = 2021;
// The commands that read the statement text: Proced. > Procesar and Util. > Imprimir selección.
inline constexpr int kCommandProcess = 2006;
inline constexpr int kCommandPrintSelection = 2088;
// Util. > Añadir and Abrir fichero sentencias: they change the statement text.
inline constexpr int kCommandAppendStatementFile = 2090;
inline constexpr int kCommandOpenStatementFile = 2092;
// How long the start-up image stays (its repaints go on, input waits).
inline constexpr int kSplashMilliseconds = 2000;

// What other parts of the shell plug into the main window.
struct ShellHooks {
  // The main menu's command table: true when it handled the identifier.
  std::function<bool(int id)> menuCommand;
  // The save command (2056): true when the work was written. Without it, the saving
  // question's Yes shows "No ensamblada" and the program keeps running.
  std::function<bool()> saveWork;
  // While the editor is shown, commits what its cells hold into the work before the work is
  // saved, replaced or the program ends: false when the editor refused (its message shown
  // when `showRefusal` is true, and the refused code selected).
  std::function<bool(bool showRefusal)> commitEditor;
  // The series/matrix editor's window procedure ("Mivar"); an empty one without it.
  WindowProcedure* editorProcedure = nullptr;
  int splashMilliseconds = kSplashMilliseconds;
};

class MainWindow final : public WindowProcedure {
 public:
  MainWindow(Workspace& work, ShellHooks hooks);
  ~MainWindow() override;

  // Creates the main window (allocating the stores), the hidden editor window and the
  // statement edit control, shows the main window maximised with the start-up image.
  // false when a window or a store could not be made.
  bool create();
  // Hands a command to the command table; the commands the shell owns run here.
  void dispatchCommand(int id);
  // The main menu showed the editor: it takes the focus in its mode.
  void editorShown();
  // Shows or hides the statement text (the editor hides it while it is shown). Hidden, the
  // Edición commands, Procesar, Imprimir selección and the opening and appending of statement
  // files are unavailable and ignored: nothing the user cannot see changes, runs or prints.
  void showStatementText(bool shown);
  // The saving question and the end: true when the program is ending.
  bool closingSequence();

  Window* window() const { return window_.get(); }
  Window* editorWindow() const { return editor_.get(); }
  EditControl* statementEdit() const { return statementEdit_.get(); }
  bool splashShown() const { return splashShown_; }
  bool ending() const { return ending_; }

  void onCreate(Window& window) override;
  void onPaint(Window& window, Canvas& canvas) override;
  void onSize(Window& window, Size client) override;
  void onCommand(Window& window, int id) override;
  bool onClose(Window& window) override;

 private:
  Workspace& work_;
  ShellHooks hooks_;
  WindowProcedure emptyEditor_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Window> editor_;
  std::unique_ptr<EditControl> statementEdit_;
  bool storesCreated_ = false;
  bool splashShowing_ = false;
  bool splashShown_ = false;
  bool ending_ = false;
};

// The main window of this run (nullptr before start and after the end).
MainWindow* mainWindow();
// The statement edit control of this run (nullptr without a main window).
EditControl* statementEdit();

// The program: creates the windows, puts the work in its no-work state, forgets the last
// regression and runs the message loop. Returns the exit code (0).
int runProgram(Workspace& work, ShellHooks hooks);

}  // namespace tarsil
