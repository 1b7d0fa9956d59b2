// Writing and reading TR2 work files: the exact bytes, round trips of every store, and
// the reader's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

using testing::addMatrix;
using testing::addScalar;
using testing::addSeries;
using testing::fileBytes;
using testing::hexFixture;
using testing::makeWork;
using testing::RecordBuilder;
using testing::setText;
using testing::setValue;
using testing::TemporaryFolder;
using testing::writeBytes;

// An empty work of the data type and range, labelled by the library itself.
std::unique_ptr<Workspace> newWork(int16_t dataType, const char* range) {
  // The data type and range are set before varini3 runs, so the call sees them; the tests below
  // rely on the observation count and labels the work holds after it.
  auto work = makeWork();
  work->seriesStore.dataType = dataType;
  setText(work->seriesStore.rangeText, kRangeTextSize, range);
  varini3(*work, kNoWindow);
  return work;
}

// Wraps a fixed char field in a std::string so that substr and comparisons can be applied to it,
// as the check on the last undated label does.
std::string text(const char* field) { return field; }

// One undated series with two present values, saved with the labels flag on, must give a file
// identical to the fixture: 640 bytes, the sixteen 40-byte records named in the test.
TEST(WorkFileFormat, WritesTheSixteenRecordExampleByteForByte) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kUndated, "");
  work->settings.observationLabelsFlag = 1;
  // addSeries returns the series' column index, which setValue then takes as its second
  // coordinate.
  int x = addSeries(*work, "X");
  setValue(*work, 0, x, 1.5);
  setValue(*work, 1, x, -2.0);

  // The file is named GOLD.TR2, and the work name checked below is GOLD: the write takes the
  // work's name from the file's base name.
  std::string path = folder.file("GOLD.TR2");
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  std::vector<unsigned char> expected =
      hexFixture("tests/fixtures/workfiles/undated_two_observations.hex");
  // Checked on its own first so that a damaged fixture fails here, not as a long byte diff: 16
  // records of 40 bytes are 640.
  ASSERT_EQ(expected.size(), 640u);
  EXPECT_EQ(fileBytes(path), expected);
  EXPECT_STREQ(work->seriesStore.workName, "GOLD");
  // A successful write reports nothing through the platform.
  EXPECT_TRUE(platform.messages.empty());
}

// Reads the golden bytes into a work that starts annual and holds a scalar, so every check below
// shows the read replacing what was there rather than merging with it.
TEST(WorkFileFormat, ReadsTheSixteenRecordExample) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::string path = folder.file("example.tr2");
  writeBytes(path, hexFixture("tests/fixtures/workfiles/undated_two_observations.hex"));
  auto work = newWork(kAnnual, "1990#1995");
  // The scalar OLD is not in the file; the scalar count of 0 below shows that opening drops it.
  addScalar(*work, "OLD", 1.0);

  ASSERT_EQ(openWorkFile(*work, path, kNoWindow), 1);
  const SeriesStore& store = work->seriesStore;
  EXPECT_STREQ(store.workName, "GOLD");
  EXPECT_EQ(store.dataType, kUndated);
  EXPECT_EQ(work->settings.observationLabelsFlag, 1);
  EXPECT_EQ(work->scalarCount, 0);
  ASSERT_EQ(store.seriesCount, 1);
  // Names are held blank-filled to 12 characters, so the one-letter name X reads back with 11
  // blanks.
  EXPECT_STREQ(store.seriesNames[0], "X           ");
  EXPECT_EQ(store.values[0][0], 1.5);
  EXPECT_EQ(store.values[1][0], -2.0);
  // Observation 2 is not in the file; its presence flag reads as 0, like every row past the
  // written ones.
  EXPECT_EQ(store.presence[2][0], 0);
  EXPECT_EQ(store.firstObservation[0], 0);
  EXPECT_EQ(store.lastObservation[0], 1);
  // An undated work always has 4000 observations, whatever the file wrote: its range text becomes
  // "   1#4000" and its last label begins "4000".
  EXPECT_EQ(store.observationCount, 4000);
  EXPECT_STREQ(store.rangeText, "   1#4000");
  EXPECT_EQ(text(store.periodLabels[3999]).substr(0, 4), "4000");
}

// Fills every store to capacity with values that differ from cell to cell.
void fillToCapacity(Workspace& work) {
  // Fills each store up to its capacity constant, so a round trip must carry the largest file the
  // writer can produce.
  SeriesStore& store = work.seriesStore;
  for (int j = 0; j < kMaxSeries; ++j) {
    char name[16];
    std::snprintf(name, sizeof name, "S%d", j);
    addSeries(work, name);
    for (int t = 0; t < kMaxObservations; ++t) {
      // Marks about one cell in seven missing, shifted by the series index so that different
      // series miss different rows: series 0 misses t = 3, 10, 17 and series 1 misses t = 2, 9,
      // 16.
      if ((t + j) % 7 == 3) {
        store.presence[t][j] = 0;  // missing, its stored value kept
        // The stored value under a missing flag need not survive; expectSameStores compares values
        // only where presence is set.
        store.values[t][j] = -1.0 * t;
      } else {
        // t * 1000 + j + 1 / (j + 3) gives fractions with no short binary form, such as
        // 2000.333... for t = 2 and j = 0, so any loss of precision in the file shows up as a
        // mismatch.
        setValue(work, t, j, t * 1000.0 + j + 1.0 / (j + 3));
      }
    }
  }
  // Labels only every 13th observation, which leaves blank labels in between for the writer to
  // handle.
  for (int t = 0; t < kMaxObservations; t += 13) {
    // "L%-11d" left-justifies the number into 12 characters: t = 26 gives "L26" followed by nine
    // blanks.
    std::snprintf(store.observationLabels[t], kObservationLabelSize, "L%-11d", t);
  }
  for (int k = 0; k < kMaxMatrices; ++k) {
    // Matrix k has 200 - k rows and 200 columns, so no two matrices have the same size and the
    // largest is 200 by 200.
    int rows = 200 - k;
    int cols = 200;
    char name[16];
    std::snprintf(name, sizeof name, "M%d", k);
    int m = addMatrix(work, name, rows, cols);
    // Element i of matrix k holds i * 0.5 - k; for example, k = 1 and i = 3 give 0.5.
    for (int i = 0; i < rows * cols; ++i) work.matrixTable.entries[m].values[i] = i * 0.5 - k;
  }
  for (int k = 0; k < kMaxScalars; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "E%d", k);
    // k / 3.0 gives values such as 0.333..., whose every bit the round trip must keep.
    addScalar(work, name, k / 3.0);
  }
  EquationList& list = work.equationList;
  for (int k = 0; k < kMaxEquations; ++k) {
    // "EQ%-10d" fills the 12-character code: k = 5 gives "EQ5" followed by nine blanks.
    std::snprintf(list.codes[k], kNameFieldSize, "EQ%-10d", k);  // kept blank-filled
    std::string equation = std::string("MC Y C X").append(std::to_string(k));
    // Padding with a letter rather than blanks makes the 99 characters all significant, so the
    // writer's blank-filling of short texts cannot hide a lost character.
    equation.resize(99, static_cast<char>('A' + k % 26));  // 99 characters, no blanks
    std::strcpy(list.texts[k], equation.c_str());
  }
  // The count is set after the loop; codes and texts beyond the count would not be saved.
  list.count = kMaxEquations;
}

