// The work-file library: opens and saves works as TR2 work files of 40-byte records and
// rebuilds the period labels after a read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_handle.h"
#include "services.h"  // kCommandOpenWork, kCommandSaveWork, kCommandSaveWorkAs
#include "workspace.h"

namespace tarsil {

// The work-file commands of the main menu: open (2055), save (2056), save as (2057), with
// their questions and file dialogs. Returns 1 when a file was read or written, 0 when the
// command was cancelled, refused or failed; any other command does nothing and returns 0.
int masfichabrir(Workspace& work, WindowHandle owner, int command);

// Rebuilds the period labels, the observation count and the range text from the data type,
// the range text and the panel structure. Always 0.
int varini3(Workspace& work, WindowHandle owner);

// The observation count varini3 gives a work of this data type, range text and panel
// structure; nothing is changed. 4000 for a data type without a time axis.
int rangeObservationCount(int dataType, const char* rangeText, const PanelStructure& panel);

// One observation of the time axis that a work file holds: its period label and, for a panel
// work with observation labels, the label varini3 gives it (its individual's).
struct FileAxisEntry {
  char periodLabel[kPeriodLabelSize];
  char observationLabel[kObservationLabelSize];
  bool ownObservationLabel;
};

// The first `limit` observations of the axis varini3 builds for the data type, range text and
// panel structure (with the individuals' labels as observation labels when `withLabels`), in
// `entries`; `rangeText` takes the form varini3 gives it. Returns the number built (`limit`
// when the range holds that many or more), -1 for a data type without a time axis.
int buildFileAxis(int dataType, char* rangeText, const PanelStructure& panel, bool withLabels,
                  int limit, std::vector<FileAxisEntry>& entries);

// Whether a range text read from a work file holds, at every place the axis builder reads for
// this data type, the characters of the form the builder gives it: the data-type dialogs and
// a new work leave that form there, whatever follows it. Always true for an undated work (its
// text says nothing) and a panel (its text is its own).
bool rangeTextReadsAsBuilt(int dataType, std::string_view rangeText);

// Saves the work to `path` without a dialog. The work first takes the file's base name.
// The old file is replaced only by a complete new one. 1 written, 0 failed (after its message).
// A work holding two series of one name is refused before anything changes, naming them.
int writeWorkFile(Workspace& work, const std::string& path, WindowHandle owner);

// Shows what a save that succeeded has to say (the permissions a share would not let the file
// keep), under "Aviso" with the warning icon: the same box for every writer. Nothing for an
// empty notice.
void showSaveNotice(WindowHandle owner, const std::string& notice);

// When two series of the work have one code (by seriesCodeKey, the readers' comparison too:
// upper-cased, without the blanks around it), says so under the work-file caption, naming it,
// and returns true.
bool refuseRepeatedSeries(const Workspace& work, WindowHandle owner);

// Reads the work file at `path` into the stores, replacing the work. The whole file is
// checked first: a file that cannot be read or breaks the format leaves the work as it was.
// The period labels are provisional until varini3 runs. 1 read, 0 failed (after its message).
int readWorkFile(Workspace& work, const std::string& path, WindowHandle owner);

// readWorkFile, then varini3 when the file was read: an open without a dialog.
int openWorkFile(Workspace& work, const std::string& path, WindowHandle owner);

// Empties the series store and the equation list; period labels, data type, range text
// and work name stay. Always 0.
int clearSeriesStore(Workspace& work);

// Frees the blocks of the matrices below the count and sets the count to 0. Always 0.
int releaseMatrices(Workspace& work);

}  // namespace tarsil
