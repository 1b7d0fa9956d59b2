// The autocorrelation functions: coefficients and bands against an independent computation,
// the refusals, the table's lines, the graph's bars and both printouts.
#include "estimation/analysis/autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "nagg13.h"
#include "tests/analysis/analysis_fixture.h"

namespace tarsil {
namespace {

// The reference series: AR(1) with φ = 0.7 (n = 400, seed 12345) and a trend 0.05·t plus
// noise (n = 100, seed 777). The same generator in Python wrote them to ar1.txt and trend.txt,
// and R 4.2 (Debian r-base-core) gave the values below:
//   x <- scan("ar1.txt"); a <- acf(x, lag.max=10, plot=FALSE)$acf[2:11]
//   pacf(x, lag.max=10, plot=FALSE)$acf[1:10]; 1.96*sqrt((1+2*cumsum(a^2))/length(x))
//   (the same with y <- scan("trend.txt") and lag.max=6)
std::vector<double> ar1Series() {
  ReferenceNoise noise(12345);
  std::vector<double> x;
  double previous = 0.0;
  for (int t = 0; t < 400; ++t) x.push_back(previous = 0.7 * previous + noise.next());
  return x;
}
std::vector<double> trendSeries() {
  ReferenceNoise noise(777);
  std::vector<double> x;
  for (int t = 0; t < 100; ++t) x.push_back(0.05 * t + noise.next());
  return x;
}

struct Reference {
  const char* name;
  std::vector<double> (*series)();
  std::vector<double> acf;
  std::vector<double> pacf;
  std::vector<double> widening;
};
const Reference kReferences[] = {
    {"AR1", ar1Series,
     {0.698823718360, 0.508318464058, 0.375339193943, 0.315580353244, 0.264893962694,
      0.193024726201, 0.125915403546, 0.069551669556, 0.056387412897, 0.007786554643},
     {0.698823718360, 0.039018965673, 0.013129318374, 0.076714219629, 0.017450963401,
      -0.046867170536, -0.031224693005, -0.029539113560, 0.031325713478, -0.072455666163},
     {0.137783580125, 0.154749556196, 0.163258809198, 0.169015922113, 0.172957175216,
      0.175013846851, 0.175881731436, 0.176145680899, 0.176318953916, 0.176322256393}},
    {"TREND", trendSeries,
     {0.932948767788, 0.890868069979, 0.860849193824, 0.835915526102, 0.802298199948,
      0.768903314322},
     {0.932948767788, 0.157975498050, 0.107861856184, 0.067661186737, -0.045843410909,
      -0.023542380640},
     {0.324484307731, 0.407759082233, 0.472445439809, 0.526204731866, 0.571267735935,
      0.609730145290}},
};

constexpr int kSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};

class AutocorrelationTest : public AnalysisTest {
 protected:
  AutocorrelationState& state = autocorrelationState();
  void start(int first, int last, int command = kAutocorrelationCommand) {
    state.work = &work;
    state.first = first;
    state.last = last;
    state.command = command;
    state.decimals = 4;
  }
};

TEST_F(AutocorrelationTest, CoefficientsAndBandsAgainstAnIndependentComputation) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(r.name);
    const std::vector<double> x = r.series();
    addSeries(r.name, x, 5);
    const std::string name = std::string(r.name) + std::string(12 - std::strlen(r.name), ' ');
    const int lags = static_cast<int>(r.acf.size());
    start(5, 5 + static_cast<int>(x.size()) - 1);
    ASSERT_EQ(computeAutocorrelation(lags, name, kNoWindow), 1);
    EXPECT_NEAR(state.uniformBand, 1.96 / std::sqrt(static_cast<double>(x.size())), 1e-15);
    for (int k = 1; k <= lags; ++k) {
      EXPECT_NEAR(state.coefficients[k], r.acf[k - 1], 1e-11) << k;
      EXPECT_NEAR(state.bandWidths[k], r.widening[k - 1], 1e-11) << k;
    }
    EXPECT_EQ(state.coefficients[lags + 1], 0.0);
    start(5, 5 + static_cast<int>(x.size()) - 1, kPartialAutocorrelationCommand);
    ASSERT_EQ(computePartialAutocorrelation(lags, name, kNoWindow), 1);
    for (int k = 1; k <= lags; ++k) EXPECT_NEAR(state.coefficients[k], r.pacf[k - 1], 1e-10) << k;
  }
  EXPECT_TRUE(platform.messages.empty());
}

