// The model tests run as statements through the runner, against values computed
// once with R from the same data (commands in each comment), and their refusals.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "estimation/model_tests.h"
#include "estimation/work_objects.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

// The data of every R computation below:
//   x <- 1:20
//   z <- c(3,1,4,1,5,9,2,6,5,3,5,8,9,7,9,3,2,3,8,4)
//   y <- c(3.70, 2.90, 5.00, 2.70, 8.50, 7.10, 7.50, 5.40, 11.60, 2.90, 10.10, 12.80, 8.60,
//          15.30, 10.70, 17.30, 6.00, 15.50, 6.30, 15.20)
//   n <- 20; e <- resid(lm(y ~ x + z))
const std::vector<double> kY = {3.70, 2.90,  5.00,  2.70, 8.50,  7.10, 7.50,  5.40, 11.60, 2.90,
                                10.10, 12.80, 8.60, 15.30, 10.70, 17.30, 6.00, 15.50, 6.30, 15.20};
const std::vector<double> kZ = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

std::vector<double> sequence(int n) {
  std::vector<double> values;
  for (int i = 1; i <= n; ++i) values.push_back(i);
  return values;
}

class ModelTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    work.seriesStore.observationCount = 20;
    addSeries("Y", kY);
    addSeries("X", sequence(20));
    addSeries("Z", kZ);
  }
  bool runText(const std::string& text) {
    runStatements(work, kNoWindow, 0, text, 0, 19);
    return work.statementState.statementRunFailed == 0;
  }
  const ReportCapture::Report& lastReport() const { return capture.reports.back(); }
  double reported(const std::string& name) const {
    const auto& scalars = lastReport().scalars;
    const auto found = scalars.find(name);
    EXPECT_NE(found, scalars.end()) << name;
    return found == scalars.end() ? 0.0 : found->second;
  }
  bool reportedScalar(const std::string& name) const {
    return lastReport().scalars.count(name) != 0;
  }
  std::vector<std::string> seriesNames() const {
    std::vector<std::string> names;
    for (int j = 0; j < work.seriesStore.seriesCount; ++j) {
      names.push_back(ReportCapture::trimmed(work.seriesStore.seriesNames[j]));
    }
    return names;
  }
  std::vector<std::string> scalarNames() const {
    std::vector<std::string> names;
    for (int j = 0; j < work.scalarCount; ++j) {
      names.push_back(ReportCapture::trimmed(work.scalarTable.entries[j].name));
    }
    return names;
  }
  std::string lastMessage() const {
    return platform.messages.empty() ? std::string() : platform.messages.back().text;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
  // What every test must leave of the last regression MC Y 1 X Z: its record, kept results and
  // sample, and the user's series in their order with their values.
  void expectRegressionIntact(const std::vector<double>& beta) {
    EXPECT_EQ(seriesNames(), (std::vector<std::string>{"Y", "X", "Z", "_RES"}));
    EXPECT_EQ(matrix("_BETA"), beta);
    EXPECT_EQ(work.lastRegression.lastRegressorCount, 3);
    EXPECT_EQ(work.settings.estimationSampleFirst, 0);
    EXPECT_EQ(work.settings.estimationSampleLast, 19);
    for (int t = 0; t < 20; ++t) EXPECT_EQ(seriesValue("X", t), t + 1.0);
    EXPECT_EQ(work.matrixTable.count, 2);  // _BETA and _COV
  }
};

// --- White --------------------------------------------------------------------------------------

