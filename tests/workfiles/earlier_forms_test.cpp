// Work files in every form the program has written or its routines leave: works that an
// earlier version wrote (with what that version saved after opening each), works in the forms
// the dialogs leave in the fields the writer copies raw, and works made here by a writer of
// the record layout alone. Each opens; only forms that no version writes are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KOVRAD44/text_encoding.h"
#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"
#include "tests/workfiles/work_records.h"

namespace tarsil {
namespace {

using testing::fileBytes;
using testing::makeWork;
using testing::TemporaryFolder;
using testing::writeBytes;
using workfile::utf8ToWindows1252;
using workfile::windows1252ToUtf8;

using Bytes = std::vector<unsigned char>;
// Every record the tests build or read is this many bytes; files are walked record by record in
// steps of it, and PartWriter's buffer is exactly one record.
constexpr std::size_t kRecord = testing::kRecordBytes;

// Cuts trailing blanks only, so leading blanks stay; an empty or all-blank text gives "" because
// find_last_not_of then returns npos.
std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// Reads the low byte of the data type that the first settings record (record 1) holds at byte 16,
// where PartWriter writes it; a file shorter than two records gives -1, which matches no data
// type.
int dataTypeOf(const Bytes& file) { return file.size() >= 2 * kRecord ? file[kRecord + 16] : -1; }

// ---------------------------------------------------------------------------------------------
// Works an earlier version wrote.

const char* const kOldWorks[] = {
    "a_lab",           "empty",          "m_lab",          "only_mat",          "pc_a",
    "pc_if",           "pc_import_lab",  "pc_import_lab2", "pc_import_lab_if",  "pc_import_panel",
    "pc_lab_none",     "pc_m_lab",       "pc_q_if_lab",    "pif",               "pif_import_lab",
    "pif_lab",         "plain",          "ppf",            "ppf_import_lab",    "ppf_lab",
    "u_lab_1252",      "u_lab_utf8",
};

// Opened and saved again, each gives what that version saved: the same records and the same
// meaningful bytes, but an undated work's range text, which comes back as "   1#4000".
TEST(EarlierVersionWorks, EachOpensAndSavesBackToWhatThatVersionSaved) {
  // platform.messages gathers every message box the open or the save shows; each work is expected
  // to show none.
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string base = "tests/fixtures/workfiles/old_works/";
  for (const char* name : kOldWorks) {
    SCOPED_TRACE(name);
    const Bytes original = fileBytes(base + name + ".TR2");
    // The reference has the same name under ref/ and holds what that version saved after opening
    // the original.
    const Bytes ref = fileBytes(base + "ref/" + name + ".TR2");
    ASSERT_FALSE(original.empty());
    // A work file is a whole number of records, so a broken fixture fails here rather than in the
    // comparison below.
    ASSERT_EQ(original.size() % kRecord, 0u);
    auto work = makeWork();
    // Cleared for each work, so the check just below sees only this open's messages.
    platform.messages.clear();
    ASSERT_EQ(openWorkFile(*work, base + name + ".TR2", kNoWindow), 1);
    EXPECT_TRUE(platform.messages.empty());
    // Saved under the same file name, the work keeps its name.
    const std::string path = folder.file(std::string(name) + ".TR2");
    ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
    const Bytes saved = fileBytes(path);
    // Same size means the same number of records, so the byte walk below covers both files alike.
    ASSERT_EQ(saved.size(), ref.size());
    const bool undated = dataTypeOf(ref) == kUndated;
    for (std::size_t at = 0; at < ref.size(); at += kRecord) {
      // Only the bytes meaningfulBytes marks for this record are compared; the others may differ.
      std::vector<bool> used = testing::meaningfulBytes(ref.data() + at);
      // For an undated work, bytes 20 to 30 of records 1 to 3 are left out here: they hold the
      // three ten-byte pieces of the range field and their terminators, and the save writes that
      // text anew, so it is checked on its own below.
      if (undated && at >= kRecord && at <= 3 * kRecord) {
        std::fill(used.begin() + 20, used.begin() + 31, false);
      }
      for (std::size_t i = 0; i < kRecord; ++i) {
        if (used[i]) {
          ASSERT_EQ(saved[at + i], ref[at + i]) << "record " << at / kRecord << " byte " << i;
        }
      }
    }
    if (undated) {
      // The first piece holds the whole text: "   1#4000" is nine characters, so its NUL lands at
      // byte 29, and the two later pieces begin with 0.
      EXPECT_STREQ(reinterpret_cast<const char*>(saved.data() + kRecord + 20), "   1#4000");
      EXPECT_EQ(saved[2 * kRecord + 20], 0);
      EXPECT_EQ(saved[3 * kRecord + 20], 0);
    }
  }
}

// Imported observation labels of a panel give way to its individuals' (blank here), every
// value kept; an undated work's range text as the data-type dialog stored it says nothing.
TEST(EarlierVersionWorks, ImportedPanelLabelsGiveWayAndEveryValueStays) {
  HeadlessPlatform platform;
  auto work = makeWork();
  ASSERT_EQ(openWorkFile(*work, "tests/fixtures/workfiles/old_works/pc_import_lab.TR2", kNoWindow),
            1);
  const SeriesStore& store = work->seriesStore;
  EXPECT_EQ(store.dataType, kPanel);
  EXPECT_EQ(work->settings.observationLabelsFlag, 1);
  // The period label stays the panel's own, while the imported observation labels below become the
  // individuals' labels, which are blank in this fixture.
  EXPECT_EQ(trimmed(store.periodLabels[0]), "1990-1");
  EXPECT_EQ(trimmed(store.observationLabels[0]), "");
  EXPECT_EQ(trimmed(store.observationLabels[1]), "");
  EXPECT_EQ(store.presence[1][0], 1);
  EXPECT_EQ(store.values[1][0], 1.5);

  // Opens into the same work, so this open must replace everything the panel left.
  ASSERT_EQ(openWorkFile(*work, "tests/fixtures/workfiles/old_works/empty.TR2", kNoWindow), 1);
  EXPECT_EQ(work->seriesStore.dataType, kUndated);
  // The range text comes back in this one form whatever the undated file held, and the work spans
  // the full kMaxObservations.
  EXPECT_STREQ(work->seriesStore.rangeText, "   1#4000");
  EXPECT_EQ(work->seriesStore.observationCount, kMaxObservations);
}

// ---------------------------------------------------------------------------------------------
// Works in the forms the dialogs leave.

struct FormCheck {
  const char* file;
  std::function<void(const Workspace&)> check;
};

// Each entry names a file under format_forms and the checks its contents must pass, both straight
// after opening and after a save and a reopen.
const FormCheck kFormChecks[] = {
    {"annual_blank_filled",
     [](const Workspace& w) {
       EXPECT_EQ(w.seriesStore.dataType, kAnnual);
       EXPECT_STREQ(w.seriesStore.rangeText, "1995#2005");
       // 1995 to 2005 inclusive is 11 years, so index 10 is the label 2005.
       EXPECT_EQ(w.seriesStore.observationCount, 11);
       EXPECT_EQ(trimmed(w.seriesStore.periodLabels[10]), "2005");
       EXPECT_EQ(w.seriesStore.values[1][0], 1.75);
     }},
    {"quarterly_blank_filled",
     [](const Workspace& w) {
       EXPECT_EQ(w.seriesStore.dataType, kQuarterly);
       // Only the kind and a positive count are checked for this form.
       EXPECT_EQ(w.seriesStore.observationCount > 0, true);
     }},
    {"monthly_blank_filled",
     [](const Workspace& w) {
       EXPECT_EQ(w.seriesStore.dataType, kMonthly);
       EXPECT_EQ(w.seriesStore.observationCount > 0, true);
     }},
    {"undated_empty_range",
     [](const Workspace& w) {
       EXPECT_EQ(w.seriesStore.dataType, kUndated);
       EXPECT_STREQ(w.seriesStore.rangeText, "   1#4000");
       EXPECT_EQ(w.seriesStore.observationCount, kMaxObservations);
     }},
    {"constant_panel_quarters_labelled",
     [](const Workspace& w) {
       EXPECT_EQ(w.seriesStore.dataType, kPanel);
       // The label "1-1990.2" reads as individual 1, then quarter 2 of 1990: individual first
       // (firstConcept 1) with periodKind 2.
       EXPECT_EQ(w.panelStructure.periodKind, 2);
       EXPECT_EQ(w.panelStructure.firstConcept, 1);
       EXPECT_EQ(trimmed(w.seriesStore.periodLabels[0]), "1-1990.2");
       EXPECT_EQ(trimmed(w.seriesStore.observationLabels[0]), "España Ñú");
     }},
    {"individual_first_panel_labelled",
     [](const Workspace& w) {
       EXPECT_EQ(w.seriesStore.dataType, kPanel);
       EXPECT_EQ(w.panelStructure.variableMode, 1);
       EXPECT_EQ(w.panelStructure.firstConcept, 1);
     }},
    {"panel_data_ends_early",
     [](const Workspace& w) {
       // Three individuals over three years; the file holds the first five observations.
       EXPECT_EQ(w.seriesStore.observationCount, 9);
       // The five observations the file holds are 0 to 4, so presence stops at 5, yet the count of
       // 9 and the labels of later observations come from the panel's organisation.
       EXPECT_EQ(w.seriesStore.presence[4][0], 1);
       EXPECT_EQ(w.seriesStore.presence[5][0], 0);
       EXPECT_EQ(trimmed(w.seriesStore.observationLabels[8]), "Ind03");
     }},
    {"panel_label_typed",
     [](const Workspace& w) {
       EXPECT_EQ(w.seriesStore.observationCount, 9);
       // The label typed in the editor gives way to its individual's.
       EXPECT_EQ(trimmed(w.seriesStore.observationLabels[1]), "Ind02");
       EXPECT_EQ(w.seriesStore.values[1][0], 1.75);
     }},
    {"equation_code_accented",
     [](const Workspace& w) {
       ASSERT_EQ(w.equationList.count, 1);
       // The code comes back in UTF-8, blank-filled to 12 characters.
       EXPECT_STREQ(w.equationList.codes[0], "ñandú       ");
       EXPECT_EQ(trimmed(w.equationList.texts[0]), "Y C X");
     }},
    {"equation_text_accented",
     [](const Workspace& w) {
       ASSERT_EQ(w.equationList.count, 1);
       EXPECT_STREQ(w.equationList.codes[0], "EQ1         ");
       EXPECT_EQ(trimmed(w.equationList.texts[0]), "Y C X ; versión");
     }},
};

// Each opens with its contents, and saved and opened again gives the same work.
TEST(FormatForms, EachOpensWithItsContents) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  for (const FormCheck& form : kFormChecks) {
    SCOPED_TRACE(form.file);
    auto work = makeWork();
    const std::string path =
        std::string("tests/fixtures/workfiles/format_forms/") + form.file + ".TR2";
    ASSERT_EQ(openWorkFile(*work, path, kNoWindow), 1);
    EXPECT_TRUE(platform.messages.empty());
    form.check(*work);
    // One file name serves every form and is overwritten each time round.
    const std::string again = folder.file("again.TR2");
    ASSERT_EQ(writeWorkFile(*work, again, kNoWindow), 1);
    auto back = makeWork();
    ASSERT_EQ(openWorkFile(*back, again, kNoWindow), 1);
    form.check(*back);
  }
}

// ---------------------------------------------------------------------------------------------
// A writer of the record layout alone: one 40-byte buffer reused for every record, only the
// bytes each record lists set, texts copied with their NUL, fixed fields copied raw.

struct Group {
  // Used only for panels ordered by individual: each period writes one 'p','i' record that carries
  // this number and the group's period count.
  int individual;
  std::vector<std::string> periods;
};

// A work as the program's routines leave it, in the file's 8-bit characters.
struct FormWork {
  // Written as text at byte 8 of record 0.
  std::string name = "FORMA";
  int dataType = kUndated;
  std::string rangeField;  // the 30 bytes of the range-text field
  // Byte 32 of each settings record; the routines leave 0 or 1, and a value of 2 is among the
  // refused forms.
  int labelsFlag = 0;
  // variableMode 0 is a constant panel described by panelCount and periodKind (1, 2 and 3 give
  // years, quarters and months in constantPanel); otherwise firstConcept 0 describes it by
  // periodEntries and 1 by groups.
  int variableMode = 0, firstConcept = 0, panelCount = 0, periodKind = 1;
  std::vector<std::string> individualLabels;  // 1 to 50, blank-filled to 12 when written
  // A panel by period: for each period, how many individuals it has and the period's text, one
  // 'p','p' record each.
  std::vector<std::pair<int, std::string>> periodEntries;
  std::vector<Group> groups;
  std::vector<std::pair<std::string, std::string>> equations;  // code, text
  std::vector<std::string> series;
  std::vector<std::string> periodLabels;  // the axis, one label per observation
  // May be shorter than the axis; an observation without an entry gets a blank label.
  std::vector<std::string> observationLabels;
  std::vector<std::vector<std::optional<double>>> values;  // [t][j]
};

// The range field as dialog 1111 and the panel dialogs leave it: 29 blanks and a NUL, the
// text written over its start with its NUL; then the new work's own form over that.
std::string rangeField(const std::string& dialogText, const std::string& normalForm = "") {
  // Example: rangeField("1995#3#1996#2", "1995.3#1996.2") writes the 13-character dialog text,
  // then the 13-character normal form over it, with a NUL at 13, blanks at 14 to 28 and a NUL at
  // 29; a shorter normal form would leave the tail of the dialog text after its own NUL.
  std::string field(29, ' ');
  field.push_back('\0');
  auto over = [&field](const std::string& text) {
    std::memcpy(field.data(), text.data(), std::min<std::size_t>(text.size(), 29));
    // At most 29 bytes are copied, so a text of 30 or more characters leaves the final NUL at 29
    // untouched.
    if (text.size() < 30) field[text.size()] = '\0';
  };
  over(dialogText);
  // With no normal form only the dialog text stays; rangeField("") puts its NUL at byte 0.
  if (!normalForm.empty()) over(normalForm);
  return field;
}

// A label as its 30-byte field holds it: blank-filled to 29 characters and a NUL.
std::string labelField(const std::string& label) {
  // Longer labels are cut to 29 characters, so the field is always exactly 30 bytes.
  std::string field = label;
  field.resize(29, ' ');
  field.push_back('\0');
  return field;
}

// Builds a file in a fixed order: record 'c', settings 'c', 'y' and 'z', then 'm'/'n', each
// equation's code and ten text pieces, a panel's organisation, series names, then each observation
// up to the last one with a value. The buffer is zeroed once per file and each record sets only
// its own bytes, so bytes from earlier records stay in later ones.
class PartWriter {
 public:
  Bytes write(const FormWork& w) {
    out_.clear();
    std::memset(buffer_, 0, sizeof buffer_);
    start('c');
    text(8, w.name);
    emit();
    // Each settings record repeats the data type at 16 and the labels flag at 32, and carries one
    // third of the range field.
    const char settings[3] = {'c', 'y', 'z'};
    for (int piece = 0; piece < 3; ++piece) {
      start('s', settings[piece]);
      i32(16, w.dataType);
      // Piece k copies field bytes 10k to 10k+9 into bytes 20 to 29, and byte 30 is cleared as
      // that piece's terminator.
      std::memcpy(buffer_ + 20, w.rangeField.data() + 10 * piece, 10);
      buffer_[30] = 0;
      i32(32, w.labelsFlag);
      emit();
    }
    start('m', 'n');
    i32(16, 0);
    emit();
    for (const auto& [code, equation] : w.equations) {
      start('a', 'a');
      // Codes are blank-filled or cut to 12 bytes and written at byte 9, with their NUL at 21.
      std::string padded = code;
      padded.resize(12, ' ');
      text(9, padded);
      emit();
      // The text becomes 99 bytes plus a NUL, and these 100 bytes go out as ten pieces 'b' to 'k'
      // of ten bytes at byte 9, each followed by a zero at 19; the last piece ends with the text's
      // own NUL.
      std::string body = equation;
      body.resize(99, ' ');
      body.push_back('\0');
      for (int piece = 0; piece < 10; ++piece) {
        start('a', static_cast<char>('b' + piece));
        std::memcpy(buffer_ + 9, body.data() + 10 * piece, 10);
        buffer_[19] = 0;
        emit();
      }
    }
    // A panel's organisation records sit between the equations and the series names.
    if (w.dataType == kPanel) panel(w);
    for (const std::string& name : w.series) {
      start('s', 'e');
      std::string padded = name;
      padded.resize(12, ' ');
      text(16, padded);
      emit();
    }
    // N: one past the last observation where a series is present.
    std::size_t n = 0;
    // Example: after endingEarly, observations 3 and later have no values, so n is 3 and those
    // observations get no records at all, though they stay in periodLabels. X is always present in
    // fillValues, so otherwise n is the full count.
    for (std::size_t t = 0; t < w.values.size(); ++t) {
      for (const auto& v : w.values[t]) {
        if (v) n = t + 1;
      }
    }
    for (std::size_t t = 0; t < n; ++t) {
      // The period label goes out as a 30-byte field in three ten-byte pieces 'p', 'q' and 'r' at
      // byte 16, each with a terminator at 26.
      const std::string period = labelField(w.periodLabels[t]);
      const char parts[3] = {'p', 'q', 'r'};
      for (int piece = 0; piece < 3; ++piece) {
        start('s', parts[piece]);
        std::memcpy(buffer_ + 16, period.data() + 10 * piece, 10);
        buffer_[26] = 0;
        emit();
      }
      start('s', 'd');
      // Blank-filled or cut to 12 bytes; an observation without a label gets 12 blanks.
      std::string label = t < w.observationLabels.size() ? w.observationLabels[t] : "";
      label.resize(12, ' ');
      text(16, label);
      emit();
      for (std::size_t j = 0; j < w.series.size(); ++j) {
        start('s', 'v');
        const auto& v = w.values[t][j];
        // Presence goes at 16 as 0 or 1 and the value at 24 as 8 bytes, with 0.0 in place of a
        // missing value.
        i32(16, v ? 1 : 0);
        f64(24, v ? *v : 0.0);
        emit();
      }
    }
    return out_;
  }

