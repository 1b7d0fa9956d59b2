// The graph windows on the headless platform: the GRAF statement and the selection dialogs,
// the series graph's ranges and marks, the residual and the observed-and-estimated graphs,
// their refusals, and the printouts of kinds 11, 14 and 15.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "reports/graphs.h"
#include "services.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

using testing::regressionWork;
using testing::setSeries;
using OpKind = RecordingCanvas::OpKind;

// A quarterly work of 1980.1 .. 1981.4 (8 observations) with series A, B and C.
std::unique_ptr<Workspace> quarterlyWork() {
  auto work = regressionWork({});
  SeriesStore& store = work->seriesStore;
  store.dataType = kQuarterly;
  for (int t = 0; t < 8; ++t) {
    const std::string label = std::to_string(1980 + t / 4) + "." + std::to_string(t % 4 + 1);
    std::memset(store.periodLabels[t], ' ', kPeriodLabelSize - 1);
    std::memcpy(store.periodLabels[t], label.data(), label.size());
    store.periodLabels[t][kPeriodLabelSize - 1] = '\0';
  }
  setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
  setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
  setSeries(*work, "C", 0, {5, 5, 5, 5, 5, 5, 5, 5});
  return work;
}

std::vector<std::string> messageTexts(const HeadlessPlatform& platform) {
  std::vector<std::string> texts;
  for (const auto& m : platform.messages) texts.push_back(m.text);
  return texts;
}

int windowsOpened(const HeadlessPlatform& platform, const std::string& className) {
  return static_cast<int>(std::count_if(platform.modalWindows.begin(), platform.modalWindows.end(),
                                        [&](const auto& w) { return w.className == className; }));
}

// ------------------------------------------------------------------------- GRAF

struct GrafCase {
  const char* name;
  const char* line;
  int windows;                       // series graph windows opened
  std::vector<std::string> plotted;  // trimmed
  std::string xSeries;               // trimmed; empty for a time graph
  std::string message;               // the one message, if any
};

class GrafStatementTest : public ::testing::TestWithParam<GrafCase> {};

TEST_P(GrafStatementTest, ReadsNamesKeywordsAndParentheses) {
  const GrafCase& c = GetParam();
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  runGraphStatement(*work, kNoWindow, c.line, 0, 7);
  EXPECT_EQ(windowsOpened(platform, "Grafico"), c.windows);
  const SeriesGraphState& state = seriesGraphState();
  if (c.windows > 0) {
    std::vector<std::string> plotted;
    for (const auto& name : state.plottedSeries) plotted.push_back(trimGraphText(name));
    EXPECT_EQ(plotted, c.plotted);
    EXPECT_EQ(trimGraphText(state.xSeriesName), c.xSeries);
    EXPECT_EQ(state.graphKind, c.xSeries.empty() ? 0 : 1);
    EXPECT_EQ(seriesGraph().settings.style, c.xSeries.empty() ? kGraphLines : kGraphSymbols);
  }
  if (c.message.empty()) {
    EXPECT_TRUE(platform.messages.empty()) << platform.messages[0].text;
  } else {
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.message);
    EXPECT_EQ(platform.messages[0].caption, "Aviso");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GrafStatementTest,
    ::testing::Values(
        GrafCase{"TimeGraph", "GRAF A B", 1, {"A", "B"}, "", ""},
        GrafCase{"Scatter", "GRAF (A) B C", 1, {"B", "C"}, "A", ""},
        GrafCase{"JoinedParenthesis", "GRAF B (A)", 1, {"B"}, "A", ""},
        GrafCase{"LastParenthesisWins", "GRAF (A) B (C)", 1, {"B"}, "C", ""},
        GrafCase{"UnknownXIgnored", "GRAF A (Z)", 1, {"A"}, "", ""},
        GrafCase{"UnclosedParenthesis", "GRAF A (B", 0, {}, "", "No se ha cerrado el paréntesis"},
        GrafCase{"OnlyTheXSeries", "GRAF (B)", 0, {}, "", "No se ha introducido ninguna serie válida"},
        GrafCase{"UnknownSeries", "GRAF Q R", 0, {}, "", "No se ha introducido ninguna serie válida"},
        GrafCase{"OverlongWord",
                 "GRAF AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                 "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA MINY 1234567890123456789012345678901234567"
                 "89012345678901234567890",
                 0, {}, "", "No se ha introducido ninguna serie válida"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GrafStatementTest, KeywordsSetTheSettings) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  runGraphStatement(*work, kNoWindow, "GRAF INTERY 5 A MINY -1 MAXY 100 INTERX 500 MINX 1980.2", 0, 7);
  const GraphSettings& s = seriesGraph().settings;
  EXPECT_EQ(s.yIntervals, 5);
  EXPECT_EQ(s.xIntervals, 7);  // 500 clamped to 100, then lowered to the 7 observations drawn
  EXPECT_FALSE(s.yMinimumIsDefault);
  EXPECT_DOUBLE_EQ(s.yMinimumValue, -1.0);
  EXPECT_DOUBLE_EQ(s.yMaximumValue, 100.0);
  EXPECT_EQ(trimGraphText(s.xMinimumText), "1980.2");
  EXPECT_EQ(seriesGraph().graphFirst, 1);
  EXPECT_DOUBLE_EQ(seriesGraph().yAxisMinimum, -1.0);
  EXPECT_DOUBLE_EQ(seriesGraph().yAxisMaximum, 100.0);
  // A keyword at the end of the line is a name, and ignored.
  runGraphStatement(*work, kNoWindow, "GRAF A INTERY", 0, 7);
  EXPECT_EQ(seriesGraph().settings.yIntervals, 10);
}

// ----------------------------------------------------------------- series graph

// The series graph of `line` painted once; returns the recorded paint.
RecordingCanvas paintSeriesGraph(HeadlessPlatform& platform, Workspace& work, const char* line,
                                 int first = 0, int last = 7) {
  RecordingCanvas painted;
  platform.onModalWindow("Grafico", [&](HeadlessWindow& w) { painted = w.paint(); });
  runGraphStatement(work, kNoWindow, line, first, last);
  return painted;
}

TEST(SeriesGraphTest, ConstantSeriesStandsInTheMiddleOfItsAxis) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  const RecordingCanvas canvas = paintSeriesGraph(platform, *work, "GRAF C");
  // 5 widened by half a tenth of its power of ten each way.
  EXPECT_DOUBLE_EQ(seriesGraph().yAxisMinimum, 4.95);
  EXPECT_DOUBLE_EQ(seriesGraph().yAxisMaximum, 5.05);
  // The series runs level across the middle of the plot: its seven segments in red at the
  // height of 5; the eighth red line is the legend's sample.
  const GraphLayout& l = seriesGraph().layout;
  const int middle = toDevice(valueToY(l, 5.0, 4.95, 5.05));
  EXPECT_GT(middle, l.plotTop + l.lineHeight);
  EXPECT_LT(middle, l.plotBottom);
  int red = 0, level = 0;
  for (const auto& op : canvas.ops)
    if (op.kind == OpKind::kLine && op.pen.colour == Colour{255, 0, 0}) {
      ++red;
      if (op.rect.top == middle && op.rect.bottom == middle) ++level;
    }
  EXPECT_EQ(red, 8);
  EXPECT_EQ(level, 7);
  EXPECT_TRUE(canvas.hasText("   5.00"));
}

TEST(SeriesGraphTest, MissingObservationBreaksTheLineAndAllMissingDrawsEmptyAxes) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  work->seriesStore.presence[3][testing::seriesIndex(*work, "A")] = 0;
  RecordingCanvas canvas = paintSeriesGraph(platform, *work, "GRAF A");
  int red = 0;
  for (const auto& op : canvas.ops)
    if (op.kind == OpKind::kLine && op.pen.colour == Colour{255, 0, 0}) ++red;
  EXPECT_EQ(red, 6);  // 7 segments less the two that reach the missing quarter, and the legend's
  for (int t = 0; t < 8; ++t) work->seriesStore.presence[t][testing::seriesIndex(*work, "A")] = 0;
  canvas = paintSeriesGraph(platform, *work, "GRAF A");
  EXPECT_TRUE(platform.messages.empty());
  // No value: the axis about zero.
  EXPECT_DOUBLE_EQ(seriesGraph().yAxisMinimum, -0.05);
  EXPECT_DOUBLE_EQ(seriesGraph().yAxisMaximum, 0.05);
}

TEST(SeriesGraphTest, QuarterlyMarksDropTheCenturyAndStartWhereAsked) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  RecordingCanvas canvas = paintSeriesGraph(platform, *work, "GRAF A INTERX 4");
  EXPECT_TRUE(canvas.hasText("80.1"));
  EXPECT_TRUE(canvas.hasText("80.3"));
  EXPECT_TRUE(canvas.hasText("81.1"));
  EXPECT_FALSE(canvas.hasText("1980.1"));
  // 1980 is no quarterly label: the graph starts at the sample's first observation.
  paintSeriesGraph(platform, *work, "GRAF A MINX 1980");
  EXPECT_EQ(seriesGraph().graphFirst, 0);
  // An end before the start draws two observations from the start.
  paintSeriesGraph(platform, *work, "GRAF A MINX 1981.1 MAXX 1980.2");
  EXPECT_EQ(seriesGraph().graphFirst, 4);
  EXPECT_EQ(seriesGraph().graphLast, 5);
}

TEST(SeriesGraphTest, OneObservationAndOneYIntervalAreRaisedToTwo) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  const RecordingCanvas canvas = paintSeriesGraph(platform, *work, "GRAF A INTERY 1", 2, 2);
  EXPECT_EQ(seriesGraph().settings.xIntervals, 2);
  EXPECT_EQ(seriesGraph().settings.yIntervals, 2);
  EXPECT_TRUE(canvas.hasText("80.3"));
  EXPECT_FALSE(canvas.hasText("80.4"));
}

