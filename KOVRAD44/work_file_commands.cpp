// masfichabrir: the open, save and save-as commands of the main menu, with their question
// and file dialogs.
#include <string>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/work_file_library.h"
#include "platform/common_file_dialog.h"
#include "platform/message_box.h"

namespace tarsil {
namespace {

using namespace workfile;

constexpr const char* kPattern = "*.tr2";

// The file of the last open or save of this run; the pattern while there is none. It only
// changes when a file was read or written, so a save never goes to a file the work did not
// come from.
std::string rememberedPath = kPattern;

// The library's own instance of the shared file-dialog set-up, of the work-file kind.
CommonFileDialog fileDialog;

bool refuseWithoutWork(const Workspace& work, WindowHandle owner) {
  if (work.seriesStore.dataType < kNoDataType) return false;
  showMessage(owner, kNoWorkInProgress, kCancelledCaption, MessageIcon::kInformation,
              MessageButtons::kOk);
  return true;
}

int openWork(Workspace& work, WindowHandle owner) {
  // A matrix typed in the editor and never stored is data the open would lose too.
  if ((work.seriesStore.seriesCount > 0 || holdsUnsavedEdits(work)) &&
      showMessage(owner, kWorkInProgress, kQuestionCaption, MessageIcon::kInformation,
                  MessageButtons::kOkCancel) != MessageAnswer::kOk) {
    return 0;
  }
  std::string path = rememberedPath;
  std::string title;
  if (fileDialog.askOpen(owner, path, title) == 0) return 0;
  if (readWorkFile(work, path, owner) == 0) return 0;
  rememberedPath = path;
  varini3(work, owner);
  return 1;
}

int saveWorkAs(Workspace& work, WindowHandle owner) {
  if (refuseWithoutWork(work, owner)) return 0;
  // Said before the user chooses a file that could not be written.
  if (refuseRepeatedSeries(work, owner)) return 0;
  rememberedPath = kPattern;
  std::string path = rememberedPath;
  std::string title;
  // The dialog asks about replacing only a file the save can replace; the writer says why it
  // refuses any other.
  if (fileDialog.askSave(owner, path, title, true, saveCanReplace) == 0) return 0;
  if (writeWorkFile(work, path, owner) == 0) return 0;
  rememberedPath = path;
  return 1;
}

int saveWork(Workspace& work, WindowHandle owner) {
  if (refuseWithoutWork(work, owner)) return 0;
  // Nothing opened or saved yet: the user chooses the file.
  if (rememberedPath == kPattern) return saveWorkAs(work, owner);
  return writeWorkFile(work, rememberedPath, owner);
}

}  // namespace

int masfichabrir(Workspace& work, WindowHandle owner, int command) {
  fileDialog.prepare(owner, FileKind::kWorkFiles);
  switch (command) {
    case kCommandOpenWork: return openWork(work, owner);
    case kCommandSaveWork: return saveWork(work, owner);
    case kCommandSaveWorkAs: return saveWorkAs(work, owner);
    default: return 0;
  }
}

}  // namespace tarsil