 private:
  void panel(const FormWork& w) {
    start('p', 'r');
    i32(12, w.variableMode);
    i32(16, w.firstConcept);
    emit();
    // Always kPanelIndividuals 'p','e' records, whatever the number of labels given; those without
    // one are blank.
    for (int i = 0; i < kPanelIndividuals; ++i) {
      start('p', 'e');
      std::string label =
          static_cast<std::size_t>(i) < w.individualLabels.size() ? w.individualLabels[i] : "";
      label.resize(12, ' ');
      text(12, label);
      emit();
    }
    // Which organisation records follow depends first on variableMode and then on firstConcept, as
    // with the fields of FormWork.
    if (w.variableMode == 0) {
      start('p', 'c');
      i32(12, w.panelCount);
      i32(16, w.periodKind);
      emit();
    } else if (w.firstConcept == 0) {
      start('p', 'p');
      // A header marked 'i' at byte 12 with the entry count, then one record per entry marked 'r'.
      // The period is NUL-filled, not blank-filled, to 12 bytes at 20, so a 12-byte period has no
      // terminator.
      buffer_[12] = 'i';
      i32(16, static_cast<int>(w.periodEntries.size()));
      emit();
      for (const auto& [individuals, period] : w.periodEntries) {
        start('p', 'p');
        buffer_[12] = 'r';
        i32(16, individuals);
        std::string field = period;
        field.resize(12, '\0');
        std::memcpy(buffer_ + 20, field.data(), 12);
        emit();
      }
    } else {
      // The header counts groups, but one 'r' record is written per period of each group, each
      // with the period text at 16, the individual at 28 and the group's size at 32; a group of
      // three periods gives three records, each carrying 3.
      start('p', 'i');
      buffer_[12] = 'i';
      i32(16, static_cast<int>(w.groups.size()));
      emit();
      for (const Group& g : w.groups) {
        for (const std::string& period : g.periods) {
          start('p', 'i');
          buffer_[12] = 'r';
          text(16, period);
          i32(28, g.individual);
          i32(32, static_cast<int>(g.periods.size()));
          emit();
        }
      }
    }
  }

