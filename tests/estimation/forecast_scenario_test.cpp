// Forecasts after regressions run as statements: weighted models, refused periods, and the
// evaluation of rates and increments, on a small gasoline-like annual work (1960..1995).
#include <cmath>
#include <string>
#include <vector>

#include "estimation/forecast/forecast.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

// G, PG, Y and POP for 1960..1995, made by this R script (rounded as written):
//   t <- 0:35
//   POP <- round(180.7 + 2.35*t + 0.01*t^2, 2)
//   PG  <- round(0.92 + 0.004*t + 0.03*pmax(t-13,0) - 0.02*pmax(t-21,0) + 0.02*sin(t), 3)
//   Y   <- round(9200 + 190*t + 150*cos(0.7*t), 1)
//   G   <- round(POP*(0.6 + 0.00004*Y - 0.25*PG) + 1.5*sin(1.3*t), 2)
const std::vector<double> kG = {
    134.44, 137.81, 139.43, 140.60, 143.75, 148.73, 152.97, 155.05, 156.96, 161.27, 167.10, 171.12,
    171.97, 172.39, 174.20, 178.94, 183.34, 185.30, 186.08, 187.60, 189.71, 190.95, 192.87, 196.18,
    201.41, 206.50, 209.36, 211.05, 214.35, 219.54, 223.97, 225.47, 226.10, 229.63, 236.71, 243.97};
const std::vector<double> kPg = {
    0.920, 0.941, 0.946, 0.935, 0.921, 0.921, 0.938, 0.961, 0.972, 0.964, 0.949, 0.944,
    0.957, 0.980, 1.026, 1.053, 1.068, 1.089, 1.127, 1.179, 1.228, 1.261, 1.258, 1.255,
    1.268, 1.297, 1.329, 1.347, 1.347, 1.343, 1.350, 1.376, 1.409, 1.432, 1.437, 1.431};
const std::vector<double> kIncome = {
    9350.0,  9504.7,  9605.5,  9694.3,  9818.7,  10009.5, 10266.5, 10558.0, 10836.3,
    11060.0, 11213.1, 11313.0, 11402.1, 11527.8, 11720.4, 11978.7, 12270.5, 12547.9,
    12769.9, 12921.4, 13020.5, 13110.0, 13237.1, 13431.4, 13690.9, 13982.9, 14259.5,
    14479.8, 14629.7, 14728.0, 14817.8, 14946.3, 15142.4, 15403.1, 15695.4, 15971.0};
const std::vector<double> kPop = {
    180.70, 183.06, 185.44, 187.84, 190.26, 192.70, 195.16, 197.64, 200.14, 202.66, 205.20, 207.76,
    210.34, 212.94, 215.56, 218.20, 220.86, 223.54, 226.24, 228.96, 231.70, 234.46, 237.24, 240.04,
    242.86, 245.70, 248.56, 251.44, 254.34, 257.26, 260.20, 263.16, 266.14, 269.14, 272.16, 275.20};

// A weight of 0 at every fifth year from 1962 to 1982, 1 elsewhere:
//   D <- ifelse(t %% 5 == 2 & t < 26, 0, 1)
const std::vector<double> kZeroWeights = {1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0,
                                          1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

constexpr int k1986 = 26;
constexpr int k1995 = 35;

class ForecastScenarioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    work.seriesStore.dataType = kAnnual;
    work.seriesStore.observationCount = 36;
    addSeries("G", kG);
    addSeries("PG", kPg);
    addSeries("Y", kIncome);
    addSeries("POP", kPop);
    addSeries("D", kZeroWeights);
  }
  // The statement over 1960..1985, as after MUEST 1960 1985.
  void estimate(const std::string& statement) {
    ASSERT_EQ(run(statement, 0, 25), 1) << ::testing::PrintToString(messageTexts());
  }
  int forecast(int first, int last, EvaluationMode mode = EvaluationMode::kOriginal) {
    ForecastOptions options;
    options.first = first;
    options.last = last;
    options.mode = mode;
    return computeForecast(work, kNoWindow, options, result);
  }
  std::string lastMessage() const {
    return platform.messages.empty() ? "" : platform.messages.back().text;
  }
  ForecastResult result;
};

