// Handlers in the libraries above the editor that its own menu calls: "Imprimir" opens the
// listing selection through the series dialog of the graphs, "Decimales" the decimals dialog.
// The program fills the table once at start; an empty entry shows "No ensamblada".
#pragma once

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

struct EditorServices {
  int (*showSeriesDialog)(Workspace& work, WindowHandle owner, int first, int last,
                          int kind) = nullptr;
  int (*chooseEditorDecimals)(Workspace& work, WindowHandle owner) = nullptr;
};

inline EditorServices& editorServices() {
  static EditorServices services;
  return services;
}

}  // namespace tarsil
