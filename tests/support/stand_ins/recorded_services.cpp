// Stand-ins that record the calls of the services the interpreter hands statements to. A test
// that links them does not link those services' own files: a second definition fails the link.
#include "tests/support/stand_ins/recorded_services.h"

#include <string>

#include "services.h"

namespace tarsil::recorded_services {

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
}  // namespace tarsil::recorded_services

namespace tarsil {

using recorded_services::calls;
using recorded_services::record;

int runWallisTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runWallisTest", lines, position);
}
int runRestrictionStatement(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runRestrictionStatement", lines, position);
}
int runRankTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runRankTest", lines, position);
}
int runDurbinHTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runDurbinHTest", lines, position);
}

void showNotAssembled(WindowHandle) { calls().push_back({"showNotAssembled", "", 0, 0, 0}); }

}  // namespace tarsil
