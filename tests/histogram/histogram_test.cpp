// The histogram: class counts written out by hand, the window's bars and labels from the
// recorded drawing, the printout on the headless printer, the dialog and the statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/histogram.h"
#include "services.h"
#include "statements/statement_interpreter.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {
namespace {

const double kMissing = std::nan("");
using Op = RecordingCanvas::Op;
using OpKind = RecordingCanvas::OpKind;

// What a histogram window showed: the state it was opened over and its paint.
struct Shown {
  std::vector<double> bounds;       // classCount + 1
  std::vector<double> frequencies;  // classCount
  HistogramSettings settings;
  RecordingCanvas paint;
};

class HistogramTest : public ::testing::Test {
 protected:
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> workPtr = std::make_unique<Workspace>();
  Workspace& work = *workPtr;
  std::vector<Shown> shown;
  bool printFromWindow = false;
  std::optional<Size> windowSize;  // the user's size of the window, before it paints

  void SetUp() override {
    ASSERT_TRUE(createWorkStores(work, kNoWindow));
    initWorkSession(work);
    work.seriesStore.dataType = kUndated;
    work.seriesStore.observationCount = 60;
    for (int t = 0; t < kMaxObservations; ++t)
      std::snprintf(work.seriesStore.periodLabels[t], kPeriodLabelSize, "%d", t + 1);
    for (const char* form : {"histograma", "histograma_sentencia"}) {
      platform.onModalWindow(form, [this](HeadlessWindow& window) {
        if (windowSize) window.resize(*windowSize);
        const HistogramData& data = histogramData();
        const auto count = static_cast<std::size_t>(data.classCount);
        shown.push_back({std::vector<double>(data.classBounds.begin(),
                                             data.classBounds.begin() + count + 1),
                         std::vector<double>(data.classFrequencies.begin(),
                                             data.classFrequencies.begin() + count),
                         histogramSettings(), window.paint()});
        if (printFromWindow) window.procedure().onCommand(window, 2006);
        window.procedure().onCommand(window, 2021);
      });
    }
  }

  // A series from observation 0; NaN entries are missing (their slot holds a stale 123).
  void addSeries(const std::string& name, const std::vector<double>& values) {
    SeriesStore& store = work.seriesStore;
    const int column = store.seriesCount++;
    std::memset(store.seriesNames[column], ' ', kNameLength);
    std::memcpy(store.seriesNames[column], name.data(), name.size());
    store.seriesNames[column][kNameLength] = '\0';
    for (std::size_t i = 0; i < values.size(); ++i) {
      const bool present = !std::isnan(values[i]);
      store.values[i][column] = present ? values[i] : 123.0;
      store.presence[i][column] = present ? 1 : 0;
    }
    store.firstObservation[column] = 0;
    store.lastObservation[column] = static_cast<int16_t>(values.size() - 1);
  }

