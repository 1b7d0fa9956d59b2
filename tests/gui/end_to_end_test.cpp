// The program driven on an X display as a user would (end_to_end.sh, with xdotool): a new
// quarterly work, two statements run with "Procesar", saved, quit; a second run opens the file
// and computes from the series it finds there. The saved files are read back here.
// Without an X display the test is skipped (exit code 77).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/gui/saved_work.h"
#include "tests/support/test_folder.h"

namespace tarsil {
namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

int runPhase(const std::string& phase, const fs::path& folder) {
  const std::string command = std::string("bash '") + TARSIL_END_TO_END_SCRIPT + "' " + phase +
                              " '" + TARSIL_PROGRAM + "' '" + folder.string() + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using testing::kMissing;
using testing::SavedWork;

TEST(GuiEndToEnd, QuarterlyWorkComesBackAfterSaveQuitAndOpen) {
  // The build folder's, when given, so that a failure's screenshot outlives the run.
  const fs::path folder = std::getenv("TARSIL_GUI_FOLDER") != nullptr
                              ? fs::path(std::getenv("TARSIL_GUI_FOLDER"))
                              : fs::temp_directory_path() / "end_to_end";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "TRIM.tr2";

  ASSERT_EQ(runPhase("new", folder), 0) << "the first run did not complete; see above and "
                                        << (folder / "failure.png");
  {
    SavedWork saved(file);
    ASSERT_TRUE(saved.read);
    const Workspace& work = *saved.work;
    EXPECT_EQ(std::string(work.seriesStore.workName), "TRIM");
    EXPECT_EQ(work.seriesStore.dataType, kQuarterly);
    ASSERT_EQ(work.seriesStore.observationCount, 20);
    EXPECT_EQ(saved.label(0), "1990.1");
    EXPECT_EQ(saved.label(19), "1994.4");
    EXPECT_EQ(work.seriesStore.seriesCount, 2);
    EXPECT_EQ(saved.series("X"), std::vector<double>(20, 1.5));
    EXPECT_EQ(saved.series("Y"), std::vector<double>(20, 3.0));
  }

  ASSERT_EQ(runPhase("open", folder), 0) << "the second run did not complete; see above and "
                                         << (folder / "failure.png");
  {
    // Z was computed in the second run from the series the open brought back, and the save
    // after the open went to the same file.
    SavedWork saved(file);
    ASSERT_TRUE(saved.read);
    EXPECT_EQ(saved.work->seriesStore.seriesCount, 3);
    EXPECT_EQ(saved.series("X"), std::vector<double>(20, 1.5));
    EXPECT_EQ(saved.series("Y"), std::vector<double>(20, 3.0));
    EXPECT_EQ(saved.series("Z"), std::vector<double>(20, 1.5));
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace tarsil

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::puts("gui_end_to_end: no X display, skipped");
    return tarsil::kSkipped;
  }
  if (!tarsil::testing::enterOwnTemporaryFolder()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