// Checks that b, read back from a's file, carries a's stores; the span of each series in b is
// compared with one recomputed from a's presence flags, because the reader derives spans itself.
void expectSameStores(const Workspace& a, const Workspace& b) {
  const SeriesStore& s = a.seriesStore;
  const SeriesStore& r = b.seriesStore;
  EXPECT_STREQ(s.workName, r.workName);
  EXPECT_EQ(s.dataType, r.dataType);
  EXPECT_STREQ(s.rangeText, r.rangeText);
  EXPECT_EQ(s.observationCount, r.observationCount);
  ASSERT_EQ(s.seriesCount, r.seriesCount);
  EXPECT_EQ(a.settings.observationLabelsFlag, b.settings.observationLabelsFlag);
  int mismatches = 0;
  for (int j = 0; j < s.seriesCount; ++j) {
    EXPECT_STREQ(s.seriesNames[j], r.seriesNames[j]);
    // The reader sets each series' span from its present values.
    int first = -1;
    // Starting last at 0 gives a series with no present value the span 0 to 0, the same span the
    // trailing-missing test expects from the reader.
    int last = 0;
    for (int t = 0; t < kMaxObservations; ++t) {
      if (s.presence[t][j] == 0) continue;
      if (first < 0) first = t;
      last = t;
    }
    // first stays -1 when nothing is present, which the reader reports as observation 0.
    EXPECT_EQ(r.firstObservation[j], first < 0 ? 0 : first) << j;
    EXPECT_EQ(r.lastObservation[j], last) << j;
    for (int t = 0; t < kMaxObservations; ++t) {
      if (s.presence[t][j] != r.presence[t][j]) ++mismatches;
      // Values under a missing flag are not compared; only the flags themselves must match.
      if (s.presence[t][j] != 0 && s.values[t][j] != r.values[t][j]) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Stops at the first differing row, so a shifted label table fails once rather than 4000 times.
  for (int t = 0; t < kMaxObservations; ++t) {
    if (std::strcmp(s.periodLabels[t], r.periodLabels[t]) != 0 ||
        std::strcmp(s.observationLabels[t], r.observationLabels[t]) != 0) {
      ADD_FAILURE() << "labels differ at " << t << ": '" << s.periodLabels[t] << "' '"
                    << r.periodLabels[t] << "' '" << s.observationLabels[t] << "' '"
                    << r.observationLabels[t] << "'";
      break;
    }
  }
  ASSERT_EQ(a.matrixTable.count, b.matrixTable.count);
  for (int k = 0; k < a.matrixTable.count; ++k) {
    const MatrixEntry& m = a.matrixTable.entries[k];
    const MatrixEntry& n = b.matrixTable.entries[k];
    EXPECT_STREQ(m.name, n.name);
    ASSERT_EQ(m.rows, n.rows);
    ASSERT_EQ(m.cols, n.cols);
    // memcmp compares the stored bytes of all rows * cols doubles, a stricter test than comparing
    // the values with ==.
    EXPECT_EQ(std::memcmp(m.values, n.values, sizeof(double) * m.rows * m.cols), 0) << k;
    // Every matrix the reader loads must sit in an allocated block.
    EXPECT_EQ(b.matrixBlockStates[k], kBlockAllocated);
  }
  ASSERT_EQ(a.scalarCount, b.scalarCount);
  for (int k = 0; k < a.scalarCount; ++k) {
    EXPECT_STREQ(a.scalarTable.entries[k].name, b.scalarTable.entries[k].name);
    EXPECT_EQ(a.scalarTable.entries[k].value, b.scalarTable.entries[k].value);
  }
  ASSERT_EQ(a.equationList.count, b.equationList.count);
  for (int k = 0; k < a.equationList.count; ++k) {
    EXPECT_STREQ(a.equationList.codes[k], b.equationList.codes[k]);
    EXPECT_STREQ(a.equationList.texts[k], b.equationList.texts[k]);
  }
}

// The range 1000.1#1999.4 spans 1000 years of 4 quarters, 4000 observations, so every row
// fillToCapacity touches lies inside the range and is written.
TEST(WorkFileFormat, FullCapacityWorkRoundTrips) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kQuarterly, "1000.1#1999.4");
  work->settings.observationLabelsFlag = 1;
  fillToCapacity(*work);
  std::string path = folder.file("FULL.TR2");
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);

  // The read-back work starts undated, so the quarterly type, range and labels can only come from
  // the file.
  auto back = newWork(kUndated, "");
  ASSERT_EQ(openWorkFile(*back, path, kNoWindow), 1);
  expectSameStores(*work, *back);
  EXPECT_TRUE(platform.messages.empty());
}

// Sets up each panel organisation through the stores the panel dialogs fill.
struct PanelCase {
  // The name is used as the suffix of the instantiated test's name.
  const char* name;
  // Zero selects the constant organisation in definePanel; any other value selects a variable one.
  int variableMode;
  // In the variable organisation, 0 lists periods with their individual counts and any other value
  // lists each individual's periods.
  int firstConcept;
  // Used only when variableMode is 0; the cases use 1, 2 and 3 for annual, quarterly and monthly
  // ranges.
  int periodKind;
  const char* range;
  // The period labels the work must have, trailing blanks removed; their count is also the
  // observation count the work must reach.
  std::vector<std::string> expectedLabels;
};

// Resets the panel, blank-fills every individual label and names the first two, then fills
// whichever table the organisation reads.
void definePanel(Workspace& work, const PanelCase& c) {
  PanelStructure& panel = work.panelStructure;
  resetPanelStructure(panel);
  for (auto& label : panel.individualLabels) std::strcpy(label, "            ");
  std::strcpy(panel.individualLabels[0], "España      ");  // 12 characters in 13 bytes
  std::strcpy(panel.individualLabels[1], "Francia     ");
  panel.variableMode = c.variableMode;
  panel.firstConcept = c.firstConcept;
  if (c.variableMode == 0) {
    panel.count = 2;
    panel.periodKind = c.periodKind;
  } else if (c.firstConcept == 0) {
    panel.count = 2;
    panel.periodEntries[0] = {2, "1995"};
    panel.periodEntries[1] = {3, "1996"};
  } else {
    panel.count = 2;
    panel.individualGroups[0].individual = 1;
    panel.individualGroups[0].periodCount = 2;
    std::strcpy(panel.individualGroups[0].periods[0], "1990");
    std::strcpy(panel.individualGroups[0].periods[1], "1991");
    panel.individualGroups[1].individual = 2;
    panel.individualGroups[1].periodCount = 1;
    std::strcpy(panel.individualGroups[1].periods[0], "1995");
  }
  // The range is set last; for the variable organisations it spans the first and last periods the
  // tables name.
  setText(work.seriesStore.rangeText, kRangeTextSize, c.range);
}

class PanelRoundTrip : public ::testing::TestWithParam<PanelCase> {};

// Builds the panel, lets varini3 derive observations and labels from it, saves one series and
// opens the file into an annual work; the organisation, the stores and the rebuilt labels must all
// come back.
TEST_P(PanelRoundTrip, KeepsTheOrganisationAndRebuildsItsLabels) {
  const PanelCase& c = GetParam();
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = makeWork();
  work->seriesStore.dataType = kPanel;
  work->settings.observationLabelsFlag = 1;
  definePanel(*work, c);
  varini3(*work, kNoWindow);
  // The constant annual case over 1990#1991 with two individuals must yield 2 × 2 = 4
  // observations.
  ASSERT_EQ(work->seriesStore.observationCount, static_cast<int>(c.expectedLabels.size()));
  int y = addSeries(*work, "Y");
  // Every observation gets a present value t + 0.25, so each row is written and compared.
  for (int t = 0; t < work->seriesStore.observationCount; ++t) setValue(*work, t, y, t + 0.25);

  std::string path = folder.file("PANEL.TR2");
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  // Opening into an annual 1990#1999 work shows the panel type and organisation coming from the
  // file, not from the work.
  auto back = newWork(kAnnual, "1990#1999");
  ASSERT_EQ(openWorkFile(*back, path, kNoWindow), 1);

  const PanelStructure& p = work->panelStructure;
  const PanelStructure& q = back->panelStructure;
  EXPECT_EQ(q.variableMode, p.variableMode);
  EXPECT_EQ(q.firstConcept, p.firstConcept);
  EXPECT_EQ(q.count, p.count);
  // Compares all kPanelIndividuals labels, the blank ones included.
  for (int i = 0; i < kPanelIndividuals; ++i) EXPECT_STREQ(q.individualLabels[i], p.individualLabels[i]);
  if (c.variableMode == 0) {
    EXPECT_EQ(q.periodKind, p.periodKind);
  } else if (c.firstConcept == 0) {
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(q.periodEntries[e].individualCount, p.periodEntries[e].individualCount);
      EXPECT_STREQ(q.periodEntries[e].period, p.periodEntries[e].period);
    }
  } else {
    for (int g = 0; g < 2; ++g) {
      EXPECT_EQ(q.individualGroups[g].individual, p.individualGroups[g].individual);
      EXPECT_EQ(q.individualGroups[g].periodCount, p.individualGroups[g].periodCount);
      for (int k = 0; k < p.individualGroups[g].periodCount; ++k) {
        EXPECT_STREQ(q.individualGroups[g].periods[k], p.individualGroups[g].periods[k]);
      }
    }
  }
  expectSameStores(*work, *back);
  for (std::size_t t = 0; t < c.expectedLabels.size(); ++t) {
    std::string label = back->seriesStore.periodLabels[t];
    // find_last_not_of gives npos for an all-blank label, and npos + 1 wraps to 0, so such a label
    // compares as the empty string.
    EXPECT_EQ(label.substr(0, label.find_last_not_of(' ') + 1), c.expectedLabels[t]) << t;
  }
  // Observation labels carry each observation's individual.
  std::string first = back->seriesStore.observationLabels[0];
  // The test accepts either individual's label here; the ordering decides which comes first.
  EXPECT_TRUE(first == "España      " || first == "Francia     ") << first;
}

