// The headless platform for tests: nothing is shown, everything is recorded and scripted.
//
// Usage: create one `HeadlessPlatform` at the top of a test (it installs itself, and
// uninstalls when destroyed). Message boxes are recorded in `messages` and answered from
// `queueAnswer(...)`, then from `setDefaultAnswer` (Yes); a box with only OK never takes a
// queued answer. Dialogs are built from the program's resources (or the ResourceSet you
// pass) and driven by scripts: `onDialog(1125, [](HeadlessDialog& d) { d.press(kIdOk); })`
// runs while the dialog procedure is live, so `d.type(id, "X")`, `d.press(id)`,
// `d.choose(id, index)` reach the procedure as a user's actions would; several scripts for one
// id are used in turn, the last one stays until another is given. A dialog still open after its script (or without
// one) is sent Cancel and then ended with kIdCancel, and its record says `leftOpen`.
// `dialogs` records every opening (id, caption, result). File dialogs answer from
// `queueFileName(...)` (nothing queued: cancelled) and record their requests. Printing goes
// to a fake default printer (`hasDefaultPrinter`, failures injectable) whose `documents` hold
// each document's name and pages of recorded drawing. A `RecordingCanvas` records drawing
// as primitives; windows are `HeadlessWindow`s whose `paint()` returns such a canvas.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tarsil {

// A canvas that records what is drawn. Fixed font: 8 × 16 pixels, ascent 13, external
// leading 2; system font: average width 7, same height.
class RecordingCanvas : public Canvas {
 public:
  enum class OpKind { kText, kLine, kRectangle, kEllipse, kFill, kBitmap };
  struct Op {
    OpKind kind = OpKind::kText;
    Rect rect;          // text and bitmap: left/top is the position; line: from (left, top)
                        // to (right, bottom)
    std::string text;   // text, or the bitmap's name
    Pen pen;            // lines and shapes
    Brush brush;        // shapes
    Colour colour;      // text colour, or the fill colour
    FontKind font = FontKind::kFixed;
    bool transparent = false;
  };

  explicit RecordingCanvas(Size size = {1024, 768}, int dotsPerInch = 96);

  void textOut(int x, int y, std::string_view text) override;
  TextMetrics textMetrics() const override;
  int textWidth(std::string_view text) const override;
  void setFont(FontKind font) override { font_ = font; }
  void setTextColour(Colour colour) override { textColour_ = colour; }
  void setTextBackground(Colour colour) override { textBackground_ = colour; }
  void setTransparentText(bool transparent) override { transparent_ = transparent; }
  void moveTo(int x, int y) override { position_ = {x, y}; }
  void lineTo(int x, int y) override;
  void rectangle(const Rect& rect) override;
  void ellipse(const Rect& rect) override;
  void fillRect(const Rect& rect, Colour colour) override;
  void setPen(const Pen& pen) override { pen_ = pen; }
  void setBrush(const Brush& brush) override { brush_ = brush; }
  void drawBitmap(std::string_view name, int x, int y) override;
  Size size() const override { return size_; }
  int dotsPerInchX() const override { return dotsPerInch_; }
  int dotsPerInchY() const override { return dotsPerInch_; }

  std::vector<Op> ops;
  // The texts drawn, in order; whether one contains `part`.
  std::vector<std::string> texts() const;
  bool hasText(std::string_view part) const;
  int count(OpKind kind) const;

 private:
  Size size_;
  int dotsPerInch_;
  FontKind font_ = FontKind::kFixed;
  Colour textColour_ = kBlack;
  Colour textBackground_ = kWhite;
  bool transparent_ = false;
  Point position_;
  Pen pen_;
  Brush brush_;
};

class HeadlessPlatform;

