// Statement CWA: Wallis's test of fourth-order autocorrelation on the residuals "_RES" of the
// last estimation, d4 = sum (e_t - e_(t-4))^2 / sum e_t^2 over t = F+4 .. L of the
// estimation sample. The statistic is stored for the report as "_DWWA" and removed after it.
#include "estimation/test_messages.h"
#include "estimation/test_support.h"
#include "estimation/work_objects.h"
#include "services.h"

namespace tarsil {

namespace text = test_text;

namespace {

int wallisTestSteps(Workspace& work, WindowHandle owner) {
  const int column = findSeries(work, "_RES");
  if (column < 0) {
    showNotice(owner, text::kRegressionFirst);
    return 0;
  }
  const int first = work.settings.estimationSampleFirst;
  const int last = work.settings.estimationSampleLast;
  if (first < 0 || last >= kMaxObservations || !presentOver(work, column, first, last)) {
    showNotice(owner, text::kMissingValues);
    return 0;
  }
  long double numerator = 0;
  long double denominator = 0;
  for (int t = first + 4; t <= last; ++t) {
    const long double e = work.seriesStore.values[t][column];
    const long double d = e - work.seriesStore.values[t - 4][column];
    numerator += d * d;
    denominator += e * e;
  }
  // With an empty or all-zero denominator d4 does not exist: the report shows it undefined.
  if (denominator > 0) {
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
