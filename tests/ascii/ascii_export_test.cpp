// The export layouts, the value format, and export then import giving the same stores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "shell/ascii/ascii_export.h"
#include "shell/ascii/ascii_import.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

struct FormatCase {
  const char* name;
  double value;
  int decimals;
  int present;
  const char* expected;
};

class ExportValue : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportValue, UsesTheDecimalsSetting) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(formatExportValue(c.value, c.decimals, c.present), c.expected);
}

// A value takes 18 columns, right-aligned, with the decimals setting applied. A missing value is
// 18 blanks whatever its number. 2.5 with 0 decimals gives 2. A setting of 9 falls back to six
// decimals. A value too wide for 18 columns is written whole, here in 23 columns.
INSTANTIATE_TEST_SUITE_P(
    Values, ExportValue,
    ::testing::Values(FormatCase{"Missing", 1.5, 2, 0, "                  "},
                      FormatCase{"NoDecimals", 2.5, 0, 1, "                 2"},
                      FormatCase{"TwoDecimals", 1.5, 2, 1, "              1.50"},
                      FormatCase{"FiveDecimals", -1.5, 5, 1, "          -1.50000"},
                      FormatCase{"OtherMeansSix", 1.5, 9, 1, "          1.500000"},
                      FormatCase{"Wide", 1e20, 1, 1, "100000000000000000000.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Variable-format options with two decimals. Each test sets the rest.
AsciiTransferOptions variable(char separator, char delimiter) {
  AsciiTransferOptions options;
  options.variableFormat = 1;
  options.separator = separator;
  options.delimiter = delimiter;
  options.decimals = 2;
  return options;
}

// Builds the export text of observations first..last. A refusal fails the test and prints the
// series named in tooWide.
std::string exportText(const AsciiWork& w, const AsciiTransferOptions& options,
                       const std::vector<FixedFieldRecord>& table, int first, int last) {
  std::string text;
  std::string tooWide;
  EXPECT_TRUE(buildAsciiExport(w.work, options, table, first, last, text, tooWide)) << tooWide;
  return text;
}

TEST(AsciiExport, OnlyLabelsDelimitedLine) {
  AsciiWork w(3);
  w.work.settings.observationLabelsFlag = 1;
  w.addSeries("A", {1, 2, 3});
  w.addSeries("B", {4, -999, 6});
  w.setLabel(0, "Q1");
  AsciiTransferOptions options = variable(',', '"');
  options.labelsField = 1;
  options.firstRecordCodes = 1;
  // Only observation 0 is written, so B's -999 at observation 1 lies outside the sample.
  const std::string text = exportText(w, options, {}, 0, 0);
  // The code record repeats the label cell's header and writes each code right-aligned in 18
  // columns plus a blank. Values are left-aligned in 19 columns, and only the label cell carries
  // the delimiter.
  EXPECT_EQ(text,
            "\"     Denominacion\t \",                 A ,                 B \n"
            "\"      Q1           \","
            "1.00               ,"
            "4.00               \n");
}

TEST(AsciiExport, LabelsAndSeriesDelimitedWithDecimalComma) {
  AsciiWork w(3);
  w.work.settings.observationLabelsFlag = 1;
  w.addSeries("A", {1.5, -999});
  // Only observation 1 gets a label, so the label cell of observation 0 is blank.
  w.setLabel(1, "x.y");
  AsciiTransferOptions options = variable(';', '\'');
  // 0 puts every cell between delimiters, not only the labels.
  options.onlyLabelsDelimited = 0;
  options.labelsField = 1;
  options.decimalComma = 1;
  // Labels keep their points; a missing value is a field of blanks.
  EXPECT_EQ(exportText(w, options, {}, 0, 1),
            "'                   ';'1,50               '\n"
            "'      x.y          ';'                   '\n");
}

TEST(AsciiExport, WithoutDelimiterLabelCellsAreStillFollowedByTheSeparator) {
  AsciiWork w(3);
  w.work.settings.observationLabelsFlag = 1;
  w.addSeries("A", {7});
  w.setLabel(0, "L");
  AsciiTransferOptions options = variable('\t', 0);
  options.labelsField = 1;
  // Without a delimiter the label cell is written bare, and the tab still follows it.
  EXPECT_EQ(exportText(w, options, {}, 0, 0), "      L            \t7.00               \n");
}

TEST(AsciiExport, WritesTheSampleOnly) {
  AsciiWork w(40);
  std::vector<double> values;
  for (int t = 0; t < 40; ++t) values.push_back(t);
  w.addSeries("T", values);
  // Writes observations 10 to 19 only.
  const std::string text = exportText(w, variable(',', 0), {}, 10, 19);
  // Ten lines of 20 characters each (a 19-column value and the newline), from 10.00 to 19.00.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
  EXPECT_EQ(text.substr(0, 20), "10.00              \n");
  EXPECT_EQ(text.substr(text.size() - 20), "19.00              \n");
}

TEST(AsciiExport, PanelCellsComeInFirstConceptOrder) {
  AsciiWork w(3, kPanel);
  w.addSeries("V", {1});
  // Sets the period label directly, padded with blanks to 29 characters.
  std::snprintf(w.store.periodLabels[0], kPeriodLabelSize, "%-29s", "1990-007");
  AsciiTransferOptions options = variable(',', 0);
  // panelFields splits the period label into two cells placed before the values.
  options.panelFields = 1;
  w.work.panelStructure.firstConcept = 1;  // individuals first: the label reads 1990 as individual
  EXPECT_EQ(exportText(w, options, {}, 0, 0),
            "              1990 ,               007 ,1.00               \n");
}

TEST(AsciiExport, FixedDefaultLayoutGivesEveryFieldEighteenColumns) {
  AsciiWork w(3);
  w.addSeries("A", {123.456});
  w.addSeries("B", {-999});
  w.addSeries("C", {-7});
  AsciiTransferOptions options;
  options.decimals = 3;
  options.firstRecordCodes = 1;
  // Three fields of 18 columns at 1, 19 and 37, each naming its series index.
  const std::vector<FixedFieldRecord> table = {
      {"A", 'N', 1, 18, 0}, {"B", 'N', 19, 18, 1}, {"C", 'N', 37, 18, 2}};
  // The code line leaves the last code unpadded. In the value line every field is filled to 18
  // columns, B is blank because its value is missing, and values carry three decimals.
  EXPECT_EQ(exportText(w, options, table, 0, 0),
            "A                 B                 C\n"
            "123.456                             -7.000            \n");
}

TEST(AsciiExport, FixedFieldsAreCutToTheirLength) {
  AsciiWork w(3);
  w.work.settings.observationLabelsFlag = 1;
  w.addSeries("A", {12345.678});
  w.setLabel(0, "ETIQUETA");
  AsciiTransferOptions options;
  options.decimals = 3;
  options.decimalComma = 1;
  // A 4-column label field and a 7-column value field starting at 6, with one blank column between
  // them.
  const std::vector<FixedFieldRecord> table = {{"DENO", 'A', 1, 4, 0}, {"A", 'N', 6, 7, 0}};
  // "ETIQUETA" is cut to ETIQ. 12345,678 keeps its first 7 characters, 12345,6, because its
  // integer part fits.
  EXPECT_EQ(exportText(w, options, table, 0, 0), "ETIQ 12345,6\n") << "decimals are cut";
}

TEST(AsciiExport, FixedColumnsCountCharacters) {
  AsciiWork w(3);
  w.work.settings.observationLabelsFlag = 1;
  w.addSeries("A", {2});
  // "Año" is three characters but more bytes than that.
  w.setLabel(0, "Año");
  AsciiTransferOptions options;
  options.decimals = 0;
  // Fields are placed by their start, not by their order in the table: DENO fills columns 1 to 5
  // and A fills columns 6 to 8.
  const std::vector<FixedFieldRecord> table = {{"A", 'N', 6, 3, 0}, {"DENO", 'A', 1, 5, 0}};
  // "Año" and two blanks fill the five label columns, counted in characters. Then 2, with no
  // decimals, sits left-aligned in three columns.
  EXPECT_EQ(exportText(w, options, table, 0, 0), "Año  2  \n");
}

TEST(AsciiExport, AValueTooWideForItsFieldStopsTheExport) {
  struct Case {
    bool variableFormat;
    double value;
    int length;
    bool fits;
  };
  // In variable format 1e18 has 19 integer digits and fits, while 1e19 has 20 and does not. In
  // fixed format -99999 needs 6 columns of a 5-column field. A 30-column field still refuses 1e19.
  const Case cases[] = {
      {true, 1e18, 18, true},   {true, 1e19, 18, false},  // 20 integer digits: past 19
      {false, 99999, 5, true},  {false, -99999, 5, false},
      {false, 1e18, 30, true},  {false, 1e19, 30, false},
  };
  for (const Case& c : cases) {
    AsciiWork w(3);
    w.addSeries("OK", {1});
    w.addSeries("BIG", {c.value});
    AsciiTransferOptions options = variable(',', 0);
    options.variableFormat = c.variableFormat ? 1 : 0;
    const std::vector<FixedFieldRecord> table = {{"OK", 'N', 1, 5, 0}, {"BIG", 'N', 7, c.length, 1}};
    std::string text;
    std::string tooWide;
    // The export fails exactly when the BIG value does not fit, and tooWide names that series.
    EXPECT_EQ(buildAsciiExport(w.work, options, table, 0, 0, text, tooWide), c.fits)
        << c.value << " in " << c.length;
    EXPECT_EQ(tooWide, c.fits ? "" : "BIG");
  }
}

// A work of `seriesCount` series over `observations`, with values of six decimals and some
// missing observations; a value's reference is the double that its six-decimal text reads as.
void fillWork(AsciiWork& w, int seriesCount, int observations) {
  for (int j = 0; j < seriesCount; ++j) {
    std::vector<double> values;
    for (int t = 0; t < observations; ++t) {
      // Missing wherever 7t + j is a multiple of 97, for example series 0 at observation 0 and
      // series 1 at observation 83, since 7*83 + 1 = 582 = 6*97.
      const bool missing = (t * 7 + j) % 97 == 0;
      // j mod 7 scales the values from units up to millions, so the round trips cover several
      // widths.
      const double raw = std::sin(t * 0.37 + j) * std::pow(10.0, j % 7) + j * 0.5;
      char text[64];
      std::snprintf(text, sizeof text, "%.6f", raw);
      // Printing with six decimals and reading back gives the same double that a six-decimal
      // export reads as, so the round trip can compare bit for bit.
      values.push_back(missing ? -999 : std::strtod(text, nullptr));
    }
    char name[16];
    std::snprintf(name, sizeof name, "S%03d", j);
    w.addSeries(name, values);
  }
}

// The first and last observation with data, as a reader of the stores expects them.
void setObservationBounds(AsciiWork& w, int seriesCount) {
  // Scans each series from both ends of the store's observation range for its first and last
  // present observation.
  for (int j = 0; j < seriesCount; ++j) {
    int first = 0, last = kMaxObservations - 1;
    while (w.store.presence[first][j] != 1) ++first;
    while (w.store.presence[last][j] != 1) --last;
    w.store.firstObservation[j] = static_cast<int16_t>(first);
    w.store.lastObservation[j] = static_cast<int16_t>(last);
  }
}

// Compares the names, bounds, presence and values of every series. The ASSERTs stop at the first
// difference, so one wrong series does not flood the output.
void expectSameStores(const AsciiWork& a, const AsciiWork& b, int seriesCount, int observations) {
  ASSERT_EQ(b.store.seriesCount, seriesCount);
  for (int j = 0; j < seriesCount; ++j) {
    ASSERT_EQ(b.name(j), a.name(j));
    EXPECT_EQ(b.store.firstObservation[j], a.store.firstObservation[j]);
    EXPECT_EQ(b.store.lastObservation[j], a.store.lastObservation[j]);
    for (int t = 0; t < observations; ++t) {
      ASSERT_EQ(b.store.presence[t][j], a.store.presence[t][j]) << j << " " << t;
      ASSERT_EQ(b.store.values[t][j], a.store.values[t][j]) << j << " " << t;  // bit for bit
    }
  }
}

TEST(AsciiRoundTrip, VariableFormatWithCodesAndLabels) {
  AsciiWork source(60);
  source.work.settings.observationLabelsFlag = 1;
  fillWork(source, 12, 60);
  for (int t = 0; t < 60; ++t) source.setLabel(t, "obs " + std::to_string(t));
  AsciiTransferOptions options = variable(',', '"');
  options.firstRecordCodes = 1;
  options.labelsField = 1;
  // Six decimals write every digit that fillWork kept.
  options.decimals = 6;
  const std::string text = exportText(source, options, {}, 0, 59);

  AsciiWork target(60);
  // true replaces whatever the target held.
  importAsciiText(target.work, options, {}, text, true, 0, 59);
  // The import sets the target's bounds, so the source's bounds are computed before the
  // comparison.
  setObservationBounds(source, 12);
  expectSameStores(source, target, 12, 60);
  for (int t = 0; t < 60; ++t) ASSERT_EQ(target.label(t), source.label(t));
}

TEST(AsciiRoundTrip, FixedFormatOfAHundredSeriesAndFourThousandObservations) {
  AsciiWork source(4000);
  source.work.settings.observationLabelsFlag = 1;
  fillWork(source, 100, 4000);
  std::vector<FixedFieldRecord> table = {{"DENO", 'A', 1, 18, 0}};
  // Series j takes columns 19 + 18j to 36 + 18j, after the label field at 1.
  for (int j = 0; j < 100; ++j) table.push_back({source.name(j), 'N', 19 + 18 * j, 18, j});
  AsciiTransferOptions options;
  options.decimals = 6;
  const std::string text = exportText(source, options, table, 0, 3999);
  // 4000 lines, each of 101 fields of 18 columns plus a newline, make 4000 * 1819 = 7,276,000
  // characters.
  EXPECT_GT(text.size(), 7'000'000u);

  AsciiWork target(4000);
  // Set only for the import. The export was built from the table alone.
  options.labelsField = 1;
  importAsciiText(target.work, options, table, text, true, 0, 3999);
  setObservationBounds(source, 100);
  expectSameStores(source, target, 100, 4000);
}

}  // namespace
}  // namespace tarsil::testing
