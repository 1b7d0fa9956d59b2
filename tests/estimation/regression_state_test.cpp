// What the last regression leaves for tests, tables, graphs and forecasts: one complete
// regression, never pieces of a statement that failed, and never disturbed by a test's own
// estimations. Statements run through the statement runner, several runs on one work as
// the statement window runs them.
#include <cmath>

#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

constexpr int kObservations = 40;

// The kept results and the record of the last regression, as later statements read them.
struct RegressionState {
  std::map<std::string, std::vector<double>> matrices;
  std::map<std::string, double> scalars;
  std::map<std::string, std::vector<double>> series;  // NaN where missing
  int matrixCount = 0;
  int scalarCount = 0;
  int seriesCount = 0;
  int methodCode = 0;
  int weighted = 0;
  int covarianceKind = 0;
  int regressionExists = 0;
  int regressorCount = 0;
  int sampleFirst = 0;
  int sampleLast = 0;
  int laggedIndex = 0;
  int estimationFirst = 0;  // the sample the tests use
  int estimationLast = 0;
  std::string dependent;
  std::vector<std::string> regressors;

  bool operator==(const RegressionState&) const = default;
};

void PrintTo(const RegressionState& s, std::ostream* os) {
  *os << "method " << s.methodCode << ", dependent " << s.dependent << ", k "
      << s.regressorCount << ", " << s.matrixCount << " matrices, " << s.scalarCount
      << " scalars, " << s.seriesCount << " series";
}

class RegressionStateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    work.seriesStore.observationCount = kObservations;
    std::vector<double> y, x, z, w, v;
    for (int t = 0; t < kObservations; ++t) {
      const double noise = std::sin(1.7 * t) + 0.5 * std::cos(0.9 * t * t);
      x.push_back(1 + t + 0.3 * std::sin(0.5 * t));
      z.push_back(5 + 4 * std::cos(1.3 * t));
      w.push_back(1 + t % 3);
      y.push_back(2 + 0.5 * x.back() + 0.3 * z.back() + noise * x.back() / 10);
      v.push_back(3 - 0.2 * x.back() + std::sin(2.1 * t));
    }
    addSeries("Y", y);
    addSeries("X", x);
    addSeries("Z", z);
    addSeries("W", w);
    addSeries("V", v);
  }

  // One press of "Procesar": the text runs over the whole sample. True when it completed.
  bool runText(const std::string& text) {
    platform.messages.clear();
    runStatements(work, kNoWindow, 0, text, 0, kObservations - 1);
    return work.statementState.statementRunFailed == 0;
  }

  std::string messages() const { return ::testing::PrintToString(messageTexts()); }

  RegressionState state() const {
    RegressionState s;
    for (const char* name : {"_BETA", "_COV"}) {
      if (findMatrix(work, name) >= 0) s.matrices[name] = matrix(name);
    }
    for (const char* name : {"_NREG", "_SCR", "_DTR", "_DW", "_NORE", "_FORLA", "_ESTF"}) {
      if (hasScalar(name)) s.scalars[name] = scalar(name);
    }
    for (const char* name : {"_RES", "_RESN", "_VORD"}) {
      const int column = findSeries(work, name);
      if (column < 0) continue;
      std::vector<double>& values = s.series[name];
      for (int t = 0; t < kObservations; ++t) {
        values.push_back(work.seriesStore.presence[t][column] ? work.seriesStore.values[t][column]
                                                              : std::nan(""));
      }
    }
    s.matrixCount = work.matrixTable.count;
    s.scalarCount = work.scalarCount;
    s.seriesCount = work.seriesStore.seriesCount;
    const LastRegression& last = work.lastRegression;
    s.methodCode = last.lastMethodCode;
    s.weighted = last.weightedRegression;
    s.covarianceKind = last.covarianceKind;
    s.regressionExists = last.regressionExists;
    s.regressorCount = last.lastRegressorCount;
    s.sampleFirst = last.lastSampleFirst;
    s.sampleLast = last.lastSampleLast;
    s.laggedIndex = last.laggedRegressorIndex;
    s.estimationFirst = work.settings.estimationSampleFirst;
    s.estimationLast = work.settings.estimationSampleLast;
    s.dependent = last.lastDependentName;
    for (int j = 0; j < last.lastRegressorCount; ++j) {
      s.regressors.push_back(last.lastRegressorNames[j]);
    }
    return s;
  }

  // The scalars the last report read, by name; NaN when the report found none.
  double reported(const std::string& name) const {
    if (capture.reports.empty()) return std::nan("");
    const auto& scalars = capture.reports.back().scalars;
    const auto it = scalars.find(name);
    return it == scalars.end() ? std::nan("") : it->second;
  }
};