// Period-first cases list every individual of a period before the next period, and
// individual-first cases the reverse: quarterly 1990#4#1991#1 gives 1990.4-1, 1990.4-2, 1991.1-1,
// 1991.1-2 when period comes first.
INSTANTIATE_TEST_SUITE_P(
    EachOrganisation, PanelRoundTrip,
    ::testing::Values(
        PanelCase{"ConstantAnnualPeriodFirst", 0, 0, 1, "1990#1991",
                  {"1990-1", "1990-2", "1991-1", "1991-2"}},
        PanelCase{"ConstantAnnualIndividualFirst", 0, 1, 1, "1990#1991",
                  {"1-1990", "1-1991", "2-1990", "2-1991"}},
        PanelCase{"ConstantQuarterlyPeriodFirst", 0, 0, 2, "1990#4#1991#1",
                  {"1990.4-1", "1990.4-2", "1991.1-1", "1991.1-2"}},
        PanelCase{"ConstantQuarterlyIndividualFirst", 0, 1, 2, "1990#4#1991#1",
                  {"1-1990.4", "1-1991.1", "2-1990.4", "2-1991.1"}},
        PanelCase{"ConstantMonthlyPeriodFirst", 0, 0, 3, "1990#12#1991#01",
                  {"1990.12-1", "1990.12-2", "1991.01-1", "1991.01-2"}},
        PanelCase{"ConstantMonthlyIndividualFirst", 0, 1, 3, "1990#09#1990#10",
                  {"1-1990.09", "1-1990.10", "2-1990.09", "2-1990.10"}},
        PanelCase{"VariablePeriodFirst", 1, 0, 0, "1995#1996",
                  {"1995-1", "1995-2", "1996-1", "1996-2", "1996-3"}},
        PanelCase{"VariableIndividualFirst", 1, 1, 0, "1990#1995",
                  {"1-1990", "1-1991", "2-1995"}}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

// Writing stops at the last observation holding a present value or a label; this test adds a label
// later in the range and checks that the file grows to reach it.
TEST(WorkFileFormat, TrailingMissingObservationsAreNotWrittenButTypedLabelsAre) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kAnnual, "1990#1999");
  int a = addSeries(*work, "A");
  // B is never given a value, so it only adds a value record to each written observation.
  int b = addSeries(*work, "B");  // never present
  setValue(*work, 0, a, 1.0);
  setValue(*work, 2, a, 3.0);
  std::string path = folder.file("trail.tr2");
  // A's last present value is at observation 2, so three observations are written.
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  // c, s/c, s/y, s/z, m/n, 2 s/e, then 3 observations of 4 + 2 records.
  EXPECT_EQ(fileBytes(path).size(), 40u * (7 + 3 * 6));

  // A label on observation 5 extends the written observations to six, 7 + 6 × 6 = 43 records.
  std::strcpy(work->seriesStore.observationLabels[5], "Crisis      ");
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  EXPECT_EQ(fileBytes(path).size(), 40u * (7 + 6 * 6));

  auto back = newWork(kUndated, "");
  ASSERT_EQ(openWorkFile(*back, path, kNoWindow), 1);
  const SeriesStore& store = back->seriesStore;
  EXPECT_STREQ(store.observationLabels[5], "Crisis      ");
  // Observation 6 was not written, so its label reads as twelve blanks.
  EXPECT_STREQ(store.observationLabels[6], "            ");
  // Observation 1 is written with A missing, and its flag reads back as 0.
  EXPECT_EQ(store.presence[1][a], 0);
  // Observation 5 is in the file only for its label; A has no value there.
  EXPECT_EQ(store.presence[5][a], 0);
  EXPECT_EQ(store.firstObservation[a], 0);
  EXPECT_EQ(store.lastObservation[a], 2);
  // A series with no present value covers observation 0 only.
  EXPECT_EQ(store.firstObservation[b], 0);
  EXPECT_EQ(store.lastObservation[b], 0);
  // The observation count comes from the range 1990#1999, ten years, not from the six observations
  // written.
  EXPECT_EQ(store.observationCount, 10);
}

// A work with no series writes only its five header records; the checks below find the matrix
// count as the fifth, with its kind byte at offset 0 and sub-kind at offset 8 of the record.
TEST(WorkFileFormat, WorkWithoutSeriesWritesNoObservations) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kMonthly, "1995#01#1995#12");
  std::string path = folder.file("empty.tr2");
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  std::vector<unsigned char> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 5u * 40);
  EXPECT_EQ(bytes[4 * 40], 'm');
  EXPECT_EQ(bytes[4 * 40 + 8], 'n');
  // Not a panel: no "p" records, and the reader leaves the panel reset.
  auto back = makeWork();
  back->panelStructure.variableMode = 1;
  back->panelStructure.count = 7;
  ASSERT_EQ(openWorkFile(*back, path, kNoWindow), 1);
  EXPECT_EQ(back->panelStructure.variableMode, 0);
  EXPECT_EQ(back->panelStructure.count, 0);
  // After the reset the period kind is 1 and the last of the 50 individual labels is blank.
  EXPECT_EQ(back->panelStructure.periodKind, 1);
  EXPECT_STREQ(back->panelStructure.individualLabels[49], "            ");
  // The range comes back in the program's dated form, 1995.01#1995.12, twelve months.
  EXPECT_STREQ(back->seriesStore.rangeText, "1995.01#1995.12");
  EXPECT_EQ(back->seriesStore.observationCount, 12);
}

// Checks that saving blank-fills an equation text in the work itself, not only in the file.
TEST(WorkFileFormat, EquationTextsAreSavedAndReadBlankFilledTo99Characters) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kUndated, "");
  std::strcpy(work->equationList.codes[0], "EQ1         ");
  std::strcpy(work->equationList.texts[0], "MC Y C X");
  work->equationList.count = 1;
  std::string path = folder.file("eq.tr2");
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  // "MC Y C X" has 8 characters; 91 blanks make 99.
  std::string padded = "MC Y C X" + std::string(91, ' ');
  EXPECT_EQ(std::string(work->equationList.texts[0]), padded);

  auto back = makeWork();
  ASSERT_EQ(openWorkFile(*back, path, kNoWindow), 1);
  ASSERT_EQ(back->equationList.count, 1);
  EXPECT_STREQ(back->equationList.codes[0], "EQ1         ");
  EXPECT_EQ(std::string(back->equationList.texts[0]), padded);
}

// The work name is taken from the file name up to its first dot, cut to the 9-character field,
// with characters outside the file's code page replaced by '?'.
TEST(WorkFileFormat, TheWorkTakesTheFileBaseName) {
  struct Case {
    const char* file;
    const char* name;
  };
  const Case cases[] = {
      {"MI.TRAB.TR2", "MI"},
      {"ANUALES.tr2", "ANUALES"},
      {"SERIESLARGAS.tr2", "SERIESLAR"},  // the field holds 9 characters
      {"SINPUNTO", "SINPUNTO"},
      {"año.tr2", "año"},
      // The name is kept as the file holds it, so that the work read back has the same.
      {"Łódź.tr2", "?ód?"},
      {"北京.tr2", "??"},
      // A name whose letters are a base and a combining mark, as some systems write file
      // names, is composed before it is cut and held.
      {"Ma\u0301laga.tr2", "Málaga"},
      {"N\u0303andu\u0301.tr2", "Ñandú"},
      {"A\u0301vilaMa\u0301laga.tr2", "ÁvilaMála"},
      {"Prze\u0328dzyn.tr2", "Prz?dzyn"},  // "ę" is not in the code page
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  for (const Case& c : cases) {
    auto work = newWork(kUndated, "");
    ASSERT_EQ(writeWorkFile(*work, folder.file(c.file), kNoWindow), 1) << c.file;
    EXPECT_STREQ(work->seriesStore.workName, c.name) << c.file;
    auto back = makeWork();
    // readWorkFile must give the same name back, so what the write stored and what the file holds
    // agree.
    ASSERT_EQ(readWorkFile(*back, folder.file(c.file), kNoWindow), 1);
    EXPECT_STREQ(back->seriesStore.workName, c.name) << c.file;
  }
}

// Texts in the program are multi-byte; in the file each character takes one byte of the code page,
// and a character with no byte there becomes '?'.
TEST(WorkFileFormat, TextsAreWindows1252InTheFile) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kUndated, "");
  int s = addSeries(*work, "X");
  setValue(*work, 0, s, 1.0);
  std::strcpy(work->seriesStore.observationLabels[0], "Año 1€ 中");
  std::string path = folder.file("TEXTOS.tr2");
  ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
  std::vector<unsigned char> bytes = fileBytes(path);
  // The s/d record is the 9th: c, s/c, s/y, s/z, m/n, s/e, s/p, s/q, s/r, s/d.
  const unsigned char* label = bytes.data() + 9 * 40 + 16;
  // The final 0 checks that the label ends right after the replaced character.
  const unsigned char expected[] = {'A', 0xF1, 'o', ' ', '1', 0x80, ' ', '?', 0};
  EXPECT_EQ(std::memcmp(label, expected, sizeof expected), 0);

  auto back = makeWork();
  ASSERT_EQ(readWorkFile(*back, path, kNoWindow), 1);
  // The '?' is kept on reading; the other characters return to their multi-byte forms.
  EXPECT_STREQ(back->seriesStore.observationLabels[0], "Año 1€ ?");
}

// The record of `kind`/`subKind` at or after record `from` of a file's bytes; nullptr if none.
const unsigned char* findRecord(const std::vector<unsigned char>& bytes, char kind, char subKind,
                                std::size_t from = 0) {
  // Steps through whole 40-byte records starting at record `from`; a short tail is never examined,
  // and a subKind of 0 matches any sub-kind.
  for (std::size_t at = from * 40; at + 40 <= bytes.size(); at += 40) {
    if (bytes[at] == static_cast<unsigned char>(kind) &&
        (subKind == 0 || bytes[at + 8] == static_cast<unsigned char>(subKind)))
      return bytes.data() + at;
  }
  return nullptr;
}

// A name as the program holds it: blank-filled to 12 characters.
std::string paddedName(const std::string& name) {
  // resize also cuts names longer than kNameLength, so the result always has exactly that length.
  std::string padded = name;
  padded.resize(kNameLength, ' ');
  return padded;
}

// The three records of an observation's period label: blank-filled to 29 characters and cut
// in pieces of ten, as the writer writes it.
void periodLabel(RecordBuilder& r, std::string label) {
  // The label is blank-filled to 29 characters and cut into pieces of 10, 10 and 9.
  label.resize(kPeriodLabelSize - 1, ' ');
  r.record('s', 'p').text(16, label.substr(0, 10));
  r.record('s', 'q').text(16, label.substr(10, 10));
  r.record('s', 'r').text(16, label.substr(20));
}