  void hist(const std::string& statement, int first = 0, int last = 9) {
    runHistogramStatement(work, kNoWindow, statement, first, last);
  }

  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

std::vector<double> oneToTen() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }

// The filled rectangles after the window's white background: the bars.
std::vector<Op> bars(const std::vector<Op>& ops) {
  std::vector<Op> found;
  for (const Op& op : ops)
    if (op.kind == OpKind::kRectangle && !(op.brush.colour == kWhite)) found.push_back(op);
  return found;
}

std::vector<Op> textsBelow(const std::vector<Op>& ops, int y) {
  std::vector<Op> found;
  for (const Op& op : ops)
    if (op.kind == OpKind::kText && op.rect.top > y) found.push_back(op);
  return found;
}

// ---------------------------------------------------------------------------------------
// Class counts of the statement

struct CountCase {
  const char* name;
  std::vector<double> values;
  std::string statement;
  int first;
  int last;
  std::vector<double> bounds;
  std::vector<double> counts;
};

class StatementCounts : public HistogramTest,
                        public ::testing::WithParamInterface<CountCase> {};

TEST_P(StatementCounts, MatchCountsByHand) {
  const CountCase& c = GetParam();
  addSeries("X", c.values);
  hist(c.statement, c.first, c.last);
  ASSERT_EQ(shown.size(), 1u) << (platform.messages.empty() ? "" : platform.messages[0].text);
  ASSERT_EQ(shown[0].bounds.size(), c.bounds.size());
  for (std::size_t k = 0; k < c.bounds.size(); ++k)
    EXPECT_NEAR(shown[0].bounds[k], c.bounds[k], 1e-12) << "bound " << k;
  EXPECT_EQ(shown[0].frequencies, c.counts);
}

// Classes are closed on the left; the last one also holds its upper bound.
INSTANTIATE_TEST_SUITE_P(
    Histogram, StatementCounts,
    ::testing::Values(
        // Width (10 - 1) / 3 = 3: {1,2,3} {4,5,6} {7,8,9,10}.
        CountCase{"ThreeClassesOverTheRange", oneToTen(), "HIST X INTERX 3", 0, 9,
                  {1, 4, 7, 10}, {3, 3, 4}},
        // Decimal X limits: width (10.5 - 0.5) / 5 = 2, two values a class.
        CountCase{"DecimalXLimits", oneToTen(), "HIST X MINX 0.5 MAXX 10.5 INTERX 5", 0, 9,
                  {0.5, 2.5, 4.5, 6.5, 8.5, 10.5}, {2, 2, 2, 2, 2}},
        // Present values 1, 3, 5, 6 only: the stale 123 of the missing slots is no value.
        CountCase{"MissingValuesLeftOut", {1, kMissing, 3, kMissing, 5, 6}, "HIST X INTERX 2",
                  0, 5, {1, 3.5, 6}, {2, 2}},
        // The sample 3..10 (rows 2..9): width 3.5, {3,4,5,6} {7,8,9,10}.
        CountCase{"SampleNotFromTheFirstRow", oneToTen(), "HIST X INTERX 2", 2, 9,
                  {3, 6.5, 10}, {4, 4}},
        // MINX alone: the last bound is the largest value; values below 4 are outside.
        CountCase{"MinimumAloneKeepsTheLargestValue", oneToTen(), "HIST X MINX 4 INTERX 2", 0,
                  9, {4, 7, 10}, {3, 4}},
        // Values outside MINX..MAXX fall in no class.
        CountCase{"ValuesOutsideTheLimits", oneToTen(), "HIST X MINX 2 MAXX 4 INTERX 2", 0, 9,
                  {2, 3, 4}, {1, 2}},
        // All negative: the last bound is the largest (negative) value.
        CountCase{"NegativeValues", {-9, -7, -5, -3, -1}, "HIST X INTERX 2", 0, 4,
                  {-9, -5, -1}, {2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistogramTest, IntervalCountsAreClampedAndTheLastWordIsAName) {
  addSeries("X", oneToTen());
  struct Case {
    const char* statement;
    int classes;
    int divisions;
  };
  const Case cases[] = {
      {"HIST X", 10, 10},           {"HIST X INTERX 1", 2, 10},
      {"HIST X INTERX 40", 18, 10}, {"HIST X INTERX 1000000000000", 18, 10},
      {"HIST X INTERY 2", 10, 4},   {"HIST X INTERY 50", 10, 20},
      {"HIST X INTERX", 10, 10},    {"HIST INTERX 3 X", 3, 10},
  };
  for (const Case& c : cases) {
    shown.clear();
    hist(c.statement);
    ASSERT_EQ(shown.size(), 1u) << c.statement;
    EXPECT_EQ(static_cast<int>(shown[0].frequencies.size()), c.classes) << c.statement;
    EXPECT_EQ(shown[0].settings.yAxisDivisions, c.divisions) << c.statement;
    EXPECT_EQ(shown[0].settings.titleShown, 0) << c.statement;
  }
}

TEST_F(HistogramTest, TheLastWordThatNamesASeriesWins) {
  addSeries("HIST", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  addSeries("Y", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  hist("HIST INTERX 2");  // the verb names a series
  hist("HIST Y INTERX 2");
  hist("HIST Y HIST INTERX 2");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].bounds, (std::vector<double>{1, 5.5, 10}));
  EXPECT_EQ(shown[1].bounds, (std::vector<double>{10, 55, 100}));
  EXPECT_EQ(shown[2].bounds, (std::vector<double>{1, 5.5, 10}));
}

// ---------------------------------------------------------------------------------------
// Refusals: the message, no window, the work as it was

struct RefusalCase {
  const char* name;
  std::vector<double> values;
  std::string statement;
  std::string message;
};

class StatementRefusals : public HistogramTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StatementRefusals, ShowTheirMessageAndOpenNoWindow) {
  const RefusalCase& c = GetParam();
  addSeries("X", c.values);
  std::vector<double> before(10);
  for (int t = 0; t < 10; ++t) before[t] = work.seriesStore.values[t][0];
  hist(c.statement);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(platform.modalWindows.empty());
  ASSERT_EQ(messageTexts(), std::vector<std::string>{c.message});
  EXPECT_EQ(platform.messages[0].caption, "Aviso");
  EXPECT_EQ(work.seriesStore.seriesCount, 1);
  for (int t = 0; t < 10; ++t) EXPECT_EQ(work.seriesStore.values[t][0], before[t]);
}

const std::vector<double> kAllMissing(10, kMissing);

INSTANTIATE_TEST_SUITE_P(
    Histogram, StatementRefusals,
    ::testing::Values(
        RefusalCase{"NoSeriesNamed", oneToTen(), "HIST INTERX 5", "Variable no encontrada"},
        RefusalCase{"KeywordValueIsNoSeries", oneToTen(), "HIST INTERX X",
                    "Variable no encontrada"},
        RefusalCase{"ConstantSeries", std::vector<double>(10, 4.0), "HIST X",
                    std::string(histogram_text::kConstantSeries)},
        RefusalCase{"AllMissing", kAllMissing, "HIST X MINX 0 MAXX 1",
                    std::string(histogram_text::kNoValues)},
        RefusalCase{"EqualLimits", oneToTen(), "HIST X MINX 5 MAXX 5",
                    std::string(histogram_text::kBadLimits)},
        RefusalCase{"LimitsNotIncreasing", oneToTen(), "HIST X MINX 9 MAXX 1",
                    std::string(histogram_text::kBadLimits)},
        RefusalCase{"MaximumBelowTheSeries", oneToTen(), "HIST X MAXX -3",
                    std::string(histogram_text::kBadLimits)}),
    [](const auto& info) { return std::string(info.param.name); });

// A present value that is infinite or undefined is named as such, whatever limits are typed.
TEST_F(HistogramTest, InfiniteOrUndefinedValuesAreRefusedAsSuch) {
  const double kValues[] = {std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  addSeries("X", oneToTen());
  for (double value : kValues) {
    for (const char* statement : {"HIST X", "HIST X MINX 0", "HIST X MAXX 20",
                                  "HIST X MINX 0 MAXX 20 INTERX 4"}) {
      SCOPED_TRACE(std::to_string(value) + " " + statement);
      platform.messages.clear();
      work.seriesStore.values[6][0] = value;
      hist(statement);
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(messageTexts(),
                std::vector<std::string>{std::string(histogram_text::kUndefinedValues)});
    }
  }
  // Outside the sample such a value plays no part.
  platform.messages.clear();
  hist("HIST X", 0, 5);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(HistogramTest, AWorkWithoutADataTypeIsRefused) {
  addSeries("X", oneToTen());
  work.seriesStore.dataType = kNoDataType;
  hist("HIST X");
  EXPECT_EQ(openHistogram(work, kNoWindow, 0, 9), 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(platform.dialogs.empty());
  ASSERT_EQ(platform.messages.size(), 2u);
  for (const auto& m : platform.messages) {
    EXPECT_EQ(m.text, "Tipo de datos no válido");
    EXPECT_EQ(m.caption, "Proceso cancelado");
  }
}

// ---------------------------------------------------------------------------------------
// The window's drawing

TEST_F(HistogramTest, BarsAndLabelsFollowTheCounts) {
  addSeries("X", oneToTen());
  work.settings.decimalsSetting = 2;
  hist("HIST X INTERX 3 INTERY 4");  // counts 3, 3, 4 over 1, 4, 7, 10
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<Op>& ops = shown[0].paint.ops;
  // Client 820 x 510, characters 8 wide, lines 16 + 2 high.
  const int left = 15 * 8, right = 820 - 15 * 8, top = 4 * 18, bottom = 510 - 4 * 18;
  const int w = std::min((right - left) / 3, 100);  // 100
  const int x0 = left + ((right - left) - 3 * w) / 2;
  const std::vector<Op> drawn = bars(ops);
  ASSERT_EQ(drawn.size(), 3u);
  const double counts[] = {3, 3, 4};
  const Colour greys[] = {{200, 200, 200}, {225, 225, 225}, {250, 250, 250}};
  for (int c = 0; c < 3; ++c) {
    // The Y axis runs from 0 to the largest count, 4.
    const int height = static_cast<int>(bottom - counts[c] / 4.0 * (bottom - top));
    EXPECT_EQ(drawn[c].rect, (Rect{x0 + c * w, height, x0 + (c + 1) * w, bottom})) << c;
    EXPECT_EQ(drawn[c].brush.colour, greys[c]);
    EXPECT_EQ(drawn[c].pen.width, 2);
  }
  // X labels: every bound, trimmed, at its tick one line below the axis; under them the
  // count of what the classes hold.
  const char* xLabels[] = {"1.00", "4.00", "7.00", "10.00"};
  std::vector<Op> below = textsBelow(ops, bottom);
  ASSERT_EQ(below.size(), 5u);
  EXPECT_EQ(below.back().text, "Valores contados: 10 de 10    Fuera de los límites: 0");
  EXPECT_EQ(below.back().rect.left, left);
  EXPECT_EQ(below.back().rect.top, bottom + 3 * 18);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(below[c].text, xLabels[c]);
    EXPECT_EQ(below[c].rect.left, x0 + c * w);
    EXPECT_EQ(below[c].rect.top, bottom + 18);
  }
  // Y labels: the counts 0 to 4, whole, a blank and a field of six, each centred on its
  // tick.
  const char* yLabels[] = {"      0", "      1", "      2", "      3", "      4"};
  int found = 0;
  for (const Op& op : ops) {
    if (op.kind != OpKind::kText || op.rect.left >= left) continue;
    ASSERT_LT(found, 5);
    EXPECT_EQ(op.text, yLabels[found]);
    EXPECT_EQ(op.rect.left, left - 8 * 8);
    EXPECT_EQ(op.rect.top, static_cast<int>(bottom - found * (bottom - top) / 4.0) - 9);
    ++found;
  }
  EXPECT_EQ(found, 5);
}

TEST_F(HistogramTest, EqualCountsFillThePlotOnScreenAndOnPaper) {
  addSeries("X", oneToTen());
  printFromWindow = true;
  hist("HIST X INTERX 2");  // counts 5 and 5
  ASSERT_EQ(shown.size(), 1u);
  const int top = 4 * 18, bottom = 510 - 4 * 18;
  for (const Op& bar : bars(shown[0].paint.ops)) {
    EXPECT_EQ(bar.rect.top, top);
    EXPECT_EQ(bar.rect.bottom, bottom);
  }
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].name, "Imprime1: Imprimiendo");
  ASSERT_EQ(platform.documents[0].pages.size(), 1u);
  const std::vector<Op>& page = platform.documents[0].pages[0].ops;
  // The Y axis is the vertical line at the plot's left edge.
  int axisTop = -1, axisBottom = -1, axisX = -1;
  for (const Op& op : page)
    if (op.kind == OpKind::kLine && op.rect.left == op.rect.right && axisX < 0 &&
        op.rect.bottom - op.rect.top > 100) {
      axisX = op.rect.left, axisTop = op.rect.top, axisBottom = op.rect.bottom;
    }
  ASSERT_GT(axisX, 0);
  // The plot keeps the screen's size in characters and lines.
  EXPECT_EQ(axisBottom - axisTop, (bottom - top) / 18 * 18);
  const std::vector<Op> printed = bars(page);
  ASSERT_EQ(printed.size(), 2u);
  for (const Op& bar : printed) {
    // Counts 5 on the screen's axis from 0 to 5: the plot's whole height.
    EXPECT_EQ(bar.rect.top, axisTop);
    EXPECT_LE(bar.rect.right - bar.rect.left, 8 * 8);
  }
  // Y labels 0, 1, ..., 5 on paper: whole counts.
  const std::vector<std::string> texts = platform.documents[0].pages[0].texts();
  for (const char* count : {"      0", "      1", "      5"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), count), texts.end()) << count;
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "   0.50"), texts.end());
}

