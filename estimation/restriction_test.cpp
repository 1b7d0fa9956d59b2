// The Wald F test of linear restrictions. F and its probability are computed directly from
// "_BETA" and "_COV", as the estimation engine computes its numbers, so no digits are lost
// through statement text; the matrices "_TMP1" to "_TMP6" and the scalars "_FORLARH" and
// "_ESTFH" hold the steps while the result window is open and are removed when it closes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "estimation/messages.h"
#include "estimation/restriction_test.h"
#include "estimation/symmetric_solve.h"
#include "estimation/test_messages.h"
#include "estimation/work_objects.h"
#include "platform/message_box.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr std::string_view kCaption = "Proceso cancelado";
constexpr const char* kMatrixNames[] = {"_TMP1", "_TMP2", "_TMP3", "_TMP4", "_TMP5", "_TMP6"};
constexpr const char* kScalarNames[] = {"_FORLARH", "_ESTFH"};

void say(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, kCaption, MessageIcon::kInformation, MessageButtons::kOk);
}

void sayStep(WindowHandle owner, int step) {
  say(owner, "Error en cálculos. P" + std::to_string(step));
}

// Removes what this test made; a user's object under one of these names stays.
void cleanUp(Workspace& work) {
  for (const char* name : kMatrixNames) {
    if (!isReservedObjectMade(work, name)) continue;
    removeMatrixNamed(work, name);
    forgetReservedObject(work, name);
  }
  for (const char* name : kScalarNames) {
    if (!isReservedObjectMade(work, name)) continue;
    removeScalarNamed(work, name);
    forgetReservedObject(work, name);
  }
}

std::vector<double> matrixValues(const MatrixEntry& m) {
  const int count = std::clamp(m.rows * m.cols, 0, kMatrixBlockSize);
  return std::vector<double>(m.values, m.values + count);
}

// d = R·b − r and M = R·V·R', in extended precision.
void restrictionTerms(const std::vector<double>& r, const std::vector<double>& rows, int q,
                      const std::vector<double>& beta, const std::vector<double>& cov, int k,
                      std::vector<long double>& d, std::vector<long double>& m) {
  d.assign(static_cast<std::size_t>(q), 0);
  m.assign(static_cast<std::size_t>(q) * q, 0);
  for (int i = 0; i < q; ++i) {
    long double sum = 0;
    for (int j = 0; j < k; ++j) sum += static_cast<long double>(rows[i * k + j]) * beta[j];
    d[static_cast<std::size_t>(i)] = sum - r[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < q; ++i)
    for (int l = 0; l < q; ++l) {
      long double sum = 0;
      for (int a = 0; a < k; ++a)
        for (int c = 0; c < k; ++c)
          sum += static_cast<long double>(rows[i * k + a]) * cov[a * k + c] * rows[l * k + c];
      m[static_cast<std::size_t>(i) * q + l] = sum;
    }
}

// Places one step's matrix: 0 done, else the step's number (after the message, if any).
int placeMatrix(Workspace& work, WindowHandle owner, const char* name, int rows, int cols,
                const std::vector<double>& values, int step) {
  if (findMatrix(work, name) < 0 && work.matrixTable.count >= kMaxMatrices) return step;
  if (!claimReservedName(work, owner, name)) return step;
  double* block = prepareResultMatrix(work, owner, name, rows, cols);
  if (block == nullptr) return step;
  std::copy(values.begin(), values.end(), block);
  return 0;
}

int placeScalar(Workspace& work, WindowHandle owner, const char* name, double value, int step) {
  if (!claimReservedName(work, owner, name)) return step;
  return storeResultScalar(work, owner, name, value) == 0 ? 0 : step;
}

// The smallest pivot of R·V·R' scaled to a unit diagonal. V is held in double precision, so
// its elements carry relative errors near the double epsilon; a pivot below this makes F
// depend on them beyond its eighth significant digit, and the restrictions are refused as
// singular rather than answered with such a number.
constexpr long double kRestrictionPivotLimit = 1e-8L;

// Computes and places every step, shows the result window and cleans up: 0 done, else the
// number of the step that failed.
int computeWaldF(Workspace& work, WindowHandle owner, int q, int k,
                 const std::vector<double>& rows, const std::vector<double>& r) {
  if (int step = placeMatrix(work, owner, "_TMP1", q, k, rows, 10)) return step;
  if (int step = placeMatrix(work, owner, "_TMP2", q, 1, r, 11)) return step;
  // Slots may have moved: look the inputs up again.
  const MatrixEntry& betaEntry = work.matrixTable.entries[findMatrix(work, "_BETA")];
  const MatrixEntry& covEntry = work.matrixTable.entries[findMatrix(work, "_COV")];
  if (betaEntry.rows * betaEntry.cols != k) return 12;
  if (covEntry.rows != k || covEntry.cols != k) return 13;
  const std::vector<double> b = matrixValues(betaEntry);
  const std::vector<double> v = matrixValues(covEntry);

  // d = R·b − r and M = R·V·R', in extended precision.
  std::vector<long double> dExtended;
  std::vector<long double> m;
  restrictionTerms(r, rows, q, b, v, k, dExtended, m);
  const std::vector<double> d(dExtended.begin(), dExtended.end());
  if (int step = placeMatrix(work, owner, "_TMP3", 1, q, d, 12)) return step;
  std::vector<long double> inverseExtended;
  double f = 0;
  if (!waldStatistic(r, rows, q, b, v, k, f) ||
      !invertScaledSymmetric(m, q, kRestrictionPivotLimit, inverseExtended)) {
    showMessage(owner, estimation_text::kSingularMatrix, estimation_text::kInversionCaption,
                MessageIcon::kInformation, MessageButtons::kOk);
    return 13;
  }
  const std::vector<double> inverse(inverseExtended.begin(), inverseExtended.end());
  if (int step = placeMatrix(work, owner, "_TMP4", q, q, inverse, 13)) return step;
  if (int step = placeMatrix(work, owner, "_TMP5", q, 1, d, 14)) return step;
  if (int step = placeMatrix(work, owner, "_TMP6", 1, 1, {f}, 15)) return step;
  if (int step = placeScalar(work, owner, "_FORLARH", f, 17)) return step;
  const double freedom = scalarOrZero(work, "_NORE");
  double probability = 0;
  computeProbability('f', f, q, freedom, &probability, owner);
  if (int step = placeScalar(work, owner, "_ESTFH", probability, 19)) return step;

  showRestrictionResult(work, owner);
  cleanUp(work);
  return 0;
}

}  // namespace

