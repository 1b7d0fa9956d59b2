// The platform on Qt 6 Widgets, QPainter and QPrinter.
#pragma once

#include <memory>

#include "platform/platform.h"

// Only declared here, so including this header needs no Qt headers; the members below hold these
// types through pointers.
class QObject;
class QTranslator;

namespace tarsil {

class FileDialogIcons;

class QtPlatform final : public Platform {
 public:
  // A QApplication must exist for the platform's lifetime.
  explicit QtPlatform(const ResourceSet& resources);
  // Declared here and defined out of line so that std::unique_ptr can destroy QTranslator, QObject
  // and FileDialogIcons, which this header only forward-declares.
  ~QtPlatform() override;

  MessageAnswer showMessage(WindowHandle owner, std::string_view text, std::string_view caption,
                            MessageIcon icon, MessageButtons buttons) override;
  void setCursor(CursorShape shape) override;
  void beep() override;
  int runDialog(WindowHandle owner, int templateId, DialogProcedure& procedure) override;
  std::optional<std::string> askOpenFileName(WindowHandle owner,
                                             const FileDialogRequest& request) override;
  std::optional<std::string> askSaveFileName(WindowHandle owner,
                                             const FileDialogRequest& request) override;
  // The caller owns the returned device.
  std::unique_ptr<PrinterDevice> openDefaultPrinter() override;
  // The caller owns the returned window.
  std::unique_ptr<Window> createWindow(const WindowSpec& spec, WindowProcedure& procedure,
                                       Window* parent) override;
  std::unique_ptr<EditControl> createEditControl(Window& parent, int id) override;
  int runModalWindow(WindowHandle owner, const WindowSpec& spec,
                     WindowProcedure& procedure) override;
  void setWindowCaption(WindowHandle window, std::string_view caption) override;
  int runMessageLoop() override;
  void quit(int exitCode) override;
  void pauseWithoutInput(int milliseconds) override;
  const ResourceSet& resources() const override { return resources_; }

 private:
  // One helper behind both file-name questions, with save choosing which kind of dialog is shown.
  std::optional<std::string> askFileName(WindowHandle owner, const FileDialogRequest& request,
                                         bool save);
  // Held by reference, not copied: the ResourceSet given to the constructor must outlive the
  // platform, and resources() hands out this same object.
  const ResourceSet& resources_;
  std::unique_ptr<QTranslator> translator_;  // Qt's own texts in Spanish, when installed
  std::unique_ptr<QObject> plainTextMessageBoxes_;  // Qt's own boxes shown as plain text
  std::unique_ptr<FileDialogIcons> fileDialogIcons_;  // shared by every file dialog
  bool hourglass_ = false;
};

}  // namespace tarsil