TEST_F(ModelTest, WhiteMatchesTheAuxiliaryRegression) {
  // w1 <- summary(lm(I(e^2) ~ x + z + I(x^2) + I(z^2)))$r.squared
  // w2 <- summary(lm(I(e^2) ~ x + z + I(x^2) + I(z^2) + I(x*z)))$r.squared
  // n*w1, pchisq(n*w1, 4, lower.tail=FALSE); n*w2, pchisq(n*w2, 5, lower.tail=FALSE)
  const struct {
    const char* statement;
    double freedom, statistic, probability;
    std::vector<std::string> regressors;
  } cases[] = {
      {"CWH", 4, 6.93752161342457, 0.139226989335727, {"1", "X", "Z", "X*X", "Z*Z"}},
      {"CWH PC RA", 5, 7.54531039006985, 0.183139007960755,
       {"1", "X", "Z", "X*X", "Z*Z", "X*Z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(runText("MC Y 1 X Z")) << lastMessage();
    const std::vector<double> beta = matrix("_BETA");
    ASSERT_TRUE(runText(c.statement)) << lastMessage();
    EXPECT_EQ(lastReport().code, 12);
    EXPECT_DOUBLE_EQ(reported("_TM12"), c.freedom);
    EXPECT_NEAR(reported("_TM11"), c.statistic, 1e-10);
    EXPECT_NEAR(reported("_TM13"), c.probability, 1e-10);
    // The auxiliary regression was estimated over the whole sample of the last regression.
    EXPECT_EQ(lastReport().first, 0);
    EXPECT_EQ(lastReport().last, 19);
    const LastRegression& last = work.lastRegression;
    std::vector<std::string> shown;
    for (int j = 0; j < last.lastWeightedRegressorCount; ++j) {
      shown.push_back(last.lastWeightedRegressorNames[j]);
    }
    EXPECT_EQ(shown, c.regressors);
    EXPECT_STREQ(last.lastWeightedDependentName, "_RESCUAD");
    expectRegressionIntact(beta);
    for (const char* gone : {"_TM11", "_TM12", "_TM13", "_RCW", "_NREGW"}) {
      EXPECT_FALSE(hasScalar(gone)) << gone;
    }
  }
}

TEST_F(ModelTest, WhiteAddsTheConstantAndDropsASquareEqualToItsRegressor) {
  // d <- x %% 2; e <- resid(lm(y ~ 0 + d + x))
  // w <- summary(lm(I(e^2) ~ d + x + I(x^2)))$r.squared              n*w, pchisq(n*w, 3, ...)
  // wpc <- summary(lm(I(e^2) ~ d + x + I(x^2) + I(d*x)))$r.squared   n*wpc, pchisq(n*wpc, 4, ...)
  std::vector<double> dummy;
  for (int i = 1; i <= 20; ++i) dummy.push_back(i % 2);
  addSeries("D", dummy);
  const struct {
    const char* statement;
    double freedom, statistic, probability;
  } cases[] = {{"CWH", 3, 5.38586990679703, 0.145626470791098},
               {"CWH PC", 4, 7.21933975160641, 0.12474125689537}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(runText("MC Y D X")) << lastMessage();
    ASSERT_TRUE(runText(c.statement)) << lastMessage();
    EXPECT_DOUBLE_EQ(reported("_TM12"), c.freedom);
    EXPECT_NEAR(reported("_TM11"), c.statistic, 1e-10);
    EXPECT_NEAR(reported("_TM13"), c.probability, 1e-10);
    EXPECT_EQ(std::string(work.lastRegression.lastWeightedRegressorNames[2]), " 1 ");
    // The dropped square's series went with it; the others stayed until the end.
    const auto& series = lastReport().series;
    EXPECT_EQ(std::count(series.begin(), series.end(), "_TMP1"), 0);
    EXPECT_EQ(std::count(series.begin(), series.end(), "_TMP2"), 1);
    EXPECT_EQ(seriesNames(), (std::vector<std::string>{"Y", "X", "Z", "D", "_RES"}));
  }
}

TEST_F(ModelTest, WhiteReadsLaggedRegressorsThroughTheirTemporaries) {
  // yy <- y[2:20]; xl <- x[1:19]; e <- resid(lm(yy ~ xl))
  // w <- summary(lm(I(e^2) ~ xl + I(xl^2)))$r.squared; 19*w, pchisq(19*w, 2, lower.tail=FALSE)
  ASSERT_TRUE(runText("MC Y 1 X(-1)\nCWH")) << lastMessage();
  EXPECT_DOUBLE_EQ(reported("_TM12"), 2.0);
  EXPECT_NEAR(reported("_TM11"), 4.72420036534423, 1e-10);
  EXPECT_NEAR(reported("_TM13"), 0.0942221315667634, 1e-10);
  EXPECT_EQ(lastReport().first, 1);
  EXPECT_EQ(std::string(work.lastRegression.lastWeightedRegressorNames[2]), "X(-1)*X(-1)");
  // The sample of the regression it tested stays in force, narrowed by the lag only once.
  EXPECT_EQ(work.settings.estimationSampleFirst, 1);
  EXPECT_EQ(work.settings.estimationSampleLast, 19);
  EXPECT_EQ(seriesNames(), (std::vector<std::string>{"Y", "X", "Z", "_RES"}));
}

// An odd number of rows, so that the squares and the cross product of two series end on a row
// of their own after the rows taken two at a time.
TEST_F(ModelTest, WhiteCrossProductsOverAnOddSample) {
  // yy <- y[2:20]; xx <- x[2:20]; zl <- z[1:19]; e <- resid(lm(yy ~ xx + zl))
  // w <- summary(lm(I(e^2) ~ xx + zl + I(xx^2) + I(zl^2) + I(xx*zl)))$r.squared
  // 19*w, pchisq(19*w, 5, lower.tail=FALSE)
  ASSERT_TRUE(runText("MC Y 1 X Z(-1)\nCWH PC")) << lastMessage();
  EXPECT_DOUBLE_EQ(reported("_TM12"), 5.0);
  EXPECT_NEAR(reported("_TM11"), 7.156302524472643, 1e-10);
  EXPECT_NEAR(reported("_TM13"), 0.209273016502748, 1e-10);
  EXPECT_EQ(lastReport().first, 1);
  EXPECT_EQ(lastReport().last, 19);
  EXPECT_EQ(std::string(work.lastRegression.lastWeightedRegressorNames[5]), "X*Z(-1)");
}

TEST_F(ModelTest, WhiteTakesTheUnweightedResidualsAfterAWeightedRegression) {
  addSeries("W", std::vector<double>(20, 1.0));
  ASSERT_TRUE(runText("MCP (W) Y 1 X")) << lastMessage();
  // The report's residual routine is not linked here: stand in for its "_RESN".
  std::vector<double> unweighted;
  for (int t = 0; t < 20; ++t) unweighted.push_back(0.1 * (t % 7) - 0.3);
  addSeries("_RESN", unweighted);
  ASSERT_TRUE(runText("CWH")) << lastMessage();
  const std::vector<double>& squares = lastReport().seriesValues.at("_RESCUAD");
  for (int t = 0; t < 20; ++t) EXPECT_DOUBLE_EQ(squares[t], unweighted[t] * unweighted[t]) << t;
}

TEST_F(ModelTest, WhiteRefusals) {
  const struct {
    const char* statement;
    std::string message;
  } cases[] = {
      {"CWH XX", "Secuencia no válida: [XX]. Pto 1635"},
      {"CWH RA PC", "Secuencia no válida: [PC]. Pto 1634"},
      {"CWH RA RA", "Secuencia no válida: [RA]. Pto 1634"},
      {"CWH PC;", "Caracter no válido. Pto 121"},
      {"CWH ABCDEFGHIJKLM", "Nombre demasiado largo. Pto 121"},
  };
  ASSERT_TRUE(runText("MC Y 1 X Z"));
  const std::vector<double> beta = matrix("_BETA");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_FALSE(runText(c.statement));
    EXPECT_EQ(lastMessage(), c.message);
    expectRegressionIntact(beta);
  }
}

TEST_F(ModelTest, WhiteWithoutResidualsOrRoomForItsSeries) {
  work.settings.estimationSampleLast = 19;
  EXPECT_FALSE(runText("CWH"));
  EXPECT_EQ(lastMessage(), "Calcule mínimo cuadrado. Pto 263");
  EXPECT_EQ(seriesNames(), (std::vector<std::string>{"Y", "X", "Z"}));

  ASSERT_TRUE(runText("MC Y 1 X Z"));
  while (work.seriesStore.seriesCount < kMaxSeriesByStatements) {
    addSeries("F" + std::to_string(work.seriesStore.seriesCount), {1.0});
  }
  EXPECT_FALSE(runText("CWH"));
  EXPECT_EQ(lastMessage(), "Borre algunas series. Pto 1634");
  EXPECT_EQ(work.seriesStore.seriesCount, kMaxSeriesByStatements);
}

TEST_F(ModelTest, WhitePastSeventeenRegressorsIsRefused) {
  // Five regressors with cross products: 1 + 5 + 5 + 10 = 21 columns, none equal to another.
  for (int k = 2; k <= 4; ++k) {
    std::vector<double> values;
    for (int t = 0; t < 20; ++t) values.push_back(std::sin(k * (t + 1.0)) + 0.01 * t * k);
    addSeries("V" + std::to_string(k), values);
  }
  ASSERT_TRUE(runText("MC Y 1 X Z V2 V3 V4")) << lastMessage();
  const std::vector<std::string> before = seriesNames();
  platform.messages.clear();
  EXPECT_FALSE(runText("CWH PC"));
  // One refusal, one box that names the test's auxiliary regression, its size and the limit:
  // neither the inversion's nor the core's follow-up.
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"Contraste de White: la regresión auxiliar tendría 21 "
                                     "regresores; el máximo es 17"});
  EXPECT_EQ(seriesNames(), before);
  EXPECT_FALSE(hasScalar("_TM11"));
  EXPECT_EQ(work.settings.estimationSampleLast, 19);
}