TEST_F(HistogramTest, PaperKeepsTheLargestCountAndLeavesOutCrowdedLabels) {
  std::vector<double> values;
  for (int t = 0; t < 60; ++t) values.push_back(1e6 + t * 1000.5);
  addSeries("X", values);
  work.settings.decimalsSetting = 6;
  printFromWindow = true;
  hist("HIST X INTERX 18", 0, 59);
  ASSERT_EQ(platform.documents.size(), 1u);
  const std::vector<Op>& page = platform.documents[0].pages[0].ops;
  int ticks = 0, labels = 0;
  for (const Op& op : page) {
    if (op.kind == OpKind::kLine && op.rect.left == op.rect.right && op.rect.bottom - op.rect.top == 8)
      ++ticks;
    if (op.kind == OpKind::kText && op.text.rfind("1.0", 0) == 0 &&
        op.text.find("E+06") == 6)
      ++labels;
  }
  EXPECT_EQ(ticks, 19);  // every bound has its tick
  EXPECT_GT(labels, 0);
  // Bounds some 3279 apart: four mantissa decimals tell them apart ("1.0033E+06"); labels of
  // 10 characters 8 characters apart: some are left out.
  EXPECT_LT(labels, 19);
  // Largest count 4 (60 values in 18 classes): the axis ends there, as on the screen.
  const std::vector<std::string> texts = platform.documents[0].pages[0].texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "      4"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "      5"), texts.end());
}

