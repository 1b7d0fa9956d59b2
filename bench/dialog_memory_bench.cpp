// Memory kept by the program's modal dialogs when they are shown and closed again and again,
// offscreen, as a user opens and cancels Archivo → Abrir or answers a message box. Each pass
// shows one dialog on a main window and closes it; the counters give the heap still in use
// and the resident memory added per dialog over the run, which a dialog that gives back what
// it took keeps near zero. The time is that of showing and closing one dialog. Offscreen by
// default; QT_QPA_PLATFORM=xcb under Xvfb measures the desktop's platform plugin.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_window.h"
#include "resources/embedded.h"

namespace {

using namespace tarsil;

QApplication& application() {
  static int argc = 1;
  static char name[] = "dialog_memory_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Resident memory in bytes, from the kernel's page count.
double residentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * 4096.0;
}

// Heap bytes in use, freed blocks given back to the system first.
double heapBytes() {
  malloc_trim(0);
  return static_cast<double>(mallinfo2().uordblks);
}

// Closes every modal dialog once it has been shown for a while, as a user who looks at it and
// presses Escape: long enough for a file dialog to list its folder and draw its icons.
class Closer {
 public:
  explicit Closer(int lookMilliseconds = 150) {
    QObject::connect(&poll_, &QTimer::timeout, [this, lookMilliseconds] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      if (dialog != shown_) {
        shown_ = dialog;
        since_.start();
      }
      if (since_.elapsed() >= lookMilliseconds) dialog->reject();
    });
    poll_.start(5);
  }

 private:
  QTimer poll_;
  QPointer<QDialog> shown_;
  QElapsedTimer since_;
};

// A folder of a few work files for the open dialog to list.
class StudyFolder {
 public:
  StudyFolder() {
    for (const char* name : {"CONSUMO.TR2", "renta.tr2", "datos.asc", "notas.txt"}) {
      QFile file(folder_.filePath(name));
      if (file.open(QIODevice::WriteOnly)) file.write("0123456789");
    }
    QDir::setCurrent(folder_.path());
  }

 private:
  QTemporaryDir folder_;
};

// Shows `dialog` once untimed to warm Qt's one-time caches, then once per pass; the counters
// are the growth per dialog from the end of the warm-up to the end of the run.
void measure(benchmark::State& state, const std::function<void()>& dialog) {
  for (int i = 0; i < 20; ++i) dialog();
  QApplication::processEvents();
  const double heapBefore = heapBytes();
  const double residentBefore = residentBytes();
  for (auto _ : state) {
    dialog();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const double dialogs = static_cast<double>(state.iterations());
  state.counters["heap_per_dialog"] = (heapBytes() - heapBefore) / dialogs;
  state.counters["resident_per_dialog"] = (residentBytes() - residentBefore) / dialogs;
}

void BM_OpenFileDialogCancelled(benchmark::State& state) {
  application();
  const StudyFolder folder;
  QtPlatform platform(programResources());
  QMainWindow owner;
  owner.show();
  const Closer closer;
  FileDialogRequest request;
  request.filters = {{"Archivos de trabajo (*.TR2)", "*.tr2"},
                     {"Archivos ASCII (*.ASC)", "*.asc"},
                     {"Todos los archivos (*.*)", "*.*"}};
  request.defaultExtension = "tr2";
  request.proposedName = "*.tr2";
  const WindowHandle handle = reinterpret_cast<WindowHandle>(static_cast<QWidget*>(&owner));
  measure(state, [&] { platform.askOpenFileName(handle, request); });
}
BENCHMARK(BM_OpenFileDialogCancelled)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_SaveFileDialogCancelled(benchmark::State& state) {
  application();
  const StudyFolder folder;
  QtPlatform platform(programResources());
  QMainWindow owner;
  owner.show();
  const Closer closer;
  FileDialogRequest request;
  request.filters = {{"Archivos de texto (*.TXT)", "*.txt"}};
  request.defaultExtension = "txt";
  const WindowHandle handle = reinterpret_cast<WindowHandle>(static_cast<QWidget*>(&owner));
  measure(state, [&] { platform.askSaveFileName(handle, request); });
}
BENCHMARK(BM_SaveFileDialogCancelled)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_MessageBoxAnswered(benchmark::State& state) {
  application();
  QtPlatform platform(programResources());
  QMainWindow owner;
  owner.show();
  const Closer closer;
  const WindowHandle handle = reinterpret_cast<WindowHandle>(static_cast<QWidget*>(&owner));
  measure(state, [&] {
    platform.showMessage(handle, "¿Desea guardar los cambios?", "Aviso", MessageIcon::kQuestion,
                         MessageButtons::kYesNoCancel);
  });
}
BENCHMARK(BM_MessageBoxAnswered)->Iterations(200)->Unit(benchmark::kMillisecond);

// A template dialog that Cancelar closes.
class CancelledDialog final : public DialogProcedure {
 public:
  bool onCommand(DialogControls& dialog, int id, Notification) override {
    if (id != kIdCancel) return false;
    dialog.endDialog(kIdCancel);
    return true;
  }
};

void BM_TemplateDialogCancelled(benchmark::State& state) {
  application();
  QtPlatform platform(programResources());
  QMainWindow owner;
  owner.show();
  const Closer closer;
  CancelledDialog procedure;
  const WindowHandle handle = reinterpret_cast<WindowHandle>(static_cast<QWidget*>(&owner));
  measure(state, [&] { platform.runDialog(handle, 1111, procedure); });
}
BENCHMARK(BM_TemplateDialogCancelled)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
