// Stand-ins of test services that the statement interpreter hands statements to (those whose
// files the interpreter's tests do not link otherwise): each records its call, so that a test
// sees what the interpreter passed on and how a service's failure ends the run.
#pragma once

#include <string>
#include <vector>

namespace tarsil::recorded_services {

struct ServiceCall {
  std::string service;  // e.g. "runRegressionStatement"
  std::string line;     // the level's text from the position handed in (or the whole line)
  int kind = 0;
  int first = 0;
  int last = 0;
};

// Every call recorded since the last reset.
std::vector<ServiceCall>& calls();
// The result the estimation and test services give (1 done, 0 failed).
int& serviceResult();
void reset();

}  // namespace tarsil::recorded_services
