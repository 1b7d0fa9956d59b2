// runRegressionStatement: the least-squares engine behind MC, MCP, CR, MGN and MGD. The
// statement's data matrices are built by the matrix language from the regressor list; the
// coefficients, covariance and statistics are computed here in extended precision and stored
// under the method's result names without passing through statement text, so no digit is
// lost on the way.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "estimation/estimation_run.h"
#include "estimation/least_squares.h"
#include "estimation/messages.h"
#include "estimation/result_names.h"
#include "estimation/model_tests.h"
#include "estimation/regression_data.h"
#include "estimation/work_objects.h"
#include "panel_rows.h"
#include "platform/message_box.h"
#include "services.h"

namespace tarsil {

namespace {

namespace text = estimation_text;

constexpr double kTwoPi = 6.283185307179586;

int failWith(EstimationRun& run, std::string_view message, int point) {
  showEngineMessage(run.owner, message, point);
  return 0;
}

// The result name of the row for the statement's method, read in the table of names (which
// lives for the whole run); empty outside the table.
std::string_view result(const EstimationRun& run, int row) {
  const int m = run.methodCode;
  if (row < 0 || row >= kResultRows || m < 0 || m >= kMethodColumns) return {};
  return resultNames()[row][m];
}

// The names a statement of method m makes and removes again: they must be free or made by
// an earlier estimation. The kept results of MC and MCP are replaced.
bool claimStatementNames(EstimationRun& run) {
  const int m = run.methodCode;
  // The result names in the forms the claims compare, made once for the whole run.
  const KnownName* names[1 + kResultRows];
  int count = 0;
  names[count++] = &knownResultName(kResultDte, m);
  if (m == kStatementMc || m == kStatementMcp) {
    for (int row : {kResultMtr, kResultMvd, kResultStvd, kResultLv, kResultAic, kResultScvd,
                    kResultDtvd, kResultDcr, kResultRc, kResultRcc, kResultEa1, kResultAnreg,
                    kResultDiv, kResultProbt}) {
      names[count++] = &knownResultName(row, m);
    }
  } else {
    for (int row = 0; row < kResultRows; ++row) names[count++] = &knownResultName(row, m);
  }
  if (!claimReservedName(run.work, run.owner, "_XIND")) return false;
  if (!claimReservedName(run.work, run.owner, "_RESM")) return false;
  for (int i = 0; i < count; ++i) {
    if (!claimReservedName(run.work, run.owner, *names[i])) return false;
  }
  if (m == kStatementCr && !claimReservedName(run.work, run.owner, "_EST5")) return false;
  // The weights and the unweighted residuals are series the weighted regression keeps, each
  // replacing a series of its name: a user's scalar or matrix under either name is neither
  // taken over nor left beside a series of the same name.
  if (m == kStatementMcp) {
    static const KnownName kKeptSeries[] = {KnownName("_VORD"), KnownName("_RESN")};
    for (const KnownName& name : kKeptSeries) {
      if (findScalar(run.work, name.padded) >= 0 || findMatrix(run.work, name.padded) >= 0) {
        showEngineText(run.owner, formatMessage(text::kReservedNameInUse, name.text));
        return false;
      }
    }
  }
  return true;
}

struct MatrixView {
  const double* values = nullptr;
  int rows = 0;
  int cols = 0;
};

bool viewMatrix(Workspace& work, std::string_view name, MatrixView& view) {
  const int slot = findMatrix(work, name);
  if (slot < 0 || work.matrixTable.entries[slot].values == nullptr) return false;
  const MatrixEntry& entry = work.matrixTable.entries[slot];
  view = {entry.values, entry.rows, entry.cols};
  return true;
}

// Stores a matrix of rows x cols from values; 1 done.
int storeMatrix(EstimationRun& run, std::string_view name, int rows, int cols,
                const std::vector<double>& values) {
  double* block = prepareResultMatrix(run.work, run.owner, name, rows, cols);
  if (block == nullptr) return 0;
  std::copy(values.begin(), values.end(), block);
  return 1;
}

// A scalar result: 1 stored; otherwise the message with the evaluation's point (the value is
// never refused) or, for a refused store, its own point.
int storeScalar(EstimationRun& run, int row, double value, int storePoint) {
  if (storeResultScalar(run.work, run.owner, knownResultName(row, run.methodCode), value) != 0) {
    return failWith(run, text::kInvalidSequence, storePoint);
  }
  return 1;
}

int storeNamedScalar(EstimationRun& run, std::string_view name, double value, int storePoint) {
  if (storeResultScalar(run.work, run.owner, name, value) != 0) {
    return failWith(run, text::kInvalidSequence, storePoint);
  }
  return 1;
}

// A statistic that cannot be computed is left out of the store, so reports show it as
// undefined; an older value under its name (a kept result) goes too.
void leaveUndefined(EstimationRun& run, std::string_view name) {
  removeScalarNamed(run.work, name);
}

double scalarValue(const Workspace& work, std::string_view name, bool& found) {
  const int slot = findScalar(work, name);
  found = slot >= 0;
  return found ? work.scalarTable.entries[slot].value : 0.0;
}

struct CoreData {
  int n = 0;
  int k = 0;
  // n x k, weighted in a weighted estimation: the values of "_XIND", which stays in place
  // until the estimation's objects are removed at its end.
  const double* x = nullptr;
  std::vector<double> y;
  LeastSquaresFit fit;
  std::vector<double> covariance;
  double sum = 0.0;
  double mean = 0.0;
  long double differences = 0.0;  // of successive residuals, squared
  int pairs = 0;                  // the residuals those differences pair with a predecessor
  long double deviations = 0.0;   // of the dependent from its mean, squared
  // The Wald statistic of the coefficients other than the constant under a consistent
  // covariance, and their number; -1 when the covariance is the ordinary one.
  double waldStatistic = 0.0;
  int waldCount = -1;
  // The observations that count: in a weighted estimation a row of weight 0 carries no
  // information and counts neither in n nor in the degrees of freedom.
  int counted = 0;
  // Weighted estimation: the weights as read (n of them) and the sum of ln|w| over the rows
  // that count, which the log-likelihood of the weighted regression adds.
  const double* weights = nullptr;
  long double logWeights = 0.0;
  double weightedCentre = 0.0;  // ȳw = sum w²y / sum w²
  // Every weight above 0: the residuals as stored are |w|·e and every row counts, so the
  // statistics on them take the unweighted loops.
  bool weightsPositive = false;
};

// A term as written, without the blanks around it (the White test's constant is " 1 ").
std::string trimmedTerm(const std::string& term) {
  const std::size_t begin = term.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  return term.substr(begin, term.find_last_not_of(' ') - begin + 1);
}

bool weighted(const EstimationRun& run) {
  return run.methodCode == kStatementMcp || run.work.lastRegression.weightedRegression == 1;
}

// Multiplies row i of x (n rows of K columns, row-major) by w[i], with K known to the
// compiler so that a row is a few vector products.
template <int K>
void scaleRows(double* x, const double* w, int n) {
  for (int i = 0; i < n; ++i) {
    double* row = x + static_cast<std::size_t>(i) * K;
    const double wi = w[i];
    for (int j = 0; j < K; ++j) row[j] *= wi;
  }
}

using ScaleRows = void (*)(double*, const double*, int);

template <int... Ks>
constexpr std::array<ScaleRows, sizeof...(Ks)> makeScaleRowKernels(
    std::integer_sequence<int, Ks...>) {
  return {&scaleRows<Ks + 1>...};
}

// One kernel per number of regressors, 1 to kMaxRegressors.
const std::array<ScaleRows, kMaxRegressors>& scaleRowKernels() {
  static constexpr auto kernels =
      makeScaleRowKernels(std::make_integer_sequence<int, kMaxRegressors>());
  return kernels;
}

int refuseShortWeightedDesign(EstimationRun& run, const CoreData& data);

// Multiplies the rows of X and y by the weights of "_VORD", in the matrices too.
int weightData(EstimationRun& run, CoreData& data) {
  Workspace& work = run.work;
  const int column = findSeries(work, "_VORD");
  if (column < 0) return failWith(run, text::kInvalidSequence, 6528);
  const int first = work.settings.estimationSampleFirst;
  // The weights gathered once from the store: the regression keeps them as read. A weight
  // missing or not finite refuses the statement (whose matrices are then removed, so rows
  // weighted before it do not matter).
  double* weights = weightsReadBuffer(data.n);
  double* ydep = work.matrixTable.entries[findMatrix(work, "_YDEP")].values;
  double* xind = work.matrixTable.entries[findMatrix(work, "_XIND")].values;
  data.weights = weights;
  // The rows that count, and the sums the weighted regression's statistics need, in the same
  // pass: sum w·(w·y) and sum w² (for the weighted mean ȳw) and the product of |w| (for
  // sum ln|w|) in the extended range, brought back to a mantissa and a power of two when,
  // after a block of eight rows, it is far from 1 (eight more doubles cannot then take it out
  // of the range).
  const int n = data.n;
  const int k = data.k;
  double* y = data.y.data();
  int counted = 0;
  double weightedSum = 0;
  double squaredWeights = 0;
  double lowest = std::numeric_limits<double>::infinity();
  long double product = 1;
  int exponent = 0;
  constexpr long double kLarge = 0x1p7000L;
  constexpr long double kSmall = 0x1p-7000L;
  for (int block = 0; block < n; block += 8) {
    const int end = std::min(n, block + 8);
    for (int i = block; i < end; ++i) {
      const double w = work.seriesStore.values[first + i][column];
      if (work.seriesStore.presence[first + i][column] == 0 || !std::isfinite(w)) {
        return refuseMissingWeight(run, i);
      }
      weights[i] = w;
      y[i] *= w;
      ydep[i] = y[i];
      weightedSum += w * y[i];
      squaredWeights += w * w;
      lowest = std::min(lowest, w);
      if (w != 0.0) {
        ++counted;
        product *= std::fabs(w);
      }
    }
    if (product > kLarge || product < kSmall) {
      int e = 0;
      product = std::frexp(product, &e);
      exponent += e;
    }
  }
  data.counted = counted;
  data.weightsPositive = lowest > 0.0;
  if (counted < k) return refuseShortWeightedDesign(run, data);
  scaleRowKernels()[k - 1](xind, weights, n);
  if (std::isfinite(weightedSum) && std::isfinite(squaredWeights)) {
    data.weightedCentre = squaredWeights > 0 ? weightedSum / squaredWeights : 0.0;
  } else {
    // Squares of weights near the largest double overflow: the sums again in the extended
    // range, where they have room.
    long double wideSum = 0;
    long double wideSquares = 0;
    for (int i = 0; i < n; ++i) {
      wideSum += static_cast<long double>(weights[i]) * y[i];
      wideSquares += static_cast<long double>(weights[i]) * weights[i];
    }
    data.weightedCentre = static_cast<double>(wideSum / wideSquares);
  }
  data.logWeights = std::log(product) + exponent * 0.693147180559945309417232121458176568L;
  return 1;
}

// The regressor list as a refusal quotes it: in the brace list's form, each term as the user
// wrote it ("X(-1)", "X*Z") rather than by the temporary that holds its values.
std::string writtenList(const EstimationRun& run) {
  std::string list = "{ ";
  for (const std::string& term : run.termNames) list += trimmedTerm(term) + " ";
  return list + "} ";
}

// Builds "_YDEP" and "_XIND" through the matrix language and reads them back.
int buildDataMatrices(EstimationRun& run, CoreData& data) {
  Workspace& work = run.work;
  const int first = work.settings.estimationSampleFirst;
  const int last = work.settings.estimationSampleLast;
  if (last - first + 1 < 1) return refuseSampleTooSmall(run);
  if ((run.largestLag != 0 || run.largestLead != 0) && run.narrowsSample) {
    const DataBuild dependent =
        runGeneratedDataMatrix(run, "{" + run.dependentName + "} ", "_YDEP");
    if (dependent == DataBuild::kRefusedForData) return 0;
    if (dependent == DataBuild::kFailed) {
      return failWith(run, formatMessage(text::kInvalidSequenceOf, run.dependentName), 363);
    }
    run.dependentGathered = run.builtFinite;
  }
  // White's auxiliary regression is counted after its spanned columns leave it.
  if (run.methodCode == kStatementCwh && run.termCount() > kMaxRegressors) {
    dropSpannedWhiteColumns(run);
  }
  run.listText += "} ";
  if (run.termCount() < 1) return failWith(run, text::kEnterRegressors, 869);
  // More regressors than the core fits are refused before their data are built.
  if (run.termCount() > kMaxRegressors) return refuseTooManyRegressors(run);
  const DataBuild regressors = runGeneratedDataMatrix(run, run.listText, "_XIND");
  if (regressors == DataBuild::kRefusedForData) return 0;
  if (regressors == DataBuild::kFailed) {
    return failWith(run, formatMessage(text::kInvalidSequenceOf, writtenList(run)), 651);
  }
  run.regressorsGathered = run.builtFinite;
  MatrixView y;
  MatrixView x;
  if (!viewMatrix(work, "_YDEP", y)) return failWith(run, text::kInvalidSequence, 86);
  if (!viewMatrix(work, "_XIND", x)) return failWith(run, text::kInvalidSequence, 651);
  if (findSeries(work, run.dependentName) < 0) return failWith(run, text::kInvalidSequence, 6529);
  data.n = y.rows;
  data.k = run.termCount();
  if (x.rows != data.n || x.cols != data.k || y.cols != 1 || data.n < 1) {
    return failWith(run, formatMessage(text::kInvalidSequenceOf, writtenList(run)), 651);
  }
  data.y.assign(y.values, y.values + data.n);
  data.x = x.values;
  data.counted = data.n;
  data.weights = nullptr;
  data.logWeights = 0.0L;
  // What the regression read, before the weights multiply it: the tests that read its series
  // again compare them with it.
  if (run.methodCode == kStatementMc || run.methodCode == kStatementMcp) {
    copyRowsRead(run, data.y.data(), data.x, data.n, data.k, weighted(run));
  }
  if (weighted(run) && !weightData(run, data)) return 0;
  return 1;
}

// Too many regressors is one refusal with one message: the size is the whole reason, and
// the inversion's and the core's follow-ups would only repeat it.
int refuseRegressorCount(EstimationRun& run) {
  if (run.methodCode == kStatementCwh) return refuseWhiteRegressorCount(run);
  showMessage(run.owner, text::kTooManyRegressors, text::kInversionCaption);
  return 0;
}

// A singular design is one refusal naming its cause: the regressor that the earlier ones
// already span, or the shortage of observations. The statement itself is valid, so no
// follow-up calls it invalid.
int refuseSingularDesign(EstimationRun& run, const std::string& cause) {
  const std::string_view pattern =
      run.methodCode == kStatementCwh ? text::kWhiteSingularDesign : text::kSingularDesign;
  run.work.statementState.refusalNamedCause = 1;
  return failWith(run, formatMessage(pattern, cause), 402);
}

int refuseSingularDesign(EstimationRun& run, const LeastSquaresFit& fit) {
  std::string cause(text::kFewerRowsThanRegressors);
  if (fit.singularColumn >= 0 && fit.singularColumn < run.termCount()) {
    const std::string& term = run.termNames[static_cast<std::size_t>(fit.singularColumn)];
    cause = formatMessage(
        fit.singularColumnZero ? text::kZeroOverSample : text::kCombinationOfEarlier,
        trimmedTerm(term));
  }
  return refuseSingularDesign(run, cause);
}

// A weighted design whose rows of weight 0 leave fewer observations than regressors is
// singular for that reason, whatever column the fit would find dependent first; with every
// weight 0 the cause is the weight itself, as written.
int refuseShortWeightedDesign(EstimationRun& run, const CoreData& data) {
  if (data.counted > 0) return refuseSingularDesign(run, std::string(text::kFewerRowsThanRegressors));
  const LastRegression& last = run.work.lastRegression;
  // The weight of this statement, or of the weighted regression that a test's run repeats.
  const char* weight = run.methodCode == kStatementMcp ? last.auxiliaryVariableText
                                                       : last.lastWeightExpression;
  return refuseSingularDesign(run, formatMessage(text::kZeroOverSample, trimmedTerm(weight)));
}

int reportFitFailure(EstimationRun& run, const LeastSquaresFit& fit) {
  if (fit.status == FitStatus::kTooManyRegressors) return refuseRegressorCount(run);
  return refuseSingularDesign(run, fit);
}

// After a fit that failed: White's auxiliary regression leaves out each column that the
// earlier ones span over the rows that count, as the fit judges it, and is fitted again on the
// columns kept; any other failure is refused. 1 when fitted; 0 after the refusal.
[[gnu::noinline]] int fitWithoutDependentColumns(EstimationRun& run, CoreData& data) {
  while (data.fit.status == FitStatus::kSingular && run.methodCode == kStatementCwh &&
         dropDependentWhiteColumn(run, data.fit.singularColumn, data.n, data.k)) {
    fitLeastSquares(data.x, data.y.data(), data.n, data.k, data.fit);
  }
  if (data.fit.status != FitStatus::kDone) return reportFitFailure(run, data.fit);
  return 1;
}

// In a panel work the successive differences of the residuals pair each observation with the
// previous one of its own individual inside the sample; an individual's first observation
// there has none.
// After a weighted regression the residuals are |w|·e over the rows whose weight is not 0, and
// each is paired with its individual's previous such row. `pairs` counts the pairs.
long double panelResidualDifferences(const EstimationRun& run, const double* residuals,
                                     const double* weights, int n, int& pairs) {
  const PanelRows panel(run.work);
  const int first = run.work.settings.estimationSampleFirst;
  long double differences = 0;
  int paired = 0;
  if (weights == nullptr) {
    for (int i = 0; i < n; ++i) {
      const int previous = panel.source(first + i, -1) - first;
      if (previous < 0 || previous >= n) continue;
      const long double d = static_cast<long double>(residuals[i]) - residuals[previous];
      differences += d * d;
      ++paired;
    }
    pairs = paired;
    return differences;
  }
  const auto value = [&](int i) -> long double {
    return weights[i] < 0 ? -static_cast<long double>(residuals[i]) : residuals[i];
  };
  for (int i = 0; i < n; ++i) {
    if (weights[i] == 0.0) continue;
    int previous = panel.source(first + i, -1) - first;
    while (previous >= 0 && previous < n && weights[previous] == 0.0) {
      previous = panel.source(first + previous, -1) - first;
    }
    if (previous < 0 || previous >= n) continue;
    const long double d = value(i) - value(previous);
    differences += d * d;
    ++paired;
  }
  pairs = paired;
  return differences;
}

// Coefficients, residuals, residual sum of squares and covariance (the core).
int computeCore(EstimationRun& run, CoreData& data) {
  fitLeastSquares(data.x, data.y.data(), data.n, data.k, data.fit);
  if (data.fit.status != FitStatus::kDone && !fitWithoutDependentColumns(run, data)) return 0;
  const int n = data.n;
  const int k = data.k;
  const LeastSquaresFit& fit = data.fit;
  if (!storeMatrix(run, result(run, kResultBeta), k, 1, fit.beta)) {
    return failWith(run, text::kInvalidSequence, 6535);
  }
  if (!storeMatrix(run, "_RESM", n, 1, fit.residuals)) return failWith(run, text::kInvalidSequence, 653);

  // The sum of the dependent comes with the fit. The sum of squared successive differences
  // of the residuals (for Durbin-Watson) and that of the squared deviations of the dependent
  // from its mean, each in the order of the rows, side by side.
  const long double sum = fit.dependentSum;
  data.sum = static_cast<double>(sum);
  data.mean = static_cast<double>(sum / n);
  long double differences = 0;
  long double deviations = 0;
  const double* residuals = fit.residuals.data();
  const double* y = data.y.data();
  if (data.weights == nullptr) {
    const double mean = data.mean;
    if (n > 0) deviations += (y[0] - static_cast<long double>(mean)) * (y[0] - mean);
    for (int i = 1; i < n; ++i) {
      const long double d = static_cast<long double>(residuals[i]) - residuals[i - 1];
      differences += d * d;
      deviations += (y[i] - static_cast<long double>(mean)) * (y[i] - mean);
    }
  } else {
    // The weighted regression's total sum of squares, sum w²(y - ȳw)², from the weighted
    // dependent w·y: the one its R² and F are built on, whatever the sign of a weight; and
    // its mean ȳw. The successive differences are those of |w|·e over the rows that count,
    // each paired with the previous row that counts: the regression's own residuals, which
    // neither a weight's sign nor a row of weight 0 changes.
    const double* w = data.weights;
    const double centre = data.weightedCentre;
    const auto deviation = [&](int i) {
      const long double e = y[i] - static_cast<long double>(w[i] * centre);
      return e * e;
    };
    if (data.weightsPositive) {
      // Every row counts and every residual is already |w|·e.
      if (n > 0) deviations += deviation(0);
      for (int i = 1; i < n; ++i) {
        const long double d = static_cast<long double>(residuals[i]) - residuals[i - 1];
        differences += d * d;
        deviations += deviation(i);
      }
    } else {
      // The rows before the first that counts, then that row, then each later one that
      // counts paired with the one before it.
      int i = 0;
      for (; i < n && w[i] == 0.0; ++i) deviations += deviation(i);
      double previous = 0;
      if (i < n) {
        deviations += deviation(i);
        previous = w[i] < 0 ? -residuals[i] : residuals[i];
        ++i;
      }
      for (; i < n; ++i) {
        deviations += deviation(i);
        if (w[i] == 0.0) continue;
        const double r = w[i] < 0 ? -residuals[i] : residuals[i];
        const long double d = static_cast<long double>(r) - previous;
        differences += d * d;
        previous = r;
      }
    }
    data.mean = centre;
    data.sum = static_cast<double>(static_cast<long double>(centre) * data.counted);
  }
  data.differences = differences;
  data.deviations = deviations;
  // Each row that counts after the first that does has its predecessor.
  data.pairs = std::max(data.counted - 1, 0);
  if (isPanelWork(run.work)) {
    data.differences = panelResidualDifferences(
        run, residuals, data.weightsPositive ? nullptr : data.weights, n, data.pairs);
  }

  const double scr = fit.residualSumOfSquares;
  const int freedom = data.counted - k;
  const double dtr = freedom > 0 ? std::sqrt(scr / freedom) : 0.0;
  if (!storeScalar(run, kResultScr, scr, 656)) return 0;
  if (!storeScalar(run, kResultDtr, dtr, 956)) return 0;
  if (!storeScalar(run, kResultMtr, dtr * dtr, 656)) return 0;

  const LastRegression& last = run.work.lastRegression;
  const int kind = run.methodCode == kStatementMc ? last.covarianceKind : kCovarianceOrdinary;
  if (kind == kCovarianceWhite || kind == kCovarianceAutocorrelation) {
    const int lags = kind == kCovarianceWhite ? 0 : last.covarianceLags;
    std::vector<bool> keep(k);
    for (int j = 0; j < k; ++j) keep[j] = !isConstantTerm(run.termNames[j]);
    ConsistentCovariance consistent;
    // In a panel work the autocorrelation terms pair each observation with the same
    // individual's earlier ones inside the sample.
    std::vector<int> partners;
    if (lags > 0 && isPanelWork(run.work)) {
      const PanelRows panel(run.work);
      const int first = run.work.settings.estimationSampleFirst;
      const int lastLag = std::min(lags, n - 1);
      partners.assign(static_cast<std::size_t>(std::max(lastLag, 0)) * n, -1);
      for (int l = 1; l <= lastLag; ++l) {
        for (int i = 0; i < n; ++i) {
          const int partner = panel.source(first + i, -l) - first;
          if (partner < 0 || partner >= n) continue;
          partners[static_cast<std::size_t>(l - 1) * n + i] = partner;
        }
      }
    }
    if (!computeConsistentCovariance(data.x, fit, lags, keep, consistent,
                                     isPanelWork(run.work) && lags > 0 ? &partners : nullptr)) {
      showEngineMessage(run.owner, text::kSingularMatrix, 402);
      return 0;
    }
    data.covariance = std::move(consistent.covariance);
    data.waldStatistic = consistent.waldStatistic;
    data.waldCount = consistent.waldCount;
    if (!storeMatrix(run, "_COV", k, k, data.covariance)) return 0;
  } else {
    data.covariance.resize(static_cast<std::size_t>(k) * k);
    for (std::size_t i = 0; i < data.covariance.size(); ++i) {
      data.covariance[i] = dtr * dtr * fit.inverseCrossProducts[i];
    }
    if (!storeMatrix(run, result(run, kResultCov), k, k, data.covariance)) {
      return failWith(run, text::kInvalidSequence, 657);
    }
  }
  return 1;
}

// The t ratios and their probabilities stand at the first k observations of the sample; a
// ratio whose standard error is exactly 0 stays missing.
int storeRatioSeries(EstimationRun& run, const CoreData& data, const std::vector<double>& errors) {
  const int k = data.k;
  const int nore = data.counted - data.k;
  std::vector<double> ratios(k), probabilities(k);
  std::vector<char> valid(k);
  for (int j = 0; j < k; ++j) {
    valid[j] = errors[j] != 0.0;
    ratios[j] = valid[j] ? data.fit.beta[j] / errors[j] : 0.0;
    double probability = 0.0;
    if (valid[j]) computeProbability('t', ratios[j], nore, 0.0, &probability, run.owner);
    probabilities[j] = probability;
  }
  const std::unique_ptr<bool[]> flags(new bool[k]);
  for (int j = 0; j < k; ++j) flags[j] = valid[j] != 0;
  const int first = run.work.settings.estimationSampleFirst;
  if (storeResultSeries(run.work, run.owner, result(run, kResultDiv), first, k, ratios.data(),
                        flags.get()) != 0) {
    return failWith(run, text::kDeleteSomeSeries, 8622);
  }
  if (storeResultSeries(run.work, run.owner, result(run, kResultProbt), first, k,
                        probabilities.data(), flags.get()) != 0) {
    return failWith(run, text::kDeleteSomeSeries, 863);
  }
  return 1;
}

// The F test of a restricted model against the kept results of the last MC or MCP.
int storeRestrictionTest(EstimationRun& run, const CoreData& data) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  bool found = false;
  const double unrestrictedCount = scalarValue(work, "_NREG", found);
  const int q = found ? static_cast<int>(unrestrictedCount) - data.k : 0;
  if (!storeNamedScalar(run, "_EST5", q, 656)) return 0;
  bool haveScr = false;
  const double scr = scalarValue(work, "_SCR", haveScr);
  // The unrestricted regression's residual degrees of freedom, as it counted them (after a
  // weighted one, without its rows of weight 0).
  bool haveFreedom = false;
  const double keptFreedom = scalarValue(work, "_NORE", haveFreedom);
  const int df = haveFreedom ? static_cast<int>(keptFreedom)
                             : (last.lastSampleLast - last.lastSampleFirst + 1) -
                                   last.lastRegressorCount;
  // A restricted sum of squares below the unrestricted one beyond rounding (a model that is
  // not nested in the last regression) gives no F.
  double excess = data.fit.residualSumOfSquares - scr;
  if (excess < 0 && excess >= -1e-12 * scr) excess = 0.0;
  if (q > 0 && haveScr && scr != 0.0 && df > 0 && excess >= 0) {
    const double f = (excess / q) / (scr / df);
    if (!storeScalar(run, kResultForla, f, 656)) return 0;
    bool haveNore = false;
    const double nore = scalarValue(work, "_NORE", haveNore);
    double probability = 0.0;
    computeProbability('f', f, q, nore, &probability, run.owner);
    const KnownName& name = knownResultName(kResultEstf, run.methodCode);
    const int reason = storeResultScalar(work, run.owner, name, probability);
    if (reason != 0) return failWith(run, text::kInvalidSequence, 780 + reason);
  } else {
    leaveUndefined(run, result(run, kResultForla));
    leaveUndefined(run, result(run, kResultEstf));
  }
  const int k = std::min(data.k, kMaxSeries);
  for (int j = 0; j < k; ++j) {
    std::snprintf(last.lastWeightedRegressorNames[j], sizeof last.lastWeightedRegressorNames[j],
                  "%s", run.termNames[j].c_str());
  }
  last.lastWeightedRegressorCount = k;
  return 1;
}

// The statistics of the regression under the method's result names.
int computeStatistics(EstimationRun& run, CoreData& data) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  const int m = run.methodCode;
  // The observations that count (all of them but the rows of weight 0 of a weighted one).
  const int n = data.counted;
  const int k = data.k;
  const double scr = data.fit.residualSumOfSquares;