// The coefficients of both functions to the last bit: each r_k its sum of products in the
// order of t in extended precision over c0, for lag counts that end the lags computed together
// at every place (up to r_n, which has no product and is 0).
TEST_F(AutocorrelationTest, CoefficientsSumInTheOrderOfTimeToTheLastBit) {
  std::vector<double> x;
  for (int t = 0; t < 40; ++t) x.push_back(std::cos(0.7 * t * t) * 50 + 0.25 * t);
  addSeries("B", x, 3);
  const int n = static_cast<int>(x.size());
  long double sum = 0;
  for (double v : x) sum += v;
  const long double mean = sum / n;
  long double c0 = 0;
  for (double v : x) c0 += (v - mean) * (v - mean);
  const auto expected = [&](int k) {
    long double ck = 0;
    for (int t = k; t < n; ++t) ck += (x[t] - mean) * (x[t - k] - mean);
    return static_cast<double>(ck / c0);
  };
  for (int lags : {1, 2, 3, 4, 5, 37, 38, 39, 40}) {
    SCOPED_TRACE(lags);
    start(3, 3 + n - 1);
    ASSERT_EQ(computeAutocorrelation(lags, "B           ", kNoWindow), 1);
    for (int k = 1; k <= lags; ++k) EXPECT_EQ(state.coefficients[k], expected(k)) << k;
    EXPECT_EQ(state.coefficients[lags + 1], 0.0);
  }
  EXPECT_TRUE(platform.messages.empty());
}

// Over a long sample with the largest lag count, the ACF's coefficients are the library's
// autocorrelations and the PACF's the library's partial autocorrelations of them, to the last
// bit; also for a series whose deviations go beyond the range of a double.
TEST_F(AutocorrelationTest, BothFunctionsGiveTheLibrarysValuesOverALongSample) {
  std::vector<double> wave, wide;
  for (int t = 0; t < 1200; ++t) {
    wave.push_back(std::sin(12.9898 * (t + 1)) * 43.7 + std::cos(0.37 * t) * 5);
    wide.push_back((t % 7 == 0 ? 1.5e308 : -1.5e308) + t * 1e301);
  }
  for (const auto& [name, x] : {std::pair{"WAVE        ", wave}, std::pair{"WIDE        ", wide}}) {
    SCOPED_TRACE(name);
    addSeries(std::string(name).substr(0, 4), x, 2);
    const int n = static_cast<int>(x.size());
    std::vector<double> r(kMaxLagCount + 1, 0.0), p(kMaxLagCount + 1, 0.0);
    ASSERT_EQ(computeAutocorrelations(x.data(), n, kMaxLagCount, r.data()), g13Done);
    ASSERT_EQ(computePartialAutocorrelations(r.data(), kMaxLagCount, kMaxLagCount, p.data()),
              g13Done);
    start(2, 2 + n - 1);
    ASSERT_EQ(computeAutocorrelation(kMaxLagCount, name, kNoWindow), 1);
    for (int k = 1; k <= kMaxLagCount; ++k) ASSERT_EQ(state.coefficients[k], r[k - 1]) << k;
    start(2, 2 + n - 1, kPartialAutocorrelationCommand);
    ASSERT_EQ(computePartialAutocorrelation(kMaxLagCount, name, kNoWindow), 1);
    for (int k = 1; k <= kMaxLagCount; ++k) ASSERT_EQ(state.coefficients[k], p[k - 1]) << k;
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(AutocorrelationTest, RefusalsWithTheirMessages) {
  addSeries("X", ar1Series());
  addSeries("CONST", std::vector<double>(50, 2.0));
  std::vector<double> holed = ar1Series();
  holed[17] = kMissing;
  addSeries("HOLED", holed);
  struct Case {
    const char* series;
    int lags;
    int last;
    const char* message;
    const char* caption;
  };
  const Case cases[] = {
      {"NADA        ", 5, 399, "Serie no válida.", "Aviso"},
      {"X           ", 0, 399, "Número de retardos no válido", "Aviso"},
      {"X           ", 500, 399, "Número de retardos no válido", "Aviso"},
      {"X           ", 11, 9, "Número de retardos no válido", "Aviso"},  // K > n
      // The series and its first missing observation, as the estimations name them.
      {"HOLED       ", 5, 399, "Existen valores missing: [HOLED] en 18", "Proceso cancelado"},
      {"CONST       ", 5, 49, "No se puede calcular el coeficiente.", "Aviso"},
  };
  for (const Case& c : cases) {
    for (int command : {kAutocorrelationCommand, kPartialAutocorrelationCommand}) {
      platform.messages.clear();
      start(0, c.last, command);
      const int result = command == kAutocorrelationCommand
                             ? computeAutocorrelation(c.lags, c.series, kNoWindow)
                             : computePartialAutocorrelation(c.lags, c.series, kNoWindow);
      EXPECT_EQ(result, 0) << c.series << c.lags;
      ASSERT_EQ(platform.messages.size(), 1u) << c.series << c.lags;
      EXPECT_EQ(platform.messages[0].text, c.message);
      EXPECT_EQ(platform.messages[0].caption, c.caption);
    }
  }
}

// The ACF lists lags 1 .. n; the PACF's library routines take fewer lags than values. A
// sample of fewer than two observations cannot be computed, whatever the lag count.
TEST_F(AutocorrelationTest, LagCountsAgainstTheSampleLength) {
  const std::vector<double> x = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
  addSeries("X", x);
  const std::string name = "X           ";
  constexpr const char* kLags = "Número de retardos no válido";
  constexpr const char* kCannot = "No se puede calcular el coeficiente.";
  struct Case {
    const char* name;
    int command, first, last, lags;
    const char* message;  // nullptr: computed
  };
  const Case cases[] = {
      {"ACF, K = n", kAutocorrelationCommand, 0, 9, 10, nullptr},
      {"ACF, K = n + 1", kAutocorrelationCommand, 0, 9, 11, kLags},
      {"ACF, n = 2, K = 2", kAutocorrelationCommand, 0, 1, 2, nullptr},
      {"PACF, K = n - 1", kPartialAutocorrelationCommand, 0, 9, 9, nullptr},
      {"PACF, K = n", kPartialAutocorrelationCommand, 0, 9, 10, kLags},
      {"ACF, one observation, K = 1", kAutocorrelationCommand, 3, 3, 1, kCannot},
      {"ACF, one observation, K = 5", kAutocorrelationCommand, 3, 3, 5, kCannot},
      {"ACF, one observation, K = 0", kAutocorrelationCommand, 3, 3, 0, kCannot},
      {"ACF, one observation, K = 600", kAutocorrelationCommand, 3, 3, 600, kCannot},
      {"PACF, one observation, K = 1", kPartialAutocorrelationCommand, 3, 3, 1, kCannot},
      {"ACF, empty sample", kAutocorrelationCommand, 4, 3, 1, kCannot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.messages.clear();
    start(c.first, c.last, c.command);
    const int result = c.command == kAutocorrelationCommand
                           ? computeAutocorrelation(c.lags, name, kNoWindow)
                           : computePartialAutocorrelation(c.lags, name, kNoWindow);
    if (c.message == nullptr) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(platform.messages.empty());
    } else {
      EXPECT_EQ(result, 0);
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text, c.message);
      EXPECT_EQ(platform.messages[0].caption, "Aviso");
    }
  }

  // K = n: r_{n-1} pairs the last value with the first; r_n is an empty sum.
  start(0, 9);
  ASSERT_EQ(computeAutocorrelation(10, name, kNoWindow), 1);
  double mean = 0;
  for (double v : x) mean += v / 10;
  double c0 = 0;
  for (double v : x) c0 += (v - mean) * (v - mean);
  EXPECT_NEAR(state.coefficients[9], (x[9] - mean) * (x[0] - mean) / c0, 1e-15);
  EXPECT_EQ(state.coefficients[10], 0.0);
  double squares = 0;
  for (int k = 1; k <= 10; ++k) squares += state.coefficients[k] * state.coefficients[k];
  EXPECT_NEAR(state.bandWidths[10], 1.96 * std::sqrt((1 + 2 * squares) / 10), 1e-15);
  // The table lists lags 1 to 10, r_10 as 0.
  state.lagCount = 10;
  state.bandType = kUniformBand;
  const AnalysisLines lines = autocorrelationTableLines(state);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7].text.substr(0, 20), "   10         0.0000");
}