// An open dialog: the procedure's view (DialogControls) and the test's actions.
class HeadlessDialog final : public DialogControls {
 public:
  HeadlessDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure,
                 WindowHandle handle, std::vector<int> menuIds = {});

  // A user's actions; each reaches the procedure as a command.
  void press(int id);                            // buttons; check boxes toggle; radios check
  void type(int id, std::string_view text);      // replaces an edit's text (kTextChanged)
  // Keys typed into an edit: the text goes in over its selection, or at the caret.
  void typeKeys(int id, std::string_view text);
  void choose(int id, int index);                // list/combo selection (kSelectionChanged)
  void chooseText(int id, std::string_view text);  // the first item with that text
  void doubleClick(int id, int index);           // list item (kDoubleClicked)
  void leave(int id);                            // the focus leaves an edit (kFocusLost)
  void close();                                  // close box / Escape: kIdCancel
  void menu(int id);                             // an item of the dialog's own menu bar

  bool isOpen() const { return !ended_; }
  int result() const { return result_; }
  const DialogTemplate& dialogTemplate() const { return template_; }
  bool hasControl(int id) const { return controls_.count(id) != 0; }
  std::vector<std::string> items(int id) const;
  int focusedControl() const { return focus_; }
  // An edit's selection in characters, [start, end); start == end is the caret.
  std::pair<int, int> textSelection(int id) const;
  // Runs the procedure's onPaint on a recording canvas of the dialog's size.
  RecordingCanvas paint();

  // DialogControls
  WindowHandle handle() const override { return handle_; }
  int templateId() const override { return template_.id; }
  void setCaption(std::string_view caption) override { caption_ = caption; }
  std::string caption() const override { return caption_; }
  void setText(int id, std::string_view text) override;
  std::string text(int id) const override;
  void selectAllText(int id) override;
  void setChecked(int id, bool checked) override;
  bool isChecked(int id) const override;
  void checkRadio(int first, int last, int id) override;
  void enable(int id, bool enabled) override;
  bool isEnabled(int id) const override;
  void show(int id, bool visible) override;
  bool isVisible(int id) const override;
  void setFocus(int id) override { focus_ = id; }
  void clearItems(int id) override;
  int addItem(int id, std::string_view text) override;
  void removeItem(int id, int index) override;
  int itemCount(int id) const override;
  std::string itemText(int id, int index) const override;
  void selectItem(int id, int index) override;
  int selectedIndex(int id) const override;
  void setItemSelected(int id, int index, bool selected) override;
  bool isItemSelected(int id, int index) const override;
  void invalidate() override {}
  void endDialog(int result) override;

 private:
  struct Control {
    ControlTemplate spec;
    std::string text;
    int selectionStart = 0;  // characters; a text set or typed leaves the caret at its end
    int selectionEnd = 0;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> items;
    std::vector<bool> selected;
    int selection = -1;
    int radioGroup = -1;
  };
  Control* find(int id);
  const Control* find(int id) const;
  void send(int id, Notification notification);

  const DialogTemplate& template_;
  DialogProcedure& procedure_;
  WindowHandle handle_;
  std::string caption_;
  std::map<int, Control> controls_;
  std::vector<int> menuIds_;  // the commands of the dialog's menu bar
  int focus_ = 0;
  bool ended_ = false;
  int result_ = 0;
};

class HeadlessWindow;

// A text edit with a selection and a one-step undo.
class HeadlessEditControl final : public EditControl {
 public:
  explicit HeadlessEditControl(WindowHandle handle) : handle_(handle) {}
  WindowHandle handle() const override { return handle_; }
  void setText(std::string_view text) override;
  std::string text() const override { return text_; }
  void selection(int& start, int& end) const override;
  void setSelection(int start, int end) override;
  std::string selectedText() const override;
  void replaceSelection(std::string_view text) override;
  void undo() override;
  void cut() override;
  void copy() override;
  void paste() override;
  void move(const Rect& place) override { place_ = place; }
  void show(bool visible) override { visible_ = visible; }
  bool isVisible() const override { return visible_; }
  void setFocus() override {}

  Rect place() const { return place_; }
  static std::string clipboard;

