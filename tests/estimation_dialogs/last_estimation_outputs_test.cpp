// The outputs of the least-squares dialogs describe the last estimation as it ran, whichever
// dialog asks, under the title of the statement that ran; a refused run changes neither the
// outputs nor their titles; the equation box opens with its text selected.
//
// The data: R's swiss data set (tests/fixtures/estimation/swiss.csv, written by
//   d <- datasets::swiss; names(d) <- c("FERT","AGRI","EXAM","EDUC","CATO","MORT")
//   write.table(d, "swiss.csv", sep = ",", row.names = FALSE, quote = FALSE)
// ). Reference values from R 4 (Debian r-base-core):
//   w <- 1 / d$EDUC                                   # MCP ( WE ) multiplies every row by WE
//   fw <- lm(FERT ~ AGRI + EXAM + EDUC + CATO + MORT, data = d, weights = w^2)
//   fo <- lm(FERT ~ AGRI + EXAM + EDUC + CATO + MORT, data = d)
//   sprintf("%.10f", fitted(fw)); sprintf("%.10f", fitted(fo))
//   S <- deviance(fw); T <- sum(w^2 * (d$FERT - weighted.mean(d$FERT, w^2))^2)
//   F <- summary(fw)$fstatistic[1]; pf(F, 5, 41, lower.tail = FALSE)   # ((T - S)/5)/(S/41)
//   deviance(fo); sum((d$FERT - mean(d$FERT))^2); summary(fo)$fstatistic
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "reports/graphs.h"
#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

constexpr int kProvinces = 47;
constexpr double kWeightedFitted[kProvinces] = {
    75.5401422937, 84.8117906784, 86.2007744849, 76.5563041139, 68.1033098093, 88.6229938491,
    76.5679275838, 79.5176513020, 79.8735786756, 79.0041401630, 80.2207984409, 60.2800660493,
    67.5139806592, 66.8225800160, 61.7152666911, 68.6614679932, 70.4287162844, 61.8788725125,
    52.0662452647, 63.5031399148, 61.3575686721, 73.1154845409, 61.7274697161, 62.1672273259,
    71.5415511121, 72.7343698262, 73.8670256495, 64.2914712376, 64.8937219853, 72.1309244613,
    78.3744406300, 78.6326327331, 79.1610954271, 75.5384025681, 82.2611008991, 75.9226466929,
    79.3003707574, 73.8602880900, 62.8290047205, 65.8207057768, 67.6080406180, 57.4172809190,
    71.7597402872, 66.9577840282, 50.7844301313, 66.4770409959, 66.2332338975};
constexpr double kOrdinaryFitted[kProvinces] = {
    74.6152972377, 82.5099449677, 85.9182598521, 76.8203943963, 64.7024097266, 90.5001099535,
    79.6935132208, 81.6005628262, 81.3357830175, 79.4793110931, 83.6305670295, 59.0330186281,
    66.3967541301, 66.0246500396, 65.3912073653, 73.3866905324, 71.5941894915, 55.4988437420,
    50.7379605076, 63.4468950301, 62.1685740231, 75.8032459800, 61.5901285834, 64.1341316184,
    73.5615157553, 72.5139930343, 71.4784766755, 61.9727748256, 63.7367352120, 72.4265826994,
    76.2594532826, 76.9747768438, 78.5661512095, 76.3321169555, 83.3086873248, 73.1763181273,
    76.8786903180, 70.9545209989, 65.5957156186, 72.0425617503, 68.5668601397, 53.5193440142,
    72.5354083411, 73.0529003403, 34.7976263403, 54.3620892605, 58.0742579399};
// The analysis of variance: residual, total (that of the weighted regression after MCP), F,
// Prob>F.
struct AnovaReference {
  double residual, total, f, probability;
};
constexpr AnovaReference kWeightedAnova = {52.87376956, 126.1474373, 11.36374577, 6.437e-07};
constexpr AnovaReference kOrdinaryAnova = {2105.043, 7177.955, 19.76105926, 5.594e-10};

constexpr const char* kEquation = "FERT 1 AGRI EXAM EDUC CATO MORT";
constexpr const char* kWeightedStatement = "MCP ( WE ) FERT 1 AGRI EXAM EDUC CATO MORT";
constexpr const char* kOrdinaryStatement = "MC FERT 1 AGRI EXAM EDUC CATO MORT";