  // A sub of 0 leaves byte 8 as the previous record left it; only the 'c' record passes none, and
  // it writes its name over byte 8 anyway.
  void start(char kind, char sub = 0) {
    buffer_[0] = static_cast<unsigned char>(kind);
    if (sub != 0) buffer_[8] = static_cast<unsigned char>(sub);
  }
  // The caller must keep at + t.size() + 1 within kRecord, since the copy and the NUL are written
  // without a check.
  void text(int at, const std::string& t) {
    std::memcpy(buffer_ + at, t.data(), t.size());
    buffer_[at + static_cast<int>(t.size())] = 0;
  }
  // Lowest byte first, whatever the host's order: 258 becomes 02 01 00 00.
  void i32(int at, int32_t v) {
    for (int i = 0; i < 4; ++i) buffer_[at + i] = static_cast<unsigned char>(uint32_t(v) >> (8 * i));
  }
  // The double's IEEE bits, lowest byte first: 1.5 has the bits 0x3FF8000000000000, so bytes 30
  // and 31 of the record hold F8 and 3F and the six before them are zero.
  void f64(int at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) buffer_[at + i] = static_cast<unsigned char>(bits >> (8 * i));
  }
  void emit() { out_.insert(out_.end(), buffer_, buffer_ + kRecord); }

