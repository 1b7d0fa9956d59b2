// Export, then import with the same options: every combination of format, separator,
// delimiter, labels, codes and decimal sign gives back the names, labels and values (at the
// exported decimals), or the export refuses and says which cell could not be read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "shell/ascii/ascii_export.h"
#include "shell/ascii/ascii_import.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

constexpr int kObservations = 8;
constexpr int kDecimals = 3;

struct RoundTripCase {
  bool variableFormat;
  char separator;
  char delimiter;  // 0: none
  bool onlyLabelsDelimited;
  bool labels;
  bool codes;
  bool decimalComma;
};

std::string caseName(const RoundTripCase& c) {
  std::string name = c.variableFormat ? "Variable" : "Fixed";
  if (c.variableFormat) {
    name += c.separator == ','    ? "Comma"
            : c.separator == '\t' ? "Tab"
            : c.separator == ' '  ? "Blank"
                                  : "Semicolon";
    name += c.delimiter == 0 ? "NoDelimiter" : c.delimiter == '"' ? "Quotes" : "Apostrophes";
    if (c.delimiter != 0) name += c.onlyLabelsDelimited ? "OnLabels" : "OnAll";
  }
  name += c.labels ? "Labels" : "";
  name += c.codes ? "Codes" : "";
  name += c.decimalComma ? "DecimalComma" : "";
  return name;
}

std::vector<RoundTripCase> allCases() {
  std::vector<RoundTripCase> cases;
  for (bool labels : {false, true})
    for (bool codes : {false, true})
      for (bool comma : {false, true}) {
        cases.push_back({false, ',', 0, true, labels, codes, comma});
        for (char separator : {',', '\t', ' ', ';'}) {
          cases.push_back({true, separator, 0, true, labels, codes, comma});
          for (char delimiter : {'"', '\''})
            for (bool only : {true, false})
              cases.push_back({true, separator, delimiter, only, labels, codes, comma});
        }
      }
  return cases;
}

// Labels with blanks, commas, accents, an apostrophe and an empty one; names in the name
// rule's stored form, one with a digit and one with "^".
const std::vector<std::string> kLabels = {"Año 1990", "a,b c", "Ñu", "",
                                          "l'Été",    "x.y",   "12", "fin"};
const std::vector<std::string> kNames = {"RENTA", "X2", "C^2"};
const std::vector<std::vector<double>> kValues = {
    {1.5, -999, 2.25, 1234567.125, -0.0004, 3, -999, 8},
    {-999, -1.23456, 0, 99.9995, 7, -999, 1e-3, 2},
    {10, 20, 30, -999, -40.5, 50, 60, -70.001},
};

// The double that a value reads back as once written with the exported decimals.
double atExportedDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", kDecimals, value);
  return std::strtod(text, nullptr);
}

