// Weak stand-ins, for these tests only, of the shell, estimation and report services that the
// statement runner can reach; the real definitions win once they are linked.
#include "services.h"

namespace tarsil {

__attribute__((weak)) void parseSampleStatement(Workspace&, std::string_view) {}
__attribute__((weak)) int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }
__attribute__((weak)) void parseDecimalsArgument(Workspace&, std::string_view) {}
__attribute__((weak)) void runGraphStatement(Workspace&, WindowHandle, std::string_view, int, int) {}
__attribute__((weak)) void runHistogramStatement(Workspace&, WindowHandle, std::string_view, int,
                                                 int) {}
__attribute__((weak)) int runRegressionStatement(Workspace&, StatementLines&, int, WindowHandle,
                                                 int&) {
  return 0;
}
__attribute__((weak)) int runWallisTest(Workspace&, StatementLines&, int, WindowHandle) { return 0; }
__attribute__((weak)) int runRestrictionStatement(Workspace&, StatementLines&, int, WindowHandle) {
  return 0;
}
__attribute__((weak)) int runGoldfeldQuandtTest(Workspace&, StatementLines&, int, WindowHandle) {
  return 0;
}
__attribute__((weak)) int runRankTest(Workspace&, StatementLines&, int, WindowHandle) { return 0; }
__attribute__((weak)) int runDurbinHTest(Workspace&, StatementLines&, int, WindowHandle) { return 0; }

}  // namespace tarsil
