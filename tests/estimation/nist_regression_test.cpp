// MC statements on the certified linear-regression data sets: coefficients, standard errors
// and the residual standard deviation against the certified values, and the statistics
// against values derived independently from the certified numbers.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/estimation/engine_fixture.h"
#include "tests/estimation/nist_data.h"

namespace tarsil {
namespace {

using testing::CertifiedRegression;
using testing::logRelativeError;

struct NistCase {
  const char* file;
  enum Model { kLinear, kNoIntercept, kPolynomial } model;
  double digits;  // log relative error reached at least
};

class NistRegressionTest : public EngineTest, public ::testing::WithParamInterface<NistCase> {};

// The certified F statistic of the analysis of variance table, when finite.
bool certifiedF(const std::string& path, double& f) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Regression", 0) == 0) {
      std::istringstream words(line);
      std::string word, last;
      while (words >> word) last = word;
      if (last == "Infinity") return false;
      f = testing::readFortranNumber(last);
      return true;
    }
  }
  return false;
}

TEST_P(NistRegressionTest, CertifiedValuesThroughAnMcStatement) {
  const NistCase& c = GetParam();
  const std::string path = std::string(TARSIL_SOURCE_DIR) + "/tests/fixtures/nist/" + c.file;
  CertifiedRegression certified;
  ASSERT_TRUE(testing::readCertifiedRegression(path, certified)) << path;
  const int n = static_cast<int>(certified.rows.size());
  const int k = static_cast<int>(certified.estimates.size());
  const int columns = static_cast<int>(certified.rows[0].size()) - 1;

  // The design columns as series; powers of x for the polynomial models.
  std::vector<double> y(n);
  std::vector<std::vector<double>> x(k, std::vector<double>(n));
  for (int i = 0; i < n; ++i) y[i] = certified.rows[i][0];
  std::string statement = "MC Y";
  for (int j = 0; j < k; ++j) {
    for (int i = 0; i < n; ++i) {
      const double v = certified.rows[i][1];
      if (c.model == NistCase::kPolynomial) x[j][i] = j == 0 ? 1.0 : std::pow(v, j);
      else if (c.model == NistCase::kNoIntercept) x[j][i] = certified.rows[i][1 + j];
      else x[j][i] = j == 0 ? 1.0 : certified.rows[i][j];
    }
  }
  addSeries("Y", y);
  for (int j = 0; j < k; ++j) {
    const bool constant = c.model != NistCase::kNoIntercept && j == 0;
    if (constant) {
      statement += " 1";
    } else {
      addSeries("X" + std::to_string(j), x[j]);
      statement += " X" + std::to_string(j);
    }
  }
  (void)columns;
  ASSERT_EQ(run(statement, 0, n - 1), 1) << ::testing::PrintToString(messageTexts());
  ASSERT_EQ(capture.reports.size(), 1u);
  const auto& report = capture.reports[0];

  const std::vector<double> beta = matrix("_BETA");
  const std::vector<double> covariance = matrix("_COV");
  ASSERT_EQ(static_cast<int>(beta.size()), k);
  double worstBeta = 15, worstError = 15;
  for (int j = 0; j < k; ++j) {
    worstBeta = std::min(worstBeta, logRelativeError(beta[j], certified.estimates[j]));
    worstError = std::min(worstError, logRelativeError(std::sqrt(covariance[j * k + j]),
                                                       certified.standardErrors[j]));
    EXPECT_DOUBLE_EQ(report.matrices.at("_DTE")[j], std::sqrt(covariance[j * k + j]));
  }
  const double residualSd = scalar("_DTR");
  RecordProperty("digits_beta", std::to_string(worstBeta));
  EXPECT_GE(worstBeta, c.digits) << c.file;
  EXPECT_GE(worstError, c.digits) << c.file;
  EXPECT_GE(logRelativeError(residualSd, certified.residualSd), c.digits) << c.file;

  // Statistics from the certified residual standard deviation and coefficients.
  const double scr = certified.residualSd * certified.residualSd * (n - k);
  const double pi2 = 2 * std::acos(-1.0);
  double sum = 0, deviations = 0;
  for (double v : y) sum += v;
  for (double v : y) deviations += (v - sum / n) * (v - sum / n);
  std::vector<double> e(n);
  for (int i = 0; i < n; ++i) {
    e[i] = y[i];
    for (int j = 0; j < k; ++j) e[i] -= certified.estimates[j] * x[j][i];
  }
  const double digits = c.digits - 1;
  EXPECT_GE(logRelativeError(scalar("_SCR"), scr), digits);
  EXPECT_EQ(scalar("_NORE"), n - k);
  EXPECT_EQ(scalar("_NREG"), k);
  if (scr > 0) {
    const double lv = -(n / 2.0) * (1 + std::log(pi2)) - (n / 2.0) * std::log(scr / n);
    EXPECT_GE(logRelativeError(report.scalars.at("_LV"), lv), digits);
    EXPECT_GE(logRelativeError(report.scalars.at("_AIC"), -2 * (lv - k) / n), digits);
    double differences = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      squares += e[i] * e[i];
      if (i > 0) differences += (e[i] - e[i - 1]) * (e[i] - e[i - 1]);
    }
    EXPECT_GE(logRelativeError(scalar("_DW"), differences / squares), digits - 1);
    EXPECT_NEAR(report.scalars.at("_EA1"), 1 - scalar("_DW") / 2, 1e-12);
  }
  const double r2 = 1 - scr / deviations;  // centred, also without a constant
  EXPECT_NEAR(report.scalars.at("_RC"), r2, 1e-7);
  if (c.model != NistCase::kNoIntercept) {
    EXPECT_GE(logRelativeError(report.scalars.at("_RC"), certified.rSquared), digits);
    double f = 0;
    if (certifiedF(path, f)) {
      EXPECT_GE(logRelativeError(scalar("_FORLA"), f), digits - 1);
    }
  }
  EXPECT_NEAR(report.scalars.at("_RCC"), 1 - (1 - report.scalars.at("_RC")) * (n - 1) / (n - k),
              1e-12);
  EXPECT_NEAR(report.scalars.at("_MVD"), sum / n, 1e-9 * std::fabs(sum / n) + 1e-300);
}

INSTANTIATE_TEST_SUITE_P(
    CertifiedData, NistRegressionTest,
    ::testing::Values(NistCase{"Norris.dat", NistCase::kLinear, 7},
                      NistCase{"Pontius.dat", NistCase::kPolynomial, 7},
                      NistCase{"NoInt1.dat", NistCase::kNoIntercept, 7},
                      NistCase{"NoInt2.dat", NistCase::kNoIntercept, 7},
                      NistCase{"Longley.dat", NistCase::kLinear, 7},
                      NistCase{"Wampler1.dat", NistCase::kPolynomial, 7},
                      NistCase{"Wampler2.dat", NistCase::kPolynomial, 7},
                      NistCase{"Wampler3.dat", NistCase::kPolynomial, 7},
                      NistCase{"Wampler4.dat", NistCase::kPolynomial, 7},
                      NistCase{"Wampler5.dat", NistCase::kPolynomial, 7},
                      // The hardest set: computed (never refused); about 7.6 digits.
                      NistCase{"Filip.dat", NistCase::kPolynomial, 7}),
    [](const ::testing::TestParamInfo<NistCase>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace tarsil
