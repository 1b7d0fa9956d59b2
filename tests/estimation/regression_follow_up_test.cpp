// What follows a regression, run as statements on the data of tests/fixtures/estimation/
// changed.csv (30 observations of Y, X and Z): the tests that read its series again on data
// changed since it ran, the series a weighted regression keeps, and sub-sample statements typed
// by the user. Reference values from R on the same file (commands in each comment):
//   d <- read.csv("changed.csv")
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "estimation/work_objects.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

constexpr const char* kDataChanged =
    "Los datos de la última regresión han cambiado. Repita la regresión";

class FollowUpTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    load();
  }
  // A work as it stood before any regression: the file's three series and nothing else.
  void reset() {
    while (work.matrixTable.count > 0) {
      removeMatrixNamed(work, ReportCapture::trimmed(work.matrixTable.entries[0].name));
    }
    work.scalarCount = 0;
    SeriesStore& store = work.seriesStore;
    for (int t = 0; t < kMaxObservations; ++t) {
      for (int j = 0; j < kMaxSeries; ++j) {
        store.values[t][j] = 0;
        store.presence[t][j] = 0;
      }
    }
    store.seriesCount = 0;
    forgetLastRegression(work);
    capture.reports.clear();
    load();
  }
  void load() {
    std::ifstream file(std::string(TARSIL_SOURCE_DIR) + "/tests/fixtures/estimation/changed.csv");
    ASSERT_TRUE(file) << "changed.csv";
    std::string line;
    std::getline(file, line);
    ASSERT_EQ(line.substr(0, 5), "Y,X,Z");
    std::vector<double> columns[3];
    while (std::getline(file, line)) {
      std::stringstream cells(line);
      std::string cell;
      for (auto& column : columns) {
        std::getline(cells, cell, ',');
        column.push_back(std::stod(cell));
      }
    }
    ASSERT_EQ(columns[0].size(), 30u);
    work.seriesStore.observationCount = 30;
    // Observations labelled 1 to 30, for terms that read one of them.
    for (int t = 0; t < 30; ++t) {
      std::snprintf(work.seriesStore.periodLabels[t], kPeriodLabelSize, "%d", t + 1);
    }
    addSeries("Y", columns[0]);
    addSeries("X", columns[1]);
    addSeries("Z", columns[2]);
  }
  bool runText(const std::string& text, int last = 29, int first = 0) {
    platform.messages.clear();
    runStatements(work, kNoWindow, 0, text, first, last);
    return work.statementState.statementRunFailed == 0;
  }
  std::string lastMessage() const {
    return platform.messages.empty() ? std::string() : platform.messages.back().text;
  }
  const ReportCapture::Report& lastReport() const { return capture.reports.back(); }
  double reported(const std::string& name) const {
    const auto found = lastReport().scalars.find(name);
    EXPECT_NE(found, lastReport().scalars.end()) << name;
    return found == lastReport().scalars.end() ? NAN : found->second;
  }
  // A write into the store by hand counts as a write, as every writer of the program's does.
  void setValue(const std::string& series, int t, double value) {
    const int column = findSeries(work, series);
    work.seriesStore.values[t][column] = value;
    noteSeriesWritten(work.seriesStore, column);
  }
  using EngineTest::setMissing;
  Workspace& workspace() { return work; }
};

// --- Tests on data changed since the regression ran ---------------------------------------------

