// Local stand-ins of the shell, estimation and report services that the interpreter calls,
// for as long as their own subsystems have not built them. Each records its call.
#include "tests/interpreter/stubs.h"

#include <cstdio>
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

namespace tarsil {

using interpreter_stubs::calls;
using interpreter_stubs::record;

// MUEST a b on an undated work: observations a..b (labels 1..N).
void parseSampleStatement(Workspace& work, std::string_view statement) {
  calls().push_back({"parseSampleStatement", std::string(statement), 0, 0, 0});
  int a = 0;
  int b = 0;
  if (std::sscanf(std::string(statement).c_str(), "MUEST %d %d", &a, &b) == 2) {
    work.settings.sampleFirst = a - 1;
    work.settings.sampleLast = b - 1;
  }
}

int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }

void parseDecimalsArgument(Workspace& work, std::string_view statement) {
  calls().push_back({"parseDecimalsArgument", std::string(statement), 0, 0, 0});
  int value = 2;
  if (std::sscanf(std::string(statement).c_str(), "DECI %d", &value) != 1 || value < 0 ||
      value > 6) {
    value = 2;
  }
  work.settings.decimalsSetting = value;
}

void runGraphStatement(Workspace&, WindowHandle, std::string_view statement, int first,
                       int last) {
  calls().push_back({"runGraphStatement", std::string(statement), 0, first, last});
}

void runHistogramStatement(Workspace&, WindowHandle, std::string_view statement, int first,
                           int last) {
  calls().push_back({"runHistogramStatement", std::string(statement), 0, first, last});
}

int runRegressionStatement(Workspace&, StatementLines& lines, int position, WindowHandle,
                           int& kind) {
  return record("runRegressionStatement", lines, position, kind);
}
int runWallisTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runWallisTest", lines, position);
}
int runRestrictionStatement(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runRestrictionStatement", lines, position);
}
int runGoldfeldQuandtTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runGoldfeldQuandtTest", lines, position);
}
int runRankTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runRankTest", lines, position);
}
int runDurbinHTest(Workspace&, StatementLines& lines, int position, WindowHandle) {
  return record("runDurbinHTest", lines, position);
}

}  // namespace tarsil
