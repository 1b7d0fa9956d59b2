// The platform: everything the program asks of the desktop, behind one installable service.
// The executable installs the Qt platform; tests install the headless one
// (tests/support/headless_platform.h). Until one is installed, dialogs fail (-1), file
// dialogs are cancelled, there is no printer and no window can be created.
//
// Use the free functions below; they go to the installed platform.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "platform/window_handle.h"

namespace tarsil {

class Platform : public MessageService {
 public:
  // Runs dialog `templateId` modally; returns what the procedure passed to endDialog,
  // or -1 when the template does not exist or the dialog cannot be made.
  virtual int runDialog(WindowHandle owner, int templateId, DialogProcedure& procedure) = 0;

  virtual std::optional<std::string> askOpenFileName(WindowHandle owner,
                                                     const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> askSaveFileName(WindowHandle owner,
                                                     const FileDialogRequest& request) = 0;

  // The default printer, or nullptr when there is none.
  virtual std::unique_ptr<PrinterDevice> openDefaultPrinter() = 0;

  // Creates a window (onCreate runs before it returns); nullptr on failure. A child is
  // placed in `parent`'s client area; a top-level window is owned by `parent` if given.
  virtual std::unique_ptr<Window> createWindow(const WindowSpec& spec,
                                               WindowProcedure& procedure,
                                               Window* parent) = 0;
  // The multi-line edit control (both scroll bars) as child `id` of `parent`.
  virtual std::unique_ptr<EditControl> createEditControl(Window& parent, int id) = 0;
  // A window shown modally over `owner` until endModal (or close: 0); returns the result.
  virtual int runModalWindow(WindowHandle owner, const WindowSpec& spec,
                             WindowProcedure& procedure) = 0;

  // Sets the caption of the window or dialog `window`; nothing when there is none.
  virtual void setWindowCaption(WindowHandle window, std::string_view caption) = 0;

  // Runs the program's message loop until quit(code); returns the code.
  virtual int runMessageLoop() = 0;
  virtual void quit(int exitCode) = 0;
  // Waits `milliseconds`, repainting what must be painted but handling no input.
  virtual void pauseWithoutInput(int milliseconds) = 0;

  // The resources the dialogs and menus are built from.
  virtual const ResourceSet& resources() const = 0;
};

// The installed platform; also installs it as the message service. nullptr uninstalls.
Platform& platform();
void installPlatform(Platform* platform);

int runDialog(WindowHandle owner, int templateId, DialogProcedure& procedure);
// A help box: its text and an OK button that closes it, as Escape does; the focus starts on OK.
void showHelpBox(WindowHandle owner, int templateId);
std::optional<std::string> askOpenFileName(WindowHandle owner, const FileDialogRequest& request);
std::optional<std::string> askSaveFileName(WindowHandle owner, const FileDialogRequest& request);
std::unique_ptr<PrinterDevice> openDefaultPrinter();
std::unique_ptr<Window> createWindow(const WindowSpec& spec, WindowProcedure& procedure,
                                     Window* parent = nullptr);
int runModalWindow(WindowHandle owner, const WindowSpec& spec, WindowProcedure& procedure);
void setWindowCaption(WindowHandle window, std::string_view caption);

// A dialog procedure from two lambdas, for short dialogs and tests.
template <typename Init, typename Command>
class LambdaDialogProcedure final : public DialogProcedure {
 public:
  LambdaDialogProcedure(Init init, Command command)
      : init_(std::move(init)), command_(std::move(command)) {}
  void onInit(DialogControls& dialog) override { init_(dialog); }
  bool onCommand(DialogControls& dialog, int id, Notification notification) override {
    return command_(dialog, id, notification);
  }

 private:
  Init init_;
  Command command_;
};

}  // namespace tarsil