// One observation of crafted records: its period label, its observation label, then a value
// record per flag (value 10 t + j).
void observation(RecordBuilder& r, const std::string& period, const std::string& label,
                 const std::vector<int32_t>& flags, int t = 0) {
  // Each observation is three period records, one observation label record and one s/v record per
  // series, in that order.
  periodLabel(r, period);
  r.record('s', 'd').text(16, label);
  for (std::size_t j = 0; j < flags.size(); ++j) {
    // The flag goes at offset 16 and the value 10 t + j at offset 24; the value is written even
    // under a flag of 0.
    r.record('s', 'v').i32(16, flags[j]).f64(24, 10.0 * t + static_cast<double>(j));
  }
}

// A crafted panel file whose texts use the full width of their fields with characters that take
// more than one byte in the program must read in whole and save back byte for byte.
TEST(WorkFileFormat, FullWidthTextsKeepEveryCharacterThroughOpenAndSave) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  // Texts of their full width with letters outside ASCII: one byte each in the file, two or
  // three in the program.
  const std::string name = "\xD1" "AND\xDA" "1234";          // ÑANDÚ1234, 9 characters
  const std::string label = "A\xD1O \xDALTIMO \x80";         // AÑO ÚLTIMO €, 12
  const std::string individual = "A\xE7ores \xD1uble";        // Açores Ñuble, 12
  RecordBuilder r(40);
  r.record('c').text(8, name);
  // The range text starts at offset 20 of the first settings record; the other two settings
  // records carry only the type and the flag here.
  r.record('s', 'c').i32(16, kPanel).text(20, "1990#1990").i32(32, 0);
  r.record('s', 'y').i32(16, kPanel).i32(32, 0);
  r.record('s', 'z').i32(16, kPanel).i32(32, 0);
  r.record('m', 'n').i32(16, 0);
  // Organisation values 0 and 0, as in the constant panel used by the observation-range test.
  r.record('p', 'r').i32(12, 0).i32(16, 0);
  // One p/e record for each individual; only the first carries a text.
  for (int i = 0; i < kPanelIndividuals; ++i) r.record('p', 'e').text(12, i == 0 ? individual : "");
  r.record('p', 'c').i32(12, 1).i32(16, 1);
  r.record('s', 'e').text(16, paddedName("Y"));
  periodLabel(r, "1990-1");
  r.record('s', 'd').text(16, label);
  r.record('s', 'v').i32(16, 1).f64(24, 2.5);
  std::string path = folder.file("elsewhere.tr2");
  writeBytes(path, r.bytes());

  auto work = makeWork();
  ASSERT_EQ(readWorkFile(*work, path, kNoWindow), 1);
  EXPECT_STREQ(work->seriesStore.workName, "ÑANDÚ1234");
  EXPECT_STREQ(work->seriesStore.observationLabels[0], "AÑO ÚLTIMO €");
  EXPECT_STREQ(work->panelStructure.individualLabels[0], "Açores Ñuble");

  // Saved again (the work takes the file's name), the same bytes go back into the file.
  std::string again = folder.file("ÑANDÚ1234.TR2");
  ASSERT_EQ(writeWorkFile(*work, again, kNoWindow), 1);
  std::vector<unsigned char> bytes = fileBytes(again);
  // Reads from the offset up to the first zero byte; a missing record yields "(none)", so the
  // failure shows what was absent.
  auto textAt = [](const unsigned char* record, int offset) {
    return record == nullptr ? std::string("(none)")
                             : std::string(reinterpret_cast<const char*>(record + offset));
  };
  EXPECT_EQ(textAt(findRecord(bytes, 'c', 0), 8), name);
  EXPECT_EQ(textAt(findRecord(bytes, 's', 'd'), 16), label);
  EXPECT_EQ(textAt(findRecord(bytes, 'p', 'e'), 12), individual);
}

// The records every work file begins with, for crafted files: the work name, the three
// settings records and the matrix count.
RecordBuilder settings(int16_t dataType, const std::string& range, int labelsFlag = 0,
                       int matrices = 0) {
  // Writes the records every crafted file needs: c, then s/c, s/y and s/z, then m/n.
  RecordBuilder r(40);
  r.record('c').text(8, "CRAFT");
  const char subKinds[3] = {'c', 'y', 'z'};
  for (std::size_t piece = 0; piece < 3; ++piece) {
    // The range is cut into 10-character slices, one per settings record; a piece past the range's
    // end is empty, so ranges of up to 30 characters can be written.
    const std::string slice = range.size() > 10 * piece ? range.substr(10 * piece, 10) : "";
    // The type and the labels flag are repeated in all three records, because the reader requires
    // them to agree.
    r.record('s', subKinds[piece]).i32(16, dataType).text(20, slice).i32(32, labelsFlag);
  }
  r.record('m', 'n').i32(16, matrices);
  return r;
}

// A file the writer could write, and the same file with one record the writer never writes in
// it: a record of another kind or sub-kind, a header record again, a record out of its place.
TEST(WorkFileReader, RefusesRecordsItsWriterNeverWrites) {
  struct Case {
    const char* name;
    std::size_t at;  // records before the one put in
    std::function<void(RecordBuilder&)> record;
  };
  const Case cases[] = {
      {"an unknown kind", 6, [](RecordBuilder& r) { r.record('x', 'e').text(16, "NADA"); }},
      {"an unknown sub-kind", 6, [](RecordBuilder& r) { r.record('s', 'w').text(16, "NADA"); }},
      {"an unknown panel record", 5,
       [](RecordBuilder& r) { r.record('p', 'p').byte(12, 'z').i32(16, 0); }},
      {"a second work name", 7, [](RecordBuilder& r) { r.record('c').text(8, "OTRO"); }},
      {"a second matrix count", 5, [](RecordBuilder& r) { r.record('m', 'n').i32(16, 0); }},
      {"settings again, of another type", 6,
       [](RecordBuilder& r) { r.record('s', 'z').i32(16, kMonthly).i32(32, 0); }},
      {"settings again, undated", 11,
       [](RecordBuilder& r) { r.record('s', 'c').i32(16, kUndated).i32(32, 0); }},
      {"a scalar among the series", 6,
       [](RecordBuilder& r) { r.record('e').text(8, paddedName("E")).f64(24, 1.0); }},
      {"a panel record in an annual work", 5,
       [](RecordBuilder& r) { r.record('p', 'r').i32(12, 0).i32(16, 0); }},
      {"an equation piece alone", 5,
       [](RecordBuilder& r) { r.record('a', 'c').text(9, "0123456789"); }},
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  // Records 0 to 4 are the header, the series name record 5, the observations 6 to 15.
  RecordBuilder clean = settings(kAnnual, "1990#1992");
  // The file reads as an annual work with one series, Y.
  clean.record('s', 'e').text(16, paddedName("Y"));
  observation(clean, "1990", "", {1});
  observation(clean, "1991", "", {1}, 1);
  // Copies the clean bytes and, for a case, inserts its extra record at whole record `at`, so the
  // file stays a multiple of 40 bytes.
  auto build = [&clean](const Case* c) {
    std::vector<unsigned char> bytes = clean.bytes();
    if (c != nullptr) {
      RecordBuilder extra(40);
      c->record(extra);
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(c->at * 40), extra.bytes().begin(),
                   extra.bytes().end());
    }
    return bytes;
  };
  const std::string path = folder.file("records.tr2");
  // The clean file must open first, so that each refusal below comes from the inserted record
  // alone; values[1][0] is 10 × 1 + 0.
  writeBytes(path, build(nullptr));
  auto work = makeWork();
  ASSERT_EQ(openWorkFile(*work, path, kNoWindow), 1);
  EXPECT_EQ(work->seriesStore.values[1][0], 10.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that each case must raise exactly one message of its own.
    platform.messages.clear();
    writeBytes(path, build(&c));
    // A fresh work for each case.
    auto other = makeWork();
    EXPECT_EQ(openWorkFile(*other, path, kNoWindow), 0);
    EXPECT_EQ(platform.messages.size(), 1u);
  }
}

