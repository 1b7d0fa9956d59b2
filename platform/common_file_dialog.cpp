#include "platform/common_file_dialog.h"

#include <utility>

#include "platform/platform.h"

namespace tarsil {

void CommonFileDialog::prepare(WindowHandle owner, FileKind kind) {
  owner_ = owner;
  if (kind == FileKind::kWorkFiles) {
    request_.filters = {{"Archivos de trabajo (*.TR2)", "*.tr2"},
                        {"Archivos ASCII (*.ASC)", "*.asc"},
                        {"Todos los archivos (*.*)", "*.*"}};
    request_.defaultExtension = "tr2";
  } else {
    request_.filters = {{"Archivos de texto (*.TXT)", "*.txt"}};
    request_.defaultExtension = "txt";
  }
}

int CommonFileDialog::askOpen(WindowHandle owner, std::string& path, std::string& title) {
  request_.replaceable = nullptr;
  return ask(owner, path, title, false, false);
}

int CommonFileDialog::askSave(WindowHandle owner, std::string& path, std::string& title,
                              bool confirmOverwrite,
                              std::function<bool(const std::string& path)> replaceable) {
  request_.replaceable = std::move(replaceable);
  return ask(owner, path, title, true, confirmOverwrite);
}

int CommonFileDialog::ask(WindowHandle owner, std::string& path, std::string& title, bool save,
                          bool confirmOverwrite) {
  owner_ = owner;
  request_.proposedName = path;
  // Every command that asks for a file to open reads it (a work, statements, ASCII data);
  // none creates one, so a name that names no file is said to be missing, never offered to
  // be created.
  request_.askCreate = false;
  request_.confirmOverwrite = save && confirmOverwrite;  // save: an existing file is asked about
  auto chosen = save ? platform().askSaveFileName(owner, request_)
                     : platform().askOpenFileName(owner, request_);
  if (!chosen || chosen->empty()) return 0;
  std::string name = fileTitle(*chosen);
  if (name.find('.') == std::string::npos && !request_.defaultExtension.empty()) {
    *chosen += "." + request_.defaultExtension;
    name += "." + request_.defaultExtension;
  }
  path = *chosen;
  title = name;
  return 1;
}

}  // namespace tarsil
