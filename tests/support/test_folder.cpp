// A test program's own temporary folder: made under TMPDIR at start and removed at exit, so
// that tests that write files never meet another run's (or another user's) files and leave
// nothing behind. TMPDIR and TEST_TMPDIR name that folder while the tests run, so
// std::filesystem::temp_directory_path(), ::testing::TempDir() and every program a test starts
// all write inside it.
#include "tests/support/test_folder.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tarsil::testing {
namespace {

std::filesystem::path& runFolder() {
  static std::filesystem::path folder;
  return folder;
}

void removeRunFolder() {
  if (runFolder().empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(runFolder(), ignored);
}

}  // namespace

bool enterOwnTemporaryFolder() {
  std::error_code error;
  const auto parent = std::filesystem::temp_directory_path(error);
  std::string pattern = ((error ? std::filesystem::path("/tmp") : parent) / "tarsil-test-XXXXXX")
                            .string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("cannot make the test's temporary folder");
    return false;
  }
  runFolder() = pattern;
  setenv("TMPDIR", pattern.c_str(), 1);
  setenv("TEST_TMPDIR", pattern.c_str(), 1);
  std::atexit(removeRunFolder);
  return true;
}

}  // namespace tarsil::testing
