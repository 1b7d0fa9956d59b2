// Local stand-ins of the services that the interpreter calls and that their own subsystems
// have not built yet. Each records its call. They are weak: a real implementation linked
// into the tests replaces its stand-in.
#include "tests/interpreter/stubs.h"

#include <string>

#include "services.h"

namespace tarsil::interpreter_stubs {

std::vector<ServiceCall>& calls() {
  static std::vector<ServiceCall> recorded;
  return recorded;
}

int& serviceResult() {
  static int result = 1;
  return result;
}

void reset() {
  calls().clear();
  serviceResult() = 1;
}

namespace {

int record(std::string service, const StatementLines& lines, int position, int kind = 0) {
  const std::string& line = lines.levels[static_cast<std::size_t>(lines.currentLineLevel)];
  calls().push_back({std::move(service),
                     position <= static_cast<int>(line.size()) ? line.substr(position) : "", kind,
                     0, 0});
  return serviceResult();
}

}  // namespace
}  // namespace tarsil::interpreter_stubs

#define TARSIL_STAND_IN __attribute__((weak))

namespace tarsil {

using interpreter_stubs::calls;
using interpreter_stubs::record;

TARSIL_STAND_IN int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }

TARSIL_STAND_IN void runGraphStatement(Workspace&, WindowHandle, std::string_view statement,
                                       int first, int last) {
  calls().push_back({"runGraphStatement", std::string(statement), 0, first, last});
}

TARSIL_STAND_IN void runHistogramStatement(Workspace&, WindowHandle, std::string_view statement,
                                           int first, int last) {
  calls().push_back({"runHistogramStatement", std::string(statement), 0, first, last});
}

TARSIL_STAND_IN int runWallisTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runWallisTest", lines, position);
}
TARSIL_STAND_IN int runRestrictionStatement(Workspace&, StatementLines& lines, int position,
                                            WindowHandle) {
  return record("runRestrictionStatement", lines, position);
}
TARSIL_STAND_IN int runGoldfeldQuandtTest(Workspace&, StatementLines& lines, int position,
                                          WindowHandle) {
  return record("runGoldfeldQuandtTest", lines, position);
}
TARSIL_STAND_IN int runRankTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runRankTest", lines, position);
}
TARSIL_STAND_IN int runDurbinHTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runDurbinHTest", lines, position);
}

TARSIL_STAND_IN void showNotAssembled(WindowHandle) {
  calls().push_back({"showNotAssembled", "", 0, 0, 0});
}

// The statement text's printout, which the print service's table names.
TARSIL_STAND_IN int printMainListing(Canvas&, WindowHandle) { return 0; }

}  // namespace tarsil
