// What the local stand-ins of the neighbouring services recorded, for the interpreter's tests.
#pragma once

#include <string>
#include <vector>

namespace tarsil::interpreter_stubs {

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

}  // namespace tarsil::interpreter_stubs
