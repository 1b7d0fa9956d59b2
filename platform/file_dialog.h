// Common open and save file dialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarsil {

struct FileFilter {
  std::string description;  // "Archivos de texto (*.TXT)"
  std::string pattern;      // "*.txt"
};

struct FileDialogRequest {
  std::vector<FileFilter> filters;  // the first one is shown first
  std::string defaultExtension;     // added to a typed name without one ("txt")
  std::string proposedName;         // name or pattern proposed at start ("*.tr2")
  // Open: a name that does not exist asks whether to create it (and is returned then), for
  // a command that creates the file it opens; otherwise the dialog says that the file does
  // not exist and stays open.
  bool askCreate = false;
  // Save: an existing file asks before it is accepted.
  bool confirmOverwrite = false;
  // Save: whether the save can replace what is at a chosen path. Only then is it asked
  // about; anything else is accepted unasked, for the save to say why it refuses it. Unset:
  // every existing file is asked about.
  std::function<bool(const std::string& path)> replaceable;
};

// The name without folder of a path ("C:/a/b.txt" and "/a/b.txt" give "b.txt").
std::string fileTitle(const std::string& path);

// The file an open dialog opens for a name typed without extension, `path` being that name
// with the kind's extension added: `path` itself when its name exists; otherwise, names
// differing by case on this system, the one file of its folder whose name differs from it
// only in the case of the extension ("ANU.TR2" for "ANU.tr2"); otherwise `path`, for the
// dialog to say that it does not exist.
std::string fileWithExtensionCase(const std::string& path);

}  // namespace tarsil
