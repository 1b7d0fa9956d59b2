// Message boxes, cursors and the beep, as the core asks for them.
#pragma once

#include <string>
#include <string_view>

#include "platform/window_handle.h"

namespace tarsil {

enum class MessageIcon { kNone, kInformation, kQuestion, kWarning, kError, kStop };
// kYesNoDefaultNo: Yes and No with No the default, for a question whose Yes cannot be undone.
enum class MessageButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kYesNoDefaultNo };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };
// kMove: something is being dragged; kSizeHorizontal/kSizeVertical: a side is being moved.
enum class CursorShape { kArrow, kHourglass, kIBeam, kCross, kSizeHorizontal, kSizeVertical, kMove };

// The services every part of the program uses to talk to the user.
class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual MessageAnswer showMessage(WindowHandle owner, std::string_view text,
                                    std::string_view caption, MessageIcon icon,
                                    MessageButtons buttons) = 0;
  virtual void setCursor(CursorShape shape) = 0;
  virtual void beep() = 0;
};

// The program's message service; the executable or a test installs it.
MessageService& messageService();
void installMessageService(MessageService* service);

// Shorthands used everywhere.
MessageAnswer showMessage(WindowHandle owner, std::string_view text, std::string_view caption,
                          MessageIcon icon = MessageIcon::kInformation,
                          MessageButtons buttons = MessageButtons::kOk);
void setCursor(CursorShape shape);
void beep();
// A path (a file or a folder) as a box shows it: whole when it is short, otherwise its start
// and its end with "…" between, so that the box fits the screen. Only what is shown is
// shortened, never the path the program uses.
std::string shownPath(std::string_view path);
// `format` with its "%s" replaced by shownPath(path).
std::string withShownPath(std::string_view format, std::string_view path);
// How many message boxes have been shown since the program started: a caller that runs
// statements can tell whether a failure has already been told to the user.
long shownMessageCount();

}  // namespace tarsil
