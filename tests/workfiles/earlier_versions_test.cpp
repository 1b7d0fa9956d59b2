// Works that earlier versions of the program wrote open again, and today's writer saves them as
// those versions saved them after opening them: tests/fixtures/workfiles/earlier/<commit>/
// holds each version's works and, in ref/, what that version wrote after opening and saving
// each again (README.md there says how they were made).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::makeWork;
using testing::TemporaryFolder;

constexpr std::size_t kRecord = 40;

fs::path corpusRoot() {
  return fs::path(TARSIL_SOURCE_DIR) / "tests" / "fixtures" / "workfiles" / "earlier";
}

struct EarlierWork {
  std::string version;  // the commit that wrote it
  fs::path work;
  fs::path ref;
};

void PrintTo(const EarlierWork& w, std::ostream* out) { *out << w.work.string(); }

std::vector<EarlierWork> earlierWorks() {
  std::vector<EarlierWork> works;
  std::error_code error;
  for (const auto& version : fs::directory_iterator(corpusRoot(), error)) {
    if (!version.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(version.path())) {
      if (file.path().extension() != ".TR2") continue;
      works.push_back({version.path().filename().string(), file.path(),
                       version.path() / "ref" / file.path().filename()});
    }
  }
  std::sort(works.begin(), works.end(),
            [](const EarlierWork& a, const EarlierWork& b) { return a.work < b.work; });
  return works;
}

int32_t int32At(const std::vector<unsigned char>& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = (value << 8) | bytes[at + static_cast<std::size_t>(k)];
  return static_cast<int32_t>(value);
}

// An undated work's range text says nothing the reader keeps, and today's writer writes its
// own form of it: the three range pieces (bytes 20-29 of the s/c, s/y and s/z records) of an
// undated work are blanked out before two files are compared.
void blankUndatedRange(std::vector<unsigned char>& bytes) {
  for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    const unsigned char* r = bytes.data() + at;
    const bool rangePiece = r[0] == 's' && (r[8] == 'c' || r[8] == 'y' || r[8] == 'z');
    if (rangePiece && int32At(bytes, at + 16) == kUndated) {
      std::memset(bytes.data() + at + 20, 0, 10);
    }
  }
}

// The first record at which two files differ, for the failure message.
std::string firstDifference(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      const std::size_t record = i / kRecord * kRecord;
      return "byte " + std::to_string(i) + " (record " + std::to_string(record / kRecord) +
             ", kind '" + static_cast<char>(a[record]) + "/" + static_cast<char>(a[record + 8]) +
             "')";
    }
  }
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// Opens the work at `path` into a new work and saves it under `name` in `folder`: the bytes
// saved, or an empty vector (with the failure) when it did not open or save.
std::vector<unsigned char> openAndSave(const std::string& path, TemporaryFolder& folder,
                                       const std::string& name) {
  HeadlessPlatform platform;
  auto work = makeWork();
  const int opened = openWorkFile(*work, path, kNoWindow);
  EXPECT_EQ(opened, 1) << path << " refused: "
                       << (platform.messages.empty() ? "" : platform.messages[0].text);
  if (opened != 1) return {};
  EXPECT_TRUE(platform.messages.empty());
  // Saved under the ref's name: the work takes the file's base name as its own.
  const std::string saved = folder.file(name);
  EXPECT_EQ(writeWorkFile(*work, saved, kNoWindow), 1);
  return fileBytes(saved);
}

class EarlierVersionWork : public ::testing::TestWithParam<EarlierWork> {};

TEST_P(EarlierVersionWork, OpensAndSavesAsThatVersionSavedIt) {
  const EarlierWork& c = GetParam();
  TemporaryFolder folder;
  const std::string name = c.work.filename().string();
  std::vector<unsigned char> ours = openAndSave(c.work.string(), folder, name);
  ASSERT_FALSE(ours.empty());
  std::vector<unsigned char> theirs;
  if (fs::exists(c.ref)) {
    theirs = fileBytes(c.ref.string());
  } else {
    // A work that version could not open again itself (README.md names them): today's save
    // of it opens and saves back to the same bytes.
    TemporaryFolder again;
    theirs = openAndSave(folder.file(name), again, name);
  }
  blankUndatedRange(ours);
  blankUndatedRange(theirs);
  EXPECT_TRUE(ours == theirs) << c.work << ": first difference at "
                              << firstDifference(ours, theirs);
}

std::string caseName(const ::testing::TestParamInfo<EarlierWork>& info) {
  std::string name = info.param.version + "_" + info.param.work.stem().string();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Corpus, EarlierVersionWork, ::testing::ValuesIn(earlierWorks()),
                         caseName);

// The corpus is there: at least two versions, each with works of every data type and a panel
// of every organisation, each with its ref.
TEST(EarlierVersionCorpus, HoldsEveryVersionsWorksWithTheirRefs) {
  const std::vector<EarlierWork> works = earlierWorks();
  std::vector<std::string> versions;
  for (const EarlierWork& w : works) {
    if (std::find(versions.begin(), versions.end(), w.version) == versions.end()) {
      versions.push_back(w.version);
    }
  }
  EXPECT_GE(versions.size(), 2u);
  for (const std::string& version : versions) {
    SCOPED_TRACE(version);
    std::vector<std::string> stems;
    for (const EarlierWork& w : works) {
      if (w.version != version) continue;
      stems.push_back(w.work.stem().string());
      if (w.work.stem() != "u_session") {
        EXPECT_TRUE(fs::exists(w.ref)) << w.ref;
      }
    }
    for (const char* needed : {"u_plain", "a_plain", "q_plain", "m_plain", "pc_a", "ppf", "pif",
                               "pc_a_lab", "ppf_lab", "pif_lab", "matrices", "equations"}) {
      EXPECT_NE(std::find(stems.begin(), stems.end(), needed), stems.end()) << needed;
    }
  }
}

}  // namespace
}  // namespace tarsil