// The printout is the picture on the screen: the same Y axis whatever the counts (a tallest
// class of 1,129 of 1,859 values, equal classes, a user's limits), so the same Y labels, and
// each bar at the same share of the plot's height.
TEST_F(HistogramTest, PaperTakesTheScreensYAxis) {
  std::vector<double> returns;  // two classes: 1,129 values in the first, 730 in the second
  for (int t = 0; t < 1859; ++t) returns.push_back(t < 1129 ? 0.0 : 1.0);
  const struct {
    const char* name;
    std::vector<double> values;
    const char* options;
  } cases[] = {{"TallestOf1129", returns, "INTERX 2"},
               {"EqualCounts", oneToTen(), "INTERX 2"},
               {"UserLimits", oneToTen(), "INTERX 3 MINY 1 MAXY 7 INTERY 3"}};
  work.seriesStore.observationCount = 1859;
  printFromWindow = true;
  // The Y axis (the longest vertical line), the Y labels left of it, and the bars' heights as
  // shares of the axis.
  struct Picture {
    std::vector<std::string> labels;
    std::vector<double> shares;
  };
  const auto pictureOf = [](const std::vector<Op>& ops) {
    Op axis;
    for (const Op& op : ops)
      if (op.kind == OpKind::kLine && op.rect.left == op.rect.right &&
          op.rect.bottom - op.rect.top > axis.rect.bottom - axis.rect.top)
        axis = op;
    Picture picture;
    for (const Op& op : ops)
      if (op.kind == OpKind::kText && op.rect.left < axis.rect.left &&
          op.rect.top < axis.rect.bottom)
        picture.labels.push_back(op.text);
    for (const Op& bar : bars(ops))
      picture.shares.push_back(static_cast<double>(axis.rect.bottom - bar.rect.top) /
                               (axis.rect.bottom - axis.rect.top));
    return picture;
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string name = "X" + std::to_string(i);
    addSeries(name, cases[i].values);
    shown.clear();
    platform.documents.clear();
    hist("HIST " + name + " " + cases[i].options, 0,
         static_cast<int>(cases[i].values.size()) - 1);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(platform.documents.size(), 1u);
    const Picture screen = pictureOf(shown[0].paint.ops);
    const Picture paper = pictureOf(platform.documents[0].pages[0].ops);
    ASSERT_FALSE(screen.labels.empty());
    EXPECT_EQ(paper.labels, screen.labels);
    ASSERT_EQ(paper.shares.size(), screen.shares.size());
    for (std::size_t c = 0; c < screen.shares.size(); ++c)
      EXPECT_NEAR(paper.shares[c], screen.shares[c], 0.02) << "class " << c;
  }
}

// The X labels written at `top`, left to right.
std::vector<Op> labelsAt(const std::vector<Op>& ops, int top) {
  std::vector<Op> found;
  for (const Op& op : ops)
    if (op.kind == OpKind::kText && op.rect.top == top) found.push_back(op);
  std::sort(found.begin(), found.end(),
            [](const Op& a, const Op& b) { return a.rect.left < b.rect.left; });
  return found;
}

// The pairs of neighbouring labels whose extents, by the canvas's text width, touch or overlap.
std::vector<std::string> overlappingLabels(const std::vector<Op>& labels) {
  RecordingCanvas measure;
  measure.setFont(FontKind::kFixed);
  std::vector<std::string> found;
  for (std::size_t i = 1; i < labels.size(); ++i) {
    const Op& before = labels[i - 1];
    if (before.rect.left + measure.textWidth(before.text) >= labels[i].rect.left)
      found.push_back(before.text + " | " + labels[i].text);
  }
  return found;
}

// Values of ±1e6: bounds from -1000000.00 to 1000000.00 by 200000, labels of 4 to 11
// characters. On paper as on the screen a label is written only where it clears the one
// before it, every bound keeping its tick.
TEST_F(HistogramTest, PrintedBoundLabelsNeverRunIntoEachOther) {
  std::vector<double> values;
  for (int t = 0; t < 60; ++t) values.push_back(-1e6 + t * (2e6 / 59));
  addSeries("X", values);
  printFromWindow = true;
  hist("HIST X", 0, 59);
  ASSERT_EQ(shown.size(), 1u);
  const int bottom = 510 - 4 * 18;
  const std::vector<Op> screen = labelsAt(shown[0].paint.ops, bottom + 18);
  EXPECT_GE(screen.size(), 2u);
  EXPECT_EQ(overlappingLabels(screen), std::vector<std::string>{});
  ASSERT_EQ(platform.documents.size(), 1u);
  const std::vector<Op>& page = platform.documents[0].pages[0].ops;
  int axisBottom = -1, ticks = 0;
  for (const Op& op : page)
    if (op.kind == OpKind::kLine && op.rect.left == op.rect.right && axisBottom < 0 &&
        op.rect.bottom - op.rect.top > 100)
      axisBottom = op.rect.bottom;
  ASSERT_GT(axisBottom, 0);
  for (const Op& op : page)
    if (op.kind == OpKind::kLine && op.rect.left == op.rect.right &&
        op.rect.top == axisBottom - 4 && op.rect.bottom == axisBottom + 4)
      ++ticks;
  EXPECT_EQ(ticks, 11);
  const std::vector<Op> printed = labelsAt(page, axisBottom + 2 * 8);
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.front().text, "-1000000.00");
  EXPECT_EQ(overlappingLabels(printed), std::vector<std::string>{});
}