// Reference values from R 4.x over the data above, d holding the 36 years:
//   e <- d[1:26,]; new <- d[27:36,]
//   m <- lm(G ~ PG + Y, e, weights=(1/POP)^2)          # MCP (1/POP) G 1 PG Y
//   m <- lm(G ~ 0 + PG + Y, e, weights=Y^2)            # MCP (Y) G PG Y
//   m <- lm(G ~ PG + Y, e, weights=D^2)                # MCP (D) G 1 PG Y: 18 df, not 23
//   p <- predict(m, new, se.fit=TRUE); p$fit; p$se.fit
//   i <- predict(m, new, interval="prediction", weights=w(new)^2)
//   (i[,"upr"] - i[,"fit"]) / qt(0.975, m$df.residual)
// The last line, R's own prediction interval, equals sqrt(se.fit² + σ²/w(t)²).
TEST_F(ForecastScenarioTest, WeightedModelsWeightTheIndividualValuesVariance) {
  struct Case {
    const char* statement;
    std::vector<double> prediction, meanDeviation, individualDeviation;
  };
  const Case cases[] = {
      {"MCP (1/POP) G 1 PG Y",
       {208.39905084874940, 211.68722470479963, 214.34822555919050, 216.23157735689290,
        217.58358728596963, 218.96545040545539, 221.30523260033220, 225.13764842707076,
        230.15357895827307, 235.25350498364716},
       {0.78263657035550582, 0.82130458078395163, 0.81992227644393345, 0.81678490570028728,
        0.83356648887243534, 0.88568654769873112, 0.96120725638202886, 1.01357177524538256,
        1.02940300794042661, 1.04879779269151596},
       {1.9718226901632026, 2.0066020827539504, 2.0253266641013186, 2.0435301101497787,
        2.0698717083394911, 2.1109498166853240, 2.1631490843601893, 2.2063002541387133,
        2.2331085052493385, 2.2617030136615477}},
      {"MCP (Y) G PG Y",
       {208.70155159165509, 212.01041009277068, 214.67085837382993, 216.54907075857031,
        217.90910950013998, 219.32154976849932, 221.70001976015277, 225.55894262083615,
        230.57976696705370, 235.67151147623724},
       {0.40622463156235855, 0.40513207688736114, 0.37744334671349294, 0.36566521032405153,
        0.36741326262577811, 0.38535617469106193, 0.42469376492750627, 0.42847743658554704,
        0.39392032213699879, 0.41407235428893469},
       {1.3020810597485815, 1.2838672284911254, 1.2634823503127202, 1.2523146377683476,
        1.2458885097183636, 1.2415637022588561, 1.2399597419309063, 1.2227745374580226,
        1.1909495051170043, 1.1795862588347201}},
      {"MCP (D) G 1 PG Y",
       {208.591649924211, 211.89083718255017, 214.54400226633169, 216.41720910458355,
        217.77328625079221, 219.18097444757302, 221.55180940457228, 225.39938490665389,
        230.40629406170089, 235.48430382199126},
       {0.83536421198999422, 0.87842188839724, 0.88203753473708257, 0.88709562836468681,
        0.90707891052712397, 0.95616480568782614, 1.0343838632711884, 1.093711132941396,
        1.1246616152143167, 1.1773045687656682},
       {1.8737076587231805, 1.893296605843781, 1.8949768432277165, 1.8973364692505026,
        1.9067614359450642, 1.9305952862576454, 1.9705067876767202, 2.0022864595267578,
        2.0193590003812343, 2.0491444730230071}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    SetUp();
    estimate(c.statement);
    ASSERT_EQ(forecast(k1986, k1995), 0) << lastMessage();
    for (int t = k1986; t <= k1995; ++t) {
      const std::size_t i = static_cast<std::size_t>(t - k1986);
      EXPECT_NEAR(seriesValue("_PRED", t), c.prediction[i], 1e-7) << t;
      EXPECT_NEAR(seriesValue("_DTPVM", t), c.meanDeviation[i], 1e-8) << t;
      EXPECT_NEAR(seriesValue("_DTPVI", t), c.individualDeviation[i], 1e-8) << t;
    }
  }
}

TEST_F(ForecastScenarioTest, AnIndividualValueWithoutAWeightIsMissing) {
  estimate("MCP (1/POP) G 1 PG Y");
  setMissing("POP", 30);
  ASSERT_EQ(forecast(k1986, k1995), 0) << lastMessage();
  EXPECT_TRUE(seriesPresent("_PRED", 30));
  EXPECT_TRUE(seriesPresent("_DTPVM", 30));
  EXPECT_FALSE(seriesPresent("_DTPVI", 30));
  EXPECT_TRUE(seriesPresent("_DTPVI", 31));
}

TEST_F(ForecastScenarioTest, AnOrdinaryRegressionAfterAWeightedOneForgetsTheWeight) {
  estimate("MCP (1/POP) G 1 PG Y");
  estimate("MC G 1 PG Y");
  ASSERT_EQ(forecast(k1986, k1995), 0) << lastMessage();
  // sqrt(SCR/(n − k) + q(t)) with the ordinary regression's SCR.
  const double residualVariance = scalar("_SCR") / (26 - 3);
  for (int t = k1986; t <= k1995; ++t) {
    const double q = seriesValue("_DTPVM", t) * seriesValue("_DTPVM", t);
    EXPECT_NEAR(seriesValue("_DTPVI", t), std::sqrt(residualVariance + q), 1e-12) << t;
  }
}

// Each case runs after a forecast of 1986..1995 has stored its three series.
TEST_F(ForecastScenarioTest, RefusedPeriodsAndTheirCheckPoints) {
  struct Case {
    const char* name;
    int first, last;
    EvaluationMode mode;
    std::string message;  // empty: the forecast is made
    int presentFirst, presentLast;  // where the three series are present afterwards
  };
  const Case cases[] = {
      {"start after end", k1995, k1986, EvaluationMode::kOriginal, "Muestra no válida. Pto 11",
       0, -1},
      {"one observation", 30, 30, EvaluationMode::kOriginal, "Muestra no válida. Pto 11", 30, 30},
      {"1960..1961 in rates", 0, 1, EvaluationMode::kRates, "Muestra no válida. Pto 1", 0, 1},
      {"1960..1961 in increments", 0, 1, EvaluationMode::kIncrements,
       "Muestra no válida. Pto 1", 0, 1},
      {"1960..1961 on original values", 0, 1, EvaluationMode::kOriginal, "", 0, 1},
      {"1960..1962 in rates", 0, 2, EvaluationMode::kRates, "", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    estimate("MC G 1 PG Y");
    ASSERT_EQ(forecast(k1986, k1995), 0) << lastMessage();
    platform.messages.clear();
    EXPECT_EQ(forecast(c.first, c.last, c.mode), c.message.empty() ? 0 : 1);
    EXPECT_EQ(lastMessage(), c.message);
    for (const char* name : {"_PRED", "_DTPVM", "_DTPVI"}) {
      for (int t = 0; t < kMaxObservations; ++t) {
        ASSERT_EQ(seriesPresent(name, t), t >= c.presentFirst && t <= c.presentLast)
            << name << " " << t;
      }
    }
  }
}

}  // namespace
}  // namespace tarsil