  std::vector<double> errors(k);
  for (int j = 0; j < k; ++j) {
    const double v = data.covariance[static_cast<std::size_t>(j) * k + j];
    errors[j] = v > 0 ? std::sqrt(v) : 0.0;
  }
  if (!storeMatrix(run, result(run, kResultDte), 1, k, errors)) {
    return failWith(run, text::kInvalidSequence, 658);
  }
  if (!storeScalar(run, kResultMvd, data.mean, 6661)) return 0;
  if (!storeScalar(run, kResultStvd, data.sum, 6636)) return 0;
  // ln of a residual sum of squares of 0 counts as 0, as the language's LN does.
  const double ratio = scr / n;
  // A weighted regression's adds sum ln|w|: the density of y, not of w·y.
  const double logLikelihood =
      -(n / 2.0) * (1.0 + std::log(kTwoPi)) - (n / 2.0) * (ratio > 0 ? std::log(ratio) : 0.0) +
      static_cast<double>(data.logWeights);
  if (!storeScalar(run, kResultLv, logLikelihood, 6665)) return 0;
  if (!storeScalar(run, kResultAic, -2.0 * (logLikelihood - k) / n, 6668)) return 0;
  const double scvd = static_cast<double>(data.deviations);
  if (!storeScalar(run, kResultScvd, scvd, 70)) return 0;
  const double variance = scvd / (n - 1);
  // A deviation that overflowed (weights near the largest double) is undefined, as R² is.
  const double dtvd = variance > 0 || std::isnan(variance) ? std::sqrt(variance) : 0.0;
  if (!storeScalar(run, kResultDtvd, dtvd, 72)) return 0;
  if (!storeScalar(run, kResultDcr, scr, 74)) return 0;