// The three settings records carry one data type and one labels flag; a dated work's range
// text is the one its labels come from, in the form the program gives it.
TEST(WorkFileReader, TheSettingsRecordsAgree) {
  struct Case {
    const char* name;
    int32_t types[3];
    int32_t flags[3];
    const char* range;
    // Whether the file must be read; false means readWorkFile returns 0.
    bool read;
  };
  const Case cases[] = {
      {"agreeing", {kMonthly, kMonthly, kMonthly}, {1, 1, 1}, "1990.01#1995.12", true},
      {"the second of another type", {kMonthly, kAnnual, kMonthly}, {0, 0, 0}, "1990.01#1995.12",
       false},
      {"the last of another type", {kMonthly, kMonthly, kPanel}, {0, 0, 0}, "1990.01#1995.12",
       false},
      {"a type the program does not know", {5, 5, 5}, {0, 0, 0}, "1990#1995", false},
      {"labels flags that differ", {kAnnual, kAnnual, kAnnual}, {1, 0, 1}, "1990#1995", false},
      {"a labels flag of 2", {kAnnual, kAnnual, kAnnual}, {2, 2, 2}, "1990#1995", false},
      {"a range not as the program writes it", {kAnnual, kAnnual, kAnnual}, {0, 0, 0},
       "1990 # 1995", false},
      {"an undated range", {kUndated, kUndated, kUndated}, {0, 0, 0}, "   1#4000", true},
      // An undated work has 4000 observations whatever its range text says.
      {"an undated range of 50", {kUndated, kUndated, kUndated}, {0, 0, 0}, " 1 # 50", true},
      {"an empty undated range", {kUndated, kUndated, kUndated}, {0, 0, 0}, "", true},
      {"a range blank-filled under its text", {kAnnual, kAnnual, kAnnual}, {0, 0, 0},
       "1990#1995                    ", true},
      {"a range of 30 characters", {kUndated, kUndated, kUndated}, {0, 0, 0},
       "   1#4000                     ", false},
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("settings.tr2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuilder r(40);
    r.record('c').text(8, "CRAFT");
    const std::string range = c.range;
    const char subKinds[3] = {'c', 'y', 'z'};
    for (std::size_t piece = 0; piece < 3; ++piece) {
      const std::string slice = range.size() > 10 * piece ? range.substr(10 * piece, 10) : "";
      r.record('s', subKinds[piece]).i32(16, c.types[piece]).text(20, slice);
      // The flag goes into the record just started, so each settings record can carry a different
      // flag.
      r.i32(32, c.flags[piece]);
    }
    r.record('m', 'n').i32(16, 0);
    writeBytes(path, r.bytes());
    auto work = makeWork();
    EXPECT_EQ(readWorkFile(*work, path, kNoWindow), c.read ? 1 : 0);
    if (c.read) {
      // All three agree when the file is read, so the first record's type and flag stand for all
      // of them.
      EXPECT_EQ(work->seriesStore.dataType, c.types[0]);
      EXPECT_EQ(work->settings.observationLabelsFlag, c.flags[0]);
    }
  }
}

// The label "%4d" of undated observation t.
std::string undatedLabel(int t) {
  // Undated labels are the 1-based observation number right-justified in four characters: t = 0
  // gives "   1".
  char text[16];
  std::snprintf(text, sizeof text, "%4d", t + 1);
  return text;
}

// Only 0 and 1 are accepted as presence flags; any other value, negative or large, makes the read
// fail.
TEST(WorkFileReader, PresenceFlagsAreZeroOrOne) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("flags.tr2");
  for (int32_t flag : {0, 1, 2, 7, -1, INT32_MIN}) {
    SCOPED_TRACE(flag);
    RecordBuilder r = settings(kUndated, "   1#4000");
    r.record('s', 'e').text(16, paddedName("Y"));
    // The first observation is present; the second carries the flag under test.
    observation(r, undatedLabel(0), "", {1});
    // The last observation, missing, is written for its label.
    observation(r, undatedLabel(1), "FIN", {flag}, 1);
    writeBytes(path, r.bytes());
    auto work = makeWork();
    // The label FIN keeps the second observation the last one written, so only the flag decides
    // whether the file is read.
    const bool known = flag == 0 || flag == 1;
    ASSERT_EQ(readWorkFile(*work, path, kNoWindow), known ? 1 : 0);
    if (known) {
      EXPECT_EQ(work->seriesStore.presence[1][0], flag);
    }
  }
}

TEST(WorkFileReader, ReadsTheFileOnceAndAppliesTheBytesItChecked) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  // 2000 observations of five records each after the 6 header and name records: 10006 records,
  // 400240 bytes.
  RecordBuilder r = settings(kUndated, "   1#4000");
  r.record('s', 'e').text(16, paddedName("Y"));
  for (int t = 0; t < 2000; ++t) {
    periodLabel(r, undatedLabel(t));
    // An s/d record with no text, leaving the label empty.
    r.record('s', 'd');
    r.record('s', 'v').i32(16, 1).f64(24, t);
  }
  std::string path = folder.file("once.tr2");
  writeBytes(path, r.bytes());
  const long long size = static_cast<long long>(r.bytes().size());
  auto work = makeWork();
  const long long before = testing::bytesReadSoFar();
  // A negative count means the platform offers none, and the test is skipped rather than failed.
  if (before < 0) GTEST_SKIP() << "the kernel does not count the bytes read";
  ASSERT_EQ(readWorkFile(*work, path, kNoWindow), 1);
  const long long taken = testing::bytesReadSoFar() - before;
  // The check and the reading of the work take the file's bytes from one read of it.
  EXPECT_GE(taken, size);
  EXPECT_LT(taken, size + size / 2);
  // The last observation's value shows that the whole file was applied.
  EXPECT_EQ(work->seriesStore.values[1999][0], 1999.0);
}

// Groups with no periods are not written: the later ones move up, the count stays. Each
// group's records are as many as its period count, and neighbouring groups belong to
// different individuals.
TEST(WorkFileReader, IndividualGroupsFollowTheIndividualNumbers) {
  struct Group {
    int32_t individual;
    int32_t periodCount;
    std::vector<std::string> periods;
  };
  struct Case {
    const char* name;
    std::vector<Group> groups;
    bool read;
  };
  const Case cases[] = {
      {"a group without periods left out", {{2, 1, {"1990"}}, {7, 2, {"1991", "1992"}}}, true},
      {"a period missing", {{2, 1, {"1990"}}, {7, 2, {"1991"}}}, false},
      {"a period too many", {{2, 1, {"1990", "1991"}}, {7, 1, {"1992"}}}, false},
      {"neighbouring groups of one individual", {{7, 1, {"1991"}}, {7, 1, {"1992"}}}, false},
      {"more groups than counted",
       {{1, 1, {"1990"}}, {2, 1, {"1990"}}, {3, 1, {"1990"}}, {4, 1, {"1990"}}},
       false},
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("groups.tr2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A panel file whose organisation is variable and individual first, with 50 blank individual
    // labels.
    RecordBuilder r = settings(kPanel, "1990#1995");
    r.record('p', 'r').i32(12, 1).i32(16, 1);
    for (int i = 0; i < kPanelIndividuals; ++i) r.record('p', 'e').text(12, paddedName(""));
    // The p/i 'i' record gives the group count, 3; each group then has one p/i 'r' record per
    // period, with the individual at offset 28 and the period count at offset 32.
    r.record('p', 'i').byte(12, 'i').i32(16, 3);
    for (const Group& g : c.groups) {
      for (const std::string& period : g.periods) {
        r.record('p', 'i').byte(12, 'r').text(16, period);
        r.i32(28, g.individual).i32(32, g.periodCount);
      }
    }
    writeBytes(path, r.bytes());
    auto work = makeWork();
    // In the first case only two groups are written while three are counted: the third has no
    // periods, so it has no records.
    ASSERT_EQ(readWorkFile(*work, path, kNoWindow), c.read ? 1 : 0);
    if (!c.read) continue;
    const PanelStructure& p = work->panelStructure;
    // The count stays 3 even though only two groups are in the file.
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.individualGroups[0].individual, 2);
    EXPECT_EQ(p.individualGroups[1].individual, 7);
    EXPECT_STREQ(p.individualGroups[1].periods[0], "1991");
    EXPECT_STREQ(p.individualGroups[1].periods[1], "1992");
    // The group the file left out reads as individual 0.
    EXPECT_EQ(p.individualGroups[2].individual, 0);
    // Groups the file does not hold are empty, whatever the period entries, which share their
    // bytes, left there; the work saves again.
    for (int g = 2; g < kPanelIndividuals; ++g) {
      EXPECT_EQ(p.individualGroups[g].individual, 0) << g;
      EXPECT_EQ(p.individualGroups[g].periodCount, 0) << g;
    }
    // The work read must also save.
    EXPECT_EQ(writeWorkFile(*work, folder.file("again.tr2"), kNoWindow), 1);
  }
}

// A snapshot of what a refused read must leave alone.
struct WorkSnapshot {
  // Records sample fields from every store: the cell at row 3 and element 5 are the ones the
  // refusal tests set.
  explicit WorkSnapshot(const Workspace& work)
      : name(work.seriesStore.workName),
        range(work.seriesStore.rangeText),
        dataType(work.seriesStore.dataType),
        series(work.seriesStore.seriesCount),
        firstName(work.seriesStore.seriesNames[0]),
        value(work.seriesStore.values[3][0]),
        presence(work.seriesStore.presence[3][0]),
        matrices(work.matrixTable.count),
        matrixValue(work.matrixTable.entries[0].values[5]),
        matrixState(work.matrixBlockStates[0]),
        scalars(work.scalarCount),
        equations(work.equationList.count),
        individuals(work.panelStructure.count),
        count(work.seriesStore.observationCount),
        label(work.seriesStore.periodLabels[3]) {}
  // The defaulted comparison compares every member, so any change to a sampled field fails the
  // equality.
  bool operator==(const WorkSnapshot&) const = default;
  std::string name, range;
  int dataType, series;
  std::string firstName;
  double value;
  int presence, matrices;
  double matrixValue;
  int matrixState, scalars, equations, individuals, count;
  std::string label;
};

struct BadFile {
  const char* name;
  std::function<void(RecordBuilder&)> build;
  // Extra bytes of 'x' appended after the records, so the file length is not a multiple of 40.
  int trailingBytes = 0;
};

class WorkFileRefusal : public ::testing::TestWithParam<BadFile> {};

