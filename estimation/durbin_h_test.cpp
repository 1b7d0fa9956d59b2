// Statement CDU: Durbin's h test of first-order autocorrelation for a regression with the
// lagged dependent variable among its regressors, h = rho * sqrt(n / (1 - n V)), with
// rho = 1 - DW/2 and V the variance of the coefficient of the dependent's smallest lag. h and
// its two-sided normal probability are stored for the report as "_TMDU" and "_TMDN" and
// removed after it.
#include <cmath>
#include <iterator>

#include "estimation/test_messages.h"
#include "estimation/test_support.h"
#include "estimation/work_objects.h"
#include "regression_weights.h"
#include "services.h"

namespace tarsil {
namespace {

namespace text = test_text;

constexpr const char* kStatisticName = "_TMDU";
constexpr const char* kProbabilityName = "_TMDN";

// Removes the two scalars, when this test made them.
void removeResults(Workspace& work) {
  for (const char* name : {kStatisticName, kProbabilityName}) {
    if (!isReservedObjectMade(work, name)) continue;
    removeScalarNamed(work, name);
    forgetReservedObject(work, name);
  }
}

int fail(Workspace& work, WindowHandle owner, std::string_view message) {
  showNotice(owner, message);
  removeResults(work);
  return 0;
}

}  // namespace

namespace {

int durbinHTestSteps(Workspace& work, WindowHandle owner) {
  // Without a regression run in this work there is nothing to test, whatever covariance the
  // work holds (one read from a file is not read).
  if (!regressionInForce(work)) return fail(work, owner, text::kRegressionFirst);
  const int slot = findMatrix(work, "_COV");
  if (slot < 0 || work.matrixTable.entries[slot].values == nullptr) {
    return fail(work, owner, text::kNoCovariance);
  }
  const MatrixEntry& covariance = work.matrixTable.entries[slot];
  const int j = work.lastRegression.laggedRegressorIndex;
  if (j < 0) return fail(work, owner, text::kNoLags);
  if (j >= covariance.rows || j >= covariance.cols) return fail(work, owner, text::kNoCovariance);
  const int dwSlot = findScalar(work, "_DW");
  if (dwSlot < 0) return fail(work, owner, text::kNoDurbinWatson);

  const double dw = work.scalarTable.entries[dwSlot].value;
  const double rho = 1.0 - dw / 2.0;
  // After a weighted regression the observations of weight 0 do not count.
  const double n = LastRegressionWeights(work).counted(work.settings.estimationSampleFirst,
                                                       work.settings.estimationSampleLast);
  const double variance = covariance.values[static_cast<std::size_t>(j) * covariance.cols + j];
  const double q = 1.0 - n * variance;
  // With 1 - nV = 0 or below, h does not exist; a negative root is still announced. After a
  // perfect fit DW is undefined (its divisor, the residual sum of squares, is 0), and so it is
  // when no residual had its predecessor (in a panel, its individual's previous period): h
  // with it.
  const LastRegression& last = work.lastRegression;
  const int scrSlot = findScalar(work, "_SCR");
  const auto& unpaired = last.unpairedResidualsByMethod;
  const bool paired = last.lastMethodCode < 0 ||
                      last.lastMethodCode >= static_cast<int>(std::size(unpaired)) ||
                      unpaired[last.lastMethodCode] == 0;
  const bool dwDefined =
      (scrSlot < 0 || work.scalarTable.entries[scrSlot].value > 0.0) && paired;
  bool defined = q != 0.0 && dwDefined;
  if (defined && n / q < 0) {
    showNotice(owner, text::kImaginary);
    defined = false;
  }
  if (defined) {
    const double h = rho * std::sqrt(n / q);
    double probability = 0.0;
    computeProbability('n', h, 0.0, 0.0, &probability, owner);
    if (!claimReservedName(work, owner, kStatisticName) ||
        !claimReservedName(work, owner, kProbabilityName)) {
      removeResults(work);
      return 0;
    }
    if (storeResultScalar(work, owner, kStatisticName, h) != 0 ||
        storeResultScalar(work, owner, kProbabilityName, probability) != 0) {
      return fail(work, owner, text::kInvalidSequence);
    }
  }
  showRegressionReport(work, owner, 105, work.settings.estimationSampleFirst,
                       work.settings.estimationSampleLast);
  removeResults(work);
  return 1;
}

}  // namespace

int runDurbinHTest(Workspace& work, StatementLines&, int, WindowHandle owner) {
  return runAllOrNothing(work, [&] { return durbinHTestSteps(work, owner); });
}

}  // namespace tarsil