TEST(SeriesGraphTest, ScatterPlacesPointsByTheXSeries) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  const RecordingCanvas canvas = paintSeriesGraph(platform, *work, "GRAF (A) B");
  const SeriesGraph& g = seriesGraph();
  EXPECT_DOUBLE_EQ(g.xAxisMinimum, 1.0);
  EXPECT_DOUBLE_EQ(g.xAxisMaximum, 8.0);
  int symbols = 0;
  for (const auto& op : canvas.ops)
    if (op.kind == OpKind::kRectangle && op.pen.colour == Colour{255, 0, 0}) ++symbols;
  EXPECT_EQ(symbols, 8);  // every point, X = 1 on the Y axis and B = -6 on the X axis too
}

TEST(SeriesGraphTest, SelectionDialogsChooseSeriesAndRefuseBadChoices) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  platform.onDialog(kScatterSelectionDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Gráficos de dispersión");
    d.press(kIdOk);  // nothing chosen
    d.press(5010);   // nothing selected to add
    d.chooseText(3001, "B");
    d.press(5010);
    d.chooseText(3001, "C");
    d.press(5010);
    d.type(179, "Q");
    d.press(kIdOk);  // no series Q
    d.type(179, "año");
    d.press(kIdOk);  // named upper-cased, the accented letter too
    d.type(179, "A");
    d.press(kIdOk);  // draws; the dialog stays
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  showSeriesDialog(*work, kNoWindow, 0, 7, 1);
  EXPECT_EQ(messageTexts(platform),
            (std::vector<std::string>{"No se ha introducido ninguna serie válida",
                                      "Error al crear la lista de series",
                                      "Serie no existe [Q           ]",
                                      "Serie no existe [" + padGraphName("AÑO") + "]"}));
  EXPECT_EQ(windowsOpened(platform, "Grafico"), 1);
  EXPECT_EQ(seriesGraphState().plottedSeries,
            (std::vector<std::string>{padGraphName("B"), padGraphName("C")}));
  EXPECT_EQ(seriesGraphState().xSeriesName, padGraphName("A"));
}

TEST(SeriesGraphTest, MoreThanFourThousandObservationsAreRefused) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  showSeriesDialog(*work, kNoWindow, 0, 4000, 0);
  EXPECT_EQ(messageTexts(platform),
            (std::vector<std::string>{"Excesivo número de datos para generar el gráfico"}));
  EXPECT_TRUE(platform.dialogs.empty());
}

TEST(SeriesGraphTest, StyleAndTitlesDialogsChangeTheNextDrawing) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  platform.onDialog(kGraphStyleDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.items(3001), (std::vector<std::string>{padGraphName("A"), padGraphName("B")}));
    d.press(5022);  // nothing selected
    d.choose(3001, 1);
    d.press(4027);  // blue
    d.press(5022);
    d.press(4037);  // thick
    d.press(5028);
    d.press(4040);  // bars
    d.press(kIdOk);
  });
  platform.onDialog(kSeriesGraphTitlesDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(213), "10");
    d.type(130, "  Ventas trimestrales  ");
    d.press(4105);
    d.type(215, "-2.5");
    d.type(213, "7");
    d.press(kIdOk);
  });
  RecordingCanvas painted;
  platform.onModalWindow("Grafico", [&](HeadlessWindow& w) { painted = w.paint(); });
  platform.onDialog(kTimeSelectionDialog, [](HeadlessDialog& d) {
    d.chooseText(3001, "A");
    d.press(5010);
    d.chooseText(3001, "B");
    d.press(5010);
    d.press(5026);
    d.press(5025);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  showSeriesDialog(*work, kNoWindow, 0, 7, 0);
  EXPECT_EQ(messageTexts(platform), (std::vector<std::string>{"Error al Crear La Lista de Series"}));
  const SeriesStyle& b = seriesGraphState().styles[1];
  EXPECT_EQ(b.colour, 2);
  EXPECT_EQ(b.width, 1);
  const GraphSettings& s = seriesGraph().settings;
  EXPECT_EQ(s.style, kGraphBars);
  EXPECT_EQ(s.mainTitle, "Ventas trimestrales");
  EXPECT_EQ(s.yIntervals, 7);
  EXPECT_DOUBLE_EQ(s.yMinimumValue, -2.5);
  EXPECT_TRUE(painted.hasText("Ventas trimestrales"));
  int blueBars = 0;
  for (const auto& op : painted.ops)
    if (op.kind == OpKind::kRectangle && op.pen.colour == Colour{0, 0, 255} && op.pen.width == 3)
      ++blueBars;
  // -4 and -6 lie below the user minimum of -2.5: their bars would stand outside the plot.
  EXPECT_EQ(blueBars, 6);
}

TEST(SeriesGraphTest, TitlesDialogShowsAUserMinimumAtFullPrecision) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  runGraphStatement(*work, kNoWindow, "GRAF A MINY 0.125", 0, 7);
  GraphSettings& s = seriesGraph().settings;
  platform.onDialog(kSeriesGraphTitlesDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(215), "0.125");
    EXPECT_TRUE(d.isChecked(4105));
    d.press(kIdOk);  // untouched: nothing changes
  });
  GraphTitlesDialog dialog(s, {"", true, true});
  runDialog(kNoWindow, kSeriesGraphTitlesDialog, dialog);
  EXPECT_DOUBLE_EQ(s.yMinimumValue, 0.125);
  EXPECT_FALSE(s.yMinimumIsDefault);
}

TEST(SeriesGraphTest, PrintsOnePageOfKindElevenWithThePlotRebuilt) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  platform.onModalWindow("Grafico", [&](HeadlessWindow& w) {
    w.paint();
    w.procedure().onCommand(w, kGraphPrintCommand);
  });
  runGraphStatement(*work, kNoWindow, "GRAF A B", 0, 7);
  ASSERT_EQ(platform.documents.size(), 1u);
  const PrintedDocument& doc = platform.documents[0];
  EXPECT_EQ(doc.name, "Imprime1: Imprimiendo");
  ASSERT_EQ(doc.pages.size(), 1u);
  const std::vector<std::string> texts = doc.pages[0].texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), padGraphName("A")), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "80.1"), texts.end());
  // No background rectangle on paper; the Y labels' tops stand at their marks.
  for (const auto& op : doc.pages[0].ops)
    EXPECT_FALSE(op.kind == OpKind::kRectangle && op.rect.left == 0 && op.rect.top == 0);
}

// --------------------------------------------------------------- residual graph

// Residuals of the regression fixture: _RES over 1990..1997 and sigma 2.
std::unique_ptr<Workspace> residualWork() {
  auto work = regressionWork({});
  setSeries(*work, "_RES", 0, {1.0, -1.5, 0.5, 2.0, -3.0, 1.0, 0.0, -0.5});
  return work;
}

TEST(ResidualGraphTest, RefusalsOpenNoWindow) {
  HeadlessPlatform platform;
  auto work = residualWork();
  work->seriesStore.dataType = kNoDataType;
  EXPECT_EQ(showResidualGraph(*work, kNoWindow, 0, 7, 2.0), 1);
  work->seriesStore.dataType = kAnnual;
  platform.queueAnswer(MessageAnswer::kCancel);
  EXPECT_EQ(showResidualGraph(*work, kNoWindow, 0, 7, 2.0), 0);
  auto bare = regressionWork({});  // no regression yet: no "_RES"
  platform.queueAnswer(MessageAnswer::kNo);
  showResidualGraph(*bare, kNoWindow, 0, 7, 2.0);
  EXPECT_EQ(messageTexts(platform),
            (std::vector<std::string>{"Tipo de datos no válido",
                                      "¿Desea ver los residuos estandarizados?",
                                      "¿Desea ver los residuos estandarizados?",
                                      "No existe la serie de residuos. Pto 1"}));
  EXPECT_EQ(platform.messages[1].caption, "Gráfico de los residuos");
  EXPECT_EQ(platform.messages[3].caption, "Proceso cancelado");
  EXPECT_EQ(GraphPenCache::liveCaches(), 0);
}

struct ResidualScaleCase {
  const char* name;
  bool standardised;
  double sigma;
  std::vector<double> residuals;
  bool userLimits;
  double userMinimum, userMaximum;
  double halfRange;
};

class ResidualScaleTest : public ::testing::TestWithParam<ResidualScaleCase> {};