// Each bad file follows an undated header, and opening it must return 0, show one read-error
// message with the file-access caption and error icon, and leave the work's sampled stores
// untouched.
TEST_P(WorkFileRefusal, LeavesTheWorkAsItWas) {
  const BadFile& bad = GetParam();
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kAnnual, "1950#1960");
  int s = addSeries(*work, "KEEP");
  setValue(*work, 3, s, 42.0);
  int m = addMatrix(*work, "MK", 2, 3);
  work->matrixTable.entries[m].values[5] = 7.0;
  addScalar(*work, "SK", 1.0);
  work->equationList.count = 1;
  work->panelStructure.count = 3;
  WorkSnapshot before(*work);

  RecordBuilder r = settings(kUndated, "   1#4000");
  bad.build(r);
  // With trailingBytes of 0, the resize leaves the bytes as they are.
  r.bytes().resize(r.bytes().size() + bad.trailingBytes, 'x');
  std::string path = folder.file("bad.tr2");
  writeBytes(path, r.bytes());

  EXPECT_EQ(openWorkFile(*work, path, kNoWindow), 0);
  EXPECT_EQ(WorkSnapshot(*work), before);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Error de lectura");
  EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
}

// Names "S0", "S1" and so on, written without blank-filling.
void series(RecordBuilder& r, int count) {
  for (int j = 0; j < count; ++j) r.record('s', 'e').text(16, std::string("S").append(std::to_string(j)));
}

INSTANTIATE_TEST_SUITE_P(
    EveryBreach, WorkFileRefusal,
    ::testing::Values(
        BadFile{"PartialRecord", [](RecordBuilder& r) { series(r, 1); }, 12},
        BadFile{"SeriesBeyondCapacity", [](RecordBuilder& r) { series(r, 101); }},
        BadFile{"ObservationsBeyondCapacity",
                [](RecordBuilder& r) {
                  series(r, 1);
                  for (int t = 0; t < 4001; ++t) r.record('s', 'p').text(16, "x");
                }},
        BadFile{"ValueBeforeFirstPeriod",
                [](RecordBuilder& r) {
                  series(r, 1);
                  r.record('s', 'v').i32(16, 1);
                }},
        BadFile{"LabelBeforeFirstPeriod",
                [](RecordBuilder& r) { r.record('s', 'd').text(16, "ETIQUETA"); }},
        BadFile{"ValueWithoutSeries",
                [](RecordBuilder& r) {
                  r.record('s', 'p').text(16, "1");
                  r.record('s', 'v').i32(16, 1);
                }},
        BadFile{"NameWithoutTerminator",
                [](RecordBuilder& r) { r.record('s', 'e').text(16, std::string(24, 'N')); }},
        BadFile{"NameLongerThanItsField",
                [](RecordBuilder& r) { r.record('s', 'e').text(16, "THIRTEENCHARS"); }},
        BadFile{"WorkNameLongerThanNine",
                [](RecordBuilder& r) { r.record('c').text(8, "TENLETTERS"); }},
        BadFile{"ElementBeforeMatrix",
                [](RecordBuilder& r) {
                  r.record('m', 'n').i32(16, 0);
                  r.record('m', 'v').f64(16, 1.0);
                }},
        BadFile{"MoreElementsThanTheMatrixHolds",
                [](RecordBuilder& r) {
                  r.record('m', 'n').i32(16, 1);
                  r.record('m', 'e').text(16, "A").i32(32, 1).i32(36, 2);
                  for (int i = 0; i < 3; ++i) r.record('m', 'v').f64(16, i);
                }},
        BadFile{"MatrixLargerThanItsBlock",
                [](RecordBuilder& r) {
                  // 201 rows by 200 columns, one row more than fillToCapacity's largest matrix.
                  r.record('m', 'n').i32(16, 1);
                  r.record('m', 'e').text(16, "A").i32(32, 201).i32(36, 200);
                }},
        BadFile{"NegativeMatrixRows",
                [](RecordBuilder& r) {
                  r.record('m', 'n').i32(16, 1);
                  r.record('m', 'e').text(16, "A").i32(32, -1).i32(36, 2);
                }},
        BadFile{"MatrixCountAboveItsRecords",
                [](RecordBuilder& r) {
                  // The count claims two matrices and only one follows.
                  r.record('m', 'n').i32(16, 2);
                  r.record('m', 'e').text(16, "A").i32(32, 1).i32(36, 1);
                }},
        BadFile{"MoreThanThirtyMatrices",
                [](RecordBuilder& r) {
                  for (int k = 0; k < 31; ++k) r.record('m', 'e').text(16, "A").i32(32, 1).i32(36, 1);
                }},
        BadFile{"MoreThanSixtyScalars",
                [](RecordBuilder& r) {
                  for (int k = 0; k < 61; ++k) r.record('e').text(8, "E").f64(24, k);
                }},
        BadFile{"MoreThanTwentyEquations",
                [](RecordBuilder& r) {
                  // Each equation is an a/a code record and ten text pieces a/b to a/k; 21
                  // equations exceed the 20 allowed.
                  for (int k = 0; k < 21; ++k) {
                    r.record('a', 'a').text(9, "EQ");
                    for (char sub = 'b'; sub <= 'k'; ++sub) r.record('a', sub).text(9, "X");
                  }
                }},
        BadFile{"EquationTextBeyond99",
                [](RecordBuilder& r) {
                  r.record('a', 'a').text(9, "EQ");
                  // Ten pieces of 10 characters make 100, one more than 99.
                  for (char sub = 'b'; sub <= 'k'; ++sub) r.record('a', sub).text(9, "0123456789");
                }},
        BadFile{"MoreThanFiftyIndividualLabels",
                [](RecordBuilder& r) {
                  for (int i = 0; i < 51; ++i) r.record('p', 'e').text(12, "L");
                }},
        BadFile{"PeriodEntryCountBeyondCapacity",
                [](RecordBuilder& r) { r.record('p', 'p').byte(12, 'i').i32(16, 4001); }},
        BadFile{"MoreThanFiftyGroups",
                [](RecordBuilder& r) {
                  // Fifty-one groups, each of a different individual, one more than the 50
                  // allowed.
                  for (int g = 1; g <= 51; ++g) {
                    r.record('p', 'i').byte(12, 'r').text(16, "1990").i32(28, g).i32(32, 1);
                  }
                }},
        BadFile{"MoreThanTwentyFivePeriodsInAGroup",
                [](RecordBuilder& r) {
                  // Twenty-six period records for one group whose count says 25.
                  for (int p = 0; p < 26; ++p) {
                    r.record('p', 'i').byte(12, 'r').text(16, "1990").i32(28, 1).i32(32, 25);
                  }
                }},
        BadFile{"GroupPeriodCountAbove25",
                [](RecordBuilder& r) {
                  r.record('p', 'i').byte(12, 'r').text(16, "1990").i32(28, 1).i32(32, 26);
                }},
        BadFile{"DataTypeBelowTheKnownOnes",
                [](RecordBuilder& r) { r.record('s', 'y').i32(16, -1); }},
        BadFile{"DataTypeAboveTheKnownOnes",
                [](RecordBuilder& r) { r.record('s', 'z').i32(16, 5); }},
        BadFile{"NoDataTypeChosen", [](RecordBuilder& r) { r.record('s', 'z').i32(16, 6); }},
        BadFile{"RangeTextLongerThanItsField",
                [](RecordBuilder& r) {
                  // Three more 10-character range slices follow the header's own settings records.
                  r.record('s', 'y').text(20, "0123456789");
                  r.record('s', 'z').text(20, "0123456789");
                  r.record('s', 'y').text(20, "0123456789");
                }}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A file the writer wrote, then damaged on whole 40-byte records: cut short, a record
// missing or one too many. Each is refused and the work in memory stays as it was.
using Records = std::vector<std::vector<unsigned char>>;

// A named edit applied to the written file's list of records.
struct Damage {
  const char* name;
  std::function<void(Records&)> apply;
};

// The index of the nth (0-based; -1 the last) record of the kind and sub-kind.
std::size_t recordIndex(const Records& records, char kind, char sub, int nth = 0) {
  // Collects every match so that nth can pick one, counting back from the end when it is -1; a
  // missing record fails the test and returns records.size().
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i][0] == kind && (sub == 0 || records[i][8] == sub)) found.push_back(i);
  }
  EXPECT_FALSE(found.empty()) << kind << sub;
  if (found.empty()) return records.size();
  return nth < 0 ? found.back() : found.at(static_cast<std::size_t>(nth));
}

// Keeps the records up to and including index.
void cutAfter(Records& records, std::size_t index) { records.resize(index + 1); }
void removeAt(Records& records, std::size_t index) {
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
}

