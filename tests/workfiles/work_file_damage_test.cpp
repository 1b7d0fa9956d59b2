// Work files damaged byte by byte and record by record. Whatever the damage, the reader either
// refuses the file with "Error de lectura" and leaves the work as it was, or opens a work that
// saves back to the damaged file itself: then the file is one the writer makes, and what was
// changed (a digit of a value, a name into another valid name) no reader could know. Saved
// again, a file comes back in today's form where the format lets an earlier form stand for
// the same work: a range text outside the places its axis reads, and a labelled panel's
// observation labels, which opening takes from its individuals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "KOVRAD44/text_encoding.h"
#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"
#include "tests/workfiles/work_records.h"

namespace tarsil {
namespace {

using testing::addMatrix;
using testing::addScalar;
using testing::addSeries;
using testing::fileBytes;
using testing::filledTextSpan;
using testing::makeWork;
using testing::meaningfulBytes;
using testing::onlyLabelsFollow;
using testing::rangeAsRead;
using testing::rangeReadsTheSame;
using testing::setText;
using testing::setValue;
using testing::textWithoutFill;
using testing::writeBytes;

using Bytes = std::vector<unsigned char>;
constexpr std::size_t kRecord = testing::kRecordBytes;

// A folder in memory where the system has one: every open and save here is a real file, and
// thousands of them should not wait for a disk.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) base = "/dev/shm";
    std::string pattern = (base / "workdamage-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name.data();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Whether byte i of the record belongs to a value (a double): any change to it is a change
// of the value, which no reader can know; one change per byte stands for them all.
bool isValueByte(const unsigned char* r, std::size_t i) {
  const char kind = static_cast<char>(r[0]);
  const char sub = static_cast<char>(r[8]);
  if (kind == 'm' && sub == 'v') return i >= 16 && i < 24;
  if (kind == 'e' || (kind == 's' && sub == 'v')) return i >= 24 && i < 32;
  return false;
}

// What a refused read must leave alone, taken from every store.
std::string fingerprint(const Workspace& work) {
  const SeriesStore& s = work.seriesStore;
  std::string f = std::string(s.workName) + '|' + s.rangeText + '|' + std::to_string(s.dataType) +
                  '|' + std::to_string(s.seriesCount) + '|' + std::to_string(s.observationCount);
  for (int j = 0; j < 3; ++j) {
    f += s.seriesNames[j];
    for (int t = 0; t < 6; ++t) {
      f += std::to_string(s.values[t][j]) + std::to_string(s.presence[t][j]);
    }
  }
  f += std::to_string(work.matrixTable.count) + std::to_string(work.scalarCount) +
       std::to_string(work.equationList.count) + std::to_string(work.panelStructure.count) +
       std::to_string(work.settings.observationLabelsFlag);
  if (work.matrixTable.count > 0) f += std::to_string(work.matrixTable.entries[0].values[1]);
  return f;
}

// The work the first damaged file is opened into: something of everything, none of it the
// file's. Each later one opens into what the one before left.
std::unique_ptr<Workspace> workInMemory() {
  auto work = makeWork();
  work->seriesStore.dataType = kAnnual;
  setText(work->seriesStore.rangeText, kRangeTextSize, "1950#1960");
  varini3(*work, kNoWindow);
  setValue(*work, 3, addSeries(*work, "KEEP"), 42.0);
  const int k = addMatrix(*work, "MK", 2, 3);
  work->matrixTable.entries[k].values[1] = 7.0;
  addScalar(*work, "SK", 1.0);
  return work;
}

// The outcomes seen, by kind.
struct Tally {
  int refused = 0;
  int openedEqual = 0;
  int openedChanged = 0;
};

// Opens `damaged` and holds the outcome to the rule above; false (after a failure) when it
// breaks it.
bool holdsTheRule(const ScratchFolder& folder, const Bytes& original, const Bytes& damaged,
                  HeadlessPlatform& platform, Workspace* work, Tally& tally) {
  const std::string path = folder.file("damaged.tr2");
  writeBytes(path, damaged);
  const std::string before = fingerprint(*work);
  platform.messages.clear();
  if (openWorkFile(*work, path, kNoWindow) == 0) {
    ++tally.refused;
    EXPECT_EQ(fingerprint(*work), before);
    EXPECT_EQ(platform.messages.size(), 1u);
    // A series name doubled is named, as the save names it; anything else is a read error.
    if (platform.messages.size() != 1 ||
        (platform.messages[0].text != "Error de lectura" &&
         !platform.messages[0].text.starts_with("Dos series con el mismo código: "))) {
      ADD_FAILURE() << "refused without its one message";
      return false;
    }
    return fingerprint(*work) == before;
  }
  if (!platform.messages.empty()) {
    ADD_FAILURE() << "opened with a message: " << platform.messages[0].text;
    return false;
  }
  // Saved again, the opened work gives the damaged file back: the same records, the same
  // meaningful bytes. The save names the work after its file, so the name is compared apart.
  const std::string name = work->seriesStore.workName;
  const std::string again = folder.file("again.tr2");
  if (writeWorkFile(*work, again, kNoWindow) != 1) {
    ADD_FAILURE() << "the opened work cannot be saved";
    return false;
  }
  Bytes saved = fileBytes(again);
  const int dataType = damaged.size() >= 2 * kRecord ? damaged[kRecord + 16] : -1;
  const bool labelledPanel = dataType == kPanel && damaged[kRecord + 32] == 1;
  if (saved.size() != damaged.size() &&
      !(labelledPanel && (onlyLabelsFollow(saved, damaged.size()) ||
                          onlyLabelsFollow(damaged, saved.size())))) {
    ADD_FAILURE() << "opened as a work of " << saved.size() / kRecord << " records, not "
                  << damaged.size() / kRecord;
    return false;
  }
  if (!rangeReadsTheSame(dataType, damaged, saved)) {
    ADD_FAILURE() << "opened with the range '" << rangeAsRead(saved) << "' from '"
                  << rangeAsRead(damaged) << "'";
    return false;
  }
  // The work name: as the file holds it.
  const char* filed = reinterpret_cast<const char*>(damaged.data() + 8);
  const std::string filedName(filed, strnlen(filed, kRecord - 8));
  if (damaged[0] != 'c' || workfile::utf8ToWindows1252(name) != filedName) {
    ADD_FAILURE() << "opened with the work name '" << name << "'";
    return false;
  }
  for (std::size_t at = kRecord; at < std::min(damaged.size(), saved.size()); at += kRecord) {
    std::vector<bool> used = meaningfulBytes(damaged.data() + at);
    // The range text is compared above, as it is read.
    if (at <= 3 * kRecord) std::fill(used.begin() + 20, used.begin() + 31, false);
    // A labelled panel's observation labels are its individuals'.
    if (labelledPanel && damaged[at] == 's' && damaged[at + 8] == 'd') {
      std::fill(used.begin() + 16, used.end(), false);
    }
    // A text that ends in blanks: the same text, whatever its fill.
    const auto span = filledTextSpan(damaged.data() + at);
    if (span.second > span.first && used[span.first]) {
      const std::string filled = textWithoutFill(damaged.data() + at, span);
      const std::string written = textWithoutFill(saved.data() + at, span);
      if (filled != written) {
        ADD_FAILURE() << "record " << at / kRecord << " ('" << damaged[at] << "'/'"
                      << damaged[at + 8] << "') opened with the text '" << written
                      << "' from '" << filled << "'";
        return false;
      }
      std::fill(used.begin() + static_cast<std::ptrdiff_t>(span.first),
                used.begin() + static_cast<std::ptrdiff_t>(span.second), false);
    }
    for (std::size_t i = 0; i < kRecord; ++i) {
      if (used[i] && saved[at + i] != damaged[at + i]) {
        ADD_FAILURE() << "record " << at / kRecord << " ('" << damaged[at] << "'/'"
                      << damaged[at + 8] << "') byte " << i << " opened as "
                      << int(saved[at + i]) << " from " << int(damaged[at + i]);
        return false;
      }
    }
  }
  const bool sameRecords =
      saved.size() == original.size() &&
      std::equal(saved.begin() + kRecord, saved.end(), original.begin() + kRecord);
  if (sameRecords && filedName == reinterpret_cast<const char*>(original.data() + 8)) {
    ++tally.openedEqual;
  } else {
    ++tally.openedChanged;
  }
  return true;
}

// The works damaged: every data type and panel organisation, each with series (a missing
// value among them, a labelled observation), two matrices, two scalars and an equation.
struct WorkCase {
  const char* name;
  int16_t dataType;
  const char* range;
  int labelsFlag;
  std::function<void(PanelStructure&)> panel;
};

void blankIndividuals(PanelStructure& panel) {
  resetPanelStructure(panel);
  for (auto& label : panel.individualLabels) std::strcpy(label, "            ");
  std::strcpy(panel.individualLabels[0], "NORTE       ");
  std::strcpy(panel.individualLabels[1], "SUR         ");
}

const WorkCase kWorkCases[] = {
    {"undated", kUndated, "", 1, nullptr},
    {"annual", kAnnual, "1990#1999", 0, nullptr},
    {"quarterly", kQuarterly, "1995.3#1997.2", 1, nullptr},
    {"monthly", kMonthly, "2000.11#2001.04", 0, nullptr},
    {"constant panel", kPanel, "1990#1991", 1,
     [](PanelStructure& p) {
       blankIndividuals(p);
       p.count = 2;
       p.periodKind = 1;
     }},
    {"panel by period", kPanel, "", 0,
     [](PanelStructure& p) {
       blankIndividuals(p);
       p.variableMode = 1;
       p.count = 2;
       p.periodEntries[0] = {1, "1995"};
       p.periodEntries[1] = {2, "1996"};
     }},
    {"panel by individual", kPanel, "", 1,
     [](PanelStructure& p) {
       blankIndividuals(p);
       p.variableMode = 1;
       p.firstConcept = 1;
       p.count = 2;
       p.individualGroups[0].individual = 1;
       p.individualGroups[0].periodCount = 2;
       std::strcpy(p.individualGroups[0].periods[0], "1990");
       std::strcpy(p.individualGroups[0].periods[1], "1991");
       p.individualGroups[1].individual = 2;
       p.individualGroups[1].periodCount = 1;
       std::strcpy(p.individualGroups[1].periods[0], "1995");
     }},
};

Bytes writtenWork(const ScratchFolder& folder, const WorkCase& c) {
  auto work = makeWork();
  work->seriesStore.dataType = c.dataType;
  work->settings.observationLabelsFlag = c.labelsFlag;
  setText(work->seriesStore.rangeText, kRangeTextSize, c.range);
  if (c.panel) c.panel(work->panelStructure);
  varini3(*work, kNoWindow);
  const int x = addSeries(*work, "X");
  const int y = addSeries(*work, "Y2");
  for (int t = 0; t < 3; ++t) {
    setValue(*work, t, x, 1.5 + t);
    if (t != 1) setValue(*work, t, y, -250.0 * t);
  }
  if (c.dataType != kPanel) std::strcpy(work->seriesStore.observationLabels[1], "UNO         ");
  int m = addMatrix(*work, "M", 2, 2);
  for (int i = 0; i < 4; ++i) work->matrixTable.entries[m].values[i] = i + 0.25;
  m = addMatrix(*work, "V", 1, 1);
  work->matrixTable.entries[m].values[0] = 9.0;
  addScalar(*work, "A", 0.5);
  addScalar(*work, "B", 1e10);
  work->equationList.count = 1;
  std::strcpy(work->equationList.codes[0], "EQ          ");
  std::strcpy(work->equationList.texts[0], "MC Y2 C X");
  const std::string path = folder.file("TRABAJO.tr2");
  EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  return fileBytes(path);
}

// The values each byte is changed to: a neighbouring character or digit, the same with its
// high bit, and a terminator (a blank where the byte is one already).
std::vector<unsigned char> changedValues(unsigned char byte) {
  return {static_cast<unsigned char>(byte ^ 0x01), static_cast<unsigned char>(byte ^ 0x80),
          static_cast<unsigned char>(byte == 0 ? ' ' : 0)};
}

class WorkFileDamage : public ::testing::TestWithParam<WorkCase> {};

TEST_P(WorkFileDamage, EveryDamagedFileIsRefusedOrOpensAsTheFileSays) {
  HeadlessPlatform platform;
  ScratchFolder folder;
  const Bytes original = writtenWork(folder, GetParam());
  ASSERT_EQ(original.size() % kRecord, 0u);
  auto work = workInMemory();
  Tally tally;
  // The file as written opens as the work it was.
  ASSERT_TRUE(holdsTheRule(folder, original, original, platform, work.get(), tally));
  ASSERT_EQ(tally.openedEqual, 1);
  int failures = 0;
  auto hold = [&](const Bytes& damaged) {
    if (!holdsTheRule(folder, original, damaged, platform, work.get(), tally)) ++failures;
  };

  // Every byte changed: a meaningful one to several values (a value's byte to one: any change
  // of a value is one no reader can know), and the bytes the reader must not look at, all of
  // a record's at once, to two. The 50 individual labels of a panel are alike but for their
  // place: the first two and the last stand for them all.
  std::vector<std::size_t> individualLabels;
  for (std::size_t at = 0; at < original.size(); at += kRecord) {
    if (original[at] == 'p' && original[at + 8] == 'e') individualLabels.push_back(at / kRecord);
  }
  auto standsForOthers = [&individualLabels](std::size_t record) {
    const auto& l = individualLabels;
    return std::find(l.begin(), l.end(), record) == l.end() || record == l[0] ||
           record == l[1] || record == l.back();
  };
  for (std::size_t record = 0; record < original.size() / kRecord && failures < 5; ++record) {
    if (!standsForOthers(record)) continue;
    const std::size_t start = record * kRecord;
    const std::vector<bool> used = meaningfulBytes(original.data() + start);
    for (std::size_t i = 0; i < kRecord; ++i) {
      if (!used[i]) continue;
      std::vector<unsigned char> values = changedValues(original[start + i]);
      if (isValueByte(original.data() + start, i)) values.resize(1);
      for (unsigned char value : values) {
        SCOPED_TRACE("byte " + std::to_string(i) + " of record " + std::to_string(record) +
                     " set to " + std::to_string(value));
        Bytes damaged = original;
        damaged[start + i] = value;
        hold(damaged);
      }
    }
    const unsigned char unusedValues[] = {0xFF, 'A'};
    for (unsigned char value : unusedValues) {
      SCOPED_TRACE("the unused bytes of record " + std::to_string(record) + " set to " +
                   std::to_string(value));
      Bytes damaged = original;
      for (std::size_t i = 0; i < kRecord; ++i) {
        if (!used[i]) damaged[start + i] = value;
      }
      hold(damaged);
    }
  }
  // Cut at every record boundary.
  for (std::size_t records = 0; records < original.size() / kRecord; ++records) {
    SCOPED_TRACE("cut after " + std::to_string(records) + " records");
    const auto end = original.begin() + static_cast<std::ptrdiff_t>(records * kRecord);
    hold(Bytes(original.begin(), end));
  }
  // Each record appended at the end, doubled, or missing.
  for (std::size_t at = 0; at < original.size(); at += kRecord) {
    if (!standsForOthers(at / kRecord)) continue;
    SCOPED_TRACE("record " + std::to_string(at / kRecord) + " appended, doubled, missing");
    const auto record = original.begin() + static_cast<std::ptrdiff_t>(at);
    Bytes appended = original;
    appended.insert(appended.end(), record, record + kRecord);
    hold(appended);
    Bytes doubled = original;
    doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(at), record, record + kRecord);
    hold(doubled);
    Bytes missing = original;
    missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(at),
                  missing.begin() + static_cast<std::ptrdiff_t>(at + kRecord));
    hold(missing);
  }
  // Joined to itself and to a work of every kind, either way round.
  for (const WorkCase& other : kWorkCases) {
    SCOPED_TRACE(std::string("joined to ") + other.name);
    const Bytes second = writtenWork(folder, other);
    Bytes joined = original;
    joined.insert(joined.end(), second.begin(), second.end());
    hold(joined);
    Bytes reversed = second;
    reversed.insert(reversed.end(), original.begin(), original.end());
    hold(reversed);
  }
  EXPECT_EQ(failures, 0);
  // Damage of every kind was met: refused files, unchanged ones, and some the format cannot
  // tell from a saved work.
  EXPECT_GT(tally.refused, 0);
  EXPECT_GT(tally.openedEqual, 1);
  EXPECT_GT(tally.openedChanged, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfWork, WorkFileDamage, ::testing::ValuesIn(kWorkCases),
                         [](const ::testing::TestParamInfo<WorkCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tarsil