  unsigned char buffer_[kRecord] = {};
  Bytes out_;
};

// A pattern may use fewer than three numbers, in which case the rest go unused; format("%4d.%02d",
// 2000, 11) gives "2000.11".
std::string format(const char* pattern, int a, int b = 0, int c = 0) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

// Values for two series over `count` observations: the second missing at every third.
void fillValues(FormWork& w, std::size_t count) {
  // X is 0.5 + t and is never missing; Y2 is -2t, missing when t % 3 == 1. So t = 1 gives 1.5 and
  // a missing Y2, and t = 2 gives 2.5 and -4.0.
  w.series = {"X", "Y2"};
  w.values.assign(count, {});
  for (std::size_t t = 0; t < count; ++t) {
    w.values[t] = {0.5 + static_cast<double>(t),
                   t % 3 == 1 ? std::nullopt : std::optional<double>(-2.0 * static_cast<double>(t))};
  }
}

FormWork undated(const std::string& field) {
  FormWork w;
  w.dataType = kUndated;
  w.rangeField = field;
  // The labels "   1" to "   5", four characters wide.
  for (int t = 0; t < 5; ++t) w.periodLabels.push_back(format("%4d", t + 1));
  fillValues(w, 5);
  return w;
}

FormWork annual() {
  FormWork w;
  w.dataType = kAnnual;
  w.rangeField = rangeField("1995#2000", "1995#2000");
  for (int y = 1995; y <= 2000; ++y) w.periodLabels.push_back(format("%4d", y));
  fillValues(w, 6);
  return w;
}

FormWork quarterly() {
  FormWork w;
  w.dataType = kQuarterly;
  w.rangeField = rangeField("1995#3#1996#2", "1995.3#1996.2");
  // For q from 0 the year is 1995 + (q+2)/4 and the quarter is (q+2)%4 + 1, giving 1995.3, 1995.4,
  // 1996.1 and 1996.2, the two ends of the range.
  for (int q = 0; q < 4; ++q) w.periodLabels.push_back(format("%4d.%1d", 1995 + (q + 2) / 4, (q + 2) % 4 + 1));
  fillValues(w, 4);
  return w;
}

