// Statement CRA: the rank test of heteroscedasticity. The ordering expression is evaluated
// into the series "_TMP1"; the ranks of its values and of the absolute residuals "_RES" are
// correlated, r = sum (a - mean a)(b - mean b) / sqrt(sum (a - mean a)^2 sum (b - mean b)^2),
// and tested with t = r sqrt(n - 2) / sqrt(1 - r^2) on n - 2 degrees of freedom. The ranks
// and sums are computed here in extended precision; the scalars "_TMP8" to "_TMP12" hold
// the results for the report, and everything the test made is removed after it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "estimation/exchange_order.h"
#include "estimation/model_tests.h"
#include "estimation/test_messages.h"
#include "estimation/test_support.h"
#include "estimation/work_objects.h"
#include "platform/message_box.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

namespace text = test_text;

constexpr int kRankTestKind = 104;
constexpr std::size_t kMaxOrderingText = 127;

// The failure of a step: its message under "Proceso cancelado", then the clean-up.
int failAt(Workspace& work, WindowHandle owner, const std::string& message) {
  showMessage(owner, message, text::kCancelled, MessageIcon::kInformation, MessageButtons::kOk);
  deleteRegressionObjects(work, kRankTestKind);
  return 0;
}

int failStep(Workspace& work, WindowHandle owner, int point) {
  return failAt(work, owner, std::string(text::kTemporariesAtPoint) + std::to_string(point));
}

}  // namespace

namespace {

// The exchange sort: position i swaps with every later value whose key is smaller. Its order
// decides which of two residuals of equal size and opposite sign ranks first. Position i's
// value is held while the later ones are scanned, so the loop keeps only the values it reads.
template <bool Absolute>
void exchangeSort(std::vector<double>& sorted) {
  const auto key = [](double v) { return Absolute ? std::fabs(v) : v; };
  const std::size_t n = sorted.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    double held = sorted[i];
    double heldKey = key(held);
    for (std::size_t j = i + 1; j < n; ++j) {
      const double v = sorted[j];
      const double k = key(v);
      if (k < heldKey) {
        sorted[j] = held;
        held = v;
        heldKey = k;
      }
    }
    sorted[i] = held;
  }
}

}  // namespace

std::vector<double> rankValues(const std::vector<double>& values, bool absolute) {
  const std::size_t n = values.size();
  std::vector<double> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = absolute ? std::fabs(values[i]) : values[i];
  std::vector<double> ranks(n, 0.0);
  if (std::any_of(keys.begin(), keys.end(), [](double k) { return std::isnan(k); })) {
    // NaN keys leave the sequence unordered, and a NaN equals nothing (its rank stays 0): the
    // exchange sort itself and a scan from the start.
    std::vector<double> sorted = values;
    if (absolute) {
      exchangeSort<true>(sorted);
    } else {
      exchangeSort<false>(sorted);
    }
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if (sorted[j] == values[i]) {
          ranks[i] = static_cast<double>(j + 1);
          break;
        }
      }
    }
    return ranks;
  }
  // The exchange sort's order without its n² steps. Equal values have equal keys, so the first
  // position holding a value is in the run of its key: found by bisection, then within the run
  // (only +x and -x share a key by size). Equal values share the lowest position of their group.
  const std::vector<int> order = exchangeSortOrder(keys);
  std::vector<double> sorted(n);
  std::vector<double> sortedKeys(n);
  for (std::size_t p = 0; p < n; ++p) {
    sorted[p] = values[static_cast<std::size_t>(order[p])];
    sortedKeys[p] = keys[static_cast<std::size_t>(order[p])];
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t p = static_cast<std::size_t>(
        std::lower_bound(sortedKeys.begin(), sortedKeys.end(), keys[i]) - sortedKeys.begin());
    while (sorted[p] != values[i]) ++p;
    ranks[i] = static_cast<double>(p + 1);
  }
  return ranks;
}

RankCorrelation computeRankCorrelation(const std::vector<double>& ordering,
                                       const std::vector<double>& residuals) {
  RankCorrelation result;
  const std::vector<double> a = rankValues(ordering, false);
  const std::vector<double> b = rankValues(residuals, true);
  const std::size_t n = a.size();
  result.freedom = static_cast<double>(n) - 2.0;
  if (n == 0) return result;
  long double meanA = 0;
  long double meanB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= n;
  meanB /= n;
  long double sab = 0;
  long double saa = 0;
  long double sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long double da = a[i] - meanA;
    const long double db = b[i] - meanB;
    sab += da * db;
    saa += da * da;
    sbb += db * db;
  }
  const long double root = std::sqrt(saa * sbb);
  result.root = static_cast<double>(root);
  // A constant ranking has no correlation to speak of. Neither has one of residuals whose
  // sizes are all tied: their ranks then differ only by the signs and the order the sort
  // leaves them in, which says nothing of their sizes.
  const double size = n > 0 ? std::fabs(residuals[0]) : 0.0;
  const bool sizesTied = std::all_of(residuals.begin(), residuals.end(),
                                     [size](double e) { return std::fabs(e) == size; });
  if (root <= 0 || sizesTied) return result;
  const long double r = sab / root;
  result.correlation = static_cast<double>(r);
  result.correlationDefined = true;
  // With |r| = 1 or no degrees of freedom, t does not exist.
  const long double rest = 1.0L - r * r;
  if (rest <= 1e-12L || result.freedom <= 0) return result;
  result.t = static_cast<double>(r * std::sqrt(static_cast<long double>(result.freedom)) /
                                 std::sqrt(rest));
  result.tDefined = true;
  computeProbability('t', result.t, result.freedom, 0.0, &result.probability, kNoWindow);
  return result;
}