TEST_F(AutocorrelationTest, TableLinesWithAndWithoutTheWideningBand) {
  addSeries("X", ar1Series());
  start(0, 399);
  ASSERT_EQ(computeAutocorrelation(10, "X           ", kNoWindow), 1);
  state.seriesName = "X           ";
  state.lagCount = 10;
  state.bandType = kUniformBand;
  AnalysisLines lines = autocorrelationTableLines(state);
  ASSERT_EQ(lines.size(), 8u);  // four head lines, lags 1-3, 4-6, 7-9, 10-12
  EXPECT_EQ(lines[0].text, " Coeficiente de Autocorrelación Estimada de la Serie:  X           ");
  EXPECT_EQ(lines[3].text, " Retardo  Coeficiente   Retardo  Coeficiente   Retardo  Coeficiente");
  EXPECT_EQ(lines[4].text,
            "    1         0.6988       2         0.5083       3         0.3753");
  EXPECT_EQ(lines[7].text, "   10         0.0078      11" + std::string(20, ' ') + " 12" + std::string(15, ' '));
  EXPECT_EQ(lines[7].text.size(), 66u);
  EXPECT_EQ(lines[4].text.size(), 66u);
  EXPECT_EQ(lines[3].group, 2u);
  EXPECT_EQ(lines[4].group, 1u);

  state.bandType = kWideningBand;
  state.decimals = 6;
  state.coefficients[1] = -0.123456;  // rounded to the five decimals its 8 characters hold
  lines = autocorrelationTableLines(state);
  EXPECT_EQ(lines[3].text, " Ret.  Coefic.  Des.T.  Ret.  Coefic.  Des.T.  Ret.  Coefic.  Des.T.");
  EXPECT_EQ(lines[4].text.substr(0, 23), "    1 -0.12346 0.137784");
  // Values whose next digit is 5 to 9, each in the 8 characters of the widening band's table.
  const struct {
    double value;
    int decimals;
    const char* shown;
  } eights[] = {{-0.987657, 6, "-0.98766"}, {-0.999996, 6, "-1.00000"},
                {1.0000096, 6, "1.000010"}, {-0.1234567, 5, "-0.12346"}};
  for (const auto& c : eights) {
    state.decimals = c.decimals;
    state.coefficients[1] = c.value;
    lines = autocorrelationTableLines(state);
    EXPECT_EQ(lines[4].text.substr(6, 8), c.shown) << c.value;
  }
  state.decimals = 6;
  EXPECT_EQ(lines[4].text.size(), 69u);
  EXPECT_EQ(formatNumber11(0.5, 9), "   0.500000");
  // 0.5 rounds to the even 0 without decimals: a nonzero coefficient never reads as zero.
  EXPECT_EQ(formatNumber11(0.5, 0), " 5.0000E-01");
}