// Series compare with NaN where missing: NaN == NaN here.
bool sameState(const RegressionState& a, const RegressionState& b) {
  auto same = [](const std::vector<double>& u, const std::vector<double>& v) {
    if (u.size() != v.size()) return false;
    for (std::size_t i = 0; i < u.size(); ++i) {
      if (!(u[i] == v[i] || (std::isnan(u[i]) && std::isnan(v[i])))) return false;
    }
    return true;
  };
  RegressionState x = a, y = b;
  if (x.series.size() != y.series.size()) return false;
  for (const auto& [name, values] : x.series) {
    if (y.series.count(name) == 0 || !same(values, y.series.at(name))) return false;
  }
  x.series.clear();
  y.series.clear();
  return x == y;
}

// A test's own estimations (the sub-samples of Goldfeld-Quandt, the restricted model, the
// auxiliary regression of White) leave the weighted regression's unweighted residuals alone,
// so a later test gives what it gives without them.
TEST_F(RegressionStateTest, TestsLeaveTheWeightedRegressionAsItWas) {
  ASSERT_TRUE(runText("VSR NO\nMCP (W) Y 1 X Z")) << messages();
  EXPECT_EQ(capture.residualSeriesCalls, 1);
  // The report's routine that writes the unweighted residuals is not linked here.
  std::vector<double> unweighted(kObservations);
  for (int t = 0; t < kObservations; ++t) unweighted[t] = seriesValue("_RES", t) / seriesValue("W", t);
  addSeries("_RESN", unweighted);
  const RegressionState before = state();
  for (const char* test : {"CGQ ( X ) 1 10 21 40", "CR Y 1 X", "CWH", "CWH PC RA",
                           "REPITE I DESDE 1 HASTA 2\nCGQ ( Z ) 1 15 26 40\nFINREPITE"}) {
    SCOPED_TRACE(test);
    EXPECT_TRUE(runText(test)) << messages();
    EXPECT_EQ(capture.residualSeriesCalls, 1) << "the unweighted residuals were recomputed";
    EXPECT_TRUE(sameState(state(), before));
  }
}

