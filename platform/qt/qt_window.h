// Windows of the program on Qt: a client area painted through a Canvas, optional scroll
// bars and menu bar; and the statement edit control.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/resources.h"
#include "platform/window.h"

class QAction;
class QLabel;
class QMainWindow;
class QMenuBar;

class QScrollBar;
class QEventLoop;
class QKeyEvent;

namespace tarsil {

class ClientArea;

class QtWindow final : public Window {
 public:
  QtWindow(const WindowSpec& spec, WindowProcedure& procedure, QtWindow* parent,
           QWidget* owner, const ResourceSet& resources);
  ~QtWindow() override;

  // The widget whose client area children (child windows, edit controls) go into.
  QWidget* clientWidget() const;
  // The outermost widget (the frame of a top-level window).
  QWidget* frame() const { return frame_; }
  WindowProcedure& procedure() { return procedure_; }
  const ResourceSet& resources() const { return resources_; }
  void setModalLoop(QEventLoop* loop) { modalLoop_ = loop; }
  bool closeAllowed();
  // Fits a maximised child to its parent's client area.
  void fitToParent();

  WindowHandle handle() const override;
  void setCaption(std::string_view caption) override;
  std::string caption() const override;
  void show(bool visible) override;
  bool isVisible() const override;
  void showMaximised() override;
  void move(const Rect& place) override;
  Size clientSize() const override;
  void setFocus() override;
  bool hasFocus() const override;
  void invalidate() override;
  void invalidate(const Rect& area) override;
  TextMetrics textMetrics() const override;
  void setScrollRange(ScrollBar bar, int minimum, int maximum) override;
  void setScrollPosition(ScrollBar bar, int position) override;
  int scrollPosition(ScrollBar bar) const override;
  void createCaret(int width, int height) override;
  void setCaretPosition(Point at) override;
  void showCaret(bool visible) override;
  void destroyCaret() override;
  void setCursor(CursorShape shape) override;
  void enableMenuItem(int id, bool enabled) override;
  void setMenu(std::string_view menuName) override;
  void endModal(int result) override;
  void requestClose() override;

  int modalResult() const { return modalResult_; }
  bool modalEnded() const { return modalEnded_; }

 private:
  friend class ClientArea;
  void buildMenu(QMenuBar* bar, const Menu& menu);
  QScrollBar* bar(ScrollBar which) const;
  // Scrolls by lines (negative: up or left) as the scroll bar's arrows do; false when the
  // window has no such scroll bar.
  bool scrollLines(ScrollBar which, int lines);
  // The top-level item of a child window's own menu bar whose letter is pressed with Alt;
  // nullptr when there is none. That menu wins over the main window's letters.
  QAction* childMenuItemFor(const QKeyEvent& event) const;

  WindowSpec spec_;
  WindowProcedure& procedure_;
  const ResourceSet& resources_;
  QPointer<QWidget> frame_;
  ClientArea* client_ = nullptr;
  QScrollBar* bars_[2] = {nullptr, nullptr};
  QWidget* caret_ = nullptr;
  QMenuBar* childMenu_ = nullptr;     // a child window's own menu bar
  QLabel* childCaption_ = nullptr;    // a child window's caption strip
  std::multimap<int, QAction*> menuActions_;
  bool childMaximised_ = false;
  QEventLoop* modalLoop_ = nullptr;
  int modalResult_ = 0;
  bool modalEnded_ = false;
  int scroll_[2] = {0, 0};
};

class QtEditControl final : public EditControl {
 public:
  QtEditControl(QWidget* parent, int id);
  ~QtEditControl() override;
  QPlainTextEdit* widget() const { return edit_; }

  WindowHandle handle() const override;
  void setText(std::string_view text) override;
  std::string text() const override;
  void selection(int& start, int& end) const override;
  void setSelection(int start, int end) override;
  std::string selectedText() const override;
  void replaceSelection(std::string_view text) override;
  void undo() override;
  void cut() override;
  void copy() override;
  void paste() override;
  void move(const Rect& place) override;
  void show(bool visible) override;
  bool isVisible() const override;
  void setFocus() override;

 private:
  friend class EditUndoWatch;
  // The text changed: the first change of a new edit keeps the text before it for undo.
  void textChanged();
  // What comes next is an edit of its own (a paste, a load, typing after a move).
  void startEdit() {
    editStarts_ = true;
    typing_ = false;
  }

  QPointer<QPlainTextEdit> edit_;
  QObject* watch_ = nullptr;  // owned by the edit widget
  // One level of undo: the text before the last edit and the text after it. A run of typed
  // characters is one edit; a paste, a cut, a load and an undo are one each.
  QString before_;
  QString after_;
  bool canUndo_ = false;
  bool editStarts_ = true;
  bool typing_ = false;
  bool restoring_ = false;
};

QWidget* widgetOf(WindowHandle handle);

}  // namespace tarsil