// Saves a work with series, labels, a matrix, a scalar and an equation, checks that the file
// opens, then applies each damage to a copy and opens the damaged file into a fresh work.
TEST(WorkFileReader, RefusesWrittenFilesDamagedOnRecordBoundaries) {
  const Damage damages[] = {
      {"empty file", [](Records& r) { r.clear(); }},
      {"cut after the settings", [](Records& r) { cutAfter(r, recordIndex(r, 's', 'z')); }},
      {"no work name", [](Records& r) { removeAt(r, recordIndex(r, 'c', 0)); }},
      {"no third settings record", [](Records& r) { removeAt(r, recordIndex(r, 's', 'z')); }},
      {"no matrix count", [](Records& r) { removeAt(r, recordIndex(r, 'm', 'n')); }},
      {"cut inside a matrix", [](Records& r) { cutAfter(r, recordIndex(r, 'm', 'v')); }},
      {"a matrix element missing", [](Records& r) { removeAt(r, recordIndex(r, 'm', 'v', 2)); }},
      {"cut inside an equation", [](Records& r) { cutAfter(r, recordIndex(r, 'a', 'e')); }},
      {"cut after the last observation's label",
       [](Records& r) { cutAfter(r, recordIndex(r, 's', 'd', -1)); }},
      {"cut inside the last observation's values",
       [](Records& r) { r.pop_back(); }},
      {"a value record too many",
       [](Records& r) {
         const std::size_t at = recordIndex(r, 's', 'v');
         r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), r[at]);
       }},
      {"a value record missing", [](Records& r) { removeAt(r, recordIndex(r, 's', 'v', 1)); }},
      {"a series named after the observations",
       [](Records& r) { r.push_back(r[recordIndex(r, 's', 'e')]); }},
  };

  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto written = newWork(kAnnual, "1990#1993");
  const int x = addSeries(*written, "X");
  const int y = addSeries(*written, "Y");
  for (int t = 0; t < 3; ++t) {
    setValue(*written, t, x, t + 0.5);
    setValue(*written, t, y, -t);
  }
  // Observation 3 has no present value and is written only for this label, so the file ends on a
  // label, not on data.
  std::strcpy(written->seriesStore.observationLabels[3], "SOLO");  // a labelled last row
  const int m = addMatrix(*written, "M", 2, 2);
  for (int i = 0; i < 4; ++i) written->matrixTable.entries[m].values[i] = i;
  addScalar(*written, "S", 2.5);
  written->equationList.count = 1;
  std::strcpy(written->equationList.codes[0], "EQ");
  std::strcpy(written->equationList.texts[0], "MC Y 1 X");
  const std::string whole = folder.file("WHOLE.TR2");
  ASSERT_EQ(writeWorkFile(*written, whole, kNoWindow), 1);
  const std::vector<unsigned char> bytes = fileBytes(whole);
  // The file must be whole records for the split below to hold.
  ASSERT_EQ(bytes.size() % 40, 0u);
  Records records;
  for (std::size_t at = 0; at < bytes.size(); at += 40)
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + 40));
  {
    auto back = newWork(kUndated, "");
    ASSERT_EQ(openWorkFile(*back, whole, kNoWindow), 1);
    EXPECT_EQ(back->seriesStore.seriesCount, 2);
    EXPECT_STREQ(back->seriesStore.observationLabels[3], "SOLO");
  }

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    platform.messages.clear();
    // Each damage works on its own copy of the records.
    Records damaged = records;
    damage.apply(damaged);
    std::vector<unsigned char> file;
    for (const auto& record : damaged) file.insert(file.end(), record.begin(), record.end());
    const std::string path = folder.file("damaged.tr2");
    writeBytes(path, file);

    // A fresh work for each damage, so that earlier cases cannot affect the snapshot.
    auto work = newWork(kAnnual, "1950#1960");
    const int s = addSeries(*work, "KEEP");
    setValue(*work, 3, s, 42.0);
    const int k = addMatrix(*work, "MK", 2, 3);
    work->matrixTable.entries[k].values[5] = 7.0;
    addScalar(*work, "SK", 1.0);
    const WorkSnapshot before(*work);
    EXPECT_EQ(openWorkFile(*work, path, kNoWindow), 0);
    EXPECT_EQ(WorkSnapshot(*work), before);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Error de lectura");
  }
}

// The writer never writes more observations than the range has, and stops at the last
// observation that holds a present value or a label. A file that breaks either was patched
// or cut, and is refused with the work unchanged; a file that keeps both is read.
// The period label of observation t in the ranges below, as the program builds them.
std::string periodOf(int16_t dataType, const std::string& range, int t) {
  char text[32];
  // Labels for ranges beginning in 2000: quarterly t = 5 gives "2001.2" and monthly t = 13 gives
  // "2001.02".
  switch (dataType) {
    case kAnnual: std::snprintf(text, sizeof text, "%d", 2000 + t); break;
    case kQuarterly: std::snprintf(text, sizeof text, "%d.%d", 2000 + t / 4, 1 + t % 4); break;
    case kMonthly: std::snprintf(text, sizeof text, "%d.%02d", 2000 + t / 12, 1 + t % 12); break;
    default:
      // A constant panel with two individuals a year: t = 3 gives "2001-2".
      if (!range.empty()) {  // the constant panel: 2 individuals a year
        std::snprintf(text, sizeof text, "%d-%d", 2000 + t / 2, 1 + t % 2);
      } else {  // by period: 2 individuals in 2000, 3 in 2001
        // The by-period panel holds five observations; the sixth label lies past them and is used
        // only to write one observation too many.
        const char* labels[] = {"2000-1", "2000-2", "2001-1", "2001-2", "2001-3", "2002-1"};
        std::snprintf(text, sizeof text, "%s", labels[t]);
      }
  }
  return text;
}

TEST(WorkFileReader, ObservationsFitTheRangeAndEndOnData) {
  // The panel organisations: constant, 2 individuals; by period, 2 + 3 individuals.
  const auto constantPanel = [](RecordBuilder& r) {
    // Constant organisation: two individuals on an annual range.
    r.record('p', 'r').i32(12, 0).i32(16, 0);
    for (int i = 0; i < 50; ++i) r.record('p', 'e').text(12, paddedName("IND"));
    r.record('p', 'c').i32(12, 2).i32(16, 1);
  };
  const auto periodPanel = [](RecordBuilder& r) {
    r.record('p', 'r').i32(12, 1).i32(16, 0);
    for (int i = 0; i < 50; ++i) r.record('p', 'e').text(12, paddedName("IND"));
    // By period: two entries, 2000 with 2 individuals and 2001 with 3.
    r.record('p', 'p').byte(12, 'i').i32(16, 2);
    r.record('p', 'p').byte(12, 'r').i32(16, 2).text(20, "2000");
    r.record('p', 'p').byte(12, 'r').i32(16, 3).text(20, "2001");
  };
  struct Case {
    const char* name;
    int16_t dataType;
    const char* range;
    std::function<void(RecordBuilder&)> panel;
    int series;
    int observations;  // each present in every series but the last, which has these:
    std::vector<int32_t> lastFlags;
    const char* lastLabel;
    bool read;
  };
  // The five-year annual range holds 5 observations and is refused at 6; quarterly 2000.1#2000.4
  // holds 4, monthly holds 12, the constant panel 2 × 2 = 4 and the by-period panel 2 + 3 = 5.
  const Case cases[] = {
      {"annual range full", kAnnual, "2000#2004", nullptr, 2, 5, {1, 1}, "", true},
      {"annual group beyond the range", kAnnual, "2000#2004", nullptr, 2, 6, {1, 1}, "", false},
      {"quarterly range full", kQuarterly, "2000.1#2000.4", nullptr, 2, 4, {1, 1}, "", true},
      {"quarterly group beyond", kQuarterly, "2000.1#2000.4", nullptr, 2, 5, {1, 1}, "", false},
      {"monthly group beyond", kMonthly, "2000.01#2000.12", nullptr, 2, 13, {1, 1}, "", false},
      {"constant panel full", kPanel, "2000#2001", constantPanel, 2, 4, {1, 1}, "", true},
      {"constant panel beyond", kPanel, "2000#2001", constantPanel, 2, 5, {1, 1}, "", false},
      {"period panel full", kPanel, "", periodPanel, 2, 5, {1, 1}, "", true},
      {"period panel beyond", kPanel, "", periodPanel, 2, 6, {1, 1}, "", false},
      {"ends all missing, no label", kAnnual, "2000#2004", nullptr, 2, 3, {0, 0}, "", false},
      {"ends all missing, blank label", kAnnual, "2000#2004", nullptr, 2, 3, {0, 0}, "   ", false},
      {"ends all missing, labelled", kAnnual, "2000#2004", nullptr, 2, 3, {0, 0}, "FIN", true},
      {"ends with one value present", kAnnual, "2000#2004", nullptr, 2, 3, {0, 1}, "", true},
      {"no series, ends labelled", kAnnual, "2000#2004", nullptr, 0, 2, {}, "FIN", true},
      {"no series, ends blank", kAnnual, "2000#2004", nullptr, 0, 2, {}, "", false},
  };

  HeadlessPlatform platform;
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.messages.clear();
    RecordBuilder r = settings(c.dataType, c.range);
    if (c.panel) c.panel(r);
    for (int j = 0; j < c.series; ++j) r.record('s', 'e').text(16, paddedName(j == 0 ? "A" : "B"));
    for (int t = 0; t < c.observations; ++t) {
      const bool last = t + 1 == c.observations;
      periodLabel(r, periodOf(c.dataType, c.range, t));
      // Only the last observation gets the case's label; the others have empty labels.
      r.record('s', 'd').text(16, last ? c.lastLabel : "");
      for (int j = 0; j < c.series; ++j) {
        // Every observation but the last is present in every series; the last carries the case's
        // flags.
        r.record('s', 'v').i32(16, last ? c.lastFlags[j] : 1).f64(24, 10.0 * t + j);
      }
    }
    const std::string path = folder.file("observations.tr2");
    writeBytes(path, r.bytes());

    auto work = newWork(kAnnual, "1950#1960");
    const int s = addSeries(*work, "KEEP");
    setValue(*work, 3, s, 42.0);
    const int k = addMatrix(*work, "MK", 2, 3);
    work->matrixTable.entries[k].values[5] = 7.0;
    const WorkSnapshot before(*work);
    const int opened = openWorkFile(*work, path, kNoWindow);
    EXPECT_EQ(opened, c.read ? 1 : 0);
    if (opened == 1) {
      EXPECT_TRUE(platform.messages.empty());
      // At least, because the range can hold more observations than were written, as when three
      // are written of a five-year range.
      EXPECT_GE(work->seriesStore.observationCount, c.observations);
      EXPECT_EQ(work->seriesStore.seriesCount, c.series);
    } else {
      EXPECT_EQ(WorkSnapshot(*work), before);
      EXPECT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages.empty() ? "" : platform.messages[0].text, "Error de lectura");
    }
  }
}

