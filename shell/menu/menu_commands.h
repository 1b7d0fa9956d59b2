// The main menu's command table ("MENU1"): hands each command to its handler with the work
// and the current sample, refuses the editor without a data type, and keeps the work-file
// commands' naming rule (when a save asks for a file name) and their after-effects.
#pragma once

#include <string>

#include "services.h"
#include "shell/app/main_window.h"
#include "shell/menu/menu_services.h"
#include "workspace.h"

namespace tarsil {

// The name the data-type dialog proposes for a new work; a work so named always asks.
inline constexpr const char* kProposedNewWorkName = "PROYEC01";
// lastWorkFileName's start value, which no work name the data-type dialog accepts equals.
inline constexpr const char* kNoWorkFileName = "PROYECT01";

// Menu command identifiers that the table or the shell gives a meaning of its own.
inline constexpr int kCommandDataType = 2020;
inline constexpr int kCommandSeriesEditor = 2035;
inline constexpr int kCommandMatrixEditor = 2054;

// 0 when the work has a data type; otherwise "Tipo de datos no válido" and 1.
int rejectIfNoWork(Workspace& work, WindowHandle owner);

// The series/matrix editor of this run, when shown, commits the entry box's typed text and
// its cells into the work as its closing does: false when it refused a code (its message
// shown unless `showRefusal` is false). true without one shown. Every command that reads or
// writes the work runs it first.
bool commitShownEditor(bool showRefusal = true);

class MenuCommands {
 public:
  explicit MenuCommands(Workspace& work, MenuServices services = linkedMenuServices());

  // Puts the command table, the save command and the editor's commit into the main window's
  // hooks. Without an
  // editor procedure in the hooks the editor commands show "No ensamblada".
  void install(ShellHooks& hooks);

  // Runs command `id`: true when it is the table's. The shell's own commands (closing, help
  // pages, the edit requests, "No ensamblada") return false and stay with the main window.
  // Every window that shows the work hears afterwards when the command replaced it.
  bool run(int id);

  // The work-file commands 2055 open, 2056 save, 2057 save as: 1 when a file was read or
  // written, 0 when the command was cancelled, refused or failed.
  int runWorkFileCommand(int id);

  // Save (2056), for the closing question: true when the work was written.
  bool saveWork() { return runWorkFileCommand(kCommandSaveWork) == 1; }

  MenuServices& services() { return services_; }
  bool editorAssembled() const { return editorAssembled_; }

 private:
  WindowHandle owner() const;
  bool runTableCommand(int id);
  void recompute();
  void setTitle();
  void dataTypeCommand(WindowHandle owner);
  void editorCommand(int id, WindowHandle owner);
  void copyEstimationSample();

  Workspace& work_;
  MenuServices services_;
  bool editorAssembled_ = false;
};

}  // namespace tarsil
