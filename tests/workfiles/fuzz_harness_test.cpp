// The work-file fuzz harness hands each input to the reader and leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/workfiles/fuzz/fuzz_work_file.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

// The harness's files in the temporary folder.
std::set<std::string> harnessFiles() {
  std::set<std::string> names;
  const auto folder = std::filesystem::temp_directory_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("fuzz-work-", 0) == 0) names.insert(name);
  }
  return names;
}

TEST(FuzzHarness, HandsOverWholeRecordsAndLeavesNoFileBehind) {
  const std::set<std::string> before = harnessFiles();
  std::vector<std::vector<unsigned char>> seen;
  auto reader = [&seen](Workspace&, const std::string& path) {
    seen.push_back(testing::fileBytes(path));
  };
  const std::vector<uint8_t> first(100, 'a');  // two records of 40 bytes and a piece
  const std::vector<uint8_t> second(40, 'b');
  fuzzWorkFile(first.data(), first.size(), 40, reader);
  fuzzWorkFile(second.data(), second.size(), 40, reader);
  // A reader that reads past a short last piece is handed the whole input.
  fuzzWorkFile(first.data(), first.size(), 40, reader, true);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::vector<unsigned char>(80, 'a'));
  EXPECT_EQ(seen[1], std::vector<unsigned char>(40, 'b'));  // the earlier input is gone
  EXPECT_EQ(seen[2], std::vector<unsigned char>(100, 'a'));
  EXPECT_EQ(harnessFiles(), before);
}

}  // namespace
}  // namespace tarsil