  // Quotients follow the language's rule for an exact zero divisor (the quotient is 0), so
  // a constant dependent variable stores R² = 1 and a perfect fit DW = 0 and EA1 = 1; the
  // report shows such statistics as undefined.
  const double r2 = 1.0 - (scvd != 0.0 ? scr / scvd : 0.0);
  if (!storeScalar(run, kResultRc, r2, 76)) return 0;
  // F from the sums of squares rather than from R², which a near-perfect fit rounds to 1.
  double f = 0.0;
  if (!(k - 1 <= 0 || scvd == 0.0 || scr <= 0.0 || n - k <= 0)) {
    f = ((scvd - scr) / (k - 1)) / (scr / (n - k));
  }
  double fNumerator = k - 1;
  // Under a consistent covariance (MC only) F is the Wald statistic of the slopes with it,
  // on as many degrees of freedom as slopes tested: none for the constant alone, as the
  // ordinary F.
  if (data.waldCount >= 0) {
    f = data.waldStatistic;
    fNumerator = data.waldCount;
  }
  if (!storeScalar(run, kResultForla, f, 78)) return 0;
  if (!storeScalar(run, kResultNore, n - k, 78)) return 0;
  if (m == kStatementMgn || m == kStatementMgd) {
    last.regressorCountByMethod[m] = last.regressorCountByMethod[kStatementMc];
  }
  if (!storeScalar(run, kResultAnreg, last.regressorCountByMethod[m], 78)) return 0;
  if (!storeScalar(run, kResultNreg, k, 78)) return 0;

