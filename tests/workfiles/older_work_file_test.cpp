// The older work-file reader (56-byte records) and its period labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "KOVRAD44/work_file_library.h"
#include "MURDEX00/older_work_file.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

using testing::addMatrix;
using testing::addScalar;
using testing::addSeries;
using testing::hexFixture;
using testing::makeWork;
using testing::RecordBuilder;
using testing::setText;
using testing::setValue;
using testing::TemporaryFolder;
using testing::writeBytes;

std::string trimmed(const char* text) {
  std::string s = text;
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(OlderWorkFile, ReadsTheFixtureBuiltFromTheRecordTable) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::string path = folder.file("viejo.dat");
  std::vector<unsigned char> bytes = hexFixture("tests/fixtures/workfiles/older_work.hex");
  ASSERT_EQ(bytes.size(), 18u * 56);
  writeBytes(path, bytes);
  auto work = makeWork();
  addSeries(*work, "PREVIA");
  work->equationList.count = 2;

  ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
  const SeriesStore& store = work->seriesStore;
  EXPECT_STREQ(store.workName, "VIEJO");
  EXPECT_EQ(store.dataType, kAnnual);
  EXPECT_STREQ(store.rangeText, "1990#1993");
  EXPECT_EQ(work->settings.observationLabelsFlag, 1);
  EXPECT_EQ(work->equationList.count, 0);
  // The series before s/c was lost with the previous work's.
  ASSERT_EQ(store.seriesCount, 2);
  // Names come in the form the name rule leaves them.
  EXPECT_STREQ(store.seriesNames[0], "A           ");
  EXPECT_STREQ(store.seriesNames[1], "B           ");
  EXPECT_EQ(store.values[0][0], 10.0);
  EXPECT_EQ(store.presence[0][0], 1);
  EXPECT_EQ(store.values[1][1], 20.0);
  EXPECT_EQ(store.presence[1][0], 0);
  EXPECT_STREQ(store.observationLabels[0], "Primero");
  EXPECT_STREQ(store.observationLabels[1], "            ");
  EXPECT_EQ(store.observationCount, 4);
  EXPECT_EQ(trimmed(store.periodLabels[3]), "1993");
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(store.firstObservation[j], 0);
    EXPECT_EQ(store.lastObservation[j], 3);
  }
  // The scalar read before s/c stays.
  ASSERT_EQ(work->scalarCount, 2);
  EXPECT_STREQ(work->scalarTable.entries[0].name, "ANTES       ");
  EXPECT_EQ(work->scalarTable.entries[0].value, 2.5);
  EXPECT_STREQ(work->scalarTable.entries[1].name, "DESPUES     ");
  EXPECT_EQ(work->scalarTable.entries[1].value, -1.0);
  ASSERT_EQ(work->matrixTable.count, 1);
  const MatrixEntry& m = work->matrixTable.entries[0];
  EXPECT_STREQ(m.name, "M           ");
  EXPECT_EQ(m.rows, 2);
  EXPECT_EQ(m.cols, 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.values[i], i + 1.0);
  EXPECT_EQ(m.values[kMatrixBlockSize - 1], 0.0);  // the block holds 40,001 doubles
  EXPECT_TRUE(platform.messages.empty());
}

// An opened work keeps no record of who wrote its series: one under a name of the engine's
// outputs counts as the engine's, every other as the user's; the old work's record is gone.
TEST(OlderWorkFile, SeriesUnderTheEnginesOutputNamesAreItsResults) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::string path = folder.file("viejo.dat");
  std::vector<unsigned char> bytes = hexFixture("tests/fixtures/workfiles/older_work.hex");
  ASSERT_EQ(bytes.size(), 18u * 56);
  // Series 1 (record 4, name at byte 20) becomes "_RES".
  const char name[] = "_RES";
  std::copy(name, name + 4, bytes.begin() + 4 * 56 + 20);
  writeBytes(path, bytes);
  auto work = makeWork();
  addSeries(*work, "PREVIA");
  noteEngineOutputSeries(*work, "PREVIA");
  noteEngineOutputSeries(*work, "A");
  ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
  ASSERT_STREQ(work->seriesStore.seriesNames[1], "_RES        ");
  EXPECT_TRUE(isEngineOutputSeries(*work, "_RES"));
  EXPECT_FALSE(isEngineOutputSeries(*work, "A"));
  EXPECT_EQ(work->engineOutputSeries.size(), 1u);
}

TEST(OlderWorkFile, UndatedWorksGetTheRangeOfTheirObservationCount) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  RecordBuilder r(56);
  r.record('s', 'c').i32(16, kUndated).text(20, "whatever");
  std::string path = folder.file("undated.dat");
  writeBytes(path, r.bytes());
  auto work = makeWork();
  work->seriesStore.observationCount = 150;
  ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
  EXPECT_EQ(std::string(work->seriesStore.rangeText), " 1 # 150" + std::string(21, ' '));
  EXPECT_EQ(work->seriesStore.observationCount, 4000);
}

TEST(OlderWorkFile, PresenceFlagsAreZeroOrOne) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("flags.dat");
  for (int32_t flag : {0, 1, 2, 7, -1, INT32_MIN}) {
    SCOPED_TRACE(flag);
    RecordBuilder r(56);
    r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1995");
    r.record('s', 'e').i32(16, 0).text(20, "Y");
    r.record('s', 'v').i32(16, flag).f64(24, 3.0).i32(32, 2).i32(36, 0);
    writeBytes(path, r.bytes());
    auto work = makeWork();
    const bool known = flag == 0 || flag == 1;
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), known ? 1 : 0);
    if (known) {
      EXPECT_EQ(work->seriesStore.presence[2][0], flag);
    }
  }
}

