#include "platform/common_file_dialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/message_box.h"
#include "platform/platform.h"

namespace tarsil {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string fileWithExtensionCase(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 || errno != ENOENT) return path;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return path;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return path;
  std::string found;
  int matches = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view other(entry->d_name);
    if (other.size() != name.size() || other.substr(0, dot + 1) != name.substr(0, dot + 1) ||
        !equalIgnoringCase(other.substr(dot + 1), name.substr(dot + 1)))
      continue;
    // A folder of that name is no file to open.
    struct stat node;
    if (fstatat(dirfd(listing), entry->d_name, &node, 0) == 0 && S_ISDIR(node.st_mode)) continue;
    if (++matches > 1) break;
    found = other;
  }
  closedir(listing);
  if (matches != 1) return path;
  return path.substr(0, path.size() - name.size()) + found;
}

std::optional<std::string> pathLeadsToNoFolder(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return std::nullopt;
  std::string_view format;
  if (errno == ENOTDIR) {
    format = kPathNotAFolder;
  } else if (errno == ELOOP) {
    format = kPathTooManyLinks;
  } else {
    return std::nullopt;
  }
  return withShownPath(format, path);
}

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
  // A path that ends in "/" names a folder: it gets no extension, and the save refuses it.
  if (name.find('.') == std::string::npos && !request_.defaultExtension.empty() &&
      !chosen->ends_with('/')) {
    // Where a file has the extension in other letters, that file is the one meant: the one to
    // open, or the one the save replaces.
    *chosen = fileWithExtensionCase(*chosen + "." + request_.defaultExtension);
    name = fileTitle(*chosen);
  }
  path = *chosen;
  title = name;
  return 1;
}

}  // namespace tarsil
