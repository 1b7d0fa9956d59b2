// Series transformation: Box-Cox and differences against the formulas written out, missing
// values where a transformation is undefined, and the dialog's checks and store.
#include "estimation/analysis/series_transformation.h"

#include "tests/analysis/analysis_fixture.h"

namespace tarsil {
namespace {

using TransformationTest = AnalysisTest;

// Builds a positive, irregular series: 10 + 0.3t, plus 1.7 times t mod 5, plus 4.1 when t is a
// multiple of 3. For t = 0, 1 and 3 it gives 14.1, 12.0 and 20.1. Every value is at least 10, so
// logarithms and roots are defined everywhere, and no difference is constant.
std::vector<double> sampleValues(int n) {
  std::vector<double> x;
  for (int t = 0; t < n; ++t) x.push_back(10.0 + 0.3 * t + (t % 5) * 1.7 + (t % 3 == 0 ? 4.1 : 0));
  return x;
}

// Each case pairs a request with the number of leading observations it drops and a closed form of
// the expected value, and the loop checks the length and every value against them.
TEST_F(TransformationTest, BoxCoxAndDifferencesFollowTheirFormulas) {
  const std::vector<double> x = sampleValues(40);
  // Every observation is present, so a value can be missing only because a lag reaches before the
  // start.
  const std::vector<int> all(x.size(), 1);
  struct Case {
    const char* name;
    TransformationRequest request;
    // The number of first observations with no lagged value. D seasonal differences of period s
    // and d regular ones drop D*s + d: 2*12 = 24 for "monthly D=2" and 1*12 + 1 = 13 for "monthly
    // D=1 d=1".
    int removed;
    // Receives the untransformed series and an index into it, not an index into the result.
    double (*expected)(const std::vector<double>&, int t);
  };
  const Case cases[] = {
      {"log", {true, 0.0}, 0, [](const std::vector<double>& v, int t) { return std::log(v[t]); }},
      {"root", {true, 0.5}, 0,
       [](const std::vector<double>& v, int t) { return (std::sqrt(v[t]) - 1) / 0.5; }},
      {"one", {true, 1.0}, 0, [](const std::vector<double>& v, int t) { return v[t] - 1; }},
      {"quarterly D=1", {false, 1, true, 1, false, 0, 4}, 4,
       [](const std::vector<double>& v, int t) { return v[t] - v[t - 4]; }},
      {"monthly D=2", {false, 1, true, 2, false, 0, 12}, 24,
       [](const std::vector<double>& v, int t) { return v[t] - 2 * v[t - 12] + v[t - 24]; }},
      {"monthly D=1 d=1", {false, 1, true, 1, true, 1, 12}, 13,
       [](const std::vector<double>& v, int t) {
         // A seasonal difference followed by a regular one, written out. It reaches back 13
         // observations, which matches the 13 removed.
         return (v[t] - v[t - 12]) - (v[t - 1] - v[t - 13]);
       }},
      {"first differences", {false, 1, false, 0, true, 1, 12}, 1,
       [](const std::vector<double>& v, int t) { return v[t] - v[t - 1]; }},
      {"log then first differences", {true, 0.0, false, 0, true, 1, 12}, 1,
       [](const std::vector<double>& v, int t) { return std::log(v[t]) - std::log(v[t - 1]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TransformedValues r = transformValues(x, all, c.request);
    EXPECT_EQ(r.removed, c.removed);
    // An ASSERT, so a result of the wrong length ends the case before the loop indexes past it.
    ASSERT_EQ(r.values.size(), x.size() - c.removed);
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      EXPECT_EQ(r.present[i], 1);
      // Result position i belongs to original observation i + removed. For "monthly D=2",
      // values[0] is compared with x[24] - 2x[12] + x[0].
      EXPECT_NEAR(r.values[i], c.expected(x, static_cast<int>(i) + c.removed), 1e-12) << i;
    }
  }
}

TEST_F(TransformationTest, UndefinedOrMissingValuesStayMissingAndSoDoTheirDifferences) {
  const std::vector<double> x = {4.0, -1.0, 0.0, 9.0, 16.0, 25.0, 36.0};
  std::vector<int> present(x.size(), 1);
  present[5] = 0;
  // A logarithm and then one regular difference. One observation is dropped, so seven inputs give
  // six results, and result i pairs x[i+1] with x[i].
  TransformationRequest logDiff{true, 0.0, false, 0, true, 1, 12};
  const TransformedValues r = transformValues(x, present, logDiff);
  // Logarithms: 4 present, −1 and 0 undefined, 9 and 16 present, 25 missing, 36 present.
  EXPECT_EQ(r.present, (std::vector<int>{0, 0, 0, 1, 0, 0}));
  // Only result 3 has both ends defined and present, 16 and 9. Results 0 and 2 touch −1 or 0, and
  // results 4 and 5 touch the missing 25.
  EXPECT_NEAR(r.values[3], std::log(16.0) - std::log(9.0), 1e-15);
  // λ > 0 is defined at 0, not below.
  const TransformedValues root = transformValues(x, present, TransformationRequest{true, 0.5});
  // The root drops nothing, so all seven positions remain. Only −1 and the missing observation are
  // absent.
  EXPECT_EQ(root.present, (std::vector<int>{1, 0, 1, 1, 1, 0, 1}));
  // At zero the root gives (sqrt(0) − 1) / 0.5 = −2.
  EXPECT_NEAR(root.values[2], -2.0, 1e-15);
}

TEST_F(TransformationTest, LambdaIsReadAsADecimalNumber) {
  // Starts at 9, so each accepted read must overwrite it.
  double lambda = 9;
  // Blanks around the number are accepted.
  EXPECT_TRUE(readLambda(" 0.5 ", lambda));
  EXPECT_EQ(lambda, 0.5);
  EXPECT_TRUE(readLambda("123", lambda));
  EXPECT_EQ(lambda, 123.0);
  EXPECT_TRUE(readLambda("-0.25", lambda));
  EXPECT_EQ(lambda, -0.25);
  // Empty text, letters, a number followed by text, "nan" and a value beyond a double's range are
  // all refused.
  for (const char* text : {"", "abc", "0.5x", "nan", "1e999"}) EXPECT_FALSE(readLambda(text, lambda)) << text;
}

// The dialog tests share two helpers. runWith scripts the headless platform and then opens the
// transformation dialog, and lastMessage reads the newest message box.
class TransformationDialogTest : public TransformationTest {
 protected:
  // Runs the dialog with `script` (which ends with OK or Cancel) over observations 0..n-1.
  void runWith(int n, std::function<void(HeadlessDialog&)> script) {
    // The script has to be registered before the dialog opens, because the platform plays it when
    // the dialog appears.
    platform.onDialog(kTransformationDialog, [script](HeadlessDialog& d) {
      script(d);
      // A script that ends on a refused OK leaves the dialog open. Pressing Cancel here closes it,
      // so that openSeriesTransformation returns.
      if (d.isOpen()) d.press(kIdCancel);
    });
    openSeriesTransformation(work, kNoWindow, 0, n - 1);
  }
  std::string lastMessage() const {
    // Gives an empty string when no message was shown, so a test can compare with "" directly.
    return platform.messages.empty() ? std::string() : platform.messages.back().text;
  }
};

TEST_F(TransformationDialogTest, QuarterlySeasonalDifferencesAreStoredOverTheSample) {
  work.seriesStore.dataType = kQuarterly;
  const std::vector<double> x = sampleValues(20);
  addSeries("PIB", x);
  runWith(20, [](HeadlessDialog& d) {
    // The name box proposes "_TRANS". The test keeps that name and looks it up afterwards.
    EXPECT_EQ(d.text(189), "_TRANS");
    // Chooses the first entry of the series list, here PIB, the only series.
    d.choose(3001, 0);
    // The same two steps as the "seasonal on annual data" refusal case, with order 1. On quarterly
    // data the lag is 4.
    d.press(4002);
    d.type(191, "1");
    d.press(kIdOk);
    EXPECT_FALSE(d.isOpen());
  });
  EXPECT_TRUE(platform.messages.empty()) << lastMessage();
  const int column = findSeries(work, "_TRANS");
  ASSERT_GE(column, 0);
  // Runs to 24, past the 20 observations, so it also checks that nothing is marked present after
  // the sample.
  for (int t = 0; t < 24; ++t) {
    // Observations 0 to 3 have no value four quarters back, so the stored series is present only
    // on 4..19.
    EXPECT_EQ(work.seriesStore.presence[t][column], t >= 4 && t < 20 ? 1 : 0) << t;
    if (t >= 4 && t < 20) {
      EXPECT_NEAR(work.seriesStore.values[t][column], x[t] - x[t - 4], 1e-12);
    }
  }
  // The stored bounds follow the present observations, not the sample.
  EXPECT_EQ(work.seriesStore.firstObservation[column], 4);
  EXPECT_EQ(work.seriesStore.lastObservation[column], 19);
}

TEST_F(TransformationDialogTest, RefusalsLeaveTheWorkAsItWas) {
  work.seriesStore.dataType = kAnnual;
  // Three observations each. A second series lets the count check notice an added one.
  addSeries("PIB", sampleValues(3));
  addSeries("OTRA", sampleValues(3));
  struct Case {
    const char* name;
    std::function<void(HeadlessDialog&)> fill;
    const char* message;
  };
  const Case cases[] = {
      {"no transformation", [](HeadlessDialog&) {}, "Seleccione una transformación"},
      {"seasonal on annual data", [](HeadlessDialog& d) { d.press(4002); d.type(191, "1"); },
       "Tipos de datos no estacionales"},
      {"lambda left at 1", [](HeadlessDialog& d) { d.press(4001); }, "Elija valor"},
      {"lambda not a number", [](HeadlessDialog& d) { d.press(4001); d.type(190, "x1"); },
       "Elija valor"},
      {"order 0", [](HeadlessDialog& d) { d.press(4003); }, "Elija un valor mayor de cero"},
      {"more differences than observations",
       [](HeadlessDialog& d) { d.press(4003); d.type(192, "3"); },
       "Las diferencias deben ser mas pequeñas: 3 0"},
      {"a name that breaks the rule",
       [](HeadlessDialog& d) { d.press(4003); d.type(192, "1"); d.type(189, "1AB"); },
       "Nombre no válido: 1AB"},
      {"an empty name",
       [](HeadlessDialog& d) { d.press(4003); d.type(192, "1"); d.type(189, "  "); },
       "Nombre no válido: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so lastMessage belongs to this case only.
    platform.messages.clear();
    runWith(3, [&c](HeadlessDialog& d) {
      d.choose(3001, 0);
      c.fill(d);
      d.press(kIdOk);
      // A refused OK leaves the dialog open, and runWith then cancels it.
      EXPECT_TRUE(d.isOpen());
    });
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(work.seriesStore.seriesCount, 2);  // no name added before a refusal
  }
  // Panel data is tried last and on its own, because it changes the data type. This script does
  // not check the dialog, and runWith cancels it if it is still open.
  work.seriesStore.dataType = kPanel;
  runWith(3, [](HeadlessDialog& d) {
    d.choose(3001, 0);
    d.press(4003);
    d.type(192, "1");
    d.press(kIdOk);
  });
  EXPECT_EQ(lastMessage(), "Diferencias no disponibles para datos de panel");
}

TEST_F(TransformationDialogTest, TheSeriesChosenBeforeIsUsedAgainEvenIntoItself) {
  work.seriesStore.dataType = kUndated;
  const std::vector<double> x = {1.0, 4.0, 9.0, 16.0};
  addSeries("A", x);
  // A second series, so that index 0 of the list picks A.
  addSeries("B", {2, 2, 2, 2});
  runWith(4, [](HeadlessDialog& d) {
    d.choose(3001, 0);
    // Cancelling still keeps the choice for the next opening, as the second run shows.
    d.press(kIdCancel);
  });
  runWith(4, [](HeadlessDialog& d) {  // no new choice: "A" again, into itself
    d.press(4001);
    d.type(190, "0.5");
    d.type(189, "a");
    d.press(kIdOk);
  });
  // Storing over an existing series shows no message.
  EXPECT_TRUE(platform.messages.empty());
  const int a = findSeries(work, "A");
  // The expected values are the λ = 0.5 roots of 1, 4, 9 and 16, that is 0, 2, 4 and 6.
  for (int t = 0; t < 4; ++t)
    EXPECT_NEAR(work.seriesStore.values[t][a], (std::sqrt(x[t]) - 1) / 0.5, 1e-15);
}

// A transformation stored over a series the last regression read is a change to its data: the
// test that reads it again refuses; one stored under another name leaves it alone.
TEST_F(TransformationDialogTest, StoringOverARegressionsSeriesIsAChangeToItsData) {
  work.seriesStore.dataType = kUndated;
  std::vector<double> y(12), a(12);
  for (int t = 0; t < 12; ++t) {
    // By precedence this is 1 + ((t*t) mod 7), so A takes values from 1 to 7 in an irregular
    // order. Y adds a term in t mod 3 to a line in A, so the fit is not exact.
    a[t] = 1.0 + t * t % 7;
    y[t] = 2.0 + 0.5 * a[t] + (t % 3) * 0.25;
  }
  addSeries("A", a);
  addSeries("Y", y);
  // The store into another series comes first, then the store into A. Each round runs the
  // regression again before storing, so each starts from fresh regression data.
  for (const bool intoItself : {false, true}) {
    SCOPED_TRACE(intoItself ? "into A" : "into another series");
    runStatements(work, kNoWindow, 0, "MC Y 1 A", 0, 11);
    ASSERT_EQ(work.statementState.statementRunFailed, 0) << lastMessage();
    runWith(12, [intoItself](HeadlessDialog& d) {
      d.choose(3001, 0);
      d.press(4001);
      d.type(190, "0.5");
      d.type(189, intoItself ? "A" : "B");
      d.press(kIdOk);
    });
    // Cleared so that only the rerun statement's message is compared.
    platform.messages.clear();
    runStatements(work, kNoWindow, 0, "CR Y 1", 0, 11);
    // Only a store into A, which the regression read, makes the rerun fail.
    EXPECT_EQ(work.statementState.statementRunFailed != 0, intoItself) << lastMessage();
    EXPECT_EQ(lastMessage(), intoItself ? "Los datos de la última regresión han cambiado. "
                                          "Repita la regresión"
                                        : "");
  }
}

}  // namespace
}  // namespace tarsil