TEST_P(ResidualScaleTest, ScaleIsSymmetricAboutZero) {
  const ResidualScaleCase& c = GetParam();
  HeadlessPlatform platform;
  auto work = regressionWork({});
  setSeries(*work, "_RES", 0, c.residuals);
  ResidualGraph& g = residualGraph();
  g.work = work.get();
  g.first = 0;
  g.last = static_cast<int>(c.residuals.size()) - 1;
  g.sigma = c.sigma;
  g.standardised = c.standardised;
  ASSERT_TRUE(g.open(kNoWindow));
  g.settings.yMinimumIsDefault = g.settings.yMaximumIsDefault = !c.userLimits;
  g.settings.yMinimumValue = c.userMinimum;
  g.settings.yMaximumValue = c.userMaximum;
  g.computeScale();
  EXPECT_DOUBLE_EQ(g.halfRange, c.halfRange);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResidualScaleTest,
    ::testing::Values(
        ResidualScaleCase{"Raw", false, 2.0, {1.0, -3.0, 2.0}, false, 0, 0, 3.0},
        ResidualScaleCase{"AllZero", false, 2.0, {0.0, 0.0}, false, 0, 0, 0.1},
        ResidualScaleCase{"AllPositive", false, 2.0, {1.0, 4.0}, false, 0, 0, 4.0},
        ResidualScaleCase{"AllNegative", false, 2.0, {-1.0, -4.0}, false, 0, 0, 4.0},
        ResidualScaleCase{"Standardised", true, 2.0, {100.0, -1.0}, false, 0, 0, 5.0},
        ResidualScaleCase{"UserMinusThreeTwo", false, 1.0, {0.5}, true, -3.0, 2.0, 3.0},
        ResidualScaleCase{"UserFiveTen", false, 1.0, {0.5}, true, 5.0, 10.0, 10.0},
        // A sigma of 0 never divides: drawn undivided on the standardised scale.
        ResidualScaleCase{"ZeroSigma", true, 0.0, {1.0}, false, 0, 0, 5.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResidualGraphTest, StandardisedGraphHasMarksBandAndHiddenLegend) {
  HeadlessPlatform platform;
  auto work = residualWork();
  RecordingCanvas painted;
  platform.onModalWindow("GraficoResiduos", [&](HeadlessWindow& w) {
    painted = w.paint();
    w.procedure().onCommand(w, kGraphPrintCommand);
  });
  platform.queueAnswer(MessageAnswer::kYes);
  showResidualGraph(*work, kNoWindow, 0, 7, 2.0);
  const ResidualGraph& g = residualGraph();
  EXPECT_DOUBLE_EQ(g.halfRange, 5.0);
  EXPECT_DOUBLE_EQ(g.divisor, 2.0);
  const GraphLayout& l = g.layout;
  const int h = (l.plotBottom - l.plotTop) / 2;
  const int y0 = l.plotTop + h;
  // Ten intervals: marks at -5, 5, -4, 4, ... and 0, which is written once, not over itself.
  for (const char* label : {"  -5.00", "   5.00", "  -4.00", "   0.00"})
    EXPECT_TRUE(painted.hasText(label)) << label;
  const std::vector<std::string> texts = painted.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "   0.00"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "  -0.00"), 0);
  EXPECT_FALSE(painted.hasText(padGraphName("_RES")));  // the legend starts hidden
  // The band: dotted lines two standard errors (2 of 5) from the zero line.
  std::vector<int> band;
  for (const auto& op : painted.ops)
    if (op.kind == OpKind::kLine && op.pen.style == PenStyle::kDot) band.push_back(op.rect.top);
  EXPECT_EQ(band, (std::vector<int>{static_cast<int>(y0 - 2.0 / 5.0 * h),
                                    static_cast<int>(y0 + 2.0 / 5.0 * h)}));
  // Years without their century under the plot.
  EXPECT_TRUE(painted.hasText("90"));
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].pages.size(), 1u);
  EXPECT_NE(std::find(platform.documents[0].pages[0].texts().begin(),
                      platform.documents[0].pages[0].texts().end(), "   5.00"),
            platform.documents[0].pages[0].texts().end());
}

TEST(ResidualGraphTest, OptionsMoveTheLabelsAndDropTheBand) {
  HeadlessPlatform platform;
  auto work = residualWork();
  RecordingCanvas painted;
  platform.onDialog(kResidualOptionsDialog, [](HeadlessDialog& d) {
    EXPECT_TRUE(d.isChecked(4012));
    EXPECT_TRUE(d.isChecked(4101));
    d.press(4011);
    d.press(4105);
    d.press(kIdOk);
  });
  platform.onModalWindow("GraficoResiduos", [&](HeadlessWindow& w) {
    w.procedure().onCommand(w, kGraphOptionsCommand);
    painted = w.paint();
  });
  platform.queueAnswer(MessageAnswer::kNo);
  showResidualGraph(*work, kNoWindow, 0, 7, 2.0);
  const GraphLayout& l = residualGraph().layout;
  const int y0 = l.plotTop + (l.plotBottom - l.plotTop) / 2;
  for (const auto& op : painted.ops) {
    EXPECT_NE(op.pen.style, PenStyle::kDot);
    if (op.kind == OpKind::kText && op.text == "90") {
      EXPECT_EQ(op.rect.top, y0 + l.lineHeight / 2);
    }
  }
}

// ------------------------------------------------------ observed and estimated graph

TEST(FitGraphTest, WeightedRegressionUsesTheUnweightedResiduals) {
  HeadlessPlatform platform;
  auto work = regressionWork({});  // Y = 3 5 4 7 8 7 10 11
  setSeries(*work, "_RES", 0, {9, 9, 9, 9, 9, 9, 9, 9});
  setSeries(*work, "_RESN", 0, {1, 1, 1, 1, 1, 1, 1, 1});
  RecordingCanvas painted;
  platform.onModalWindow("GraficoAjuste", [&](HeadlessWindow& w) {
    painted = w.paint();
    w.procedure().onCommand(w, kGraphPrintCommand);
  });
  openFitGraph(*work, kNoWindow, "Y", 0, 7, "MCP Y 1 X", 13);
  const FitGraph& g = fitGraph();
  EXPECT_DOUBLE_EQ(g.yMinimum, 2.0);  // the estimated 3 - 1
  EXPECT_DOUBLE_EQ(g.yMaximum, 11.0);
  EXPECT_TRUE(painted.hasText(padGraphName("V. ESTIM.")));
  EXPECT_TRUE(painted.hasText(padGraphName("Y")));
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].pages.size(), 1u);
  openFitGraph(*work, kNoWindow, "Y", 0, 7, "MC Y 1 X", 8);
  EXPECT_DOUBLE_EQ(fitGraph().yMinimum, -6.0);  // an ordinary one subtracts "_RES"
}

TEST(FitGraphTest, EqualValuesAreWidenedAboutTheirValueAndIntervalsAreRaised) {
  HeadlessPlatform platform;
  auto work = regressionWork({});
  setSeries(*work, "Y", 0, {4, 4, 4, 4, 4, 4, 4, 4});
  setSeries(*work, "_RES", 0, {0, 0, 0, 0, 0, 0, 0, 0});
  platform.onDialog(kFitGraphTitlesDialog, [](HeadlessDialog& d) {
    d.type(213, "-3");
    d.type(214, "50");
    d.press(kIdOk);
  });
  platform.onModalWindow("GraficoAjuste", [&](HeadlessWindow& w) {
    w.paint();
    w.procedure().onCommand(w, kGraphTitlesCommand);
    w.paint();
  });
  openFitGraph(*work, kNoWindow, "Y", 0, 7, "", 8);
  const FitGraph& g = fitGraph();
  EXPECT_DOUBLE_EQ(g.yMinimum, 3.95);
  EXPECT_DOUBLE_EQ(g.yMaximum, 4.05);
  EXPECT_EQ(g.settings.yIntervals, 2);
  EXPECT_EQ(g.settings.xIntervals, 8);
}

TEST(FitGraphTest, MissingSeriesCloseTheWindowBeforeItShows) {
  HeadlessPlatform platform;
  auto work = regressionWork({});
  int painted = 0;
  platform.onModalWindow("GraficoAjuste", [&](HeadlessWindow&) { ++painted; });
  openFitGraph(*work, kNoWindow, "NOSUCH", 0, 7, "", 8);
  openFitGraph(*work, kNoWindow, "Y", 0, 7, "", 8);  // no "_RES"
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(messageTexts(platform),
            (std::vector<std::string>{"No existe la variable dependiente. Pto 1",
                                      "No existe la serie de residuos. Pto 1"}));
  EXPECT_EQ(GraphPenCache::liveCaches(), 0);
}

TEST(GraphWindowTest, ResizeRelaysTheWindowOutAndKeepsTheMovedLegend) {
  HeadlessPlatform platform;
  auto work = quarterlyWork();
  platform.onModalWindow("Grafico", [&](HeadlessWindow& w) {
    GraphLayout& l = seriesGraph().layout;
    const Point centre{l.legendBox.midX(), l.legendBox.midY()};
    w.procedure().onMouseDown(w, MouseButton::kLeft, centre);
    EXPECT_EQ(w.cursor(), CursorShape::kMove);
    w.procedure().onMouseUp(w, MouseButton::kLeft, centre);
    w.procedure().onMouseDown(w, MouseButton::kLeft, centre);
    w.procedure().onMouseMove(w, {200, 150});
    const RecordingCanvas dragging = w.paint();
    EXPECT_FALSE(dragging.hasText(padGraphName("A")));  // entries wait for the release
    w.procedure().onMouseUp(w, MouseButton::kLeft, {200, 150});
    EXPECT_EQ(w.cursor(), CursorShape::kArrow);
    w.resize({1000, 700});
    EXPECT_EQ(l.plotRight, 1000 - 15 * l.charWidth);
    EXPECT_EQ(l.legendBox.left, 200);
    const RecordingCanvas after = w.paint();
    EXPECT_TRUE(after.hasText(padGraphName("A")));
  });
  runGraphStatement(*work, kNoWindow, "GRAF A", 0, 7);
  EXPECT_EQ(GraphPenCache::liveCaches(), 0);
}

// ------------------------------------------------------------- printed page size

// Each graph window prints whole whatever its size: nothing of the printout leaves the page,
// and the titles, the legend and the Y scale are on it. The pages are A4 at 300 and 150 dots
// per inch (310 and 155 columns of the headless font); the windows are the template's size,
// a large one and one far wider and taller than any page.
struct PrintedGraphKind {
  const char* name;
  const char* windowClass;
  GraphInstance& (*instance)();
  void (*open)(Workspace& work);
};

GraphInstance& seriesInstance() { return seriesGraph(); }
GraphInstance& residualInstance() { return residualGraph(); }
GraphInstance& fitInstance() { return fitGraph(); }

const PrintedGraphKind kPrintedGraphKinds[] = {
    {"time", "Grafico", seriesInstance,
     [](Workspace& work) { runGraphStatement(work, kNoWindow, "GRAF A B", 0, 7); }},
    {"scatter", "Grafico", seriesInstance,
     [](Workspace& work) { runGraphStatement(work, kNoWindow, "GRAF (A) B C", 0, 7); }},
    {"residuals", "GraficoResiduos", residualInstance,
     [](Workspace& work) { showResidualGraph(work, kNoWindow, 0, 7, 2.0); }},
    {"fit", "GraficoAjuste", fitInstance,
     [](Workspace& work) { openFitGraph(work, kNoWindow, "Y", 0, 7, "MC Y 1 X", 8); }},
};