  const long double differences = data.differences;
  const double dw = scr != 0.0 ? static_cast<double>(differences / scr) : 0.0;
  if (!storeScalar(run, kResultDw, dw, 80)) return 0;
  // Without a residual beside its predecessor (in a panel, one period of each individual)
  // the sum of differences is empty: DW and EA1 keep the values stored, and are undefined.
  last.unpairedResidualsByMethod[m] = data.pairs > 0 ? 0 : 1;
  const double rcc = n - k > 0 ? 1.0 - (1.0 - r2) * (n - 1) / (n - k) : 0.0;
  if (!storeScalar(run, kResultRcc, rcc, 82)) return 0;
  double probability = 0.0;
  computeProbability('f', f, fNumerator, n - k, &probability, run.owner);
  const int reason =
      storeResultScalar(work, run.owner, knownResultName(kResultEstf, m), probability);
  if (reason != 0) return failWith(run, text::kInvalidSequence, 880 + reason);
  const int reasonEa =
      storeResultScalar(work, run.owner, knownResultName(kResultEa1, m), 1.0 - dw / 2.0);
  if (reasonEa != 0) return failWith(run, "Secuencia no válida. 861", reasonEa);
  if (!storeRatioSeries(run, data, errors)) return 0;
  if (m == kStatementCr && !storeRestrictionTest(run, data)) return 0;
  return 1;
}