// Every estimation statement and test that fails leaves the work as it found it: the last
// regression that succeeded, whole, with its record.
TEST_F(RegressionStateTest, AFailedStatementLeavesTheLastRegressionWhole) {
  struct Case {
    const char* regression;
    const char* failing;
    const char* message;  // the last message the failure shows
  };
  const Case cases[] = {
      // A perfect fit under (CH): the coefficients and residuals exist, the Wald F does not.
      {"MC Y 1 X Z", "MC (CH) X 1 X", "Matriz singular. Pto 402"},
      {"MC Y 1 X Z", "MC (CA 2) Y 1 X X",
       "Matriz singular: [X] es combinación lineal de los regresores anteriores. Pto 402"},
      {"MC Y 1 X Z", "MCP (W) Y 1 X Q", "Serie no válida: [Q][MCP (W) Y 1 X Q]. Pto 664"},
      {"MC Y 1 X Z", "MCP (W) Y 1 X X",
       "Matriz singular: [X] es combinación lineal de los regresores anteriores. Pto 402"},
      {"MCP (W) Y 1 X Z", "MC (CH) Y 1 Z Z",
       "Matriz singular: [Z] es combinación lineal de los regresores anteriores. Pto 402"},
      {"MCP (W) Y 1 X Z", "MCP (V) Y 1 X X",
       "Matriz singular: [X] es combinación lineal de los regresores anteriores. Pto 402"},
      {"MC (CH) Y 1 X(-1) Z", "MC (CA 1) Y 1 Y", "Matriz singular. Pto 402"},
      {"MCP (W) Y 1 X Z(1)", "MC Y 1 X(-2) X(-2)",
       "Matriz singular: [X(-2)] es combinación lineal de los regresores anteriores. Pto 402"},
      {"MC Y 1 X(-1) Z", "CR Y 1 X(-1) Q", "Serie no válida: [Q][CR Y 1 X(-1) Q]. Pto 664"},
      {"MC Y 1 X Z", "CR Y 1 Q", "Serie no válida: [Q][CR Y 1 Q]. Pto 664"},
      {"MC Y 1 X Z", "CWH XX", "Secuencia no válida: [XX]. Pto 1635"},
      {"MC Y 1 X Z", "CGQ ( X ) 1 10 41 40",
       "Mínimo numerador >= Máximo numerador,40 39. Pto 872"},
      {"MC Y 1 X Z", "CRA", "Problemas en los cálculos"},
      {"MC Y 1 X Z", "CDU", "No existen retardos en la regresión"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.regression) + " then " + c.failing);
    ASSERT_TRUE(runText(std::string("VSR NO\n") + c.regression)) << messages();
    const RegressionState before = state();
    EXPECT_FALSE(runText(c.failing));
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_EQ(platform.messages.back().text, c.message);
    EXPECT_TRUE(sameState(state(), before)) << ::testing::PrintToString(state()) << " vs "
                                            << ::testing::PrintToString(before);
  }
}

// A later test then reads the regression that succeeded: the same statistics as if the
// failed statement had never run.
TEST_F(RegressionStateTest, TestsAfterAFailureReadTheLastRegression) {
  ASSERT_TRUE(runText("VSR NO\nMC Y 1 X Z\nCWH PC")) << messages();
  const double chiSquare = reported("_TM11");
  const double freedom = reported("_TM12");
  ASSERT_FALSE(std::isnan(chiSquare));
  ASSERT_TRUE(runText("CWA")) << messages();
  const double wallis = reported("_DWWA");
  ASSERT_FALSE(runText("MC (CH) X 1 X"));
  ASSERT_TRUE(runText("CWH PC")) << messages();
  EXPECT_EQ(reported("_TM11"), chiSquare);
  EXPECT_EQ(reported("_TM12"), freedom);
  ASSERT_TRUE(runText("CWA")) << messages();
  EXPECT_EQ(reported("_DWWA"), wallis);
}

// A full scalar table or series store stops an estimation part-way; what it had stored goes.
TEST_F(RegressionStateTest, AFullStoreStopsAnEstimationWithoutLeftovers) {
  ASSERT_TRUE(runText("VSR NO\nMC Y 1 X Z")) << messages();
  // Room for a few of the MC's results only.
  while (work.scalarCount < kMaxScalars - 3) addScalar("S" + std::to_string(work.scalarCount), 1);
  const RegressionState before = state();
  EXPECT_FALSE(runText("MC Y 1 X"));
  EXPECT_EQ(platform.messages.front().text, "Borre algunos escalares");
  EXPECT_TRUE(sameState(state(), before));
}