 private:
  WindowHandle handle_;
  std::string text_;  // UTF-8; positions count code points
  std::string undoText_;
  int start_ = 0;
  int end_ = 0;
  Rect place_;
  bool visible_ = true;
};

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(HeadlessPlatform& platform, const WindowSpec& spec, WindowProcedure& procedure,
                 WindowHandle handle, HeadlessWindow* parent);
  ~HeadlessWindow() override;

  // Runs onPaint on a recording canvas of the client size and returns it.
  RecordingCanvas paint();
  // Resizes the client area and tells the procedure.
  void resize(Size client);
  WindowProcedure& procedure() { return procedure_; }
  const WindowSpec& spec() const { return spec_; }
  bool isMaximised() const { return maximised_; }
  int maximiseCount() const { return maximiseCount_; }
  int invalidateCount() const { return invalidateCount_; }
  CursorShape cursor() const { return cursor_; }
  Point caretPosition() const { return caret_; }
  bool caretVisible() const { return caretVisible_; }
  bool modalEnded() const { return modalEnded_; }
  int modalResult() const { return modalResult_; }
  bool destroyed() const { return destroyed_; }

  WindowHandle handle() const override { return handle_; }
  void setCaption(std::string_view caption) override { caption_ = caption; }
  std::string caption() const override { return caption_; }
  void show(bool visible) override { visible_ = visible; }
  bool isVisible() const override { return visible_; }
  void showMaximised() override;
  void move(const Rect& place) override;
  Size clientSize() const override { return client_; }
  void setFocus() override;
  bool hasFocus() const override;
  void invalidate() override { ++invalidateCount_; }
  void invalidate(const Rect&) override { ++invalidateCount_; }
  TextMetrics textMetrics() const override;
  void setScrollRange(ScrollBar bar, int minimum, int maximum) override;
  void setScrollPosition(ScrollBar bar, int position) override;
  int scrollPosition(ScrollBar bar) const override;
  void createCaret(int, int) override { caretVisible_ = false; }
  void setCaretPosition(Point at) override { caret_ = at; }
  void showCaret(bool visible) override { caretVisible_ = visible; }
  void destroyCaret() override { caretVisible_ = false; }
  void setCursor(CursorShape shape) override { cursor_ = shape; }
  void enableMenuItem(int id, bool enabled) override { menuEnabled_[id] = enabled; }
  void setMenu(std::string_view menuName) override {
    menuName_ = menuName;
    menuEnabled_.clear();
  }
  const std::string& menuName() const { return menuName_; }
  void endModal(int result) override;
  void requestClose() override;

  std::map<int, bool> menuEnabled_;
  std::pair<int, int> scrollRange[2] = {{0, 0}, {0, 0}};
  std::string menuName_;

 private:
  HeadlessPlatform& platform_;
  WindowSpec spec_;
  WindowProcedure& procedure_;
  WindowHandle handle_;
  std::string caption_;
  Size client_;
  bool visible_;
  bool maximised_ = false;
  int maximiseCount_ = 0;
  int invalidateCount_ = 0;
  int scroll_[2] = {0, 0};
  Point caret_;
  bool caretVisible_ = false;
  CursorShape cursor_ = CursorShape::kArrow;
  bool modalEnded_ = false;
  int modalResult_ = 0;
  bool destroyed_ = false;
};

struct MessageRecord {
  std::string text;
  std::string caption;
  MessageIcon icon;
  MessageButtons buttons;
  MessageAnswer answer;
};

struct DialogRecord {
  int templateId = 0;
  std::string caption;  // as the procedure left it
  int result = 0;
  bool leftOpen = false;  // the script did not close it
};

struct FileDialogRecord {
  bool save = false;
  FileDialogRequest request;
  std::optional<std::string> answer;
};

struct PrintedPage {
  std::vector<RecordingCanvas::Op> ops;
  std::vector<std::string> texts() const;
};

// What of the drawing `ops` reaches outside a page of `size` (a text's whole cell, a line's
// ends, a shape's corners), one description each; blank texts are not counted.
std::vector<std::string> drawingOutside(const std::vector<RecordingCanvas::Op>& ops, Size size);

struct PrintedDocument {
  std::string name;
  std::vector<PrintedPage> pages;
  bool ended = false;
  bool aborted = false;
  int receivedAt = -1;  // the printer received it n-th (0-based) when it ended
};

