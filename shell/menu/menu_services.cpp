#include "shell/menu/menu_services.h"

#include "KOVRAD44/work_file_library.h"
#include "services.h"
#include "shell/app/main_window.h"
#include "shell/ascii/ascii_transfer.h"
#include "shell/editor/element_list.h"
#include "shell/setup/data_type.h"
#include "shell/setup/sample_dialogs.h"
#include "statements/statement_files.h"

// Handlers whose subsystem may not be in this build are referenced weakly: when none is
// linked their address is null and the command shows "No ensamblada" instead of the link
// failing. Once a handler is built, move it to the plain references below, or it is linked
// only when another reference pulls in its file. Each assertion fails to compile when the
// declaration in services.h changes, so a weak reference never names a different function.
#define TARSIL_WEAK_SERVICE __attribute__((weak))

namespace tarsil {

namespace {

// The series dialog of the graphs opens the listing selection (its kind 2) and the series
// transformation (kind 3) through weak references, both lying in layers above it: these
// plain ones link them into the program.
using SeriesDialogService = int (*)(Workspace&, WindowHandle, int, int);
[[gnu::used]] const SeriesDialogService seriesDialogLinks[] = {&openListingSelection,
                                                               &openSeriesTransformation};

// The function when it is linked, else an empty entry.
template <typename Entry, typename Function>
void linkIfPresent(Entry& entry, Function* function) {
  if (function != nullptr) entry = function;
}

}  // namespace

MenuServices linkedMenuServices() {
  MenuServices s;
  s.onDataTypeCommand = &tarsil::onDataTypeCommand;
  s.openSampleDialog = &tarsil::openSampleDialog;
  s.showCurrentSample = &tarsil::showCurrentSample;
  s.recomputeSample = &tarsil::recomputeSample;
  s.clearSampleBounds = &tarsil::clearSampleBounds;
  s.initNewWork = &tarsil::initNewWork;
  s.masfichabrir = &tarsil::masfichabrir;
  s.runStatements = &tarsil::runStatements;
  s.runAsciiTransfer = &tarsil::runAsciiTransfer;
  s.printEditSelection = &tarsil::printEditSelection;
  s.runStatementFileCommand = [](Workspace& work, WindowHandle owner, int command) {
    EditControl* edit = statementEdit();
    return edit != nullptr ? runStatementFileCommand(work, owner, *edit, command) : 0;
  };
  s.openLeastSquaresDialog = &tarsil::openLeastSquaresDialog;
  s.openWeightedLeastSquaresDialog = &tarsil::openWeightedLeastSquaresDialog;
  s.showLastRegressionDialog = &tarsil::showLastRegressionDialog;
  s.openGoldfeldQuandtDialog = &tarsil::openGoldfeldQuandtDialog;
  s.openWhiteTestDialog = &tarsil::openWhiteTestDialog;
  s.openRankTestDialog = &tarsil::openRankTestDialog;
  s.openAutocorrelationTest = &tarsil::openAutocorrelationTest;
  s.openNormalityTest = &tarsil::openNormalityTest;
  s.runDescriptiveStatistics = &tarsil::runDescriptiveStatistics;
  s.resetLeastSquaresMemory = &tarsil::resetLeastSquaresMemory;
  s.openRestrictionTest = &tarsil::openRestrictionTest;
  s.openHistogram = &tarsil::openHistogram;
  s.onForecastCommand = &tarsil::onForecastCommand;
  s.showElementList = &tarsil::showElementList;
  s.showSeriesDialog = &tarsil::showSeriesDialog;

  s.fillSeriesGrid = &tarsil::fillSeriesGrid;
  return s;
}

}  // namespace tarsil