void copyName(char* field, std::size_t size, const std::string& name) {
  std::snprintf(field, size, "%s", name.c_str());
}

// The record of the last regression after MC and MCP; it takes the dependent's vector of the
// core data (`dependent`) as the values it read, and the observations it counted.
void recordLastRegression(EstimationRun& run, std::vector<double>& dependent,
                          const CoreData& data) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  const int k = std::min(run.termCount(), kMaxSeries);
  if (run.methodCode == kStatementMcp) {
    copyName(last.lastWeightedDependentName, sizeof last.lastWeightedDependentName,
             run.dependentName);
    for (int j = 0; j < k; ++j) {
      copyName(last.lastWeightedRegressorNames[j], sizeof last.lastWeightedRegressorNames[j],
               run.termNames[j]);
    }
    last.lastWeightedRegressorCount = k;
    last.regressorCountByMethod[kStatementMc] = last.regressorCountByMethod[kStatementMcp];
    copyName(last.lastWeightExpression, sizeof last.lastWeightExpression,
             last.auxiliaryVariableText);
  } else {
    last.lastWeightExpression[0] = '\0';
  }
  copyName(last.lastDependentName, sizeof last.lastDependentName, run.dependentName);
  for (int j = 0; j < k; ++j) {
    copyName(last.lastRegressorNames[j], sizeof last.lastRegressorNames[j], run.termNames[j]);
  }
  last.lastRegressorCount = k;
  last.lastSampleFirst = work.settings.estimationSampleFirst;
  last.lastSampleLast = work.settings.estimationSampleLast;
  last.lastCountedObservations = data.counted;
  last.lastWeightsPositive = data.weightsPositive ? 1 : 0;
  last.regressionExists = 1;
  keepRowsRead(work, dependent);
}

