// The forecast command as a user meets it: the options dialog, the report window's lines from
// recorded drawing, its printout, and the refusals that open nothing and leave no series.
#include "estimation/forecast/forecast_window.h"

#include "services.h"
#include "tests/estimation/forecast_fixture.h"

namespace tarsil {
namespace {

constexpr int kFirstField = 185;
constexpr int kLastField = 186;
constexpr int kPredictionField = 187;
constexpr int kIncrementsRadio = 4052;

// The report of the forecast 1994..1999 of the fixture (evaluated 1994..1997): the statistics
// are the R values of forecast_test.cpp at four decimals.
const std::vector<std::string> kReport = {
    " Modelo: Minimos cuadrados",
    " Variable dependiente:          Y",
    " Regresores: 1 X X(-1)",
    " Período inicial pred.:     1994 Período final pred.:     1997",
    " Valores originales",
    "         Error absoluto medio (EAM)...:     0.2060",
    "         Error cuadrático medio (ECM).:     0.0626",
    "         Corre. valores obs.-pre.(COP):     0.9934",
    "  ",
    "         Ind. desig. de Theil.........:     0.0227",
    "                Componente de sesgo...:     0.0003",
    "                Componente varianza...:     0.0470",
    "                Componente aleatorio..:     0.9527",
};

class ForecastWindowTest : public ForecastTest {
 protected:
  int seriesNamed(const std::string& name) const { return findSeries(*work, name); }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

TEST_F(ForecastWindowTest, TheDialogOpensTheReportWhichPrintsScrollsAndClearsItsColumnsOnClose) {
  platform.onDialog(kForecastOptionsDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Predicción y evaluación de la capacidad predictiva");
    EXPECT_EQ(d.text(kFirstField), "");
    EXPECT_EQ(d.text(kLastField), "");
    EXPECT_EQ(d.text(kPredictionField), "_PRED");
    EXPECT_EQ(d.text(188), "_DTPVM");
    EXPECT_EQ(d.text(189), "_DTPVI");
    EXPECT_TRUE(d.isChecked(4050));
    d.type(kFirstField, "1994");
    d.type(kLastField, " 1999");
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());  // stays with its entries for another forecast
    EXPECT_EQ(d.text(kFirstField), "1994");
    d.press(kIdCancel);
  });
  int comparedColumn = -1;
  platform.onModalWindow("prediccion", [&](HeadlessWindow& w) {
    EXPECT_EQ(w.spec().caption, "Predicción y evaluación de la capacidad predictiva");
    EXPECT_EQ(w.spec().menuName, "MENU_2");
    const RecordingCanvas canvas = w.paint();
    EXPECT_EQ(canvas.texts(), kReport);
    comparedColumn = forecastState().result.comparedPredictionColumn;
    EXPECT_EQ(work->seriesStore.presence[5][comparedColumn], 1);
    // The position stops at the last line, although the bar runs to 20.
    for (int i = 0; i < 30; ++i)
      w.procedure().onScroll(w, ScrollBar::kVertical, ScrollAction::kLineDown, 0);
    const RecordingCanvas scrolled = w.paint();
    EXPECT_EQ(w.scrollPosition(ScrollBar::kVertical), 12);
    EXPECT_EQ(scrolled.texts(), std::vector<std::string>{kReport[12]});
    // On original values there is no diagram: "&Gráficos" is greyed, and does nothing else
    // than return to the top if it comes all the same.
    ASSERT_EQ(w.menuEnabled_.count(2007), 1u);
    EXPECT_FALSE(w.menuEnabled_.at(2007));
    w.procedure().onCommand(w, 2007);
    EXPECT_EQ(w.paint().texts().size(), kReport.size());
    w.procedure().onCommand(w, 2006);
    w.procedure().onCommand(w, kIdCancel);
  });
  EXPECT_EQ(onForecastCommand(*work, kNoWindow), 0);
  EXPECT_TRUE(platform.messages.empty()) << messages()[0];
  EXPECT_EQ(platform.modalWindows.size(), 1u);

  ASSERT_EQ(platform.documents.size(), 1u);
  ASSERT_EQ(platform.documents[0].pages.size(), 1u);
  std::vector<std::string> printed = platform.documents[0].pages[0].texts();
  ASSERT_EQ(printed.size(), kReport.size() + 1);
  EXPECT_EQ(printed[0], "Predicción y evaluación de la capacidad predictiva");
  printed.erase(printed.begin());
  EXPECT_EQ(printed, kReport);

