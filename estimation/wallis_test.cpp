// Statement CWA: Wallis's test of fourth-order autocorrelation on the residuals "_RES" of the
// last estimation, d4 = sum over t = F+4 .. L of (e_t - e_(t-4))^2 / sum over t = F .. L of
// e_t^2, F..L the estimation sample: the statistic whose published bounds users look up. The
// statistic is stored for the report as "_DWWA" and removed after it. After a weighted
// regression the sums run over the observations whose weight is not 0.
#include <algorithm>

#include "estimation/test_messages.h"
#include "estimation/test_support.h"
#include "estimation/work_objects.h"
#include "panel_rows.h"
#include "regression_weights.h"
#include "services.h"

namespace tarsil {

namespace text = test_text;

namespace {

int wallisTestSteps(Workspace& work, WindowHandle owner) {
  // Residuals the work holds without a regression in force (read from a file) are not tested.
  const int column = regressionInForce(work) ? findSeries(work, "_RES") : -1;
  if (column < 0) {
    showNotice(owner, text::kRegressionFirst);
    return 0;
  }
  const int first = work.settings.estimationSampleFirst;
  const int last = work.settings.estimationSampleLast;
  if (first < 0 || last >= kMaxObservations) {
    showNotice(owner, text::kMissingValues);
    return 0;
  }
  if (!presentOver(work, column, first, last)) {
    // Named as the estimations name a missing value: the residuals and the first observation.
    for (int t = first; t <= last; ++t) {
      if (work.seriesStore.presence[t][column] != 0) continue;
      showNotice(owner, missingValuesAt(work, "_RES", t));
      return 0;
    }
  }
  // After a weighted regression only the rows whose weight is not 0 count, each residual as
  // |w|·e, paired with the fourth row that counts before it.
  const LastRegressionWeights weights(work);
  const double* w = weights.over(first, last);  // w[t - first]
  if (weights.weighted() && w == nullptr) {
    // A sample beyond the one the weights were read over: no residual of it was tested.
    showNotice(owner, text::kMissingValues);
    return 0;
  }
  const auto residual = [&](int t) -> long double {
    const double e = work.seriesStore.values[t][column];
    return w != nullptr && w[t - first] < 0 ? -e : e;
  };
  long double numerator = 0;
  long double denominator = 0;
  int counted = last - first + 1;
  // The residuals paired with the one four back: the terms of the numerator.
  int pairs = std::max(counted - 4, 0);
  if (isPanelWork(work)) {
    counted = 0;
    pairs = 0;
    // Each residual is paired with its own individual's, four periods back.
    const PanelRows panel(work);
    for (int t = first; t <= last; ++t) {
      if (w != nullptr && w[t - first] == 0.0) continue;
      ++counted;
      const long double e = residual(t);
      denominator += e * e;
      int back = -1;
      if (w == nullptr) {
        back = panel.source(t, -4);
      } else {
        back = t;
        for (int step = 0; step < 4 && back >= first;) {
          back = panel.source(back, -1);
          if (back >= first && back <= last && w[back - first] != 0.0) ++step;
        }
      }
      if (back < first || back > last) continue;
      const long double d = e - residual(back);
      numerator += d * d;
      ++pairs;
    }
  } else if (w == nullptr) {
    for (int t = first; t <= last; ++t) {
      const long double e = work.seriesStore.values[t][column];
      denominator += e * e;
      if (t < first + 4) continue;
      const long double d = e - work.seriesStore.values[t - 4][column];
      numerator += d * d;
    }
  } else {
    // The last four residuals that count, the oldest at `counted` modulo 4.
    long double recent[4] = {0, 0, 0, 0};
    counted = 0;
    for (int t = first; t <= last; ++t) {
      if (w[t - first] == 0.0) continue;
      const long double e = residual(t);
      denominator += e * e;
      if (counted >= 4) {
        const long double d = e - recent[counted & 3];
        numerator += d * d;
      }
      recent[counted & 3] = e;
      ++counted;
    }
    pairs = std::max(counted - 4, 0);
  }
  // With all residuals 0, or no residual with one four back (a sample of four observations or
  // fewer; in a panel, no individual with a period four before another), d4 does not exist:
  // the report shows it undefined.
  if (denominator > 0 && pairs > 0) {
    if (!claimReservedName(work, owner, "_DWWA")) return 0;
    if (storeResultScalar(work, owner, "_DWWA", static_cast<double>(numerator / denominator)) !=
        0) {
      showNotice(owner, text::kDeleteSomeScalars);
      forgetReservedObject(work, "_DWWA");
      return 0;
    }
  }
  showRegressionReport(work, owner, 101, first, last);
  if (isReservedObjectMade(work, "_DWWA")) {
    removeScalarNamed(work, "_DWWA");
    forgetReservedObject(work, "_DWWA");
  }
  return 1;
}

}  // namespace

int runWallisTest(Workspace& work, StatementLines&, int, WindowHandle owner) {
  return runAllOrNothing(work, [&] { return wallisTestSteps(work, owner); });
}

}  // namespace tarsil