FormWork monthly() {
  FormWork w;
  w.dataType = kMonthly;
  w.rangeField = rangeField("2000#11#2001#02", "2000.11#2001.02");
  for (int m = 0; m < 4; ++m) {
    // In the same way, (m+10)/12 and (m+10)%12 + 1 give 2000.11, 2000.12, 2001.01 and 2001.02.
    w.periodLabels.push_back(format("%4d.%02d", 2000 + (m + 10) / 12, (m + 10) % 12 + 1));
  }
  fillValues(w, 4);
  return w;
}

std::vector<std::string> individuals(int count) {
  std::vector<std::string> labels;
  // The first individual's label is converted to the file's 8-bit characters; the rest are
  // "Indiv02" up to count.
  labels.push_back(utf8ToWindows1252("España Ñú"));
  for (int i = 2; i <= count; ++i) labels.push_back(format("Indiv%02d", i));
  return labels;
}

// A constant panel of two individuals over the years 1990-1992 (or the quarters and months
// of its kind), period first or individual first.
FormWork constantPanel(int firstConcept, int kind) {
  FormWork w;
  w.dataType = kPanel;
  w.firstConcept = firstConcept;
  w.panelCount = 2;
  w.periodKind = kind;
  // Indexed by kind from 1 to 3; entry 0 is never used here.
  const char* dialogText[] = {"", "1990#1992", "1990#2#1990#4", "1990#11#1991#01"};
  w.rangeField = rangeField(dialogText[kind]);
  w.individualLabels = individuals(2);
  std::vector<std::string> periods;
  if (kind == 1) periods = {"1990", "1991", "1992"};
  if (kind == 2) periods = {"1990.2", "1990.3", "1990.4"};
  if (kind == 3) periods = {"1990.11", "1990.12", "1991.01"};
  // Period first takes three periods outside and two individuals inside ("1990-1", "1990-2",
  // "1991-1", …); individual first takes two individuals outside and three periods inside
  // ("1-1990", "1-1991", "1-1992", "2-1990", …). Either way there are six observations.
  for (int outer = 0; outer < (firstConcept == 0 ? 3 : 2); ++outer) {
    for (int inner = 0; inner < (firstConcept == 0 ? 2 : 3); ++inner) {
      const int i = firstConcept == 0 ? inner + 1 : outer + 1;
      const std::string& p = periods[static_cast<std::size_t>(firstConcept == 0 ? outer : inner)];
      w.periodLabels.push_back(firstConcept == 0 ? p + "-" + std::to_string(i)
                                                 : std::to_string(i) + "-" + p);
    }
  }
  fillValues(w, 6);
  return w;
}

FormWork periodFirstPanel() {
  FormWork w;
  w.dataType = kPanel;
  w.variableMode = 1;
  w.rangeField = rangeField("");
  w.individualLabels = individuals(3);
  // Two individuals in 1995 and three in 1996 give the labels 1995-1, 1995-2, 1996-1, 1996-2 and
  // 1996-3.
  w.periodEntries = {{2, "1995"}, {3, "1996"}};
  for (const auto& [count, period] : w.periodEntries) {
    for (int i = 1; i <= count; ++i) w.periodLabels.push_back(period + "-" + std::to_string(i));
  }
  fillValues(w, 5);
  return w;
}

FormWork individualFirstPanel() {
  FormWork w;
  w.dataType = kPanel;
  w.variableMode = 1;
  w.firstConcept = 1;
  w.rangeField = rangeField("1990#1995");
  w.individualLabels = individuals(3);
  // Individual 1 over 1990 to 1991 and individual 3 over 1993 to 1995, with none for individual 2:
  // five observations from 1-1990 to 3-1995.
  w.groups = {{1, {"1990", "1991"}}, {3, {"1993", "1994", "1995"}}};
  for (const Group& g : w.groups) {
    for (const std::string& p : g.periods) w.periodLabels.push_back(std::to_string(g.individual) + "-" + p);
  }
  fillValues(w, 5);
  return w;
}

// The individual of each observation of a panel made above, from its period label.
int individualOf(const FormWork& w, std::size_t t) {
  const std::string& label = w.periodLabels[t];
  const bool individualFirst = w.firstConcept == 1;
  // "1996-3" gives 3 when the period comes first and "3-1993" gives 3 when the individual comes
  // first; periods such as "1990.11" hold no '-', so find and rfind land on the separator.
  const std::string number = individualFirst ? label.substr(0, label.find('-'))
                                             : label.substr(label.rfind('-') + 1);
  return std::stoi(number);
}

// Labels as a panel's observations carry them: typed (its individuals'), imported (any text),
// or its individuals' with one typed over in the editor.
enum class Labels { kNone, kTyped, kImported, kOneEdited };

FormWork labelled(FormWork w, Labels labels) {
  // The flag is 1 for every form but kNone, and the labels are rebuilt from scratch over the whole
  // axis.
  w.labelsFlag = labels == Labels::kNone ? 0 : 1;
  w.observationLabels.clear();
  for (std::size_t t = 0; t < w.periodLabels.size(); ++t) {
    if (labels == Labels::kNone) {
      w.observationLabels.emplace_back("");
    } else if (labels == Labels::kImported) {
      // Imported labels are "L0", "L1" and so on, unrelated to the individuals.
      w.observationLabels.push_back("L" + std::to_string(t));
    } else {
      w.observationLabels.push_back(
          w.individualLabels[static_cast<std::size_t>(individualOf(w, t) - 1)]);
    }
  }
  // Observation 1 is written over only after every label has been set to its individual's.
  if (labels == Labels::kOneEdited) w.observationLabels[1] = utf8ToWindows1252("editó");
  return w;
}