using Script = std::function<void(HeadlessDialog&)>;

// The numbers of a report line, in order ("Regresión" and the like skipped).
std::vector<double> numbersOf(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') numbers.push_back(v);
  }
  return numbers;
}

// What the graph of observed and estimated values drew from.
struct FitGraphData {
  int methodCode = 0;
  std::vector<double> estimated;
  double yMinimum = 0, yMaximum = 0;
};

class LastEstimationOutputsTest : public DialogsTest {
 protected:
  std::vector<FitGraphData> fitGraphs;

  void SetUp() override {
    DialogsTest::SetUp();
    work.seriesStore.observationCount = kProvinces;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, " 1 # 47");
    initNewWork(work, kNoWindow);
    const FixtureColumns swiss = readFixtureColumns("estimation/swiss.csv");
    for (std::size_t j = 0; j < swiss.codes.size(); ++j) addSeries(swiss.codes[j], swiss.columns[j]);
    ASSERT_EQ(work.seriesStore.seriesCount, 6);
    work.settings.decimalsSetting = 4;
    ASSERT_TRUE(run("SER WE = 1 / EDUC"));
    platform.onModalWindow("GraficoAjuste", [this](HeadlessWindow& window) {
      window.paint();
      const FitGraph& graph = fitGraph();
      FitGraphData data;
      data.methodCode = graph.methodCode;
      const SeriesStore& s = work.seriesStore;
      for (int t = graph.first; t <= graph.last; ++t)
        data.estimated.push_back(s.values[t][graph.dependentColumn] -
                                 s.values[t][graph.residualColumn]);
      data.yMinimum = graph.yMinimum;
      data.yMaximum = graph.yMaximum;
      fitGraphs.push_back(data);
    });
  }

  void ordinary(Script script) {
    platform.onDialog(kOrdinaryDialog, std::move(script));
    openLeastSquaresDialog(work, kNoWindow, 8, work.settings.sampleFirst, work.settings.sampleLast);
  }
  void weighted(Script script) {
    platform.onDialog(kWeightedDialog, std::move(script));
    openWeightedLeastSquaresDialog(work, kNoWindow, 13, work.settings.sampleFirst,
                                   work.settings.sampleLast);
  }
  // Every output but the residual graph (which asks a question first), in the dialog's order.
  static void openOutputs(HeadlessDialog& d) {
    for (int option : {kOptionCovariance, kOptionFitted, kOptionFitGraph, kOptionAnova}) {
      d.press(option);
      d.press(kIdOk);
    }
  }
  static Script outputsOnly() {
    return [](HeadlessDialog& d) {
      openOutputs(d);
      d.press(kIdCancel);
    };
  }

  // The result windows of contents 1 to 3 shown from index `from` up to `to`.
  std::vector<ShownWindow> tables(std::size_t from, std::size_t to) const {
    std::vector<ShownWindow> found;
    for (std::size_t i = from; i < to && i < shown.size(); ++i)
      if (shown[i].contentKind >= 1) found.push_back(shown[i]);
    return found;
  }

  void expectFittedValues(const ShownWindow& table, const double (&fitted)[kProvinces]) {
    ASSERT_EQ(table.contentKind, 2);
    ASSERT_EQ(table.lines.size(), static_cast<std::size_t>(kProvinces));
    for (int t = 0; t < kProvinces; ++t) {
      const std::vector<double> n = numbersOf(table.lines[static_cast<std::size_t>(t)]);
      ASSERT_EQ(n.size(), 4u) << table.lines[static_cast<std::size_t>(t)];  // period and three values
      EXPECT_NEAR(n[2], fitted[t], 5e-5) << "province " << t + 1;
      EXPECT_NEAR(n[1] - n[2], n[3], 2e-4) << "province " << t + 1;
    }
  }
  void expectFitGraph(const FitGraphData& graph, int methodCode, const double (&fitted)[kProvinces]) {
    EXPECT_EQ(graph.methodCode, methodCode);
    ASSERT_EQ(graph.estimated.size(), static_cast<std::size_t>(kProvinces));
    for (int t = 0; t < kProvinces; ++t)
      EXPECT_NEAR(graph.estimated[static_cast<std::size_t>(t)], fitted[t], 1e-6) << t + 1;
  }
  void expectAnova(const ShownWindow& table, const AnovaReference& r) {
    ASSERT_EQ(table.contentKind, 3);
    ASSERT_EQ(table.lines.size(), 5u);
    const std::vector<double> regression = numbersOf(table.lines[2]);
    const std::vector<double> residual = numbersOf(table.lines[3]);
    const std::vector<double> total = numbersOf(table.lines[4]);
    ASSERT_EQ(regression.size(), 5u) << table.lines[2];
    ASSERT_EQ(residual.size(), 3u) << table.lines[3];
    ASSERT_EQ(total.size(), 3u) << table.lines[4];
    EXPECT_NEAR(residual[0], r.residual, 1e-3);
    EXPECT_EQ(residual[1], 41);
    EXPECT_NEAR(total[0], r.total, 1e-3);
    EXPECT_EQ(total[1], 46);
    EXPECT_NEAR(regression[0], r.total - r.residual, 1e-3);
    EXPECT_EQ(regression[1], 5);
    EXPECT_NEAR(regression[3], r.f, 0.5);  // the column holds five characters
    EXPECT_NEAR(regression[4], r.probability, 1e-4);
  }
};