TEST_F(FollowUpTest, TestsThatReadTheRegressionsSeriesAgainRefuseChangedData) {
  // Restricted-model F values where the test goes on:
  //   all rows:            f(lm(Y ~ X + Z, d), lm(Y ~ X, d), 27)                    8.6572771900
  //   rows 1..25:          the same on d[1:25, ], 22 degrees of freedom          4.1522215518
  //   lag, rows 2..30:     y <- d$Y[2:30]; xl <- d$X[1:29]; z <- d$Z[2:30]
  //                        f(lm(y ~ xl + z), lm(y ~ xl), 26)                     6.0483960943
  //   where f <- function(u, r, df) (sum(resid(r)^2) - sum(resid(u)^2)) / (sum(resid(u)^2) / df)
  const struct {
    const char* name;
    const char* regression;
    int last;  // of the run's sample
    std::function<void(FollowUpTest&)> change;
    const char* test;
    bool refused;
    double f;  // "_FORLAR" of a CR that goes on
  } cases[] = {
      {"dependent changed", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER Y = Y + 100*RNDN")); }, "CR Y 1 X", true,
       0},
      {"regressor changed: CR", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER X = LOG(X)")); }, "CR Y 1 X", true, 0},
      {"regressor changed: CWH", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER X = LOG(X)")); }, "CWH", true, 0},
      {"regressor changed: CGQ", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER X = LOG(X)")); },
       "CGQ ( X ) 1 10 21 30", true, 0},
      {"regressor the restricted model leaves out", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { t.setValue("Z", 7, 0.5); }, "CR Y 1 X", true, 0},
      {"a value gone missing", "MC Y 1 X Z", 29, [](FollowUpTest& t) { t.setMissing("X", 3); },
       "CR Y 1 X", true, 0},
      {"minus zero for zero", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) {
         t.setValue("Z", 4, 0.0);
         ASSERT_TRUE(t.runText("MC Y 1 X Z"));
         t.setValue("Z", 4, -0.0);
       },
       "CR Y 1 X", true, 0},
      {"the same values written again", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER X = X\nSER Y = Y")); }, "CR Y 1 X",
       false, 8.6572771900},
      {"another series", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER W = 1\nSER W = X * 2")); }, "CR Y 1 X",
       false, 8.6572771900},
      {"rows outside the sample", "MC Y 1 X Z", 24,
       [](FollowUpTest& t) {
         for (int row = 25; row < 30; ++row) {
           for (const char* s : {"Y", "X", "Z"}) t.setValue(s, row, 1e6 + row);
         }
       },
       "CR Y 1 X", false, 4.1522215518},
      {"the row a lag read", "MC Y 1 X(-1) Z", 29,
       [](FollowUpTest& t) { t.setValue("X", 0, 3.0); }, "CR Y 1 X(-1)", true, 0},
      {"the row after the lag's last", "MC Y 1 X(-1) Z", 29,
       [](FollowUpTest& t) { t.setValue("X", 29, 3.0); }, "CR Y 1 X(-1)", false, 6.0483960943},
      // Without a constant, Z at the observation labelled 15 is a constant column:
      //   e <- d[1:20, ]; c15 <- rep(d$Z[15], 20)
      //   f(lm(e$Y ~ 0 + e$X + c15), lm(e$Y ~ 0 + e$X), 18)                 0.1038312911
      {"the row an observation term read", "MC Y X Z[15]", 19,
       [](FollowUpTest& t) { t.setValue("Z", 14, 3.0); }, "CR Y X", true, 0},
      {"another row of an observation term's series", "MC Y X Z[15]", 19,
       [](FollowUpTest& t) { t.setValue("Z", 3, 3.0); }, "CR Y X", false, 0.1038312911},
      {"the row a lead read", "MC Y 1 X Z(1)", 29,
       [](FollowUpTest& t) { t.setValue("Z", 29, 3.0); }, "CWH", true, 0},
      {"the regression on the changed data", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER X = X + 0\nMC Y 1 X Z")); }, "CR Y 1 X",
       false, 8.6572771900},
      // The regression keeps the very block it gathered its regressors in: matrices made after
      // it, in the blocks its temporaries left, write elsewhere.
      {"matrices made after the regression", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) {
         ASSERT_TRUE(t.runText("MAT A = {Z Y X}\nMAT B = {Z Y X}\nMAT C = {Z Y X}\n"
                               "MAT D = {Z Y X}\nMAT E = {Z Y X}\nMAT F = {Z Y X}"));
       },
       "CR Y 1 X", false, 8.6572771900},
      {"a failed regression on the changed data", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) {
         ASSERT_TRUE(t.runText("SER X = LOG(X)"));
         ASSERT_FALSE(t.runText("MC Y 1 X Z 1"));  // the constant twice: singular
       },
       "CR Y 1 X", true, 0},
      // The regression read the residuals of the one before and replaced them: White's test
      // would read other values than it did.
      {"a regressor the regression rewrote", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("MC Y 1 X _RES")); }, "CWH", true, 0},
      // The weights the regression read are "_VORD": a change to the series the weight was
      // written with leaves them, and the tests read them, as they were.
      {"the weights", "SER W = 1 + X / 10\nMCP (W) Y 1 X Z", 29,
       [](FollowUpTest& t) { t.setValue("_VORD", 12, 2.0); }, "CR Y 1 X", true, 0},
      {"the weight's own series", "SER W = 1 + X / 10\nMCP (W) Y 1 X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER W = 1")); }, "CR Y 1 X", false, NAN},
      // What the regression kept is what it read, to the bit: minus zero read as such through
      // the dependent, a regressor, a lag and the weights is no change.
      {"minus zero read and left", "MC Y 1 X Z", 29,
       [](FollowUpTest& t) {
         t.setValue("Y", 6, -0.0);
         t.setValue("Z", 4, -0.0);
         ASSERT_TRUE(t.runText("MC Y 1 X Z"));
       },
       "CR Y 1 X", false, NAN},
      {"minus zero read through a lag and left", "MC Y 1 X(-1) Z", 29,
       [](FollowUpTest& t) {
         t.setValue("X", 4, -0.0);
         ASSERT_TRUE(t.runText("MC Y 1 X(-1) Z"));
       },
       "CR Y 1 X(-1)", false, NAN},
      {"minus zero read as a weight and left", "SER W = 1 + X / 10\nMCP (W) Y 1 X Z", 29,
       [](FollowUpTest& t) {
         t.setValue("W", 8, -0.0);
         ASSERT_TRUE(t.runText("MCP (W) Y 1 X Z"));
       },
       "CR Y 1 X", false, NAN},
      // A list the matrix language builds itself (a scalar term) is compared as well.
      {"a regressor of a list with a scalar term", "ESC K = 2\nMC Y K X Z", 29,
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER X = LOG(X)")); }, "CR Y K X", true, 0},
      {"a list with a scalar term, unchanged", "ESC K = 2\nMC Y K X Z", 29,
       [](FollowUpTest&) {}, "CR Y K X", false, NAN},
      // The dependent read twice, as itself and lagged.
      {"the row the dependent's lag read", "MC Y 1 Y(-1) X", 29,
       [](FollowUpTest& t) { t.setValue("Y", 0, 3.0); }, "CR Y 1 Y(-1)", true, 0},
      {"the same series as two regressors, unchanged", "MC Y 1 X X(-2) Z", 29,
       [](FollowUpTest&) {}, "CR Y 1 X X(-2)", false, NAN},
      {"the row only the second of two lags read", "MC Y 1 X X(-2) Z", 29,
       [](FollowUpTest& t) { t.setValue("X", 0, 3.0); }, "CR Y 1 X X(-2)", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    ASSERT_TRUE(runText(c.regression, c.last)) << lastMessage();
    c.change(*this);
    const std::size_t reports = capture.reports.size();
    const int first = work.settings.estimationSampleFirst;
    const int last = work.settings.estimationSampleLast;
    EXPECT_EQ(runText(c.test, c.last), !c.refused) << lastMessage();
    if (c.refused) {
      EXPECT_EQ(lastMessage(), kDataChanged);
      EXPECT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages.back().caption, "Proceso cancelado");
      EXPECT_EQ(capture.reports.size(), reports);
      EXPECT_EQ(work.settings.estimationSampleFirst, first);
      EXPECT_EQ(work.settings.estimationSampleLast, last);
      for (const char* gone : {"_TMP1", "_TMP2", "_RESCUAD", "_RESR"}) {
        EXPECT_LT(findSeries(work, gone), 0) << gone;
      }
    } else if (!std::isnan(c.f)) {
      EXPECT_NEAR(reported("_FORLAR"), c.f, 1e-8);
    }
  }
}

