// Forecasts of the last regression and their evaluation, against values computed with R.
#include "estimation/forecast/forecast.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {
namespace {

// Reference values, computed once with R 4.x:
//   x <- c(1,3,2,5,4,6,8,7,9,10); y <- c(2.1,4.0,4.9,7.2,7.9,9.8,12.5,13.1,NA,NA)
//   xl <- c(NA, x[1:9]); d <- data.frame(y=y[2:8], x=x[2:8], xl=xl[2:8])
//   m <- lm(y ~ x + xl, d); coef(m); t(vcov(m)); scr <- sum(resid(m)^2)
//   p <- predict(m, data.frame(x=x[5:10], xl=xl[5:10]), se.fit=TRUE)
//   p$fit; p$se.fit; sqrt(scr/4 + p$se.fit^2)
//   A <- p$fit[1:4]; O <- y[5:8]; e <- A-O; ecm <- mean(e^2)
//   mean(abs(e)); ecm; cor(A,O); sqrt(ecm)/sqrt(mean(O^2))
//   sA <- sqrt(mean((A-mean(A))^2)); sO <- sqrt(mean((O-mean(O))^2))
//   (mean(A)-mean(O))^2/ecm; (sA-sO)^2/ecm
const std::vector<double> kX = {1, 3, 2, 5, 4, 6, 8, 7, 9, 10};
const std::vector<double> kY = {2.1, 4.0, 4.9, 7.2, 7.9, 9.8, 12.5, 13.1};
const std::vector<double> kBeta = {0.68101045296167328, 1.00418118466898942,
                                   0.67195121951219527};
const std::vector<double> kCov = {0.1157264869064820179,  -0.0188346799159878515,
                                  -0.0013592037052774693, -0.0188346799159878515,
                                  0.0078963262878024697,  -0.0049837469193507395,
                                  -0.0013592037052774693, -0.0049837469193507395,
                                  0.0063429506246282128};
const double kScr = 0.44581881533101142;
const double kPrediction[] = {8.0574912891986070,  9.3939024390243908,  12.7461672473867615,
                              13.0858885017421613, 14.4222996515679469, 16.7703832752613238};
const double kMeanDeviation[] = {0.19241133015578829, 0.15928528650981180, 0.23093844295753244,
                                 0.25491740213146763, 0.28306941661967899, 0.34771310844391473};
const double kIndividualDeviation[] = {0.38532690511443995, 0.36990067089864231,
                                       0.40593998111593088, 0.42004474254799246,
                                       0.43770195162708408, 0.48203641938808156};

void pad(char* field, std::size_t size, const std::string& text) {
  std::memset(field, ' ', kNameLength);
  std::memcpy(field, text.data(), text.size());
  field[kNameLength] = '\0';
  (void)size;
}

class ForecastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = std::make_unique<Workspace>();
    ASSERT_TRUE(createWorkStores(*work, kNoWindow));
    SeriesStore& store = work->seriesStore;
    store.dataType = kAnnual;
    store.observationCount = 10;
    addSeries("Y", kY);
    addSeries("X", kX);
    addMatrix("_BETA", 3, 1, kBeta);
    addMatrix("_COV", 3, 3, kCov);
    std::strcpy(work->scalarTable.entries[0].name, "_SCR");
    work->scalarTable.entries[0].value = kScr;
    work->scalarCount = 1;
    std::strcpy(work->lastRegression.lastDependentName, "Y");
    for (const char* name : {"1", "X", "X(-1)"})
      std::strcpy(work->lastRegression.lastRegressorNames[work->lastRegression.lastRegressorCount++], name);
    work->lastRegression.lastSampleFirst = 1;
    work->lastRegression.lastSampleLast = 7;
  }
  void addSeries(const std::string& name, const std::vector<double>& values) {
    SeriesStore& store = work->seriesStore;
    const int column = store.seriesCount++;
    pad(store.seriesNames[column], kNameFieldSize, name);
    for (std::size_t t = 0; t < values.size(); ++t) {
      store.values[t][column] = values[t];
      store.presence[t][column] = 1;
    }
  }
  void addMatrix(const std::string& name, int rows, int cols, const std::vector<double>& v) {
    MatrixEntry& entry = work->matrixTable.entries[work->matrixTable.count++];
    std::memset(entry.name, ' ', kNameLength);
    std::memcpy(entry.name, name.data(), name.size());
    entry.name[kNameLength] = '\0';
    entry.rows = static_cast<int16_t>(rows);
    entry.cols = static_cast<int16_t>(cols);
    blocks.push_back(v);
    entry.values = blocks.back().data();
  }
  int run(ForecastOptions options) { return computeForecast(*work, kNoWindow, options, result); }
  std::string lastMessage() const {
    return platform.messages.empty() ? "" : platform.messages.back().text;
  }
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work;
  std::list<std::vector<double>> blocks;
  ForecastResult result;
};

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
    EXPECT_NEAR(store.values[t][result.predictionColumn], kPrediction[t - 4], 1e-9) << t;
    EXPECT_NEAR(store.values[t][result.meanDeviationColumn], kMeanDeviation[t - 4], 1e-9) << t;
    EXPECT_NEAR(store.values[t][result.individualDeviationColumn], kIndividualDeviation[t - 4],
                1e-9) << t;
  }
  // The evaluation stops at the last observed value.
  EXPECT_EQ(result.evaluationFirst, 4);
  EXPECT_EQ(result.evaluationLast, 7);
  EXPECT_EQ(result.count, 4);
  EXPECT_NEAR(result.eam, 0.205966898954704103, 1e-9);
  EXPECT_NEAR(result.ecm, 0.062629045818208592, 1e-9);
  EXPECT_NEAR(result.cop, 0.993385980748408226, 1e-9);
  EXPECT_NEAR(result.theil, 0.022696625574545840, 1e-9);
  EXPECT_NEAR(result.biasShare, 0.00027335539399675165, 1e-9);
  EXPECT_NEAR(result.varianceShare, 0.04701831631022186653, 1e-9);
  EXPECT_NEAR(result.randomShare, 0.95270832829578133705, 1e-9);
  clearComparisonColumns(*work, result);
  for (int t = 0; t < kMaxObservations; ++t)
    ASSERT_EQ(store.presence[t][result.comparedPredictionColumn] +
                  store.presence[t][result.comparedObservationColumn], 0);
}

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
      if (c.mode == EvaluationMode::kRates) a /= kY[t - 1], o /= kY[t - 1];
      EXPECT_NEAR(work->seriesStore.values[t][result.comparedPredictionColumn], a, 1e-9);
      EXPECT_NEAR(work->seriesStore.values[t][result.comparedObservationColumn], o, 1e-9);
      ecm += (a - o) * (a - o) / 4;
    }
    EXPECT_NEAR(result.ecm, ecm, 1e-9);
  }
}