// After a weighted estimation both dialogs show the weighted regression in the original
// variables ("_RESN"), under its statement; after an ordinary one both show that one.
TEST_F(LastEstimationOutputsTest, BothDialogsShowTheLastEstimationAsItRan) {
  weighted([](HeadlessDialog& d) {
    d.type(kWeightEdit, "WE");
    d.type(kEquationEdit, kEquation);
    d.press(kIdOk);
    openOutputs(d);
    d.press(kIdCancel);
  });
  ASSERT_EQ(work.lastRegression.lastMethodCode, 13);
  const std::size_t afterWeighted = shown.size();
  ordinary(outputsOnly());
  const std::vector<ShownWindow> fromWeighted = tables(0, afterWeighted);
  const std::vector<ShownWindow> fromOrdinary = tables(afterWeighted, shown.size());
  ASSERT_EQ(fromWeighted.size(), 3u);
  ASSERT_EQ(fromOrdinary.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(fromOrdinary[i].caption);
    EXPECT_EQ(fromOrdinary[i].title, kWeightedStatement);
    EXPECT_EQ(fromWeighted[i].title, kWeightedStatement);
    EXPECT_EQ(fromOrdinary[i].lines, fromWeighted[i].lines);
  }
  expectFittedValues(fromOrdinary[1], kWeightedFitted);
  expectAnova(fromOrdinary[2], kWeightedAnova);
  ASSERT_EQ(fitGraphs.size(), 2u);
  for (const FitGraphData& graph : fitGraphs) expectFitGraph(graph, 13, kWeightedFitted);
  EXPECT_EQ(fitGraphs[0].yMinimum, fitGraphs[1].yMinimum);
  EXPECT_EQ(fitGraphs[0].yMaximum, fitGraphs[1].yMaximum);

  // An ordinary estimation typed afterwards: the weighted dialog shows it, not the weighted
  // residuals left from before.
  platform.setDefaultAnswer(MessageAnswer::kNo);
  ASSERT_TRUE(run(kOrdinaryStatement));
  platform.setDefaultAnswer(MessageAnswer::kYes);
  ASSERT_GE(findSeries(work, "_RESN"), 0);  // still there, from the weighted estimation
  shown.clear();
  fitGraphs.clear();
  weighted(outputsOnly());
  const std::size_t afterWeightedDialog = shown.size();
  ordinary(outputsOnly());
  const std::vector<ShownWindow> weightedAfterMc = tables(0, afterWeightedDialog);
  const std::vector<ShownWindow> ordinaryAfterMc = tables(afterWeightedDialog, shown.size());
  ASSERT_EQ(weightedAfterMc.size(), 3u);
  ASSERT_EQ(ordinaryAfterMc.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(weightedAfterMc[i].title, kOrdinaryStatement);
    EXPECT_EQ(weightedAfterMc[i].lines, ordinaryAfterMc[i].lines);
  }
  expectFittedValues(weightedAfterMc[1], kOrdinaryFitted);
  expectAnova(weightedAfterMc[2], kOrdinaryAnova);
  ASSERT_EQ(fitGraphs.size(), 2u);
  for (const FitGraphData& graph : fitGraphs) expectFitGraph(graph, 8, kOrdinaryFitted);
}

