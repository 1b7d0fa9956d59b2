// The Bera-Jarque test: the statistic against moments computed outside, the report's number
// texts, and the command from its dialog to the printed page.
#include "estimation/analysis/normality_test.h"

#include "tests/analysis/analysis_fixture.h"

namespace tarsil {
namespace {

// Reference values from R 4.2 (Debian r-base-core):
//   v <- c(2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 9.8, 2.2, 3.1, 4.0, 2.7, 6.5)
//   mu <- mean(v); m2 <- mean((v-mu)^2); m3 <- mean((v-mu)^3); m4 <- mean((v-mu)^4)
//   S <- m3/m2^1.5; K <- m4/m2^2; JB <- length(v)/6*(S^2+(K-3)^2/4)
//   sprintf("%.12f", c(S, K, JB, pchisq(JB, 2, lower.tail=FALSE)))
const std::vector<double> kValues = {2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 9.8, 2.2, 3.1, 4.0, 2.7, 6.5};
constexpr double kSkewness = 1.404996518036;
constexpr double kKurtosis = 4.276348349246;
constexpr double kStatistic = 4.762562985700;
constexpr double kProbability = 0.092432050569;

using NormalityTest = AnalysisTest;

TEST_F(NormalityTest, CentralMomentsOfThePresentValuesAgainstAnIndependentComputation) {
  // A missing observation inside the sample stays out, whatever number it holds.
  std::vector<double> values = kValues;
  values.insert(values.begin() + 5, kMissing);
  const int column = addSeries("X", values, 3);
  const NormalityStatistics r = computeNormalityStatistics(work, column, 3, 3 + 12);
  ASSERT_TRUE(r.defined);
  EXPECT_EQ(r.count, 12);
  EXPECT_NEAR(r.skewness, kSkewness, 1e-11);
  EXPECT_NEAR(r.kurtosis, kKurtosis, 1e-11);
  EXPECT_NEAR(r.statistic, kStatistic, 1e-10);
  EXPECT_NEAR(r.probability, kProbability, 1e-11);
  EXPECT_NEAR(r.probability, std::exp(-r.statistic / 2), 1e-14);

  // Moments about the mean: a shift by a constant changes nothing.
  std::vector<double> shifted = kValues;
  for (double& v : shifted) v += 1000.0;
  const int other = addSeries("Y", shifted);
  EXPECT_NEAR(computeNormalityStatistics(work, other, 0, 11).statistic, kStatistic, 1e-8);
}

// Skewness and kurtosis are ratios of moments, the same in any unit: up to the largest
// scale at which the values stay doubles, the statistic is that of the values themselves.
TEST_F(NormalityTest, TheStatisticHoldsAtAnyScaleOfTheValues) {
  for (double scale : {1e-150, 1e77, 1e80, 1e150, 1e300}) {
    std::vector<double> values = kValues;
    for (double& v : values) v *= scale;
    const int column = addSeries("S" + std::to_string(work.seriesStore.seriesCount), values);
    const NormalityStatistics r = computeNormalityStatistics(work, column, 0, 11);
    ASSERT_TRUE(r.defined) << scale;
    EXPECT_NEAR(r.skewness, kSkewness, 1e-11) << scale;
    EXPECT_NEAR(r.kurtosis, kKurtosis, 1e-11) << scale;
    EXPECT_NEAR(r.statistic, kStatistic, 1e-10) << scale;
    EXPECT_NEAR(r.probability, kProbability, 1e-11) << scale;
  }
}

TEST_F(NormalityTest, StatisticsThatCannotBeComputedShowIndef) {
  const int constant = addSeries("C", std::vector<double>(8, 0.0));
  const int single = addSeries("U", {5.0});
  const int none = addSeries("N", {kMissing, kMissing});
  for (int column : {constant, single, none}) {
    const NormalityStatistics r = computeNormalityStatistics(work, column, 0, 0 + 7);
    EXPECT_FALSE(r.defined);
    const AnalysisLines lines = normalityReportLines(work, "C           ", 0, 7, r);
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 2; i < 6; ++i)
      EXPECT_EQ(lines[i].text.substr(lines[i].text.size() - 10), "    Indef.") << i;
  }
}

// A number wider than its nine characters is rounded to the decimals they hold.
TEST_F(NormalityTest, NumberTextsRoundToTheirFieldAndNeverLoseIntegerDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {12345.6789, "12345.679"}, {0.5, "   0.5000"},  {-3.14159, "  -3.1416"},
      {-1234.56789, "-1234.568"}, {123456.786, "123456.79"}, {9999999.96, " 10000000"},
      {123456789.4, "123456789"}, {1234567890.5, "1.235E+09"}, {kMissing, "   Indef."},
  };
  for (const Case& c : cases) EXPECT_EQ(normalityNumberText(c.value), c.text) << c.value;
}

// A nonzero statistic that would read 0.0000 (the skewness of a nearly symmetric sample, the
// probability of a large statistic) takes the exponent form of its nine characters.
TEST_F(NormalityTest, ATinyStatisticNeverReadsAsZero) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {-1.5e-17, "-1.50E-17"}, {3.2e-9, "3.200E-09"}, {0.0, "   0.0000"}, {5e-324, "4.94E-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalityNumberText(c.value), c.text) << c.value;
}