// What a picture draws in one colour: its segments (the legend's sample lines included) and
// its symbols.
struct ColourCount {
  int lines = 0;
  int symbols = 0;
  friend bool operator==(const ColourCount&, const ColourCount&) = default;
};
ColourCount countColour(const std::vector<RecordingCanvas::Op>& ops, Colour colour) {
  ColourCount count;
  for (const auto& op : ops) {
    if (op.pen.colour != colour) continue;
    if (op.kind == OpKind::kLine) ++count.lines;
    if (op.kind == OpKind::kRectangle) ++count.symbols;
  }
  return count;
}
void PrintTo(const ColourCount& c, std::ostream* os) {
  *os << c.lines << " lines, " << c.symbols << " symbols";
}

// Long period labels under narrow intervals, and long numbers under the scatter's marks: in
// every graph, on the screen and on paper, an X label is written only where it clears the one
// before it, measured by the canvas's text width; the first is always written.
TEST(GraphLabelTest, XLabelsNeverRunIntoEachOther) {
  for (const PrintedGraphKind& kind : kPrintedGraphKinds) {
    SCOPED_TRACE(kind.name);
    HeadlessPlatform platform;
    platform.setDefaultAnswer(MessageAnswer::kYes);
    auto work = residualWork();
    work->settings.decimalsSetting = 6;
    std::vector<std::string> periods;
    for (int t = 0; t < 8; ++t) {
      const std::string label = "19PERIODO-NUMERO-" + std::to_string(t + 1);
      std::snprintf(work->seriesStore.periodLabels[t], kPeriodLabelSize, "%-29s", label.c_str());
      periods.push_back(label.substr(2));  // a dated work's labels lose their first two
    }
    setSeries(*work, "A", 0, {1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007,
                              1000008});
    setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
    setSeries(*work, "C", 0, {5, 5, 5, 5, 5, 5, 5, 5});
    RecordingCanvas screen;
    platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
      kind.instance().settings.xIntervals = 8;
      screen = w.paint();
      w.procedure().onCommand(w, kGraphPrintCommand);
    });
    kind.open(*work);
    ASSERT_EQ(platform.documents.size(), 1u);
    const Size page = platform.printerPageSize;
    const GraphLayout onPaper =
        printedGraphLayout(page, RecordingCanvas(page).textMetrics(), kind.instance());
    const bool scatter = std::string(kind.name) == "scatter";
    const struct {
      const char* name;
      const std::vector<RecordingCanvas::Op>& ops;
      GraphLayout layout;
    } surfaces[] = {{"screen", screen.ops, kind.instance().layout},
                    {"paper", platform.documents[0].pages[0].ops, onPaper}};
    for (const auto& surface : surfaces) {
      SCOPED_TRACE(surface.name);
      // The X labels: the period labels, or the texts on the scatter's label row.
      std::vector<RecordingCanvas::Op> labels;
      for (const auto& op : surface.ops) {
        if (op.kind != OpKind::kText) continue;
        const bool label =
            scatter ? op.rect.top == surface.layout.plotBottom + surface.layout.lineHeight / 2
                    : std::find(periods.begin(), periods.end(), op.text) != periods.end();
        if (label) labels.push_back(op);
      }
      std::sort(labels.begin(), labels.end(),
                [](const auto& a, const auto& b) { return a.rect.left < b.rect.left; });
      ASSERT_GE(labels.size(), 2u);
      EXPECT_LT(labels.size(), 8u);  // crowded: some are left out
      RecordingCanvas measure(page);
      for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_LT(labels[i - 1].rect.left + measure.textWidth(labels[i - 1].text),
                  labels[i].rect.left)
            << labels[i - 1].text << " | " << labels[i].text;
    }
  }
}

