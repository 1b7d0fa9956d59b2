// Windows with their own painting and input, and the platform's multi-line text edit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/message_box.h"
#include "platform/window_handle.h"

namespace tarsil {

enum class Key {
  kOther, kLeft, kRight, kUp, kDown, kPageUp, kPageDown, kHome, kEnd,
  kTab, kReturn, kEscape, kDelete, kBackspace, kInsert, kF1, kShift,
};

struct KeyModifiers {
  bool shift = false;
  bool control = false;
};

enum class MouseButton { kLeft, kRight };
enum class ScrollBar { kHorizontal, kVertical };
enum class ScrollAction {
  kLineUp, kLineDown, kPageUp, kPageDown,  // left/right for the horizontal bar
  kThumbTrack, kThumbPosition, kTop, kBottom,
};

struct WindowSpec {
  std::string className;  // the program's name for the kind of window ("Mivar")
  std::string caption;
  std::string menuName;   // a menu of the resources ("MENU1"), or none
  Rect place{0, 0, 0, 0}; // position and size; an empty rect leaves them to the platform
  bool visible = true;
  bool topLevel = true;   // false: a child drawn inside its parent's client area
  bool verticalScrollBar = false;
  bool horizontalScrollBar = false;
  bool horizontalBarAsNeeded = false;  // the horizontal bar shows only while it has a range
  Colour background = kWhite;
  int id = 0;
  Size minimumClient{0, 0};  // the client area is not made smaller than this (0: no limit)
};

class Window;

// What happens to a window. Handlers run one at a time on the one thread.
class WindowProcedure {
 public:
  virtual ~WindowProcedure() = default;
  virtual void onCreate(Window& window) { (void)window; }
  virtual void onPaint(Window& window, Canvas& canvas) { (void)window, (void)canvas; }
  virtual void onSize(Window& window, Size client) { (void)window, (void)client; }
  // Returning true consumes the key; false lets the platform translate it into onChar.
  virtual bool onKeyDown(Window& window, Key key, KeyModifiers modifiers) {
    (void)window, (void)key, (void)modifiers;
    return false;
  }
  // A key released (auto-repeat sends no release).
  virtual void onKeyUp(Window& window, Key key) { (void)window, (void)key; }
  virtual void onChar(Window& window, char32_t character) { (void)window, (void)character; }
  virtual void onMouseDown(Window& window, MouseButton button, Point at) {
    (void)window, (void)button, (void)at;
  }
  virtual void onMouseMove(Window& window, Point at) { (void)window, (void)at; }
  virtual void onMouseUp(Window& window, MouseButton button, Point at) {
    (void)window, (void)button, (void)at;
  }
  virtual void onDoubleClick(Window& window, MouseButton button, Point at) {
    (void)window, (void)button, (void)at;
  }
  virtual void onScroll(Window& window, ScrollBar bar, ScrollAction action, int position) {
    (void)window, (void)bar, (void)action, (void)position;
  }
  virtual void onFocus(Window& window, bool gained) { (void)window, (void)gained; }
  // A menu item or a child's command.
  virtual void onCommand(Window& window, int id) { (void)window, (void)id; }
  // The close box: return true to let the window close (or end its modal run with 0).
  virtual bool onClose(Window& window) {
    (void)window;
    return true;
  }
};

class Window {
 public:
  virtual ~Window() = default;  // destroys the window
  virtual WindowHandle handle() const = 0;

  virtual void setCaption(std::string_view caption) = 0;
  virtual std::string caption() const = 0;
  virtual void show(bool visible) = 0;
  virtual bool isVisible() const = 0;
  // Shows the window maximised; does nothing when it already is.
  virtual void showMaximised() = 0;
  virtual void move(const Rect& place) = 0;  // child: in the parent's client area
  virtual Size clientSize() const = 0;
  virtual void setFocus() = 0;
  virtual bool hasFocus() const = 0;

  virtual void invalidate() = 0;
  virtual void invalidate(const Rect& area) = 0;
  // The metrics of the window's default (fixed-pitch) font, outside painting.
  virtual TextMetrics textMetrics() const = 0;

  virtual void setScrollRange(ScrollBar bar, int minimum, int maximum) = 0;
  virtual void setScrollPosition(ScrollBar bar, int position) = 0;
  virtual int scrollPosition(ScrollBar bar) const = 0;

  virtual void createCaret(int width, int height) = 0;
  virtual void setCaretPosition(Point at) = 0;
  virtual void showCaret(bool visible) = 0;
  virtual void destroyCaret() = 0;

  virtual void setCursor(CursorShape shape) = 0;
  // Enables or checks an item of the window's menu.
  virtual void enableMenuItem(int id, bool enabled) = 0;
  // Gives the window a menu of the resources ("MENU3") in place of the one it had; a child
  // window shows it at the top of its frame. An empty name removes the menu.
  virtual void setMenu(std::string_view menuName) { (void)menuName; }

  // Ends the modal run of runModalWindow with `result`.
  virtual void endModal(int result) = 0;
  // Asks the window to close as the close box does (onClose decides).
  virtual void requestClose() = 0;
};

// The platform's multi-line edit control (the statement edit): text in UTF-8, lines
// separated by "\n"; positions count characters (code points) from the start.
class EditControl {
 public:
  virtual ~EditControl() = default;
  virtual WindowHandle handle() const = 0;
  virtual void setText(std::string_view text) = 0;
  virtual std::string text() const = 0;
  virtual void selection(int& start, int& end) const = 0;
  virtual void setSelection(int start, int end) = 0;
  virtual std::string selectedText() const = 0;
  virtual void replaceSelection(std::string_view text) = 0;
  virtual void undo() = 0;
  virtual void cut() = 0;
  virtual void copy() = 0;
  virtual void paste() = 0;
  virtual void move(const Rect& place) = 0;
  virtual void show(bool visible) = 0;
  virtual bool isVisible() const = 0;
  virtual void setFocus() = 0;
};

}  // namespace tarsil
