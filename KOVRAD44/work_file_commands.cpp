// masfichabrir: the open, save and save-as commands of the main menu, with their question
// and file dialogs.
#include <optional>
#include <string>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/work_file_library.h"
#include "platform/platform.h"

namespace tarsil {
namespace {

using namespace workfile;

constexpr const char* kPattern = "*.tr2";

// The file of the last open or save of this run; the pattern while there is none. It only
// changes when a file was read or written, so a save never goes to a file the work did not
// come from.
std::string rememberedPath = kPattern;

FileDialogRequest workFileRequest(const std::string& proposedName) {
  FileDialogRequest request;
  request.filters = {{"Archivos de trabajo (*.TR2)", "*.tr2"},
                     {"Archivos ASCII (*.ASC)", "*.asc"},
                     {"Todos los archivos (*.*)", "*.*"}};
  request.defaultExtension = "tr2";
  request.proposedName = proposedName;
  return request;
}

bool refuseWithoutWork(const Workspace& work, WindowHandle owner) {
  if (work.seriesStore.dataType < kNoDataType) return false;
  showMessage(owner, kNoWorkInProgress, kCancelledCaption, MessageIcon::kInformation,
              MessageButtons::kOk);
  return true;
}

int openWork(Workspace& work, WindowHandle owner) {
  if (work.seriesStore.seriesCount > 0 &&
      showMessage(owner, kWorkInProgress, kQuestionCaption, MessageIcon::kInformation,
                  MessageButtons::kOkCancel) != MessageAnswer::kOk) {
    return 0;
  }
  FileDialogRequest request = workFileRequest(rememberedPath);
  request.askCreate = true;
  std::optional<std::string> path = askOpenFileName(owner, request);
  if (!path) return 0;
  if (readWorkFile(work, *path, owner) == 0) return 0;
  rememberedPath = *path;
  varini3(work, owner);
  return 1;
}

int saveWorkAs(Workspace& work, WindowHandle owner) {
  if (refuseWithoutWork(work, owner)) return 0;
  rememberedPath = kPattern;
  FileDialogRequest request = workFileRequest(rememberedPath);
  request.confirmOverwrite = true;
  std::optional<std::string> path = askSaveFileName(owner, request);
  if (!path) return 0;
  if (writeWorkFile(work, *path, owner) == 0) return 0;
  rememberedPath = *path;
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
  switch (command) {
    case kCommandOpenWork: return openWork(work, owner);
    case kCommandSaveWork: return saveWork(work, owner);
    case kCommandSaveWorkAs: return saveWorkAs(work, owner);
    default: return 0;
  }
}

}  // namespace tarsil