std::string withoutPadding(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

bool holds(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// Why the export must refuse this case, written out from the options: a cell written
// without a delimiter that holds the separator (the blank separator: a blank, or an empty
// label), or a delimited label that holds the delimiter. The export names the first such
// cell of the file, so either reason may come first.
struct Conflicts {
  bool separator = false;
  bool delimiter = false;
};

Conflicts expectedConflicts(const RoundTripCase& c) {
  Conflicts conflicts;
  if (!c.variableFormat) return conflicts;
  const bool seriesDelimited = c.delimiter != 0 && !c.onlyLabelsDelimited;
  if (c.labels) {
    for (const std::string& label : kLabels) {
      if (c.delimiter != 0 && holds(label, c.delimiter)) conflicts.delimiter = true;
      if (c.delimiter == 0 && holds(label, c.separator)) conflicts.separator = true;
      if (c.delimiter == 0 && c.separator == ' ' && label.empty()) conflicts.separator = true;
    }
  }
  if (!seriesDelimited && c.decimalComma && c.separator == ',') conflicts.separator = true;
  return conflicts;
}

class AsciiRoundTripOptions : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AsciiRoundTripOptions, ImportsBackWhatItExported) {
  const RoundTripCase& c = GetParam();
  AsciiWork source(kObservations);
  source.work.settings.observationLabelsFlag = c.labels ? 1 : 0;
  for (std::size_t j = 0; j < kNames.size(); ++j) source.addSeries(kNames[j], kValues[j]);
  for (int t = 0; t < kObservations; ++t) source.setLabel(t, kLabels[static_cast<std::size_t>(t)]);

  AsciiTransferOptions options;
  options.variableFormat = c.variableFormat ? 1 : 0;
  options.separator = c.separator;
  options.delimiter = c.delimiter;
  options.onlyLabelsDelimited = c.onlyLabelsDelimited ? 1 : 0;
  options.firstRecordCodes = c.codes ? 1 : 0;
  options.labelsField = c.labels ? 1 : 0;
  options.decimalComma = c.decimalComma ? 1 : 0;
  options.decimals = kDecimals;
  // The fixed format's default export layout: labels, then every series in 18 columns.
  std::vector<FixedFieldRecord> table;
  if (c.labels) table.push_back({"DENO", 'A', 1, 18, 0});
  for (int j = 0; j < static_cast<int>(kNames.size()); ++j)
    table.push_back({kNames[static_cast<std::size_t>(j)], 'N',
                     1 + 18 * (j + (c.labels ? 1 : 0)), 18, j});

  std::string text;
  AsciiExportRefusal refusal;
  const bool built =
      buildAsciiExport(source.work, options, table, 0, kObservations - 1, text, refusal);
  using Kind = AsciiExportRefusal::Kind;
  const Conflicts conflicts = expectedConflicts(c);
  if (conflicts.separator || conflicts.delimiter) {
    EXPECT_FALSE(built);
    EXPECT_TRUE((refusal.kind == Kind::kSeparator && conflicts.separator) ||
                (refusal.kind == Kind::kDelimiter && conflicts.delimiter))
        << static_cast<int>(refusal.kind) << " " << refusal.what;
    EXPECT_FALSE(refusal.what.empty());
    return;
  }
  ASSERT_TRUE(built) << static_cast<int>(refusal.kind) << " " << refusal.what;

  AsciiWork target(kObservations);
  const AsciiImportResult result =
      importAsciiText(target.work, options, table, text, true, 0, kObservations - 1);
  ASSERT_EQ(result.outcome, AsciiImportResult::Outcome::kImported) << result.code << "\n" << text;
  EXPECT_EQ(result.seriesLeftOut + result.recordsLeftOut + result.valuesLeftOut, 0) << text;
  ASSERT_EQ(target.store.seriesCount, kNames.size()) << text;
  for (std::size_t j = 0; j < kNames.size(); ++j) {
    // Without codes in the file (variable format) the import names the series itself.
    const std::string name =
        c.codes || !c.variableFormat ? kNames[j] : "VAR0" + std::to_string(j + 1);
    EXPECT_EQ(target.name(static_cast<int>(j)), name);
    for (int t = 0; t < kObservations; ++t) {
      const double value = kValues[j][static_cast<std::size_t>(t)];
      const bool present = value != -999;
      EXPECT_EQ(target.store.presence[t][j], present ? 1 : 0) << "series " << j << " row " << t;
      if (present) {
        EXPECT_EQ(target.store.values[t][j], atExportedDecimals(value))
            << "series " << j << " row " << t;
      }
    }
  }
  if (c.labels) {
    for (int t = 0; t < kObservations; ++t)
      EXPECT_EQ(withoutPadding(target.label(t)), kLabels[static_cast<std::size_t>(t)]) << text;
    EXPECT_EQ(target.work.settings.observationLabelsFlag, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOption, AsciiRoundTripOptions, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return caseName(info.param); });

// Free format (the blank separator) with labels: labels without a blank inside export
// whatever their length, with or without codes, decimal comma or a delimiter on them.
TEST(AsciiRoundTrip, FreeFormatLabelsWithoutInnerBlanks) {
  const std::vector<std::string> labels = {"2000", "2001Q1", "a,b", "Ñu", "ABCDEFGHIJKL", "x"};
  for (const bool codes : {false, true})
    for (const bool comma : {false, true})
      for (const char delimiter : {'\0', '"'}) {
        const std::string name = std::string(codes ? "Codes" : "") + (comma ? "Comma" : "") +
                                 (delimiter != 0 ? "Quotes" : "");
        AsciiWork source(6);
        source.work.settings.observationLabelsFlag = 1;
        source.addSeries("A", {1.5, -999, -2.25, 0, 1e6, 3});
        for (int t = 0; t < 6; ++t) source.setLabel(t, labels[static_cast<std::size_t>(t)]);
        AsciiTransferOptions options;
        options.variableFormat = 1;
        options.separator = ' ';
        options.delimiter = delimiter;
        options.labelsField = 1;
        options.firstRecordCodes = codes ? 1 : 0;
        options.decimalComma = comma ? 1 : 0;
        options.decimals = 2;
        std::string text;
        AsciiExportRefusal refusal;
        ASSERT_TRUE(buildAsciiExport(source.work, options, {}, 0, 5, text, refusal))
            << name << ": " << refusal.what;
        AsciiWork target(6);
        const AsciiImportResult result = importAsciiText(target.work, options, {}, text, true, 0, 5);
        ASSERT_EQ(result.outcome, AsciiImportResult::Outcome::kImported) << name << "\n" << text;
        for (int t = 0; t < 6; ++t) {
          EXPECT_EQ(withoutPadding(target.label(t)), labels[static_cast<std::size_t>(t)]) << name;
          EXPECT_EQ(target.store.presence[t][0], source.store.presence[t][0]) << name << " " << t;
          EXPECT_EQ(target.store.values[t][0], source.store.values[t][0]) << name << " " << t;
        }
      }
}

// Panel records carry the period and the individual before the label: the import passes
// over both whether or not a label follows, so no series takes a panel cell's place.
TEST(AsciiRoundTrip, PanelRecordsWithAndWithoutLabels) {
  for (const int labelsField : {0, 1, 2}) {
    AsciiWork source(4, kPanel);
    source.work.settings.observationLabelsFlag = 1;
    const char* periods[] = {"1990-1", "1990-2", "1991-1", "1991-2"};
    for (int t = 0; t < 4; ++t) {
      std::snprintf(source.store.periodLabels[t], kPeriodLabelSize, "%-29s", periods[t]);
      source.setLabel(t, "obs " + std::to_string(t));
    }
    source.addSeries("V", {1, -999, 3, 4});
    AsciiTransferOptions options;
    options.variableFormat = 1;
    options.separator = ',';
    options.delimiter = '"';
    options.panelFields = 1;
    options.labelsField = labelsField;
    options.firstRecordCodes = 1;
    std::string text;
    AsciiExportRefusal refusal;
    ASSERT_TRUE(buildAsciiExport(source.work, options, {}, 0, 3, text, refusal)) << refusal.what;

    AsciiWork target(4, kPanel);
    const AsciiImportResult result = importAsciiText(target.work, options, {}, text, true, 0, 3);
    ASSERT_EQ(result.outcome, AsciiImportResult::Outcome::kImported) << text;
    ASSERT_EQ(target.store.seriesCount, 1) << text;
    EXPECT_EQ(target.name(0), "V");
    EXPECT_EQ(target.store.values[0][0], 1);
    EXPECT_EQ(target.store.presence[1][0], 0);
    EXPECT_EQ(target.store.values[3][0], 4);
    if (labelsField != 0) {
      EXPECT_EQ(withoutPadding(target.label(2)), "obs 2") << text;
    }
  }
}

}  // namespace
}  // namespace tarsil::testing