FormWork withEquations(FormWork w) {
  // The third code fills all 12 bytes and its text, an 8-bit Ó and 98 x, fills all 99, so neither
  // field keeps a blank or room for fill.
  w.equations = {{utf8ToWindows1252("ñandú"), "Y2 C X"},
                 {"EQ2", utf8ToWindows1252("Y2 C X ; versión")},
                 {utf8ToWindows1252("ABCDEFGHIJKÑ"), utf8ToWindows1252("Ó" + std::string(98, 'x'))}};
  return w;
}

FormWork endingEarly(FormWork w) {
  // Empties every series from observation 3 on, so the writer stops after observation 2, while the
  // period and observation labels of later observations stay for the checks.
  for (std::size_t t = 3; t < w.values.size(); ++t) {
    for (auto& v : w.values[t]) v.reset();
  }
  return w;
}

struct PartCase {
  std::string name;
  FormWork work;
};

std::vector<PartCase> partCases() {
  std::vector<PartCase> cases;
  // u keeps this range field and is reused with equations below.
  FormWork u = undated(rangeField(" 1 # 4000", "   1#4000"));
  cases.push_back({"undated as a new work leaves it", u});
  cases.push_back({"undated as the data-type dialog stores it", undated(rangeField(" 1 # 4000"))});
  // Thirty NUL bytes make an empty range text.
  cases.push_back({"undated saved before any work", undated(std::string(30, '\0'))});
  FormWork dated = annual();
  // Labels for the first three of the six observations only; the rest are written blank.
  dated.observationLabels = {utf8ToWindows1252("año uno"), "", "TRES"};
  dated.labelsFlag = 1;
  cases.push_back({"annual with labels", dated});
  cases.push_back({"annual", annual()});
  cases.push_back({"quarterly", quarterly()});
  // The dialog's own text holds the numbers where the new work reads them.
  FormWork asTyped = quarterly();
  // Only the dialog's text, with no normal form written over it.
  asTyped.rangeField = rangeField("1995#3#1996#2");
  cases.push_back({"quarterly as the dialog stores it", asTyped});
  cases.push_back({"monthly", monthly()});
  cases.push_back({"monthly ending early", endingEarly(monthly())});
  cases.push_back({"undated with accented equations", withEquations(u)});
  const std::pair<const char*, Labels> labelForms[] = {{"without labels", Labels::kNone},
                                                       {"labels typed", Labels::kTyped},
                                                       {"labels imported", Labels::kImported},
                                                       {"one label edited", Labels::kOneEdited}};
  // Four label forms times ten panel cases, plus the ten cases above, make 50 cases.
  for (const auto& [labelName, labels] : labelForms) {
    for (int kind = 1; kind <= 3; ++kind) {
      for (int first = 0; first <= 1; ++first) {
        cases.push_back({std::string("constant panel, kind ") + std::to_string(kind) +
                             (first == 0 ? ", period first, " : ", individual first, ") + labelName,
                         labelled(constantPanel(first, kind), labels)});
      }
    }
    cases.push_back({std::string("panel by period, ") + labelName,
                     labelled(periodFirstPanel(), labels)});
    cases.push_back({std::string("panel by individual, ") + labelName,
                     labelled(individualFirstPanel(), labels)});
    cases.push_back({std::string("panel by individual ending early, ") + labelName,
                     endingEarly(labelled(individualFirstPanel(), labels))});
    cases.push_back({std::string("constant panel ending early, ") + labelName,
                     endingEarly(labelled(constantPanel(0, 1), labels))});
  }
  return cases;
}

// What a work made by the writer above holds once opened.
void expectOpenedAsWritten(const FormWork& w, const Workspace& work) {
  const SeriesStore& store = work.seriesStore;
  EXPECT_EQ(store.dataType, w.dataType);
  EXPECT_EQ(work.settings.observationLabelsFlag, w.labelsFlag);
  // An undated work opens over kMaxObservations whatever range its file held; a dated one opens
  // over exactly the observations its range gives, including those the file stopped before.
  EXPECT_EQ(store.observationCount,
            w.dataType == kUndated ? kMaxObservations : static_cast<int>(w.periodLabels.size()));
  if (w.dataType == kUndated) {
    EXPECT_STREQ(store.rangeText, "   1#4000");
  }
  ASSERT_EQ(store.seriesCount, static_cast<int>(w.series.size()));
  for (std::size_t t = 0; t < w.periodLabels.size(); ++t) {
    EXPECT_EQ(trimmed(store.periodLabels[t]), w.periodLabels[t]) << "observation " << t;
    for (std::size_t j = 0; j < w.series.size(); ++j) {
      // An observation past the values is expected to be missing.
      const auto& v = t < w.values.size() ? w.values[t][j] : std::nullopt;
      EXPECT_EQ(store.presence[t][j], v ? 1 : 0) << t << "," << j;
      if (v) {
        EXPECT_EQ(store.values[t][j], *v) << t << "," << j;
      }
    }
    std::string label;
    // In a labelled panel every observation carries its individual's label whatever the file held,
    // so imported and edited labels give way, even past the data's end; otherwise the label
    // written, converted from 8-bit to UTF-8, or a blank.
    if (w.dataType == kPanel && w.labelsFlag == 1) {
      label = windows1252ToUtf8(w.individualLabels[static_cast<std::size_t>(individualOf(w, t) - 1)]);
    } else if (t < w.observationLabels.size()) {
      label = windows1252ToUtf8(w.observationLabels[t]);
    }
    EXPECT_EQ(trimmed(store.observationLabels[t]), label) << "observation " << t;
  }
  ASSERT_EQ(work.equationList.count, static_cast<int>(w.equations.size()));
  for (std::size_t k = 0; k < w.equations.size(); ++k) {
    std::string code = windows1252ToUtf8(w.equations[k].first);
    // The codes are compared trimmed, since the work holds them blank-filled.
    EXPECT_EQ(trimmed(work.equationList.codes[k]), code);
    EXPECT_EQ(trimmed(work.equationList.texts[k]), windows1252ToUtf8(w.equations[k].second));
  }
}

