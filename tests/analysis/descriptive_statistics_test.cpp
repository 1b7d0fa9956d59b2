// Descriptive statistics: summaries and correlations against an independent computation, the
// window's lines and texts, and the selection dialog.
#include "estimation/analysis/descriptive_statistics.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/analysis/analysis_fixture.h"

namespace tarsil {
namespace {

// Reference values from R 4.2 (Debian r-base-core), the deviation with divisor n and the
// correlation over the observations present in both series:
//   u <- c(1.5, NA, 3.25, 4.0, 2.75, 6.5, 5.0, NA); w <- c(10, 12, NA, 15, 11, 19, 16, 14)
//   sdn <- function(z) { z <- z[!is.na(z)]; sqrt(mean((z-mean(z))^2)) }
//   c(mean(u, na.rm=TRUE), sdn(u)); c(mean(w, na.rm=TRUE), sdn(w))
//   cor(u, w, use="pairwise.complete.obs")
const std::vector<double> kU = {1.5, kMissing, 3.25, 4.0, 2.75, 6.5, 5.0, kMissing};
const std::vector<double> kW = {10, 12, kMissing, 15, 11, 19, 16, 14};

using DescriptiveTest = AnalysisTest;

// The names on a correlation line (its first 36 characters), separated by one blank.
std::string pairNames(const std::string& line) {
  std::string names;
  std::size_t i = 0;
  const std::string head = line.substr(0, 38);
  while ((i = head.find_first_not_of(' ', i)) != std::string::npos) {
    const std::size_t end = head.find(' ', i);
    if (!names.empty()) names += ' ';
    names += head.substr(i, end - i);
    i = end;
  }
  return names;
}

TEST_F(DescriptiveTest, SummariesAndCorrelationOverThePresentObservations) {
  const int u = addSeries("U", kU);
  const int w = addSeries("W", kW);
  const SeriesSummary su = summariseSeries(work, u, 0, 7);
  EXPECT_EQ(su.count, 6);
  EXPECT_NEAR(su.mean, 3.833333333333, 1e-11);
  EXPECT_NEAR(su.deviation, 1.605113357022, 1e-11);
  EXPECT_EQ(su.minimum, 1.5);
  EXPECT_EQ(su.maximum, 6.5);
  const SeriesSummary sw = summariseSeries(work, w, 0, 7);
  EXPECT_NEAR(sw.mean, 13.857142857143, 1e-11);
  EXPECT_NEAR(sw.deviation, 2.899683304312, 1e-11);
  EXPECT_NEAR(correlateSeries(work, u, w, 0, 7), 0.985434825585, 1e-11);
  // The deviation of 1, 2, 3 divides by n: √(2/3).
  const int small = addSeries("S", {1, 2, 3});
  EXPECT_NEAR(summariseSeries(work, small, 0, 2).deviation, std::sqrt(2.0 / 3.0), 1e-15);
}

// The table of a window's correlations gives every pair the value of the pair's own
// computation, to the last bit: series present throughout (worked three at a time, with one
// or two left over), one with a missing observation and a constant one among them.
TEST_F(DescriptiveTest, CorrelationTableMatchesEachPairsOwnComputation) {
  std::vector<int> columns;
  for (int j = 0; j < 8; ++j) {
    std::vector<double> v;
    for (int t = 0; t < 30; ++t) v.push_back(std::sin(0.9 * t * (j + 1)) * (j + 1) + 0.01 * t * t);
    if (j == 3) v[11] = kMissing;
    if (j == 5) v.assign(30, 2.5);
    columns.push_back(addSeries("C" + std::to_string(j), v));
  }
  for (const auto& [first, last] : {std::pair{0, 29}, std::pair{4, 22}, std::pair{12, 12}}) {
    SCOPED_TRACE(testing::Message() << first << ".." << last);
    const auto table = correlateColumns(work, columns, first, last);
    for (std::size_t a = 0; a < columns.size(); ++a)
      for (std::size_t b = a + 1; b < columns.size(); ++b) {
        const double expected = correlateSeries(work, columns[a], columns[b], first, last);
        if (std::isnan(expected))
          EXPECT_TRUE(std::isnan(table[a][b])) << a << " " << b;
        else
          EXPECT_EQ(table[a][b], expected) << a << " " << b;
      }
  }
}

// The same over many series and rows: pairs worked six or three at a time with every
// remainder, rows taken a stretch at a time, over whole and partial samples; with a series
// whose deviations go beyond the range of a double, or fall below its normal range, among
// them (which take the extended road for all pairs) or not.
TEST_F(DescriptiveTest, ManySeriesCorrelationsMatchEachPairsOwnComputation) {
  constexpr int kRows = 700;
  std::vector<int> columns;
  for (int j = 0; j < 17; ++j) {
    std::vector<double> v;
    for (int t = 0; t < kRows; ++t)
      v.push_back(std::sin(12.9898 * (t + 1) * (j + 1)) * 40 + std::cos(0.37 * t * (j + 1)) + j);
    if (j == 4) v[300] = kMissing;
    if (j == 9) v.assign(kRows, -1.25);
    columns.push_back(addSeries("M" + std::to_string(j), v));
  }
  std::vector<double> wide, tiny;
  for (int t = 0; t < kRows; ++t) {
    wide.push_back((t % 5 == 0 ? 1.6e308 : -1.6e308) + t * 1e302);
    tiny.push_back(std::cos(0.3 * t * t) * 3e-300);
  }
  const int wideColumn = addSeries("WIDE", wide);
  const int tinyColumn = addSeries("TINY", tiny);
  struct Case {
    const char* name;
    int extra;  // a further column, or -1
    int first, last;
  };
  const Case cases[] = {
      {"all rows", -1, 0, kRows - 1},       {"rows from 37 on", -1, 37, kRows - 1},
      {"one stretch", -1, 10, 200},         {"with WIDE", wideColumn, 0, kRows - 1},
      {"with TINY", tinyColumn, 5, kRows - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> chosen = columns;
    if (c.extra >= 0) chosen.insert(chosen.begin() + 6, c.extra);
    const auto table = correlateColumns(work, chosen, c.first, c.last);
    for (std::size_t a = 0; a < chosen.size(); ++a)
      for (std::size_t b = a + 1; b < chosen.size(); ++b) {
        const double expected = correlateSeries(work, chosen[a], chosen[b], c.first, c.last);
        if (std::isnan(expected))
          EXPECT_TRUE(std::isnan(table[a][b])) << a << " " << b;
        else
          EXPECT_EQ(table[a][b], expected) << a << " " << b;
      }
  }
}

// Nine series summed side by side over a sample of several stretches of rows, with holes at
// different rows (the first included), one without any value in the sample: each summary line
// shows the series' own mean, deviation and extremes, worked out here over its present values
// in the order of t.
TEST_F(DescriptiveTest, SummariesOfManySeriesTogetherMatchEachSeriesAlone) {
  constexpr int kRows = 700, kFirst = 3, kLast = 650;
  std::vector<std::string> names;
  std::vector<std::vector<double>> series;
  for (int j = 0; j < 9; ++j) {
    std::vector<double> v;
    for (int t = 0; t < kRows; ++t) {
      const bool hole = (j % 3 == 1 && (t * (j + 3)) % 17 == 0) || (j == 5 && t == kFirst) ||
                        (j == 8 && t >= kFirst && t <= kLast);
      v.push_back(hole ? kMissing : std::sin(3.1 * t * (j + 1)) * 1e3 * (j + 1) + 1e5 * j);
    }
    names.push_back("SUM" + std::to_string(j) + std::string(8, ' '));
    series.push_back(v);
    addSeries(names.back(), v);
  }
  AnalysisLines lines;
  ASSERT_TRUE(descriptiveStatisticsLines(work, names, kFirst, kLast, lines, kNoWindow));
  ASSERT_GE(lines.size(), 10u);
  for (std::size_t j = 0; j < series.size(); ++j) {
    SCOPED_TRACE(j);
    long double sum = 0;
    int count = 0;
    double low = 0, high = 0;
    for (int t = kFirst; t <= kLast; ++t) {
      const double x = series[j][t];
      if (std::isnan(x)) continue;
      if (count == 0 || x < low) low = x;
      if (count == 0 || x > high) high = x;
      sum += x;
      ++count;
    }
    double mean = kMissing, deviation = kMissing;
    if (count > 0) {
      const long double m = sum / count;
      long double squares = 0;
      for (int t = kFirst; t <= kLast; ++t)
        if (!std::isnan(series[j][t])) squares += (series[j][t] - m) * (series[j][t] - m);
      mean = static_cast<double>(m);
      deviation = static_cast<double>(std::sqrt(squares / count));
    } else {
      low = high = kMissing;
    }
    char expected[200];
    std::snprintf(expected, sizeof expected, " %10s  %10s  %10s  %10s  %10s",
                  ("SUM" + std::to_string(j)).c_str(), descriptiveNumberText(mean).c_str(),
                  descriptiveNumberText(deviation).c_str(), descriptiveNumberText(low).c_str(),
                  descriptiveNumberText(high).c_str());
    EXPECT_EQ(lines[j + 1].text, expected);
  }
}

TEST_F(DescriptiveTest, ExtremesStartFromTheFirstPresentValueAndUndefinedResultsAreNotNumbers) {
  const int low = addSeries("LOW", {kMissing, -2e7, -3e7});
  const int high = addSeries("HIGH", {kMissing, 2e7, 3e7});
  EXPECT_EQ(summariseSeries(work, low, 0, 2).maximum, -2e7);
  EXPECT_EQ(summariseSeries(work, high, 0, 2).minimum, 2e7);
  const int none = addSeries("NONE", {kMissing, kMissing, kMissing});
  const SeriesSummary s = summariseSeries(work, none, 0, 2);
  EXPECT_TRUE(std::isnan(s.mean) && std::isnan(s.deviation) && std::isnan(s.minimum));
  const int constant = addSeries("K", {4, 4, 4});
  EXPECT_TRUE(std::isnan(correlateSeries(work, constant, high, 0, 2)));
  EXPECT_TRUE(std::isnan(correlateSeries(work, none, high, 0, 2)));
}

TEST_F(DescriptiveTest, NumberTextsTruncateToThreeDecimalsAndKeepIntegerDigits) {
  struct Case {
    double value;
    const char* statistic;
    const char* correlation;
  };
  const Case cases[] = {
      {2.9996, "    2.999", "2.999"},
      {-0.1234, "   -0.123", "-0.123"},
      {-12345.678, "-12345.678", ""},  // ten characters widen the field
      {123456789.5, "123456789", ""},
      {12345678901.0, "1.2346E+10", ""},
      {kMissing, "   Indef.", "Indef."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(descriptiveNumberText(c.value), c.statistic) << c.value;
    if (std::fabs(c.value) <= 1 || std::isnan(c.value)) {
      EXPECT_EQ(correlationText(c.value), c.correlation) << c.value;
    }
  }
}

// A nonzero value whose three cut decimals would all be zero takes the exponent form of its
// field (printf's "%.*E" with the most digits that fit), sign kept; zero stays as it was.
TEST_F(DescriptiveTest, ANonzeroValueNeverReadsAsZero) {
  struct Case {
    double value;
    const char* statistic;
    const char* correlation;
  };
  const Case cases[] = {
      {0.0009, "9.0000E-04", "9E-04"},
      {-0.0009, "-9.000E-04", "-9E-04"},
      {0.0009999, "9.9990E-04", "1E-03"},  // cut, not rounded, to 0.000
      {0.001, "    0.001", "0.001"},
      {3.948e-9, "3.9480E-09", "4E-09"},
      {1e-300, "1.000E-300", "1E-300"},
      {-1e-300, "-1.00E-300", "-1E-300"},  // wider than the field: whole
      {5e-324, "4.941E-324", "5E-324"},
      {0.0, "    0.000", "0.000"},
      {-0.0, "   -0.000", "-0.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(descriptiveNumberText(c.value), c.statistic) << c.value;
    EXPECT_EQ(correlationText(c.value), c.correlation) << c.value;
  }
}

TEST_F(DescriptiveTest, LinesForOneTwoAndNineSeriesAndThePairOrder) {
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I"})
    addSeries(name, {1, 3, 2, 5, 4});
  const auto linesFor = [&](std::vector<std::string> names) {
    for (auto& n : names) n = n + std::string(12 - n.size(), ' ');
    AnalysisLines lines;
    EXPECT_TRUE(descriptiveStatisticsLines(work, names, 0, 4, lines, kNoWindow));
    return lines;
  };
  EXPECT_EQ(linesFor({"A"}).size(), 2u);
  const AnalysisLines two = linesFor({"A", "B"});
  ASSERT_EQ(two.size(), 5u);
  EXPECT_EQ(two[1].text, "          A       3.000       1.414       1.000       5.000");
  EXPECT_EQ(two[3].text, "                     Coeficientes de correlación");
  EXPECT_EQ(two[4].text, "                         A          B  1.000 ");
  EXPECT_EQ((std::vector<uint32_t>{two[0].group, two[1].group, two[3].group, two[4].group}),
            (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(linesFor({"A", "B", "C", "D", "E", "F", "G", "H", "I"}).size(), 47u);
  const AnalysisLines four = linesFor({"A", "B", "C", "D"});
  std::vector<std::string> pairs;
  for (std::size_t i = 6; i < four.size(); ++i)
    pairs.push_back(pairNames(four[i].text));
  EXPECT_EQ(pairs, (std::vector<std::string>{"A B", "C", "D", "B C", "D", "C D"}));
}

// A pair line splits at blanks into its names and coefficient, whatever their widths: a
// 6-character coefficient or "Indef." never joins the name before it.
TEST_F(DescriptiveTest, PairLinesKeepABlankBetweenNamesAndCoefficient) {
  addSeries("REALINT", {1, 2, 3, 4, 5});
  addSeries("CONST", {7, 7, 7, 7, 7});
  addSeries("ABCDEFGHIJKL", {5, 4, 3, 2, 1});  // a name of the full 12 characters
  addSeries("M", {2, 1, 4, 3, 5});
  std::vector<std::string> names = {"REALINT", "CONST", "ABCDEFGHIJKL", "M"};
  for (auto& n : names) n += std::string(12 - n.size(), ' ');
  AnalysisLines lines;
  ASSERT_TRUE(descriptiveStatisticsLines(work, names, 0, 4, lines, kNoWindow));
  ASSERT_EQ(lines.size(), 12u);
  const auto tokens = [](const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string token; in >> token;) out.push_back(token);
    return out;
  };
  using Tokens = std::vector<std::string>;
  // r(REALINT, M) = 0.8 and r(ABCDEFGHIJKL, M) = -0.8 by hand: deviations (-2,-1,0,1,2)
  // against (-1,-2,1,0,2) give 8 / sqrt(10 * 10).
  EXPECT_EQ(tokens(lines[6].text), (Tokens{"REALINT", "CONST", "Indef."}));
  EXPECT_EQ(tokens(lines[7].text), (Tokens{"ABCDEFGHIJKL", "-1.000"}));
  EXPECT_EQ(tokens(lines[8].text), (Tokens{"M", "0.800"}));
  EXPECT_EQ(tokens(lines[9].text), (Tokens{"CONST", "ABCDEFGHIJKL", "Indef."}));
  EXPECT_EQ(tokens(lines[11].text), (Tokens{"ABCDEFGHIJKL", "M", "-0.800"}));
  for (const auto& line : lines) EXPECT_LE(characterCount(line.text), 65) << line.text;
}

TEST_F(DescriptiveTest, TheDialogRefusesTooManyOrNoSeriesAndShowsAndPrintsTheWindow) {
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
    addSeries(name, {1, 3, 2, 5, 4});
  platform.onDialog(kDescriptiveSelectionDialog, [](HeadlessDialog& d) {
    d.press(kIdOk);
    for (int i = 0; i < 10; ++i) {
      d.choose(3001, 0);
      d.press(5010);
    }
    EXPECT_EQ(d.itemCount(3005), 10);
    d.press(kIdOk);
    d.choose(3005, 0);
    d.press(5011);  // back to the end of the work's list
    EXPECT_EQ(d.items(3001), std::vector<std::string>{"A"});
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  platform.onModalWindow("descriptivas", [](HeadlessWindow& w) {
    EXPECT_EQ(w.spec().caption, "Medidas descriptivas");
    EXPECT_TRUE(w.paint().hasText("Coeficientes de correlación"));
    w.procedure().onCommand(w, 2006);
    w.procedure().onCommand(w, 2021);
  });
  runDescriptiveStatistics(work, kNoWindow, 0, 4);
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[0].text, "Escoja una serie");
  EXPECT_EQ(platform.messages[1].text, "Demasiadas series escogidas");
  EXPECT_EQ(platform.messages[1].caption, "Aviso");
  ASSERT_EQ(platform.modalWindows.size(), 1u);
  ASSERT_EQ(platform.documents.size(), 1u);
  const std::vector<std::string> texts = platform.documents[0].pages[0].texts();
  EXPECT_EQ(texts.front(), "Medidas descriptivas");
  EXPECT_EQ(texts.size(), 1u + 1 + 9 + 1 + 36);
}

// The window dragged narrow (50 pixels of client): it prints the page a wide window prints,
// "Máximo" and every number as the window shows it, and on the screen scrolls sideways to the column's right
// side; the window asks for a width at which its menu shows whole.
TEST_F(DescriptiveTest, ANarrowWindowPrintsAtFullWidthAndScrollsSideways) {
  addSeries("A", {29739504.03, -51293018.88, 2.5, 80696969.01, 4});
  addSeries("B", {1, 3, 2, 5, 4});
  std::vector<std::vector<std::string>> printed;
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow" : "wide");
    platform.documents.clear();
    platform.onDialog(kDescriptiveSelectionDialog, [](HeadlessDialog& d) {
      for (int i = 0; i < 2; ++i) {
        d.choose(3001, 0);
        d.press(5010);
      }
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    platform.onModalWindow("descriptivas", [&](HeadlessWindow& w) {
      EXPECT_TRUE(w.spec().horizontalScrollBar);
      EXPECT_GT(w.spec().minimumClient.width, 0);
      if (narrow) w.resize({50, 300});
      w.paint();
      const int overhang = w.scrollRange[static_cast<int>(ScrollBar::kHorizontal)].second;
      if (narrow) {
        EXPECT_GT(overhang, 0);
        w.procedure().onScroll(w, ScrollBar::kHorizontal, ScrollAction::kBottom, 0);
        const RecordingCanvas shown = w.paint();
        EXPECT_EQ(w.scrollPosition(ScrollBar::kHorizontal), overhang);
        int rightSide = -1;
        for (const auto& op : shown.ops)
          if (op.kind == RecordingCanvas::OpKind::kLine && op.rect.left == op.rect.right)
            rightSide = std::max(rightSide, op.rect.left);
        EXPECT_GE(rightSide, 0);
        EXPECT_LT(rightSide, 50);
      } else {
        EXPECT_EQ(overhang, 0);
      }
      w.procedure().onCommand(w, 2006);
      w.procedure().onCommand(w, 2021);
    });
    runDescriptiveStatistics(work, kNoWindow, 0, 4);
    ASSERT_EQ(platform.documents.size(), 1u);
    printed.push_back(platform.documents[0].pages[0].texts());
  }
  EXPECT_EQ(printed[1], printed[0]);
  const auto has = [&](const std::string& part) {
    return std::any_of(printed[1].begin(), printed[1].end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("Máximo"));
  EXPECT_TRUE(has("80696969.0"));
}

// Nine series, the most there may be, on a short page: the printout goes on over pages of
// the one job, each with its box, its title and its number, every line once and in order.
TEST_F(DescriptiveTest, ALongPrintoutGoesOnOverNumberedPages) {
  const std::vector<std::string> series = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (const std::string& name : series) addSeries(name, {1, 3, 2, 5, 4});
  platform.onDialog(kDescriptiveSelectionDialog, [](HeadlessDialog& d) {
    for (int i = 0; i < 9; ++i) {
      d.choose(3001, 0);
      d.press(5010);
    }
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  platform.onModalWindow("descriptivas", [&](HeadlessWindow& w) {
    w.paint();
    w.procedure().onCommand(w, 2006);
    w.procedure().onCommand(w, 2021);
  });
  platform.printerPageSize = Size{1200, 700};  // 35 rows of 18 pixels below the margin
  runDescriptiveStatistics(work, kNoWindow, 0, 4);
  AnalysisLines shown;
  std::vector<std::string> names;
  for (const std::string& name : series) names.push_back(name + std::string(11, ' '));
  ASSERT_TRUE(descriptiveStatisticsLines(work, names, 0, 4, shown, kNoWindow));
  ASSERT_EQ(shown.size(), 1u + 9 + 1 + 36);
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_TRUE(platform.documents[0].ended);
  const auto pages = platform.receivedPages();
  ASSERT_GE(pages.size(), 2u);
  std::vector<std::string> printed;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto texts = pages[p].texts();
    EXPECT_EQ(texts.front(), "Medidas descriptivas");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Página.:   " + std::to_string(p + 1)), 1);
    for (std::size_t i = 1; i < texts.size(); ++i)
      if (texts[i].rfind("Página.:", 0) != 0) printed.push_back(texts[i]);
    for (const auto& op : pages[p].ops) EXPECT_LT(std::max(op.rect.top, op.rect.bottom), 700);
  }
  ASSERT_EQ(printed.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(printed[i], shown[i].text) << i;
}

TEST_F(DescriptiveTest, ASeriesDeletedSinceTheChoiceIsRefusedAtPoint86) {
  addSeries("A", {1, 2});
  AnalysisLines lines;
  EXPECT_FALSE(descriptiveStatisticsLines(work, {"GONE        "}, 0, 1, lines, kNoWindow));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Serie no Encontrada. Pto 86");
}

}  // namespace
}  // namespace tarsil
