// The program's entry: the Qt application, the platform on it, the work and the shell.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <csignal>
#include <cstdio>
#include <memory>

#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_platform.h"
#include "resources/embedded.h"
#include "shell/app/main_window.h"
#include "shell/editor/editor_window.h"
#include "shell/menu/menu_commands.h"
#include "shell/menu/menu_services.h"
#include "workspace.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails (EFBIG) and is said as a failed save, instead of
  // ending the program with the work unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);  // the program reads no arguments of its own
  QApplication::setApplicationName("Tarsil");

  const tarsil::ResourceSet* resources = nullptr;
  try {
    resources = &tarsil::programResources();
  } catch (const tarsil::ResourceError& error) {
    std::fprintf(stderr, "tarsil: %s\n", error.what());
    QMessageBox box(QMessageBox::Critical, "Tarsil", QString::fromUtf8(error.what()));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
  }
  QApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(tarsil::resourceBitmap(*resources, "ICON_1"))));

  tarsil::installLayerServices();
  tarsil::QtPlatform platform(*resources);
  auto work = std::make_unique<tarsil::Workspace>();
  tarsil::ShellHooks hooks;
  tarsil::SeriesMatrixEditor editor(*work);  // the series/matrix editor's window procedure
  hooks.editorProcedure = &editor;
  tarsil::MenuCommands menu(*work);  // the main menu's command table and the save command
  menu.install(hooks);
  return tarsil::runProgram(*work, std::move(hooks));
}
