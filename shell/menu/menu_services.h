// The handlers that the main menu's commands call in the other subsystems. The command table
// reaches them only through `MenuServices`, so that a handler missing from this build leaves
// its entry empty (its command shows the "No ensamblada" box) and tests can watch each call.
#pragma once

#include <functional>
#include <string_view>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

struct MenuServices {
  // Work set-up and sample (shell).
  std::function<int(Workspace&, WindowHandle)> onDataTypeCommand;
  std::function<int(Workspace&, WindowHandle)> openSampleDialog;
  std::function<int(Workspace&, WindowHandle)> showCurrentSample;
  std::function<int(Workspace&)> recomputeSample;
  std::function<int(Workspace&)> clearSampleBounds;
  std::function<int(Workspace&, WindowHandle)> initNewWork;
  std::function<int(Workspace&, WindowHandle)> fillSeriesGrid;
  // Element list (listDialogCommand says which list).
  std::function<int(Workspace&, WindowHandle)> showElementList;
  // ASCII transfer: direction 0 import, 1 export, over first..last.
  std::function<int(Workspace&, WindowHandle, int direction, int first, int last)>
      runAsciiTransfer;

  // Work-file library: 1 when a file was read or written.
  std::function<int(Workspace&, WindowHandle, int command)> masfichabrir;

  // Statement language.
  std::function<int(Workspace&, WindowHandle, int handedIn, std::string_view text, int first,
                    int last)>
      runStatements;
  std::function<int(Workspace&, WindowHandle, std::string_view text)> printEditSelection;
  // Statement files: append (2090), save (2091), open (2092), on the statement edit.
  std::function<int(Workspace&, WindowHandle, int command)> runStatementFileCommand;

  // Estimation and tests.
  std::function<int()> resetLeastSquaresMemory;
  std::function<int(Workspace&, WindowHandle, int methodCode, int first, int last)>
      openLeastSquaresDialog;
  std::function<int(Workspace&, WindowHandle, int methodCode, int first, int last)>
      openWeightedLeastSquaresDialog;
  std::function<int(Workspace&, WindowHandle)> showLastRegressionDialog;
  std::function<int(Workspace&, WindowHandle)> onForecastCommand;
  std::function<int(Workspace&, WindowHandle, int first, int last, int commandId)>
      openAutocorrelationTest;
  std::function<int(Workspace&, WindowHandle)> openGoldfeldQuandtDialog;
  std::function<int(Workspace&, WindowHandle)> openRankTestDialog;
  std::function<int(Workspace&, WindowHandle)> openWhiteTestDialog;
  std::function<int(Workspace&, WindowHandle, int first, int last)> openNormalityTest;
  std::function<int(Workspace&, WindowHandle)> openRestrictionTest;
  std::function<int(Workspace&, WindowHandle, int first, int last)> runDescriptiveStatistics;

  // Result reports and graphs.
  std::function<int(Workspace&, WindowHandle, int first, int last)> openHistogram;
  std::function<int(Workspace&, WindowHandle, int first, int last, int kind)> showSeriesDialog;
};

// The handlers this build links; an entry stays empty when its handler is not in the build.
MenuServices linkedMenuServices();

// Fills the tables through which lower libraries call handlers above them (the reports'
// ReportServices, the editor's EditorServices) with this build's handlers. The program calls
// it once at start, before any window opens.
void installLayerServices();

}  // namespace tarsil
