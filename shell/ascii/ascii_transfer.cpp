// The course of one ASCII transfer: guards, the dialogs, the file name, then the import or
// the export. The file is read whole before the work changes, and an export replaces its
// file only by a complete new one.
#include "shell/ascii/ascii_transfer.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "shell/app/text_files.h"
#include "shell/ascii/ascii_dialogs.h"
#include "shell/ascii/ascii_export.h"
#include "shell/ascii/ascii_import.h"
#include "shell/ascii/ascii_messages.h"

namespace tarsil {
namespace {

namespace text = ascii_text;

void refuse(WindowHandle owner, std::string_view message) {
  showMessage(owner, message, text::kCancelled, MessageIcon::kInformation, MessageButtons::kOk);
}

std::string withValue(std::string_view format, const std::string& value) {
  std::string message(format);
  const auto at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, value);
  return message;
}

// The hourglass for the rest of the transfer; the arrow comes back on every exit.
struct BusyCursor {
  BusyCursor() { setCursor(CursorShape::kHourglass); }
  ~BusyCursor() { setCursor(CursorShape::kArrow); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void importFile(Workspace& work, WindowHandle owner, const AsciiTransferState& state,
                const std::string& path, bool replace, int first, int last) {
  std::string content;
  if (readTextFile(path, content) != TextFileRead::kRead) {
    refuse(owner, text::kCannotOpen);
    return;
  }
  importAsciiText(work, state.options, state.fixedFieldTable, content, replace, first, last);
}

void exportFile(Workspace& work, WindowHandle owner, const AsciiTransferState& state,
                const std::string& path, int first, int last) {
  if (fileExists(path) &&
      showMessage(owner, text::kOverwrite, text::kWarning, MessageIcon::kStop,
                  MessageButtons::kOkCancel) != MessageAnswer::kOk)
    return;
  std::string content;
  std::string tooWide;
  if (!buildAsciiExport(work, state.options, state.fixedFieldTable, first, last, content, tooWide)) {
    refuse(owner, withValue(text::kValueTooWide, tooWide));
    return;
  }
  switch (writeTextFileSafely(path, content)) {
    case TextFileWrite::kWritten:
      break;
    case TextFileWrite::kCannotCreate:
      refuse(owner, text::kCannotOpen);
      break;
    case TextFileWrite::kWriteFailed:
      refuse(owner, withValue(text::kWriteError, path));
      break;
  }
}

}  // namespace

AsciiTransferState& asciiTransferState() {
  static AsciiTransferState state;
  return state;
}

int runAsciiTransfer(Workspace& work, WindowHandle owner, int mode, int first, int last) {
  if (work.seriesStore.dataType >= kNoDataType) {
    refuse(owner, text::kInvalidDataType);
    return 0;
  }
  const bool importing = mode == 0;
  bool replace = false;
  if (importing && work.seriesStore.seriesCount > 0) {
    const MessageAnswer answer = showMessage(owner, text::kReplaceSeries, text::kWarning,
                                             MessageIcon::kQuestion, MessageButtons::kYesNoCancel);
    if (answer == MessageAnswer::kCancel) return 0;
    replace = answer == MessageAnswer::kYes;
  }

  AsciiTransferState& state = asciiTransferState();
  AsciiTransferOptions& options = state.options;
  options.optionsValid = 0;
  options.dialogAccepted = 0;
  options.decimalComma = 0;
  options.labelsField = 0;
  options.firstRecordCodes = 0;
  options.panelFields = 0;
  options.onlyLabelsDelimited = 1;
  options.importMode = importing ? 1 : 0;
  options.decimals = work.settings.decimalsSetting;
  AsciiChooserDialogProc chooser(work, state);
  runDialog(owner, kAsciiChooserDialog, chooser);
  if (options.dialogAccepted == 0) return 0;
  if (options.optionsValid == 0) {
    refuse(owner, text::kInvalidOptions);
    return 0;
  }
  work.settings.decimalsSetting = options.decimals;
  const BusyCursor busy;

  // The name of the last transfer serves when none was chosen this time.
  if (!acceptTextFileName(options.fileName)) {
    refuse(owner, text::kBadFileName);
    return 0;
  }
  if (importing) importFile(work, owner, state, options.fileName, replace, first, last);
  else exportFile(work, owner, state, options.fileName, first, last);
  return 0;
}

}  // namespace tarsil