bool waldStatistic(const std::vector<double>& r, const std::vector<double>& rows, int q,
                   const std::vector<double>& beta, const std::vector<double>& cov, int k,
                   double& f) {
  f = 0;
  if (q < 1 || k < 1 || static_cast<int>(rows.size()) < q * k ||
      static_cast<int>(beta.size()) < k || static_cast<int>(cov.size()) < k * k ||
      static_cast<int>(r.size()) < q)
    return false;
  std::vector<long double> d;
  std::vector<long double> m;
  restrictionTerms(r, rows, q, beta, cov, k, d, m);
  // F = d' M^-1 d / q, by one solve on the correlation form of M.
  long double quadratic = 0;
  if (!solveScaledSymmetric(m, d, q, kRestrictionPivotLimit, quadratic)) return false;
  f = static_cast<double>(quadratic / q);
  return std::isfinite(f);
}

int runRestrictionTest(Workspace& work, WindowHandle owner,
                       const std::array<std::string, kMaxRestrictions>& texts) {
  RestrictionState& state = work.statementState.restriction;
  const int q = state.restrictionCount;
  if (q < 1 || q > kMaxRestrictions) {
    say(owner, "Número de restricciones no válidas");
    return 0;
  }
  // Without a regression run in this work there is nothing to test, whatever coefficients
  // the work holds (ones read from a file are not tested).
  if (!regressionInForce(work)) {
    say(owner, test_text::kRegressionFirst);
    return 0;
  }
  const int beta = findMatrix(work, "_BETA");
  if (beta < 0) {
    say(owner, "No existe la matriz _BETA");
    return 0;
  }
  const int k = work.matrixTable.entries[beta].rows;
  if (k < q) {
    say(owner, "Número de restricciones no válidas");
    return 0;
  }
  state.coefficientCount = k;
  if (findMatrix(work, "_COV") < 0) {
    say(owner, "No existe la matriz _COV");
    return 0;
  }
  std::vector<double> rows(static_cast<std::size_t>(q) * k, 0.0);
  std::vector<double> r(static_cast<std::size_t>(q), 0.0);
  for (int i = 0; i < q; ++i) {
    const std::string& text = texts[static_cast<std::size_t>(i)];
    if (text.empty()) {
      say(owner, "Introduzca datos");
      return 0;
    }
    ParsedRestriction parsed;
    if (parseRestriction(text, k, owner, parsed) != 0) {
      sayStep(owner, 1);
      cleanUp(work);
      return 0;
    }
    std::copy(parsed.row.begin(), parsed.row.end(), rows.begin() + static_cast<long>(i) * k);
    r[static_cast<std::size_t>(i)] = parsed.value;
    state.savedRestrictionTexts[static_cast<std::size_t>(i)] = parsed.text;
  }
  const int step = computeWaldF(work, owner, q, k, rows, r);
  if (step == 0) return 1;
  sayStep(owner, step);
  cleanUp(work);
  return 0;
}

}  // namespace tarsil
