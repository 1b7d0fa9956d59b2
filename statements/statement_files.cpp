// Statement files: open, append and save the statement edit's text.
#include "statements/statement_files.h"

#include <new>
#include <string>

#include "KOVRAD44/work_file_library.h"
#include "platform/platform.h"
#include "shell/app/file_dialogs.h"
#include "shell/app/text_files.h"

namespace tarsil {
namespace {

constexpr std::string_view kCancelled = "Proceso cancelado";
constexpr std::string_view kBadFileName = "Nombre archivo incorrecto";
constexpr std::string_view kCannotOpen = "Error al abrir el archivo";
constexpr std::string_view kIncomplete = "No se puede leer el fichero completo";
constexpr std::string_view kOutOfMemory = "Falta memoria";
// The import's refusal of a file that is not text, for the same test of what is text.
constexpr std::string_view kNotText = "El archivo no es de texto";
constexpr int kTextFileKind = 2;
constexpr int kLineBreakChars = 2;  // a line break counts as CR LF

void refuse(WindowHandle owner, std::string_view message) {
  showMessage(owner, message, kCancelled, MessageIcon::kInformation, MessageButtons::kOk);
}

std::size_t charCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
  return n;
}

struct BusyCursor {
  BusyCursor() { setCursor(CursorShape::kHourglass); }
  ~BusyCursor() { setCursor(CursorShape::kArrow); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Saves the edit text, every line followed by a line feed. 1 when written.
int saveStatements(WindowHandle owner, const std::string& path, const std::string& text) {
  std::string refusal;
  std::string notice;
  // Every failure says what refused or why the write failed, naming the file.
  if (writeTextFileSafely(path, text + "\n", &refusal, &notice) == TextFileWrite::kWritten) {
    showSaveNotice(owner, notice);
    return 1;
  }
  refuse(owner, refusal);
  return 0;
}

// Reads the file's lines into `gathered` (joined by line feeds). 1 when the file was read,
// also when it was too long (after the message); 0 when it could not be opened or read, or is
// not text (a binary file would replace the statements with unreadable characters). The lines
// past the limit are read without being kept, so that a file of any size is refused or taken
// in the memory of the edit's text.
int readStatements(WindowHandle owner, const std::string& path, std::string& gathered) {
  TextFileReader reader(path, true);
  StatementLineTaker taker;
  std::string line;
  std::string taken;
  while (reader.nextLine(line)) {
    if (!taker.take(line)) {
      reader.readToEnd();
      break;
    }
    taken.append(line);
    taken.push_back('\n');
  }
  switch (reader.status()) {
    case TextFileRead::kRead:
      break;
    case TextFileRead::kCannotOpen:
      refuse(owner, kCannotOpen);
      return 0;
    case TextFileRead::kReadFailed:
      refuse(owner, readFailureText(path));
      return 0;
    case TextFileRead::kNotText:
      refuse(owner, kNotText);
      return 0;
  }
  gathered += taken;
  if (!taker.complete()) refuse(owner, kIncomplete);
  return 1;
}

}  // namespace

bool StatementLineTaker::take(std::string_view line) {
  if (!complete_) return false;
  const std::size_t size = charCount(line) + kLineBreakChars;
  if (gathered_ + size > static_cast<std::size_t>(kStatementReadLimit)) {
    complete_ = false;
    return false;
  }
  gathered_ += size;
  return true;
}

std::vector<std::string_view> takeStatementLines(std::string_view fileText, bool& complete) {
  std::vector<std::string_view> taken;
  StatementLineTaker taker;
  for (std::string_view line : splitLines(fileText)) {
    if (!taker.take(line)) break;
    taken.push_back(line);
  }
  complete = taker.complete();
  return taken;
}

int runStatementFileCommand(Workspace& work, WindowHandle owner, EditControl& edit, int command) {
  (void)work;
  const bool saving = command == kCommandSaveStatements;
  const bool appending = command == kCommandAppendStatements;
  if (!saving && !appending && command != kCommandOpenStatements) return 0;

  std::string path = "*.txt";
  std::string title;
  prepareFileDialog(owner, kTextFileKind);
  const int chosen = saving ? askSaveFileName(owner, path, title)
                            : askOpenFileName(owner, path, title);
  if (chosen == 0) return 0;
  const BusyCursor busy;
  if (!acceptTextFileName(path)) {
    refuse(owner, kBadFileName);
    return 0;
  }
  if (saving) {
    saveStatements(owner, path, edit.text());
    return 0;
  }
  std::string gathered = appending ? edit.text() + "\n" : std::string();
  try {
    if (readStatements(owner, path, gathered) == 0) return 0;
  } catch (const std::bad_alloc&) {
    refuse(owner, kOutOfMemory);
    return 0;
  }
  if (!gathered.empty()) gathered.pop_back();  // the last line break
  const int length = static_cast<int>(charCount(edit.text()));
  edit.setSelection(0, length);
  edit.replaceSelection(gathered);
  return 0;
}

}  // namespace tarsil