// Annual figures in a quarterly work and a series present every other quarter: every present
// value is drawn, joined to a present neighbour or standing as a symbol, on the screen and on
// paper, in every graph that draws series.
TEST(GraphSeriesTest, EveryGraphDrawsEveryPresentValue) {
  const Colour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  const auto cut = [](Workspace& work, const char* name, const char* pattern) {
    const int column = testing::seriesIndex(work, name);
    for (int t = 0; pattern[t] != '\0'; ++t) work.seriesStore.presence[t][column] = pattern[t] == 'P';
  };
  struct Case {
    const char* name;
    const char* windowClass;
    void (*open)(Workspace& work);
    std::vector<std::pair<Colour, ColourCount>> expected;  // legend samples included
  };
  const Case cases[] = {
      // GAP every other quarter, Q4 one in four, MIX runs of three, one and two.
      {"time", "Grafico",
       [](Workspace& work) { runGraphStatement(work, kNoWindow, "GRAF GAP Q4 MIX", 0, 7); },
       {{red, {1, 4}}, {green, {1, 2}}, {blue, {4, 1}}}},
      // The residuals every other year; the legend starts hidden.
      {"residuals", "GraficoResiduos",
       [](Workspace& work) { showResidualGraph(work, kNoWindow, 0, 7, 2.0); },
       {{red, {0, 4}}}},
      // The dependent every other year: observed and estimated values both gapped.
      {"fit", "GraficoAjuste",
       [](Workspace& work) { openFitGraph(work, kNoWindow, "Y", 0, 7, "MC Y 1 X", 8); },
       {{red, {1, 4}}, {green, {1, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    platform.setDefaultAnswer(MessageAnswer::kNo);
    auto work = residualWork();
    setSeries(*work, "GAP", 0, {1, 2, 3, 4, 5, 6, 7, 8});
    setSeries(*work, "Q4", 0, {8, 6, 4, 2, 0, -2, -4, -6});
    setSeries(*work, "MIX", 0, {5, 4, 5, 4, 5, 4, 5, 4});
    cut(*work, "GAP", "P.P.P.P.");
    cut(*work, "Q4", "P...P...");
    cut(*work, "MIX", "PPP.P.PP");
    cut(*work, "_RES", "P.P.P.P.");
    cut(*work, "Y", "P.P.P.P.");
    RecordingCanvas screen;
    platform.onModalWindow(c.windowClass, [&](HeadlessWindow& w) {
      screen = w.paint();
      w.procedure().onCommand(w, kGraphPrintCommand);
    });
    c.open(*work);
    ASSERT_EQ(platform.documents.size(), 1u);
    ASSERT_EQ(platform.documents[0].pages.size(), 1u);
    for (const auto& [colour, count] : c.expected) {
      EXPECT_EQ(countColour(screen.ops, colour), count);
      EXPECT_EQ(countColour(platform.documents[0].pages[0].ops, colour), count);
    }
  }
}

TEST(GraphPrintTest, EveryGraphPrintsWholeWhateverTheWindowSize) {
  const Size pages[] = {{2480, 3508}, {1240, 1754}};
  const std::optional<Size> windows[] = {std::nullopt, Size{1600, 1000}, Size{4000, 3000}};
  for (const PrintedGraphKind& kind : kPrintedGraphKinds)
    for (const Size page : pages)
      for (const std::optional<Size>& window : windows) {
        SCOPED_TRACE(std::string(kind.name) + " page " + std::to_string(page.width) +
                     " window " + (window ? std::to_string(window->width) : "template"));
        HeadlessPlatform platform;
        platform.printerPageSize = page;
        platform.setDefaultAnswer(MessageAnswer::kYes);
        RecordingCanvas screen;
        auto work = residualWork();
        setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
        setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
        setSeries(*work, "C", 0, {5, 5, 5, 5, 5, 5, 5, 5});
        platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
          if (window) w.resize(*window);
          GraphSettings& s = kind.instance().settings;
          s.mainTitle = "Producción y renta";
          s.yAxisTitle = "MILES";
          s.xAxisTitle = "Trimestres";
          s.legendVisible = true;
          screen = w.paint();
          w.procedure().onCommand(w, kGraphPrintCommand);
        });
        kind.open(*work);
        ASSERT_EQ(platform.documents.size(), 1u);
        ASSERT_EQ(platform.documents[0].pages.size(), 1u);
        const PrintedPage& printed = platform.documents[0].pages[0];
        EXPECT_EQ(drawingOutside(printed.ops, page), std::vector<std::string>{});
        const std::vector<std::string> texts = printed.texts();
        const auto has = [&](const std::string& text) {
          return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        EXPECT_TRUE(has("Producción y renta"));
        EXPECT_TRUE(has("Trimestres"));
        EXPECT_TRUE(has("M") && has("S"));  // the Y title, one letter a line
        // The legend's first entry, and at least three numbers of the Y scale.
        const std::vector<LegendEntry> entries = kind.instance().legendEntries();
        ASSERT_FALSE(entries.empty());
        EXPECT_TRUE(has(entries[0].name)) << entries[0].name;
        const auto numbers = std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
          return t.find('.') != std::string::npos &&
                 t.find_first_of("0123456789") != std::string::npos &&
                 t.find_first_not_of(" -.0123456789") == std::string::npos;
        });
        EXPECT_GE(numbers, 3);
        // The legend stands by the plot's right edge on paper as in the window.
        const GraphLayout& l = kind.instance().layout;
        const GraphLayout printedLayout = layoutPrintedGraph(
            page, RecordingCanvas(page).textMetrics(), kind.instance().printOffsets,
            kind.instance().raisePrintedSpare());
        EXPECT_EQ((printedLayout.plotRight - printedLayout.legendBox.right) / 8,
                  (l.plotRight - l.legendBox.right) / 8);
        // The legend box is hollow on the screen and on paper: what it stands over shows.
        const auto legendBrushes = [](const std::vector<RecordingCanvas::Op>& ops,
                                      const GraphBox& box) {
          std::vector<bool> hollow;
          for (const auto& op : ops)
            if (op.kind == OpKind::kRectangle &&
                op.rect == Rect{box.left, box.top, box.right, box.bottom})
              hollow.push_back(op.brush.hollow);
          return hollow;
        };
        EXPECT_EQ(legendBrushes(screen.ops, l.legendBox), std::vector<bool>{true});
        EXPECT_EQ(legendBrushes(printed.ops, printedLayout.legendBox), std::vector<bool>{true});
      }
}

// ------------------------------------------------------------- the plot's frame

// What a picture draws of its series and bands (lines and rectangles in a colour, or in the
// dotted black pen) that leaves the plot's frame, named for the message.
std::vector<std::string> drawingOutsideFrame(const std::vector<RecordingCanvas::Op>& ops,
                                             const GraphLayout& l) {
  std::vector<std::string> faults;
  for (const auto& op : ops) {
    if (op.kind != OpKind::kLine && op.kind != OpKind::kRectangle) continue;
    const bool band = op.pen.colour == kBlack && op.pen.style == PenStyle::kDot;
    if (op.pen.colour == kBlack && !band) continue;  // axes, marks and the legend's box
    const int left = std::min(op.rect.left, op.rect.right);
    const int right = std::max(op.rect.left, op.rect.right);
    const int top = std::min(op.rect.top, op.rect.bottom);
    const int bottom = std::max(op.rect.top, op.rect.bottom);
    if (left < l.plotLeft || right > l.plotRight || top < l.plotTop || bottom > l.plotBottom)
      faults.push_back(std::string(op.kind == OpKind::kLine ? "line " : "rectangle ") +
                       std::to_string(left) + "," + std::to_string(top) + " " +
                       std::to_string(right) + "," + std::to_string(bottom));
  }
  return faults;
}

// The lines and rectangles drawn in a colour, and the dotted black lines (the band).
struct FrameCount {
  int lines = 0;
  int rectangles = 0;
  int bandLines = 0;
  int toTop = 0;     // lines with an end on the frame's top
  int toBottom = 0;  // and on its bottom
};
FrameCount countInFrame(const std::vector<RecordingCanvas::Op>& ops, Colour colour,
                        const GraphLayout& l) {
  FrameCount count;
  for (const auto& op : ops) {
    if (op.kind == OpKind::kLine && op.pen.colour == kBlack && op.pen.style == PenStyle::kDot)
      ++count.bandLines;
    if (op.pen.colour != colour) continue;
    if (op.kind == OpKind::kRectangle) ++count.rectangles;
    if (op.kind != OpKind::kLine) continue;
    ++count.lines;
    if (op.rect.top == l.plotTop || op.rect.bottom == l.plotTop) ++count.toTop;
    if (op.rect.top == l.plotBottom || op.rect.bottom == l.plotBottom) ++count.toBottom;
  }
  return count;
}

// Every line, band, symbol and bar of every graph stays inside the plot's frame, on the screen
// and on paper, with a user Y range narrower than the data: lines that leave it are cut at its
// edge (or, where the graph leaves out what reaches past its range, left out), symbols and
// bars of values beyond it are left out, and a value inside that no drawn line reaches still
// stands as a symbol.
TEST(GraphFrameTest, EveryGraphDrawsItsSeriesInsideThePlotFrame) {
  const Colour red{255, 0, 0};
  struct Case {
    const char* name;
    const char* windowClass;
    GraphInstance& (*instance)();
    MessageAnswer answer;  // to the residual graph's question
    std::function<void(GraphSettings&)> set;
    void (*open)(Workspace& work);
    std::optional<int> lines, symbols, bandLines;  // of the first series, when fixed
    bool cutAtEdges;  // some lines run to the frame's top and bottom edges
  };
  const auto range = [](double low, double high, int style) {
    return [=](GraphSettings& s) {
      s.yMinimumIsDefault = s.yMaximumIsDefault = false;
      s.yMinimumValue = low;
      s.yMaximumValue = high;
      s.style = style;
      s.legendVisible = false;
    };
  };
  const Case cases[] = {
      // A = 1..8 between 3 and 6: its lines run off the top and the bottom, cut there.
      {"time lines", "Grafico", seriesInstance, MessageAnswer::kNo, range(3, 6, kGraphLines),
       [](Workspace& w) { runGraphStatement(w, kNoWindow, "GRAF A B MINY 3 MAXY 6", 0, 7); },
       std::nullopt, 0, 0, true},
      // The symbols of 3, 4, 5 and 6 only.
      {"time symbols", "Grafico", seriesInstance, MessageAnswer::kNo, range(3, 6, kGraphSymbols),
       [](Workspace& w) { runGraphStatement(w, kNoWindow, "GRAF A B MINY 3 MAXY 6", 0, 7); },
       0, 4, 0, false},
      {"time bars", "Grafico", seriesInstance, MessageAnswer::kNo, range(3, 6, kGraphBars),
       [](Workspace& w) { runGraphStatement(w, kNoWindow, "GRAF A B MINY 3 MAXY 6", 0, 7); },
       0, std::nullopt, 0, false},
      {"scatter", "Grafico", seriesInstance, MessageAnswer::kNo, range(3, 6, kGraphLinesSymbols),
       [](Workspace& w) { runGraphStatement(w, kNoWindow, "GRAF (A) B C MINY 3 MAXY 6", 0, 7); },
       std::nullopt, std::nullopt, 0, true},
      // Standardised on the scale -5 .. 5 with a standard error of 0.5: -6 loses its segments,
      // the band stands at ±2.
      {"residuals standardised", "GraficoResiduos", residualInstance, MessageAnswer::kYes,
       [](GraphSettings& s) { s.legendVisible = false; },
       [](Workspace& w) { showResidualGraph(w, kNoWindow, 0, 7, 0.5); }, 5, 0, 2, false},
      // Raw residuals on a user scale of ±1 with a standard error of 2: the band at ±4 is
      // left out; 1 and 0.5 keep their symbols, as no segment reaches them.
      {"residuals raw", "GraficoResiduos", residualInstance, MessageAnswer::kNo,
       range(-1, 1, kGraphLines), [](Workspace& w) { showResidualGraph(w, kNoWindow, 0, 7, 2.0); },
       2, 2, 0, false},
      {"residual bars", "GraficoResiduos", residualInstance, MessageAnswer::kNo,
       range(-1, 1, kGraphBars), [](Workspace& w) { showResidualGraph(w, kNoWindow, 0, 7, 2.0); },
       0, 5, 0, false},
      // Observed 3 5 4 7 8 7 10 11 between 4 and 8.
      {"fit", "GraficoAjuste", fitInstance, MessageAnswer::kNo, range(4, 8, kGraphLinesSymbols),
       [](Workspace& w) { openFitGraph(w, kNoWindow, "Y", 0, 7, "MC Y 1 X", 8); }, std::nullopt,
       5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    platform.setDefaultAnswer(c.answer);
    auto work = residualWork();
    setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
    setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
    setSeries(*work, "C", 0, {5, 5, 5, 5, 5, 5, 5, 5});
    RecordingCanvas screen;
    platform.onModalWindow(c.windowClass, [&](HeadlessWindow& w) {
      c.set(c.instance().settings);
      screen = w.paint();
      w.procedure().onCommand(w, kGraphPrintCommand);
    });
    c.open(*work);
    ASSERT_EQ(platform.documents.size(), 1u);
    ASSERT_EQ(platform.documents[0].pages.size(), 1u);
    const PrintedPage& printed = platform.documents[0].pages[0];
    const Size page = platform.printerPageSize;
    const GraphLayout onPaper =
        printedGraphLayout(page, RecordingCanvas(page).textMetrics(), c.instance());
    const struct {
      const char* name;
      const std::vector<RecordingCanvas::Op>& ops;
      GraphLayout layout;
    } surfaces[] = {{"screen", screen.ops, c.instance().layout}, {"paper", printed.ops, onPaper}};
    for (const auto& surface : surfaces) {
      SCOPED_TRACE(surface.name);
      EXPECT_EQ(drawingOutsideFrame(surface.ops, surface.layout), std::vector<std::string>{});
      const FrameCount count = countInFrame(surface.ops, red, surface.layout);
      if (c.lines) {
        EXPECT_EQ(count.lines, *c.lines);
      }
      if (c.symbols) {
        EXPECT_EQ(count.rectangles, *c.symbols);
      }
      if (c.bandLines) {
        EXPECT_EQ(count.bandLines, *c.bandLines);
      }
      if (c.cutAtEdges) {
        EXPECT_GT(count.toTop, 0);
        EXPECT_GT(count.toBottom, 0);
      }
      EXPECT_GT(count.lines + count.rectangles, 0);  // something of the series is drawn
    }
  }
}

// ------------------------------------------------------------- readable axes and labels

// The text rectangles of a picture that overlap another, or leave `area`, named for the message.
std::vector<std::string> crowdedTexts(const std::vector<RecordingCanvas::Op>& ops, Size area) {
  std::vector<const RecordingCanvas::Op*> texts;
  for (const auto& op : ops)
    if (op.kind == OpKind::kText && op.text.find_first_not_of(' ') != std::string::npos)
      texts.push_back(&op);
  // A text's ink: its leading and trailing blanks are not drawn.
  const auto ink = [](const RecordingCanvas::Op& op) {
    const int cw = (op.rect.right - op.rect.left) / std::max<int>(1, graphTextLength(op.text));
    const auto first = static_cast<int>(op.text.find_first_not_of(' '));
    const auto last = static_cast<int>(op.text.find_last_not_of(' '));
    return Rect{op.rect.left + first * cw, op.rect.top, op.rect.left + (last + 1) * cw,
                op.rect.bottom};
  };
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Rect a = ink(*texts[i]);
    if (a.left < 0 || a.top < 0 || a.right > area.width || a.bottom > area.height)
      faults.push_back("outside: '" + texts[i]->text + "'");
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const Rect b = ink(*texts[j]);
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
        faults.push_back("'" + texts[i]->text + "' over '" + texts[j]->text + "'");
    }
  }
  return faults;
}

// The Y scale as drawn: the heights of its marks and its labels (the texts that end left of
// the axis and hold a digit).
struct DrawnYScale {
  std::vector<int> markYs;
  std::vector<std::string> labels;
  int rightmostLabelEnd = 0;
};
DrawnYScale drawnYScale(const std::vector<RecordingCanvas::Op>& ops, const GraphLayout& l) {
  DrawnYScale scale;
  for (const auto& op : ops) {
    if (op.kind == OpKind::kLine && op.rect.left == l.plotLeft - l.charWidth &&
        op.rect.right == l.plotLeft && op.rect.top == op.rect.bottom)
      scale.markYs.push_back(op.rect.top);
    if (op.kind == OpKind::kText && op.rect.left < l.plotLeft &&
        op.text.find_first_of("0123456789") != std::string::npos) {
      scale.labels.push_back(trimGraphText(op.text));
      scale.rightmostLabelEnd = std::max(scale.rightmostLabelEnd, op.rect.right);
    }
  }
  return scale;
}