// A nonzero coefficient or half-width whose shown digits would all be zero takes the exponent
// form of its field (printf's "%.*E" with the most digits that fit), sign kept, in both
// tables; a zero stays as it was.
TEST_F(AutocorrelationTest, ATinyCoefficientNeverReadsAsZero) {
  addSeries("X", ar1Series());
  start(0, 399);
  ASSERT_EQ(computeAutocorrelation(10, "X           ", kNoWindow), 1);
  state.seriesName = "X           ";
  state.lagCount = 3;
  state.coefficients[1] = 4e-7;   // 0.000000 at six decimals
  state.coefficients[2] = 6e-7;   // 0.000001: fixed
  state.coefficients[3] = -3e-5;
  state.decimals = 6;
  state.bandType = kUniformBand;
  AnalysisLines lines = autocorrelationTableLines(state);
  EXPECT_EQ(lines[4].text,
            "    1     4.0000E-07       2       0.000001       3      -0.000030");
  state.decimals = 2;
  lines = autocorrelationTableLines(state);
  EXPECT_EQ(lines[4].text,
            "    1     4.0000E-07       2     6.0000E-07       3     -3.000E-05");
  state.bandType = kWideningBand;
  state.bandWidths[2] = 2e-9;
  lines = autocorrelationTableLines(state);
  EXPECT_EQ(lines[4].text.substr(0, 14), "    1 4.00E-07");
  EXPECT_EQ(lines[4].text.substr(23, 23), "    2 6.00E-07 2.00E-09");
  EXPECT_EQ(lines[4].text.substr(46, 14), "    3 -3.0E-05");
  EXPECT_EQ(formatNumber11(0.0, 0), "          0");
  EXPECT_EQ(formatNumber11(-0.0, 2), "      -0.00");
  EXPECT_EQ(formatNumber11(0.006, 2), "       0.01");
  EXPECT_EQ(formatNumber11(5e-324, 5), " 4.941E-324");
}

// Every field of a data line stands apart from its neighbours at every decimals setting, in
// both tables and with both bands: the line splits at blanks into lag, coefficient (and
// half-width) three times, each number reading back as its value to the shown decimals.
TEST_F(AutocorrelationTest, TableFieldsStayApartAtEveryDecimalsSetting) {
  addSeries("X", trendSeries());
  for (int command : {kAutocorrelationCommand, kPartialAutocorrelationCommand}) {
    start(0, 99, command);
    ASSERT_EQ(command == kAutocorrelationCommand
                  ? computeAutocorrelation(12, "X           ", kNoWindow)
                  : computePartialAutocorrelation(12, "X           ", kNoWindow),
              1);
    state.lagCount = 12;
    // Negative values take the sign's place: the widest texts the fields get.
    state.coefficients[4] = -0.987654;
    state.coefficients[11] = -0.123456;
    for (int band : {kUniformBand, kWideningBand}) {
      state.bandType = band;
      for (int decimals = 0; decimals <= 6; ++decimals) {
        SCOPED_TRACE("command " + std::to_string(command) + " band " + std::to_string(band) +
                     " decimals " + std::to_string(decimals));
        state.decimals = decimals;
        const AnalysisLines lines = autocorrelationTableLines(state);
        ASSERT_EQ(lines.size(), 8u);
        // Shown to 6 decimals, or 5 where a sign cuts a value to 8 characters.
        const double tolerance = std::max(0.5 * std::pow(10.0, -decimals), 1e-5);
        for (int row = 0; row < 4; ++row) {
          const std::string& text = lines[static_cast<std::size_t>(4 + row)].text;
          EXPECT_LE(text.size(), 70u) << text;
          std::istringstream fields(text);
          std::vector<std::string> tokens;
          for (std::string token; fields >> token;) tokens.push_back(token);
          const std::size_t perLag = band == kWideningBand ? 3 : 2;
          ASSERT_EQ(tokens.size(), 3 * perLag) << text;
          for (int i = 0; i < 3; ++i) {
            const int lag = 1 + 3 * row + i;
            const std::size_t at = static_cast<std::size_t>(i) * perLag;
            EXPECT_EQ(tokens[at], std::to_string(lag)) << text;
            EXPECT_NEAR(std::stod(tokens[at + 1]), state.coefficients[lag], tolerance) << text;
            if (band == kWideningBand) {
              EXPECT_NEAR(std::stod(tokens[at + 2]), state.bandWidths[lag], tolerance) << text;
            }
          }
        }
      }
    }
  }
}

