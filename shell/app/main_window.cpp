#include "shell/app/main_window.h"

#include <new>

#include "platform/platform.h"
#include "services.h"
#include "shell/app/help_pages.h"

namespace tarsil {
namespace {

MainWindow* currentMainWindow = nullptr;

constexpr int kFirstEditCommand = 2047;  // undo, cut, copy, paste: 2047..2050

// The commands that act on the statement text, and so do nothing while it is hidden. Saving
// the statements stays: it changes nothing the user cannot see.
constexpr int kStatementTextCommands[] = {
    kFirstEditCommand,      kFirstEditCommand + 1,       kFirstEditCommand + 2,
    kFirstEditCommand + 3,  kCommandProcess,             kCommandPrintSelection,
    kCommandOpenStatementFile, kCommandAppendStatementFile};

bool actsOnStatementText(int id) {
  for (const int command : kStatementTextCommands)
    if (command == id) return true;
  return false;
}

bool isMenuOneCommand(int id) {
  const Menu* menu = platform().resources().findMenu("MENU1");
  if (menu == nullptr) return false;
  for (const int item : menuCommandIds(*menu))
    if (item == id) return true;
  return false;
}

}  // namespace

MainWindow* mainWindow() { return currentMainWindow; }

EditControl* statementEdit() {
  return currentMainWindow != nullptr ? currentMainWindow->statementEdit() : nullptr;
}

MainWindow::MainWindow(Workspace& work, ShellHooks hooks) : work_(work), hooks_(std::move(hooks)) {
  currentMainWindow = this;
}

MainWindow::~MainWindow() {
  statementEdit_.reset();
  editor_.reset();
  window_.reset();
  if (currentMainWindow == this) currentMainWindow = nullptr;
}

bool MainWindow::create() {
  WindowSpec spec;
  spec.className = "MiClaseVentana";
  spec.caption = "Tarsil";
  spec.menuName = "MENU1";
  spec.visible = false;
  window_ = createWindow(spec, *this);
  if (!window_ || !storesCreated_) {
    window_.reset();
    return false;
  }
  WindowSpec editorSpec;
  editorSpec.className = "Mivar";
  editorSpec.caption = "Editor de Series/Matrices";
  editorSpec.place = {0, 0, 640, 450};
  editorSpec.visible = false;
  editorSpec.topLevel = false;
  editorSpec.verticalScrollBar = true;
  editorSpec.horizontalScrollBar = true;
  editorSpec.background = kLightGrey;
  WindowProcedure& editorProcedure =
      hooks_.editorProcedure != nullptr ? *hooks_.editorProcedure : emptyEditor_;
  editor_ = createWindow(editorSpec, editorProcedure, window_.get());
  if (!editor_) {
    window_.reset();
    return false;
  }
  statementEdit_ = platform().createEditControl(*window_, kStatementEditId);
  if (!statementEdit_) {
    editor_.reset();
    window_.reset();
    return false;
  }
  statementEdit_->move({0, 0, 640, 400});
  // The start-up image shows while the edit control waits; its repaints go on during the
  // pause, input does not.
  statementEdit_->show(false);
  splashShowing_ = true;
  window_->showMaximised();
  window_->invalidate();
  setCursor(CursorShape::kHourglass);
  window_->setCursor(CursorShape::kHourglass);
  platform().pauseWithoutInput(hooks_.splashMilliseconds);
  splashShowing_ = false;
  splashShown_ = true;
  window_->setCursor(CursorShape::kArrow);
  setCursor(CursorShape::kArrow);
  const Size client = window_->clientSize();
  statementEdit_->move({0, 0, client.width, client.height});
  statementEdit_->show(true);
  statementEdit_->setFocus();
  return true;
}

void MainWindow::onCreate(Window& window) {
  work_.mainWindow = window.handle();
  storesCreated_ = createWorkStores(work_, window.handle());
}

void MainWindow::onPaint(Window& window, Canvas& canvas) {
  window.showMaximised();  // kept maximised; nothing happens when it already is
  if (splashShowing_) canvas.drawBitmap("imagen", 50, 10);
}

void MainWindow::onSize(Window&, Size client) {
  if (statementEdit_) statementEdit_->move({0, 0, client.width, client.height});
}

void MainWindow::onCommand(Window&, int id) {
  // A command that could not get its memory ends with a message, never with the program:
  // the open work stays, to be saved.
  try {
    dispatchCommand(id);
  } catch (const std::bad_alloc&) {
    showMessage(window_ ? window_->handle() : kNoWindow, "Falta memoria", "Proceso cancelado",
                MessageIcon::kStop, MessageButtons::kOk);
  }
}

bool MainWindow::onClose(Window&) { return closingSequence(); }

void MainWindow::dispatchCommand(int id) {
  if (ending_) return;
  // Hidden under the editor, the statement text is neither changed, run nor printed, however
  // the command came (a greyed item's key, a message sent by another part).
  if (actsOnStatementText(id) && statementEdit_ && !statementEdit_->isVisible()) return;
  if (hooks_.menuCommand && hooks_.menuCommand(id)) return;
  const WindowHandle owner = window_ ? window_->handle() : kNoWindow;
  if (id == kCommandCancel || id == kCommandExit) {
    if (closingSequence() && window_) window_->show(false);
    return;
  }
  if (id >= 2001 && id <= 2003) {
    showNotAssembled(owner);
    return;
  }
  if (const int page = helpPageOfCommand(id); page != 0) {
    showHelpPage(work_, owner, page);
    return;
  }
  if (id >= kFirstEditCommand && id <= kFirstEditCommand + 3 && statementEdit_) {
    switch (id - kFirstEditCommand) {
      case 0: statementEdit_->undo(); break;
      case 1: statementEdit_->cut(); break;
      case 2: statementEdit_->copy(); break;
      default: statementEdit_->paste(); break;
    }
    return;
  }
  // A command of the menu whose handler is not in this build.
  if (isMenuOneCommand(id)) showNotAssembled(owner);
}

void MainWindow::showStatementText(bool shown) {
  if (statementEdit_) statementEdit_->show(shown);
  if (window_)
    for (const int id : kStatementTextCommands) window_->enableMenuItem(id, shown);
}

void MainWindow::editorShown() {
  if (editor_ && hooks_.editorProcedure != nullptr) hooks_.editorProcedure->onFocus(*editor_, true);
}

bool MainWindow::closingSequence() {
  if (ending_) return true;
  // The series typed in a shown editor are counted, and saved, like the others. A code the
  // editor refuses does not keep the user from leaving: the question comes first, and only
  // its Yes, which would save the edits, shows the refusal.
  const bool editorRefused = hooks_.commitEditor && !hooks_.commitEditor(false);
  // A matrix typed in the editor and never stored is unsaved work too.
  const bool matrixUnsaved = holdsUnsavedEdits(work_);
  const WindowHandle owner = window_ ? window_->handle() : kNoWindow;
  if (work_.seriesStore.seriesCount > 0 || work_.matrixTable.count > 0 || editorRefused ||
      matrixUnsaved) {
    const MessageAnswer answer = showMessage(owner, "¿Desea guardar su trabajo?", "Aviso",
                                             MessageIcon::kQuestion,
                                             MessageButtons::kYesNoCancel);
    if (answer == MessageAnswer::kCancel) return false;
    if (answer == MessageAnswer::kYes) {
      if (editorRefused && !hooks_.commitEditor(true)) return false;
      // The matrix is stored first, so that the save writes it; refused, the program stays.
      if (matrixUnsaved && !keepHeldEdits(work_)) return false;
      // A save that was cancelled or failed keeps the program, and the work, as they are.
      bool saved = false;
      if (hooks_.saveWork) saved = hooks_.saveWork();
      else showNotAssembled(owner);
      if (!saved) return false;
    }
  }
  ending_ = true;
  platform().quit(0);
  return true;
}

}  // namespace tarsil
