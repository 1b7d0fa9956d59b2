// Stand-ins, for these tests only: the shell's grid refresh and "No ensamblada" box and the
// decimals dialog and the statements of later tests, whose providers these tests do not link, and the report's two entries,
// which record what the report would read from the work when it is shown. Weak, so real
// definitions win where they are linked.

#include "platform/message_box.h"
#include "services.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {

ReportCapture* reportCapture = nullptr;

__attribute__((weak)) int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }
__attribute__((weak)) void showNotAssembled(WindowHandle owner) {
  showMessage(owner, "No ensamblada", "Opción del menú");
}
int lastHelpPage = 0;
__attribute__((weak)) int showHelpPage(Workspace&, WindowHandle, int pageId) {
  lastHelpPage = pageId;
  return 0;
}
__attribute__((weak)) int chooseDecimals(int* decimals, WindowHandle) {
  *decimals = 4;
  return 0;
}

__attribute__((weak)) int showRegressionReport(Workspace& work, WindowHandle, int reportCode,
                                               int first, int last) {
  if (reportCapture != nullptr) reportCapture->take(work, reportCode, first, last);
  return 0;
}

__attribute__((weak)) int computeResidualSeries(Workspace& work, WindowHandle, std::string_view,
                                                int, int, int, std::string_view) {
  if (reportCapture != nullptr) ++reportCapture->residualSeriesCalls;
  (void)work;
  return 0;
}

// Statements the scenario tests never run, whose providers these tests do not link.
__attribute__((weak)) void parseDecimalsArgument(Workspace&, std::string_view) {}
__attribute__((weak)) void parseSampleStatement(Workspace&, std::string_view) {}
__attribute__((weak)) void runGraphStatement(Workspace&, WindowHandle, std::string_view, int, int) {}
__attribute__((weak)) void runHistogramStatement(Workspace&, WindowHandle, std::string_view, int,
                                                 int) {}
__attribute__((weak)) int runRestrictionStatement(Workspace&, StatementLines&, int, WindowHandle) {
  return 0;
}

}  // namespace tarsil
