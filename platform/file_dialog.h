// Common open and save file dialogs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The name without folder of a path: all after its last "/" ("/a/b.txt" gives "b.txt"; a
// backslash is a character of the name, so "/a/Q1.2024\\datos" gives "Q1.2024\\datos").
std::string fileTitle(const std::string& path);

// The file an open dialog opens, or a save dialog replaces, for a name typed without extension, `path` being that name
// with the kind's extension added: `path` itself when its name exists; otherwise, names
// differing by case on this system, the one file of its folder whose name differs from it
// only in the case of the extension ("ANU.TR2" for "ANU.tr2"); otherwise `path`, for an open
// dialog to say that it does not exist and a save dialog to make it.
std::string fileWithExtensionCase(const std::string& path);

// A path that leads to no folder, said in the same words by every save before it writes and
// by the open dialogs (%s the path): a name of the path, where a folder belongs, holds a file;
// more symbolic links than the system follows, as a loop of them takes.
inline constexpr std::string_view kPathNotAFolder = "Una parte de la ruta no es una carpeta: %s";
inline constexpr std::string_view kPathTooManyLinks =
    "Demasiados enlaces simbólicos en la ruta: %s";

// For a path that names nothing because it leads to no folder, the text above that says why,
// naming the path; nothing for any other path.
std::optional<std::string> pathLeadsToNoFolder(const std::string& path);

}  // namespace tarsil
