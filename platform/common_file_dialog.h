// The shared set-up of the open and save dialogs: one per deliverable, prepared for a kind
// of file, then asked for a file to open or to save.
#pragma once

#include <functional>
#include <string>

#include "platform/file_dialog.h"
#include "platform/window_handle.h"

namespace tarsil {

enum class FileKind { kWorkFiles = 1, kTextFiles = 2 };

class CommonFileDialog {
 public:
  // Owner, the kind's filters (the first one shown first) and its default extension.
  void prepare(WindowHandle owner, FileKind kind);

  // Nonzero when the user chose a file: `path` gets its full path and `title` its name
  // without folder; a typed name without extension gets the kind's. Cancelled: 0 and
  // both strings unchanged. `path` holds on entry the name or pattern to propose.
  // The save dialog asks before it accepts an existing file that `replaceable` (when given)
  // says the save can replace, unless `confirmOverwrite` is false: for a caller that asks
  // itself, so that the user is asked once.
  int askOpen(WindowHandle owner, std::string& path, std::string& title);
  int askSave(WindowHandle owner, std::string& path, std::string& title,
              bool confirmOverwrite = true,
              std::function<bool(const std::string& path)> replaceable = {});

  const FileDialogRequest& request() const { return request_; }
  WindowHandle owner() const { return owner_; }

 private:
  int ask(WindowHandle owner, std::string& path, std::string& title, bool save,
          bool confirmOverwrite);

  WindowHandle owner_ = kNoWindow;
  FileDialogRequest request_;
};

}  // namespace tarsil