// Locks every allocated block while the report reads the stores, as it expects.
void showReportWithLockedBlocks(EstimationRun& run) {
  Workspace& work = run.work;
  std::vector<int> locked;
  for (int slot = 0; slot < work.matrixTable.count; ++slot) {
    if (work.matrixBlockStates[slot] == kBlockAllocated) {
      work.matrixBlockStates[slot] = kBlockInUse;
      locked.push_back(slot);
    }
  }
  showRegressionReport(work, run.owner, run.methodCode, work.settings.estimationSampleFirst,
                       work.settings.estimationSampleLast);
  for (int slot : locked) {
    if (slot < work.matrixTable.count && work.matrixBlockStates[slot] == kBlockInUse) {
      work.matrixBlockStates[slot] = kBlockAllocated;
    }
  }
}

// A sub-sample statement (MGN, MGD) typed by the user rather than run by a Goldfeld-Quandt
// test: its statement is the outermost one under way.
bool isTypedSubSample(const EstimationRun& run) {
  const int m = run.methodCode;
  return (m == kStatementMgn || m == kStatementMgd) && run.work.resultJournal.depth == 1;
}

// The observations of a typed MGN's regression whose results wait for an MGD (its residual
// degrees of freedom and its coefficients); 0 when none waits.
int typedNumeratorCount(const Workspace& work) {
  const KnownName& freedom = knownResultName(kResultNore, kStatementMgn);
  const KnownName& count = knownResultName(kResultNreg, kStatementMgn);
  if (!isReservedObjectMade(work, freedom) || !isReservedObjectMade(work, count)) return 0;
  const int a = findScalar(work, freedom.padded);
  const int b = findScalar(work, count.padded);
  if (a < 0 || b < 0) return 0;
  const double n = work.scalarTable.entries[a].value + work.scalarTable.entries[b].value;
  return n >= 1 && n <= kMaxObservations ? static_cast<int>(n) : 0;
}

