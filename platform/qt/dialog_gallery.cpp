// Opens every dialog template of the program, as the user would see it before its procedure
// fills it, saves a picture of each as dialog-<number>.png and lists every text that its
// control shows cut. Exit status 1 when a text is cut.
//   tarsil_dialog_gallery <output folder> [dialog number...]
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <set>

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
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarsil_dialog_gallery <output folder> [dialog number...]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "tarsil_dialog_gallery: cannot make %s\n", argv[1]);
    return 2;
  }
  std::set<int> wanted;
  for (int i = 2; i < argc; ++i) wanted.insert(std::atoi(argv[i]));

  const tarsil::ResourceSet& resources = tarsil::programResources();
  int cut = 0;
  for (const auto& [number, dialogTemplate] : resources.dialogs()) {
    if (!wanted.empty() && !wanted.contains(number)) continue;
    Gallery procedure;
    tarsil::QtDialog dialog(nullptr, dialogTemplate, procedure, resources);
    dialog.QDialog::show();
    QApplication::processEvents();
    const QPixmap picture = dialog.grab();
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
