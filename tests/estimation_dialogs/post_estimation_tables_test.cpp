// The covariance, fitted-value and analysis-of-variance tables of a regression, their numbers
// against an independent computation, their refusals and their printouts.
//
// Reference values from R 4 (Debian r-base-core), on the fixture's data:
//   x1 <- 1:12
//   x2 <- c(3.1, 1.4, 4.7, 2.2, 5.9, 3.3, 6.8, 4.1, 7.5, 5.2, 8.6, 6.0)
//   y  <- c(4.2, 4.9, 8.1, 7.3, 11.6, 10.2, 14.9, 13.1, 17.8, 16.0, 20.9, 19.2)
//   w  <- c(1, 1.5, 0.8, 1.2, 2, 0.5, 1.1, 1.3, 0.9, 1.7, 1.4, 0.6)
//   m <- lm(y ~ x1 + x2); options(digits = 17); vcov(m); fitted(m)
//   c(SCR = sum(resid(m)^2), T = sum((y - mean(y))^2)); summary(m)$fstatistic
//   mw <- lm(y ~ x1 + x2, weights = w^2)    # MCP multiplies every row by w
//   fitted(mw); c(SCR = sum(w^2 * resid(mw)^2), T = sum(w^2 * (y - weighted.mean(y, w^2))^2))
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "estimation/work_objects.h"
#include "reports/report_text.h"
#include "reports/result_window.h"
#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

constexpr double kCov[3][3] = {
    {0.0777741415593501406, -0.0013694075307535227, -0.0116425284449831780},
    {-0.0013694075307535227, 0.0020665389357784401, -0.0024618562350625177},
    {-0.0116425284449831780, -0.0024618562350625177, 0.0056417538720182729}};
constexpr double kFitted[12] = {4.7219950619755426,  4.2022457445684509,  8.3850193795216565,
                                7.1128663897369178,  11.6718418608789474, 10.3056384120470010,
                                14.6765129650946182, 13.2162590572154652, 17.4930831512158775,
                                16.4090310795255476, 20.6858551735259582, 19.3196517246940154};
constexpr double kWeightedFitted[12] = {
    4.8939958118439035,  4.3630204550644995,  8.4926939577157281,  7.2160147834274335,
    11.7185401948331105, 10.3486480433562029, 14.6647475003846584, 13.2016423717191369,
    17.4245288515589785, 16.3342756316479090, 20.5571621114877487, 19.1872699600108412};
constexpr double kScr = 1.2770571487357434;
constexpr double kTotal = 340.79;
constexpr double kWeightedScr = 2.0529726024864212;
constexpr double kWeightedTotal = 474.54453086486478;

std::string printf15(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

class TablesTest : public DialogsTest {
 protected:
  void regress(const std::string& statement) {
    platform.setDefaultAnswer(MessageAnswer::kNo);  // no report window
    ASSERT_TRUE(run(statement));
    platform.setDefaultAnswer(MessageAnswer::kYes);
  }
  std::string joinedRegressors() const {
    std::string joined;
    for (int j = 0; j < work.lastRegression.lastRegressorCount; ++j)
      joined += std::string(work.lastRegression.lastRegressorNames[j]) + "#";
    return joined;
  }
};

TEST_F(TablesTest, CovarianceMatrixListsTheLowerTriangle) {
  regress("MC Y 1 X1 X2");
  work.settings.decimalsSetting = 6;
  showCovarianceMatrix(work, kNoWindow, 3, joinedRegressors(), "MC Y 1 X1 X2");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Matriz de covarianza");
  const char* names[3] = {"1", "X1", "X2"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      // 12 blanks, the row's name and the column's on the first line of a row; 24 blanks and
      // the column's name on the others; then the element, 15 wide.
      char text[80];
      if (j == 0)
        std::snprintf(text, sizeof text, "%12s%-12s%-12s%15.6f", "", names[i], names[j],
                      kCov[i][j]);
      else
        std::snprintf(text, sizeof text, "%24s%-12s%15.6f", "", names[j], kCov[i][j]);
      expected.push_back(text);
    }
  EXPECT_EQ(shown[0].lines, expected);
  for (const auto& line : shown[0].lines) EXPECT_EQ(line.size(), 51u);
}

TEST_F(TablesTest, CovarianceRowsBeyondTheNamesHaveBlankNames) {
  regress("MC Y 1 X1 X2");
  showCovarianceMatrix(work, kNoWindow, 2, "1#X1#", "t");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lines[3].substr(0, 36), std::string(12, ' ') + std::string(12, ' ') +
                                                 "1           ");
}

