#include "platform/platform.h"

namespace tarsil {
namespace {

// Until a platform is installed nothing can be shown: dialogs fail, files are not chosen.
class NullPlatform final : public Platform {
 public:
  MessageAnswer showMessage(WindowHandle, std::string_view, std::string_view, MessageIcon,
                            MessageButtons) override {
    return MessageAnswer::kCancel;
  }
  void setCursor(CursorShape) override {}
  void beep() override {}
  int runDialog(WindowHandle, int, DialogProcedure&) override { return -1; }
  std::optional<std::string> askOpenFileName(WindowHandle, const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::string> askSaveFileName(WindowHandle, const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::unique_ptr<PrinterDevice> openDefaultPrinter() override { return nullptr; }
  std::unique_ptr<Window> createWindow(const WindowSpec&, WindowProcedure&, Window*) override {
    return nullptr;
  }
  std::unique_ptr<EditControl> createEditControl(Window&, int) override { return nullptr; }
  int runModalWindow(WindowHandle, const WindowSpec&, WindowProcedure&) override { return -1; }
  void setWindowCaption(WindowHandle, std::string_view) override {}
  int runMessageLoop() override { return 0; }
  void quit(int) override {}
  void pauseWithoutInput(int) override {}
  const ResourceSet& resources() const override { return empty_; }

 private:
  ResourceSet empty_;
};

NullPlatform nullPlatform;
Platform* currentPlatform = &nullPlatform;

}  // namespace

Platform& platform() { return *currentPlatform; }

void installPlatform(Platform* installed) {
  currentPlatform = installed != nullptr ? installed : &nullPlatform;
  installMessageService(installed);
}

int runDialog(WindowHandle owner, int templateId, DialogProcedure& procedure) {
  return currentPlatform->runDialog(owner, templateId, procedure);
}

void showHelpBox(WindowHandle owner, int templateId) {
  LambdaDialogProcedure help([](DialogControls& dialog) { dialog.setFocus(kIdOk); },
                             [](DialogControls& dialog, int id, Notification) {
                               if (id != kIdOk && id != kIdCancel) return false;
                               dialog.endDialog(id);
                               return true;
                             });
  runDialog(owner, templateId, help);
}

std::optional<std::string> askOpenFileName(WindowHandle owner, const FileDialogRequest& request) {
  return currentPlatform->askOpenFileName(owner, request);
}

std::optional<std::string> askSaveFileName(WindowHandle owner, const FileDialogRequest& request) {
  return currentPlatform->askSaveFileName(owner, request);
}

std::unique_ptr<PrinterDevice> openDefaultPrinter() {
  return currentPlatform->openDefaultPrinter();
}

std::unique_ptr<Window> createWindow(const WindowSpec& spec, WindowProcedure& procedure,
                                     Window* parent) {
  return currentPlatform->createWindow(spec, procedure, parent);
}

void setWindowCaption(WindowHandle window, std::string_view caption) {
  platform().setWindowCaption(window, caption);
}

int runModalWindow(WindowHandle owner, const WindowSpec& spec, WindowProcedure& procedure) {
  return currentPlatform->runModalWindow(owner, spec, procedure);
}

std::string fileTitle(const std::string& path) {
  // Only "/" separates: a backslash is a character of the name.
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tarsil