// Every work the layout lets the program's routines write opens with what it holds, and
// saved and opened again holds it still.
TEST(FormsOfTheLayout, EveryWorkTheRoutinesLeaveOpens) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  PartWriter writer;
  const std::string path = folder.file("forma.TR2");
  for (const PartCase& c : partCases()) {
    SCOPED_TRACE(c.name);
    // The same file is written over for each case.
    writeBytes(path, writer.write(c.work));
    auto work = makeWork();
    platform.messages.clear();
    ASSERT_EQ(openWorkFile(*work, path, kNoWindow), 1);
    EXPECT_TRUE(platform.messages.empty());
    expectOpenedAsWritten(c.work, *work);
    const std::string again = folder.file("again.TR2");
    ASSERT_EQ(writeWorkFile(*work, again, kNoWindow), 1);
    auto back = makeWork();
    ASSERT_EQ(openWorkFile(*back, again, kNoWindow), 1);
    expectOpenedAsWritten(c.work, *back);
  }
}

// The n-th record of a kind and sub-kind (0 for none) in the file; its offset.
std::size_t recordAt(const Bytes& file, char kind, char sub, int nth = 0) {
  // The kind is at byte 0 and the sub-kind at byte 8. nth is counted down only on records that
  // match both, because && skips nth-- otherwise: recordAt(f, 's', 'p', 1) is the second
  // observation's first period piece. When nothing matches, the test fails and 0 is returned, so
  // the change lands in record 0.
  for (std::size_t at = 0; at < file.size(); at += kRecord) {
    if (file[at] == static_cast<unsigned char>(kind) &&
        (sub == 0 || file[at + 8] == static_cast<unsigned char>(sub)) && nth-- == 0) {
      return at;
    }
  }
  ADD_FAILURE() << "no record " << kind << "/" << sub;
  return 0;
}

struct RefusedCase {
  const char* name;
  std::function<FormWork()> work;
  std::function<void(Bytes&)> change;
};

// Writes `text` and its NUL at `at`, the rest of a field of `width` bytes zero.
void putText(Bytes& file, std::size_t at, const std::string& text, std::size_t width) {
  // Zeroing first gives a shorter text its NUL; a text as wide as the field gets none.
  std::memset(file.data() + at, 0, width);
  std::memcpy(file.data() + at, text.data(), text.size());
}

// Forms that no version of the program writes and no routine leaves: each is refused, the
// work unchanged.
TEST(FormsOfTheLayout, FormsNoVersionWritesAreRefused) {
  const RefusedCase cases[] = {
      {"an annual range whose years are not where they are read",
       [] {
         FormWork w = annual();
         // The blanks around '#' move the years away from where the opener reads them.
         w.rangeField = rangeField("1995 # 2000");
         return w;
       },
       nullptr},
      {"a monthly range whose months are not in two digits",
       [] {
         FormWork w = monthly();
         w.rangeField = rangeField("2000#11#2001#2");
         return w;
       },
       nullptr},
      {"a range text of 30 characters",
       [] { return undated(std::string(30, ' ')); }, nullptr},
      {"a control character in a range text",
       [] { return undated(rangeField(" 1 #\t4000")); }, nullptr},
      {"a labels flag of 2",
       [] {
         FormWork w = annual();
         w.labelsFlag = 2;
         return w;
       },
       nullptr},
      {"a data type of 5",
       [] {
         FormWork w = annual();
         w.dataType = 5;
         return w;
       },
       nullptr},
      {"settings records of two data types", annual,
       [](Bytes& f) { f[recordAt(f, 's', 'y') + 16] = kQuarterly; }},
      {"more observations than the range holds",
       [] {
         FormWork w = annual();
         // A two-year range against six observations of values.
         w.rangeField = rangeField("1995#1996", "1995#1996");
         return w;
       },
       nullptr},
      {"a period label the range does not give", annual,
       [](Bytes& f) { f[recordAt(f, 's', 'p', 1) + 19] = '7'; }},
      {"a control character in an observation label", annual,
       [](Bytes& f) { f[recordAt(f, 's', 'd', 2) + 16] = 0x07; }},
      {"an equation code of 13 characters",
       [] { return withEquations(undated(rangeField(" 1 # 4000"))); },
       [](Bytes& f) { putText(f, recordAt(f, 'a', 'a') + 9, "ABCDEFGHIJKLM", 31); }},
      {"an equation code twice",
       [] { return withEquations(undated(rangeField(" 1 # 4000"))); },
       [](Bytes& f) { putText(f, recordAt(f, 'a', 'a', 1) + 9, "\xF1" "and\xFA", 31); }},
      {"an equation text that goes on after its end",
       [] { return withEquations(undated(rangeField(" 1 # 4000"))); },
       [](Bytes& f) {
         // The first piece ends after "Y2" with its NUL, but the second piece still holds "C X".
         putText(f, recordAt(f, 'a', 'b') + 9, "Y2", 11);
         putText(f, recordAt(f, 'a', 'c') + 9, "C X", 11);
       }},
      {"a control character in an equation text",
       [] { return withEquations(undated(rangeField(" 1 # 4000"))); },
       [](Bytes& f) { f[recordAt(f, 'a', 'b') + 11] = '\t'; }},
      {"an observation label of 13 characters", annual,
       [](Bytes& f) { putText(f, recordAt(f, 's', 'd', 2) + 16, "ABCDEFGHIJKLM", 24); }},
      {"an equation code with a leading blank",
       [] { return withEquations(undated(rangeField(" 1 # 4000"))); },
       [](Bytes& f) { f[recordAt(f, 'a', 'a') + 9] = ' '; }},
      {"a last observation without a value or a label", annual,
       [](Bytes& f) {
         // The last two records are the last observation's two 's','v' records; clearing presence
         // at byte 16 and having a blank label record (the annual work has no labels) leave that
         // observation holding nothing.
         for (std::size_t at = f.size() - 2 * kRecord; at < f.size(); at += kRecord) f[at + 16] = 0;
       }},
      {"a record of an unknown kind", annual, [](Bytes& f) { f[recordAt(f, 'm', 'n')] = 'x'; }},
      {"a panel label with a control character",
       [] { return labelled(constantPanel(0, 1), Labels::kImported); },
       [](Bytes& f) { f[recordAt(f, 's', 'd', 3) + 17] = 0x1B; }},
      {"a panel of more observations than its organisation gives",
       [] { return labelled(periodFirstPanel(), Labels::kTyped); },
       [](Bytes& f) { f[recordAt(f, 'p', 'p', 2) + 16] = 1; }},
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  PartWriter writer;
  const std::string path = folder.file("refused.TR2");
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = writer.write(c.work());
    if (c.change) c.change(bytes);
    writeBytes(path, bytes);
    auto work = makeWork();
    // The work is set to annual 1950 to 1960 before the open, so that a refused open can be seen
    // to leave it: 11 observations and the same range text.
    work->seriesStore.dataType = kAnnual;
    std::strcpy(work->seriesStore.rangeText, "1950#1960");
    varini3(*work, kNoWindow);
    platform.messages.clear();
    // 0 is a refusal, and it must come with exactly one message.
    EXPECT_EQ(openWorkFile(*work, path, kNoWindow), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Error de lectura");
    EXPECT_STREQ(work->seriesStore.rangeText, "1950#1960");
    EXPECT_EQ(work->seriesStore.observationCount, 11);
  }
}

}  // namespace
}  // namespace tarsil