// With no regression before it, a failed one leaves none: the tests then refuse as they do
// before any regression, instead of testing its leftovers.
TEST_F(RegressionStateTest, AFailedFirstRegressionLeavesNone) {
  std::vector<double> values(kObservations, 1.0);
  while (work.seriesStore.seriesCount < kMaxSeriesByStatements) {
    addSeries("F" + std::to_string(work.seriesStore.seriesCount), values);
  }
  EXPECT_FALSE(runText("VSR NO\nMC Y 1 X Z"));
  EXPECT_EQ(platform.messages.back().text, "Borre algunas series. Pto 8622");
  EXPECT_LT(findMatrix(work, "_BETA"), 0);
  EXPECT_LT(findMatrix(work, "_COV"), 0);
  for (const char* name : {"_SCR", "_DTR", "_NREG", "_NORE", "_FORLA", "_ESTF", "_DW"}) {
    EXPECT_FALSE(hasScalar(name)) << name;
  }
  EXPECT_EQ(work.lastRegression.lastRegressorCount, 0);
  EXPECT_EQ(work.lastRegression.regressionExists, 0);
  const struct {
    const char* statement;
    const char* message;
  } refusals[] = {
      {"CR Y 1 X", "Calcule mínimo cuadrado. Pto 263"},
      {"CWA", "Realize previamente una regresión"},
      {"CDU", "Realize previamente una regresión"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.statement);
    EXPECT_FALSE(runText(r.statement));
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_EQ(platform.messages.back().text, r.message);
  }
  EXPECT_TRUE(capture.reports.empty());
}

// Before any regression the tests name what is missing, not the size of a sample that no
// regression has set.
TEST_F(RegressionStateTest, TestsBeforeAnyRegressionAskForOne) {
  const struct {
    const char* statement;
    const char* message;
  } cases[] = {
      {"CR Y 1", "Calcule mínimo cuadrado. Pto 263"},
      {"MGN Y 1 X", "Calcule mínimo cuadrado. Pto 263"},
      {"MGD Y 1 X", "Calcule mínimo cuadrado. Pto 263"},
      {"CWH", "Calcule mínimo cuadrado. Pto 263"},
      {"CWH PC", "Calcule mínimo cuadrado. Pto 263"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_FALSE(runText(c.statement));
    ASSERT_EQ(platform.messages.size(), 1u) << messages();
    EXPECT_EQ(platform.messages.back().text, c.message);
  }
}

// Refusals name their own cause: a missing weight or ordering variable, an expression that
// gives nothing, a position too large for any work, too many regressors however many.
TEST_F(RegressionStateTest, RefusalsNameTheirCause) {
  ASSERT_TRUE(runText("VSR NO\nMC Y 1 X Z")) << messages();
  const RegressionState before = state();
  const auto terms = [](int count) {
    std::string text = "MC Y 1";
    for (int i = 1; i < count; ++i) text += i % 2 == 1 ? " X" : " Z";
    return text;
  };
  // One refusal, one message.
  const std::vector<std::string> tooMany = {"Demasiados regresores"};
  const struct {
    std::string statement;
    std::vector<std::string> messages;
  } cases[] = {
      {"MCP () Y 1 X", {"Indroduzca ponderación. Pto 1633"}},
      {"MCP (   ) Y 1 X", {"Indroduzca ponderación. Pto 1633"}},
      {"MCP (Ñ) Y 1 X", {"Ñ. Pto 8511"}},
      {"CGQ ( )", {"Indroduzca ponderación. Pto 1633"}},
      {"CGQ ( ) 1 10 21 40", {"Indroduzca ponderación. Pto 1633"}},
      {"CGQ (Ñ) 1 10 21 40", {"Ñ. Pto 8511"}},
      {"CRA Ñ", {"Problemas en los cálculos"}},
      {"CGQ ( X ) 1 10 21 4294967306", {"Mayor que la muestra: [4294967306][40]. Pto 874"}},
      {"CGQ ( X ) 4294967306 10 21 40", {"Mayor que la muestra: [4294967306][40]. Pto 874"}},
      {"CGQ ( X ) 1 999999999999 21 40", {"Mayor que la muestra: [999999999999][40]. Pto 874"}},
      {"CGQ ( X ) 1 10 21 4041", {"Mayor que la muestra: [4041][40]. Pto 874"}},
      {terms(18), tooMany},
      {terms(61), tooMany},
      {terms(100), tooMany},
      {terms(101), tooMany},
      {terms(150), tooMany},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement.substr(0, 40));
    EXPECT_FALSE(runText(c.statement));
    EXPECT_EQ(messageTexts(), c.messages);
    EXPECT_TRUE(sameState(state(), before));
  }
  // Leading zeros do not make a position too large.
  EXPECT_TRUE(runText("CGQ ( X ) 1 10 21 000000000040")) << messages();
  EXPECT_EQ(capture.reports.back().code, 11);
}

