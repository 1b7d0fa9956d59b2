#include "shell/app/file_dialogs.h"

#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/text_encoding.h"
#include "shell/app/text_files.h"

namespace tarsil {
namespace {

CommonFileDialog& mainFileDialog() {
  static CommonFileDialog dialog;
  return dialog;
}

}  // namespace

void prepareFileDialog(WindowHandle owner, int kind) {
  mainFileDialog().prepare(owner, kind == 1 ? FileKind::kWorkFiles : FileKind::kTextFiles);
}

int askOpenFileName(WindowHandle owner, std::string& file, std::string& fileTitle) {
  return mainFileDialog().askOpen(owner, file, fileTitle);
}

int askSaveFileName(WindowHandle owner, std::string& file, std::string& fileTitle,
                    bool confirmOverwrite) {
  // The dialog asks about replacing only a file the save can replace; the save says why it
  // refuses any other.
  return mainFileDialog().askSave(owner, file, fileTitle, confirmOverwrite,
                                  workfile::saveCanReplace);
}

long fileLength(std::FILE* file) {
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return length;
}

int loadTextFileIntoWindow(EditControl& window, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  const long length = fileLength(file);
  std::string text;
  bool complete = length >= 0;
  if (complete) {
    text.resize(static_cast<std::size_t>(length));
    complete = std::fread(text.data(), 1, text.size(), file) == text.size();
  }
  std::fclose(file);
  if (!complete) return 0;
  // Decoded as every text file of the user is.
  window.setText(workfile::decodeTextFile(text));
  return 1;
}

// The old file stays whole unless the new text was completely written.
int saveWindowTextToFile(const EditControl& window, const std::string& path) {
  return writeTextFileSafely(path, window.text()) == TextFileWrite::kWritten ? 1 : 0;
}

}  // namespace tarsil