  // The three series stay over the period typed; the comparison columns are empty again.
  const int prediction = seriesNamed("_PRED");
  ASSERT_GE(prediction, 0);
  EXPECT_GE(seriesNamed("_DTPVM"), 0);
  EXPECT_GE(seriesNamed("_DTPVI"), 0);
  EXPECT_EQ(work->seriesStore.presence[9][prediction], 1);
  EXPECT_NEAR(work->seriesStore.values[9][prediction], kPrediction[5], 1e-9);
  ASSERT_GE(comparedColumn, work->seriesStore.seriesCount);
  for (int t = 0; t < kMaxObservations; ++t)
    ASSERT_EQ(work->seriesStore.presence[t][comparedColumn], 0) << t;
}

TEST_F(ForecastWindowTest, IncrementsReportTheirModeAndOfferTheDiagram) {
  work->lastRegression.lastMethodCode = 13;
  platform.onDialog(kForecastOptionsDialog, [](HeadlessDialog& d) {
    d.type(kFirstField, "1994");
    d.type(kLastField, "1997");
    d.press(kIncrementsRadio);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  platform.onModalWindow("prediccion", [](HeadlessWindow& w) {
    const std::vector<std::string> texts = w.paint().texts();
    ASSERT_EQ(texts.size(), kReport.size());
    EXPECT_EQ(texts[0], " Modelo: Mínimos cuadrados ponderados");
    EXPECT_EQ(texts[4], " Incrementos absolutos");
    // The increments' ECM: (P(t) − Y(t−1)) − (Y(t) − Y(t−1)) = P(t) − Y(t), as on levels.
    EXPECT_EQ(texts[6], kReport[6]);
    EXPECT_TRUE(w.menuEnabled_.at(2007));
    w.procedure().onCommand(w, 2007);
    w.procedure().onCommand(w, kIdCancel);
  });
  platform.onModalWindow("DiagramaPrediccion", [](HeadlessWindow& w) {
    EXPECT_EQ(w.spec().caption, "Diagrama predicción-observación");
    w.procedure().onCommand(w, kIdCancel);
  });
  onForecastCommand(*work, kNoWindow);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(platform.modalWindows.size(), 2u);
}

TEST_F(ForecastWindowTest, PeriodsMatchTheLabelsTextOrNumber) {
  SeriesStore& store = work->seriesStore;
  const char* quarters[] = {"1973.1", "1973.2", "1973.3", "1973.4", "1974.1"};
  for (int t = 0; t < 5; ++t) {
    std::memset(store.periodLabels[t], ' ', kPeriodLabelSize - 1);
    std::memcpy(store.periodLabels[t], quarters[t], 6);
  }
  struct Case {
    const char* typed;
    int observation;
  };
  const Case cases[] = {
      {"1973.2", 1},  {"  1973.20", 1}, {"1974.1", 4},
      {"1973", -1},   // a bare year in a quarterly work: no label holds it
      {"", 5},        // empty: the first blank label, just after the data (10 in the fixture)
      {"1997", 7},    // the annual labels that remain from 1997 on
  };
  for (const Case& c : cases) {
    const int expected = c.observation == 5 ? 10 : c.observation;
    EXPECT_EQ(matchPeriodLabel(store, c.typed), expected) << '"' << c.typed << '"';
  }
}

TEST_F(ForecastWindowTest, BadInputShowsItsMessageOpensNoWindowAndLeavesNoSeries) {
  struct Case {
    const char* name;
    void (*spoil)(Workspace&);
    const char* first;
    const char* prediction;
    std::string message;
    bool dialogOpens;
  };
  const Case cases[] = {
      {"no regression", [](Workspace& w) { w.lastRegression.lastRegressorCount = 0; }, "1994",
       "_PRED", "Realice una regresión", false},
      {"no data type", [](Workspace& w) { w.seriesStore.dataType = 6; }, "1994", "_PRED",
       "Tipo de datos no válido", false},
      {"results deleted", [](Workspace& w) { w.matrixTable.count = 0; }, "1994", "_PRED",
       "No existe la matriz Beta. Pto 1", true},
      {"regressor deleted", [](Workspace& w) { std::memcpy(w.seriesStore.seriesNames[1], "Z", 1); },
       "1994", "_PRED", "Se ha borrado la variable X. Pto 1", true},
      {"name against the rule", [](Workspace&) {}, "1994", "1ABC", "Nombre no válido: 1ABC", true},
      {"name of the dependent", [](Workspace&) {}, "1994", "y", "Nombre no válido: y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    platform.messages.clear();
    platform.dialogs.clear();
    platform.modalWindows.clear();
    c.spoil(*work);
    const std::string first = c.first;
    const std::string prediction = c.prediction;
    platform.onDialog(kForecastOptionsDialog, [&](HeadlessDialog& d) {
      d.type(kFirstField, first);
      d.type(kLastField, "1999");
      d.type(kPredictionField, prediction);
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    onForecastCommand(*work, kNoWindow);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.message);
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
    EXPECT_EQ(platform.dialogs.size(), c.dialogOpens ? 1u : 0u);
    EXPECT_TRUE(platform.modalWindows.empty());
    EXPECT_EQ(work->seriesStore.seriesCount, 2);
  }
}

TEST_F(ForecastWindowTest, EmptyPeriodsForecastTheFirstObservationAfterTheDataAndRefuse) {
  platform.onDialog(kForecastOptionsDialog, [](HeadlessDialog& d) {
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  onForecastCommand(*work, kNoWindow);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Muestra no válida. Pto 11");
  EXPECT_TRUE(platform.modalWindows.empty());
}

// A number wider than its nine characters is rounded to the decimals they hold.
TEST_F(ForecastWindowTest, StatisticsKeepFourDecimalsButNeverIntegerDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {123456.78901, "123456.79"}, {0.5, "   0.5000"}, {-0.123, "  -0.1230"},
      {-12345.6, "-12345.60"},     {1234567890.5, "1.235E+09"}, {-12345.67851, "-12345.68"},
      {99999.99996, "100000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(forecastNumberText(c.value), c.text) << c.value;
}

// A nonzero statistic that would read 0.0000 takes the exponent form of its nine characters.
TEST_F(ForecastWindowTest, ATinyStatisticNeverReadsAsZero) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {4.9e-5, "4.900E-05"}, {-2e-12, "-2.00E-12"}, {5.1e-5, "   0.0001"},
      {1e-300, "1.00E-300"}, {0.0, "   0.0000"},  {-0.0, "  -0.0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(forecastNumberText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tarsil