// A histogram over a user's X limits says how many of the sample's values its classes hold
// and how many fell outside them, on the screen and on paper; a missing value is neither.
TEST_F(HistogramTest, SaysHowManyValuesItCountedAndHowManyFellOutside) {
  std::vector<double> values;
  for (int k = 0; k < 32; ++k) values.push_back(5.5 + k * (5.0 / 31));  // 5.5 .. 10.5, inside
  for (int k = 0; k < 12; ++k) values.push_back(1 + k * 0.35);          // 1 .. 4.85, below
  for (int k = 0; k < 11; ++k) values.push_back(10.6 + k);              // above
  values.push_back(kMissing);
  ASSERT_EQ(values.size(), 56u);
  addSeries("X", values);
  printFromWindow = true;
  const struct {
    const char* statement;
    const char* line;
  } cases[] = {
      {"HIST MINX 5.5 MAXX 10.5 X", "Valores contados: 32 de 55    Fuera de los límites: 23"},
      {"HIST X", "Valores contados: 55 de 55    Fuera de los límites: 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    shown.clear();
    platform.documents.clear();
    hist(c.statement, 0, 55);
    ASSERT_EQ(shown.size(), 1u);
    double counted = 0;
    for (double f : shown[0].frequencies) counted += f;
    const std::vector<Op> below = textsBelow(shown[0].paint.ops, 510 - 4 * 18);
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(below.back().text, c.line);
    EXPECT_EQ(below.back().text.find(std::to_string(static_cast<int>(counted)) + " de 55"),
              std::string("Valores contados: ").size());
    ASSERT_EQ(platform.documents.size(), 1u);
    const std::vector<std::string> texts = platform.documents[0].pages[0].texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.line), texts.end());
    EXPECT_EQ(drawingOutside(platform.documents[0].pages[0].ops, platform.printerPageSize),
              std::vector<std::string>{});
  }
}

// Class bounds and counts of any magnitude are written so that they fit and neighbours read
// differently: bounds near 1e14 and 1e-13 take the exponent form, every label is distinct,
// and no two X labels overlap.
TEST_F(HistogramTest, TheCountLineIsWholeInTheSmallestWindow) {
  std::vector<double> values;
  for (int k = 0; k < 32; ++k) values.push_back(5.5 + k * (5.0 / 31));
  for (int k = 0; k < 23; ++k) values.push_back(100 + k);
  addSeries("X", values);
  // Three fifths of the window's opening size of 820 x 510.
  windowSize = Size{492, 306};
  hist("HIST MINX 5.5 MAXX 10.5 X", 0, 54);
  ASSERT_EQ(shown.size(), 1u);
  bool found = false;
  for (const Op& op : shown[0].paint.ops)
    if (op.kind == RecordingCanvas::OpKind::kText &&
        op.text == "Valores contados: 32 de 55    Fuera de los límites: 23") {
      found = true;
      EXPECT_GT(op.rect.left, 0);
      EXPECT_LE(op.rect.right, 492);
      EXPECT_LE(op.rect.bottom, 306);
    }
  EXPECT_TRUE(found);
}

TEST_F(HistogramTest, BoundsOfEveryMagnitudeAreReadable) {
  for (double unit : {1e14, 1e-13, 1e300, 1e-300}) {
    SCOPED_TRACE(unit);
    shown.clear();
    work.seriesStore.seriesCount = 0;
    std::vector<double> values;
    for (int t = 0; t < 60; ++t) values.push_back(unit * (1 + t / 40.0));
    addSeries("X", values);
    work.settings.decimalsSetting = 2;
    hist("HIST X INTERX 18", 0, 59);
    ASSERT_EQ(shown.size(), 1u);
    const int bottom = 510 - 4 * 18;
    std::vector<Op> labels;
    for (const Op& op : textsBelow(shown[0].paint.ops, bottom))
      if (op.rect.top == bottom + 18) labels.push_back(op);
    ASSERT_GE(labels.size(), 4u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_NE(labels[i].text.find('E'), std::string::npos) << labels[i].text;
      EXPECT_LE(labels[i].text.size(), 12u) << labels[i].text;
      if (i == 0) continue;
      EXPECT_NE(labels[i].text, labels[i - 1].text);
      EXPECT_GE(labels[i].rect.left,
                labels[i - 1].rect.left + static_cast<int>(labels[i - 1].text.size()) * 8 + 8);
    }
  }
}