// Whatever the stores hold, the writer writes only what its reader takes back: nothing past
// the range's observations (the rows there are not part of the work), and no last
// observation whose label is blank as the file holds it (its first 12 characters).
TEST(WorkFileFormat, WritesOnlyObservationsTheReaderTakesBack) {
  // The writer must keep to the same rules the reader enforces, so whatever the stores hold past
  // the range or under a blank label, the file it writes always opens.
  struct Case {
    const char* name;
    std::function<void(Workspace&)> fill;
    // Observations in the file, which with one series sets its size below.
    int written;  // observations in the file
  };
  const Case cases[] = {
      {"a value past the range", [](Workspace& w) { setValue(w, 5, 0, 9.0); }, 3},
      {"a label past the range",
       [](Workspace& w) { std::strcpy(w.seriesStore.observationLabels[7], "FUERA"); }, 3},
      {"a label blank in its first 12 characters",
       [](Workspace& w) { std::strcpy(w.seriesStore.observationLabels[4], "            X"); }, 3},
      {"a label on the range's last observation",
       [](Workspace& w) { std::strcpy(w.seriesStore.observationLabels[4], "FIN"); }, 5},
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto work = newWork(kAnnual, "2000#2004");
    const int a = addSeries(*work, "A");
    // Observations 0 to 2 are present, so at least three are written.
    for (int t = 0; t < 3; ++t) setValue(*work, t, a, t + 1.0);
    c.fill(*work);
    const std::string path = folder.file("range.tr2");
    ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
    // c, s/c, s/y, s/z, m/n, s/e, then 5 records per observation.
    EXPECT_EQ(fileBytes(path).size(), 40u * (6 + 5 * c.written));
    auto back = newWork(kUndated, "");
    ASSERT_EQ(openWorkFile(*back, path, kNoWindow), 1);
    // values[2] is 2 + 1.0, the last value written in every case.
    EXPECT_EQ(back->seriesStore.values[2][a], 3.0);
    // The range 2000#2004 gives five observations however many were written.
    EXPECT_EQ(back->seriesStore.observationCount, 5);
  }
  EXPECT_TRUE(platform.messages.empty());
}

// A work holding what the file cannot hold (a label with a control character, a name the
// name rule refuses) is not saved: the save says so, and the file it would have replaced
// stays as it was.
TEST(WorkFileFormat, ASaveTheReaderWouldRefuseLeavesTheOldFile) {
  // A label holding a tab, and a lowercase series name.
  const std::function<void(Workspace&)> breaks[] = {
      [](Workspace& w) { std::strcpy(w.seriesStore.observationLabels[0], "A\tB"); },
      [](Workspace& w) { std::strcpy(w.seriesStore.seriesNames[0], "x           "); },
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("KEPT.tr2");
  for (const auto& brk : breaks) {
    auto work = newWork(kAnnual, "2000#2004");
    setValue(*work, 0, addSeries(*work, "A"), 1.0);
    // A good save first creates the file that the refused save must leave alone.
    ASSERT_EQ(writeWorkFile(*work, path, kNoWindow), 1);
    const std::vector<unsigned char> before = fileBytes(path);
    platform.messages.clear();
    brk(*work);
    EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
    EXPECT_EQ(fileBytes(path), before);
    ASSERT_EQ(platform.messages.size(), 1u);
    // The message names the path that was not written.
    EXPECT_EQ(platform.messages[0].text, "Error de escritura: " + path);
    // The folder holds only KEPT.tr2, so no other file is left behind.
    EXPECT_EQ(folder.entries().size(), 1u);  // no temporary file left
  }
}

TEST(WorkFileReader, AFileThatCannotBeOpenedChangesNothing) {
  HeadlessPlatform platform;
  auto work = newWork(kAnnual, "1950#1960");
  addSeries(*work, "KEEP");
  // A path that cannot be opened returns 0, with the work's series unchanged and one read-error
  // message.
  EXPECT_EQ(readWorkFile(*work, "/nonexistent/folder/none.tr2", kNoWindow), 0);
  EXPECT_EQ(work->seriesStore.seriesCount, 1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Error de lectura");
}

// Rows and columns are kept in 16 bits: a file with more of either, even of no elements, was
// not written by a save.
TEST(WorkFileReader, MatrixSizesFitTheirFields) {
  struct Case {
    int32_t rows, cols;
    bool read;
  };
  // Sizes larger than 16-bit fields can hold are refused even when their product is 0 and the file
  // has no element records; 0 by 0 and 1 by 1 are read.
  const Case cases[] = {{0, 0, true}, {1, 1, true}, {0, 32768, false}, {65536, 0, false},
                        {0, 0x40080000, false}};
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("sizes.tr2");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    RecordBuilder r = settings(kUndated, "   1#4000", 0, 1);
    r.record('m', 'e').text(16, paddedName("M")).i32(32, c.rows).i32(36, c.cols);
    // Only the 1 by 1 case needs an element record; in every other case the product is 0.
    if (c.rows * c.cols == 1) r.record('m', 'v').f64(16, 2.0);
    writeBytes(path, r.bytes());
    auto work = makeWork();
    EXPECT_EQ(readWorkFile(*work, path, kNoWindow), c.read ? 1 : 0);
  }
}

// A text of the file's 8-bit set takes up to three bytes a character in the program: one
// that its field cannot hold whole was not written from it.
TEST(WorkFileReader, TextsFitTheirFieldsWhole) {
  // Five two-byte letters take 10 program bytes and are read, six take 12 and are refused, while
  // eleven one-byte letters are read: the limit is on the program's bytes, not on the characters
  // in the file.
  struct Case {
    const char* name;
    std::string period;
    bool read;
  };
  const Case cases[] = {
      {"five letters of two bytes", std::string(5, '\xF1'), true},
      {"six letters of two bytes", std::string(6, '\xF1'), false},
      {"eleven of one byte", "ABCDEFGHIJK", true},
  };
  HeadlessPlatform platform;
  TemporaryFolder folder;
  const std::string path = folder.file("texts.tr2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuilder r = settings(kPanel, "");
    r.record('p', 'r').i32(12, 1).i32(16, 0);
    for (int i = 0; i < kPanelIndividuals; ++i) r.record('p', 'e').text(12, paddedName(""));
    // One period entry, whose period text is the text under test.
    r.record('p', 'p').byte(12, 'i').i32(16, 1);
    r.record('p', 'p').byte(12, 'r').i32(16, 1).text(20, c.period);
    writeBytes(path, r.bytes());
    auto work = makeWork();
    EXPECT_EQ(readWorkFile(*work, path, kNoWindow), c.read ? 1 : 0);
  }
}

// Reading one matrix into a work holding three must reuse the first block, zero-filled, and free
// the other two.
TEST(WorkFileReader, ReusesMatrixBlocksAndFreesThoseNoLongerUsed) {
  HeadlessPlatform platform;
  TemporaryFolder folder;
  auto work = newWork(kUndated, "");
  for (int k = 0; k < 3; ++k) addMatrix(*work, "M", 2, 2);
  // The old value at element 0 must be overwritten by the file's 5.0.
  work->matrixTable.entries[0].values[0] = 9.0;
  RecordBuilder r = settings(kUndated, "   1#4000", 0, 1);
  // 1 by 2, so the old 2 by 2 block is larger than the new matrix.
  r.record('m', 'e').text(16, paddedName("NEW")).i32(32, 1).i32(36, 2);
  r.record('m', 'v').f64(16, 5.0);
  r.record('m', 'v').f64(16, 6.0);
  std::string path = folder.file("blocks.tr2");
  writeBytes(path, r.bytes());
  ASSERT_EQ(readWorkFile(*work, path, kNoWindow), 1);
  EXPECT_EQ(work->matrixTable.count, 1);
  const MatrixEntry& entry = work->matrixTable.entries[0];
  EXPECT_STREQ(entry.name, "NEW         ");
  EXPECT_EQ(entry.values[0], 5.0);
  EXPECT_EQ(entry.values[1], 6.0);
  // Element 2 lies past the new matrix's two elements; its 0 shows that the old contents were
  // cleared.
  EXPECT_EQ(entry.values[2], 0.0);  // the reused block starts zero-filled
  EXPECT_EQ(work->matrixBlockStates[0], kBlockAllocated);
  // Blocks no matrix of the file uses are released: block 1's state is kNoBlock and block 2's
  // handle is null.
  EXPECT_EQ(work->matrixBlockStates[1], kNoBlock);
  EXPECT_EQ(work->matrixHandles[2], nullptr);
}

}  // namespace
}  // namespace tarsil