// The graph window of any size prints whole: nothing leaves the page, and the scale, the
// title and the same lag numbers are on it.
TEST_F(AutocorrelationTest, GraphPrintsWholeWhateverTheWindowSize) {
  addSeries("X", ar1Series());
  const Size pages[] = {{2480, 3508}, {1240, 1754}};
  const std::optional<Size> windows[] = {std::nullopt, Size{1600, 1000}, Size{4000, 3000}};
  for (const Size page : pages)
    for (const std::optional<Size>& window : windows) {
      SCOPED_TRACE("page " + std::to_string(page.width) + " window " +
                   (window ? std::to_string(window->width) : "template"));
      platform.documents.clear();
      platform.printerPageSize = page;
      platform.onDialog(kAutocorrelationDialog, [](HeadlessDialog& d) {
        d.type(204, "20");
        d.choose(3001, 0);
        d.choose(3008, 1);
        d.type(130, "Función de autocorrelación de X");
        d.press(kIdOk);
        d.press(kIdCancel);
      });
      platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& table) {
        platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& graph) {
          if (window) graph.resize(*window);
          graph.paint();
          graph.procedure().onCommand(graph, 2006);
          graph.procedure().onCommand(graph, 2021);
        });
        table.procedure().onCommand(table, 2007);
        table.procedure().onCommand(table, 2021);
      });
      EXPECT_EQ(openAutocorrelationTest(work, kNoWindow, 0, 399, kAutocorrelationCommand), 0);
      ASSERT_EQ(platform.documents.size(), 1u);
      const PrintedPage& printed = platform.documents[0].pages[0];
      EXPECT_EQ(drawingOutside(printed.ops, page), std::vector<std::string>{});
      const std::vector<std::string> texts = printed.texts();
      for (const char* text : {"   1", "  -1", "Función de autocorrelación de X", "20"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
}

TEST_F(AutocorrelationTest, TheCommandRunsTheOptionsTableAndGraphAndPrintsBoth) {
  addSeries("PIB", {1, 2, 3});
  addSeries("X", ar1Series());
  platform.onDialog(kAutocorrelationDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.items(3008), (std::vector<std::string>{"Uniforme", "Arma", "Sin banda"}));
    EXPECT_EQ(d.text(130), " ");
    d.type(204, " 12xyz");
    d.choose(3001, 1);
    d.choose(3008, 1);
    d.type(130, "Función de autocorrelación de X");
    d.press(4012);
    d.press(1015);  // the title goes below the plot
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  platform.onModalWindow("autocorrelacion", [this](HeadlessWindow& table) {
    EXPECT_EQ(table.spec().caption, "Contrastes de autocorrelación estimada");
    EXPECT_EQ(table.spec().menuName, "MENU_2");
    EXPECT_TRUE(table.paint().hasText("Ret.  Coefic.  Des.T."));
    table.procedure().onCommand(table, 2006);
    platform.onModalWindow("autocorrelacion", [](HeadlessWindow& graph) {
      const RecordingCanvas canvas = graph.paint();
      // Twelve bars, each numbered under the plot (their spacing clears "12"), and the title
      // below it.
      EXPECT_EQ(canvas.count(RecordingCanvas::OpKind::kFill), 12);
      const std::vector<std::string> texts = canvas.texts();
      for (int k = 1; k <= 12; ++k)
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(k)), texts.end()) << k;
      EXPECT_FALSE(canvas.hasText("13"));
      EXPECT_TRUE(canvas.hasText("Función de autocorrelación de X"));
      graph.procedure().onCommand(graph, 2006);
      graph.procedure().onCommand(graph, 2021);
    });
    table.procedure().onCommand(table, 2007);
    table.procedure().onCommand(table, 2021);
  });
  EXPECT_EQ(openAutocorrelationTest(work, kNoWindow, 0, 399, kAutocorrelationCommand), 0);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(state.lagCount, 12);
  EXPECT_EQ(state.bandType, kWideningBand);
  EXPECT_EQ(state.lagMarkMode, kMarksBelow);
  EXPECT_EQ(state.titleBelow, 1);
  ASSERT_EQ(platform.documents.size(), 2u);
  EXPECT_TRUE(platform.documents[0].pages[0].texts().size() == 8u);
  const std::vector<std::string> graphTexts = platform.documents[1].pages[0].texts();
  EXPECT_NE(std::find(graphTexts.begin(), graphTexts.end(), "Función de autocorrelación de X"),
            graphTexts.end());
  EXPECT_NE(std::find(graphTexts.begin(), graphTexts.end(), "10"), graphTexts.end());
}