template <typename T>
bool allDistinct(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return std::adjacent_find(values.begin(), values.end()) == values.end();
}

// A constant at any magnitude, as a time graph (a level line) and as a scatter against itself
// (a point): on the screen and on paper, eleven Y marks at distinct heights with distinct
// labels left of the axis, and the line or the point inside the plot; the scatter's X labels
// distinct and on the page.
TEST(SeriesGraphTest, ConstantOfAnyMagnitudeGetsAReadableAxis) {
  const double values[] = {0.0,   1e-300, -1e-300, 3e-310, 1e-13,    7.25,     -7.25, 2e14,
                           -2e14, 1e300,  -1e300,  1e307,  -1e307,   1.7e308,  -1.7e308,
                           std::numeric_limits<double>::max()};
  for (const double value : values)
    for (const bool scatter : {false, true}) {
      char name[64];
      std::snprintf(name, sizeof name, "%g %s", value, scatter ? "scatter" : "time");
      SCOPED_TRACE(name);
      HeadlessPlatform platform;
      const Size page{2480, 3508};
      platform.printerPageSize = page;
      auto work = quarterlyWork();
      setSeries(*work, "C", 0, std::vector<double>(8, value));
      RecordingCanvas screen;
      Size client;
      platform.onModalWindow("Grafico", [&](HeadlessWindow& w) {
        screen = w.paint();
        client = w.clientSize();
        w.procedure().onCommand(w, kGraphPrintCommand);
      });
      runGraphStatement(*work, kNoWindow, scatter ? "GRAF (C) C" : "GRAF C", 0, 7);
      ASSERT_EQ(platform.documents.size(), 1u);
      ASSERT_EQ(platform.documents[0].pages.size(), 1u);
      SeriesGraph& g = seriesGraph();
      // The largest double is the range's top itself: nothing finite stands above it.
      const bool largest = value == std::numeric_limits<double>::max();
      EXPECT_LT(g.yAxisMinimum, value);
      if (largest) {
        EXPECT_EQ(g.yAxisMaximum, value);
      } else {
        EXPECT_GT(g.yAxisMaximum, value);
      }
      if (scatter) {
        EXPECT_LT(g.xAxisMinimum, value);
        if (largest) {
          EXPECT_EQ(g.xAxisMaximum, value);
        } else {
          EXPECT_GT(g.xAxisMaximum, value);
        }
      }
      const GraphLayout printedLayout = layoutPrintedGraph(
          page, RecordingCanvas(page).textMetrics(), g.printOffsets, g.raisePrintedSpare(),
          std::max(kPrintedGraphSideChars, g.longestYLabel() + 1 + kPrintedYLabelLeftChars));
      const struct {
        const char* where;
        const std::vector<RecordingCanvas::Op>& ops;
        const GraphLayout& l;
        Size area;
      } pictures[] = {{"screen", screen.ops, g.layout, client},
                      {"paper", platform.documents[0].pages[0].ops, printedLayout, page}};
      for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.where);
        const GraphLayout& l = picture.l;
        const DrawnYScale scale = drawnYScale(picture.ops, l);
        EXPECT_EQ(scale.markYs.size(), 11u);
        EXPECT_TRUE(allDistinct(scale.markYs));
        EXPECT_EQ(scale.labels.size(), 11u);
        EXPECT_TRUE(allDistinct(scale.labels)) << ::testing::PrintToString(scale.labels);
        EXPECT_LE(scale.rightmostLabelEnd, l.plotLeft - l.charWidth);
        EXPECT_EQ(crowdedTexts(picture.ops, picture.area), std::vector<std::string>{});
        bool drawn = false;
        std::vector<std::string> xLabels;
        for (const auto& op : picture.ops) {
          const bool red = op.pen.colour == Colour{255, 0, 0};
          const bool insideHeight = l.plotTop < op.rect.top && op.rect.bottom < l.plotBottom;
          if (!scatter && red && op.kind == OpKind::kLine && op.rect.left > l.plotLeft &&
              op.rect.right < l.legendBox.left && op.rect.top == op.rect.bottom && insideHeight)
            drawn = true;
          if (scatter && red && op.kind == OpKind::kRectangle && op.rect.left > l.plotLeft &&
              op.rect.right < l.plotRight && insideHeight)
            drawn = true;
          if (scatter && op.kind == OpKind::kText && op.rect.top == l.plotBottom + l.lineHeight / 2)
            xLabels.push_back(op.text);
        }
        EXPECT_TRUE(drawn);
        if (scatter) {
          EXPECT_GE(xLabels.size(), 2u);
          EXPECT_TRUE(allDistinct(xLabels)) << ::testing::PrintToString(xLabels);
        }
      }
    }
}

// Spreads that overflow when the plot's size multiplies them (from about 4e305 up to the whole
// span of the doubles), as a time graph and as a scatter against themselves: on the screen and
// on paper, all seven segments or all eight points inside the plot, higher values higher,
// and eleven distinct marks with distinct labels.
TEST(SeriesGraphTest, SpreadsUpToTheLargestDoubleStayInsideThePlot) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  const auto linear = [](double low, double high) {
    std::vector<double> v;
    v.push_back(low);
    for (int i = 1; i < 7; ++i) v.push_back(low / 7 * (7 - i) + high / 7 * i);
    v.push_back(high);
    return v;
  };
  const struct {
    const char* name;
    std::vector<double> values;
  } cases[] = {{"trend times 1e305", linear(1e305, 8e305)},
               {"1e307 to 1.7e308", linear(1e307, 1.7e308)},
               {"-1.7e308 to 1.7e308", linear(-1.7e308, 1.7e308)},
               {"whole span", linear(-kLargest, kLargest)}};
  for (const auto& c : cases)
    for (const bool scatter : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (scatter ? " scatter" : " time"));
      HeadlessPlatform platform;
      const Size page{2480, 3508};
      platform.printerPageSize = page;
      auto work = quarterlyWork();
      setSeries(*work, "C", 0, c.values);
      RecordingCanvas screen;
      Size client;
      platform.onModalWindow("Grafico", [&](HeadlessWindow& w) {
        screen = w.paint();
        client = w.clientSize();
        w.procedure().onCommand(w, kGraphPrintCommand);
      });
      runGraphStatement(*work, kNoWindow, scatter ? "GRAF (C) C" : "GRAF C", 0, 7);
      ASSERT_EQ(platform.documents.size(), 1u);
      ASSERT_EQ(platform.documents[0].pages.size(), 1u);
      SeriesGraph& g = seriesGraph();
      const GraphLayout printedLayout = layoutPrintedGraph(
          page, RecordingCanvas(page).textMetrics(), g.printOffsets, g.raisePrintedSpare(),
          std::max(kPrintedGraphSideChars, g.longestYLabel() + 1 + kPrintedYLabelLeftChars));
      const struct {
        const char* where;
        const std::vector<RecordingCanvas::Op>& ops;
        const GraphLayout& l;
      } pictures[] = {{"screen", screen.ops, g.layout},
                      {"paper", platform.documents[0].pages[0].ops, printedLayout}};
      for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.where);
        const GraphLayout& l = picture.l;
        const DrawnYScale scale = drawnYScale(picture.ops, l);
        EXPECT_EQ(scale.markYs.size(), 11u);
        EXPECT_TRUE(allDistinct(scale.markYs));
        EXPECT_EQ(scale.labels.size(), 11u);
        EXPECT_TRUE(allDistinct(scale.labels)) << ::testing::PrintToString(scale.labels);
        const auto inside = [&](int x, int y) {
          return l.plotLeft <= x && x <= l.plotRight && l.plotTop <= y && y <= l.plotBottom;
        };
        std::vector<Rect> drawn;
        for (const auto& op : picture.ops) {
          if (op.pen.colour != Colour{255, 0, 0}) continue;
          if (!scatter && op.kind == OpKind::kLine && op.rect.left > l.plotLeft &&
              op.rect.top != op.rect.bottom)
            drawn.push_back(op.rect);
          if (scatter && op.kind == OpKind::kRectangle) drawn.push_back(op.rect);
        }
        // Seven segments, or eight symbols: the lowest stands on the corner of the axes.
        ASSERT_EQ(drawn.size(), scatter ? 8u : 7u);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
          const Rect& r = drawn[i];
          // A symbol stands on its point and reaches right and down from it.
          EXPECT_TRUE(inside(r.left, r.top) && (scatter || inside(r.right, r.bottom))) << i;
          // Rising values: each segment climbs; each point stands above the one before it.
          if (!scatter) {
            EXPECT_LT(r.bottom, r.top) << i;
          } else if (i > 0) {
            EXPECT_LT(r.top, drawn[i - 1].top) << i;
          }
        }
      }
    }
}