TEST_F(NormalityTest, ReportLinesShowTheSampleTheSeriesAndTheFourNumbers) {
  const int column = addSeries("RENTA", kValues, 2);
  const NormalityStatistics r = computeNormalityStatistics(work, column, 2, 13);
  const AnalysisLines lines = normalityReportLines(work, "RENTA       ", 2, 13, r);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].text, "         Muestra: 3 - 14              NºObs.: 12        ");
  EXPECT_EQ(lines[1].text, "         Serie......................: RENTA       ");
  EXPECT_EQ(lines[2].text, "         Coeficiente de asimetria...:     1.4050");
  EXPECT_EQ(lines[3].text, "         Coeficiente de curtosis....:     4.2763");
  EXPECT_EQ(lines[4].text, "         Estadístico................:     4.7626");
  EXPECT_EQ(lines[5].text, "         Prob > Chi-cuadrado...... .:     0.0924");
}

// The sample line names the observations the statistics used: residuals that start and end
// inside the current sample (or hold none) give their own first and last, with their count.
TEST_F(NormalityTest, TheSampleLineNamesTheFirstAndLastObservationsUsed) {
  struct Case {
    const char* name;
    std::vector<double> values;  // from observation 0 (label "1") on
    const char* sample;
    int count;
  };
  const Case cases[] = {
      {"WHOLE", {1, 2, 4, 3, 5, 6}, "1 - 6", 6},
      {"LATE", {kMissing, kMissing, 1, 2, 4, 3}, "3 - 6", 4},
      {"SHORT", {1, 2, 4, 3, kMissing, kMissing}, "1 - 4", 4},
      {"INSIDE", {kMissing, 1, kMissing, 2, 4, kMissing}, "2 - 5", 3},
      {"NONE", {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing}, "1 - 6", 0},
  };
  for (const Case& c : cases) {
    const int column = addSeries(c.name, c.values);
    const NormalityStatistics r = computeNormalityStatistics(work, column, 0, 5);
    const AnalysisLines lines = normalityReportLines(work, c.name, 0, 5, r);
    char expected[120];
    std::snprintf(expected, sizeof expected, "         Muestra: %-19s NºObs.: %-10d", c.sample,
                  c.count);
    EXPECT_EQ(lines[0].text, expected) << c.name;
  }
}

TEST_F(NormalityTest, TheCommandShowsThePrintedAndScrolledReportAndKeepsItsSelection) {
  addSeries("PIB", {1, 2, 3});
  addSeries("RENTA", kValues);
  work.settings.decimalsSetting = 0;  // not used: four decimals always
  platform.onDialog(kNormalityDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.items(3001), (std::vector<std::string>{"PIB", "RENTA"}));
    d.choose(3001, 1);
    d.press(kIdOk);  // the window; the dialog stays for another series
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  platform.onModalWindow("normalidad", [](HeadlessWindow& w) {
    EXPECT_EQ(w.spec().caption, "Contraste de normalidad  Bera y Jarque");
    EXPECT_EQ(w.spec().menuName, "MENU13");
    const RecordingCanvas canvas = w.paint();
    EXPECT_TRUE(canvas.hasText("Coeficiente de curtosis....:     4.2763"));
    // The position stays within the six lines, although the bar runs to 20.
    for (int i = 0; i < 8; ++i) w.procedure().onScroll(w, ScrollBar::kVertical, ScrollAction::kLineDown, 0);
    EXPECT_EQ(w.scrollPosition(ScrollBar::kVertical), 0);  // moved on the next paint
    const RecordingCanvas scrolled = w.paint();
    EXPECT_EQ(w.scrollPosition(ScrollBar::kVertical), 5);
    EXPECT_FALSE(scrolled.hasText("Muestra"));
    EXPECT_TRUE(scrolled.hasText("Prob > Chi-cuadrado"));
    w.procedure().onCommand(w, 2006);
    w.procedure().onCommand(w, 2021);
  });
  EXPECT_EQ(openNormalityTest(work, kNoWindow, 0, 11), 0);
  EXPECT_TRUE(platform.messages.empty()) << messageTexts()[0];
  // One page, one document: the painter opens no continuation.
  ASSERT_EQ(platform.documents.size(), 1u);
  ASSERT_EQ(platform.documents[0].pages.size(), 1u);
  const std::vector<std::string> texts = platform.documents[0].pages[0].texts();
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], "Contraste de normalidad  Bera y Jarque");
  EXPECT_EQ(texts[6], "         Prob > Chi-cuadrado...... .:     0.0924");

  // A later opening tests the series chosen last time when nothing is selected.
  platform.onDialog(kNormalityDialog, [](HeadlessDialog& d) {
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  openNormalityTest(work, kNoWindow, 0, 11);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(platform.modalWindows.size(), 2u);
}

TEST_F(NormalityTest, RefusalsLeaveNoWindow) {
  addSeries("PIB", {1, 2, 3});
  platform.onDialog(kNormalityDialog, [](HeadlessDialog& d) {
    d.press(kIdOk);  // nothing was ever chosen
    d.press(kIdCancel);
  });
  openNormalityTest(work, kNoWindow, 0, 2);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "No existe la serie escogida. Pto 1");
  EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
  EXPECT_TRUE(platform.modalWindows.empty());

  work.seriesStore.dataType = 6;
  EXPECT_EQ(openNormalityTest(work, kNoWindow, 0, 2), 1);
  EXPECT_EQ(platform.messages.back().text, "Tipo de datos no válido");
  EXPECT_EQ(platform.dialogs.size(), 1u);
}

}  // namespace
}  // namespace tarsil