namespace tarsil {
namespace {

// A code, a text or a label that ends before its field does opens, whatever its characters
// and however many blanks fill it (none included): earlier versions counted the fill in UTF-8
// bytes and wrote "?" for each letter outside the file's 8-bit set ("Łódź" as "?ód?").
TEST(FormsOfTheLayout, TextsThatEndBeforeTheirFieldOpen) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    std::function<void(const Workspace&)> check;
  };
  const Case cases[] = {
      {"a code with a letter outside the 8-bit set, filled by its UTF-8 bytes",
       [](Bytes& f) { putText(f, recordAt(f, 'a', 'a') + 9, "?\xF3" "d?     ", 31); },
       [](const Workspace& w) { EXPECT_STREQ(w.equationList.codes[0], "?ód?        "); }},
      {"a code without fill",
       [](Bytes& f) { putText(f, recordAt(f, 'a', 'a') + 9, "EQ", 31); },
       [](const Workspace& w) { EXPECT_STREQ(w.equationList.codes[0], "EQ          "); }},
      {"a code with more fill than its field",
       [](Bytes& f) { putText(f, recordAt(f, 'a', 'a') + 9, "EQ" + std::string(28, ' '), 31); },
       [](const Workspace& w) { EXPECT_STREQ(w.equationList.codes[0], "EQ          "); }},
      {"two codes that held different letters outside the 8-bit set",
       [](Bytes& f) {
         // Both codes are given the same text, yet the file opens with all three equations.
         putText(f, recordAt(f, 'a', 'a', 0) + 9, "Y?X       ", 31);
         putText(f, recordAt(f, 'a', 'a', 1) + 9, "Y?X       ", 31);
       },
       [](const Workspace& w) {
         EXPECT_STREQ(w.equationList.codes[0], "Y?X         ");
         EXPECT_STREQ(w.equationList.codes[1], "Y?X         ");
       }},
      {"a text that ends in its first piece, the pieces after it empty or blank",
       [](Bytes& f) {
         putText(f, recordAt(f, 'a', 'b') + 9, "Y?X", 11);
         for (int piece = 1; piece < 10; ++piece) {
           const std::size_t at = recordAt(f, 'a', static_cast<char>('b' + piece));
           // The nine later pieces alternate between empty and four blanks, so no text follows the
           // end in the first piece.
           putText(f, at + 9, piece % 2 == 0 ? "" : "    ", 11);
         }
       },
       [](const Workspace& w) {
         EXPECT_EQ(trimmed(w.equationList.texts[0]), "Y?X");
         EXPECT_EQ(trimmed(w.equationList.texts[1]), "Y2 C X ; versión");
       }},
      {"an observation label with more fill than its field",
       [](Bytes& f) { putText(f, recordAt(f, 's', 'd', 1) + 16, "Uno" + std::string(20, ' '), 24); },
       [](const Workspace& w) {
         EXPECT_STREQ(w.seriesStore.observationLabels[1], "Uno         ");
       }},
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  PartWriter writer;
  const std::string path = folder.file("filled.TR2");
  const std::string again = folder.file("again.TR2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormWork form = withEquations(undated(rangeField(" 1 # 4000")));
    // Gives every one of the five observations a label, blank except observation 1.
    form.observationLabels.resize(form.values.size());
    form.observationLabels[1] = "Uno";
    Bytes bytes = writer.write(form);
    c.change(bytes);
    writeBytes(path, bytes);
    auto work = makeWork();
    platform.messages.clear();
    ASSERT_EQ(openWorkFile(*work, path, kNoWindow), 1);
    EXPECT_TRUE(platform.messages.empty());
    ASSERT_EQ(work->equationList.count, 3);
    c.check(*work);
    // Saved and opened again, the work is the same.
    ASSERT_EQ(writeWorkFile(*work, again, kNoWindow), 1);
    auto reopened = makeWork();
    ASSERT_EQ(openWorkFile(*reopened, again, kNoWindow), 1);
    c.check(*reopened);
    // The codes must match exactly and the texts once trimmed.
    for (int k = 0; k < 3; ++k) {
      EXPECT_STREQ(reopened->equationList.codes[k], work->equationList.codes[k]);
      EXPECT_EQ(trimmed(reopened->equationList.texts[k]), trimmed(work->equationList.texts[k]));
    }
  }
}

}  // namespace
}  // namespace tarsil
