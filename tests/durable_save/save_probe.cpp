// tarsil-save-probe: saves a small file through one of the program's writers, as the user's
// command does, on the headless platform, and prints every message box. A test tool, for tests
// that watch a save's system calls from outside or make one of them fail.
//
//   tarsil-save-probe work|saveas|statements|export|open-statements|import PATH
//
// work: the work save of a work with one series; saveas: the menu's save-as of that work, PATH
// chosen in its dialog; statements: "Guardar" of the statement text; export: the ASCII export
// of the same series in the variable format, an existing file replaced. Two readers, to watch
// a failed read the same way: open-statements: "Abrir" of a statement file, then "TEXT <the
// statement text>"; import: the ASCII import of PATH in the variable format, codes in the first
// record, then "SERIES <the work's count>". Output: "MSG <caption>: <text>" per message box.
// Exit 0 when the writer saved the file (the reader read it), 1 when it did not, 2 for a usage
// error.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "KOVRAD44/work_file_library.h"
#include "services.h"
#include "shell/ascii/ascii_transfer.h"
#include "shell/menu/menu_services.h"
#include "statements/statement_files.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {
namespace {

constexpr int kUsageError = 2;
constexpr int kChooser = 1142;
constexpr int kVariableFormat = 1215;
constexpr int kCodesInFirstRecord = 1014;
constexpr int kExportChoice = 5017;
constexpr int kVariableChoice = 5018;

std::unique_ptr<Workspace> smallWork() {
  auto work = std::make_unique<Workspace>();
  if (!createWorkStores(*work, kNoWindow)) return nullptr;
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  store.dataType = kUndated;
  store.observationCount = 3;
  std::snprintf(store.rangeText, sizeof store.rangeText, " 1 # 3");
  initNewWork(*work, kNoWindow);
  std::memcpy(store.seriesNames[0], "X           ", kNameFieldSize);
  store.seriesCount = 1;
  for (int t = 0; t < 3; ++t) {
    store.values[t][0] = 1.5 * (t + 1);
    store.presence[t][0] = 1;
  }
  work->settings.sampleFirst = 0;
  work->settings.sampleLast = 2;
  return work;
}

// The ASCII transfer's dialogs answered for a variable-format file of `path` whose first
// record holds the codes.
void answerAsciiDialogs(HeadlessPlatform& platform, const std::string& path) {
    platform.onDialog(kVariableFormat, [](HeadlessDialog& dialog) {
      dialog.press(kCodesInFirstRecord);
      dialog.press(kIdOk);
    });
    platform.queueFileName(path);
    platform.onDialog(kChooser, [](HeadlessDialog& dialog) {
      dialog.press(kExportChoice);
      dialog.press(kVariableChoice);
      dialog.press(kIdOk);
    });
}

int run(const std::string& writer, const std::string& path) {
  HeadlessPlatform platform;
  platform.setDefaultAnswer(MessageAnswer::kOk);  // "El archivo ya existe": replace it
  auto work = smallWork();
  if (work == nullptr) return kUsageError;
  bool saved = false;
  std::string after;  // what a reader prints after the messages
  if (writer == "work") {
    saved = writeWorkFile(*work, path, kNoWindow) == 1;
  } else if (writer == "saveas") {
    platform.queueFileName(path);
    saved = masfichabrir(*work, kNoWindow, kCommandSaveWorkAs) == 1;
  } else if (writer == "open-statements") {
    HeadlessEditControl edit{0x77};
    edit.setText("SER Y = X * 2");
    platform.queueFileName(path);
    runStatementFileCommand(*work, kNoWindow, edit, kCommandOpenStatements);
    saved = platform.messages.empty();
    after = "TEXT " + edit.text() + "\n";
  } else if (writer == "import") {
    answerAsciiDialogs(platform, path);
    runAsciiTransfer(*work, kNoWindow, 0, 0, 2);
    saved = platform.messages.empty();
    after = "SERIES " + std::to_string(work->seriesStore.seriesCount) + "\n";
  } else if (writer == "statements") {
    HeadlessEditControl edit{0x77};
    edit.setText("SER Y = X * 2");
    platform.queueFileName(path);
    runStatementFileCommand(*work, kNoWindow, edit, kCommandSaveStatements);
    saved = true;  // a notice under "Aviso" says something of a file saved
    for (const MessageRecord& m : platform.messages)
      saved = saved && m.caption != "Proceso cancelado";
  } else if (writer == "export") {
    answerAsciiDialogs(platform, path);
    runAsciiTransfer(*work, kNoWindow, 1, 0, 2);
    saved = true;
    for (const MessageRecord& m : platform.messages)
      saved = saved && m.caption != "Proceso cancelado";
  } else {
    return kUsageError;
  }
  for (const MessageRecord& m : platform.messages)
    std::cout << "MSG " << m.caption << ": " << m.text << "\n";
  std::cout << after;
  return saved ? 0 : 1;
}

}  // namespace
}  // namespace tarsil

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // as the program
  if (argc != 3) {
    std::cerr << "usage: tarsil-save-probe "
                 "work|saveas|statements|export|open-statements|import PATH\n";
    return tarsil::kUsageError;
  }
  tarsil::installLayerServices();
  return tarsil::run(argv[1], argv[2]);
}