// Records no work of the older format holds: each is refused with the work unchanged.
TEST(OlderWorkFile, RefusesWhatNoOlderWorkHolds) {
  struct Case {
    const char* name;
    std::function<void(RecordBuilder&)> build;
  };
  const auto value = [](RecordBuilder& r, int i) {
    r.record('s', 'v').i32(16, 1).f64(24, 5.0).i32(32, 1).i32(36, i);
  };
  const Case cases[] = {
      {"a value beyond the series count", [&](RecordBuilder& r) { value(r, 2); }},
      {"a value of a series named before the settings",
       [&](RecordBuilder& r) { value(r, 1); }},
      {"a series named twice",
       [](RecordBuilder& r) { r.record('s', 'e').i32(16, 0).text(20, "C"); }},
      {"a second series of one name",
       [](RecordBuilder& r) { r.record('s', 'e').i32(16, 1).text(20, "a"); }},
      {"a series numbered past the count",
       [](RecordBuilder& r) { r.record('s', 'e').i32(16, 5).text(20, "C"); }},
      {"a name the rule refuses",
       [](RecordBuilder& r) { r.record('s', 'e').i32(16, 1).text(20, "1X"); }},
      {"a scalar name the rule refuses", [](RecordBuilder& r) { r.record('e').text(8, "X_"); }},
      {"a second work name", [](RecordBuilder& r) { r.record('c').text(8, "OTRO"); }},
      {"a second settings record",
       [](RecordBuilder& r) { r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1995"); }},
      {"a label with a control character",
       [](RecordBuilder& r) { r.record('s', 'd').i32(16, 0).text(20, "A\tB"); }},
      {"a matrix beyond its count",
       [](RecordBuilder& r) {
         r.record('m', 'n').i32(16, 0);
         r.record('m', 'e').text(16, "M").i32(32, 1).i32(36, 1);
         r.record('m', 'v').f64(16, 1.0);
       }},
      {"a matrix without its elements",
       [](RecordBuilder& r) {
         r.record('m', 'n').i32(16, 1);
         r.record('m', 'e').text(16, "M").i32(32, 1).i32(36, 2);
         r.record('m', 'v').f64(16, 1.0);
       }},
      {"a known record broken after unknown ones",
       [](RecordBuilder& r) {
         r.record('x');
         r.record('s', 'e').i32(16, -3).text(20, "C");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('c').text(8, "VIEJO");
    r.record('s', 'e').i32(16, 1).text(20, "ANTES");  // lost: s/c follows
    r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1995");
    r.record('s', 'e').i32(16, 0).text(20, "A");
    c.build(r);
    const std::string path = folder.file("older.dat");
    writeBytes(path, r.bytes());
    auto work = makeWork();
    const int s = addSeries(*work, "KEEP");
    setValue(*work, 3, s, 42.0);
    EXPECT_EQ(Leefichatrabajo(*work, path, kNoWindow), 0);
    EXPECT_EQ(trimmed(work->seriesStore.seriesNames[0]), "KEEP");
    EXPECT_EQ(work->seriesStore.values[3][0], 42.0);
    EXPECT_EQ(platform.messages.size(), 1u);
  }
}

TEST(OlderWorkFile, ReadsTheFileOnceAndAppliesTheBytesItChecked) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  RecordBuilder r(56);
  r.record('s', 'c').i32(16, kUndated);
  r.record('s', 'e').i32(16, 0).text(20, "Y");
  for (int t = 0; t < 4000; ++t) r.record('s', 'v').i32(16, 1).f64(24, t).i32(32, t).i32(36, 0);
  std::string path = folder.file("once.dat");
  writeBytes(path, r.bytes());
  const long long size = static_cast<long long>(r.bytes().size());
  auto work = makeWork();
  const long long before = testing::bytesReadSoFar();
  if (before < 0) GTEST_SKIP() << "the kernel does not count the bytes read";
  ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
  const long long taken = testing::bytesReadSoFar() - before;
  // The check and the reading of the work take the file's bytes from one read of it.
  EXPECT_GE(taken, size);
  EXPECT_LT(taken, size + size / 2);
  EXPECT_EQ(work->seriesStore.values[3999][0], 3999.0);
}

struct LabelCase {
  const char* name;
  int16_t dataType;
  const char* range;
  int count;
  const char* first;
  const char* last;
};

class OlderPeriodLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(OlderPeriodLabels, FollowTheDataTypeAndRange) {
  const LabelCase& c = GetParam();
  auto work = makeWork();
  SeriesStore& store = work->seriesStore;
  store.dataType = c.dataType;
  setText(store.rangeText, kRangeTextSize, c.range);
  addSeries(*work, "A");
  Lvarini3(store);
  ASSERT_EQ(store.observationCount, c.count);
  EXPECT_EQ(store.lastObservation[0], c.count - 1);
  EXPECT_EQ(store.firstObservation[0], 0);
  if (c.count > 0) {
    EXPECT_EQ(std::string(store.periodLabels[0]).substr(0, std::strlen(c.first)), c.first);
    EXPECT_EQ(std::string(store.periodLabels[c.count - 1]).substr(0, std::strlen(c.last)), c.last);
    EXPECT_EQ(std::strlen(store.periodLabels[c.count - 1]), 29u);
  }
  EXPECT_STREQ(store.rangeText, c.range);  // never rewritten
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OlderPeriodLabels,
    ::testing::Values(
        LabelCase{"Undated", kUndated, "", 4000, "   1", "4000"},
        LabelCase{"Annual", kAnnual, "1990#1995", 6, "1990", "1995"},
        LabelCase{"AnnualBlankEnd", kAnnual, "1990#", 4000, "1990", "5989"},
        LabelCase{"AnnualBlank", kAnnual, "", 4000, "1998", "5997"},
        LabelCase{"AnnualEndBeforeStart", kAnnual, "1995#1990", 0, "", ""},
        LabelCase{"AnnualLateStartStopsAt9999", kAnnual, "9000#", 1000, "9000", "9999"},
        LabelCase{"QuarterlyBackwards", kQuarterly, "1995#3#1995#2", 0, "", ""},
        LabelCase{"Quarterly", kQuarterly, "1995#3#1996#2", 4, "1995.3", "1996.2"},
        LabelCase{"Monthly", kMonthly, "1995#01#1995#12", 12, "1995.01 ", "1995.12 "},
        LabelCase{"PanelBuiltAsMonthly", kPanel, "1995#11#1996#02", 4, "1995.11 ", "1996.02 "},
        // A panel or a type above reads its range's form.
        LabelCase{"PanelWithAYearRange", kPanel, "1990#1992", 3, "1990", "1992"},
        LabelCase{"PanelWithAQuarterRange", kPanel, "1966#2#1967#1", 4, "1966.2", "1967.1"},
        LabelCase{"TypeFiveWithAYearRange", 5, "1990#", 4000, "1990", "5989"},
        LabelCase{"PanelWithARangeOfNoForm", kPanel, "90-92", 4000, "   1", "4000"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

struct BadOlderFile {
  const char* name;
  std::function<void(RecordBuilder&)> build;
};

class OlderWorkFileRefusal : public ::testing::TestWithParam<BadOlderFile> {};

TEST_P(OlderWorkFileRefusal, LeavesTheWorkAsItWas) {
  const BadOlderFile& bad = GetParam();
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = makeWork();
  work->seriesStore.dataType = kAnnual;
  setText(work->seriesStore.rangeText, kRangeTextSize, "1950#1960");
  int s = addSeries(*work, "KEEP");
  setValue(*work, 3, s, 42.0);
  addMatrix(*work, "MK", 2, 3);
  addScalar(*work, "SK", 1.0);

  RecordBuilder r(56);
  r.record('c').text(8, "MAL");
  r.record('s', 'c').i32(16, kUndated);
  bad.build(r);
  std::string path = folder.file("bad.dat");
  writeBytes(path, r.bytes());

  EXPECT_EQ(Leefichatrabajo(*work, path, kNoWindow), 0);
  EXPECT_STREQ(work->seriesStore.workName, "Proyec01");
  EXPECT_EQ(work->seriesStore.dataType, kAnnual);
  EXPECT_EQ(work->seriesStore.seriesCount, 1);
  EXPECT_EQ(work->seriesStore.values[3][0], 42.0);
  EXPECT_EQ(work->matrixTable.count, 1);
  EXPECT_NE(work->matrixTable.entries[0].values, nullptr);
  EXPECT_EQ(work->scalarCount, 1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Error de lectura");
  EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
}

INSTANTIATE_TEST_SUITE_P(
    EveryBreach, OlderWorkFileRefusal,
    ::testing::Values(
        BadOlderFile{"SeriesNumberOutside",
                     [](RecordBuilder& r) { r.record('s', 'e').i32(16, 100).text(20, "A"); }},
        BadOlderFile{"NegativeSeriesNumber",
                     [](RecordBuilder& r) { r.record('s', 'e').i32(16, -1).text(20, "A"); }},
        BadOlderFile{"MoreThanAHundredSeriesRecords",
                     [](RecordBuilder& r) {
                       for (int i = 0; i < 101; ++i) r.record('s', 'e').i32(16, 0).text(20, "A");
                     }},
        BadOlderFile{"ObservationOutside",
                     [](RecordBuilder& r) { r.record('s', 'd').i32(16, 4000).text(20, "L"); }},
        BadOlderFile{"ValueOutside",
                     [](RecordBuilder& r) { r.record('s', 'v').i32(16, 1).i32(32, 0).i32(36, 100); }},
        BadOlderFile{"ElementBeforeMatrix", [](RecordBuilder& r) { r.record('m', 'v'); }},
        BadOlderFile{"ElementOfAReleasedMatrix",
                     [](RecordBuilder& r) {
                       r.record('m', 'n').i32(16, 1);
                       r.record('m', 'e').text(16, "A").i32(32, 1).i32(36, 1);
                       r.record('s', 'c').i32(16, kUndated);
                       r.record('m', 'v');
                     }},
        BadOlderFile{"MoreElementsThanRowsTimesCols",
                     [](RecordBuilder& r) {
                       r.record('m', 'n').i32(16, 1);
                       r.record('m', 'e').text(16, "A").i32(32, 1).i32(36, 1);
                       r.record('m', 'v');
                       r.record('m', 'v');
                     }},
        BadOlderFile{"MatrixLargerThanItsBlock",
                     [](RecordBuilder& r) {
                       r.record('m', 'e').text(16, "A").i32(32, 40002).i32(36, 1);
                     }},
        BadOlderFile{"CountedMatrixWithoutBlock",
                     [](RecordBuilder& r) { r.record('m', 'n').i32(16, 2); }},
        BadOlderFile{"MoreThanSixtyScalars",
                     [](RecordBuilder& r) {
                       for (int k = 0; k < 61; ++k) r.record('e').text(8, "E");
                     }},
        BadOlderFile{"DataTypeBelowTheKnownOnes",
                     [](RecordBuilder& r) { r.record('s', 'c').i32(16, -1); }},
        BadOlderFile{"DataTypeFarBelowTheKnownOnes",
                     [](RecordBuilder& r) { r.record('s', 'c').i32(16, INT16_MIN); }},
        BadOlderFile{"RangeWithoutTerminator",
                     [](RecordBuilder& r) { r.record('s', 'c').text(20, std::string(32, '1')); }},
        BadOlderFile{"PresentValueBeyondTheRange",
                     [](RecordBuilder& r) {
                       r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1993");
                       r.record('s', 'e').i32(16, 0).text(20, "A");
                       r.record('s', 'v').i32(16, 1).f64(24, 5.0).i32(32, 4).i32(36, 0);
                     }},
        BadOlderFile{"LabelBeyondTheRange",
                     [](RecordBuilder& r) {
                       r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1993");
                       r.record('s', 'd').i32(16, 4).text(20, "FUERA");
                     }}),
    [](const ::testing::TestParamInfo<BadOlderFile>& info) { return std::string(info.param.name); });

// Records of kinds and sub-kinds the reader does not know may be ones the old program
// wrote: they are skipped wherever they stand, whatever bytes they hold, and the work reads
// as it would without them.
TEST(OlderWorkFile, SkipsRecordsOfKindsItDoesNotKnow) {
  struct Case {
    const char* name;
    char kind;
    char subKind;
  };
  const Case cases[] = {
      {"another kind", 'x', 'c'},      {"a kind byte of zero", '\0', '\0'},
      {"an upper-case kind", 'S', 'c'}, {"a kind byte above 127", '\xF1', 'v'},
      {"series sub-kind x", 's', 'x'},  {"series sub-kind of zero", 's', '\0'},
      {"series sub-kind y", 's', 'y'},  {"series sub-kind p", 's', 'p'},
      {"matrix sub-kind x", 'm', 'x'},  {"matrix sub-kind upper-case N", 'm', 'N'},
  };
  // The work the file gives without the unknown records.
  const auto build = [](RecordBuilder& r, const std::function<void()>& unknown) {
    unknown();
    r.record('c').text(8, "VIEJO");
    unknown();
    r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1993").i32(52, 1);
    unknown();
    r.record('s', 'e').i32(16, 0).text(20, "A");
    r.record('s', 'v').i32(16, 1).f64(24, 7.5).i32(32, 2).i32(36, 0);
    unknown();
    r.record('s', 'd').i32(16, 1).text(20, "Segundo");
    r.record('m', 'n').i32(16, 1);
    r.record('m', 'e').text(16, "M").i32(32, 1).i32(36, 2);
    r.record('m', 'v').f64(16, 1.0);
    unknown();  // between the elements of a matrix: the cursor does not move
    r.record('m', 'v').f64(16, 2.0);
    r.record('e').text(8, "E").f64(24, 3.0);
    unknown();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    build(r, [&] {
      // Bytes the known records would read as numbers and texts, none of them valid.
      r.record(c.kind, c.subKind).i32(16, -1).i32(32, 99999).i32(36, -5).i32(52, 7);
    });
    const std::string path = folder.file("unknown.dat");
    writeBytes(path, r.bytes());
    auto work = makeWork();
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
    EXPECT_TRUE(platform.messages.empty());
    const SeriesStore& store = work->seriesStore;
    EXPECT_STREQ(store.workName, "VIEJO");
    EXPECT_EQ(store.dataType, kAnnual);
    EXPECT_EQ(work->settings.observationLabelsFlag, 1);
    EXPECT_EQ(store.observationCount, 4);
    ASSERT_EQ(store.seriesCount, 1);
    EXPECT_EQ(store.values[2][0], 7.5);
    EXPECT_EQ(store.presence[2][0], 1);
    EXPECT_EQ(trimmed(store.observationLabels[1]), "Segundo");
    ASSERT_EQ(work->matrixTable.count, 1);
    EXPECT_EQ(work->matrixTable.entries[0].values[0], 1.0);
    EXPECT_EQ(work->matrixTable.entries[0].values[1], 2.0);
    ASSERT_EQ(work->scalarCount, 1);
    EXPECT_EQ(work->scalarTable.entries[0].value, 3.0);
  }
}

// A panel (this format holds no panel description) and every data type above the known ones
// with a month range are built as monthly, and the work is monthly; the type is the low 16
// bits of its field, and none below undated has an axis.
TEST(OlderWorkFile, DataTypesAboveTheKnownOnesAreBuiltAsMonthly) {
  struct Case {
    int32_t field;
    bool read;
    int16_t dataType;
  };
  const Case cases[] = {
      {kMonthly, true, kMonthly},  {kPanel, true, kMonthly},   {5, true, kMonthly},
      {7, true, kMonthly},         {INT16_MAX, true, kMonthly}, {0x10005, true, kMonthly},
      {0x10003, true, kMonthly},   {0x20000, true, kUndated},   {-1, false, 0},
      {0xFFFF, false, 0},
      // Low bits 1: annual, which cannot read a month range: undated, with every value.
      {INT32_MIN + 1, true, kUndated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('s', 'c').i32(16, c.field).text(20, "1995#11#1996#02");
    r.record('s', 'e').i32(16, 0).text(20, "A");
    r.record('s', 'v').i32(16, 1).f64(24, 4.0).i32(32, 3).i32(36, 0);
    const std::string path = folder.file("type.dat");
    writeBytes(path, r.bytes());
    auto work = makeWork();
    const int s = addSeries(*work, "KEEP");
    setValue(*work, 3, s, 42.0);
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), c.read ? 1 : 0);
    const SeriesStore& store = work->seriesStore;
    if (!c.read) {
      EXPECT_EQ(trimmed(store.seriesNames[0]), "KEEP");
      EXPECT_EQ(platform.messages.size(), 1u);
      continue;
    }
    EXPECT_EQ(store.dataType, c.dataType);
    EXPECT_EQ(store.values[3][0], 4.0);
    if (c.dataType == kMonthly || c.dataType == kPanel) {
      // November 1995 to February 1996.
      ASSERT_EQ(store.observationCount, 4);
      EXPECT_EQ(trimmed(store.periodLabels[0]), "1995.11");
      EXPECT_EQ(trimmed(store.periodLabels[3]), "1996.02");
    }
  }
}

// A panel (this format holds no panel description) and every type above the known ones open
// on the axis their range's form reads, or undated when it reads none, which a range that is
// not blank says: every value and label is there, and stays through a TR2 save and an open.
TEST(OlderWorkFile, DataTypesAboveTheKnownOnesTakeTheAxisOfTheirRange) {
  struct Case {
    int32_t field;
    const char* range;
    int16_t dataType;
    int count;
    const char* first;
    const char* last;
    bool notice = false;
  };
  const Case cases[] = {
      {kPanel, "1990#1992", kAnnual, 3, "1990", "1992"},
      {5, "1990#1992", kAnnual, 3, "1990", "1992"},
      {kPanel, "1966#2#1967#1", kQuarterly, 4, "1966.2", "1967.1"},
      {7, "1966.2#1967.1", kQuarterly, 4, "1966.2", "1967.1"},
      {kPanel, "1995#11#1996#02", kMonthly, 4, "1995.11", "1996.02"},
      {kPanel, "1995# 1#1995# 3", kMonthly, 3, "1995.01", "1995.03"},
      // No axis's form: undated.
      {kPanel, "1966#7#1967#1", kUndated, 4000, "1", "4000", true},
      {kPanel, "de 1990 a 1992", kUndated, 4000, "1", "4000", true},
      {5, "1992#1990", kUndated, 4000, "1", "4000", true},
      {6, "", kUndated, 4000, "1", "4000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.range);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('c').text(8, "ANTIGUO");
    r.record('s', 'c').i32(16, c.field).text(20, c.range).i32(52, 1);
    r.record('s', 'e').i32(16, 0).text(20, "A");
    r.record('s', 'e').i32(16, 1).text(20, "B");
    // Values on the first two observations and the last, the second of B missing.
    const int last = c.count - 1;
    for (const int t : {0, 1, last}) {
      r.record('s', 'v').i32(16, 1).f64(24, 10.5 + t).i32(32, t).i32(36, 0);
      r.record('s', 'v').i32(16, t == 1 ? 0 : 1).f64(24, -2.0 * t).i32(32, t).i32(36, 1);
    }
    r.record('s', 'd').i32(16, last).text(20, "Ultimo");
    const std::string path = folder.file("viejo.dat");
    writeBytes(path, r.bytes());

    auto work = makeWork();
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
    if (c.notice) {
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text,
                std::string("Rango no válido, el trabajo se abre sin fechas: \"") + c.range + "\"");
      EXPECT_EQ(platform.messages[0].caption, "Aviso");
    } else {
      EXPECT_TRUE(platform.messages.empty());
    }
    const std::string saved = folder.file("VIEJO.TR2");
    ASSERT_EQ(writeWorkFile(*work, saved, kNoWindow), 1);
    auto again = makeWork();
    ASSERT_EQ(openWorkFile(*again, saved, kNoWindow), 1);
    for (const Workspace* w : {work.get(), again.get()}) {
      SCOPED_TRACE(w == work.get() ? "opened" : "saved and opened again");
      const SeriesStore& store = w->seriesStore;
      EXPECT_EQ(store.dataType, c.dataType);
      ASSERT_EQ(store.observationCount, c.count);
      const std::string first = trimmed(store.periodLabels[0]);
      EXPECT_EQ(first.substr(first.find_first_not_of(' ')), c.first);
      EXPECT_EQ(trimmed(store.periodLabels[last]), c.last);
      ASSERT_EQ(store.seriesCount, 2);
      EXPECT_EQ(trimmed(store.seriesNames[1]), "B");
      for (const int t : {0, 1, last}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(store.presence[t][0], 1);
        EXPECT_EQ(store.values[t][0], 10.5 + t);
        EXPECT_EQ(store.presence[t][1], t == 1 ? 0 : 1);
        if (t != 1) {
          EXPECT_EQ(store.values[t][1], -2.0 * t);
        }
      }
      EXPECT_EQ(trimmed(store.observationLabels[last]), "Ultimo");
      EXPECT_EQ(w->settings.observationLabelsFlag, 1);
    }
  }
}

// A present value or a label past the range's observations would stay in the stores
// unseen and be written by the next save as observations the range does not have: such a
// work opens undated, every value on its observation, with the notice naming the range.
// Missing values and blank labels there hold nothing, and s/c empties what came before it;
// a second s/c is still refused.
TEST(OlderWorkFile, DataPastTheRangeOpensUndated) {
  enum Outcome { kDated, kUndatedWithNotice, kRefused };
  struct Case {
    const char* name;
    int16_t dataType;
    const char* range;
    std::function<void(RecordBuilder&)> build;
    Outcome outcome;
  };
  const auto value = [](RecordBuilder& r, int t, int32_t flag) {
    r.record('s', 'v').i32(16, flag).f64(24, 5.0).i32(32, t).i32(36, 0);
  };
  const Case cases[] = {
      {"value on the last observation", kAnnual, "1990#1993",
       [&](RecordBuilder& r) { value(r, 3, 1); }, kDated},
      {"missing value past the range", kAnnual, "1990#1993",
       [&](RecordBuilder& r) { value(r, 4, 0); }, kDated},
      {"blank label past the range", kAnnual, "1990#1993",
       [](RecordBuilder& r) { r.record('s', 'd').i32(16, 9).text(20, "   "); }, kDated},
      {"value past the range, then a second s/c", kAnnual, "1990#1993",
       [&](RecordBuilder& r) {
         value(r, 4, 1);
         r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1993");
         r.record('s', 'e').i32(16, 0).text(20, "A");
       },
       kRefused},
      {"value past a quarterly range", kQuarterly, "1995#3#1996#2",
       [&](RecordBuilder& r) { value(r, 4, 1); }, kUndatedWithNotice},
      {"label past an annual range", kAnnual, "1990#1993",
       [](RecordBuilder& r) { r.record('s', 'd').i32(16, 4).text(20, "FUERA"); },
       kUndatedWithNotice},
      {"value past the range of the last s/c", kAnnual, "1990#1993",
       [&](RecordBuilder& r) {
         value(r, 3, 1);
         r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1991");
         value(r, 3, 1);
       },
       kRefused},
      {"undated, last slot", kUndated, "", [&](RecordBuilder& r) { value(r, 3999, 1); }, kDated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('s', 'c').i32(16, c.dataType).text(20, c.range);
    r.record('s', 'e').i32(16, 0).text(20, "A");
    c.build(r);
    const std::string path = folder.file("range.dat");
    writeBytes(path, r.bytes());
    auto work = makeWork();
    const int s = addSeries(*work, "KEEP");
    setValue(*work, 3, s, 42.0);
    EXPECT_EQ(Leefichatrabajo(*work, path, kNoWindow), c.outcome == kRefused ? 0 : 1);
    switch (c.outcome) {
      case kDated:
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_STREQ(work->seriesStore.seriesNames[0], "A           ");
        EXPECT_EQ(work->seriesStore.dataType, c.dataType);
        break;
      case kUndatedWithNotice:
        EXPECT_STREQ(work->seriesStore.seriesNames[0], "A           ");
        EXPECT_EQ(work->seriesStore.dataType, kUndated);
        EXPECT_EQ(work->seriesStore.observationCount, kMaxObservations);
        ASSERT_EQ(platform.messages.size(), 1u);
        // The range reads; the file holds 5 observations.
        EXPECT_EQ(platform.messages[0].text,
                  std::string("El rango no cubre las 5 observaciones del fichero, el trabajo se "
                              "abre sin fechas: \"") +
                      c.range + "\"");
        EXPECT_EQ(platform.messages[0].caption, "Aviso");
        break;
      case kRefused:
        EXPECT_EQ(trimmed(work->seriesStore.seriesNames[0]), "KEEP");
        EXPECT_EQ(work->seriesStore.values[3][0], 42.0);
        EXPECT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages.empty() ? "" : platform.messages[0].text, "Error de lectura");
        break;
    }
  }
}

// Only s/c empties the work and gives it a data type: without one, a file's records would
// mix into the work in memory (and an empty file would empty the scalars alone).
TEST(OlderWorkFile, AFileWithoutASettingsRecordIsRefused) {
  struct Case {
    const char* name;
    std::function<void(RecordBuilder&)> build;
  };
  const Case cases[] = {
      {"empty file", [](RecordBuilder&) {}},
      {"name and scalars only",
       [](RecordBuilder& r) {
         r.record('c').text(8, "MAL");
         r.record('e').text(8, "E").f64(24, 3.0);
       }},
      {"series without settings",
       [](RecordBuilder& r) {
         r.record('s', 'e').i32(16, 1).text(20, "B");
         r.record('s', 'v').i32(16, 1).f64(24, 9.0).i32(32, 0).i32(36, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    auto work = makeWork();
    work->seriesStore.dataType = kAnnual;
    setText(work->seriesStore.rangeText, kRangeTextSize, "1950#1960");
    const int s = addSeries(*work, "KEEP");
    setValue(*work, 3, s, 42.0);
    addScalar(*work, "SK", 1.0);
    RecordBuilder r(56);
    c.build(r);
    const std::string path = folder.file("nosettings.dat");
    writeBytes(path, r.bytes());
    EXPECT_EQ(Leefichatrabajo(*work, path, kNoWindow), 0);
    EXPECT_EQ(work->seriesStore.seriesCount, 1);
    EXPECT_EQ(work->seriesStore.presence[0][1], 0);
    EXPECT_EQ(work->scalarCount, 1);
    EXPECT_EQ(work->scalarTable.entries[0].value, 1.0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Error de lectura");
  }
}

// Programs of this format's time filled a file up to its last 128-byte block with Ctrl-Z or
// NUL bytes: the last piece, shorter than a record, is not read, whatever it holds, and a
// whole record of fill is one of a kind the reader skips.
TEST(OlderWorkFile, APieceShorterThanARecordAtTheEndIsNotRead) {
  for (const unsigned char fill : {0x1A, 0x00, 0x78}) {
    for (const int extraRecords : {0, 1}) {
      SCOPED_TRACE(std::to_string(fill) + (extraRecords != 0 ? ", one more record" : ""));
      HeadlessPlatform platform;
      TemporaryFolder folder;
      RecordBuilder r(56);
      r.record('c').text(8, "VIEJO");
      r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1993");
      r.record('s', 'e').i32(16, 0).text(20, "A");
      r.record('s', 'v').i32(16, 1).f64(24, 2.5).i32(32, 3).i32(36, 0);
      for (int k = 0; k < extraRecords; ++k) r.record('e').text(8, "K").f64(24, 9.0);
      std::vector<unsigned char> bytes = r.bytes();
      bytes.resize((bytes.size() / 128 + 1) * 128, fill);
      ASSERT_NE(bytes.size() % 56, 0u);
      const std::string path = folder.file("relleno.dat");
      writeBytes(path, bytes);
      auto work = makeWork();
      ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
      EXPECT_TRUE(platform.messages.empty());
      const SeriesStore& store = work->seriesStore;
      ASSERT_EQ(store.seriesCount, 1);
      EXPECT_EQ(store.values[3][0], 2.5);
      EXPECT_EQ(store.presence[3][0], 1);
      EXPECT_EQ(work->scalarCount, extraRecords);
    }
  }
}

// A work of this format opened as a panel would have no panel description, and so no
// observations to save: it opens as monthly, and a TR2 save keeps every value and label.
TEST(OlderWorkFile, APanelWorkSavesEveryValue) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  RecordBuilder r(56);
  r.record('c').text(8, "PANEL");
  r.record('s', 'c').i32(16, kPanel).text(20, "1995#11#1996#02").i32(52, 1);
  r.record('s', 'e').i32(16, 0).text(20, "A");
  r.record('s', 'e').i32(16, 1).text(20, "B");
  for (int t = 0; t < 4; ++t) {
    r.record('s', 'v').i32(16, 1).f64(24, 10.0 + t).i32(32, t).i32(36, 0);
    r.record('s', 'v').i32(16, t == 2 ? 0 : 1).f64(24, -1.0 * t).i32(32, t).i32(36, 1);
  }
  r.record('s', 'd').i32(16, 3).text(20, "Febrero");
  const std::string path = folder.file("panel.dat");
  writeBytes(path, r.bytes());
  auto work = makeWork();
  work->panelStructure.count = 0;
  ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
  EXPECT_EQ(work->seriesStore.dataType, kMonthly);

  const std::string saved = folder.file("PANEL.TR2");
  ASSERT_EQ(writeWorkFile(*work, saved, kNoWindow), 1);
  auto again = makeWork();
  ASSERT_EQ(openWorkFile(*again, saved, kNoWindow), 1);
  const SeriesStore& store = again->seriesStore;
  EXPECT_EQ(store.dataType, kMonthly);
  ASSERT_EQ(store.observationCount, 4);
  EXPECT_EQ(trimmed(store.periodLabels[0]), "1995.11");
  EXPECT_EQ(trimmed(store.periodLabels[3]), "1996.02");
  ASSERT_EQ(store.seriesCount, 2);
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(store.values[t][0], 10.0 + t);
    EXPECT_EQ(store.presence[t][0], 1);
    EXPECT_EQ(store.presence[t][1], t == 2 ? 0 : 1);
    if (t != 2) {
      EXPECT_EQ(store.values[t][1], -1.0 * t);
    }
  }
  EXPECT_EQ(trimmed(store.observationLabels[3]), "Febrero");
}

// A text field filled with blanks past its length, as some writers filled a field to its
// end, is its text; any other character there is refused.
TEST(OlderWorkFile, TextsFilledPastTheirLengthAreTheirText) {
  const std::string blanks(20, ' ');
  struct Case {
    const char* name;
    std::string label;
    std::string scalar;
    bool read;
  };
  const Case cases[] = {
      {"filled with blanks", "Enero" + blanks, "K" + blanks.substr(0, 14), true},
      {"filled to the end of the record", "Enero" + std::string(30, ' '), "K", true},
      {"a label of 13 characters", "ABCDEFGHIJKLM", "K", false},
      {"a name that goes on after its blanks", "Enero", "K            X", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('c').text(8, "VIEJO" + blanks);
    r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1993" + blanks);
    r.record('s', 'e').i32(16, 0).text(20, "A" + blanks);
    r.record('s', 'd').i32(16, 1).text(20, c.label);
    r.record('e').text(8, c.scalar).f64(24, 1.5);
    const std::string path = folder.file("texto.dat");
    writeBytes(path, r.bytes());
    auto work = makeWork();
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), c.read ? 1 : 0);
    if (!c.read) continue;
    const SeriesStore& store = work->seriesStore;
    EXPECT_STREQ(store.workName, "VIEJO    ");
    EXPECT_EQ(trimmed(store.rangeText), "1990#1993");
    EXPECT_EQ(store.observationCount, 4);
    EXPECT_STREQ(store.seriesNames[0], "A           ");
    EXPECT_STREQ(store.observationLabels[1], "Enero       ");
    EXPECT_STREQ(work->scalarTable.entries[0].name, "K           ");
  }
}

// Every data type with every form of range: the work opens on the axis its type reads in the
// range (a blank range on the default start of 1998), or undated with every value and a notice
// that names the range its type cannot read; a TR2 save and an open give the same observations
// on the same periods, with the same values, flags and labels.
TEST(OlderWorkFile, EveryRangeOpensAndSavesAsItWasOpened) {
  struct Axis {
    int16_t dataType;
    int count;
    const char* first;
    const char* last;
  };
  struct Range {
    const char* name;
    const char* text;
    Axis reading;  // the axis of the type whose form the range has; undated for none
    bool blank;
  };
  const Axis kNone{kUndated, kMaxObservations, "1", "4000"};
  const Range ranges[] = {
      {"years", "1990#1995", {kAnnual, 6, "1990", "1995"}, false},
      {"quarters", "1990#2#1991#3", {kQuarterly, 6, "1990.2", "1991.3"}, false},
      {"quarters as the editor writes them", "1990.2#1991.3", {kQuarterly, 6, "1990.2", "1991.3"},
       false},
      {"months", "1995#11#1996#02", {kMonthly, 4, "1995.11", "1996.02"}, false},
      {"blank", "", kNone, true},
      {"blanks", "     ", kNone, true},
      {"years backwards", "1995#1990", kNone, false},
      {"quarters backwards", "1991#3#1990#2", kNone, false},
      {"months backwards", "1996#02#1995#11", kNone, false},
      {"garbage", "de 1990 a 1995", kNone, false},
      {"quarter 5", "1990#5#1991#2", kNone, false},
      {"month 13", "1995#13#1996#02", kNone, false},
  };
  // A blank range of a known type starts in 1998 and runs for 4000 observations.
  const Axis blankReading[] = {kNone,
                               {kAnnual, 4000, "1998", "5997"},
                               {kQuarterly, 4000, "1998.1", "2997.4"},
                               {kMonthly, 4000, "1998.01", "2331.04"}};
  // One file of the type and range; a failed assertion ends that case only.
  const auto openSaveAndOpen = [&](int type, const Range& range) {
    Axis expected = kNone;
    bool notice = false;
    if (type >= kAnnual && type <= kMonthly) {
      if (range.blank) expected = blankReading[type];
      else if (range.reading.dataType == type) expected = range.reading;
      else notice = true;
    } else if (type >= kPanel && !range.blank) {
      expected = range.reading;
      notice = expected.dataType == kUndated;
    }

    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('c').text(8, "VIEJO");
    r.record('s', 'c').i32(16, type).text(20, range.text).i32(52, 1);
    r.record('s', 'e').i32(16, 0).text(20, "A");
    r.record('s', 'e').i32(16, 1).text(20, "B");
    // Values on the first two observations and the last, the second of B missing.
    const int last = expected.count - 1;
    for (const int t : {0, 1, last}) {
      r.record('s', 'v').i32(16, 1).f64(24, 10.5 + t).i32(32, t).i32(36, 0);
      r.record('s', 'v').i32(16, t == 1 ? 0 : 1).f64(24, -2.0 * t).i32(32, t).i32(36, 1);
    }
    r.record('s', 'd').i32(16, 0).text(20, "Primero");
    r.record('s', 'd').i32(16, last).text(20, "Ultimo");
    const std::string path = folder.file("viejo.dat");
    writeBytes(path, r.bytes());

    auto work = makeWork();
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
    if (notice) {
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text,
                std::string("Rango no válido, el trabajo se abre sin fechas: \"") + range.text +
                    "\"");
      EXPECT_EQ(platform.messages[0].caption, "Aviso");
    } else {
      EXPECT_TRUE(platform.messages.empty());
    }
    const SeriesStore& opened = work->seriesStore;
    EXPECT_EQ(opened.dataType, expected.dataType);
    ASSERT_EQ(opened.observationCount, expected.count);
    const std::string first = trimmed(opened.periodLabels[0]);
    EXPECT_EQ(first.substr(first.find_first_not_of(' ')), expected.first);
    EXPECT_EQ(trimmed(opened.periodLabels[last]), expected.last);
    for (const int t : {0, 1, last}) {
      EXPECT_EQ(opened.values[t][0], 10.5 + t) << t;
      EXPECT_EQ(opened.presence[t][1], t == 1 ? 0 : 1) << t;
    }

    const std::string saved = folder.file("VIEJO.TR2");
    ASSERT_EQ(writeWorkFile(*work, saved, kNoWindow), 1);
    auto again = makeWork();
    ASSERT_EQ(openWorkFile(*again, saved, kNoWindow), 1);
    const SeriesStore& reopened = again->seriesStore;
    EXPECT_EQ(reopened.dataType, opened.dataType);
    ASSERT_EQ(reopened.observationCount, opened.observationCount);
    if (opened.dataType != kUndated) {
      EXPECT_EQ(trimmed(reopened.rangeText), trimmed(opened.rangeText));
    }
    ASSERT_EQ(reopened.seriesCount, 2);
    for (int t = 0; t < opened.observationCount; ++t) {
      ASSERT_STREQ(reopened.periodLabels[t], opened.periodLabels[t]) << t;
      ASSERT_STREQ(reopened.observationLabels[t], opened.observationLabels[t]) << t;
      for (int j = 0; j < 2; ++j) {
        ASSERT_EQ(reopened.presence[t][j], opened.presence[t][j]) << t << " " << j;
        ASSERT_EQ(reopened.values[t][j], opened.values[t][j]) << t << " " << j;
      }
    }
    EXPECT_EQ(trimmed(reopened.observationLabels[last]), "Ultimo");
  };
  for (int type = 0; type <= 9; ++type) {
    for (const Range& range : ranges) {
      SCOPED_TRACE(std::to_string(type) + ", " + range.name);
      openSaveAndOpen(type, range);
    }
  }
}

// The numbers of a range are read from their positions, blanks on either side of each
// ignored and a blank or 0 taking the reader's default (start 1998, end the cut at 4000
// observations, first and last sub-period), as older versions read them. Only a range that
// reading cannot place, or one shorter than the file's observations, opens undated, with every
// value and the notice naming the range; none of them is a read error. Each work saves and
// reopens on the same periods with the same values, except a one-period range, which reopens
// widened to two periods with its values on their periods.
TEST(OlderWorkFile, RangesAreReadNumberByNumberFromTheirPositions) {
  struct Case {
    const char* name;
    int16_t fileType;
    std::string range;
    int16_t dataType;
    int count;
    const char* first;
    const char* last;
    bool notice;
    int beyond = -1;  // an observation past the range holding a present value; -1 for none
    int reopenedCount = 0;  // 0: as opened
  };
  const char* const kFirstUndated = "1";
  const char* const kLastUndated = "4000";
  const Case cases[] = {
      // Left-aligned numbers and zeros.
      {"month left-aligned", kMonthly, "1995#1 #1995#12", kMonthly, 12, "1995.01", "1995.12",
       false},
      {"end month left-aligned", kMonthly, "1995#01#1995#3 ", kMonthly, 3, "1995.01", "1995.03",
       false},
      {"months left-aligned", kMonthly, "1995#2 #1996#3 ", kMonthly, 14, "1995.02", "1996.03",
       false},
      {"months right-aligned", kMonthly, "1995# 1#1995# 3", kMonthly, 3, "1995.01", "1995.03",
       false},
      {"end year 0 left-aligned", kAnnual, "1990#0   ", kAnnual, 4000, "1990", "5989", false},
      {"end year 0", kAnnual, "1990#0", kAnnual, 4000, "1990", "5989", false},
      {"end year 0 right-aligned", kAnnual, "1990#   0", kAnnual, 4000, "1990", "5989", false},
      {"end 0 of quarters", kQuarterly, "1990#1#0", kQuarterly, 4000, "1990.1", "2989.4", false},
      {"quarters 0", kQuarterly, "1990#0#1991#0", kQuarterly, 8, "1990.1", "1991.4", false},
      {"start year 0 left-aligned", kAnnual, "0   #1999", kAnnual, 2, "1998", "1999", false},
      {"start year blank", kAnnual, "    #1999", kAnnual, 2, "1998", "1999", false},
      {"panel months left-aligned", kPanel, "1995#1 #1995#12", kMonthly, 12, "1995.01",
       "1995.12", false},
      {"panel quarter and blank end", kPanel, "1990#1", kQuarterly, 4000, "1990.1", "2989.4",
       false},
      // A one-period range keeps its one observation; the work-file library widens it.
      {"one year", kAnnual, "1990#1990", kAnnual, 1, "1990", "1990", false, -1, 2},
      // What the reading cannot place.
      {"tabs around the separator", kAnnual, "1990\t#\t1992", kUndated, 4000, kFirstUndated,
       kLastUndated, true},
      {"control character in a year", kAnnual, "19\x01" "90#1992", kUndated, 4000, kFirstUndated,
       kLastUndated, true},
      {"control character as separator", kAnnual, "1990\x01" "1992", kUndated, 4000,
       kFirstUndated, kLastUndated, true},
      {"control character after the range", kMonthly, "1995#01#1995#03\x7f", kUndated, 4000,
       kFirstUndated, kLastUndated, true},
      {"panel with tabs", kPanel, "1990\t#\t1992", kUndated, 4000, kFirstUndated, kLastUndated,
       true},
      {"letter in a year", kAnnual, "1990#19x5", kUndated, 4000, kFirstUndated, kLastUndated,
       true},
      {"letter for a digit of a month", kMonthly, "1995#O1#1995#12", kUndated, 4000,
       kFirstUndated, kLastUndated, true},
      {"blank inside a year", kAnnual, "1990#19 5", kUndated, 4000, kFirstUndated, kLastUndated,
       true},
      {"quarters under an annual type", kAnnual, "1990#2#1991#3", kUndated, 4000, kFirstUndated,
       kLastUndated, true},
      {"months under a quarterly type", kQuarterly, "1995#01#1995#12", kUndated, 4000,
       kFirstUndated, kLastUndated, true},
      {"quarter 5", kQuarterly, "1990#5#1991#2", kUndated, 4000, kFirstUndated, kLastUndated,
       true},
      {"month 13 left-aligned", kMonthly, "1995#13#1996#2 ", kUndated, 4000, kFirstUndated,
       kLastUndated, true},
      {"years backwards", kAnnual, "1995#1990", kUndated, 4000, kFirstUndated, kLastUndated,
       true},
      {"a short end year reads backwards", kAnnual, "1990#95  ", kUndated, 4000, kFirstUndated,
       kLastUndated, true},
      {"quarters backwards", kQuarterly, "1995#3#1995#2", kUndated, 4000, kFirstUndated,
       kLastUndated, true},
      {"shorter than the observations", kAnnual, "1990#1993", kUndated, 4000, kFirstUndated,
       kLastUndated, true, 4},
      {"months shorter than the observations", kMonthly, "1995#1 #1995#3 ", kUndated, 4000,
       kFirstUndated, kLastUndated, true, 3},
  };
  // One file of the case; a failed assertion ends that case only.
  const auto openSaveAndOpen = [](const Case& c) {
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('c').text(8, "VIEJO");
    r.record('s', 'c').i32(16, c.fileType).text(20, c.range).i32(52, 1);
    r.record('s', 'e').i32(16, 0).text(20, "A");
    r.record('s', 'e').i32(16, 1).text(20, "B");
    // Values on the first two observations, the last and the one past the range; the second
    // of B missing.
    const int last = c.count - 1;
    std::vector<int> held{0, last};
    if (c.count > 1) held.push_back(1);
    if (c.beyond >= 0) held.push_back(c.beyond);
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (const int t : held) {
      r.record('s', 'v').i32(16, 1).f64(24, 10.5 + t).i32(32, t).i32(36, 0);
      r.record('s', 'v').i32(16, t == 1 ? 0 : 1).f64(24, -2.0 * t).i32(32, t).i32(36, 1);
    }
    r.record('s', 'd').i32(16, last).text(20, "Ultimo");
    const std::string path = folder.file("viejo.dat");
    writeBytes(path, r.bytes());

    auto work = makeWork();
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
    if (c.notice) {
      ASSERT_EQ(platform.messages.size(), 1u);
      // A control character of the range shows as its escape.
      std::string shown = c.range.substr(0, c.range.find_last_not_of(' ') + 1);
      for (const auto& [raw, escape] : {std::pair<std::string, std::string>{"\t", "\\t"},
                                        {"\x01", "\\x01"}, {"\x7f", "\\x7f"}}) {
        for (std::size_t at; (at = shown.find(raw)) != std::string::npos;)
          shown.replace(at, raw.size(), escape);
      }
      EXPECT_EQ(platform.messages[0].text,
                // The file's last value is on its last observation, the opened work's last.
                c.beyond >= 0 ? "El rango no cubre las " + std::to_string(c.count) +
                                    " observaciones del fichero, el trabajo se abre sin "
                                    "fechas: \"" + shown + "\""
                              : "Rango no válido, el trabajo se abre sin fechas: \"" + shown +
                                    "\"");
      EXPECT_EQ(platform.messages[0].caption, "Aviso");
    } else {
      EXPECT_TRUE(platform.messages.empty());
    }
    const SeriesStore& opened = work->seriesStore;
    EXPECT_EQ(opened.dataType, c.dataType);
    ASSERT_EQ(opened.observationCount, c.count);
    const std::string first = trimmed(opened.periodLabels[0]);
    EXPECT_EQ(first.substr(first.find_first_not_of(' ')), c.first);
    EXPECT_EQ(trimmed(opened.periodLabels[last]), c.last);
    ASSERT_EQ(opened.seriesCount, 2);
    for (const int t : held) {
      SCOPED_TRACE(t);
      EXPECT_EQ(opened.presence[t][0], 1);
      EXPECT_EQ(opened.values[t][0], 10.5 + t);
      EXPECT_EQ(opened.presence[t][1], t == 1 ? 0 : 1);
      if (t != 1) {
        EXPECT_EQ(opened.values[t][1], -2.0 * t);
      }
    }
    EXPECT_EQ(trimmed(opened.observationLabels[last]), "Ultimo");

    const std::string saved = folder.file("VIEJO.TR2");
    ASSERT_EQ(writeWorkFile(*work, saved, kNoWindow), 1);
    auto again = makeWork();
    ASSERT_EQ(openWorkFile(*again, saved, kNoWindow), 1);
    const SeriesStore& reopened = again->seriesStore;
    EXPECT_EQ(reopened.dataType, opened.dataType);
    EXPECT_EQ(reopened.observationCount, c.reopenedCount != 0 ? c.reopenedCount : c.count);
    ASSERT_EQ(reopened.seriesCount, 2);
    for (int t = 0; t < opened.observationCount; ++t) {
      ASSERT_STREQ(reopened.periodLabels[t], opened.periodLabels[t]) << t;
      ASSERT_STREQ(reopened.observationLabels[t], opened.observationLabels[t]) << t;
      for (int j = 0; j < 2; ++j) {
        ASSERT_EQ(reopened.presence[t][j], opened.presence[t][j]) << t << " " << j;
        ASSERT_EQ(reopened.values[t][j], opened.values[t][j]) << t << " " << j;
      }
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openSaveAndOpen(c);
  }
}

// The notice of a work opened undated says why: a range its type reads that does not reach the
// file's last observation is named with the count of the file's observations; a range no axis
// reads is "no válido". A control character of the range shows as its escape, never acting
// in the notice's text or showing as nothing.
TEST(OlderWorkFile, TheUndatedNoticeSaysWhyAndShowsControlCharacters) {
  struct Case {
    const char* name;
    int16_t dataType;
    std::string range;
    int observations;  // values on observations 0 to this - 1
    std::string notice;
  };
  const std::string kUndatedSuffix = ", el trabajo se abre sin fechas: \"";
  const Case cases[] = {
      {"three years for twelve observations", kAnnual, "1990#1992", 12,
       "El rango no cubre las 12 observaciones del fichero" + kUndatedSuffix + "1990#1992\""},
      {"two quarters for five observations", kQuarterly, "1995#1#1995#2", 5,
       "El rango no cubre las 5 observaciones del fichero" + kUndatedSuffix + "1995#1#1995#2\""},
      {"a tab", kAnnual, "1990\t#1992", 3,
       "Rango no válido" + kUndatedSuffix + "1990\\t#1992\""},
      {"a control character", kAnnual, "19\x01" "90#1992", 3,
       "Rango no válido" + kUndatedSuffix + "19\\x0190#1992\""},
      {"a line break and a carriage return", kMonthly, "1995#01\n#1995#03\r", 3,
       "Rango no válido" + kUndatedSuffix + "1995#01\\n#1995#03\\r\""},
      {"a byte the 8-bit set leaves unassigned", kAnnual, "1990#1992\x81", 3,
       "Rango no válido" + kUndatedSuffix + "1990#1992\\x81\""},
      {"an accented letter stays", kAnnual, "de 1990 a 1992 a\xf1os", 3,
       "Rango no válido" + kUndatedSuffix + "de 1990 a 1992 años\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    TemporaryFolder folder;
    RecordBuilder r(56);
    r.record('s', 'c').i32(16, c.dataType).text(20, c.range);
    r.record('s', 'e').i32(16, 0).text(20, "A");
    for (int t = 0; t < c.observations; ++t) {
      r.record('s', 'v').i32(16, 1).f64(24, 1.0 + t).i32(32, t).i32(36, 0);
    }
    const std::string path = folder.file("viejo.dat");
    writeBytes(path, r.bytes());
    auto work = makeWork();
    ASSERT_EQ(Leefichatrabajo(*work, path, kNoWindow), 1);
    EXPECT_EQ(work->seriesStore.dataType, kUndated);
    EXPECT_EQ(work->seriesStore.values[c.observations - 1][0], 1.0 * c.observations);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.notice);
    EXPECT_EQ(platform.messages[0].caption, "Aviso");
  }
}

// Two series codes are one code by one comparison, the save's (without the blanks around them,
// a to z as upper case): a work the save refuses for it is refused at opening, by the TR2
// reader and the older reader alike, naming the code as the save names it, the work in memory
// unchanged; codes the comparison tells apart open.
TEST(SeriesCodes, TheSaveAndBothReadersFindTheSameCodesEqual) {
  struct Case {
    const char* first;
    const char* second;
    const char* named;  // the code named as held twice; nullptr when the codes differ
  };
  const Case cases[] = {
      {"GDP", " GDP", "GDP"},  {" GDP", "GDP", "GDP"}, {"PIB", "PIB", "PIB"},
      {"  X", " X", "X"},      {"gdp", " GDP", "GDP"}, {"X1", "x1 ", "X1"},
      {"GDP", "GDPX", nullptr}, {"G DP", "GDP", nullptr}, {" GDP", "GD P", nullptr},
  };
  const auto padded = [](const char* name) {
    std::string field(name);
    field.resize(kNameLength, ' ');
    return field;
  };
  const auto storedForm = [&](const char* name) {
    std::string field = padded(name);
    return std::none_of(field.begin(), field.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.first + "\" and \"" + c.second + "\"");
    const std::string refusal = c.named == nullptr ? "" : std::string("Dos series con el mismo código: ") + c.named;
    HeadlessPlatform platform;
    TemporaryFolder folder;

    // The save.
    auto saved = makeWork();
    saved->seriesStore.dataType = kAnnual;
    setText(saved->seriesStore.rangeText, kRangeTextSize, "1990#1995");
    varini3(*saved, kNoWindow);
    setValue(*saved, 0, addSeries(*saved, c.first), 1.0);
    setValue(*saved, 0, addSeries(*saved, c.second), 2.0);
    EXPECT_EQ(refuseRepeatedSeries(*saved, kNoWindow), c.named != nullptr);
    EXPECT_EQ(platform.messages.empty() ? "" : platform.messages[0].text, refusal);
    platform.messages.clear();

    // Each reader, opening over a work of its own.
    const auto opens = [&](const std::function<int(Workspace&)>& open) {
      auto work = makeWork();
      setValue(*work, 3, addSeries(*work, "KEEP"), 42.0);
      std::strcpy(work->seriesStore.workName, "MIO");
      platform.messages.clear();
      const int read = open(*work);
      EXPECT_EQ(read, c.named == nullptr ? 1 : 0);
      if (c.named != nullptr) {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, refusal);
        EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
        EXPECT_EQ(work->seriesStore.seriesCount, 1);
        EXPECT_STREQ(work->seriesStore.seriesNames[0], "KEEP        ");
        EXPECT_EQ(work->seriesStore.values[3][0], 42.0);
        EXPECT_STREQ(work->seriesStore.workName, "MIO");
      } else {
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(work->seriesStore.seriesCount, 2);
      }
    };

    // A TR2 file holds names in their stored form only (upper case, filled to 12): one
    // written with two other names, those put in their place.
    if (storedForm(c.first) && storedForm(c.second)) {
      SCOPED_TRACE("TR2");
      auto written = makeWork();
      written->seriesStore.dataType = kAnnual;
      setText(written->seriesStore.rangeText, kRangeTextSize, "1990#1995");
      varini3(*written, kNoWindow);
      setValue(*written, 0, addSeries(*written, "UNO"), 1.0);
      setValue(*written, 0, addSeries(*written, "DOS"), 2.0);
      const std::string path = folder.file("DOBLE.TR2");
      ASSERT_EQ(writeWorkFile(*written, path, kNoWindow), 1);
      std::vector<unsigned char> bytes = testing::fileBytes(path);
      std::vector<std::string> names{padded(c.first), padded(c.second)};
      std::size_t named = 0;
      for (std::size_t at = 0; at + 40 <= bytes.size(); at += 40) {
        if (bytes[at] != 's' || bytes[at + 8] != 'e') continue;
        ASSERT_LT(named, names.size());
        std::copy(names[named].begin(), names[named].end(), bytes.begin() + at + 16);
        ++named;
      }
      ASSERT_EQ(named, 2u);
      testing::writeBytes(path, bytes);
      opens([&](Workspace& work) { return readWorkFile(work, path, kNoWindow); });
    }
    {
      SCOPED_TRACE("older");
      RecordBuilder r(56);
      r.record('c').text(8, "VIEJO");
      r.record('s', 'c').i32(16, kAnnual).text(20, "1990#1995");
      r.record('s', 'e').i32(16, 0).text(20, c.first);
      r.record('s', 'e').i32(16, 1).text(20, c.second);
      r.record('s', 'v').i32(16, 1).f64(24, 1.0).i32(32, 0).i32(36, 0);
      r.record('s', 'v').i32(16, 1).f64(24, 2.0).i32(32, 0).i32(36, 1);
      const std::string path = folder.file("viejo.dat");
      writeBytes(path, r.bytes());
      opens([&](Workspace& work) { return Leefichatrabajo(work, path, kNoWindow); });
    }
  }
}

}  // namespace
}  // namespace tarsil
