// The main program's common file dialogs: one shared set-up, prepared for a kind of file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/common_file_dialog.h"
#include "platform/window.h"

namespace tarsil {

// Prepares the main program's shared description for `kind` (1 work files, 2 text files).
void prepareFileDialog(WindowHandle owner, int kind);
// Nonzero when a file was chosen: `file` holds its full path, `fileTitle` its name.
// Cancelled: 0 and nothing changes. `file` holds the proposed name on entry.
int askOpenFileName(WindowHandle owner, std::string& file, std::string& fileTitle);
// The save dialog asks about an existing file that the save can replace, unless the caller
// asks itself (`confirmOverwrite` false).
int askSaveFileName(WindowHandle owner, std::string& file, std::string& fileTitle,
                    bool confirmOverwrite = true);

// Whole-file transfers between a file and an edit control's text.
int loadTextFileIntoWindow(EditControl& window, const std::string& path);
int saveWindowTextToFile(const EditControl& window, const std::string& path);
// The file's length in bytes; the read position stays where it was. -1 on failure.
long fileLength(std::FILE* file);

}  // namespace tarsil