TEST_F(ForecastTest, MissingRegressorLeavesThePredictionMissing) {
  work->seriesStore.presence[5][1] = 0;  // X at 1995: also X(-1) at 1996
  ForecastOptions options;
  options.first = 4;
  options.last = 7;
  ASSERT_EQ(run(options), 0) << lastMessage();
  EXPECT_EQ(work->seriesStore.presence[5][result.predictionColumn], 0);
  EXPECT_EQ(work->seriesStore.presence[6][result.predictionColumn], 0);
  EXPECT_EQ(result.count, 2);
  const double e4 = kPrediction[0] - kY[4], e7 = kPrediction[3] - kY[7];
  EXPECT_NEAR(result.ecm, (e4 * e4 + e7 * e7) / 2, 1e-9);
}

TEST_F(ForecastTest, RefusalsLeaveNoSeriesBehind) {
  struct Case {
    const char* name;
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
      {"one observed value", [](Workspace&, ForecastOptions& o) { o.first = 7; },
       "Muestra no válida. Pto 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ForecastOptions options;
    options.first = 4;
    options.last = 9;
    c.spoil(*work, options);
    EXPECT_EQ(run(options), 1);
    EXPECT_EQ(lastMessage(), c.message);
    if (c.message.rfind("Muestra", 0) != 0) {
      EXPECT_EQ(work->seriesStore.seriesCount, 2);
    }
  }
}

}  // namespace
}  // namespace tarsil
