// Handlers in the libraries above the reports that the print service and the series dialog
// call: the analysis windows' and the listings' painters, the listing selection and the
// series transformation. The program fills the table once at start; an empty entry prints an
// empty page for its kind, or shows "No ensamblada" for its dialog.
#pragma once

#include "platform/window_handle.h"
#include "reports/print_service.h"
#include "workspace.h"

namespace tarsil {

struct ReportServices {
  using SeriesDialog = int (*)(Workspace& work, WindowHandle owner, int first, int last);

  PagePainter printMatrixListing = nullptr;              // kind 2
  PagePainter printSeriesListing = nullptr;              // kind 3
  PagePainter printAutocorrelationTable = nullptr;       // kind 4
  PagePainter printAutocorrelationGraph = nullptr;       // kind 6
  PagePainter printRestrictionReport = nullptr;          // kind 9
  PagePainter printDescriptiveStats = nullptr;           // kind 18
  PagePainter printForecastReport = nullptr;             // kind 20
  PagePainter printNormalityReport = nullptr;            // kind 21
  PagePainter printPredictionDiagram = nullptr;          // kind 22
  SeriesDialog openListingSelection = nullptr;           // kind 2 of showSeriesDialog
  SeriesDialog openSeriesTransformation = nullptr;       // kind 3 of showSeriesDialog
};

inline ReportServices& reportServices() {
  static ReportServices services;
  return services;
}

}  // namespace tarsil