int endRun(EstimationRun& run) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  // The unweighted residuals belong to the weighted regression itself: a test's own runs
  // (a restricted model, the sub-samples, the auxiliary regression) leave them as they are.
  if (run.methodCode == kStatementMcp) {
    std::string joined;
    for (int j = 0; j < last.lastRegressorCount; ++j) {
      joined += std::string(last.lastRegressorNames[j]) + "#";
    }
    computeResidualSeries(work, run.owner, last.lastDependentName,
                          work.settings.estimationSampleFirst, work.settings.estimationSampleLast,
                          last.lastRegressorCount, joined);
  }
  if (last.lastMethodCode == kStatementMcp) bindWeightedLeastSquaresDialogState(work);
  if (run.methodCode == kStatementMgn) {
    // Its results wait for the denominator's run. A typed statement's temporaries and its t
    // ratios (at the first k observations, which would narrow every later sample) go at once.
    if (isTypedSubSample(run)) deleteTypedNumeratorTemporaries(work);
    return 1;
  }
  showReportWithLockedBlocks(run);
  deleteRegressionObjects(work, run.methodCode);
  // A typed MGN's results wait for an MGD only until the next regression.
  if ((run.methodCode == kStatementMc || run.methodCode == kStatementMcp) &&
      isReservedObjectMade(work, knownResultName(kResultScr, kStatementMgn))) {
    deleteRegressionObjects(work, kStatementMgn);
  }
  return 1;
}

// The core data of the estimations under way, kept from one estimation to the next so that
// their vectors keep their memory; one per level, as a test may estimate inside another.
class CoreDataLease {
 public:
  CoreDataLease() {
    if (depth_ == pool_.size()) pool_.push_back(std::make_unique<CoreData>());
    data_ = pool_[depth_++].get();
  }
  ~CoreDataLease() { --depth_; }
  CoreDataLease(const CoreDataLease&) = delete;
  CoreDataLease& operator=(const CoreDataLease&) = delete;
  CoreData& data() { return *data_; }

 private:
  static thread_local std::vector<std::unique_ptr<CoreData>> pool_;
  static thread_local std::size_t depth_;
  CoreData* data_ = nullptr;
};

thread_local std::vector<std::unique_ptr<CoreData>> CoreDataLease::pool_;
thread_local std::size_t CoreDataLease::depth_ = 0;

bool sameName(std::string_view a, std::string_view b) {
  const auto trimmed = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
  };
  a = trimmed(a);
  b = trimmed(b);
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// A restricted model explains the last regression's dependent variable with fewer regressors;
// any other has no F test of restrictions (its F or degrees of freedom would be negative).
bool restrictsLastRegression(EstimationRun& run) {
  const LastRegression& last = run.work.lastRegression;
  // Each refusal names its whole cause: a dialog adds no box calling the equation invalid.
  if (!sameName(run.dependentName, last.lastDependentName)) {
    showEngineMessage(run.owner, formatMessage(text::kOtherDependent, run.dependentName), 264);
    run.work.statementState.refusalNamedCause = 1;
    return false;
  }
  if (run.termCount() >= last.lastRegressorCount) {
    showEngineMessage(run.owner, text::kNotFewerRegressors, 265);
    run.work.statementState.refusalNamedCause = 1;
    return false;
  }
  return true;
}

int refuseTooManyRegressors(EstimationRun& run) {
  return refuseRegressorCount(run);
}

int estimateRegression(EstimationRun& run) {
  CoreDataLease lease;
  CoreData& data = lease.data();
  data.x = nullptr;
  data.sum = data.mean = data.waldStatistic = 0.0;
  data.waldCount = -1;
  if (!buildDataMatrices(run, data)) return 0;
  if (!computeCore(run, data)) return 0;
  if (!computeStatistics(run, data)) return 0;
  if (run.methodCode == kStatementMgd && !storeGoldfeldQuandtStatistic(run)) return 0;
  if (run.methodCode == kStatementCwh && !storeWhiteStatistic(run, data.counted)) return 0;
  // The residual series last: its store either completes or changes nothing, and nothing
  // after it can fail, so its former column need not be kept for a failure.
  const bool residualsStored = asLastStep(run.work, [&run] {
    return copyColumnMatrixToSeries(run.work, run.owner, "_RESM", result(run, kResultRes)) != 0;
  });
  if (!residualsStored) return 0;
  if (run.methodCode == kStatementMc || run.methodCode == kStatementMcp) {
    recordLastRegression(run, data.y, data);
  }
  return endRun(run);
}