TEST_F(ModelTest, WhiteOnResidualsThatAreAllZeroIsUndefined) {
  // With every residual 0 the squared residuals have no variation: the auxiliary R² is
  // 1 - 0/0, and n R² = n would reject homoscedasticity on residuals identically 0.
  addSeries("K", std::vector<double>(20, 5.0));
  for (const char* regression : {"MC K 1 X", "MC Y 1 X Y", "MC X 1 X"}) {
    SCOPED_TRACE(regression);
    ASSERT_TRUE(runText(regression)) << lastMessage();
    const int residuals = findSeries(work, "_RES");
    ASSERT_GE(residuals, 0);
    for (int t = 0; t < 20; ++t) ASSERT_EQ(work.seriesStore.values[t][residuals], 0.0) << t;
    ASSERT_TRUE(runText("CWH")) << lastMessage();
    EXPECT_EQ(lastReport().code, 12);
    EXPECT_TRUE(reportedScalar("_TM12"));
    EXPECT_FALSE(reportedScalar("_TM11"));
    EXPECT_FALSE(reportedScalar("_TM13"));
  }
}

TEST_F(ModelTest, WhiteNeverTakesAUsersSeries) {
  ASSERT_TRUE(runText("MC Y 1 X Z"));
  addSeries("_TMP1", {42.0});
  EXPECT_FALSE(runText("CWH"));
  EXPECT_EQ(lastMessage(), "Nombre reservado en uso: _TMP1");
  EXPECT_EQ(seriesValue("_TMP1", 0), 42.0);
  EXPECT_LT(findSeries(work, "_RESCUAD"), 0);
}

// --- Wallis -------------------------------------------------------------------------------------

TEST_F(ModelTest, WallisMatchesItsDefinitionAfterARegression) {
  // sum((e[5:n]-e[1:(n-4)])^2)/sum(e^2): the denominator runs over the whole sample.
  ASSERT_TRUE(runText("MC Y 1 X Z\nCWA"));
  EXPECT_EQ(lastReport().code, 101);
  EXPECT_NEAR(reported("_DWWA"), 1.22297337632331, 1e-12);
  EXPECT_FALSE(hasScalar("_DWWA"));
}

