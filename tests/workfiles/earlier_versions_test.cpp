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

// What today's writer may write in its own form: the file is changed so that both forms
// compare equal.
// - An undated work's range text says nothing the reader keeps, and today's writer writes its
//   own form of it: the three range pieces (bytes 20-29 of the s/c, s/y and s/z records) of
//   an undated work are blanked out.
// - An observation label is a 12-character field filled with blanks; an early version cut an
//   accented panel label to 12 bytes (11 characters), and today's writer fills it to 12
//   characters: the blanks that end a label (bytes 16-28 of an s/d record) become NUL.
// - A named equation's code (a/a) and text (a/b to a/k, ten bytes each from byte 9) are
//   blank-filled to 12 and 99 characters; an earlier version filled them by the UTF-8 bytes of
//   an accented code or text, and of one whose letters outside the 8-bit set it wrote as "?",
//   leaving fewer blanks: the blanks that end each become NUL.
void blanksToNul(unsigned char* first, unsigned char* last, bool& ended) {
  for (unsigned char* p = last; p >= first && !ended; --p) {
    if (*p == ' ' || *p == 0) *p = 0;
    else ended = true;
  }
}

void toCommonForm(std::vector<unsigned char>& bytes) {
  for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    unsigned char* r = bytes.data() + at;
    const bool rangePiece = r[0] == 's' && (r[8] == 'c' || r[8] == 'y' || r[8] == 'z');
    if (rangePiece && int32At(bytes, at + 16) == kUndated) std::memset(r + 20, 0, 10);
    if (r[0] == 's' && r[8] == 'd') {
      std::size_t end = 16;
      while (end < 29 && r[end] != 0) ++end;
      while (end > 16 && r[end - 1] == ' ') r[--end] = 0;
    }
    if (r[0] == 'a' && r[8] == 'a') {
      bool ended = false;
      blanksToNul(r + 9, r + 20, ended);
    }
    if (r[0] == 'a' && r[8] == 'k' && at >= 9 * kRecord) {
      // Back from the last piece to the first, while the text holds only its fill.
      bool ended = false;
      for (int piece = 0; piece < 10 && !ended; ++piece) {
        unsigned char* q = r - piece * kRecord;
        if (q[0] != 'a' || q[8] != 'k' - piece) break;
        blanksToNul(q + 9, q + 18, ended);
      }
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

class EarlierVersionWork : public ::testing::TestWithParam<EarlierWork> {};

TEST_P(EarlierVersionWork, OpensAndSavesAsThatVersionSavedIt) {
  const EarlierWork& c = GetParam();
  ASSERT_TRUE(fs::exists(c.ref)) << c.ref;
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = makeWork();
  const int opened = openWorkFile(*work, c.work.string(), kNoWindow);
  ASSERT_EQ(opened, 1) << c.work << " refused: "
                       << (platform.messages.empty() ? "" : platform.messages[0].text);
  EXPECT_TRUE(platform.messages.empty());
  // Saved under the ref's name: the work takes the file's base name as its own.
  const std::string saved = folder.file(c.ref.filename().string());
  ASSERT_EQ(writeWorkFile(*work, saved, kNoWindow), 1);
  std::vector<unsigned char> ours = fileBytes(saved);
  std::vector<unsigned char> theirs = fileBytes(c.ref.string());
  toCommonForm(ours);
  toCommonForm(theirs);
  EXPECT_TRUE(ours == theirs) << c.work << ": first difference at "
                              << firstDifference(ours, theirs);
}

std::string caseName(const ::testing::TestParamInfo<EarlierWork>& info) {
  std::string name = info.param.version + "_" + info.param.work.stem().string();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, EarlierVersionWork, ::testing::ValuesIn(earlierWorks()),
                         caseName);

// Whether a work is one of the random works ("r<number>_<form>_<labels>").
bool isRandomWork(const std::string& stem) {
  return stem.size() > 5 && stem[0] == 'r' && std::isdigit(static_cast<unsigned char>(stem[1]));
}

// The corpus is there: at least two versions, each with works of every data type and a panel
// of every organisation, each with its ref. A version of random works holds every form with
// every kind of labels.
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
      EXPECT_TRUE(fs::exists(w.ref)) << w.ref;
    }
    ASSERT_FALSE(stems.empty());
    if (isRandomWork(stems[0])) {
      for (const char* form : {"u", "a", "q", "m", "pca", "pcq", "pcm", "ppf", "pif"}) {
        for (const char* labels : {"none", "typed", "imported"}) {
          const std::string ending = std::string("_") + form + "_" + labels;
          EXPECT_TRUE(std::any_of(stems.begin(), stems.end(), [&ending](const std::string& stem) {
            return isRandomWork(stem) && stem.size() > ending.size() &&
                   stem.compare(stem.size() - ending.size(), ending.size(), ending) == 0 &&
                   stem.find('_') == stem.size() - ending.size();
          })) << ending;
        }
      }
      continue;
    }
    for (const char* needed : {"u_plain", "a_plain", "q_plain", "m_plain", "pc_a", "ppf", "pif",
                               "pc_a_lab", "ppf_lab", "pif_lab", "matrices", "equations"}) {
      EXPECT_NE(std::find(stems.begin(), stems.end(), needed), stems.end()) << needed;
    }
  }
}

}  // namespace
}  // namespace tarsil
