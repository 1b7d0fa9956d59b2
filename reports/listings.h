// Printed listings of series and matrices: the selection dialog 1184 that the editor's
// "&Imprimir" opens, and the page painters of print kinds 3 (series) and 2 (matrices).
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kListingSelectionDialog = 1184;

// What the painters print: the chosen names (blank-padded to 12) of the work, over its
// sample, in series (mode 0) or matrix (mode 1) form.
struct ListingSelection {
  Workspace* work = nullptr;
  int first = 0;
  int last = 0;
  int mode = 0;
  std::vector<std::string> names;
};
ListingSelection& listingSelection();

int printSeriesListing(Canvas& page, WindowHandle owner);
int printMatrixListing(Canvas& page, WindowHandle owner);

// The dialog over the work's sample, in the editor's mode (work.settings.editorMode).
int openListingSelection(Workspace& work, WindowHandle owner, int first, int last);

}  // namespace tarsil