// The check skips comparing values while no series the regression read has been written since:
// every way of writing a series must count, or a change would go unseen. Each path writes
// either a series the regression read (refused, unless it put back the very values read) or
// another series (goes on).
TEST_F(FollowUpTest, EveryWayOfWritingARegressionsSeriesReachesTheChangedDataCheck) {
  const auto storeX = [](FollowUpTest& t, double add) {
    std::vector<double> values(30);
    bool valid[30];
    std::fill(std::begin(valid), std::end(valid), true);
    const int x = findSeries(t.workspace(), "X");
    for (int r = 0; r < 30; ++r) values[r] = t.workspace().seriesStore.values[r][x] + add;
    ASSERT_EQ(storeResultSeries(t.workspace(), kNoWindow, "X", 0, 30, values.data(), valid), 0);
  };
  const struct {
    const char* name;
    const char* regression;
    std::function<void(FollowUpTest&)> change;
    const char* test;
    bool refused;
  } cases[] = {
      {"nothing written", "MC Y 1 X Z", [](FollowUpTest&) {}, "CR Y 1 X", false},
      {"OBS into a regressor", "MC Y 1 X Z",
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("OBS Z[5] = 3")); }, "CR Y 1 X", true},
      {"OBS into the dependent", "MC Y 1 X Z",
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("OBS Y[30] = 3")); }, "CWH", true},
      {"OBS of the value read", "MC Y 1 X Z",
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("OBS X[5] = X[5]")); }, "CR Y 1 X", false},
      {"OBS into another series", "MC Y 1 X Z",
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER W = X\nOBS W[5] = 3")); }, "CR Y 1 X",
       false},
      {"OBS inside a loop", "MC Y 1 X Z",
       [](FollowUpTest& t) {
         ASSERT_TRUE(t.runText("REPITE I DESDE 1 HASTA 3\nOBS X[I] = X[I] + I\nFINREPITE"));
       },
       "CR Y 1 X", true},
      {"OBS inside a loop into another series", "MC Y 1 X Z",
       [](FollowUpTest& t) {
         ASSERT_TRUE(t.runText("SER W = 0\nREPITE I DESDE 1 HASTA 3\nOBS W[I] = X[I] + I\n"
                               "FINREPITE"));
       },
       "CR Y 1 X", false},
      {"SER inside a loop", "MC Y 1 X Z",
       [](FollowUpTest& t) {
         ASSERT_TRUE(t.runText("REPITE I DESDE 1 HASTA 2\nSER Z = Z + I\nFINREPITE"));
       },
       "CR Y 1 X", true},
      {"a lagged SER into a regressor", "MC Y 1 X Z",
       [](FollowUpTest& t) { ASSERT_TRUE(t.runText("SER Z = Z(-1)")); }, "CR Y 1 X", true},
      {"a matrix stored as a regressor", "MC Y 1 X Z",
       [](FollowUpTest& t) {
         ASSERT_TRUE(t.runText("MAT M = _BETA"));
         ASSERT_EQ(copyColumnMatrixToSeries(t.workspace(), kNoWindow, "M", "X"), 1);
       },
       "CR Y 1 X", true},
      {"a result series stored over a regressor", "MC Y 1 X Z",
       [&storeX](FollowUpTest& t) { storeX(t, 1.0); }, "CR Y 1 X", true},
      // A statement that fails puts back what it wrote: the values read are there again.
      {"a write rolled back", "MC Y 1 X Z",
       [&storeX](FollowUpTest& t) {
         ResultTransaction failed(t.workspace());
         storeX(t, 1.0);
       },
       "CR Y 1 X", false},
      {"a write committed", "MC Y 1 X Z",
       [&storeX](FollowUpTest& t) {
         ResultTransaction done(t.workspace());
         storeX(t, 1.0);
         done.commit();
       },
       "CR Y 1 X", true},
      // The regression wrote the series it read as its dependent.
      {"the dependent the regression rewrote", "MC Y 1 X Z\nMC _RES 1 X", [](FollowUpTest&) {},
       "CR _RES 1", true},
      // The result series the regression wrote after reading are not what it read.
      {"the regression's own results", "MC Y 1 X Z", [](FollowUpTest&) {}, "CWH", false},
      // A series removed before the ones read moves them down a column: the values are the
      // same, and so is the answer; written after the move, they have changed.
      {"series read moved down", "SER W = 1\nMC Y 1 X Z",
       [](FollowUpTest& t) {
         ASSERT_TRUE(blankSeriesNamed(t.workspace(), "Y"));
         compactSeriesStore(t.workspace(), kNoWindow);
         ASSERT_TRUE(t.runText("SER Y = X * 2 + Z"));
       },
       "CR Y 1 X", true},
      {"series read moved down, unchanged", "MC X 1 Z",
       [](FollowUpTest& t) {
         ASSERT_TRUE(blankSeriesNamed(t.workspace(), "Y"));
         compactSeriesStore(t.workspace(), kNoWindow);
       },
       "CR X 1", false},
      {"a series moved into a column read", "MC X 1 Z",
       [](FollowUpTest& t) {
         // Y leaves its column and X is taken away, then a new X is made where the old one
         // stood: its own values, not those read.
         ASSERT_TRUE(blankSeriesNamed(t.workspace(), "Y"));
         ASSERT_TRUE(blankSeriesNamed(t.workspace(), "X"));
         compactSeriesStore(t.workspace(), kNoWindow);
         ASSERT_TRUE(t.runText("SER X = Z * 3"));
       },
       "CR X 1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    ASSERT_TRUE(runText(c.regression)) << lastMessage();
    c.change(*this);
    platform.messages.clear();
    const bool ran = runText(c.test);
    if (c.refused) {
      EXPECT_FALSE(ran);
      EXPECT_EQ(lastMessage(), kDataChanged);
    } else {
      EXPECT_TRUE(ran) << lastMessage();
    }
  }
}