// Counts are whole: the count axis steps by the least whole number that keeps to the
// divisions asked for, and marks its multiples within the range.
TEST(HistogramCountAxisTest, MarksStandAtWholeCounts) {
  const struct {
    double low, high;
    int divisions;
    std::vector<double> marks;
  } cases[] = {
      {0, 1, 4, {0, 1}},                  // three values one a class: not 0.25, 0.50, 0.75
      {0, 3, 10, {0, 1, 2, 3}},           // fewer counts than divisions
      {0, 4, 4, {0, 1, 2, 3, 4}},
      {0, 1130, 10, {0, 113, 226, 339, 452, 565, 678, 791, 904, 1017, 1130}},
      {0, 1129, 10, {0, 113, 226, 339, 452, 565, 678, 791, 904, 1017}},  // a user's maximum
      {0.5, 10, 5, {2, 4, 6, 8, 10}},     // a user's minimum between counts
      {0, 0.1, 4, {0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wholeCountMarks(c.low, c.high, c.divisions), c.marks) << c.low << ".." << c.high;
  EXPECT_EQ(wholeCountStep(0, 1129, 10), 113);
  EXPECT_EQ(wholeCountStep(0, 0.1, 4), 1);
}

TEST_F(HistogramTest, AxisValuesFollowTheDecimalsSetting) {
  work.settings.decimalsSetting = 0;
  HistogramData data;
  data.decimalsRef = &work.settings.decimalsSetting;
  EXPECT_EQ(formatHistogramAxisValue(data, 12), "     12");  // a blank, then six wide
  work.settings.decimalsSetting = 3;
  EXPECT_EQ(formatHistogramAxisValue(data, -1.5), " -1.500");
  EXPECT_EQ(formatHistogramAxisValue(data, 123456789.0), " 123456789.000");  // never cut
}

TEST_F(HistogramTest, AUsersYMinimumIsKept) {
  addSeries("X", oneToTen());
  hist("HIST X INTERX 2 MINY 0.5 MAXY 10 INTERY 5");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].settings.yAxisMinimum, 0.5);
  EXPECT_EQ(shown[0].settings.yMinimumIsDefault, 0);
  std::vector<std::string> texts = shown[0].paint.texts();
  // The axis starts at 0.5; its ticks stand at the whole counts 2, 4, … 10.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "   0.50"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "      2"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "     10"), texts.end());
}

// A Y range that only a long exponent form tells apart ("1.00000000010E-03"): on the screen
// at every size, as on paper, each Y label ends (measured at the canvas's font) before its
// tick and the axis, and starts on the window or the page.
TEST_F(HistogramTest, WideYLabelsStandClearOfTheAxis) {
  addSeries("X", oneToTen());
  printFromWindow = true;
  const auto yLabels = [](const std::vector<Op>& ops) {
    // The Y axis: the longest vertical line; the labels: numbers left of it, above its foot.
    Op axis;
    for (const Op& op : ops)
      if (op.kind == OpKind::kLine && op.rect.left == op.rect.right &&
          op.rect.bottom - op.rect.top > axis.rect.bottom - axis.rect.top)
        axis = op;
    std::vector<Op> labels;
    for (const Op& op : ops) {
      const auto first = op.text.find_first_not_of(' ');
      if (op.kind == OpKind::kText && op.rect.left < axis.rect.left &&
          op.rect.top < axis.rect.bottom && first != std::string::npos &&
          std::string("-0123456789").find(op.text[first]) != std::string::npos)
        labels.push_back(op);
    }
    return std::pair(axis.rect.left, labels);
  };
  for (const Size window : {Size{492, 306}, Size{820, 510}, Size{1001, 799}, Size{1279, 1023}}) {
    SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
    shown.clear();
    platform.documents.clear();
    windowSize = window;
    hist("HIST X INTERX 2 MINY 0.001 MAXY 0.0010000000001 INTERY 10");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(platform.documents.size(), 1u);
    const Size page = platform.printerPageSize;
    const RecordingCanvas measure(page);
    const struct {
      const char* name;
      const std::vector<Op>& ops;
      int width;
    } surfaces[] = {{"screen", shown[0].paint.ops, window.width},
                    {"paper", platform.documents[0].pages[0].ops, page.width}};
    for (const auto& surface : surfaces) {
      SCOPED_TRACE(surface.name);
      const auto [axisX, labels] = yLabels(surface.ops);
      ASSERT_EQ(labels.size(), 11u);
      const int cw = measure.textMetrics().averageCharWidth;
      for (const Op& op : labels) {
        EXPECT_GT(op.text.size(), 14u) << op.text;  // wider than the margin
        EXPECT_GE(op.rect.left, 0) << op.text;
        // Every tick runs from at most a character left of the axis.
        EXPECT_LE(op.rect.left + measure.textWidth(op.text), axisX - cw) << op.text;
      }
    }
  }
}

TEST_F(HistogramTest, ALongTitleOverhangsThePlotEvenly) {
  addSeries("X", oneToTen());
  const std::string title(60, 'T');
  platform.onDialog(kHistogramDialog, [&](HeadlessDialog& d) {
    d.choose(3001, 0);
    d.type(238, title);
    d.press(1);
    d.press(2);
  });
  openHistogram(work, kNoWindow, 0, 9);
  ASSERT_EQ(shown.size(), 1u);
  const int left = 120, right = 700;
  bool found = false;
  for (const Op& op : shown[0].paint.ops)
    if (op.kind == OpKind::kText && op.text == title) {
      found = true;
      EXPECT_EQ(op.rect.left, left + ((right - left) - 60 * 8) / 2);
      EXPECT_EQ(op.rect.top, 4 * 18 - 2 * 18);
    }
  EXPECT_TRUE(found);
}

