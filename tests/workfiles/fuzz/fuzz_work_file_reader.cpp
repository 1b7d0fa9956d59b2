// libFuzzer target: any bytes as a TR2 work file. The reader either refuses
// them or reads them within the stores; varini3 then rebuilds the labels from
// whatever was read. A file it opens must be one the writer makes: the opened
// work, saved again, gives back the file's meaningful bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KOVRAD44/text_encoding.h"
#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/fuzz/fuzz_work_file.h"
#include "tests/workfiles/work_records.h"

namespace tarsil {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own for the saves, removed when the run ends. Its name
// outlives every static object, for the handler that removes it.
const std::string &saveFolder() {
  static const std::string *folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fuzz-save-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
      std::abort();
    auto *made = new std::string(name.data());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(saveFolder(), ignored);
    });
    return made;
  }();
  return *folder;
}

void fail(const char *what, std::size_t at) {
  std::fprintf(stderr, "opened work saves back differently: %s at byte %zu\n",
               what, at);
  std::abort();
}

// Saved again, a file comes back in today's form where the format lets an
// earlier form stand for the same work (the damage test's rule): the range text
// outside the places its axis reads, a labelled panel's observation labels and
// its trailing observations without values, and the fill of the texts that end
// in blanks (equation codes and texts, labels), which earlier versions counted
// in UTF-8 bytes.
void checkSavesBack(Workspace &work, const std::string &path) {
  const Bytes file = bytesOf(path);
  const std::string name =
      workfile::utf8ToWindows1252(work.seriesStore.workName);
  const std::string saved = saveFolder() + "/again.tr2";
  if (writeWorkFile(work, saved, kNoWindow) != 1)
    fail("not saved", 0);
  const Bytes again = bytesOf(saved);
  std::remove(saved.c_str());
  const std::size_t record = testing::kRecordBytes;
  const int dataType = file.size() >= 2 * record ? file[record + 16] : -1;
  const bool labelledPanel = dataType == kPanel && file[record + 32] == 1;
  if (again.size() != file.size() &&
      !(labelledPanel && (testing::onlyLabelsFollow(again, file.size()) ||
                          testing::onlyLabelsFollow(file, again.size())))) {
    fail("records", again.size());
  }
  if (!testing::rangeReadsTheSame(dataType, file, again))
    fail("range", record + 20);
  if (file.empty() || file[0] != 'c' ||
      name != reinterpret_cast<const char *>(file.data() + 8)) {
    fail("work name", 0);
  }
  for (std::size_t at = record; at < std::min(file.size(), again.size());
       at += record) {
    std::vector<bool> used = testing::meaningfulBytes(file.data() + at);
    if (at <= 3 * record)
      std::fill(used.begin() + 20, used.begin() + 31, false);
    if (labelledPanel && file[at] == 's' && file[at + 8] == 'd') {
      std::fill(used.begin() + 16, used.end(), false);
    }
    // A text whose end is filled with blanks: the same text, whatever its fill.
    const auto span = testing::filledTextSpan(file.data() + at);
    if (span.second > span.first && used[span.first]) {
      if (testing::textWithoutFill(file.data() + at, span) !=
          testing::textWithoutFill(again.data() + at, span))
        fail("text", at + span.first);
      std::fill(used.begin() + static_cast<std::ptrdiff_t>(span.first),
                used.begin() + static_cast<std::ptrdiff_t>(span.second), false);
    }
    for (std::size_t i = 0; i < record; ++i) {
      if (used[i] && again[at + i] != file[at + i])
        fail("byte", at + i);
    }
  }
}

} // namespace
} // namespace tarsil

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using tarsil::Workspace;
  return tarsil::fuzzWorkFile(
      data, size, 40, [](Workspace &work, const std::string &path) {
        if (tarsil::openWorkFile(work, path, tarsil::kNoWindow) == 1) {
          tarsil::checkSavesBack(work, path);
        }
      });
}
