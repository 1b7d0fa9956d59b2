// The regression block and the test layouts of the regression and test reports.
#include "reports/regression_report.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "name_keys.h"
#include "platform/platform.h"
#include "reports/number_formats.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "regression_weights.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kTableHeader =
    " Regresores      Coeficiente    Desv. Típica   Estadís. t   Prob>|t|";
const std::string kBlankLine(69, ' ');

enum Group : uint32_t { kDescription = 0, kValues = 1, kResults = 2, kSubTitle = 3 };

std::string_view suffixOf(int code) {
  switch (code) {
    case 9: return "R";
    case 10: return "GN";
    case 11: return "GD";
    case 12: return "W";
    default: return "";
  }
}

// A report line built in one block of memory: parts appended, fields padded by characters as
// padLeft and padRight pad them.
class LineText {
 public:
  LineText() { text_.reserve(96); }
  LineText& operator<<(std::string_view part) {
    text_ += part;
    return *this;
  }
  LineText& left(std::string_view part, int width) {
    blanks(width - characterCount(part));
    text_ += part;
    return *this;
  }
  LineText& right(std::string_view part, int width) {
    text_ += part;
    return blanks(width - characterCount(part));
  }
  LineText& blanks(int count) {
    if (count > 0) text_.append(static_cast<std::size_t>(count), ' ');
    return *this;
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Writes the report's lines one after another and reads the named results.
class ReportWriter {
 public:
  ReportWriter(ReportContext& context, ReportLines& lines, WindowHandle owner)
      : c_(context), lines_(lines), owner_(owner) {}

  int build();

 private:
  const SeriesStore& series() const { return c_.work->seriesStore; }
  void put(int index, uint32_t group, std::string text) {
    if (index < 0 || index >= static_cast<int>(lines_.size())) return;
    lines_[static_cast<std::size_t>(index)] = ReportLine{group, std::move(text)};
  }

  // A scalar of the copied table, first match; NaN (shown "Indef.") when missing. The name is
  // padded once and compared as a key (a name holding a NUL keeps the plain comparison).
  double scalar(std::string_view name) const {
    const PaddedName key(name);
    if (!key.fits) return kMissing;
    for (const auto& entry : c_.scalars)
      if (key.plain ? key.sameAs(entry.name) : sameStoredName(entry.name, name))
        return entry.value;
    return kMissing;
  }
  const MatrixEntry* matrix(std::string_view name) const {
    const MatrixTable& table = c_.work->matrixTable;
    for (int k = 0; k < table.count && k < kMatrixSlots; ++k)
      if (sameStoredName(table.entries[k].name, name) && table.entries[k].values != nullptr)
        return &table.entries[k];
    return nullptr;
  }
  // The last series of that name; -1 when none (or the name is 13 characters or longer).
  int seriesColumn(std::string_view name) const {
    if (name.size() >= static_cast<std::size_t>(kNameFieldSize)) return -1;
    int found = -1;
    for (int j = 0; j < series().seriesCount && j < kMaxSeries; ++j)
      if (sameStoredName(series().seriesNames[j], name)) found = j;
    return found;
  }
  double seriesValue(int column, int t) const {
    if (t < 0 || t >= kMaxObservations || series().presence[t][column] == 0) return kMissing;
    return series().values[t][column];
  }
  // Element i of a vector stored as a column (k x 1) or a row (1 x k), as the engine does.
  static double element(const MatrixEntry& m, int i) {
    return i < m.rows * m.cols && i < kMatrixBlockSize ? m.values[i] : kMissing;
  }
  static std::string fit(double value, int decimals, int size) {
    return fitReportNumber(value, decimals, size);
  }
  static std::string undefined(int size) { return undefinedReportField(size); }

  std::string dependentLine(const std::string& name) const {
    return "Variable Dep.: " + padRight(name, 10) + std::string(44, ' ');
  }
  std::string regressorLine(const std::vector<std::string>& names) const {
    return "Regresores   : " + padRight(joinReportNames(names, ",", 46), 54);
  }
  // The observations a regression counted: after a weighted regression its rows of weight 0
  // do not count, so the count is its residual degrees of freedom plus its coefficients;
  // otherwise every row of the sample.
  int countedObservations(std::string_view suffix, int rows) const {
    if (c_.lastMethodCode != 13) return rows;
    const double freedom = scalar("_NORE" + std::string(suffix));
    const double k = scalar("_NREG" + std::string(suffix));
    if (!std::isfinite(freedom) || !std::isfinite(k) || freedom + k < 0 || freedom + k > rows)
      return rows;
    return static_cast<int>(freedom + k);
  }
  std::string sampleLine(int count) const {
    return "Muestra      : " +
           padRight(samplePeriodText(series(), c_.estimationFirst, c_.estimationLast), 20) +
           " Nº Observaciones     : " + padRight(std::to_string(count), 10);
  }
  // The F line of the regression block and of the restricted model.
  std::string fLine(double df1, double df2, double f, double probability, bool defined,
                    std::string_view tail) const {
    // A negative F (a centred R² below 0 without a constant, or a restricted model that fits
    // better) is no F statistic: it and its probability are undefined.
    defined = defined && f >= 0;
    LineText line;
    line << "Estadístico F(";
    line.left(fit(df1, 0, 3), 3) << ",";
    line.left(fit(df2, 0, 3), 3) << "):";
    line.left(defined ? fit(f, 4, 10) : undefined(10), 10) << "  Prob > F             :";
    line.left(defined ? fit(probability, 4, 10) : undefined(10), 10) << tail;
    return line.take();
  }
  static bool positive(double value) { return std::isfinite(value) && value > 0; }

  int restrictedModel();
  void ranks();
  void goldfeldQuandt();
  void white();
  void wallisOrDurbin();
  int regressionBlock(int code);
  int whiteAuxiliaryBlock();
  int coefficientResults(std::string_view suffix, const MatrixEntry*& beta,
                         const MatrixEntry*& errors, int& tColumn, int& pColumn,
                         bool whiteBlock);
  void coefficientRow(int index, const std::string& name, const MatrixEntry& beta,
                      const MatrixEntry& errors, int tColumn, int pColumn, int i, int first,
                      bool whiteBlock, bool errorsDefined);
  int summaryLines(int index, int method);
  bool residualsPaired(int method) const {
    const auto& flags = c_.work->lastRegression.unpairedResidualsByMethod;
    return method < 0 || method >= static_cast<int>(std::size(flags)) || flags[method] == 0;
  }
  double fNumeratorDegrees(std::string_view suffix, int& tested) const;

  ReportContext& c_;
  ReportLines& lines_;
  WindowHandle owner_;
};

int ReportWriter::build() {
  c_.lastLine = 0;
  c_.firstBlockEnd = 0;
  // Copied from one string: a copy of the same length is a plain copy of its characters.
  // Lines that are blank already (a block kept from the last report) are left as they are.
  const std::string blank = "    ";
  if (!c_.linesBlank) {
    for (auto& line : lines_) {
      if (!isBlankReportText(line.text)) line.text = blank;
    }
  }
  c_.linesBlank = false;
  c_.tableStart = c_.tableEnd = c_.secondTableStart = c_.secondTableEnd = -1;

  if (c_.code == 9 && restrictedModel() != 0) return 1;
  if (c_.code == 104) ranks();
  if (c_.code == 11) goldfeldQuandt();
  if (c_.code == 12) white();
  if (c_.code == 101 || c_.code == 105) wallisOrDurbin();

  if (c_.code == 8 || c_.code == 13) {
    if (regressionBlock(c_.code) != 0) return 1;
  } else if (c_.code == 11 && c_.showAuxiliary != 0) {
    if (regressionBlock(11) != 0) return 1;
    // A typed MGD (no ordering) has no numerator regression to show: a typed MGN before it
    // kept only what the F needs.
    if (c_.numeratorLast < c_.numeratorFirst || isBlankReportText(c_.auxiliaryText)) return 0;
    // The numerator regression runs as code 10 from the line after the denominator's block.
    c_.code = 10;
    const int result = regressionBlock(10);
    c_.code = 11;
    if (result != 0) return 1;
  }
  if (c_.code == 12 && c_.showAuxiliary != 0 && whiteAuxiliaryBlock() != 0) return 1;
  return 0;
}

int ReportWriter::restrictedModel() {
  std::string model = c_.lastMethodCode == 13 ? "MCP " : "MC ";
  model += c_.dependentName + " ";
  for (std::size_t i = 0; i < c_.regressorNames.size(); ++i) {
    if (characterCount(model) >= 46) break;
    model += c_.regressorNames[i];
    if (i + 1 < c_.regressorNames.size()) model += " ";
  }
  put(0, kValues, model);
  const MatrixEntry* dependent = matrix("_YDEP");
  if (dependent == nullptr) {
    showRefusal(owner_, report_text::kSequenceInvalidCapital, 86);
    return 1;
  }
  put(1, kDescription, dependentLine(c_.dependentName));
  put(2, kDescription, regressorLine(c_.secondaryRegressorNames));
  put(3, kDescription, sampleLine(countedObservations("R", dependent->rows)));
  put(4, kDescription, kBlankLine);
  const double q = scalar("_EST5");
  const double freedom = scalar("_NORE");
  // No restriction or no residual degrees of freedom: F cannot be computed.
  const double f = scalar("_FORLAR");
  const bool defined = positive(q) && positive(freedom) && std::isfinite(f);
  put(5, kValues, fLine(q, freedom, f, scalar("_ESTFR"), defined, " "));
  c_.lastLine = 5;
  return 0;
}

void ReportWriter::ranks() {
  put(0, kDescription, dependentLine(c_.dependentName));
  put(1, kDescription, regressorLine(c_.regressorNames));
  put(2, kDescription, sampleLine(c_.estimationLast - c_.estimationFirst + 1));
  put(3, kDescription,
      "Variable de ordenación : " + padRight(c_.auxiliaryText, 24) + std::string(19, ' '));
  put(4, kDescription, kBlankLine);
  const double freedom = scalar("_TMP11");
  const double t = scalar("_TMP10");  // not finite for a rank correlation of ±1
  const bool defined = positive(freedom) && std::isfinite(t);
  put(5, kValues,
      "      Estadístico t(" + padLeft(fit(freedom, 0, 3), 3) + ") :" +
          padLeft(defined ? fit(t, 4, 10) : undefined(10), 10) +
          "    Prob > |t| :" +
          padLeft(defined ? fit(scalar("_TMP12"), 4, 10) : undefined(10), 10) + " ");
  c_.lastLine = 5;
}

void ReportWriter::goldfeldQuandt() {
  c_.tableStart = c_.tableEnd = 0;
  const double denominatorSum = scalar("_SCRGD");
  const double numeratorSum = scalar("_SCRGN");
  const double k = scalar(std::string("_NREG") + std::string(suffixOf(c_.lastMethodCode)));
  // Each regression with its own coefficients: within the test both have the last
  // regression's, while typed statements may differ.
  const double kD = std::isfinite(scalar("_NREGGD")) ? scalar("_NREGGD") : k;
  const double kN = std::isfinite(scalar("_NREGGN")) ? scalar("_NREGGN") : k;
  const double probability = scalar("_ESTFG");
  const double nD = c_.denominatorLast - c_.denominatorFirst + 1.0;
  // A typed MGD without a typed MGN before it ran no numerator regression: its count and
  // degrees of freedom do not exist.
  const double nN =
      c_.numeratorLast >= c_.numeratorFirst ? c_.numeratorLast - c_.numeratorFirst + 1.0 : kMissing;
  const double dfD = nD - kD;
  const double dfN = nN - kN;
  const double sD = dfD > 0 ? denominatorSum / dfD : 0;
  const double sN = dfN > 0 ? numeratorSum / dfN : 0;
  // F = sN / sD exists only with positive degrees of freedom on both sides and sD > 0.
  const bool defined = positive(dfD) && positive(dfN) && positive(sD) && std::isfinite(sN);
  const double f = defined ? sN / sD : kMissing;
  LineText denominator;
  denominator << "SCR denominador : ";
  denominator.left(fit(denominatorSum, 4, 10), 10) << "      Número de observaciones: ";
  denominator.left(fit(nD, 0, 4), 3) << " ";
  put(0, kValues, denominator.take());
  LineText numerator;
  numerator << "SCR numerador   : ";
  numerator.left(fit(numeratorSum, 4, 10), 10) << "      Número de observaciones: ";
  numerator.left(fit(nN, 0, 4), 3) << " ";
  put(1, kValues, numerator.take());
  LineText ordering;
  ordering << "Variable de ordenación : ";
  ordering.right(c_.auxiliaryText, 24).blanks(15);
  put(2, kValues, ordering.take());
  // Numerator degrees of freedom first, as F = sN / sD.
  put(3, kResults, fLine(dfN, dfD, f, probability, defined, " "));
  c_.lastLine = 3;
}

void ReportWriter::white() {
  c_.tableStart = c_.tableEnd = 0;
  const double freedom = scalar("_TM12");
  const double statistic = scalar("_TM11");
  const bool defined = positive(freedom) && std::isfinite(statistic);
  LineText line;
  line << "Estadístico Chi-cuadrado (";
  line.left(fit(freedom, 0, 3), 2) << "): ";
  line.left(defined ? fit(statistic, 4, 7) : undefined(7), 7) << " Prob > Chi-cuadrado :";
  if (!defined) {
    line.left(undefined(7), 7);
  } else {
    // A probability too small for the field's four decimals takes the exponent form with the
    // digits the other reports' probabilities show ("7.140E-09"), its field widened for them.
    const double probability = scalar("_TM13");
    const std::string fixed = fit(probability, 4, 7);
    if (fixed.find('E') == std::string::npos) {
      line.left(fixed, 7);
    } else {
      line.left(fit(probability, 4, 10), 10);
    }
  }
  put(0, kResults, line.take());
  c_.lastLine = 0;
}

void ReportWriter::wallisOrDurbin() {
  put(0, kDescription, dependentLine(c_.dependentName));
  put(1, kDescription, regressorLine(c_.regressorNames));
  // The observations the test counted: after a weighted regression, those of weight not 0.
  const int count = c_.lastMethodCode == 13
                        ? LastRegressionWeights(*c_.work).counted(c_.estimationFirst,
                                                                   c_.estimationLast)
                        : c_.estimationLast - c_.estimationFirst + 1;
  put(2, kDescription, sampleLine(count));
  put(3, kDescription, kBlankLine);
  c_.tableStart = c_.tableEnd = 0;
  if (c_.code == 101) {
    put(4, kResults,
        "                     Wallis    :    " + padLeft(fit(scalar("_DWWA"), 4, 10), 10));
  } else {
    // An h that could not be computed (left out, or not finite) takes its probability along.
    const double h = scalar("_TMDU");
    const double probability = std::isfinite(h) ? scalar("_TMDN") : kMissing;
    put(4, kResults,
        "    h de Durbin " + padLeft(fit(h, 4, 10), 10) + "         Prob > |N| :" +
            padLeft(fit(probability, 4, 10), 10) + " ");
  }
  c_.lastLine = 4;
}

int ReportWriter::coefficientResults(std::string_view suffix, const MatrixEntry*& beta,
                                     const MatrixEntry*& errors, int& tColumn, int& pColumn,
                                     bool whiteBlock) {
  const std::string s(suffix);
  beta = matrix("_BETA" + s);
  if (beta == nullptr) {
    showRefusal(owner_, report_text::kSequenceInvalidCapital, whiteBlock ? 871 : 87);
    return 1;
  }
  errors = matrix("_DTE" + s);
  if (errors == nullptr) {
    showRefusal(owner_, report_text::kSequenceInvalidCapital, 88);
    return 1;
  }
  tColumn = seriesColumn("_DIV" + s);
  pColumn = tColumn < 0 ? -1 : seriesColumn("_PROBT" + s);
  if (tColumn < 0 || pColumn < 0) {
    showRefusal(owner_, report_text::kSeriesNotFound, 86);
    return 1;
  }
  return 0;
}

void ReportWriter::coefficientRow(int index, const std::string& name, const MatrixEntry& beta,
                                  const MatrixEntry& errors, int tColumn, int pColumn, int i,
                                  int first, bool whiteBlock, bool errorsDefined) {
  const std::string shownName = whiteBlock ? padRight(trimmedText(centredText(name, 14)), 15)
                                           : padLeft(centredText(name, 14), 15);
  // Without residual degrees of freedom there is no residual variance to scale them by.
  const double error = errorsDefined ? element(errors, i) : kMissing;
  // A t ratio divides by the standard error: where that is undefined, so are t and its
  // probability.
  const bool errorDefined = std::isfinite(error);
  const double t = errorDefined ? seriesValue(tColumn, first + i) : kMissing;
  const double p = errorDefined && std::isfinite(t) ? seriesValue(pColumn, first + i) : kMissing;
  // The probability keeps to the 8 characters right of its column rule, so that its exponent
  // form (a probability below 0.00005) is never crossed by the rule.
  put(index, kValues,
      shownName + padLeft(fit(element(beta, i), 6, 14), 15) + padLeft(fit(error, 6, 14), 15) +
          padLeft(fit(t, 2, 8), 9) + padLeft(fit(p, 4, 9), 13));
}

// The degrees of freedom the block's F statistic was built with: the coefficients tested
// by the consistent Wald statistic (MC under a consistent covariance, `tested` of them; none
// for the constant alone, as k - 1 is then), else k - 1. `tested` is -1 for the ordinary F.
double ReportWriter::fNumeratorDegrees(std::string_view suffix, int& tested) const {
  tested = -1;
  if (c_.code == 8 && (c_.covarianceKind == kCovarianceWhite ||
                       c_.covarianceKind == kCovarianceAutocorrelation)) {
    tested = 0;
    for (const std::string& name : c_.regressorNames)
      if (!isConstantTerm(name)) ++tested;
    return tested;
  }
  return scalar("_NREG" + std::string(suffix)) - 1;
}

// The summary of the regression of `method` (its results carry that method's suffix).
int ReportWriter::summaryLines(int index, int method) {
  const std::string_view suffix = suffixOf(method);
  const std::string s(suffix);
  auto value = [&](std::string_view base) { return scalar(std::string(base) + s); };
  auto field = [&](double v) { return padLeft(fit(v, 4, 10), 10); };
  auto shown = [&](double v, bool defined) {
    return defined ? field(v) : padLeft(undefined(10), 10);
  };
  const double freedom = value("_NORE");
  const bool residualFreedom = positive(freedom);
  // R² divides by the dependent's variation, DW by the residual sum of squares: a zero
  // denominator leaves them (and the first-order autocorrelation) undefined. The
  // log-likelihood takes the logarithm of that sum, so with a sum of 0 it is unbounded, and
  // the criterion built on it too. DW is undefined as well when no residual had its
  // predecessor (one period of each individual of a panel): its numerator sums nothing.
  const bool rDefined = positive(value("_DTVD")) && std::isfinite(value("_RC"));
  const bool scrPositive = positive(value("_DCR"));
  const bool dwDefined = scrPositive && residualsPaired(method);
  int tested = -1;
  const double numerator = fNumeratorDegrees(suffix, tested);
  const double f = value("_FORLA");
  bool fDefined = positive(numerator) && residualFreedom && std::isfinite(f);
  // k - 1 > 0, n - k > 0 and a residual sum of squares above 0 (R² may round to 1 while it
  // is, and F is built from the sums of squares).
  if (tested < 0)
    fDefined = fDefined && rDefined && scrPositive;
  else
    fDefined = fDefined && tested > 0;
  put(index++, kDescription,
      "Media Var. Dependiente:" + field(value("_MVD")) +
          "  Des. Típ. Var. Depen.:" + field(value("_DTVD")));
  put(index++, kDescription,
      "Error Típico Regresión:" + shown(value("_DTR"), residualFreedom) +
          "  Suma Cuadrados Resid.:" + field(value("_DCR")));
  put(index++, kDescription,
      "R Cuadrado            :" + shown(value("_RC"), rDefined) + "  R Cuadrado Corregido :" +
          shown(value("_RCC"), rDefined && residualFreedom));
  put(index++, kDescription,
      "Logaritmo de Verosim. :" + shown(value("_LV"), scrPositive) +
          "  Criterio AIC         :" + shown(value("_AIC"), scrPositive));
  put(index++, kDescription, fLine(numerator, freedom, f, value("_ESTF"), fDefined, ""));
  put(index, kDescription,
      "Estadís. Durbin-Watson:" + shown(value("_DW"), dwDefined) +
          "  Est. Autocorrelación :" + shown(value("_EA1"), dwDefined));
  return index;
}

int ReportWriter::regressionBlock(int code) {
  // The caption stays after the report closes: the main window keeps it after a statement run.
  if (const auto caption = regressionOwnerCaption(code, c_.covarianceKind, c_.covarianceLags))
    setWindowCaption(owner_, *caption);
  const MatrixEntry* dependent = matrix("_YDEP");
  if (dependent == nullptr) {
    showRefusal(owner_, report_text::kSequenceInvalid, 86);
    return 1;
  }
  int index = 0;
  int first = c_.estimationFirst;
  int last = c_.estimationLast;
  if (code == 11) {
    index = 4;
    first = c_.denominatorFirst;
    last = c_.denominatorLast;
  } else if (code == 10) {
    index = c_.firstBlockEnd + 1;
    first = c_.numeratorFirst;
    last = c_.numeratorLast;
  }
  if (code == 11)
    put(index++, kSubTitle, "                    REGRESION DENOMINADOR                 ");
  if (code == 10)
    put(index++, kSubTitle, "                    REGRESION NUMERADOR                   ");
  put(index++, kDescription, "Variable Dep.: " + padRight(c_.dependentName, 10) + "   ");
  put(index++, kDescription,
      "Regresores   : " + padRight(joinReportNames(c_.regressorNames, ",", 46), 44));
  if (code == 8 || code == 13) {
    put(index++, kDescription, sampleLine(countedObservations("", dependent->rows)));
  } else {
    const std::string bounds = std::to_string(first - c_.estimationFirst + 1) + "," +
                               std::to_string(last - c_.estimationFirst + 1);
    put(index++, kDescription,
        "Muestra Orde.: " + padRight(bounds, 20) + " Nº Observaciones     : " +
            padRight(std::to_string(last - first + 1), 10));
  }
  if (code == 13)
    put(index++, kDescription,
        "Variable de ponderación :" + padRight(trimmedText(c_.auxiliaryText), 14) +
            std::string(19, ' '));
  put(index++, kDescription, kBlankLine);
  (code == 10 ? c_.secondTableStart : c_.tableStart) = index - 1;
  put(index++, kResults, std::string(kTableHeader));

  const MatrixEntry* beta = nullptr;
  const MatrixEntry* errors = nullptr;
  int tColumn = -1;
  int pColumn = -1;
  if (coefficientResults(suffixOf(code), beta, errors, tColumn, pColumn, false) != 0) return 1;
  const int count = static_cast<int>(c_.regressorNames.size());
  const bool errorsDefined = positive(scalar("_NORE" + std::string(suffixOf(code))));
  for (int i = 0; i < count; ++i)
    coefficientRow(index++, c_.regressorNames[static_cast<std::size_t>(i)], *beta, *errors,
                   tColumn, pColumn, i, first, false, errorsDefined);
  (code == 10 ? c_.secondTableEnd : c_.tableEnd) = index - 1;
  const int dwLine = summaryLines(index, code);
  c_.lastLine = dwLine;
  c_.firstBlockEnd = dwLine;
  return 0;
}

int ReportWriter::whiteAuxiliaryBlock() {
  const MatrixEntry* dependent = matrix("_YDEP");
  if (dependent == nullptr) {
    showRefusal(owner_, report_text::kSequenceInvalid, 86);
    return 1;
  }
  bool stopped = false;
  std::string names = joinReportNames(c_.secondaryRegressorNames, ",", 35, &stopped);
  if (stopped) names += "..";
  put(1, kDescription, dependentLine(c_.secondaryDependentName));
  put(2, kDescription, "Regresores   : " + padRight(names, 54));
  put(3, kDescription, sampleLine(countedObservations("W", dependent->rows)));
  put(4, kDescription, kBlankLine);
  put(5, kResults, std::string(kTableHeader));
  c_.tableStart = 4;

  const MatrixEntry* beta = nullptr;
  const MatrixEntry* errors = nullptr;
  int tColumn = -1;
  int pColumn = -1;
  if (coefficientResults("W", beta, errors, tColumn, pColumn, true) != 0) return 1;
  int index = 6;
  const int count = static_cast<int>(c_.secondaryRegressorNames.size());
  for (int i = 0; i < count; ++i)
    coefficientRow(index++, c_.secondaryRegressorNames[static_cast<std::size_t>(i)], *beta,
                   *errors, tColumn, pColumn, i, c_.estimationFirst, true,
                   positive(scalar("_NOREW")));
  c_.tableEnd = index - 1;
  c_.lastLine = summaryLines(index, kStatementCwh);
  return 0;
}

}  // namespace

std::optional<std::string> regressionOwnerCaption(int code, int covarianceKind,
                                                  int covarianceLags) {
  if (code == 13) return "Mínimos cuadrados ponderados";
  if (code != 8) return std::nullopt;
  switch (covarianceKind) {
    case kCovarianceOrdinary: return "Mínimos cuadrados ordinarios";
    case kCovarianceWhite:
      return "Mínimos C.: Matriz de covarianzas consistente bajo heterocedasticidad";
    case kCovarianceAutocorrelation:
      return "Mínimos C.: Matriz de covarianzas consistente bajo autocorrelacion (" +
             std::to_string(covarianceLags) + " r.)";
    default: return std::nullopt;
  }
}

std::string joinReportNames(const std::vector<std::string>& names, std::string_view separator,
                            int limit, bool* stopped) {
  std::string text;
  if (stopped != nullptr) *stopped = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (characterCount(text) >= limit) {
      if (stopped != nullptr) *stopped = true;
      break;
    }
    text += names[i];
    if (i + 1 < names.size()) text += separator;
  }
  return text;
}

std::string samplePeriodText(const SeriesStore& series, int first, int last) {
  auto label = [&](int t) -> std::string {
    if (t < 0 || t >= kMaxObservations || series.periodLabels == nullptr) return {};
    const char* field = series.periodLabels[t];
    std::string text(field, strnlen(field, kPeriodLabelSize));
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
  };
  std::string text = label(first) + " - " + label(last);
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

int buildRegressionReport(ReportContext& context, ReportLines& lines, WindowHandle owner) {
  if (context.work == nullptr) return 1;
  return ReportWriter(context, lines, owner).build();
}

}  // namespace tarsil