// A window of any size prints whole: nothing leaves the page, and the Y labels and the
// title are on it (A4 at 300 and at 150 dots per inch: 310 and 155 headless columns).
TEST_F(HistogramTest, PrintsWholeWhateverTheWindowSize) {
  addSeries("X", oneToTen());
  const std::string title = "Distribución de X";
  printFromWindow = true;
  const Size pages[] = {{2480, 3508}, {1240, 1754}};
  const std::optional<Size> windows[] = {std::nullopt, Size{1600, 1000}, Size{4000, 3000}};
  for (const Size page : pages)
    for (const std::optional<Size>& window : windows) {
      SCOPED_TRACE("page " + std::to_string(page.width) + " window " +
                   (window ? std::to_string(window->width) : "template"));
      platform.documents.clear();
      platform.printerPageSize = page;
      windowSize = window;
      platform.onDialog(kHistogramDialog, [&](HeadlessDialog& d) {
        d.choose(3001, 0);
        d.type(238, title);
        d.press(1);
        d.press(2);
      });
      openHistogram(work, kNoWindow, 0, 9);
      ASSERT_EQ(platform.documents.size(), 1u);
      const PrintedPage& printed = platform.documents[0].pages[0];
      EXPECT_EQ(drawingOutside(printed.ops, page), std::vector<std::string>{});
      const std::vector<std::string> texts = printed.texts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), title), texts.end());
      EXPECT_NE(std::find(texts.begin(), texts.end(), "      0"), texts.end());
    }
}

// ---------------------------------------------------------------------------------------
// The dialog

class HistogramDialogTest : public HistogramTest {
 protected:
  // Runs the dialog: the series chosen, `fill` on the controls, then OK and Cancel.
  void runDialog(const std::function<void(HeadlessDialog&)>& fill, bool chooseSeries = true) {
    platform.onDialog(kHistogramDialog, [&](HeadlessDialog& d) {
      if (chooseSeries) d.choose(3001, 0);
      fill(d);
      d.press(1);
      stayedOpen = d.isOpen();
      d.press(2);
    });
    EXPECT_EQ(openHistogram(work, kNoWindow, 0, 9), 0);
  }
  bool stayedOpen = false;
};

TEST_F(HistogramDialogTest, DefaultsGiveTenClassesOverTheSampleRange) {
  std::vector<double> values;
  for (int t = 0; t < 50; ++t) values.push_back(std::sin(t * 0.7) * 10 + t * 0.1);
  addSeries("X", values);
  platform.onDialog(kHistogramDialog, [&](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "HISTOGRAMA");
    EXPECT_EQ(d.items(3001), std::vector<std::string>{"X           "});
    d.choose(3001, 0);
    d.press(1);
    d.press(2);
  });
  openHistogram(work, kNoWindow, 0, 49);
  ASSERT_EQ(shown.size(), 1u);
  const double smallest = *std::min_element(values.begin(), values.end());
  const double largest = *std::max_element(values.begin(), values.end());
  ASSERT_EQ(shown[0].bounds.size(), 11u);
  EXPECT_EQ(shown[0].bounds[0], smallest);
  EXPECT_EQ(shown[0].bounds[10], largest);  // exactly, or the largest value is lost
  double total = 0;
  for (double f : shown[0].frequencies) total += f;
  EXPECT_EQ(total, 50);
  for (int k = 0; k < 10; ++k) {
    EXPECT_NEAR(shown[0].bounds[k + 1] - shown[0].bounds[k], (largest - smallest) / 10, 1e-12);
    // Each class counted by hand from the values.
    int expected = 0;
    for (double v : values)
      if (v >= shown[0].bounds[k] && (v < shown[0].bounds[k + 1] || (k == 9 && v == largest)))
        ++expected;
    EXPECT_EQ(shown[0].frequencies[k], expected) << k;
  }
  EXPECT_EQ(shown[0].settings.yAxisDivisions, 4);  // the divisions edit starts empty
  EXPECT_EQ(shown[0].settings.title, "");          // the blank title trimmed
  EXPECT_EQ(histogramSettings().titleShown, 1);    // back to the defaults after the window
}

struct BoundsCase {
  const char* name;
  std::vector<std::string> typed;  // edits 120.. in order
  std::vector<double> bounds;
  std::vector<double> counts;  // of 1..10
};