TEST_F(FollowUpTest, TestsOfKeptResultsAndAnotherRegressionGoOnAfterAChange) {
  // CWA, CDU and CRA read the kept results and the user's own ordering, never the regression's
  // series: they go on, as MC on the new data does.
  ASSERT_TRUE(runText("MC Y 1 Y(-1) X Z\nSER X = LOG(X)\nSER Y = Y * 2")) << lastMessage();
  for (const char* test : {"CWA", "CDU", "CRA ( Z )"}) {
    SCOPED_TRACE(test);
    EXPECT_TRUE(runText(test)) << lastMessage();
  }
  ASSERT_TRUE(runText("MC Y 1 X Z")) << lastMessage();
  EXPECT_TRUE(runText("CR Y 1 X\nCWH\nCGQ ( X ) 1 10 21 30")) << lastMessage();
}

// --- The series a weighted regression keeps ----------------------------------------------

TEST_F(FollowUpTest, WeightedRegressionNeverLeavesASeriesBesideAUsersObjectOfItsName) {
  const struct {
    const char* name;
    bool scalar;
  } cases[] = {{"_RESN", true}, {"_RESN", false}, {"_VORD", true}, {"_VORD", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.scalar ? " scalar" : " matrix"));
    reset();
    if (c.scalar) {
      ASSERT_TRUE(runText(std::string("ESC ") + c.name + " = 2"));
    } else {
      double* block = prepareResultMatrix(work, kNoWindow, c.name, 1, 1);
      ASSERT_NE(block, nullptr);
      block[0] = 2;
    }
    EXPECT_FALSE(runText("SER W = 1\nMCP (W) Y 1 X"));
    EXPECT_EQ(lastMessage(), std::string("Nombre reservado en uso: ") + c.name);
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_LT(findSeries(work, c.name), 0);
    EXPECT_LT(findSeries(work, c.name[1] == 'R' ? "_VORD" : "_RESN"), 0);
    if (c.scalar) {
      EXPECT_EQ(scalar(c.name), 2.0);
    } else {
      EXPECT_EQ(matrix(c.name), std::vector<double>{2.0});
    }
    EXPECT_EQ(work.lastRegression.regressionExists, 0);
    EXPECT_LT(findMatrix(work, "_BETA"), 0);
  }
  // A series of either name is the kept result's: replaced, as any MCP replaces it.
  reset();
  addSeries("_RESN", std::vector<double>(30, 7.0));
  addSeries("_VORD", std::vector<double>(30, 7.0));
  const int residualRuns = capture.residualSeriesCalls;
  ASSERT_TRUE(runText("SER W = 1\nMCP (W) Y 1 X")) << lastMessage();
  EXPECT_EQ(seriesValue("_VORD", 0), 1.0);
  EXPECT_EQ(capture.residualSeriesCalls, residualRuns + 1);
}