// An element too wide for its 15 columns is written in the exponent form that fits them, so
// every line keeps its 51 characters and every value reads back whole, on the screen and on
// paper; an element that fits keeps its fixed form.
TEST_F(TablesTest, CovarianceValuesTooWideForTheirColumnTakeTheExponentForm) {
  regress("MC Y 1 X1 X2");
  work.settings.decimalsSetting = 2;
  const int slot = findMatrix(work, "_COV");
  ASSERT_GE(slot, 0);
  const double elements[6] = {175473674805894.56, -1e300, 1e15, 0.25, -12345678901.23, 1e300};
  double* values = work.matrixTable.entries[slot].values;
  const int at[6][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}};
  for (int k = 0; k < 6; ++k) values[at[k][0] * 3 + at[k][1]] = elements[k];
  printWhenShown = true;
  showCovarianceMatrix(work, kNoWindow, 3, joinedRegressors(), "MC Y 1 X1 X2");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].lines.size(), 6u);
  const std::vector<std::string> printed = platform.documents.at(0).pages.at(0).texts();
  for (int k = 0; k < 6; ++k) {
    const std::string& line = shown[0].lines[static_cast<std::size_t>(k)];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.size(), 51u);
    const std::string value = line.substr(36);
    if (k != 4) {
      EXPECT_EQ(value.front(), ' ');  // a blank between the name's field and it
    }
    EXPECT_NEAR(std::strtod(value.c_str(), nullptr), elements[k],
                std::fabs(elements[k]) * 1e-7 + 0.005);
    // The same line on paper.
    bool onPaper = false;
    for (const std::string& text : printed) onPaper = onPaper || text.find(line) != std::string::npos;
    EXPECT_TRUE(onPaper);
  }
  EXPECT_EQ(shown[0].lines[3].substr(36), "           0.25");
  EXPECT_EQ(shown[0].lines[4].substr(36), "-12345678901.23");  // fifteen characters fit
  EXPECT_EQ(shown[0].lines[0].substr(36), " 1.75473675E+14");
}

TEST_F(TablesTest, FittedValuesMatchAnIndependentFit) {
  regress("MC Y 1 X1 X2");
  work.settings.decimalsSetting = 4;
  showFittedValues(work, kNoWindow, "Y", 0, 11, "MC Y 1 X1 X2", 0, 8);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].lines.size(), 12u);
  for (int t = 0; t < 12; ++t) {
    const std::string label = std::to_string(t + 1);
    const int slack = 12 - static_cast<int>(label.size());
    const std::string centred =
        std::string(static_cast<std::size_t>(slack / 2), ' ') + label +
        std::string(static_cast<std::size_t>(slack - slack / 2), ' ');
    EXPECT_EQ(shown[0].lines[static_cast<std::size_t>(t)],
              centred + printf15("%15.4f", kY[t]) + "  " + printf15("%15.4f", kFitted[t]) + "  " +
                  printf15("%15.4f", kY[t] - kFitted[t]) + "  ")
        << t;
  }
}

TEST_F(TablesTest, AfterAWeightedRegressionTheTablesUseTheUnweightedFit) {
  regress("MCP (W) Y 1 X1 X2");
  work.settings.decimalsSetting = 4;
  showFittedValues(work, kNoWindow, "Y", 0, 11, "t", 0, 13);
  showAnovaTable(work, kNoWindow, "Y", 0, 11, "t");
  ASSERT_EQ(shown.size(), 2u);
  for (int t = 0; t < 12; ++t)
    EXPECT_EQ(shown[0].lines[static_cast<std::size_t>(t)].substr(29, 15),
              printf15("%15.4f", kWeightedFitted[t]))
        << t;
  // T is the weighted regression's, sum w²(y - ȳw)², as "_SCR", R² and F are.
  EXPECT_EQ(shown[1].lines[3].substr(15, 10), printf15("%10.4f", kWeightedScr));
  EXPECT_EQ(shown[1].lines[4].substr(15, 10), printf15("%10.4f", kWeightedTotal));
  // "Regresión" takes one byte more than its characters.
  EXPECT_EQ(shown[1].lines[2].substr(16, 10), printf15("%10.4f", kWeightedTotal - kWeightedScr));
}

TEST_F(TablesTest, ObservationLabelsChangeTheLayout) {
  regress("MC Y 1 X1 X2");
  std::snprintf(work.seriesStore.observationLabels[0], kObservationLabelSize, "  Madrid ");
  showFittedValues(work, kNoWindow, "Y", 0, 1, "t", 1, 8);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lines[0].substr(0, 20), "   1    Madrid      ");
  EXPECT_EQ(shown[0].lines[0].size(), 65u);
}

// Labels are padded by characters, so accented ones keep their rows' columns, and a blank always
// stands between a label and a value and between two values: a value whose fixed form would
// touch the field before it takes the exponent form that fits after a blank. On the screen
// and on paper alike.
TEST_F(TablesTest, FittedValuesKeepABlankBeforeEveryValueAndTheirColumns) {
  regress("MC Y 1 X1 X2");
  work.settings.decimalsSetting = 2;
  const int y = findSeries(work, "Y");
  const int res = findSeries(work, "_RES");
  ASSERT_GE(y, 0);
  ASSERT_GE(res, 0);
  struct Row {
    const char* label;
    double observed;
    double residual;
    const char* line;
  };
  const Row rows[] = {
      // Observed fills its column after the label's blanks; the two after it would touch.
      {"añoñoño", 999999999999.99, 450000000000.66,
       "   1    añoñoño     999999999999.99 5.50000000E+11 4.50000000E+11"},
      // A label of twelve characters, and values too wide for any column.
      {"ÑÑÑÑÑÑÑÑÑÑÑÑ", 1e15, 0.5,
       "   2    ÑÑÑÑÑÑÑÑÑÑÑÑ 1.00000000E+15 1.00000000E+15           0.50"},
      {"Cádiz", -1000000000.5, 12345678901.23,
       "   3    Cádiz        -1000000000.50 -1.3345679E+10 12345678901.23"},
      {"UNO", 6, 1, "   4    UNO                    6.00           5.00           1.00"},
  };
  for (int t = 0; t < 4; ++t) {
    std::snprintf(work.seriesStore.observationLabels[t], kObservationLabelSize, "%s",
                  rows[t].label);
    work.seriesStore.values[t][y] = rows[t].observed;
    work.seriesStore.values[t][res] = rows[t].residual;
  }
  printWhenShown = true;
  showFittedValues(work, kNoWindow, "Y", 0, 3, "t", 1, 8);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].lines.size(), 4u);
  const std::vector<std::string> printed = platform.documents.at(0).pages.at(0).texts();
  for (int t = 0; t < 4; ++t) {
    const std::string& line = shown[0].lines[static_cast<std::size_t>(t)];
    EXPECT_EQ(line, rows[t].line);
    EXPECT_EQ(characterCount(line), 65);  // every row as long, counted in characters
    bool onPaper = false;
    for (const std::string& text : printed) onPaper = onPaper || text.find(line) != std::string::npos;
    EXPECT_TRUE(onPaper) << line;
  }
  // Without labels the values have two blanks after them and keep their fixed form; a period
  // label that would fill its field is cut by a character, so it never touches the value.
  std::snprintf(work.seriesStore.periodLabels[0], kPeriodLabelSize, "%-29s", "ABCDEFGHIJKLM");
  showFittedValues(work, kNoWindow, "Y", 0, 0, "t", 0, 8);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].lines[0],
            "ABCDEFGHIJK 999999999999.99  549999999999.33  450000000000.66  ");
}

// A residual of a near-perfect fit that would read 0.00 takes the exponent form of its column
// (printf's "%.*E" with the most digits that fit after a blank), sign kept, on the screen and
// on paper; a zero residual reads 0.00 as before.
TEST_F(TablesTest, ATinyResidualNeverReadsAsZero) {
  regress("MC Y 1 X1 X2");
  work.settings.decimalsSetting = 2;
  const int y = findSeries(work, "Y");
  const int res = findSeries(work, "_RES");
  ASSERT_GE(y, 0);
  ASSERT_GE(res, 0);
  const double residuals[] = {-1.7763568394002505e-15, 0.0, 0.004, 0.0051};
  for (int t = 0; t < 4; ++t) {
    work.seriesStore.values[t][y] = 6;
    work.seriesStore.values[t][res] = residuals[t];
  }
  printWhenShown = true;
  showFittedValues(work, kNoWindow, "Y", 0, 3, "t", 0, 8);
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<std::string> expected = {
      "     1                 6.00             6.00   -1.7763568E-15  ",
      "     2                 6.00             6.00             0.00  ",
      "     3                 6.00             6.00   4.00000000E-03  ",
      "     4                 6.00             5.99             0.01  ",
  };
  EXPECT_EQ(shown[0].lines, expected);
  const std::vector<std::string> printed = platform.documents.at(0).pages.at(0).texts();
  for (const std::string& line : expected) {
    bool onPaper = false;
    for (const std::string& text : printed)
      onPaper = onPaper || text.find(line) != std::string::npos;
    EXPECT_TRUE(onPaper) << line;
  }
}

// A regressor name that fills its 12 columns keeps a blank before its element.
TEST_F(TablesTest, ACovarianceElementNeverTouchesAFullName) {
  regress("MC Y 1 X1 X2");
  work.settings.decimalsSetting = 2;
  const int slot = findMatrix(work, "_COV");
  ASSERT_GE(slot, 0);
  double* values = work.matrixTable.entries[slot].values;
  values[0] = -12345678901.23;  // fifteen characters: its fixed form fills the column
  values[3] = -12345678901.23;
  showCovarianceMatrix(work, kNoWindow, 2, "ABCDEFGHIJKL#X1#", "t");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lines[0], std::string(12, ' ') + "ABCDEFGHIJKLABCDEFGHIJKL -1.2345679E+10");
  EXPECT_EQ(shown[0].lines[1], std::string(12, ' ') + "X1          ABCDEFGHIJKL -1.2345679E+10");
  // V22 of R's vcov, 0.0020665389357784401, reads 0.00 at two decimals: the exponent form.
  EXPECT_EQ(shown[0].lines[2], std::string(24, ' ') + "X1          " + " 2.06653894E-03");
}

// Prob > F, 1.2071346187293144e-11 by R's pf(F, 2, 9, lower.tail = FALSE), would read 0.0000:
// it takes the exponent form of the 7 characters right of its column rule.
TEST_F(TablesTest, AnalysisOfVarianceMatchesAnIndependentComputation) {
  regress("MC Y 1 X1 X2");
  showAnovaTable(work, kNoWindow, "Y", 0, 11, "MC Y 1 X1 X2");
  ASSERT_EQ(shown.size(), 1u);
  const double regression = kTotal - kScr;
  const std::vector<std::string> expected = {
      "Fuente de       Suma de    Grados de     Media        F     Prob>F   ",
      "variación      cuadrados   libertad    cuadrática",
      "Regresión      " + printf15("%10.4f", regression) + "       2      " +
          printf15("%10.4f", regression / 2) + "  " +
          printf15("%6.0f", (regression / 2) / (kScr / 9)) + "   1.2E-11",
      "Residual       " + printf15("%10.4f", kScr) + "       9      " +
          printf15("%10.4f", kScr / 9) + " ",
      "Total          " + printf15("%10.4f", kTotal) + "      11      " +
          printf15("%10.4f", kTotal / 11) + " "};
  EXPECT_EQ(shown[0].lines, expected);
}

// The F column holds five characters: an F is rounded to the decimals that fit, never cut. An
// F that would need the exponent form there takes the nine characters between its column
// rules, written as the regression report writes it (the same digits).
TEST_F(TablesTest, AnalysisOfVarianceRoundsFToItsColumn) {
  regress("MC Y 1 X1 X2");
  const struct {
    double f;
    const char* shown;  // the ten characters before the probability's column rule
  } cases[] = {{12.34567, "   12.35  "},  {9.99996, "   10.00  "},   {123.4567, "   123.5  "},
               {1.23456, "   1.235  "},   {99999.4, "   99999  "},   {99999.6, " 99999.600"},
               {1.874e17, " 1.874E+17"}, {3.948e-9, " 3.948E-09"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    // The table's F is ((T - S)/2)/(S/9): the residual sum of squares that gives F = c.f.
    ASSERT_EQ(storeResultScalar(work, kNoWindow, "_SCR", kTotal / (1 + 2 * c.f / 9)), 0);
    shown.clear();
    showAnovaTable(work, kNoWindow, "Y", 0, 11, "MC Y 1 X1 X2");
    ASSERT_EQ(shown.size(), 1u);
    const std::string& line = shown[0].lines[2];
    // The probability keeps the last 8 characters, from its rule on, whatever F's form.
    ASSERT_GE(line.size(), 18u);
    EXPECT_EQ(line.substr(line.size() - 18, 10), c.shown) << line;
    EXPECT_EQ(line.substr(line.size() - 8, 1), " ") << line;
  }
}

TEST_F(TablesTest, AConstantOnlyModelHasNoRegressionFreedom) {
  regress("MC Y 1");
  showAnovaTable(work, kNoWindow, "Y", 0, 11, "t");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lines[2].substr(26, 8), "       0");
  EXPECT_NE(shown[0].lines[2].find("Indef."), std::string::npos) << shown[0].lines[2];
}

struct RefusalCase {
  const char* name;
  std::function<void(Workspace&)> prepare;
  int table;  // 1, 2, 3
  const char* message;
};

class TableRefusals : public TablesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TableRefusals, ShowTheMessageAndNoWindow) {
  const RefusalCase& c = GetParam();
  c.prepare(work);
  if (c.table == 1) showCovarianceMatrix(work, kNoWindow, 2, "1#X1#", "t");
  if (c.table == 2) showFittedValues(work, kNoWindow, "Y", 0, 11, "t", 0, c.name[0] == 'W' ? 13 : 8);
  if (c.table == 3) showAnovaTable(work, kNoWindow, "NOHAY", 0, 11, "t");
  EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableRefusals,
    ::testing::Values(
        RefusalCase{"NoCovariance", [](Workspace&) {}, 1,
                    "No existe la matriz de covarianza. Pto 1"},
        RefusalCase{"NoResiduals", [](Workspace&) {}, 2, "No existe la serie de residuos. Pto 1"},
        RefusalCase{"WeightedWithoutResn", [](Workspace&) {}, 2,
                    "No existe la serie de residuos. Pto 1"},
        RefusalCase{"NoDependent", [](Workspace&) {}, 3,
                    "No existe la variable dependiente. Pto 1"},
        RefusalCase{"NoDataType", [](Workspace& w) { w.seriesStore.dataType = kNoDataType; }, 1,
                    "Tipo de datos no válido"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(TablesTest, TheFittedValuesPrintOverPagesInOrder) {
  regress("MC Y 1 X1 X2");
  platform.printerPageSize = {2480, 400};  // 20 rows below the top tenth
  printWhenShown = true;
  showFittedValues(work, kNoWindow, "Y", 0, 11, "MC Y 1 X1 X2", 0, 8);
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].name, "Imprime1: Imprimiendo");
  EXPECT_TRUE(platform.documents[0].ended);
  const auto pages = platform.receivedPages();
  ASSERT_EQ(pages.size(), 2u);
  int lines = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto texts = pages[p].texts();
    const std::string page = "Página.:  " + std::to_string(p + 1);
    bool header = false;
    for (const auto& text : texts) {
      header = header || text.find(page) != std::string::npos;
      if (text.find("    Valores observados") == std::string::npos &&
          text.find("Página") == std::string::npos)
        ++lines;
    }
    EXPECT_TRUE(header) << page;
  }
  EXPECT_EQ(lines, 12);
  EXPECT_EQ(platform.openPrinterDevices, 0);
}

// A page that cannot be started loses only itself, after its message: the table goes on
// on the next page, down to its last observation.
TEST_F(TablesTest, AFailedPageOfTheFittedValuesLosesOnlyItself) {
  regress("MC Y 1 X1 X2");
  platform.printerPageSize = {2480, 260};  // a few rows a page
  printWhenShown = true;
  showFittedValues(work, kNoWindow, "Y", 0, 11, "MC Y 1 X1 X2", 0, 8);
  const auto whole = platform.receivedPages();
  ASSERT_GE(whole.size(), 3u);
  platform.documents.clear();
  platform.messages.clear();
  std::fill(std::begin(platform.printerCalls), std::end(platform.printerCalls), 0);
  platform.failStartPageAt = 1;  // the second page
  showFittedValues(work, kNoWindow, "Y", 0, 11, "MC Y 1 X1 X2", 0, 8);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error imprimiedo. 2"});
  const auto pages = platform.receivedPages();
  ASSERT_EQ(pages.size(), whole.size() - 1);
  EXPECT_EQ(pages[0].texts(), whole[0].texts());
  for (std::size_t p = 1; p < pages.size(); ++p) EXPECT_EQ(pages[p].texts(), whole[p + 1].texts());
  EXPECT_EQ(platform.openPrinterDevices, 0);
}

TEST_F(TablesTest, TheCovarianceAndVariancePrintOnOnePage) {
  regress("MC Y 1 X1 X2");
  printWhenShown = true;
  showCovarianceMatrix(work, kNoWindow, 3, joinedRegressors(), "MC Y 1 X1 X2");
  showAnovaTable(work, kNoWindow, "Y", 0, 11, "MC Y 1 X1 X2");
  ASSERT_EQ(platform.documents.size(), 2u);
  const auto covariance = platform.documents[0].pages[0].texts();
  ASSERT_EQ(covariance.size(), 8u);  // header, title, six elements
  EXPECT_NE(covariance[0].find("Matriz de covarianza de los estimadores      Página.:   1"),
            std::string::npos);
  const auto variance = platform.documents[1].pages[0].texts();
  ASSERT_EQ(variance.size(), 7u);  // title, statement, five lines
  EXPECT_EQ(variance[0], "Análisis de la varianza de la regresión");
  EXPECT_EQ(variance[1], "MC Y 1 X1 X2");
}

}  // namespace
}  // namespace tarsil::testing