int runRegressionStatement(Workspace& work, StatementLines& lines, int position, WindowHandle owner,
                           int& kind) {
  const int m = kind;
  if (m < kStatementMc || m > kStatementMcp) return 0;
  // All or nothing: a statement that fails leaves the results and the record of the last
  // regression as it found them.
  ResultTransaction transaction(work);
  EstimationRun run(work, lines, owner);
  run.methodCode = m;
  run.position = position;
  LastRegression& last = work.lastRegression;
  WorkSettings& settings = work.settings;
  last.regressorCountByMethod[m] = 0;
  last.savedSampleFirst = settings.estimationSampleFirst;
  last.savedSampleLast = settings.estimationSampleLast;

  // The restricted model and the White test estimate over the sample of the regression they
  // test, and give the estimation sample back however they end. A typed sub-sample statement
  // estimates over the sample in force, as MC does, and gives the estimation sample back to
  // the last regression's, as the Goldfeld-Quandt test does.
  const bool typedSubSample = isTypedSubSample(run);
  const bool givesSampleBack = m == kStatementCr || m == kStatementCwh || typedSubSample;
  const auto giveSampleBack = [&]() {
    if (givesSampleBack) {
      settings.estimationSampleFirst = last.savedSampleFirst;
      settings.estimationSampleLast = last.savedSampleLast;
    }
  };
  const auto fail = [&]() {
    deleteRegressionObjects(work, m);
    giveSampleBack();
    // A regression that failed leaves the last one in place, and its sample with it, so that
    // the tests that follow read the two together.
    if ((m == kStatementMc || m == kStatementMcp) && last.lastRegressorCount > 0) {
      settings.estimationSampleFirst = last.lastSampleFirst;
      settings.estimationSampleLast = last.lastSampleLast;
    }
    return 0;
  };
  // The tests need a regression to test: without one, they say so rather than judge the
  // sample that no regression has set.
  const bool noRegression = !regressionInForce(work);
  if (m == kStatementCr && (findMatrix(work, "_BETA") < 0 || noRegression)) {
    showEngineMessage(owner, text::kComputeLeastSquares, 263);
    work.statementState.refusalNamedCause = 1;
    return fail();
  }
  if ((m == kStatementMgn || m == kStatementMgd) && noRegression) {
    showEngineMessage(owner, text::kComputeLeastSquares, 263);
    return fail();
  }
  // After a weighted regression the Goldfeld-Quandt comparison is refused, as its report
  // refuses it: a typed sub-sample statement gives that answer before it reads any data (the
  // weights cover only the weighted regression's sample), and leaves the estimation sample at
  // that regression's, as one that runs does. The statement itself is done.
  if (typedSubSample && last.lastMethodCode == kStatementMcp) {
    showEngineText(owner, text::kUseOrdinaryLeastSquares);
    settings.estimationSampleFirst = last.lastSampleFirst;
    settings.estimationSampleLast = last.lastSampleLast;
    return 1;
  }
  // The residuals a work read from a file holds are not this work's regression's: CWH then
  // asks for a regression as CR does, rather than deny residuals the work lists.
  if (m == kStatementCwh && noRegression) {
    showEngineMessage(owner, text::kComputeLeastSquares, 263);
    return fail();
  }
  // The restricted model and White's test read the regression's series again: on data changed
  // since it ran they would test other data against its kept results.
  if ((m == kStatementCr || m == kStatementCwh) && refuseChangedRegressionData(work, owner)) {
    work.statementState.refusalNamedCause = 1;
    return fail();
  }
  if (settings.estimationSampleLast - settings.estimationSampleFirst + 1 <= 2) {
    refuseSampleTooSmall(run);
    return fail();
  }
  if (givesSampleBack) {
    if (typedSubSample) {
      if (last.regressionExists) {
        last.savedSampleFirst = last.lastSampleFirst;
        last.savedSampleLast = last.lastSampleLast;
      }
    } else {
      if (last.regressionExists && last.lastSampleLast - last.lastSampleFirst + 1 > 2) {
        settings.estimationSampleFirst = last.lastSampleFirst;
        settings.estimationSampleLast = last.lastSampleLast;
      }
      run.narrowsSample = false;
    }
  }
  // A typed MGD reports the regression it ran, with its own sample (narrowed by its lags) as
  // the denominator's, and a typed MGN's kept before it as the numerator (none without one),
  // under no ordering. The bounds and ordering of the last Goldfeld-Quandt test come back
  // after it.
  const GoldfeldQuandtBounds testBounds = last.goldfeldQuandtBounds;
  char testOrdering[sizeof last.auxiliaryVariableText];
  std::memcpy(testOrdering, last.auxiliaryVariableText, sizeof testOrdering);
  if (!claimStatementNames(run)) return fail();
  if (m == kStatementCwh && !prepareWhiteTest(run)) return fail();
  if (m == kStatementMc || m == kStatementMcp) {
    last.lastMethodCode = m;
    last.laggedRegressorIndex = -1;
  }
  if (!readEstimationStatement(run)) return fail();
  if (typedSubSample && m == kStatementMgd) {
    const int first = settings.estimationSampleFirst;
    last.goldfeldQuandtBounds = {first, settings.estimationSampleLast, 0, -1};
    const int numerator = typedNumeratorCount(work);
    if (numerator > 0) {
      last.goldfeldQuandtBounds.numeratorFirst = first;
      last.goldfeldQuandtBounds.numeratorLast = first + numerator - 1;
    }
    last.auxiliaryVariableText[0] = '\0';
  }
  if (m == kStatementCr && !restrictsLastRegression(run)) return fail();
  if (!estimateRegression(run)) return fail();
  giveSampleBack();
  if (typedSubSample) {
    last.goldfeldQuandtBounds = testBounds;
    std::memcpy(last.auxiliaryVariableText, testOrdering, sizeof testOrdering);
  }
  transaction.commit();
  return 1;
}

}  // namespace tarsil