TEST_F(AutocorrelationTest, ALongTablePrintsOnPagesInOrderEachWithItsBox) {
  addSeries("X", ar1Series());
  start(0, 399);
  ASSERT_EQ(computeAutocorrelation(300, "X           ", kNoWindow), 1);
  state.seriesName = "X           ";
  state.lagCount = 300;
  state.bandType = kUniformBand;
  state.lines = autocorrelationTableLines(state);
  ASSERT_EQ(state.lines.size(), 104u);
  state.printColumns = 70;
  platform.printerPageSize = Size{1200, 1000};  // 55 rows of 18 pixels a page
  EXPECT_EQ(printByKind(work, kNoWindow, "", 4), 0);
  ASSERT_EQ(platform.documents.size(), 1u);  // one job, its pages in order
  EXPECT_TRUE(platform.documents[0].ended);
  const auto pages = platform.receivedPages();
  ASSERT_GE(pages.size(), 3u);
  std::vector<std::string> printed;
  int number = 0;
  for (const PrintedPage& page : pages) {
    // Each page carries its number once, the first one too.
    ++number;
    const std::string numbered =
        "Página.: " + std::string(number < 10 ? "  " : " ") + std::to_string(number);
    int numbers = 0;
    for (const auto& text : page.texts()) {
      if (text.rfind("Página.:", 0) == 0) {
        EXPECT_EQ(text, numbered);
        ++numbers;
      } else {
        printed.push_back(text);
      }
    }
    EXPECT_EQ(numbers, 1);
    // A page opens with a rule at its top row.
    const auto& first = page.ops.front();
    EXPECT_EQ(first.kind, RecordingCanvas::OpKind::kLine);
    EXPECT_EQ(first.rect.top, first.rect.bottom);
  }
  ASSERT_EQ(printed.size(), 104u);
  for (std::size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(printed[i], state.lines[i].text) << i;
  EXPECT_EQ(platform.openPrinterDevices, 0);
}

// The table's window scrolls from the keys as a text view does: Down a line, PgDn a screenful,
// End to the screen whose foot is the last line, Home back to the first screen.
TEST_F(AutocorrelationTest, TheTableWindowScrollsFromTheKeys) {
  addSeries("X", ar1Series());
  platform.onDialog(kAutocorrelationDialog, [](HeadlessDialog& d) {
    d.type(204, "300");
    d.choose(3001, 0);  // X
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  std::vector<std::vector<std::string>> screens;
  std::vector<int> positions;
  std::vector<std::string> lines;
  platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& table) {
    for (const auto& line : autocorrelationState().lines) lines.push_back(line.text);
    screens.push_back(table.paint().texts());
    for (Key key : {Key::kDown, Key::kPageDown, Key::kEnd, Key::kPageDown, Key::kPageUp,
                    Key::kHome}) {
      EXPECT_TRUE(table.procedure().onKeyDown(table, key, {}));
      screens.push_back(table.paint().texts());
      positions.push_back(table.scrollPosition(ScrollBar::kVertical));
    }
    EXPECT_FALSE(table.modalEnded());
    table.procedure().onCommand(table, 2021);
  });
  EXPECT_EQ(openAutocorrelationTest(work, kNoWindow, 0, 399, kAutocorrelationCommand), 0);
  EXPECT_TRUE(platform.messages.empty());
  ASSERT_EQ(screens.size(), 7u);
  ASSERT_GT(lines.size(), 3 * screens[0].size());  // several screens of lines
  // Down: the second line first; PgDn: one screenful further on.
  EXPECT_EQ(positions[0], 1);
  EXPECT_EQ(screens[1].front(), lines[1]);
  EXPECT_EQ(positions[1], 1 + static_cast<int>(screens[1].size()));
  EXPECT_EQ(screens[2].front(), lines[static_cast<std::size_t>(positions[1])]);
  // End: the screen whose last line is the table's last, one line more would not fit;
  // PgDn there stays.
  EXPECT_EQ(screens[3].front(), lines[static_cast<std::size_t>(positions[2])]);
  EXPECT_EQ(screens[3].back(), lines.back());
  EXPECT_EQ(static_cast<std::size_t>(positions[2]) + screens[3].size(), lines.size());
  EXPECT_EQ(positions[3], positions[2]);
  EXPECT_EQ(screens[4], screens[3]);
  // PgUp a screenful back, Home the first screen again.
  EXPECT_EQ(positions[4], positions[2] - static_cast<int>(screens[3].size()));
  EXPECT_EQ(positions[5], 0);
  EXPECT_EQ(screens[6], screens[0]);
}

// End, then the table's window made taller: it shows the lines down to the last one, as End
// at that size would, not a short tail under an empty screen.
TEST_F(AutocorrelationTest, TheTableWindowMadeTallerAfterEndIsFilledToItsFoot) {
  addSeries("X", ar1Series());
  platform.onDialog(kAutocorrelationDialog, [](HeadlessDialog& d) {
    d.type(204, "300");
    d.choose(3001, 0);  // X
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  std::vector<std::string> enlarged;
  std::vector<std::string> endAtThatSize;
  std::string lastLine;
  platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& table) {
    lastLine = autocorrelationState().lines.back().text;
    table.paint();
    table.procedure().onKeyDown(table, Key::kEnd, {});
    table.paint();
    const Size small = table.clientSize();
    table.resize({small.width, small.height * 2});
    enlarged = table.paint().texts();
    table.procedure().onKeyDown(table, Key::kEnd, {});
    endAtThatSize = table.paint().texts();
    table.procedure().onCommand(table, 2021);
  });
  EXPECT_EQ(openAutocorrelationTest(work, kNoWindow, 0, 399, kAutocorrelationCommand), 0);
  ASSERT_FALSE(enlarged.empty());
  EXPECT_EQ(enlarged.back(), lastLine);
  EXPECT_EQ(enlarged, endAtThatSize);
}

// The graph at its smallest (three fifths of its opening size): no label over another or
// past the window's edges; where the plot is too short the half marks lose their labels.
TEST_F(AutocorrelationTest, TheGraphIsLegibleAtItsSmallestSize) {
  addSeries("X", ar1Series());
  platform.onDialog(kAutocorrelationDialog, [](HeadlessDialog& d) {
    d.type(204, "20");
    d.choose(3001, 0);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  RecordingCanvas canvas;
  Size smallest;
  platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& table) {
    platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& graph) {
      const Size opening = graph.clientSize();
      smallest = {opening.width * 3 / 5, opening.height * 3 / 5};
      graph.resize(smallest);
      canvas = graph.paint();
      graph.procedure().onCommand(graph, 2021);
    });
    table.procedure().onCommand(table, 2007);
    table.procedure().onCommand(table, 2021);
  });
  EXPECT_EQ(openAutocorrelationTest(work, kNoWindow, 0, 399, kAutocorrelationCommand), 0);
  std::vector<Rect> inks;
  for (const auto& op : canvas.ops) {
    if (op.kind != RecordingCanvas::OpKind::kText) continue;
    const auto first = op.text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const int cw = (op.rect.right - op.rect.left) / static_cast<int>(op.text.size());
    const Rect ink{op.rect.left + static_cast<int>(first) * cw, op.rect.top, op.rect.right,
                   op.rect.bottom};
    EXPECT_GE(ink.left, 1) << op.text;
    EXPECT_LE(ink.right, smallest.width) << op.text;
    EXPECT_LE(ink.bottom, smallest.height) << op.text;
    for (const Rect& other : inks)
      EXPECT_FALSE(ink.left < other.right && other.left < ink.right && ink.top < other.bottom &&
                   other.top < ink.bottom)
          << op.text;
    inks.push_back(ink);
  }
  EXPECT_TRUE(canvas.hasText("   1"));
  EXPECT_TRUE(canvas.hasText("  -1"));
}

