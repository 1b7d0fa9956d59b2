// The series and matrix editors driven on an X display as a user would (editor.sh, with
// xdotool): values and codes typed in the grid, a matrix typed and saved, an element deleted
// from its list, the work saved. The saved file is read back here.
// Without an X display the test is skipped (exit code 77).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/gui/saved_work.h"
#include "tests/support/test_folder.h"

namespace tarsil {
namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

using testing::kMissing;
using testing::SavedWork;

TEST(GuiEditor, TypedSeriesAndMatrixAreSavedAndTheDeletedSeriesIsGone) {
  const fs::path folder = std::getenv("TARSIL_GUI_FOLDER") != nullptr
                              ? fs::path(std::getenv("TARSIL_GUI_FOLDER"))
                              : fs::temp_directory_path() /
                                    ("tarsil_gui_editor_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "EDIT.tr2";
  fs::remove(file);
  const std::string command = std::string("bash '") + TARSIL_EDITOR_SCRIPT + "' '" +
                              TARSIL_PROGRAM + "' '" + folder.string() + "'";
  const int status = std::system(command.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == kSkipped) GTEST_SKIP() << "no display or no xdotool";
  ASSERT_EQ(code, 0) << "the program was not driven to its end; see above and "
                     << (folder / "failure.png");

  SavedWork saved(file);
  ASSERT_TRUE(saved.read);
  const Workspace& work = *saved.work;
  ASSERT_EQ(work.seriesStore.observationCount, 20);
  // X: 1 to 20 typed down its column (across the page); then 30 over the third after the
  // "Decimales" dialog, 50 over the twentieth by a click on its cell after a click in the
  // scroll bar, and 2 over the first after the screen was made smaller.
  std::vector<double> x;
  for (int v = 1; v <= 20; ++v) x.push_back(v);
  x[0] = 2;
  x[2] = 30;
  x[19] = 50;
  EXPECT_EQ(saved.series("X"), x);
  // Y: 2.5 then -1, and 4 typed over the 2.5 after going back up with the arrow; 317.6 and
  // 14, then 391.80 and 1,5 typed over them: each replaces the value whole.
  std::vector<double> y(20, kMissing);
  y[0] = 4;
  y[1] = -1;
  y[2] = 391.80;
  y[3] = 1.5;
  EXPECT_EQ(saved.series("Y"), y);
  // The mean of X that a statement computed from the typed values, at every observation.
  EXPECT_EQ(saved.series("MEDIA"),
            std::vector<double>(20, (210.0 - 1 + 2 - 3 + 30 - 20 + 50) / 20));
  // A typed row by row with Tab, Shift+Tab and Enter (its second row through the fourth
  // column and back); B = A$ computed by a statement.
  EXPECT_EQ(saved.matrix("A", 3, 3), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 10}));
  // The inverse of A, written out: adj(A) / det(A) with det(A) = -3.
  const std::vector<double> inverse{-2.0 / 3, -4.0 / 3, 1, -2.0 / 3, 11.0 / 3, -2, 1, -2, 1};
  const std::vector<double> b = saved.matrix("B", 3, 3);
  ASSERT_EQ(b.size(), inverse.size());
  for (std::size_t k = 0; k < b.size(); ++k) EXPECT_NEAR(b[k], inverse[k], 1e-9) << k;
  // The series deleted from the element list.
  EXPECT_LT(findSeries(work, "BORRA"), 0);
  if (!::testing::Test::HasFailure() && std::getenv("TARSIL_GUI_FOLDER") == nullptr)
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tarsil

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::puts("gui_editor: no X display, skipped");
    return tarsil::kSkipped;
  }
  if (!tarsil::testing::enterOwnTemporaryFolder()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
