// Stand-ins for the services the estimation tests keep out (see the header). A test that
// links them does not link those services' own files: a second definition fails the link.
#include "tests/support/stand_ins/estimation_surroundings.h"

#include "platform/message_box.h"
#include "services.h"

namespace tarsil {

ReportCapture* reportCapture = nullptr;

int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }
void showNotAssembled(WindowHandle owner) {
  showMessage(owner, "No ensamblada", "Opción del menú");
}
int lastHelpPage = 0;
int showHelpPage(Workspace&, WindowHandle, int pageId) {
  lastHelpPage = pageId;
  return 0;
}
int chooseDecimals(int* decimals, WindowHandle) {
  *decimals = 4;
  return 0;
}

int showRegressionReport(Workspace& work, WindowHandle, int reportCode, int first, int last) {
  if (reportCapture != nullptr) reportCapture->take(work, reportCode, first, last);
  return 0;
}

int computeResidualSeries(Workspace&, WindowHandle, std::string_view, int, int, int,
                          std::string_view) {
  if (reportCapture != nullptr) ++reportCapture->residualSeriesCalls;
  return 0;
}

// Statements of other subsystems, which the estimation tests never run.
void parseDecimalsArgument(Workspace&, std::string_view) {}
void parseSampleStatement(Workspace&, std::string_view) {}
void runGraphStatement(Workspace&, WindowHandle, std::string_view, int, int) {}
void runHistogramStatement(Workspace&, WindowHandle, std::string_view, int, int) {}
int runRestrictionStatement(Workspace&, StatementLines&, int, WindowHandle) { return 0; }

}  // namespace tarsil
