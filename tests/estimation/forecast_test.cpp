// Forecasts of the last regression and their evaluation, against values computed with R.
#include "estimation/forecast/forecast.h"

#include <cctype>
#include <string>

#include "tests/estimation/forecast_fixture.h"

namespace tarsil {
namespace {

// Forecasts observations 4..9, past the end of the observed data. The fixture's work holds two
// series, and the three output series raise the count to 5. Presence is checked over every
// observation, so nothing may be written outside 4..9.
TEST_F(ForecastTest, PredictionsDeviationsAndEvaluationPastTheEndOfTheData) {
  ForecastOptions options;
  options.first = 4;
  options.last = 9;
  ASSERT_EQ(run(options), 0) << lastMessage();
  const SeriesStore& store = work->seriesStore;
  EXPECT_EQ(store.seriesCount, 5);
  for (int t = 0; t < kMaxObservations; ++t) {
    const bool inside = t >= 4 && t <= 9;
    ASSERT_EQ(store.presence[t][result.predictionColumn], inside ? 1 : 0) << t;
    if (!inside) continue;
    // The reference arrays start at observation 4, so index t - 4 picks observation t's value.
    EXPECT_NEAR(store.values[t][result.predictionColumn], kPrediction[t - 4], 1e-9) << t;
    EXPECT_NEAR(store.values[t][result.meanDeviationColumn], kMeanDeviation[t - 4], 1e-9) << t;
    EXPECT_NEAR(store.values[t][result.individualDeviationColumn], kIndividualDeviation[t - 4],
                1e-9) << t;
  }
  // The evaluation stops at the last observed value.
  EXPECT_EQ(result.evaluationFirst, 4);
  EXPECT_EQ(result.evaluationLast, 7);
  // Y is observed over 4..7 only, so four pairs are compared (7 - 4 + 1).
  EXPECT_EQ(result.count, 4);
  EXPECT_NEAR(result.eam, 0.205966898954704103, 1e-9);
  EXPECT_NEAR(result.ecm, 0.062629045818208592, 1e-9);
  EXPECT_NEAR(result.cop, 0.993385980748408226, 1e-9);
  EXPECT_NEAR(result.theil, 0.022696625574545840, 1e-9);
  // The three shares add up to one: 0.000273 + 0.047018 + 0.952708 = 1.000000.
  EXPECT_NEAR(result.biasShare, 0.00027335539399675165, 1e-9);
  EXPECT_NEAR(result.varianceShare, 0.04701831631022186653, 1e-9);
  EXPECT_NEAR(result.randomShare, 0.95270832829578133705, 1e-9);
  // Clearing must leave both comparison columns absent at every observation, not just inside 4..9.
  clearComparisonColumns(*work, result);
  for (int t = 0; t < kMaxObservations; ++t)
    ASSERT_EQ(store.presence[t][result.comparedPredictionColumn] +
                  store.presence[t][result.comparedObservationColumn], 0);
}

// Output names typed in lower case are the series of their upper-cased names: a second
// forecast under "_pred", "_dtpvm" and "_dtpvi" writes the first one's columns again, and the
// work never holds two series of one name.
TEST_F(ForecastTest, LowerCaseOutputNamesFindTheSeriesOfTheirNames) {
  ForecastOptions options;
  options.first = 4;
  options.last = 9;
  ASSERT_EQ(run(options), 0) << lastMessage();
  // The first run's columns are kept so the second run can be shown to reuse them rather than add
  // new ones.
  const int columns[] = {result.predictionColumn, result.meanDeviationColumn,
                         result.individualDeviationColumn};
  // The second run must leave this count unchanged, so no series under a duplicate name is
  // created.
  const int count = work->seriesStore.seriesCount;
  options.predictionName = "_pred";
  options.meanDeviationName = "_dtpvm";
  // Mixed case is upper-cased like the all-lower names.
  options.individualDeviationName = "_Dtpvi";
  // Starting at 5 lets observation 4's absence afterwards prove the column was written again
  // rather than left as it was.
  options.first = 5;
  ASSERT_EQ(run(options), 0) << lastMessage();
  EXPECT_EQ(work->seriesStore.seriesCount, count);
  EXPECT_EQ(result.predictionColumn, columns[0]);
  EXPECT_EQ(result.meanDeviationColumn, columns[1]);
  EXPECT_EQ(result.individualDeviationColumn, columns[2]);
  // The stored name is upper-cased and padded with blanks to twelve characters: five letters and
  // seven spaces.
  EXPECT_EQ(std::string(work->seriesStore.seriesNames[columns[0]]), "_PRED       ");
  EXPECT_EQ(work->seriesStore.presence[4][columns[0]], 0);  // written again from 5
  // kPrediction[1] is observation 5's prediction, because the array starts at observation 4.
  EXPECT_NEAR(work->seriesStore.values[5][columns[0]], kPrediction[1], 1e-9);
}

// Both the predicted and the observed change are measured from the observed Y at t - 1, not from
// the previous prediction. In rates, both are then divided by that Y.
TEST_F(ForecastTest, IncrementsAndRatesCompareWithThePreviousObservedValue) {
  struct Case { const char* name; EvaluationMode mode; };
  for (const Case& c : {Case{"increments", EvaluationMode::kIncrements},
                        Case{"rates", EvaluationMode::kRates}}) {
    SCOPED_TRACE(c.name);
    ForecastOptions options;
    options.first = 4;
    options.last = 7;
    options.mode = c.mode;
    ASSERT_EQ(run(options), 0) << lastMessage();
    double ecm = 0;
    for (int t = 4; t <= 7; ++t) {
      double a = kPrediction[t - 4] - kY[t - 1];
      double o = kY[t] - kY[t - 1];
      // The comma operator divides both values by the same previous observation.
      if (c.mode == EvaluationMode::kRates) a /= kY[t - 1], o /= kY[t - 1];
      EXPECT_NEAR(work->seriesStore.values[t][result.comparedPredictionColumn], a, 1e-9);
      EXPECT_NEAR(work->seriesStore.values[t][result.comparedObservationColumn], o, 1e-9);
      // Dividing each squared gap by 4 makes the sum the mean over observations 4..7.
      ecm += (a - o) * (a - o) / 4;
    }
    EXPECT_NEAR(result.ecm, ecm, 1e-9);
  }
}

TEST_F(ForecastTest, MissingRegressorLeavesThePredictionMissing) {
  // Column 1 is X.
  work->seriesStore.presence[5][1] = 0;  // X at 1995: also X(-1) at 1996
  ForecastOptions options;
  options.first = 4;
  options.last = 7;
  ASSERT_EQ(run(options), 0) << lastMessage();
  EXPECT_EQ(work->seriesStore.presence[5][result.predictionColumn], 0);
  EXPECT_EQ(work->seriesStore.presence[6][result.predictionColumn], 0);
  // Of 4..7, only observations 4 and 7 have both a prediction and an observed Y.
  EXPECT_EQ(result.count, 2);
  const double e4 = kPrediction[0] - kY[4], e7 = kPrediction[3] - kY[7];
  // The mean squared error uses only the two surviving errors, divided by 2, not by 4.
  EXPECT_NEAR(result.ecm, (e4 * e4 + e7 * e7) / 2, 1e-9);
}

TEST_F(ForecastTest, RefusalsLeaveNoSeriesBehind) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so each converts to this function pointer. Each one spoils
    // either the workspace or the options before the run.
    void (*spoil)(Workspace&, ForecastOptions&);
    std::string message;
  };
  const Case cases[] = {
      {"no regression", [](Workspace& w, ForecastOptions&) { w.lastRegression.lastRegressorCount = 0; },
       "Realice una regresión"},
      {"vanished regressor",
       [](Workspace& w, ForecastOptions&) { std::memcpy(w.seriesStore.seriesNames[1], "Z", 1); },
       "Se ha borrado la variable X. Pto 1"},
      {"vanished dependent",
       [](Workspace& w, ForecastOptions&) { std::memcpy(w.seriesStore.seriesNames[0], "W", 1); },
       "Se ha borrado la variable dependiente. Pto 1"},
      {"beta of wrong size", [](Workspace& w, ForecastOptions&) { w.matrixTable.entries[0].rows = 2; },
       "Dimensiones matrices no válidas. Pto 1"},
      {"output named as the dependent",
       [](Workspace&, ForecastOptions& o) { o.predictionName = "y"; }, "Nombre no válido: y"},
      {"output named as a regressor",
       [](Workspace&, ForecastOptions& o) { o.meanDeviationName = "X"; }, "Nombre no válido: X"},
      {"output typed twice",
       [](Workspace&, ForecastOptions& o) { o.individualDeviationName = "_pred"; },
       "Nombre no válido: _pred"},
      {"output breaking the name rule",
       [](Workspace&, ForecastOptions& o) { o.predictionName = "2A"; }, "Nombre no válido: 2A"},
      // Names no statement could read back: the rule of every other name applies.
      {"output with an inner underscore",
       [](Workspace&, ForecastOptions& o) { o.predictionName = "A_B"; }, "Nombre no válido: A_B"},
      {"output of ten characters",
       [](Workspace&, ForecastOptions& o) { o.meanDeviationName = "PREDICCION"; },
       "Nombre no válido: PREDICCION"},
      {"output named as a function",
       [](Workspace&, ForecastOptions& o) { o.individualDeviationName = "log"; },
       "Nombre no válido: log"},
      {"output left blank", [](Workspace&, ForecastOptions& o) { o.predictionName = "  "; },
       "Nombre no válido: "},
      {"one observed value", [](Workspace&, ForecastOptions& o) { o.first = 7; },
       "Solo hay un valor observado que comparar: las predicciones y sus desviaciones típicas "
       "están en _PRED, _DTPVM y _DTPVI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is rebuilt for every case, so one case's spoiling never reaches the next.
    SetUp();
    ForecastOptions options;
    options.first = 4;
    options.last = 9;
    c.spoil(*work, options);
    // A refusal makes run return 1.
    EXPECT_EQ(run(options), 1);
    EXPECT_EQ(lastMessage(), c.message);
    // The sample's refusals come after the series are stored.
    if (c.message.rfind("Muestra", 0) != 0 && c.message.find("observado") == std::string::npos) {
      // Only the fixture's two series remain, so none of the three outputs is left behind by these
      // refusals.
      EXPECT_EQ(work->seriesStore.seriesCount, 2);
    }
  }
}


// A period with fewer than two observed values: the predictions and their deviations are
// stored, and the one box says there is nothing (or one value) to compare and where they are,
// under the names typed. Fewer than two observations with a prediction: the box names the
// first term without a value and the observation. Y is observed up to 1997, X up to 1999.
TEST_F(ForecastTest, AnUnobservedPeriodSaysWhereThePredictionsAre) {
  struct Case {
    const char* name;
    int first, last;
    const char* predictionName;
    int xObservedUpTo;  // X made missing after this observation
    std::string message;
    bool stored;  // the predictions and deviations over the period
  };
  const Case cases[] = {
      {"nothing observed", 8, 9, "_PRED", 9,
       "No hay valores observados que comparar: las predicciones y sus desviaciones típicas "
       "están en _PRED, _DTPVM y _DTPVI",
       true},
      {"nothing observed, predictions named", 8, 9, "prev", 9,
       "No hay valores observados que comparar: las predicciones y sus desviaciones típicas "
       "están en PREV, _DTPVM y _DTPVI",
       true},
      {"one value observed", 7, 9, "_PRED", 9,
       "Solo hay un valor observado que comparar: las predicciones y sus desviaciones típicas "
       "están en _PRED, _DTPVM y _DTPVI",
       true},
      {"no regressor value", 8, 9, "_PRED", 7,
       "Muestra no válida: menos de dos observaciones tienen predicción; falta [X] en 1998. "
       "Pto 11",
       false},
  };
  // The period and names vary per case. X is cut back where asked, so fewer than two observations
  // may end up with a prediction.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // With xObservedUpTo 7, X is missing at 8 and 9. The lagged regressor then leaves neither
    // observation of the period 8..9 with a prediction.
    for (int t = c.xObservedUpTo + 1; t < 10; ++t) work->seriesStore.presence[t][1] = 0;
    // Clearing the messages makes the size check below count only this run's message.
    platform.messages.clear();
    ForecastOptions options;
    options.first = c.first;
    options.last = c.last;
    options.predictionName = c.predictionName;
    // Even when the predictions are stored, the forecast reports 1 because there is nothing to
    // evaluate.
    EXPECT_EQ(run(options), 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.message);
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
    std::string stored = c.predictionName;
    // Stored names are upper case, so "prev" is looked up as "PREV", the name the message shows.
    for (char& ch : stored) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const int prediction = findSeries(*work, PaddedName(stored));
    // The prediction series exists in every case, including the refused one, where it holds no
    // value over the period.
    ASSERT_GE(prediction, 0);
    for (int t = c.first; t <= c.last; ++t) {
      // In the refused case the series is present nowhere in first..last.
      EXPECT_EQ(work->seriesStore.presence[t][prediction] != 0, c.stored) << t;
      if (c.stored) {
        // Offset by 4, because kPrediction begins at observation 4.
        EXPECT_NEAR(work->seriesStore.values[t][prediction], kPrediction[t - 4], 1e-9) << t;
      }
    }
  }
}

}  // namespace
}  // namespace tarsil