struct ModalWindowRecord {
  std::string className;
  std::string caption;
  int result = 0;
};

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(const ResourceSet* resources = nullptr);  // the program's
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // Message boxes.
  void queueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
  void setDefaultAnswer(MessageAnswer answer) { defaultAnswer_ = answer; }
  std::vector<MessageRecord> messages;
  // Every change of the cursor's shape, in order. Asking again for the shape already shown
  // changes nothing on screen and is not recorded (statements ask for the hourglass each).
  std::vector<CursorShape> cursors;
  int beeps = 0;

  // Dialogs.
  using DialogScript = std::function<void(HeadlessDialog&)>;
  void onDialog(int templateId, DialogScript script);
  // Sees every dialog once its procedure has filled it, before the dialog's script runs.
  DialogScript onEveryDialog;
  std::vector<DialogRecord> dialogs;
  // The ids of the dialogs opened, in order.
  std::vector<int> dialogIds() const;

  // File dialogs.
  void queueFileName(std::optional<std::string> path) { fileNames_.push_back(std::move(path)); }
  std::vector<FileDialogRecord> fileDialogs;

  // The fake default printer. A failure is injected for the n-th call (0-based) of its kind,
  // counted over the whole test.
  bool hasDefaultPrinter = true;
  int failStartDocumentAt = -1;
  int failStartPageAt = -1;
  int failEndPageAt = -1;
  int failEndDocumentAt = -1;
  Size printerPageSize{2480, 3508};  // A4 at 300 dots per inch
  int printerDotsPerInch = 300;
  std::vector<PrintedDocument> documents;  // in the order they were started
  // Every page of the ended documents in the order the printer received them: a document
  // goes to the printer when it ends.
  std::vector<PrintedPage> receivedPages() const;
  int documentsReceived = 0;  // documents ended so far
  int openPrinterDevices = 0;  // devices open now (each must be released)

  // Windows: every window alive, and scripts for modal windows by class name (used in turn,
  // the last one stays). Without one, a modal window is painted once and closed.
  using WindowScript = std::function<void(HeadlessWindow&)>;
  void onModalWindow(const std::string& className, WindowScript script);
  std::vector<HeadlessWindow*> windows;
  std::vector<ModalWindowRecord> modalWindows;
  HeadlessWindow* findWindow(WindowHandle handle) const;
  HeadlessWindow* focusedWindow = nullptr;
  std::optional<int> quitCode;
  int pausedMilliseconds = 0;
  // A pause repaints every visible top-level window; what they painted, in order.
  std::vector<RecordingCanvas> pausePaints;

  // Platform
  MessageAnswer showMessage(WindowHandle owner, std::string_view text, std::string_view caption,
                            MessageIcon icon, MessageButtons buttons) override;
  void setCursor(CursorShape shape) override {
    if (cursors.empty() || cursors.back() != shape) cursors.push_back(shape);
  }
  void beep() override { ++beeps; }
  int runDialog(WindowHandle owner, int templateId, DialogProcedure& procedure) override;
  std::optional<std::string> askOpenFileName(WindowHandle owner,
                                             const FileDialogRequest& request) override;
  std::optional<std::string> askSaveFileName(WindowHandle owner,
                                             const FileDialogRequest& request) override;
  std::unique_ptr<PrinterDevice> openDefaultPrinter() override;
  std::unique_ptr<Window> createWindow(const WindowSpec& spec, WindowProcedure& procedure,
                                       Window* parent) override;
  std::unique_ptr<EditControl> createEditControl(Window& parent, int id) override;
  int runModalWindow(WindowHandle owner, const WindowSpec& spec,
                     WindowProcedure& procedure) override;
  void setWindowCaption(WindowHandle window, std::string_view caption) override;
  int runMessageLoop() override { return quitCode.value_or(0); }
  void quit(int exitCode) override { quitCode = exitCode; }
  void pauseWithoutInput(int milliseconds) override;
  const ResourceSet& resources() const override { return resources_; }

  WindowHandle newHandle() { return nextHandle_++; }
  int printerCalls[4] = {0, 0, 0, 0};  // startDocument, startPage, endPage, endDocument

 private:
  const ResourceSet& resources_;
  std::vector<HeadlessDialog*> openDialogs_;  // innermost last
  std::deque<MessageAnswer> answers_;
  MessageAnswer defaultAnswer_ = MessageAnswer::kYes;
  // Scripts waiting by key; `used` when the one left has run (a new script replaces it).
  template <typename Script>
  struct ScriptQueue {
    std::deque<Script> scripts;
    bool used = false;
    void add(Script script) {
      if (used && scripts.size() == 1) scripts.clear();
      used = false;
      scripts.push_back(std::move(script));
    }
    Script take() {
      if (scripts.empty()) return {};
      Script script = scripts.front();
      if (scripts.size() > 1) scripts.pop_front();
      else used = true;
      return script;
    }
  };
  std::map<int, ScriptQueue<DialogScript>> dialogScripts_;
  std::map<std::string, ScriptQueue<WindowScript>> windowScripts_;
  std::deque<std::optional<std::string>> fileNames_;
  WindowHandle nextHandle_ = 0x1000;
};

}  // namespace tarsil