// Either dialog opens with the last equation selected: what the user types replaces it.
TEST_F(LastEstimationOutputsTest, TheEquationBoxOpensSelected) {
  ASSERT_TRUE(run(kOrdinaryStatement));
  const int length = static_cast<int>(std::string(kEquation).size());
  ordinary([length](HeadlessDialog& d) {
    EXPECT_EQ(d.text(kEquationEdit), kEquation);
    EXPECT_EQ(d.textSelection(kEquationEdit), std::make_pair(0, length));
    EXPECT_EQ(d.focusedControl(), kEquationEdit);
    d.typeKeys(kEquationEdit, "fert 1 agri");
    EXPECT_EQ(d.text(kEquationEdit), "FERT 1 AGRI");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_FALSE(saw("Secuencia de series no válida"));
  EXPECT_STREQ(work.lastRegression.lastStatementLine, "MC FERT 1 AGRI");
  weighted([](HeadlessDialog& d) {
    EXPECT_EQ(d.textSelection(kEquationEdit), std::make_pair(0, 11));
    d.type(kWeightEdit, "WE");
    d.typeKeys(kEquationEdit, "FERT 1 EXAM");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_FALSE(saw("Secuencia de series no válida"));
  EXPECT_STREQ(work.lastRegression.lastStatementLine, "MCP ( WE ) FERT 1 EXAM");
  // With no regression the box is empty and the caret waits in it.
  resetEstimationState(work);
  ordinary([](HeadlessDialog& d) {
    EXPECT_EQ(d.text(kEquationEdit), "");
    EXPECT_EQ(d.textSelection(kEquationEdit), std::make_pair(0, 0));
    d.press(kIdCancel);
  });
}

// A refused run (from a dialog or typed) leaves the remembered equation, so the outputs, their
// printout and the next opening still name the regression that ran.
TEST_F(LastEstimationOutputsTest, ARefusedRunKeepsTheTitles) {
  printWhenShown = true;
  ordinary([](HeadlessDialog& d) {
    d.type(kEquationEdit, kEquation);
    d.press(kIdOk);
    d.type(kEquationEdit, "FERT 1 AGRI NOHAY");
    d.press(kIdOk);
    d.type(kEquationEdit, "   ");
    d.press(kIdOk);  // "Introduzca ecuación"
    d.press(kOptionFitted);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  ASSERT_TRUE(saw("Serie no válida: [NOHAY][MC FERT 1 AGRI NOHAY]. Pto 664"));
  ASSERT_FALSE(saw("Secuencia de series no válida"));
  ASSERT_TRUE(saw("Introduzca ecuación"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].title, kOrdinaryStatement);
  bool printedTitle = false;
  for (const auto& page : platform.receivedPages())
    for (const std::string& text : page.texts())
      printedTitle = printedTitle || text.find(kOrdinaryStatement) != std::string::npos;
  EXPECT_TRUE(printedTitle);
  EXPECT_STREQ(work.lastRegression.lastEquationText, kEquation);
  EXPECT_STREQ(work.lastRegression.lastStatementLine, kOrdinaryStatement);

  // A weighted run refused by the engine, then one typed: the same.
  weighted([](HeadlessDialog& d) {
    d.type(kWeightEdit, "WE");
    d.type(kEquationEdit, "FERT 1 NOHAY");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_FALSE(run("MCP ( WE ) FERT 1 OTRA"));
  EXPECT_STREQ(work.lastRegression.lastStatementLine, kOrdinaryStatement);
  EXPECT_EQ(work.lastRegression.lastMethodCode, 8);
  shown.clear();
  printWhenShown = false;
  ordinary([](HeadlessDialog& d) {
    EXPECT_EQ(d.text(kEquationEdit), kEquation);
    d.press(kOptionFitted);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, kEquation);
  expectFittedValues(shown[0], kOrdinaryFitted);
}

// A covariance consistent under heteroscedasticity or autocorrelation is titled with the
// statement that ran, on the screen and on paper, whichever opening shows it: the equation
// alone would pass it for the ordinary matrix.
TEST_F(LastEstimationOutputsTest, AConsistentCovarianceIsTitledWithItsStatement) {
  const std::string equation = kEquation;
  for (const std::string& statement :
       {"MC (CH) " + equation, "MC (CA 2) " + equation, "MC (CN) " + equation}) {
    SCOPED_TRACE(statement);
    const bool ordinaryMatrix = statement.find("(CN)") != std::string::npos;
    const std::string title = ordinaryMatrix ? equation : statement;
    platform.setDefaultAnswer(MessageAnswer::kNo);
    ASSERT_TRUE(run(statement)) << ::testing::PrintToString(messages());
    platform.setDefaultAnswer(MessageAnswer::kYes);
    shown.clear();
    const std::size_t pagesBefore = platform.receivedPages().size();
    printWhenShown = true;
    ordinary([](HeadlessDialog& d) {
      d.press(kOptionCovariance);
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    printWhenShown = false;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].contentKind, 1);
    EXPECT_EQ(shown[0].title, title);
    const auto pages = platform.receivedPages();
    ASSERT_GT(pages.size(), pagesBefore);
    bool printedTitle = false;
    for (std::size_t i = pagesBefore; i < pages.size(); ++i)
      for (const std::string& text : pages[i].texts())
        printedTitle = printedTitle || text.find(" " + title + " ") != std::string::npos;
    EXPECT_TRUE(printedTitle);
  }
}

// An output asked while the dialog holds another equation or weight than the last estimation's
// shows the one typed: it runs first (its report opens), then the output, titled with its
// statement. A run refused, or one the dialog cannot make (an equation without a weight in the
// weighted dialog), shows no output at all. The same equation and weight run nothing again.
TEST_F(LastEstimationOutputsTest, AnOutputShowsTheEstimationTyped) {
  const auto reports = [this](std::size_t from) {
    std::size_t count = 0;
    for (std::size_t i = from; i < shown.size(); ++i) count += shown[i].contentKind == 0 ? 1 : 0;
    return count;
  };
  const auto anova = [](const std::string& weight, const std::string& equation) {
    return [weight, equation](HeadlessDialog& d) {
      if (!weight.empty()) d.type(kWeightEdit, weight);
      d.type(kEquationEdit, equation);
      d.press(kOptionAnova);
      d.press(kIdOk);
      d.press(kIdCancel);
    };
  };
  ASSERT_TRUE(run("MC FERT 1 AGRI"));
  shown.clear();

  // The ordinary dialog, another equation typed.
  ordinary(anova("", kEquation));
  EXPECT_EQ(reports(0), 1u);
  ASSERT_EQ(tables(0, shown.size()).size(), 1u);
  EXPECT_EQ(tables(0, shown.size())[0].title, kOrdinaryStatement);
  expectAnova(tables(0, shown.size())[0], kOrdinaryAnova);
  EXPECT_EQ(work.lastRegression.lastMethodCode, 8);

  // The weighted dialog, a weight typed beside the same equation.
  std::size_t from = shown.size();
  weighted(anova("WE", kEquation));
  EXPECT_EQ(reports(from), 1u);
  ASSERT_EQ(tables(from, shown.size()).size(), 1u);
  EXPECT_EQ(tables(from, shown.size())[0].title, kWeightedStatement);
  expectAnova(tables(from, shown.size())[0], kWeightedAnova);
  EXPECT_EQ(work.lastRegression.lastMethodCode, 13);
  EXPECT_STREQ(work.lastRegression.lastStatementLine, kWeightedStatement);

  // The same weight and equation again (blanks and case aside): nothing runs.
  from = shown.size();
  weighted(anova(" we", std::string(" ") + kEquation + "  "));
  EXPECT_EQ(reports(from), 0u);
  ASSERT_EQ(tables(from, shown.size()).size(), 1u);
  expectAnova(tables(from, shown.size())[0], kWeightedAnova);

  // What cannot run shows nothing: the engine's refusal, or an equation without its weight.
  platform.messages.clear();
  from = shown.size();
  weighted(anova("WE", "FERT 1 NOHAY"));
  weighted(anova("", "FERT 1 AGRI"));
  ordinary(anova("", "FERT 1 NOHAY"));
  EXPECT_EQ(shown.size(), from) << "an output of another estimation was shown";
  EXPECT_TRUE(saw("Introduzca variable ponderación"));
  EXPECT_STREQ(work.lastRegression.lastStatementLine, kWeightedStatement);
  EXPECT_GE(platform.messages.size(), 3u);
}

}  // namespace
}  // namespace tarsil::testing