// A restricted model restricts the last regression: its dependent variable, fewer regressors.
// Anything else is refused before it is estimated; no negative F reaches the report.
TEST_F(RegressionStateTest, ARestrictedModelMustRestrictTheLastRegression) {
  ASSERT_TRUE(runText("VSR NO\nMC Y 1 X Z")) << messages();
  const struct {
    const char* statement;
    const char* message;
  } refused[] = {
      {"CR W 1 X", "La variable dependiente no es la de la última regresión: [W]. Pto 264"},
      {"CR V 1", "La variable dependiente no es la de la última regresión: [V]. Pto 264"},
      {"CR Y 1 X Z", "El modelo restringido debe tener menos regresores que la última "
                     "regresión. Pto 265"},
      {"CR Y 1 X Z W V", "El modelo restringido debe tener menos regresores que la última "
                         "regresión. Pto 265"},
  };
  const std::size_t reports = capture.reports.size();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.statement);
    EXPECT_FALSE(runText(c.statement));
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_EQ(platform.messages.back().text, c.message);
    EXPECT_EQ(capture.reports.size(), reports);
  }
  // Nested: F from the two sums of squares, as written out.
  ASSERT_TRUE(runText("CR y 1 x")) << messages();
  const double scr = scalar("_SCR");
  const double restricted = reported("_SCRR");
  EXPECT_NEAR(reported("_FORLAR"), ((restricted - scr) / 1) / (scr / (kObservations - 3)),
              1e-9 * reported("_FORLAR"));
  EXPECT_EQ(reported("_EST5"), 1);
  // Not nested, with a smaller sum of squares than the unrestricted model: no F at all.
  ASSERT_TRUE(runText("MC Y 1 Z V")) << messages();
  ASSERT_TRUE(runText("CR Y X")) << messages();
  if (reported("_SCRR") < scalar("_SCR")) {
    EXPECT_TRUE(std::isnan(reported("_FORLAR")));
    EXPECT_TRUE(std::isnan(reported("_ESTFR")));
  }
  EXPECT_FALSE(reported("_FORLAR") < 0);
}

// Durbin's h exists only where DW does: after a perfect fit both are undefined.
TEST_F(RegressionStateTest, DurbinHIsUndefinedWhereDurbinWatsonIs) {
  // Y = 1 + 2 X + 0.5 Y(-1) exactly.
  std::vector<double> y(kObservations);
  y[0] = 3;
  for (int t = 1; t < kObservations; ++t) {
    y[t] = 1 + 2 * seriesValue("X", t) + 0.5 * y[t - 1];
  }
  addSeries("P", y);
  ASSERT_TRUE(runText("VSR NO\nMC P 1 X P(-1)")) << messages();
  ASSERT_EQ(scalar("_SCR"), 0.0) << "a perfect fit";
  ASSERT_TRUE(runText("CDU")) << messages();
  EXPECT_EQ(capture.reports.back().code, 105);
  EXPECT_TRUE(std::isnan(reported("_TMDU")));
  EXPECT_TRUE(std::isnan(reported("_TMDN")));
  // With residuals, h = rho sqrt(n / (1 - n V)).
  ASSERT_TRUE(runText("MC Y 1 Z Y(-1)")) << messages();
  const double rho = 1 - scalar("_DW") / 2;
  const double v = matrix("_COV")[2 * 3 + 2];
  const double n = kObservations - 1;
  ASSERT_TRUE(runText("CDU")) << messages();
  ASSERT_GT(1 - n * v, 0) << "h exists";
  EXPECT_NEAR(reported("_TMDU"), rho * std::sqrt(n / (1 - n * v)), 1e-12);
}

}  // namespace
}  // namespace tarsil