class DialogBounds : public HistogramDialogTest,
                     public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(DialogBounds, FormClassesFromTheIncreasingRun) {
  addSeries("X", oneToTen());
  runDialog([&](HeadlessDialog& d) {
    d.press(4014);
    for (std::size_t k = 0; k < GetParam().typed.size(); ++k)
      d.type(120 + static_cast<int>(k), GetParam().typed[k]);
  });
  ASSERT_EQ(shown.size(), 1u) << (platform.messages.empty() ? "" : platform.messages[0].text);
  EXPECT_EQ(shown[0].bounds, GetParam().bounds);
  EXPECT_EQ(shown[0].frequencies, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Histogram, DialogBounds,
    ::testing::Values(
        // The sixth edit, empty, reads as 0 and ends the run.
        BoundsCase{"FiveBounds", {"1", "2", "3", "5", "8"}, {1, 2, 3, 5, 8}, {1, 1, 2, 4}},
        // The first empty edit (0) is above -3 and joins the run; 0 is not above it.
        BoundsCase{"NegativeBoundsRunToZero", {"-5", "-4", "-3"}, {-5, -4, -3, 0}, {0, 0, 0}},
        BoundsCase{"TenBoundsNineClasses",
                   {"0.5", "1.5", "2.5", "3.5", "4.5", "5.5", "6.5", "7.5", "8.5", "10.5"},
                   {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 10.5},
                   {1, 1, 1, 1, 1, 1, 1, 1, 2}},
        BoundsCase{"TextAfterTheNumberIgnored", {"1x", " 4.5 y", "1e1z"}, {1, 4.5, 10}, {4, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistogramDialogTest, RefusalsKeepTheDialogOpen) {
  addSeries("X", oneToTen());
  struct Case {
    const char* name;
    std::function<void(HeadlessDialog&)> fill;
    bool chooseSeries;
    std::string message;
  };
  const Case cases[] = {
      {"no series", [](HeadlessDialog&) {}, false, "Serie no válida."},
      {"equal first bounds",
       [](HeadlessDialog& d) {
         d.press(4014);
         d.type(120, "3");
         d.type(121, "3");
         d.type(122, "5");
       },
       true, "Introduzca al menos tres límites crecientes"},
      {"all bounds empty", [](HeadlessDialog& d) { d.press(4014); }, true,
       "Introduzca al menos tres límites crecientes"},
      {"limits not increasing",
       [](HeadlessDialog& d) {
         d.press(4015);
         d.type(220, "8");
         d.type(221, "2");
         d.type(222, "4");
       },
       true, std::string(histogram_text::kBadLimits)},
  };
  for (const Case& c : cases) {
    platform.messages.clear();
    stayedOpen = false;
    runDialog(c.fill, c.chooseSeries);
    EXPECT_TRUE(stayedOpen) << c.name;
    EXPECT_TRUE(shown.empty()) << c.name;
    ASSERT_EQ(messageTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(platform.messages[0].caption, "Aviso") << c.name;
  }
}

TEST_F(HistogramDialogTest, LimitsAndYOptionsAreReadAsTheirKinds) {
  addSeries("X", oneToTen());
  struct Case {
    const char* intervals;
    const char* divisions;
    int classes;
    int shownDivisions;
  };
  const Case cases[] = {{"1", "", 2, 4}, {"30", "25", 18, 20}, {"3", "7", 3, 7}};
  for (const Case& c : cases) {
    shown.clear();
    runDialog([&](HeadlessDialog& d) {
      d.press(4015);
      d.type(220, "0.5");
      d.type(221, "10.5");
      d.type(222, c.intervals);
      d.type(213, c.divisions);
      d.press(4105);
      d.type(215, "2.9");  // a whole number: 2
      d.press(4025);
      d.type(216, "12.7");
    });
    ASSERT_EQ(shown.size(), 1u) << c.intervals;
    EXPECT_EQ(static_cast<int>(shown[0].frequencies.size()), c.classes);
    EXPECT_EQ(shown[0].bounds.front(), 0.5);
    EXPECT_NEAR(shown[0].bounds.back(), 10.5, 1e-12);
    EXPECT_EQ(shown[0].settings.yAxisDivisions, c.shownDivisions);
    EXPECT_EQ(shown[0].settings.yAxisMinimum, 2);
    EXPECT_EQ(shown[0].settings.yAxisMaximum, 12);
    EXPECT_EQ(shown[0].settings.yMinimumIsDefault, 0);
  }
}

TEST_F(HistogramDialogTest, ConstantAndMissingSeriesAreRefused) {
  addSeries("C", std::vector<double>(10, 2.5));
  addSeries("M", kAllMissing);
  for (int index : {0, 1}) {
    platform.messages.clear();
    platform.onDialog(kHistogramDialog, [&](HeadlessDialog& d) {
      d.choose(3001, index);
      d.press(1);
      EXPECT_TRUE(d.isOpen());
      d.press(2);
    });
    openHistogram(work, kNoWindow, 0, 9);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{std::string(
                                  index == 0 ? histogram_text::kConstantSeries
                                             : histogram_text::kNoValues)});
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(HistogramDialogTest, AnInfiniteValueIsRefusedAsSuch) {
  std::vector<double> values = oneToTen();
  values[3] = std::numeric_limits<double>::infinity();
  addSeries("X", values);
  platform.onDialog(kHistogramDialog, [&](HeadlessDialog& d) {
    d.choose(3001, 0);
    d.press(1);
    EXPECT_TRUE(d.isOpen());
    d.press(2);
  });
  openHistogram(work, kNoWindow, 0, 9);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{std::string(histogram_text::kUndefinedValues)});
  EXPECT_TRUE(shown.empty());
}

TEST_F(HistogramDialogTest, MenuOpensTheHelpAndTheDecimals) {
  addSeries("X", oneToTen());
  platform.onDialog(kHistogramHelp, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Histograma");
    d.press(1);
  });
  platform.onDialog(kHistogramDialog, [](HeadlessDialog& d) {
    d.menu(2046);
    d.menu(2007);
    d.press(2);
  });
  openHistogram(work, kNoWindow, 0, 9);
  const std::vector<int> ids = platform.dialogIds();
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[0], kHistogramDialog);
  EXPECT_EQ(ids[1], kHistogramHelp);
}

// ---------------------------------------------------------------------------------------
// Lenient numbers

TEST(HistogramNumbers, AreReadFromTheStartOfTheText) {
  const std::pair<const char*, double> decimals[] = {
      {"0.5", 0.5}, {" -3.25e1xyz", -32.5}, {"abc", 0}, {"", 0}, {"7e", 7}, {".5", 0.5},
      {"+2.", 2},   {"1e999", 0},            {"-", 0}};
  for (const auto& [text, value] : decimals) EXPECT_EQ(leadingDecimalNumber(text), value) << text;
  const std::pair<const char*, int> wholes[] = {
      {"2.9", 2}, {" -12abc", -12}, {"", 0}, {"x5", 0}, {"99999999999999", 2147483647}};
  for (const auto& [text, value] : wholes) EXPECT_EQ(leadingWholeNumber(text), value) << text;
}

// ---------------------------------------------------------------------------------------
// Through the interpreter

TEST_F(HistogramTest, TheInterpreterRunsHistAndGoesOn) {
  addSeries("X", oneToTen());
  runStatements(work, kNoWindow, 0, "hist x interx 3\nHIST INTERX 5\nDECI 3", 0, 9);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].frequencies, (std::vector<double>{3, 3, 4}));
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Variable no encontrada"});
  EXPECT_EQ(work.settings.decimalsSetting, 3);  // the statement after the failed HIST ran
  EXPECT_EQ(work.statementState.statementRunFailed, 0);
}

}  // namespace
}  // namespace tarsil