// The step between numbered lags, from 1, 2, 5, 10, 20, 50, …: the first whose spacing (its
// whole units at the pitch) clears the widest number by the gap.
TEST(LagNumberStepTest, SmallestStepOfTheTableThatClearsTheWidestNumber) {
  const struct {
    double pitch;
    int widest;
    int gap;
    int step;
  } cases[] = {
      {32.0, 16, 8, 1},    // few lags at the usual spacing: every lag
      {24.0, 16, 8, 1},    // exactly clear
      {23.9, 16, 8, 2},    // a unit short
      {12.0, 16, 8, 2},
      {4.0, 24, 8, 10},    // 40 at 4 units: 5 × 4 = 20 < 32
      {3.2, 24, 8, 10},
      {1.16, 24, 8, 50},   // 499 lags closed up: 20 × 1.16 = 23.2 < 32
      {0.6, 24, 8, 100},
      {0.0, 24, 8, 10000000},  // no spacing: nothing numbered
  };
  for (const auto& c : cases)
    EXPECT_EQ(lagNumberStep(c.pitch, c.widest, c.gap), c.step) << c.pitch << " " << c.widest;
}

// Every requested lag has its bar at every window size, on the screen and on the paper
// printed from it: bars that would not fit at their usual spacing narrow and close up, in lag
// order and within the plot. The lags are numbered at one regular step from the table, a
// few lags every one; numbers never run into each other, and the white ground of a number
// never covers a bar, negative ones hanging across the row of numbers included.
TEST_F(AutocorrelationTest, EveryLagIsDrawnAtEverySizeOnScreenAndPaper) {
  ReferenceNoise noise(1860);
  std::vector<double> returns;
  // Noise about a level that alternates: the odd lags' coefficients near -0.7 hang their bars
  // deep across the row of numbers under the zero line.
  for (int t = 0; t < 1860; ++t) returns.push_back(noise.next() + (t % 2 == 0 ? 1.5 : -1.5));
  addSeries("R", returns);
  // The window as it opens (820 × 510), its smallest size, and a large one.
  const struct {
    const char* name;
    Size (*size)(Size opening);
  } windows[] = {{"opening", [](Size opening) { return opening; }},
                 {"smallest", [](Size o) { return Size{o.width * 3 / 5, o.height * 3 / 5}; }},
                 {"large", [](Size) { return Size{1270, 900}; }}};
  for (const int lags : {3, 40, 120, 499})
    for (const auto& window : windows) {
      SCOPED_TRACE(std::to_string(lags) + " lags, " + window.name);
      platform.documents.clear();
      platform.onDialog(kAutocorrelationDialog, [&](HeadlessDialog& d) {
        d.type(204, std::to_string(lags));
        d.choose(3001, 0);
        d.choose(3008, 1);  // the widening band runs through every bar's left edge
        d.press(kIdOk);
        d.press(kIdCancel);
      });
      RecordingCanvas screen;
      platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& table) {
        platform.onModalWindow("autocorrelacion", [&](HeadlessWindow& graph) {
          graph.resize(window.size(graph.clientSize()));
          screen = graph.paint();
          graph.procedure().onCommand(graph, 2006);
          graph.procedure().onCommand(graph, 2021);
        });
        table.procedure().onCommand(table, 2007);
        table.procedure().onCommand(table, 2021);
      });
      ASSERT_EQ(openAutocorrelationTest(work, kNoWindow, 0, 1859, kAutocorrelationCommand), 0);
      ASSERT_EQ(platform.documents.size(), 1u);
      const struct {
        const char* name;
        const std::vector<RecordingCanvas::Op>& ops;
      } surfaces[] = {{"screen", screen.ops}, {"paper", platform.documents[0].pages[0].ops}};
      for (const auto& surface : surfaces) {
        SCOPED_TRACE(surface.name);
        // The zero line is the first line drawn: it spans the plot.
        const auto zero = std::find_if(surface.ops.begin(), surface.ops.end(), [](const auto& op) {
          return op.kind == RecordingCanvas::OpKind::kLine;
        });
        ASSERT_NE(zero, surface.ops.end());
        std::vector<Rect> bars;
        std::vector<RecordingCanvas::Op> numbers;
        for (const auto& op : surface.ops) {
          if (op.kind == RecordingCanvas::OpKind::kFill) {
            bars.push_back(op.rect);
            // A bar hanging below the zero line never covers a number written before it.
            EXPECT_TRUE(numbers.empty()) << "a bar over lag " << numbers.back().text;
          }
          if (op.kind == RecordingCanvas::OpKind::kText && !op.text.empty() &&
              op.text.find_first_not_of("0123456789") == std::string::npos) {
            numbers.push_back(op);
            EXPECT_FALSE(op.transparent) << op.text << " is written on a white ground";
          }
        }
        ASSERT_EQ(bars.size(), static_cast<std::size_t>(lags));
        for (std::size_t k = 0; k < bars.size(); ++k) {
          EXPECT_GT(bars[k].left, zero->rect.left) << "lag " << k + 1;
          EXPECT_LE(bars[k].right, zero->rect.right) << "lag " << k + 1;
          if (k > 0) {
            EXPECT_GE(bars[k].left, bars[k - 1].left) << "lag " << k + 1;
          }
        }
        // Numbers: every multiple of one step at its bar, the step from the table, none
        // touching the next, none on a bar.
        ASSERT_FALSE(numbers.empty());
        const int step = std::stoi(numbers.front().text);
        EXPECT_NE(std::find(std::begin(kSteps), std::end(kSteps), step), std::end(kSteps)) << step;
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(lags / step));
        if (lags <= 5) {
          EXPECT_EQ(step, 1);
        }
        RecordingCanvas measure;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
          const int lag = std::stoi(numbers[i].text);
          EXPECT_EQ(lag, step * static_cast<int>(i + 1));
          EXPECT_EQ(numbers[i].rect.left, bars[static_cast<std::size_t>(lag - 1)].left) << lag;
          const Rect ground{numbers[i].rect.left, numbers[i].rect.top,
                            numbers[i].rect.left + measure.textWidth(numbers[i].text),
                            numbers[i].rect.bottom};
          for (std::size_t k = 0; k < bars.size(); ++k)
            EXPECT_FALSE(ground.left < bars[k].right && bars[k].left < ground.right &&
                         ground.top < bars[k].bottom && bars[k].top < ground.bottom)
                << "the number of lag " << lag << " over the bar of lag " << k + 1;
          if (i == 0) continue;
          EXPECT_LT(numbers[i - 1].rect.left + measure.textWidth(numbers[i - 1].text),
                    numbers[i].rect.left)
              << numbers[i - 1].text << " | " << numbers[i].text;
        }
      }
    }
}

}  // namespace
}  // namespace tarsil