// A wide window of values from -1e7 to 5e7 printed: every Y label stands left of the axis,
// clear of the X labels, with the margin widened for the longest.
TEST(GraphPrintTest, PrintedYLabelsStandLeftOfTheAxis) {
  for (const PrintedGraphKind& kind : kPrintedGraphKinds) {
    SCOPED_TRACE(kind.name);
    HeadlessPlatform platform;
    const Size page{2480, 3508};
    platform.printerPageSize = page;
    platform.setDefaultAnswer(MessageAnswer::kNo);
    auto work = residualWork();
    setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
    setSeries(*work, "B", 0, {-1e7, 0, 1e7, 2e7, 3e7, 4e7, 5e7, 4.5e7});
    setSeries(*work, "C", 0, {-1e7, 5e7, 1e7, 2e7, 3e7, 4e7, 5e7, 4.5e7});
    setSeries(*work, "Y", 0, {-1e7, 0, 1e7, 2e7, 3e7, 4e7, 5e7, 4.5e7});
    setSeries(*work, "_RES", 0, {-1e7, 0, 1e7, 2e7, -3e7, 4e7, -5e7, 4.5e7});
    platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
      w.resize({1600, 500});
      w.paint();
      w.procedure().onCommand(w, kGraphPrintCommand);
    });
    kind.open(*work);
    ASSERT_EQ(platform.documents.size(), 1u);
    const auto& ops = platform.documents[0].pages[0].ops;
    GraphInstance& g = kind.instance();
    const GraphLayout l = layoutPrintedGraph(
        page, RecordingCanvas(page).textMetrics(), g.printOffsets, g.raisePrintedSpare(),
        std::max(kPrintedGraphSideChars, g.longestYLabel() + 1 + kPrintedYLabelLeftChars));
    const DrawnYScale scale = drawnYScale(ops, l);
    EXPECT_GE(scale.labels.size(), 3u);
    EXPECT_GE(g.longestYLabel(), 11);  // "50000000.00" or its exponent form
    EXPECT_LE(scale.rightmostLabelEnd, l.plotLeft - l.charWidth);
    for (const auto& op : ops) {
      if (op.kind == OpKind::kText && op.rect.left < l.plotLeft) {
        EXPECT_GE(op.rect.left, 0);
      }
    }
    EXPECT_EQ(crowdedTexts(ops, page), std::vector<std::string>{});
  }
}

// A time graph of one observation, on the screen and on paper: a single X mark and a single
// point, in the series' colour inside the plot.
TEST(SeriesGraphTest, OneObservationDrawsASingleMarkAndASinglePoint) {
  HeadlessPlatform platform;
  const Size page{2480, 3508};
  platform.printerPageSize = page;
  auto work = quarterlyWork();
  setSeries(*work, "C", 0, {1, 2, 3, -39, 5, 6, 7, 8});
  RecordingCanvas screen;
  platform.onModalWindow("Grafico", [&](HeadlessWindow& w) {
    screen = w.paint();
    w.procedure().onCommand(w, kGraphPrintCommand);
  });
  runGraphStatement(*work, kNoWindow, "GRAF C", 3, 3);
  ASSERT_EQ(platform.documents.size(), 1u);
  SeriesGraph& g = seriesGraph();
  const GraphLayout printedLayout = layoutPrintedGraph(
      page, RecordingCanvas(page).textMetrics(), g.printOffsets, g.raisePrintedSpare(),
      std::max(kPrintedGraphSideChars, g.longestYLabel() + 1 + kPrintedYLabelLeftChars));
  const struct {
    const char* where;
    const std::vector<RecordingCanvas::Op>& ops;
    const GraphLayout& l;
  } pictures[] = {{"screen", screen.ops, g.layout},
                  {"paper", platform.documents[0].pages[0].ops, printedLayout}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.where);
    const GraphLayout& l = picture.l;
    int points = 0;
    int xLabels = 0;
    for (const auto& op : picture.ops) {
      if (op.kind == OpKind::kRectangle && op.pen.colour == Colour{255, 0, 0} &&
          l.plotLeft < op.rect.left && op.rect.right <= l.plotRight && l.plotTop <= op.rect.top &&
          op.rect.bottom <= l.plotBottom)
        ++points;
      if (op.kind == OpKind::kText && op.rect.top == l.plotBottom + l.lineHeight / 2) {
        ++xLabels;
        EXPECT_EQ(op.text, "80.4");  // the fourth quarter of the work
      }
    }
    EXPECT_EQ(points, 1);
    EXPECT_EQ(xLabels, 1);
  }
}

// A Y title that runs down beside labels of twelve characters ("-49474354.16"): on the screen
// and on paper every graph keeps the title clear of the labels.
TEST(GraphWindowTest, YTitleStandsClearOfTheWidestLabel) {
  for (const PrintedGraphKind& kind : kPrintedGraphKinds) {
    SCOPED_TRACE(kind.name);
    HeadlessPlatform platform;
    const Size page{2480, 3508};
    platform.printerPageSize = page;
    platform.setDefaultAnswer(MessageAnswer::kNo);
    auto work = residualWork();
    const std::vector<double> wide = {-49474354.16, 0, 1e7, 2e7, -3e7, 4e7, -4.5e7, 49474354.16};
    setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
    setSeries(*work, "B", 0, wide);
    setSeries(*work, "C", 0, wide);
    setSeries(*work, "Y", 0, wide);
    setSeries(*work, "_RES", 0, wide);
    RecordingCanvas screen;
    Size client;
    platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
      kind.instance().settings.yAxisTitle = "Euros constantes";
      screen = w.paint();
      client = w.clientSize();
      w.procedure().onCommand(w, kGraphPrintCommand);
    });
    kind.open(*work);
    ASSERT_EQ(platform.documents.size(), 1u);
    EXPECT_GE(kind.instance().longestYLabel(), 13);  // a blank and twelve characters
    int titleLetters = 0;
    for (const auto& op : screen.ops) titleLetters += op.kind == OpKind::kText && op.text == "E";
    EXPECT_EQ(titleLetters, 1);
    EXPECT_EQ(crowdedTexts(screen.ops, client), std::vector<std::string>{});
    EXPECT_EQ(crowdedTexts(platform.documents[0].pages[0].ops, page), std::vector<std::string>{});
  }
}

// Every graph window at its smallest: no label over another or past the window's edge, the
// legend clear of the plot's middle, and the Y scale keeps its ends labelled.
TEST(GraphWindowTest, EveryGraphIsLegibleAtItsSmallestSize) {
  for (const PrintedGraphKind& kind : kPrintedGraphKinds)
    for (const int yIntervals : {10, 20, 100}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(yIntervals) + " Y intervals");
      HeadlessPlatform platform;
      platform.setDefaultAnswer(MessageAnswer::kNo);
      auto work = residualWork();
      setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
      setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
      setSeries(*work, "C", 0, {5, 5, 5, 5, 5, 5, 5, 5});
      RecordingCanvas screen;
      Size smallest;
      platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
        const Size opening = w.clientSize();
        smallest = graphMinimumClient(Rect{0, 0, opening.width, opening.height});
        w.resize(smallest);
        GraphSettings& s = kind.instance().settings;
        s.yIntervals = yIntervals;
        s.legendVisible = true;
        screen = w.paint();
      });
      kind.open(*work);
      const GraphLayout& l = kind.instance().layout;
      EXPECT_EQ(crowdedTexts(screen.ops, smallest), std::vector<std::string>{});
      // The legend inside the plot, over at most a quarter of it.
      const GraphBox& box = l.legendBox;
      EXPECT_GE(box.left, l.plotLeft);
      EXPECT_LE(box.right, l.plotRight);
      EXPECT_GE(box.top, l.plotTop);
      EXPECT_LE(box.bottom, l.plotBottom);
      EXPECT_LE(4 * (box.right - box.left) * (box.bottom - box.top),
                (l.plotRight - l.plotLeft) * (l.plotBottom - l.plotTop));
      const DrawnYScale scale = drawnYScale(screen.ops, l);
      EXPECT_EQ(scale.markYs.size(), static_cast<std::size_t>(yIntervals) + 1);
      EXPECT_GE(scale.labels.size(), 3u);
    }
}

// ------------------------------------------------------------------ panel labels

// In a panel work each X label names the individual and the period, on the screen and on
// paper, in every graph that marks periods: "10-1935" and "9-1935" are written whole, never
// cut to "-1935" and "1935", where no individual could be told from another.
TEST(GraphLabelTest, PanelLabelsNameTheIndividualAndThePeriod) {
  const std::vector<std::string> labelSets[] = {
      {"9-1935", "9-1936", "9-1937", "9-1938", "10-1935", "10-1936", "10-1937", "10-1938"},
      {"1935-9", "1935-10", "1936-9", "1936-10", "1937-9", "1937-10", "1938-9", "1938-10"}};
  for (const PrintedGraphKind& kind : kPrintedGraphKinds) {
    if (std::string(kind.name) == "scatter") continue;  // marked by values
    for (const std::vector<std::string>& labels : labelSets) {
      SCOPED_TRACE(std::string(kind.name) + " " + labels[1]);
      HeadlessPlatform platform;
      platform.setDefaultAnswer(MessageAnswer::kYes);
      auto work = residualWork();
      work->seriesStore.dataType = kPanel;
      for (std::size_t t = 0; t < labels.size(); ++t)
        std::snprintf(work->seriesStore.periodLabels[t], kPeriodLabelSize, "%-29s",
                      labels[t].c_str());
      setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
      setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
      RecordingCanvas screen;
      platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
        kind.instance().settings.xIntervals = 8;
        screen = w.paint();
        w.procedure().onCommand(w, kGraphPrintCommand);
      });
      kind.open(*work);
      ASSERT_EQ(platform.documents.size(), 1u);
      const struct {
        const char* name;
        std::vector<std::string> texts;
      } surfaces[] = {{"screen", screen.texts()},
                      {"paper", platform.documents[0].pages[0].texts()}};
      for (const auto& surface : surfaces) {
        SCOPED_TRACE(surface.name);
        const auto has = [&](const std::string& text) {
          return std::find(surface.texts.begin(), surface.texts.end(), text) !=
                 surface.texts.end();
        };
        // The first period of both individuals, or both individuals of the first period.
        EXPECT_TRUE(has(labels[0]));
        EXPECT_TRUE(has(labels[labels[1].find('-') == 1 ? 4 : 1]));
        for (const std::string& label : labels) EXPECT_FALSE(has(label.substr(2))) << label;
      }
    }
  }
}

