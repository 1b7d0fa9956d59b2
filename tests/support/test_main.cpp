// The main of the GoogleTest programs: the tests run inside a temporary folder of the
// process's own, removed at exit.
#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

int main(int argc, char** argv) {
  if (!tarsil::testing::enterOwnTemporaryFolder()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