namespace {

int rankTestSteps(Workspace& work, StatementLines& lines, WindowHandle owner) {
  const std::string statement = trimmedText(lines.current());
  const std::string ordering = statement.size() > 4 ? statement.substr(4) : std::string();
  if (ordering.size() > kMaxOrderingText) {
    showNotice(owner, text::kTooLong);
    return 0;
  }
  LastRegression& last = work.lastRegression;
  std::snprintf(last.auxiliaryVariableText, sizeof last.auxiliaryVariableText, "%s",
                ordering.c_str());
  const int first = work.settings.estimationSampleFirst;
  const int last_ = work.settings.estimationSampleLast;
  if (trimmedText(ordering).empty()) {
    showNotice(owner, text::kComputationProblems);
    return 0;
  }
  // An ordering variable naming no series is one refusal naming it; one the evaluator refused
  // was told by its own box.
  const std::string unknown = firstUnknownName(work, ordering);
  if (!unknown.empty()) {
    showNotice(owner, unknownSeriesText(unknown, trimmedText(statement)));
    return 0;
  }
  if (!claimReservedName(work, owner, "_TMP1")) return 0;
  const long boxesBefore = shownMessageCount();
  const int stored = evaluateIntoSeries(work, lines, ordering, "_TMP1", first, last_);
  if (stored <= 0) {
    if (stored < 0 || shownMessageCount() == boxesBefore)
      showNotice(owner, stored == 0 ? text::kComputationProblems : text::kDeleteSomeSeries);
    forgetReservedObject(work, "_TMP1");
    return 0;
  }

  // Residuals the work holds without a regression in force (read from a file) are not tested.
  const int residualColumn = regressionInForce(work) ? findSeries(work, "_RES") : -1;
  if (residualColumn < 0) return failAt(work, owner, std::string(text::kRegressionBefore));
  const int orderingColumn = findSeries(work, "_TMP1");
  if (orderingColumn < 0) return failStep(work, owner, 2);
  if (first < 0 || last_ < first || last_ >= kMaxObservations) {
    return failAt(work, owner, std::string(text::kMissingValues));
  }
  if (!presentOver(work, orderingColumn, first, last_) ||
      !presentOver(work, residualColumn, first, last_)) {
    // Named as the estimations name a missing value: the ordering variable as written, or the
    // residuals, and the first observation where it is missing.
    for (int t = first; t <= last_; ++t) {
      if (work.seriesStore.presence[t][orderingColumn] == 0)
        return failAt(work, owner, missingValuesAt(work, trimmedText(ordering), t));
      if (work.seriesStore.presence[t][residualColumn] == 0)
        return failAt(work, owner, missingValuesAt(work, "_RES", t));
    }
  }
  std::vector<double> orderingValues;
  std::vector<double> residuals;
  for (int t = first; t <= last_; ++t) {
    orderingValues.push_back(work.seriesStore.values[t][orderingColumn]);
    residuals.push_back(work.seriesStore.values[t][residualColumn]);
  }
  const RankCorrelation r = computeRankCorrelation(orderingValues, residuals);

  // The scalars of the report; an undefined statistic is left out, so the report shows it so.
  struct Result {
    const char* name;
    bool defined;
    double value;
    int point;
  };
  const Result results[] = {{"_TMP8", true, r.root, 33},
                            {"_TMP9", r.correlationDefined, r.correlation, 35},
                            {"_TMP10", r.tDefined, r.t, 37},
                            {"_TMP11", true, r.freedom, 39},
                            {"_TMP12", r.tDefined, r.probability, 41}};
  for (const Result& result : results) {
    if (!result.defined) continue;
    if (!claimReservedName(work, owner, result.name)) {
      deleteRegressionObjects(work, kRankTestKind);
      return 0;
    }
    if (storeResultScalar(work, owner, result.name, result.value) != 0) {
      return failStep(work, owner, result.point);
    }
  }
  showRegressionReport(work, owner, kRankTestKind, first, last_);
  deleteRegressionObjects(work, kRankTestKind);
  return 1;
}

}  // namespace

int runRankTest(Workspace& work, StatementLines& lines, int, WindowHandle owner) {
  return runAllOrNothing(work, [&] { return rankTestSteps(work, lines, owner); });
}

}  // namespace tarsil