// Dated labels keep their century where the marks shown stand in different centuries
// ("1970.1", "2040.1", never "70.1" and "40.1", which read as one century), and drop it where
// they share one, in every graph that marks periods, on the screen and on paper.
TEST(GraphLabelTest, MarksAcrossACenturyKeepFourDigitYears) {
  const struct {
    const char* name;
    std::vector<std::string> labels;
    std::vector<std::string> shown;   // the first and last marks
    std::vector<std::string> absent;
  } cases[] = {
      {"four centuries",
       {"1970.1", "2009.3", "2049.1", "2088.4", "2128.2", "2167.4", "2207.2", "2246.4"},
       {"1970.1", "2246.4"},
       {"70.1", "46.4"}},
      {"one century", {"1980.1", "1980.2", "1980.3", "1980.4", "1981.1", "1981.2", "1981.3", "1981.4"},
       {"80.1", "81.4"},
       {"1980.1", "1981.4"}},
  };
  for (const PrintedGraphKind& kind : kPrintedGraphKinds) {
    if (std::string(kind.name) == "scatter") continue;  // marked by values
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
      HeadlessPlatform platform;
      platform.setDefaultAnswer(MessageAnswer::kYes);
      auto work = residualWork();
      work->seriesStore.dataType = kQuarterly;
      for (std::size_t t = 0; t < c.labels.size(); ++t)
        std::snprintf(work->seriesStore.periodLabels[t], kPeriodLabelSize, "%-29s",
                      c.labels[t].c_str());
      setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
      setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
      RecordingCanvas screen;
      platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
        kind.instance().settings.xIntervals = 8;
        w.resize({2400, 600});  // room for every label
        screen = w.paint();
        w.procedure().onCommand(w, kGraphPrintCommand);
      });
      kind.open(*work);
      ASSERT_EQ(platform.documents.size(), 1u);
      for (const std::vector<std::string>& texts :
           {screen.texts(), platform.documents[0].pages[0].texts()}) {
        const auto has = [&](const std::string& text) {
          return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        for (const std::string& text : c.shown) EXPECT_TRUE(has(text)) << text;
        for (const std::string& text : c.absent) EXPECT_FALSE(has(text)) << text;
      }
    }
  }
}

// In a panel no line joins two individuals, on the screen and on paper: stored individual by
// individual (two of four periods), each individual's line stops at its last period; stored
// period by period, where neighbouring rows are always two individuals, every value stands as
// a symbol.
TEST(GraphSeriesTest, NoLineJoinsTwoPanelIndividuals) {
  const struct {
    const char* name;
    std::vector<std::string> labels;
    bool periodFirst;
    int lessLines;  // than outside a panel: the segments between individuals
    int symbols;
  } cases[] = {
      {"individuals first",
       {"1-1935", "1-1936", "1-1937", "1-1938", "2-1935", "2-1936", "2-1937", "2-1938"}, false, 1, 0},
      {"periods first",
       {"1935-1", "1935-2", "1936-1", "1936-2", "1937-1", "1937-2", "1938-1", "1938-2"}, true, 7, 8},
  };
  for (const PrintedGraphKind& kind : kPrintedGraphKinds) {
    if (std::string(kind.name) == "scatter") continue;  // drawn as symbols
    // The same picture outside a panel, then in each panel.
    const auto paint = [&](const std::vector<std::string>* labels, bool periodFirst) {
      HeadlessPlatform platform;
      platform.setDefaultAnswer(MessageAnswer::kNo);
      auto work = residualWork();
      if (labels != nullptr) {
        work->seriesStore.dataType = kPanel;
        work->panelStructure.variableMode = periodFirst ? 1 : 0;
        work->panelStructure.firstConcept = periodFirst ? 0 : 1;
        for (std::size_t t = 0; t < labels->size(); ++t)
          std::snprintf(work->seriesStore.periodLabels[t], kPeriodLabelSize, "%-29s",
                        (*labels)[t].c_str());
      }
      setSeries(*work, "A", 0, {1, 2, 3, 4, 5, 6, 7, 8});
      setSeries(*work, "B", 0, {8, 6, 4, 2, 0, -2, -4, -6});
      std::vector<ColourCount> counts;
      platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
        counts.push_back(countColour(w.paint().ops, Colour{255, 0, 0}));
        w.procedure().onCommand(w, kGraphPrintCommand);
      });
      kind.open(*work);
      if (platform.documents.size() == 1u)
        counts.push_back(countColour(platform.documents[0].pages[0].ops, Colour{255, 0, 0}));
      return counts;
    };
    const std::vector<ColourCount> plain = paint(nullptr, false);
    ASSERT_EQ(plain.size(), 2u) << kind.name;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
      const std::vector<ColourCount> panel = paint(&c.labels, c.periodFirst);
      ASSERT_EQ(panel.size(), 2u);
      for (std::size_t surface = 0; surface < 2; ++surface) {
        EXPECT_EQ(panel[surface].lines, plain[surface].lines - c.lessLines) << surface;
        EXPECT_EQ(panel[surface].symbols, plain[surface].symbols + c.symbols) << surface;
      }
    }
  }
}

// --------------------------------------------------------------------- legend

// Whether the segment of a line op, or the outline or area of a rectangle or fill, touches
// the rectangle `area` (right and bottom exclusive).
bool touches(const RecordingCanvas::Op& op, const Rect& area) {
  const auto inside = [&](int x, int y) {
    return area.left <= x && x < area.right && area.top <= y && y < area.bottom;
  };
  const auto segment = [&](int x1, int y1, int x2, int y2) {
    const int steps = std::max({std::abs(x2 - x1), std::abs(y2 - y1), 1});
    for (int i = 0; i <= steps; ++i)
      if (inside(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps)) return true;
    return false;
  };
  const Rect& r = op.rect;
  switch (op.kind) {
    case OpKind::kLine:
      return segment(r.left, r.top, r.right, r.bottom);
    case OpKind::kRectangle:
      if (op.brush.hollow)
        return segment(r.left, r.top, r.right, r.top) || segment(r.right, r.top, r.right, r.bottom) ||
               segment(r.left, r.bottom, r.right, r.bottom) || segment(r.left, r.top, r.left, r.bottom);
      [[fallthrough]];
    case OpKind::kFill:
      return r.left < area.right && area.left < r.right && r.top < area.bottom &&
             area.top < r.bottom;
    default:
      return false;
  }
}

// Series that fill the plot (a time graph's lines, a scatter's points, the residuals and the
// fitted values, the residual band) run under the legend; its names stay readable on the
// screen and on paper: each is written on a white ground laid after everything drawn under
// it, and nothing drawn later touches it.
TEST(GraphLegendTest, NamesStayReadableOverTheData) {
  constexpr int kCount = 2000;
  for (const PrintedGraphKind& kind : kPrintedGraphKinds) {
    SCOPED_TRACE(kind.name);
    HeadlessPlatform platform;
    platform.setDefaultAnswer(MessageAnswer::kNo);  // raw residuals: the band is near the top
    auto work = residualWork();
    std::vector<double> a, b, c, y, residuals;
    for (int t = 0; t < kCount; ++t) {
      a.push_back(t);
      b.push_back((t * 7919) % 997);
      c.push_back((t * 104729) % 991);
      residuals.push_back(((t * 7919) % 997) - 498.0);
      y.push_back(1000 + (t * 104729) % 991);
    }
    setSeries(*work, "A", 0, a);
    setSeries(*work, "B", 0, b);
    setSeries(*work, "C", 0, c);
    setSeries(*work, "Y", 0, y);
    setSeries(*work, "_RES", 0, residuals);
    const auto open = [&] {
      const std::string name = kind.name;
      if (name == "time") runGraphStatement(*work, kNoWindow, "GRAF B C", 0, kCount - 1);
      if (name == "scatter") runGraphStatement(*work, kNoWindow, "GRAF (A) B C", 0, kCount - 1);
      if (name == "residuals") showResidualGraph(*work, kNoWindow, 0, kCount - 1, 300.0);
      if (name == "fit") openFitGraph(*work, kNoWindow, "Y", 0, kCount - 1, "MC Y 1 X", 8);
    };
    RecordingCanvas screen;
    platform.onModalWindow(kind.windowClass, [&](HeadlessWindow& w) {
      kind.instance().settings.legendVisible = true;
      screen = w.paint();
      w.procedure().onCommand(w, kGraphPrintCommand);
    });
    open();
    ASSERT_EQ(platform.documents.size(), 1u);
    const std::vector<LegendEntry> entries = kind.instance().legendEntries();
    const struct {
      const char* name;
      const std::vector<RecordingCanvas::Op>& ops;
    } surfaces[] = {{"screen", screen.ops}, {"paper", platform.documents[0].pages[0].ops}};
    for (const auto& surface : surfaces) {
      SCOPED_TRACE(surface.name);
      const RecordingCanvas measure;
      for (const LegendEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        const auto name = std::find_if(surface.ops.begin(), surface.ops.end(), [&](const auto& op) {
          return op.kind == OpKind::kText && op.text == entry.name;
        });
        ASSERT_NE(name, surface.ops.end());
        const std::string ink = trimGraphText(entry.name);
        const Rect area{name->rect.left, name->rect.top,
                        name->rect.left + measure.textWidth(ink), name->rect.bottom};
        // The white ground: the last white fill before the name that covers it.
        auto ground = surface.ops.end();
        for (auto op = surface.ops.begin(); op != name; ++op)
          if (op->kind == OpKind::kFill && op->colour == kWhite && op->rect.left <= area.left &&
              op->rect.top <= area.top && area.right <= op->rect.right &&
              area.bottom <= op->rect.bottom)
            ground = op;
        const bool under = std::any_of(surface.ops.begin(), ground == surface.ops.end() ? name : ground,
                                       [&](const auto& op) {
                                         return op.kind != OpKind::kText && op.pen.colour != kBlack &&
                                                touches(op, area);
                                       });
        EXPECT_TRUE(under) << "the data run under the name";
        ASSERT_NE(ground, surface.ops.end()) << "no white ground under the name";
        for (auto op = ground + 1; op != surface.ops.end(); ++op) {
          if (op == name || op->kind == OpKind::kText) continue;
          EXPECT_FALSE(touches(*op, area))
              << "drawn over the name: " << static_cast<int>(op->kind) << " at " << op->rect.left
              << "," << op->rect.top << " " << op->rect.right << "," << op->rect.bottom;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarsil
