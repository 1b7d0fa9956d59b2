// The lines of the regression and test reports for one fixed small regression.
#include "reports/regression_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "reports/report_lines.h"
#include "reports/result_window.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

using testing::regressionWork;

// Sixty-nine spaces, the width of the padded heading lines expected below; the blank separator
// line before each coefficient table has exactly this text.
const std::string kBlank69(69, ' ');
// Column heading of every coefficient table, expected in group 2 wherever it appears.
const std::string kHeader =
    " Regresores      Coeficiente    Desv. Típica   Estadís. t   Prob>|t|";
// Sample line of the fixture's regression: eight observations over 1990 to 1997, which is why
// ordinary F lines below read F(  1,  6), k - 1 = 1 and n - k = 6 with the two regressors 1 and X.
const std::string kSample =
    "Muestra      : 1990 - 1997          Nº Observaciones     : 8         ";
// Dependent-variable line padded to 69 characters (25 of text, then 44 spaces), the form the
// restricted, auxiliary and test reports expect rather than the 28-character form in the ordinary
// head.
const std::string kDependent64 = "Variable Dep.: Y         " + std::string(44, ' ');

// One expected report line: the group number the builder must assign and the exact text, trailing
// spaces included.
struct Line {
  uint32_t group;
  std::string text;
};

// The lines of the ordinary regression's block from its blank line on.
const std::vector<Line> kOrdinaryTable = {
    {0, kBlank69},
    {2, kHeader},
    {1, "       1              2.000000       0.751652     2.66       0.0375"},
    {1, "       X              1.083333       0.148849     7.28       0.0003"},
    {0, "Media Var. Dependiente:    6.8750  Des. Típ. Var. Depen.:    2.7999"},
    {0, "Error Típico Regresión:    0.9647  Suma Cuadrados Resid.:    5.5833"},
    {0, "R Cuadrado            :    0.8983  R Cuadrado Corregido :    0.8813"},
    {0, "Logaritmo de Verosim. :   -9.9129  Criterio AIC         :    2.9782"},
    {0, "Estadístico F(  1,  6):   52.9701  Prob > F             :    0.0003"},
    {0, "Estadís. Durbin-Watson:    3.0236  Est. Autocorrelación :   -0.5224"},
};

// Returns a copy of a with b appended; a is taken by value, so the shared constant vectors passed
// as a are left unchanged.
std::vector<Line> concat(std::vector<Line> a, const std::vector<Line>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The three heading lines of the ordinary report; the weighted case inserts its extra line between
// these and kOrdinaryTable.
const std::vector<Line> kOrdinaryHead = {
    {0, "Variable Dep.: Y            "},
    {0, "Regresores   : 1,X                                         "},
    {0, kSample},
};

// Builds the expected block of one sub-regression: the title in group 3, the three heading lines
// with the ordered-sample bounds such as "1,3" and a fixed count of 3 observations, the blank line
// and the column heading, followed by the given rows.
std::vector<Line> subRegression(const std::string& title, const std::string& bounds,
                                const std::vector<Line>& rows) {
  std::vector<Line> lines = {{3, title},
                             {0, "Variable Dep.: Y            "},
                             {0, "Regresores   : 1,X                                         "},
                             {0, "Muestra Orde.: " + bounds + "                  Nº Observaciones     : 3         "},
                             {0, kBlank69},
                             {2, kHeader}};
  return concat(lines, rows);
}

// Positions the builder reports in the context. lastLine is the index of the last expected line,
// lines.size() - 1 in every case below; tableStart is the blank line before a coefficient heading,
// tableEnd its last coefficient row, and the second pair the same for a second table. Example: in
// MC the head holds indices 0 to 2, so the blank line is 3 and the X row 6.
struct Marks {
  int lastLine, tableStart, tableEnd, secondTableStart, secondTableEnd;
};

// One parametrised case: the report code passed to the builder, the workspace sections loaded by
// regressionWork, a hook that sets the last regression up, and the complete expected output.
struct ReportCase {
  std::string name;
  int code;
  std::vector<std::string> sections;
  std::function<void(Workspace&)> prepare;
  std::vector<Line> lines;
  Marks marks;
};

// Builds every case of ReportLinesTest; each expected list is the whole report, so the builder
// must emit exactly these lines and no more.
std::vector<ReportCase> reportCases() {
  const auto ordinary = [](Workspace& w) { testing::setLastRegression(w, {"1", "X"}); };
  std::vector<ReportCase> cases;
  // The ordinary report: three head lines, then kOrdinaryTable, 13 lines in all, so lastLine is
  // 12.
  cases.push_back({"MC", 8, {"base"}, ordinary, concat(kOrdinaryHead, kOrdinaryTable),
                   {12, 3, 6, -1, -1}});
  // Same lines as MC although the covariance is White's: the covariance kind leaves these lines as
  // they are, the F degrees of freedom included, and shows in the caption checked in
  // ReportCaption.
  cases.push_back({"MC_CH", 8, {"base"},
                   [&](Workspace& w) {
                     ordinary(w);
                     w.lastRegression.covarianceKind = kCovarianceWhite;
                   },
                   concat(kOrdinaryHead, kOrdinaryTable), {12, 3, 6, -1, -1}});
  // Weighted case: lastMethodCode 13 and a weighting variable given as " X " add one line after
  // the head; the expected ":X" shows the surrounding spaces are dropped, and both table marks
  // move down by one, to 4 and 7.
  cases.push_back(
      {"MCP", 13, {"base"},
       [&](Workspace& w) {
         ordinary(w);
         w.lastRegression.lastMethodCode = 13;
         std::snprintf(w.lastRegression.auxiliaryVariableText, 128, " X ");
       },
       concat(concat(kOrdinaryHead,
                     {{0, "Variable de ponderación :X                                "}}),
              kOrdinaryTable),
       {13, 4, 7, -1, -1}});
  // Code 9 restricted to the constant alone: the first line "MC Y 1 X" in group 1, the restricted
  // regressor list padded to 69 characters, and only the F line of the restriction, with a
  // trailing space. No coefficient table is printed, so both table marks are -1.
  cases.push_back({"CR", 9, {"base", "R", "CR"},
                   [&](Workspace& w) {
                     ordinary(w);
                     testing::setSecondaryRegressors(w, "", {"1"});
                   },
                   {{1, "MC Y 1 X"},
                    {0, kDependent64},
                    {0, "Regresores   : 1" + std::string(53, ' ')},
                    {0, kSample},
                    {0, kBlank69},
                    {1, "Estadístico F(  1,  6):   52.9701  Prob > F             :    0.0003 "}},
                   {5, -1, -1, -1, -1}});
  // Shared setup for the two Goldfeld-Quandt cases: the bounds are zero-based inclusive index
  // pairs, so {0, 2, 5, 7} selects observations 1 to 3 and 6 to 8, three each, with X as the
  // ordering variable.
  const auto goldfeldQuandt = [&](Workspace& w) {
    ordinary(w);
    w.lastRegression.goldfeldQuandtBounds = {0, 2, 5, 7};
    std::snprintf(w.lastRegression.auxiliaryVariableText, 128, "X");
  };
  // With n = 3 in each part and k = 2, each sum has 3 - 2 = 1 degree of freedom, hence F(  1,  1);
  // with equal degrees 0.6667 / 1.5000 gives the 0.4444 shown.
  const std::vector<Line> gqSummary = {
      {1, "SCR denominador :     1.5000      Número de observaciones:   3 "},
      {1, "SCR numerador   :     0.6667      Número de observaciones:   3 "},
      {1, "Variable de ordenación : X                                      "},
      {2, "Estadístico F(  1,  1):    0.4444  Prob > F             :    0.6257 "}};
  // Without the auxiliary option only the four summary lines appear; this case expects 0 rather
  // than -1 for its table marks.
  cases.push_back({"MGD", 11, {"base", "GD", "GN", "tests"}, goldfeldQuandt, gqSummary, {3, 0, 0, -1, -1}});
  // Expected block for the first part, observations 1 to 3, whose residual sum 1.5000 matches the
  // denominator line of gqSummary.
  const std::vector<Line> denominator = subRegression(
      "                    REGRESION DENOMINADOR                 ", "1,3",
      {{1, "       1              3.000000       1.870829     1.60       0.3550"},
       {1, "       X              0.500000       0.866025     0.58       0.6667"},
       {0, "Media Var. Dependiente:    4.0000  Des. Típ. Var. Depen.:    1.0000"},
       {0, "Error Típico Regresión:    1.2247  Suma Cuadrados Resid.:    1.5000"},
       {0, "R Cuadrado            :    0.2500  R Cuadrado Corregido :   -0.5000"},
       {0, "Logaritmo de Verosim. :   -3.2171  Criterio AIC         :    3.4781"},
       {0, "Estadístico F(  1,  1):    0.3333  Prob > F             :    0.6667"},
       {0, "Estadís. Durbin-Watson:    3.0000  Est. Autocorrelación :   -0.6667"}});
  // Expected block for the second part, observations 6 to 8, whose residual sum 0.6667 matches the
  // numerator line.
  const std::vector<Line> numerator = subRegression(
      "                    REGRESION NUMERADOR                   ", "6,8",
      {{1, "       1             -4.666667       4.068852    -1.15       0.4565"},
       {1, "       X              2.000000       0.577350     3.46       0.1789"},
       {0, "Media Var. Dependiente:    9.3333  Des. Típ. Var. Depen.:    2.0817"},
       {0, "Error Típico Regresión:    0.8165  Suma Cuadrados Resid.:    0.6667"},
       {0, "R Cuadrado            :    0.9231  R Cuadrado Corregido :    0.8462"},
       {0, "Logaritmo de Verosim. :   -2.0007  Criterio AIC         :    2.6671"},
       {0, "Estadístico F(  1,  1):   12.0000  Prob > F             :    0.1789"},
       {0, "Estadís. Durbin-Watson:    3.0000  Est. Autocorrelación :   -0.6667"}});
  // showAuxiliaryOption = 1 appends both sub-regressions after the summary: 4 + 14 + 14 = 32
  // lines, so lastLine is 31; the first table spans indices 8 to 11 and the second 22 to 25.
  cases.push_back({"MGN_MGD_RA", 11, {"base", "GD", "GN", "tests"},
                   [&](Workspace& w) {
                     goldfeldQuandt(w);
                     w.lastRegression.showAuxiliaryOption = 1;
                   },
                   concat(concat(gqSummary, denominator), numerator), {31, 8, 11, 22, 25}});
  // The single line of code 12, a chi-square with 2 degrees of freedom; its statistic field holds
  // six characters, as the rounded cases further down show.
  const Line whiteLine{2, "Estadístico Chi-cuadrado ( 2):  2.0009 Prob > Chi-cuadrado : 0.3677"};
  cases.push_back({"CWH", 12, {"CWH"}, ordinary, {whiteLine}, {0, 0, 0, -1, -1}});
  // With the auxiliary option, code 12 also lists the auxiliary regression whose dependent and
  // regressors come from setSecondaryRegressors; its coefficient rows start the name at column 0,
  // unlike the indented rows of the ordinary table.
  cases.push_back(
      {"CWH_RA", 12, {"W", "CWH"},
       [&](Workspace& w) {
         ordinary(w);
         w.lastRegression.showAuxiliaryOption = 1;
         testing::setSecondaryRegressors(w, "_RESCUAD", {"1", "X", "_TMP1"});
       },
       {whiteLine,
        {0, "Variable Dep.: _RESCUAD  " + std::string(44, ' ')},
        {0, "Regresores   : 1,X,_TMP1" + std::string(45, ' ')},
        {0, kSample},
        {0, kBlank69},
        {2, kHeader},
        {1, "1                    -0.526786       1.139159    -0.46       0.6632"},
        {1, "X                     0.733135       0.580791     1.26       0.2625"},
        {1, "_TMP1                -0.081349       0.062996    -1.29       0.2531"},
        {0, "Media Var. Dependiente:    0.6979  Des. Típ. Var. Depen.:    0.7969"},
        {0, "Error Típico Regresión:    0.8165  Suma Cuadrados Resid.:    3.3335"},
        {0, "R Cuadrado            :    0.2501  R Cuadrado Corregido :   -0.0498"},
        {0, "Logaritmo de Verosim. :   -7.8498  Criterio AIC         :    2.7125"},
        {0, "Estadístico F(  2,  5):    0.8338  Prob > F             :    0.4870"},
        {0, "Estadís. Durbin-Watson:    2.8580  Est. Autocorrelación :   -0.4312"}},
       {14, 4, 8, -1, -1}});
  // Head shared by the test reports 101, 104 and 105: the 69-character forms of the dependent and
  // regressor lines, then the sample line.
  const std::vector<Line> testHead = {{0, kDependent64},
                                      {0, "Regresores   : 1,X" + std::string(51, ' ')},
                                      {0, kSample}};
  // Code 101 adds a blank line and one statistic line in group 2; these cases expect 0 for the
  // table marks.
  cases.push_back({"CWA", 101, {"tests"}, ordinary,
                   concat(testHead, {{0, kBlank69},
                                     {2, "                     Wallis    :        1.8734"}}),
                   {4, 0, 0, -1, -1}});
  // Code 105 prints the h statistic and its normal probability on one group-2 line.
  cases.push_back(
      {"CDU", 105, {"tests"}, ordinary,
       concat(testHead,
              {{0, kBlank69},
               {2, "    h de Durbin    -1.2345         Prob > |N| :    0.2170 "}}),
       {4, 0, 0, -1, -1}});
  // Code 104 takes its ordering variable from auxiliaryVariableText and prints a t with 6 degrees
  // of freedom; the ordering line comes before the blank line, and both table marks are -1.
  cases.push_back(
      {"CRA", 104, {"tests"},
       [&](Workspace& w) {
         ordinary(w);
         std::snprintf(w.lastRegression.auxiliaryVariableText, 128, "X");
       },
       concat(testHead,
              {{0, "Variable de ordenación : X" + std::string(23 + 19, ' ')},
               {0, kBlank69},
               {1, "      Estadístico t(  6) :    0.9128    Prob > |t| :    0.3967 "}}),
       {5, -1, -1, -1, -1}});
  return cases;
}

// The context showRegressionReport would build, and the lines built from it.
struct Built {
  // Filled by buildReport with the line count, table marks and code that the tests compare.
  ReportContext context;
  // Allocated with kReportLineCount lines before building, so tests can read past the last line
  // written.
  ReportLines lines = ReportLines(kReportLineCount);
  int result = 0;
};

// Runs the builder on a fresh context and line set; result is 0 when the report is built and 1
// when a needed result is missing, as MissingResultsStopTheReportWithTheirMessage expects.
Built build(Workspace& work, int code) {
  Built b;
  b.result = testing::buildReport(work, code, b.context, b.lines);
  return b;
}

// Each test gets its own headless platform; messages the builder posts land in platform.messages,
// which a successful build must leave empty.
class ReportLinesTest : public ::testing::TestWithParam<ReportCase> {
 protected:
  HeadlessPlatform platform;
};

// The decimals setting never changes a report: every case is checked at 0, 2 and 6.
TEST_P(ReportLinesTest, LinesGroupsAndMarksAtEveryDecimalsSetting) {
  const ReportCase& test = GetParam();
  for (int decimals : {0, 2, 6}) {
    SCOPED_TRACE("decimals " + std::to_string(decimals));
    // A fresh workspace for each decimals setting, so nothing stored by one build carries into the
    // next; prepare runs before the setting changes.
    auto work = regressionWork(test.sections);
    test.prepare(*work);
    work->settings.decimalsSetting = decimals;
    Built b = build(*work, test.code);
    // An ASSERT leaves the test at the first failing setting, since the later checks read lines a
    // failed build may not have written.
    ASSERT_EQ(b.result, 0);
    EXPECT_TRUE(platform.messages.empty());
    // The line count is checked before any text, so an extra or missing line fails here rather
    // than as a cascade of mismatches.
    ASSERT_EQ(b.context.lastLine + 1, static_cast<int>(test.lines.size()));
    for (std::size_t i = 0; i < test.lines.size(); ++i) {
      EXPECT_EQ(b.lines[i].text, test.lines[i].text) << "line " << i;
      EXPECT_EQ(b.lines[i].group, test.lines[i].group) << "line " << i;
    }
    // Index test.lines.size() is in range because the lines hold kReportLineCount entries.
    EXPECT_EQ(b.lines[test.lines.size()].text, "    ");  // the rest stays prepared
    EXPECT_EQ(b.context.tableStart, test.marks.tableStart);
    EXPECT_EQ(b.context.tableEnd, test.marks.tableEnd);
    EXPECT_EQ(b.context.secondTableStart, test.marks.secondTableStart);
    EXPECT_EQ(b.context.secondTableEnd, test.marks.secondTableEnd);
    EXPECT_EQ(b.context.code, test.code);
  }
}

// Each case is named by its name field, so a failure reads as
// Reports/ReportLinesTest.LinesGroupsAndMarksAtEveryDecimalsSetting/MC and so on.
INSTANTIATE_TEST_SUITE_P(Reports, ReportLinesTest, ::testing::ValuesIn(reportCases()),
                         [](const auto& info) { return info.param.name; });

// Caption, subtitle and title come from the context alone, with no workspace; the autocorrelation
// caption has a space before "(4 r.)" that the printed subtitle lacks, so each string is checked
// on its own.
TEST(ReportCaption, FollowsCodeAndCovariance) {
  ReportContext c;
  c.code = 8;
  EXPECT_EQ(resultWindowCaption(c), "Mínimos cuadrados ordinarios");
  EXPECT_EQ(printedReportSubtitle(c), "");
  c.covarianceKind = kCovarianceWhite;
  EXPECT_EQ(resultWindowCaption(c),
            "Mínimos C.: Matriz de covarianzas consistente bajo heterocedasticidad");
  EXPECT_EQ(printedReportSubtitle(c), "Matriz de covarianzas consistente bajo heterocedasticidad");
  c.covarianceKind = kCovarianceAutocorrelation;
  c.covarianceLags = 4;
  EXPECT_EQ(resultWindowCaption(c),
            "Mínimos C.: Matriz de covarianzas consistente bajo autocorrelacion (4 r.)");
  EXPECT_EQ(printedReportSubtitle(c), "Matriz de covarianzas consistente bajo autocorrelacion(4 r.)");
  // Only the code changes while the autocorrelation covariance stays set, and code 13 still gives
  // the weighted caption without any covariance text.
  c.code = 13;
  EXPECT_EQ(resultWindowCaption(c), "Mínimos cuadrados ponderados");
  EXPECT_EQ(printedReportTitle(c), "Método: Mínimos cuadrados ponderados");
  c.code = 11;
  EXPECT_EQ(printedReportTitle(c), "Contrastes de heteroscedasticidad: Goldfeld y Quandt");
}

class ReportFaultsTest : public ::testing::Test {
 protected:
  // Reads one built line by an int index, the type of the context's marks.
  std::string line(const Built& b, int i) { return b.lines[static_cast<std::size_t>(i)].text; }
  HeadlessPlatform platform;
};

// Three faults in one ordinary report; indices 5 and 6 are the coefficient rows and 7 to 12 the
// summary lines, the layout of kOrdinaryTable after the three head lines.
TEST_F(ReportFaultsTest, UndefinedStatisticsShowIndef) {
  auto work = regressionWork({"base"});
  testing::setLastRegression(*work, {"1", "X"});
  testing::setScalar(*work, "_NORE", 0);         // n - k = 0: F and corrected R² undefined
  testing::removeScalar(*work, "_DW");           // a missing result
  work->seriesStore.presence[1][testing::seriesIndex(*work, "_DIV")] = 0;  // SE of 0
  Built b = build(*work, 8);
  ASSERT_EQ(b.result, 0);
  // Without residual degrees of freedom there is no residual variance: the standard errors
  // and the standard error of the regression are undefined, not 0, and so are the t ratios
  // and their probabilities.
  EXPECT_EQ(line(b, 5), "       1              2.000000         Indef.   Indef.       Indef.");
  EXPECT_EQ(line(b, 6), "       X              1.083333         Indef.   Indef.       Indef.");
  EXPECT_EQ(line(b, 8), "Error Típico Regresión:    Indef.  Suma Cuadrados Resid.:    5.5833");
  EXPECT_EQ(line(b, 9), "R Cuadrado            :    0.8983  R Cuadrado Corregido :    Indef.");
  // The F line takes its second degree of freedom from _NORE, so it reads F(  1,  0).
  EXPECT_EQ(line(b, 11), "Estadístico F(  1,  0):    Indef.  Prob > F             :    Indef.");
  EXPECT_EQ(line(b, 12), "Estadís. Durbin-Watson:    Indef.  Est. Autocorrelación :   -0.5224");
  // With residual degrees of freedom, an undefined t (a standard error of 0, or one beyond the
  // largest double) takes its probability along; the other row keeps its numbers.
  testing::setScalar(*work, "_NORE", 6);
  b = build(*work, 8);
  EXPECT_EQ(line(b, 5), "       1              2.000000       0.751652     2.66       0.0375");
  EXPECT_EQ(line(b, 6), "       X              1.083333       0.148849   Indef.       Indef.");
  // An infinite standard error with the flag restored: the X row shows its standard error as
  // undefined too, not only the t.
  testing::setMatrix(*work, "_DTE", 2, 1, {0.751652, std::numeric_limits<double>::infinity()});
  work->seriesStore.presence[1][testing::seriesIndex(*work, "_DIV")] = 1;
  b = build(*work, 8);
  EXPECT_EQ(line(b, 6), "       X              1.083333         Indef.   Indef.       Indef.");
}

TEST_F(ReportFaultsTest, NegativeFIsUndefined) {
  // Without a constant the centred R² can be negative, and F = (R²/(k-1))/((1-R²)/(n-k)) with
  // it: the window shows R² as it is and the F undefined. A restricted model that fits better
  // than the model it restricts has a negative F too.
  auto work = regressionWork({"base"});
  // Two regressors and neither of them the constant; a negative F stored with probability 1 must
  // still print as undefined.
  testing::setLastRegression(*work, {"X", "Z"});
  testing::setScalar(*work, "_RC", -1057.0);
  testing::setScalar(*work, "_FORLA", -17.98);
  testing::setScalar(*work, "_ESTF", 1);
  Built b = build(*work, 8);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(line(b, 11), "Estadístico F(  1,  6):    Indef.  Prob > F             :    Indef.");
  // An R² of -1057 prints with three decimals, -1057.000, so it fits the field, and its own value
  // is shown as it is.
  EXPECT_EQ(line(b, 9), "R Cuadrado            : -1057.000  R Cuadrado Corregido :    0.8813");
  // Back to a model with a constant: the restricted report of code 9, whose F line is at index 5,
  // hides a negative restricted F the same way.
  testing::setLastRegression(*work, {"1", "X"});
  testing::setScalar(*work, "_EST5", 1);
  testing::setScalar(*work, "_FORLAR", -0.5);
  EXPECT_EQ(line(build(*work, 9), 5),
            "Estadístico F(  1,  6):    Indef.  Prob > F             :    Indef. ");
}

// The values an estimation stores where a statistic has a zero denominator (the language's
// quotient by an exact 0 is 0): the report shows them as undefined, never as numbers.
struct ZeroDenominatorCase {
  std::string name;
  // Scalars overwritten by their stored names before the build; all other results keep the
  // fixture's values.
  std::vector<std::pair<std::string, double>> stored;
  std::vector<std::string> lines;  // lines 7 to 12
};

class ZeroDenominatorReport : public ::testing::TestWithParam<ZeroDenominatorCase> {
 protected:
  HeadlessPlatform platform;
};

// Only the listed scalars change, so the coefficient rows keep the fixture's numbers and just the
// summary lines at indices 7 to 12 are compared, in order.
TEST_P(ZeroDenominatorReport, ShowsUndefinedWhereTheStoreHoldsTheQuotientByZero) {
  auto work = regressionWork({"base"});
  testing::setLastRegression(*work, {"1", "X"});
  for (const auto& [name, value] : GetParam().stored) testing::setScalar(*work, name, value);
  Built b = build(*work, 8);
  ASSERT_EQ(b.result, 0);
  for (std::size_t i = 0; i < GetParam().lines.size(); ++i)
    EXPECT_EQ(b.lines[7 + i].text, GetParam().lines[i]) << "line " << 7 + i;
}

// Both cases keep the fixture's regressors and counts, so the F line keeps its degrees F(  1,  6)
// while its values turn undefined.
INSTANTIATE_TEST_SUITE_P(
    Fits, ZeroDenominatorReport,
    ::testing::Values(
        // Y constant at 5: a perfect fit with no variation. R² = 1 - 0/0 = 1, F = 0 with
        // probability 1, DW = (1/0) * 0 = 0, EA1 = 1 - 0/2 = 1; the log-likelihood takes
        // LN(0) and is unbounded, and the AIC with it.
        ZeroDenominatorCase{"ConstantDependent",
                            {{"_MVD", 5}, {"_DTVD", 0}, {"_DTR", 0}, {"_DCR", 0}, {"_RC", 1},
                             {"_RCC", 1}, {"_FORLA", 0}, {"_ESTF", 1}, {"_DW", 0}, {"_EA1", 1}},
                            {"Media Var. Dependiente:    5.0000  Des. Típ. Var. Depen.:    0.0000",
                             "Error Típico Regresión:    0.0000  Suma Cuadrados Resid.:    0.0000",
                             "R Cuadrado            :    Indef.  R Cuadrado Corregido :    Indef.",
                             "Logaritmo de Verosim. :    Indef.  Criterio AIC         :    Indef.",
                             "Estadístico F(  1,  6):    Indef.  Prob > F             :    Indef.",
                             "Estadís. Durbin-Watson:    Indef.  Est. Autocorrelación :    Indef."}},
        // An exact fit of a varying dependent: R² = 1 is a value; DW, EA1, the log-likelihood
        // and the AIC are not.
        ZeroDenominatorCase{"PerfectFit",
                            {{"_DTR", 0}, {"_DCR", 0}, {"_RC", 1}, {"_RCC", 1}, {"_FORLA", 0},
                             {"_ESTF", 1}, {"_DW", 0}, {"_EA1", 1}},
                            {"Media Var. Dependiente:    6.8750  Des. Típ. Var. Depen.:    2.7999",
                             "Error Típico Regresión:    0.0000  Suma Cuadrados Resid.:    0.0000",
                             "R Cuadrado            :    1.0000  R Cuadrado Corregido :    1.0000",
                             "Logaritmo de Verosim. :    Indef.  Criterio AIC         :    Indef.",
                             "Estadístico F(  1,  6):    Indef.  Prob > F             :    Indef.",
                             "Estadís. Durbin-Watson:    Indef.  Est. Autocorrelación :    Indef."}}),
    [](const auto& info) { return info.param.name; });

// The F line shows the degrees of freedom its statistic was built with: k - 1 for the
// ordinary F (whatever "_ANREG" counts), the tested coefficients for the consistent Wald F.
struct FLineCase {
  std::string name;
  std::vector<std::string> regressors;
  int covarianceKind;
  double k;       // "_NREG"
  double series;  // "_ANREG": the regressors that are series
  // Stored F and its probability, written to _FORLA and _ESTF.
  double f;
  double probability;
  // The whole expected F line.
  std::string line;
};

class FLineReport : public ::testing::TestWithParam<FLineCase> {
 protected:
  HeadlessPlatform platform;
};

TEST_P(FLineReport, DegreesOfFreedomAreThoseOfTheStatistic) {
  const FLineCase& test = GetParam();
  auto work = regressionWork({"base"});
  testing::setLastRegression(*work, test.regressors);
  work->lastRegression.covarianceKind = test.covarianceKind;
  // k is held as a double because it is also stored as the scalar "_NREG"; the cast gives the row
  // count of the matrices and series set below.
  const int k = static_cast<int>(test.k);
  // One value of 1.0 per regressor for coefficient, standard error, t and probability, so every
  // name has a defined row and only the F line varies.
  std::vector<double> zeros(static_cast<std::size_t>(k), 1.0);
  testing::setMatrix(*work, "_BETA", k, 1, zeros);
  testing::setMatrix(*work, "_DTE", k, 1, zeros);
  testing::setSeries(*work, "_DIV", 0, zeros);
  testing::setSeries(*work, "_PROBT", 0, zeros);
  testing::setScalar(*work, "_NREG", test.k);
  testing::setScalar(*work, "_ANREG", test.series);
  // Eight observations less k give the second degree of freedom: 7, 6 and 5 for k of 1, 2 and 3,
  // as in the expected lines.
  testing::setScalar(*work, "_NORE", 8 - test.k);
  testing::setScalar(*work, "_FORLA", test.f);
  testing::setScalar(*work, "_ESTF", test.probability);
  Built b = build(*work, 8);
  ASSERT_EQ(b.result, 0);
  // The F line is the second to last line of the ordinary report, just above the Durbin-Watson
  // line.
  EXPECT_EQ(b.lines[static_cast<std::size_t>(b.context.lastLine - 1)].text, test.line);
}

// Across these cases the first degree is k - 1 with the ordinary covariance and, with a consistent
// covariance, the count of coefficients other than the constant; without a constant that count
// equals k, so X and Z give 2 there but 1 in the ordinary case.
INSTANTIATE_TEST_SUITE_P(
    Models, FLineReport,
    ::testing::Values(
        // MC Y X: k - 1 = 0, so there is no F (stored 0 with probability 1).
        FLineCase{"NoConstantOneRegressor", {"X"}, kCovarianceOrdinary, 1, 1, 0, 1,
                  "Estadístico F(  0,  7):    Indef.  Prob > F             :    Indef."},
        // MC Y X Z: an F on k - 1 = 1 degree although both regressors are series.
        FLineCase{"NoConstantTwoRegressors", {"X", "Z"}, kCovarianceOrdinary, 2, 2, 3.5, 0.1104,
                  "Estadístico F(  1,  6):    3.5000  Prob > F             :    0.1104"},
        FLineCase{"ConstantOnly", {"1"}, kCovarianceOrdinary, 1, 0, 0, 1,
                  "Estadístico F(  0,  7):    Indef.  Prob > F             :    Indef."},
        // MC (CH): the Wald statistic tests the coefficients other than the constant...
        FLineCase{"WaldWithConstant", {"1", "X", "Z"}, kCovarianceWhite, 3, 2, 4.25, 0.0837,
                  "Estadístico F(  2,  5):    4.2500  Prob > F             :    0.0837"},
        // ... all of them without a constant ...
        FLineCase{"WaldWithoutConstant", {"X", "Z"}, kCovarianceWhite, 2, 2, 4.25, 0.0707,
                  "Estadístico F(  2,  6):    4.2500  Prob > F             :    0.0707"},
        // ... and none when the constant is the only regressor.
        FLineCase{"WaldOfTheConstantAlone", {"1"}, kCovarianceWhite, 1, 0, 0, 1,
                  "Estadístico F(  0,  7):    Indef.  Prob > F             :    Indef."},
        // MC (CA L): the Wald statistic on the autocorrelation-consistent covariance, with the
        // same degrees of freedom.
        FLineCase{"AutocorrelationConsistent", {"1", "X", "Z"}, kCovarianceAutocorrelation, 3, 2,
                  174.6, 0.0000,
                  "Estadístico F(  2,  5):  174.6000  Prob > F             :    0.0000"},
        FLineCase{"AutocorrelationConsistentWithoutConstant", {"X", "Z"},
                  kCovarianceAutocorrelation, 2, 2, 4.25, 0.0707,
                  "Estadístico F(  2,  6):    4.2500  Prob > F             :    0.0707"},
        FLineCase{"AutocorrelationConsistentConstantAlone", {"1"}, kCovarianceAutocorrelation, 1,
                  0, 0, 1,
                  "Estadístico F(  0,  7):    Indef.  Prob > F             :    Indef."}),
    [](const auto& info) { return info.param.name; });

// The four builds share one workspace, so each change stays in place for the builds that follow
// it.
TEST_F(ReportFaultsTest, TestStatisticsThatCannotBeComputedTakeTheirProbabilityAlong) {
  auto work = regressionWork({"tests", "CWH"});
  testing::setLastRegression(*work, {"1", "X"});
  testing::removeScalar(*work, "_TMDU");  // Durbin h not computed (r < 0 or q = 0)
  testing::setScalar(*work, "_TMP10", std::numeric_limits<double>::infinity());  // r = ±1
  // A zero in _TM12 shows as ( 0) in the chi-square line, and its statistic and probability both
  // print as undefined.
  testing::setScalar(*work, "_TM12", 0);
  EXPECT_EQ(line(build(*work, 105), 4),
            "    h de Durbin     Indef.         Prob > |N| :    Indef. ");
  EXPECT_EQ(line(build(*work, 104), 5),
            "      Estadístico t(  6) :    Indef.    Prob > |t| :    Indef. ");
  EXPECT_EQ(line(build(*work, 12), 0),
            "Estadístico Chi-cuadrado ( 0):  Indef. Prob > Chi-cuadrado : Indef.");
  // Removed last, so only the Wallis build sees it.
  testing::removeScalar(*work, "_DWWA");
  EXPECT_EQ(line(build(*work, 101), 4), "                     Wallis    :        Indef.");
}

TEST_F(ReportFaultsTest, MissingCoefficientRowsAreUndefinedNotZero) {
  auto work = regressionWork({"base"});
  testing::setLastRegression(*work, {"1", "X", "Z"});  // three names, two coefficients
  Built b = build(*work, 8);
  ASSERT_EQ(b.result, 0);
  // The third row is Z, at index 7; every column reads undefined rather than 0 because there is no
  // coefficient for it.
  EXPECT_EQ(line(b, 7), "       Z                Indef.         Indef.   Indef.       Indef.");
}

TEST_F(ReportFaultsTest, StandardErrorsStoredAsARowAreRead) {
  auto work = regressionWork({"base"});
  testing::setLastRegression(*work, {"1", "X"});
  testing::setMatrix(*work, "_DTE", 1, 2, {0.751652, 0.148849});  // 1 x k, as the engine stores
  Built b = build(*work, 8);
  // The X row matches the one read from the column form, so both layouts give the same standard
  // errors.
  EXPECT_EQ(line(b, 6), "       X              1.083333       0.148849     7.28       0.0003");
}

TEST_F(ReportFaultsTest, WideNumbersKeepTheirIntegerDigits) {
  auto work = regressionWork({"base"});
  testing::setLastRegression(*work, {"1", "X"});
  // Values too wide for the usual decimals: the coefficient column keeps 13 characters, giving
  // -123456.50000 and, for 98765432109876, the exponent form 9.8765432E+13.
  testing::setMatrix(*work, "_BETA", 2, 1, {-123456.5, 98765432109876.0});
  testing::setScalar(*work, "_LV", -12345.6789);
  // 120 residual degrees fill the three-character field: F(  1,120).
  testing::setScalar(*work, "_NORE", 120);
  // 1234567890.5 cannot show its ten integer digits in nine characters, so it takes the exponent
  // form 1.235E+09; -12345.6789 fits as -12345.68.
  testing::setScalar(*work, "_DCR", 1234567890.5);
  Built b = build(*work, 8);
  EXPECT_EQ(line(b, 5), "       1         -123456.50000       0.751652     2.66       0.0375");
  EXPECT_EQ(line(b, 6), "       X         9.8765432E+13       0.148849     7.28       0.0003");
  EXPECT_EQ(line(b, 8), "Error Típico Regresión:    0.9647  Suma Cuadrados Resid.: 1.235E+09");
  EXPECT_EQ(line(b, 10), "Logaritmo de Verosim. : -12345.68  Criterio AIC         :    2.9782");
  EXPECT_EQ(line(b, 11), "Estadístico F(  1,120):   52.9701  Prob > F             :    0.0003");
}

TEST_F(ReportFaultsTest, GoldfeldQuandtWithoutDegreesOfFreedomIsUndefined) {
  auto work = regressionWork({"base", "tests"});
  testing::setLastRegression(*work, {"1", "X"});
  work->lastRegression.goldfeldQuandtBounds = {0, 1, 4, 7};  // nD = 2 = k
  Built b = build(*work, 11);
  // Two observations in the first part and k = 2 leave 0 degrees there and 2 in the
  // four-observation second part, so F(  2,  0) with both values undefined.
  EXPECT_EQ(line(b, 3), "Estadístico F(  2,  0):    Indef.  Prob > F             :    Indef. ");
}

TEST_F(ReportFaultsTest, LargeCountsWidenTheirFields) {
  auto work = regressionWork({"base", "GD", "GN", "tests"});
  testing::setLastRegression(*work, {"1", "X"});
  // Parts of 1000 and 1500 observations: the counts take four digits and F(1498,998), that is 1500
  // - 2 and 1000 - 2, loses its padding.
  work->lastRegression.goldfeldQuandtBounds = {0, 999, 1000, 2499};
  // _TMP11 sets the t degrees of code 104, which fill the same three characters as (148).
  testing::setScalar(*work, "_TMP11", 148);
  Built gq = build(*work, 11);
  EXPECT_EQ(line(gq, 0), "SCR denominador :     1.5000      Número de observaciones: 1000 ");
  EXPECT_EQ(line(gq, 1), "SCR numerador   :     0.6667      Número de observaciones: 1500 ");
  EXPECT_EQ(line(gq, 3).substr(0, 24), "Estadístico F(1498,998)");
  Built ranks = build(*work, 104);
  EXPECT_EQ(line(ranks, 5), "      Estadístico t(148) :    0.9128    Prob > |t| :    0.3967 ");
}

TEST_F(ReportFaultsTest, RestrictedModelAfterWeightedRegressionAndNoRestriction) {
  auto work = regressionWork({"base", "CR"});
  testing::setLastRegression(*work, {"1", "X"});
  // lastMethodCode 13 turns the first line's method into MCP; _EST5 = 0 gives the restricted F
  // zero numerator degrees, F(  0,  6), with both values undefined.
  work->lastRegression.lastMethodCode = 13;
  testing::setScalar(*work, "_EST5", 0);
  Built b = build(*work, 9);
  EXPECT_EQ(line(b, 0), "MCP Y 1 X");
  EXPECT_EQ(line(b, 5), "Estadístico F(  0,  6):    Indef.  Prob > F             :    Indef. ");
}

TEST_F(ReportFaultsTest, MissingResultsStopTheReportWithTheirMessage) {
  // One missing result per case: the name whose entry is hidden, the report code built, and the
  // exact message text, capitalisation included.
  struct Case {
    std::string remove;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"_YDEP", 8, "Secuencia no válida. Pto 86"},
      {"_BETA", 8, "Secuencia no Válida. Pto 87"},
      {"_DTE", 8, "Secuencia no Válida. Pto 88"},
      {"_DIV", 8, "Serie no Encontrada. Pto 86"},
      {"_YDEP", 9, "Secuencia no Válida. Pto 86"},
      {"_BETAW", 12, "Secuencia no Válida. Pto 871"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.remove);
    // The platform is shared by every pass of the loop, so earlier messages are cleared before
    // each build.
    platform.messages.clear();
    auto work = regressionWork({"base", "W", "CWH"});
    testing::setLastRegression(*work, {"1", "X"});
    work->lastRegression.showAuxiliaryOption = 1;
    // Renaming hides the result from every lookup.
    for (int k = 0; k < work->matrixTable.count; ++k)
      if (std::string(work->matrixTable.entries[k].name).rfind(test.remove + " ", 0) == 0)
        work->matrixTable.entries[k].name[1] = '#';
    // _DIV is a series, not a matrix, so its name is hidden in the series store instead.
    if (test.remove == "_DIV") work->seriesStore.seriesNames[testing::seriesIndex(*work, "_DIV")][1] = '#';
    Built b = build(*work, test.code);
    // A missing result ends the build with 1 and exactly one message under the caption "Proceso
    // cancelado".
    EXPECT_EQ(b.result, 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, test.message);
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
  }
}

// A field narrower than its number's text shows the number rounded to the last decimal it
// holds, never the longer text cut: each value's next digit is 5 to 9.
struct RoundedFieldCase {
  const char* name;
  int code;
  std::vector<std::string> sections;
  std::function<void(Workspace&)> prepare;
  // Index of the one line compared.
  int line;
  std::string expected;
};

class RoundedReportField : public ::testing::TestWithParam<RoundedFieldCase> {
 protected:
  HeadlessPlatform platform;
};

// Every case starts from the regressors 1 and X, then overwrites a single stored value.
TEST_P(RoundedReportField, ShowsTheNumberRoundedToItsField) {
  const RoundedFieldCase& c = GetParam();
  auto work = regressionWork(c.sections);
  testing::setLastRegression(*work, {"1", "X"});
  c.prepare(*work);
  Built b = build(*work, c.code);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(b.lines[static_cast<std::size_t>(c.line)].text, c.expected);
}

// 12345.67891 has the four-decimal text 12345.6789; nine characters hold 12345.679.
constexpr double kWide = 12345.67891;

INSTANTIATE_TEST_SUITE_P(
    Fields, RoundedReportField,
    ::testing::Values(
        RoundedFieldCase{"WhiteStatistic", 12, {"CWH"},
                         [](Workspace& w) { testing::setScalar(w, "_TM11", 12.40372); }, 0,
                         "Estadístico Chi-cuadrado ( 2):  12.404 Prob > Chi-cuadrado : 0.3677"},
        RoundedFieldCase{"WhiteStatisticWithCrossTerms", 12, {"CWH"},
                         [](Workspace& w) { testing::setScalar(w, "_TM11", 29.84157); }, 0,
                         "Estadístico Chi-cuadrado ( 2):  29.842 Prob > Chi-cuadrado : 0.3677"},
        RoundedFieldCase{"WhiteProbabilityBelowOne", 12, {"CWH"},
                         [](Workspace& w) { testing::setScalar(w, "_TM13", 0.99996); }, 0,
                         "Estadístico Chi-cuadrado ( 2):  2.0009 Prob > Chi-cuadrado : 1.0000"},
        // A probability below the four decimals' reach shows the digits of the regression
        // report's probabilities, printf("%.3E") of the value, not one rounded digit ("2E-12").
        RoundedFieldCase{"WhiteProbabilityInExponentForm", 12, {"CWH"},
                         [](Workspace& w) { testing::setScalar(w, "_TM13", 1.798e-12); }, 0,
                         "Estadístico Chi-cuadrado ( 2):  2.0009 Prob > Chi-cuadrado : 1.798E-12"},
        RoundedFieldCase{"WhiteProbabilityJustBelowTheDecimals", 12, {"CWH"},
                         [](Workspace& w) { testing::setScalar(w, "_TM13", 4.9996e-05); }, 0,
                         "Estadístico Chi-cuadrado ( 2):  2.0009 Prob > Chi-cuadrado : 5.000E-05"},
        RoundedFieldCase{"WhiteProbabilityFarBelowTheDecimals", 12, {"CWH"},
                         [](Workspace& w) { testing::setScalar(w, "_TM13", 3.14159e-123); }, 0,
                         "Estadístico Chi-cuadrado ( 2):  2.0009 Prob > Chi-cuadrado : 3.14E-123"},
        RoundedFieldCase{"Coefficient", 8, {"base"},
                         [](Workspace& w) {
                           // 1234567.1234567 keeps its seven integer digits and five rounded
                           // decimals, 1234567.12346, in the 13-character column.
                           testing::setMatrix(w, "_BETA", 2, 1, {1234567.1234567, 1.0833333333333333});
                         },
                         5, "       1         1234567.12346       0.751652     2.66       0.0375"},
        RoundedFieldCase{"StandardError", 8, {"base"},
                         [](Workspace& w) {
                           // A standard error of -1234567.1234567 takes four decimals,
                           // -1234567.1235, in the same 13 characters.
                           testing::setMatrix(w, "_DTE", 2, 1, {-1234567.1234567, 0.14884920105961152});
                         },
                         5, "       1              2.000000  -1234567.1235     2.66       0.0375"},
        RoundedFieldCase{"TRatio", 8, {"base"},
                         [](Workspace& w) {
                           // The t column holds seven characters, so 12345.678 prints as 12345.7.
                           testing::setSeries(w, "_DIV", 0, {12345.678, 7.2780594428550351});
                         },
                         5, "       1              2.000000       0.751652  12345.7       0.0375"},
        RoundedFieldCase{"SummaryField", 8, {"base"},
                         [](Workspace& w) { testing::setScalar(w, "_MVD", kWide); }, 7,
                         "Media Var. Dependiente: 12345.679  Des. Típ. Var. Depen.:    2.7999"},
        RoundedFieldCase{"FStatistic", 8, {"base"},
                         [](Workspace& w) { testing::setScalar(w, "_FORLA", kWide); }, 11,
                         "Estadístico F(  1,  6): 12345.679  Prob > F             :    0.0003"},
        RoundedFieldCase{"RestrictedF", 9, {"base", "R", "CR"},
                         [](Workspace& w) { testing::setScalar(w, "_FORLAR", kWide); }, 5,
                         "Estadístico F(  1,  6): 12345.679  Prob > F             :    0.0003 "},
        RoundedFieldCase{"GoldfeldQuandtSum", 11, {"base", "GD", "GN", "tests"},
                         [](Workspace& w) {
                           // The bounds must be set for the Goldfeld-Quandt summary, as in
                           // goldfeldQuandt, before the denominator's sum is overwritten.
                           w.lastRegression.goldfeldQuandtBounds = {0, 2, 5, 7};
                           // -12345.67891 in nine characters is -12345.68: the sign, five integer
                           // digits and two decimals.
                           testing::setScalar(w, "_SCRGD", -kWide);
                         },
                         0, "SCR denominador :  -12345.68      Número de observaciones:   3 "},
        RoundedFieldCase{"RankStatistic", 104, {"tests"},
                         [](Workspace& w) { testing::setScalar(w, "_TMP10", kWide); }, 5,
                         "      Estadístico t(  6) : 12345.679    Prob > |t| :    0.3967 "},
        RoundedFieldCase{"Wallis", 101, {"tests"},
                         [](Workspace& w) { testing::setScalar(w, "_DWWA", kWide); }, 4,
                         "                     Wallis    :     12345.679"},
        RoundedFieldCase{"DurbinH", 105, {"tests"},
                         [](Workspace& w) { testing::setScalar(w, "_TMDU", -kWide); }, 4,
                         "    h de Durbin  -12345.68         Prob > |N| :    0.2170 "}),
    [](const auto& info) { return std::string(info.param.name); });

// Twenty three-character names, X10 to X29, joined with commas under a limit of 46.
TEST(ReportNames, JoinStopsAtTheLimitAfterAWholeName) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("X" + std::to_string(10 + i));
  bool stopped = false;
  const std::string joined = joinReportNames(names, ",", 46, &stopped);
  // After X20 the text holds 43 characters; X21 carries it to 47, past 46, yet it is kept whole
  // with its comma, and the join stops there with stopped set.
  EXPECT_EQ(joined, "X10,X11,X12,X13,X14,X15,X16,X17,X18,X19,X20,X21,");
  EXPECT_TRUE(stopped);
  // A short list within the limit has no trailing separator, and stopped is written back as false
  // rather than left from the previous call.
  EXPECT_EQ(joinReportNames({"A", "B"}, ",", 46, &stopped), "A,B");
  EXPECT_FALSE(stopped);
}

}  // namespace
}  // namespace tarsil