TEST_F(ModelTest, WallisOnResidualsGivenDirectly) {
  // d4 = sum_{t=F+4..L} (e_t - e_(t-4))^2 / sum_{t=F..L} e_t^2; none without a denominator
  // or without a difference four apart.
  const struct {
    const char* name;
    std::vector<double> residuals;
    bool defined;
    double d4;
  } cases[] = {
      {"alternating", {1, -1, 1, -1, 1, -1, 1, -1}, true, 0.0},
      {"step", {1, 1, 1, 1, -1, -1, -1, -1}, true, 16.0 / 8.0},
      {"four observations", {1, 2, 3, 4}, false, 0.0},
      {"five observations", {1, 2, 3, 4, 5}, true, 16.0 / 55.0},
      // The first four residuals now count in the denominator: 9 + 4 + 25 + 1.
      {"zero after the fourth", {3, -2, 5, 1, 0, 0, 0}, true, (9.0 + 4.0 + 25.0) / 39.0},
      {"all zero", {0, 0, 0, 0, 0, 0}, false, 0.0},
  };
  // The test reads the residuals of a regression in force; they are then replaced.
  ASSERT_TRUE(runText("MC Y 1 X Z"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    capture.reports.clear();
    if (findSeries(work, "_RES") < 0) addSeries("_RES", {});
    const int column = findSeries(work, "_RES");
    for (int t = 0; t < kMaxObservations; ++t) work.seriesStore.presence[t][column] = 0;
    for (std::size_t i = 0; i < c.residuals.size(); ++i) {
      work.seriesStore.values[10 + i][column] = c.residuals[i];
      work.seriesStore.presence[10 + i][column] = 1;
    }
    work.settings.estimationSampleFirst = 10;
    work.settings.estimationSampleLast = 10 + static_cast<int>(c.residuals.size()) - 1;
    ASSERT_TRUE(runText("CWA"));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(reportedScalar("_DWWA"), c.defined);
    if (c.defined) {
      EXPECT_DOUBLE_EQ(reported("_DWWA"), c.d4);
    }
    EXPECT_FALSE(hasScalar("_DWWA"));
  }
}

TEST_F(ModelTest, WallisRefusals) {
  EXPECT_FALSE(runText("CWA"));
  EXPECT_EQ(platform.messages.back().text, "Realize previamente una regresión");
  EXPECT_EQ(platform.messages.back().caption, "Aviso");

  ASSERT_TRUE(runText("MC Y 1 X Z"));
  addScalar("_DWWA", 7.0);
  EXPECT_FALSE(runText("CWA"));
  EXPECT_EQ(lastMessage(), "Nombre reservado en uso: _DWWA");
  EXPECT_EQ(scalar("_DWWA"), 7.0);

  removeScalarNamed(work, "_DWWA");
  while (work.scalarCount < kMaxScalars) addScalar("S" + std::to_string(work.scalarCount), 1.0);
  EXPECT_FALSE(runText("CWA"));
  EXPECT_EQ(platform.messages.back().text, "Borre algunos escalares");
  EXPECT_EQ(platform.messages.back().caption, "Aviso");

  setMissing("_RES", 3);
  platform.messages.clear();
  EXPECT_FALSE(runText("CWA"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Existen valores missing: [_RES] en 4"});
}

// --- Durbin h -----------------------------------------------------------------------------------

TEST_F(ModelTest, DurbinHAfterARegressionOnTheLaggedDependent) {
  // yy <- y[2:n]; yl <- y[1:(n-1)]; xx <- x[2:n]; mh <- lm(yy ~ yl + xx); eh <- resid(mh)
  // dw <- sum(diff(eh)^2)/sum(eh^2); v <- vcov(mh)[2,2]; nh <- n-1
  // h <- (1-dw/2)*sqrt(nh/(1-nh*v)); 2*(1-pnorm(abs(h)))
  ASSERT_TRUE(runText("MC Y 1 Y(-1) X\nCDU")) << lastMessage();
  EXPECT_EQ(lastReport().code, 105);
  EXPECT_NEAR(reported("_TMDU"), 1.54678045353384, 1e-10);
  EXPECT_NEAR(reported("_TMDN"), 0.121916195107425, 1e-10);
  EXPECT_FALSE(hasScalar("_TMDU"));
  EXPECT_FALSE(hasScalar("_TMDN"));
  EXPECT_NEAR(scalar("_DW"), 1.66929006824283, 1e-10);
}

TEST_F(ModelTest, DurbinHFromTheStoredResults) {
  // h = (1 - DW/2) sqrt(n / (1 - n V)); with DW 1.6, n 50, V 0.01: h = 0.2 * 10 = 2,
  // 2*(1-pnorm(2)) = 0.0455002638963584 (R).
  const struct {
    const char* name;
    double dw, variance;
    bool defined;
    double h, probability;
    std::string message;
  } cases[] = {
      {"textbook", 1.6, 0.01, true, 2.0, 0.0455002638963584, ""},
      {"negative root", 1.6, 0.03, false, 0, 0, "El resultado es un número imaginario"},
      {"1 - nV = 0", 1.6, 0.02, false, 0, 0, ""},
  };
  // The test reads the results of a regression in force; they are then replaced.
  ASSERT_TRUE(runText("MC Y 1 X Z"));
  removeScalarNamed(work, "_DW");
  addScalar("_DW", 0.0);
  const std::vector<std::string> scalarsBefore = scalarNames();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.messages.clear();
    capture.reports.clear();
    removeScalarNamed(work, "_DW");
    addScalar("_DW", c.dw);
    double* cov = prepareResultMatrix(work, kNoWindow, "_COV", 2, 2);
    ASSERT_NE(cov, nullptr);
    cov[0] = 1.0, cov[1] = 0.0, cov[2] = 0.0, cov[3] = c.variance;
    work.lastRegression.laggedRegressorIndex = 1;
    work.settings.estimationSampleFirst = 0;
    work.settings.estimationSampleLast = 49;
    ASSERT_TRUE(runStatements(work, kNoWindow, 1, "CDU  ", 0, 19) == 0 &&
                work.statementState.statementRunFailed == 0);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(reportedScalar("_TMDU"), c.defined);
    EXPECT_EQ(reportedScalar("_TMDN"), c.defined);
    if (c.defined) {
      EXPECT_NEAR(reported("_TMDU"), c.h, 1e-12);
      EXPECT_NEAR(reported("_TMDN"), c.probability, 1e-12);
    }
    EXPECT_EQ(platform.messages.empty() ? "" : platform.messages.back().text, c.message);
    EXPECT_EQ(scalarNames(), scalarsBefore);
  }
}

TEST_F(ModelTest, DurbinHRefusals) {
  EXPECT_FALSE(runText("CDU"));
  EXPECT_EQ(platform.messages.back().text, "Realize previamente una regresión");
  EXPECT_EQ(platform.messages.back().caption, "Aviso");

  ASSERT_TRUE(runText("MC Y 1 X Z"));
  EXPECT_FALSE(runText("CDU anything"));
  EXPECT_EQ(lastMessage(), "No existen retardos en la regresión");
  // A lag of another series is no lag of the dependent.
  ASSERT_TRUE(runText("MC Y 1 X(-1)"));
  EXPECT_FALSE(runText("CDU"));
  EXPECT_EQ(lastMessage(), "No existen retardos en la regresión");

  ASSERT_TRUE(runText("MC Y 1 Y(-1) X"));
  removeScalarNamed(work, "_DW");
  EXPECT_FALSE(runText("CDU"));
  EXPECT_EQ(lastMessage(), "No se encuentra el estadístico Durbin-Watson");
  EXPECT_TRUE(capture.reports.back().code == 8);
  // After a regression, a covariance taken away is named as missing.
  ASSERT_TRUE(runText("MC Y 1 Y(-1) X"));
  removeMatrixNamed(work, "_COV");
  EXPECT_FALSE(runText("CDU"));
  EXPECT_EQ(lastMessage(), "No se encuentra la matriz de covarianza");
}

// --- Ranks --------------------------------------------------------------------------------------

TEST(RankValues, TiesTakeTheLowestPositionAndSignsFollowTheExchangeSort) {
  EXPECT_EQ(rankValues({5, 3, 3, 9}, false), (std::vector<double>{3, 1, 1, 4}));
  // Sorted by size: 0.2, -0.5, 0.5 (one exchange, of the first and the last).
  EXPECT_EQ(rankValues({0.5, -0.5, 0.2}, true), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(rankValues({-1, 1, -1}, true), (std::vector<double>{1, 2, 1}));
}

// The ranks against the definition written out: the exchange sort step by step, then the
// first position holding each value. Values drawn from a few levels, signs and zeros of both
// signs, so that ties by value and by size are common.
TEST(RankValues, EqualTheExchangeSortAndAScanFromTheStart) {
  const auto byDefinition = [](const std::vector<double>& values, bool absolute) {
    const auto key = [absolute](double v) { return absolute ? std::fabs(v) : v; };
    std::vector<double> sorted = values;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
      for (std::size_t j = i + 1; j < sorted.size(); ++j)
        if (key(sorted[j]) < key(sorted[i])) std::swap(sorted[i], sorted[j]);
    std::vector<double> ranks(values.size(), 0.0);
    for (std::size_t i = 0; i < values.size(); ++i)
      for (std::size_t j = 0; j < sorted.size(); ++j)
        if (sorted[j] == values[i]) {
          ranks[i] = static_cast<double>(j + 1);
          break;
        }
    return ranks;
  };
  std::uint32_t seed = 12345;
  const auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const double levels[] = {0.0, -0.0, 1.5, -1.5, 2.25, -2.25, 3.0, 1e-300, -7.0};
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = next() % 40;
    std::vector<double> values(n);
    for (double& v : values) {
      v = next() % 3 == 0 ? (static_cast<double>(next() % 1000) - 500.0) / 7.0
                          : levels[next() % std::size(levels)];
    }
    for (const bool absolute : {false, true}) {
      ASSERT_EQ(rankValues(values, absolute), byDefinition(values, absolute))
          << "round " << round << (absolute ? " by size" : "");
    }
  }
  const double nan = std::nan("");
  EXPECT_EQ(rankValues({2.0, nan, -1.0}, true), byDefinition({2.0, nan, -1.0}, true));
}

TEST(RankCorrelation, UndefinedWhereTheFormulaBreaks) {
  const struct {
    const char* name;
    std::vector<double> ordering, residuals;
    bool correlationDefined, tDefined;
  } cases[] = {
      {"perfect", {1, 2, 3, 4, 5}, {0.1, -0.2, 0.3, -0.4, 0.5}, true, false},
      {"two observations", {1, 2}, {0.5, -0.1}, true, false},
      {"constant ordering", {4, 4, 4, 4}, {1, 2, 3, 4}, false, false},
      {"ordinary", {1, 2, 3, 4, 5}, {0.3, -0.1, 0.5, 0.2, -0.4}, true, true},
      // Sizes all tied: the ranks 1, 2, 1, 2 or 1, 1, 2, 2 come from the signs and the sort.
      {"every size tied", {1, 2, 3, 4}, {-1, 1, -1, 1}, false, false},
      {"every size tied, signs grouped", {1, 2, 3, 4}, {-1, -1, 1, 1}, false, false},
      {"all but one size tied", {1, 2, 3, 4}, {-1, 1, -1, 2}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RankCorrelation r = computeRankCorrelation(c.ordering, c.residuals);
    EXPECT_EQ(r.correlationDefined, c.correlationDefined);
    EXPECT_EQ(r.tDefined, c.tDefined);
    EXPECT_EQ(r.freedom, c.ordering.size() - 2.0);
  }
}

TEST_F(ModelTest, RankTestMatchesSpearmanWithLowestTiedRanks) {
  // rk <- function(v) rank(v, ties.method="min"); r <- cor(rk(o), rk(abs(e)))
  // t <- r*sqrt(n-2)/sqrt(1-r^2); 2*pt(-abs(t), n-2)     with o = x, then o = z
  const struct {
    const char* statement;
    double t, probability;
  } cases[] = {{"CRA X", 3.04799259820403, 0.00692269088157829},
               {"CRA Z*1", -0.287062557976232, 0.777342825431001}};
  ASSERT_TRUE(runText("MC Y 1 X Z"));
  const std::vector<double> beta = matrix("_BETA");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(runText(c.statement)) << lastMessage();
    EXPECT_EQ(lastReport().code, 104);
    EXPECT_NEAR(reported("_TMP10"), c.t, 1e-10);
    EXPECT_DOUBLE_EQ(reported("_TMP11"), 18.0);
    EXPECT_NEAR(reported("_TMP12"), c.probability, 1e-10);
    EXPECT_EQ(std::string(work.lastRegression.auxiliaryVariableText), c.statement + 4);
    expectRegressionIntact(beta);
    EXPECT_EQ(scalarNames().size(), 7u);  // the kept results of MC only
  }
}

TEST_F(ModelTest, RankTestOnResidualsOfOneSizeIsUndefined) {
  // Y on a constant and a dummy: every residual is -1 or 1. The ordering (the observation's
  // number, then its reverse) would give t 0.5477 or t 0 from the signs alone.
  addSeries("Y8", {1, 3, 1, 3, 5, 7, 5, 7});
  addSeries("D8", {0, 0, 0, 0, 1, 1, 1, 1});
  addSeries("R8", {8, 7, 6, 5, 4, 3, 2, 1});
  for (const char* statement : {"CRA X", "CRA R8"}) {
    SCOPED_TRACE(statement);
    runStatements(work, kNoWindow, 0, std::string("MC Y8 1 D8\n") + statement, 0, 7);
    ASSERT_EQ(work.statementState.statementRunFailed, 0) << lastMessage();
    EXPECT_EQ(lastReport().code, 104);
    for (const char* undefined : {"_TMP9", "_TMP10", "_TMP12"}) {
      EXPECT_FALSE(reportedScalar(undefined)) << undefined;
    }
    EXPECT_DOUBLE_EQ(reported("_TMP11"), 6.0);
  }
}

TEST_F(ModelTest, RankTestRefusals) {
  EXPECT_FALSE(runText("CRA X"));
  EXPECT_EQ(lastMessage(), "Realize primero una regresión. P11");
  EXPECT_EQ(seriesNames(), (std::vector<std::string>{"Y", "X", "Z"}));

  ASSERT_TRUE(runText("MC Y 1 X Z"));
  const std::vector<double> beta = matrix("_BETA");
  EXPECT_FALSE(runText("CRA"));
  EXPECT_EQ(lastMessage(), "Problemas en los cálculos");
  EXPECT_FALSE(runText("CRA X+" + std::string(130, '1')));
  EXPECT_EQ(lastMessage(), "Texto demasiado largo");
  platform.messages.clear();
  EXPECT_FALSE(runText("CRA Q"));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages.back().text, "Serie no válida: [Q][CRA Q]");
  EXPECT_EQ(platform.messages.back().caption, "Aviso");
  std::vector<double> gappy = sequence(20);
  addSeries("G", gappy);
  setMissing("G", 7);
  platform.messages.clear();
  EXPECT_FALSE(runText("CRA G"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Existen valores missing: [G] en 8"});
  EXPECT_EQ(seriesNames(), (std::vector<std::string>{"Y", "X", "Z", "_RES", "G"}));
  EXPECT_EQ(matrix("_BETA"), beta);
}

// --- Goldfeld-Quandt ----------------------------------------------------------------------------

TEST_F(ModelTest, GoldfeldQuandtMatchesTheSubSampleRegressions) {
  // sd <- sum(resid(lm(y[1:8] ~ x[1:8] + z[1:8]))^2)
  // sn <- sum(resid(lm(y[13:20] ~ x[13:20] + z[13:20]))^2)
  // f <- (sn/5)/(sd/5); pf(f, 5, 5, lower.tail=FALSE); swapped: pf(1/f, 5, 5, lower.tail=FALSE)
  const double small = 16.7678455818023;  // the 8 smallest values of X
  const double large = 122.995672499347;  // the 8 largest
  const struct {
    const char* statement;
    double denominatorSum, numeratorSum, probability;
    GoldfeldQuandtBounds bounds;
  } cases[] = {
      {"CGQ ( X ) 1 8 13 20", small, large, 0.0236848603211504, {0, 7, 12, 19}},
      {"CGQ ( X ) RA 5 8 13 99", small, large, 0.0236848603211504, {0, 7, 12, 19}},
      {"CGQ ( 0-X ) 1 8 13 20", large, small, 0.97631513967885, {0, 7, 12, 19}},
      {"CGQ ( X ) 13 20 1 8", large, small, 0.97631513967885, {12, 19, 0, 7}},
  };
  ASSERT_TRUE(runText("MC Y 1 X Z"));
  const std::vector<double> beta = matrix("_BETA");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(runText(c.statement)) << lastMessage();
    EXPECT_EQ(lastReport().code, 11);
    EXPECT_NEAR(reported("_SCRGD"), c.denominatorSum, 1e-9);
    EXPECT_NEAR(reported("_SCRGN"), c.numeratorSum, 1e-9);
    EXPECT_NEAR(reported("_ESTFG"), c.probability, 1e-10);
    const GoldfeldQuandtBounds& b = work.lastRegression.goldfeldQuandtBounds;
    EXPECT_EQ(b.denominatorFirst, c.bounds.denominatorFirst);
    EXPECT_EQ(b.denominatorLast, c.bounds.denominatorLast);
    EXPECT_EQ(b.numeratorFirst, c.bounds.numeratorFirst);
    EXPECT_EQ(b.numeratorLast, c.bounds.numeratorLast);
    EXPECT_EQ(work.lastRegression.showAuxiliaryOption, std::string(c.statement).find("RA") != std::string::npos);
    expectRegressionIntact(beta);
    EXPECT_EQ(scalarNames().size(), 7u);
  }
}

// What a typed sub-sample statement must leave as a Goldfeld-Quandt test's own runs leave it:
// the stores in their order, the estimation sample, the record of the last regression.
struct WorkShape {
  std::vector<std::string> series, scalars, matrices;
  int first = 0, last = 0, regressors = 0;
  GoldfeldQuandtBounds bounds{};
  bool operator==(const WorkShape& o) const {
    return series == o.series && scalars == o.scalars && matrices == o.matrices &&
           first == o.first && last == o.last && regressors == o.regressors &&
           bounds.denominatorFirst == o.bounds.denominatorFirst &&
           bounds.denominatorLast == o.bounds.denominatorLast &&
           bounds.numeratorFirst == o.bounds.numeratorFirst &&
           bounds.numeratorLast == o.bounds.numeratorLast;
  }
};

TEST_F(ModelTest, TypedSubSampleStatementsLeaveTheWorkAsTheTestLeavesIt) {
  const auto shape = [this] {
    WorkShape s;
    s.series = seriesNames();
    s.scalars = scalarNames();
    for (int i = 0; i < work.matrixTable.count; ++i)
      s.matrices.push_back(ReportCapture::trimmed(work.matrixTable.entries[i].name));
    s.first = work.settings.estimationSampleFirst;
    s.last = work.settings.estimationSampleLast;
    s.regressors = work.lastRegression.lastRegressorCount;
    s.bounds = work.lastRegression.goldfeldQuandtBounds;
    return s;
  };
  // A lagged regression narrows its sample to 1..19; a test before sets the bounds.
  ASSERT_TRUE(runText("MC Y 1 X(-1) Z\nCGQ ( X ) 1 8 13 20")) << lastMessage();
  const WorkShape before = shape();
  ASSERT_EQ(before.first, 1);
  const struct {
    const char* statements;
    bool runs;
    bool numeratorWaits;  // a typed MGN's results wait for an MGD
  } cases[] = {
      // A typed MGN's results wait for the MGD that follows, which removes both.
      {"MGN Y 1 X\nMGD Y 1 X(-1)", true, false},
      {"MGD Y 1 X(-1)", true, false},
      {"MGN Y 1 X(-1) Z\nMGD Y 1 X(-1) Z", true, false},
      // A failure after it finds nothing of it to move; the MGD then removes it.
      {"MGN Y 1 X\nMC Y 1 Q", false, true},
      {"MGD Y 1 X", true, false},
      {"MGN Y 1 X\nCWA\nMGD Y 1 X", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    EXPECT_EQ(runText(c.statements), c.runs) << lastMessage();
    if (c.numeratorWaits) {
      EXPECT_TRUE(hasScalar("_SCRGN"));
      EXPECT_GE(findSeries(work, "_RESGN"), 0);
      EXPECT_LT(findSeries(work, "_DIVGN"), 0);
      continue;
    }
    EXPECT_TRUE(shape() == before) << ::testing::PrintToString(seriesNames())
                                   << ::testing::PrintToString(scalarNames());
  }
  // The typed MGD estimated over the regression's sample, without narrowing it again.
  ASSERT_TRUE(runText("MGD Y 1 X(-1) Z")) << lastMessage();
  EXPECT_EQ(lastReport().code, 11);
  EXPECT_EQ(reported("_NOREGD"), 19 - 3);
  EXPECT_FALSE(reportedScalar("_ESTFG"));  // no numerator regression: no F
  // Nothing left narrows a later sample: the next regression runs over all 20 observations.
  ASSERT_TRUE(runText("MGN Y 1 X\nMC Y 1 X Z")) << lastMessage();
  EXPECT_EQ(scalar("_NORE"), 20 - 3);
}

TEST_F(ModelTest, GoldfeldQuandtTiesLeaveTheExchangeSortsOrder) {
  // Ordering values 2, 2, 1 end as 1, then the 2 of the second observation, then the first's.
  std::vector<double> ordering = sequence(20);
  ordering[0] = 2, ordering[1] = 2, ordering[2] = 1;
  addSeries("O", ordering);
  ASSERT_TRUE(runText("MC Y 1 X Z\nCGQ ( O ) 1 8 13 20")) << lastMessage();
  const std::vector<double>& sorted = lastReport().seriesValues.at("_TMP2");
  EXPECT_EQ(sorted[0], kY[2]);
  EXPECT_EQ(sorted[1], kY[1]);
  EXPECT_EQ(sorted[2], kY[0]);
  for (int t = 0; t < 20; ++t) EXPECT_EQ(seriesValue("Y", t), kY[t]);
}

TEST_F(ModelTest, GoldfeldQuandtWithoutAVarianceToCompare) {
  // Sub-samples of 3 observations with 3 regressors: no degrees of freedom, so no F.
  ASSERT_TRUE(runText("MC Y 1 X Z\nCGQ ( X ) 1 3 18 20")) << lastMessage();
  EXPECT_FALSE(reportedScalar("_ESTFG"));
}

TEST_F(ModelTest, GoldfeldQuandtRefusals) {
  const struct {
    const char* statement;
    std::string message;
  } cases[] = {
      {"CGQ X 1 8 13 20", "Indroduzca ponderación. Pto 1633"},
      {"CGQ ( Q ) 1 8 13 20", "Serie no válida: [Q][CGQ ( Q ) 1 8 13 20]. Pto 8511"},
      {"CGQ ( X ) 1 8 13 20 ;", "Caracter no válido. Pto 121"},
      {"CGQ ( X ) 1 15 11 20", "No coinciden máximos y mínimos: [14][9]. Pto 873"},
      {"CGQ ( X ) 13 20 1 25", "Mayor que la muestra: [25][20]. Pto 874"},
      {"CGQ ( X ) 13 20 1 15", "No coinciden máximos y mínimos. Pto 869"},
      {"CGQ ( X ) 1 1 13 20", "No coinciden máximos y mínimos. Pto 873"},
      {"CGQ ( X ) 1 8 20 20", "Mínimo numerador >= Máximo numerador,19 19. Pto 872"},
      {"CGQ ( X ) 1 2 13 20", "La muestra es muy pequeña. Pto 293"},
      {"CGQ (X+1111111111111111111111111111111111111111111111111111111111111111111111111111"
       "11111111111111111111111111111111111111111111111111111) 1 8 13 20",
       "Texto demasiado largo. Pto 8511"},
  };
  ASSERT_TRUE(runText("MC Y 1 X Z"));
  const std::vector<double> beta = matrix("_BETA");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_FALSE(runText(c.statement));
    EXPECT_EQ(lastMessage(), c.message);
    expectRegressionIntact(beta);
    EXPECT_EQ(scalarNames().size(), 7u);
  }
}

TEST_F(ModelTest, GoldfeldQuandtNeedsTheRegressionsSampleAndData) {
  EXPECT_FALSE(runText("CGQ ( X ) 1 8 13 20"));
  EXPECT_EQ(lastMessage(), "Realize una regresión. Pto 842");
  EXPECT_EQ(seriesNames(), (std::vector<std::string>{"Y", "X", "Z"}));

  ASSERT_TRUE(runText("MC Y 1 X Z"));
  work.settings.estimationSampleFirst = 1;
  EXPECT_FALSE(runText("CGQ ( X ) 1 8 13 20"));
  EXPECT_EQ(lastMessage(), "La muestra ha variado. Pto 866");
  // The statement gave the sample back: the test runs now.
  EXPECT_TRUE(runText("CGQ ( X ) 1 8 13 20")) << lastMessage();

  std::vector<double> gappy = sequence(20);
  addSeries("G", gappy);
  setMissing("G", 4);
  platform.messages.clear();
  EXPECT_FALSE(runText("CGQ ( G ) 1 8 13 20"));
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"Existen valores missing: [G] en 5. Pto 8511"});

  addSeries("_TMP2", {5.0});
  EXPECT_FALSE(runText("CGQ ( X ) 1 8 13 20"));
  EXPECT_EQ(lastMessage(), "Nombre reservado en uso: _TMP2");
  EXPECT_EQ(seriesValue("_TMP2", 0), 5.0);
  EXPECT_LT(findSeries(work, "_TMP1"), 0);
}

}  // namespace
}  // namespace tarsil
