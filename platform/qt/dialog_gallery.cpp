// Opens every dialog template of the program, as the user would see it before its procedure
// fills it, saves a picture of each as dialog-<number>.png and lists every text that its
// control shows cut. Exit status 1 when a text is cut. With --frame (under a window manager)
// the pictures are taken from the screen, with the window's frame and caption.
//   tarsil_dialog_gallery [--frame] <output folder> [dialog number...]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/qt/qt_dialog.h"
#include "resources/embedded.h"

namespace {

// Builds the dialog and closes it once it is on the screen; fills nothing.
class Gallery final : public tarsil::DialogProcedure {
 public:
  bool onCommand(tarsil::DialogControls& dialog, int id, tarsil::Notification) override {
    if (id == tarsil::kIdCancel) dialog.endDialog(id);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  int first = 1;
  const bool frame = argc > 1 && std::string_view(argv[1]) == "--frame";
  if (frame) ++first;
  if (argc <= first) {
    std::fprintf(stderr,
                 "usage: tarsil_dialog_gallery [--frame] <output folder> [dialog number...]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[first]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "tarsil_dialog_gallery: cannot make %s\n", argv[first]);
    return 2;
  }
  std::set<int> wanted;
  for (int i = first + 1; i < argc; ++i) wanted.insert(std::atoi(argv[i]));

  const tarsil::ResourceSet& resources = tarsil::programResources();
  int cut = 0;
  for (const auto& [number, dialogTemplate] : resources.dialogs()) {
    if (!wanted.empty() && !wanted.contains(number)) continue;
    Gallery procedure;
    tarsil::QtDialog dialog(nullptr, dialogTemplate, procedure, resources);
    dialog.move(40, 40);
    dialog.QDialog::show();
    QApplication::processEvents();
    QPixmap picture;
    if (frame) {
      // Time for the window manager to frame the window and for the dialog to paint.
      QElapsedTimer waited;
      waited.start();
      while (waited.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 50);
      const QRect place = dialog.frameGeometry();
      picture = dialog.screen()->grabWindow(0, place.x(), place.y(), place.width(),
                                            place.height());
    } else {
      picture = dialog.grab();
    }
    const QString name = folder.filePath(QString("dialog-%1.png").arg(number));
    if (!picture.save(name)) {
      std::fprintf(stderr, "tarsil_dialog_gallery: cannot write %s\n", qPrintable(name));
      return 2;
    }
    for (const std::string& text : dialog.cutTexts()) {
      std::printf("%d (%s): cut: %s\n", number, dialogTemplate.source.c_str(), text.c_str());
      ++cut;
    }
    dialog.hide();
  }
  return cut == 0 ? 0 : 1;
}
