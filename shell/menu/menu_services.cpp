/*
 * Binds the menu's service table to the subsystem functions linked into the program, and fills the
 * report and editor layers' shared service tables. linkedMenuServices returns a MenuServices by
 * value, which MenuCommands' constructor takes by default; MenuCommands calls each member through
 * callOrNotAssembled or after a null test. installLayerServices writes into the tables that
 * reportServices() and editorServices() return by reference, so its assignments outlast the call
 * and reach every later user of those tables.
 */
#include "shell/menu/menu_services.h"

#include "KOVRAD44/work_file_library.h"
#include "estimation/analysis/autocorrelation.h"
#include "estimation/analysis/descriptive_statistics.h"
#include "estimation/analysis/normality_test.h"
#include "estimation/forecast/forecast_window.h"
#include "estimation/forecast/prediction_diagram.h"
#include "reports/listings.h"
#include "reports/report_services.h"
#include "services.h"
#include "shell/app/main_window.h"
#include "shell/ascii/ascii_transfer.h"
#include "shell/editor/editor_services.h"
#include "shell/editor/element_list.h"
#include "shell/setup/data_type.h"
#include "shell/setup/sample_dialogs.h"
#include "statements/statement_files.h"

namespace tarsil {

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
  // The statement-file command also needs the statement edit control: without one the file command
  // is not run and 0 is returned.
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

  // MenuCommands calls this after an ASCII import so the editor grid shows the imported series.
  s.fillSeriesGrid = &tarsil::fillSeriesGrid;
  return s;
}

void installLayerServices() {
  ReportServices& reports = reportServices();
  reports.printMatrixListing = &printMatrixListing;
  reports.printSeriesListing = &printSeriesListing;
  reports.printAutocorrelationTable = &printAutocorrelationTable;
  reports.printAutocorrelationGraph = &printAutocorrelationGraph;
  reports.printRestrictionReport = &printRestrictionReport;
  reports.printDescriptiveStats = &printDescriptiveStats;
  reports.printForecastReport = &printForecastReport;
  reports.printNormalityReport = &printNormalityReport;
  reports.printPredictionDiagram = &printPredictionDiagram;
  reports.openListingSelection = &openListingSelection;
  reports.openSeriesTransformation = &openSeriesTransformation;

  // showSeriesDialog is placed in this table as well as in the menu's, so the editor reaches the
  // same dialog.
  EditorServices& editor = editorServices();
  editor.showSeriesDialog = &showSeriesDialog;
  editor.chooseEditorDecimals = &chooseEditorDecimals;
}

}  // namespace tarsil