// --- Sub-sample statements typed by the user -----------------------------------------------------

std::vector<std::string> namesOf(const Workspace& work, char store) {
  std::vector<std::string> names;
  if (store == 's') {
    for (int j = 0; j < work.seriesStore.seriesCount; ++j)
      names.push_back(ReportCapture::trimmed(work.seriesStore.seriesNames[j]));
  } else if (store == 'c') {
    for (int j = 0; j < work.scalarCount; ++j)
      names.push_back(ReportCapture::trimmed(work.scalarTable.entries[j].name));
  } else {
    for (int j = 0; j < work.matrixTable.count; ++j)
      names.push_back(ReportCapture::trimmed(work.matrixTable.entries[j].name));
  }
  return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(FollowUpTest, ATypedNumeratorKeepsItsResultsForTheDenominatorOrTheNextRegression) {
  ASSERT_TRUE(runText("MC Y 1 X Z\nMGN Y 1 X Z")) << lastMessage();
  const std::vector<std::string> series = namesOf(work, 's');
  const std::vector<std::string> scalars = namesOf(work, 'c');
  const std::vector<std::string> matrices = namesOf(work, 'm');
  EXPECT_TRUE(holds(matrices, "_BETAGN") && holds(matrices, "_COVGN"));
  // Its standard errors are a result like its coefficients: the square roots of the
  // covariance's diagonal.
  ASSERT_TRUE(holds(matrices, "_DTEGN"));
  {
    const MatrixEntry& errors = work.matrixTable.entries[findMatrix(work, "_DTEGN")];
    const MatrixEntry& covariance = work.matrixTable.entries[findMatrix(work, "_COVGN")];
    ASSERT_EQ(errors.rows * errors.cols, 3);
    ASSERT_EQ(covariance.rows, 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(errors.values[i], std::sqrt(covariance.values[i * 3 + i])) << i;
  }
  EXPECT_TRUE(holds(series, "_RESGN"));
  for (const char* kept : {"_NREGGN", "_SCRGN", "_NOREGN", "_DTRGN", "_FORLAGN", "_ESTFGN",
                           "_DWGN", "_RCGN", "_MVDGN"}) {
    EXPECT_TRUE(holds(scalars, kept)) << kept;
  }
  // Its temporaries and the series of one value per coefficient, which would narrow every later
  // sample, go at once.
  for (const char* gone : {"_DIVGN", "_PROBTGN"}) EXPECT_FALSE(holds(series, gone)) << gone;
  for (const char* gone : {"_YDEP", "_XIND", "_RESM"}) {
    EXPECT_FALSE(holds(matrices, gone)) << gone;
  }
  // e <- resid(lm(Y ~ X + Z, d)): the typed statement estimated over the regression's sample.
  EXPECT_DOUBLE_EQ(scalar("_SCRGN"), scalar("_SCR"));
  EXPECT_EQ(scalar("_NOREGN"), 27);

  // The next regression removes them; so does a failed one not.
  ASSERT_FALSE(runText("MC Y 1 X X"));
  EXPECT_TRUE(hasScalar("_SCRGN"));
  ASSERT_TRUE(runText("MCP (X) Y 1 Z")) << lastMessage();
  EXPECT_FALSE(hasScalar("_SCRGN"));
  EXPECT_LT(findMatrix(work, "_BETAGN"), 0);
  EXPECT_LT(findMatrix(work, "_DTEGN"), 0);
  EXPECT_LT(findSeries(work, "_RESGN"), 0);
  ASSERT_TRUE(runText("MC Y 1 X Z\nMGN Y 1 X Z\nMC Y 1 X")) << lastMessage();
  EXPECT_FALSE(hasScalar("_NREGGN"));
  EXPECT_LT(findMatrix(work, "_DTEGN"), 0);
  EXPECT_LT(findSeries(work, "_RESGN"), 0);
  // The denominator removes them all, the standard errors with the rest.
  ASSERT_TRUE(runText("MC Y 1 X Z\nMGN Y 1 X Z\nMGD Y 1 X")) << lastMessage();
  for (const char* gone : {"_BETAGN", "_COVGN", "_DTEGN"}) EXPECT_LT(findMatrix(work, gone), 0);
  EXPECT_FALSE(hasScalar("_SCRGN"));
}

TEST_F(FollowUpTest, ATypedDenominatorComparesItselfWithTheTypedNumerator) {
  // s1 <- sum(resid(lm(Y ~ X + Z, d))^2); s0 <- sum(resid(lm(Y ~ X, d))^2)
  // (s1 / 27) / (s0 / 28) = 0.7852534519; pf(0.7852534519, 27, 28, lower.tail = FALSE)
  // = 0.7338491376; s0 = 265.6820595594
  const struct {
    const char* statements;
    double numeratorFreedom;  // NaN: no numerator regression
    double f, probability;
  } cases[] = {
      {"MC Y 1 X Z\nMGN Y 1 X Z\nMGD Y 1 X", 27, 0.7852534519, 0.7338491376},
      {"MC Y 1 X Z\nMGD Y 1 X", NAN, NAN, NAN},
      // An ordering from an earlier test is none of the typed statement's.
      {"MC Y 1 X Z\nCGQ ( LOG(X) ) 1 10 21 30\nMGN Y 1 X Z\nMGD Y 1 X", 27, 0.7852534519,
       0.7338491376},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    reset();
    capture.reports.clear();
    const std::string ordering = work.lastRegression.auxiliaryVariableText;
    ASSERT_TRUE(runText(c.statements)) << lastMessage();
    const ReportCapture::Report& report = lastReport();
    EXPECT_EQ(report.code, 11);
    EXPECT_NEAR(reported("_SCRGD"), 265.6820595594, 1e-8);
    EXPECT_EQ(reported("_NOREGD"), 28);  // its own degrees of freedom
    if (std::isnan(c.f)) {
      EXPECT_EQ(report.scalars.count("_SCRGN"), 0u);
      EXPECT_EQ(report.scalars.count("_ESTFG"), 0u);
    } else {
      EXPECT_EQ(reported("_NOREGN"), c.numeratorFreedom);
      EXPECT_NEAR(reported("_SCRGN") / c.numeratorFreedom / (reported("_SCRGD") / 28), c.f, 1e-9);
      EXPECT_NEAR(reported("_ESTFG"), c.probability, 1e-9);
    }
    // The report had no ordering; the last test's ordering and bounds come back after it.
    const LastRegression& last = work.lastRegression;
    if (std::string(c.statements).find("CGQ") != std::string::npos) {
      EXPECT_STREQ(last.auxiliaryVariableText, " LOG(X) ");
      EXPECT_EQ(last.goldfeldQuandtBounds.numeratorFirst, 20);
    }
    // Both regressions' results are gone.
    for (const char* gone : {"_SCRGN", "_SCRGD", "_NREGGN", "_NREGGD", "_ESTFG"}) {
      EXPECT_FALSE(hasScalar(gone)) << gone;
    }
    for (const char* gone : {"_RESGN", "_RESGD", "_DIVGD"}) EXPECT_LT(findSeries(work, gone), 0);
    EXPECT_EQ(namesOf(work, 'm'), (std::vector<std::string>{"_BETA", "_COV"}));
  }
}

TEST_F(FollowUpTest, TypedSubSampleStatementsRunOverTheSampleInForce) {
  // scr <- function(m) sum(resid(m)^2)
  // n1 <- lm(Y ~ X + Z, d[1:12, ]); d2 <- lm(Y ~ X + Z, d[19:30, ])
  // f <- (scr(n1) / 9) / (scr(d2) / 9); pf(f, 9, 9, lower.tail = FALSE)
  // and with the lag, as MC narrows the sample in force by it:
  // d$XL <- c(NA, d$X[-30]); n1 <- lm(Y ~ XL + Z, d[2:12, ]); d2 <- lm(Y ~ XL + Z, d[20:30, ])
  // f <- (scr(n1) / 8) / (scr(d2) / 8); pf(f, 8, 8, lower.tail = FALSE)
  const struct {
    const char* terms;
    int observations;
    double numeratorSum, denominatorSum, f, probability;
  } cases[] = {
      {"1 X Z", 12, 38.6714281692, 95.6158101143, 0.4044459606, 0.9031639749},
      {"1 X(-1) Z", 11, 48.5168897799, 93.8830244686, 0.5167802172, 0.8151854851},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terms);
    reset();
    const std::string terms(c.terms);
    // The runs' own bounds are the sample in force, as MUEST 1 12 and MUEST 19 30 set it.
    ASSERT_TRUE(runText("MC Y " + terms)) << lastMessage();
    ASSERT_TRUE(runText("MGN Y " + terms, 11)) << lastMessage();
    ASSERT_TRUE(runText("MGD Y " + terms, 29, 18)) << lastMessage();
    const ReportCapture::Report& report = lastReport();
    EXPECT_EQ(report.code, 11);
    const double freedom = c.observations - 3;
    EXPECT_EQ(reported("_NOREGN"), freedom);
    EXPECT_EQ(reported("_NOREGD"), freedom);
    EXPECT_NEAR(reported("_SCRGN"), c.numeratorSum, 1e-8);
    EXPECT_NEAR(reported("_SCRGD"), c.denominatorSum, 1e-8);
    EXPECT_NEAR(reported("_SCRGN") / freedom / (reported("_SCRGD") / freedom), c.f, 1e-9);
    EXPECT_NEAR(reported("_ESTFG"), c.probability, 1e-9);
    // The estimation sample is the last regression's again.
    EXPECT_EQ(work.settings.estimationSampleFirst, work.lastRegression.lastSampleFirst);
    EXPECT_EQ(work.settings.estimationSampleLast, 29);
  }
}

// A Goldfeld-Quandt test's sub-sample run repeats the weighted regression with its weights, with
// the test's ordering in the auxiliary text: a weight missing where the run reads it is named as
// the weighted regression wrote it, never as the ordering.
TEST_F(FollowUpTest, AMissingWeightIsNamedAsTheWeightedRegressionWroteIt) {
  ASSERT_TRUE(runText("MCP (X) Y 1 Z", 29, 5)) << lastMessage();
  ASSERT_STREQ(work.lastRegression.lastWeightExpression, "X");
  for (const char* ordering : {"LOG(Z)", ""}) {
    SCOPED_TRACE(ordering);
    std::snprintf(work.lastRegression.auxiliaryVariableText,
                  sizeof work.lastRegression.auxiliaryVariableText, " %s ", ordering);
    ResultTransaction test(work);  // the test under way
    platform.messages.clear();
    // Its numerator over the observations before the regression's, where "_VORD" holds none.
    EXPECT_EQ(run("MGN Y 1 Z", 0, 29), 0);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Existen valores missing: [X] en 1. Pto 8511"});
  }
}

}  // namespace
}  // namespace tarsil
