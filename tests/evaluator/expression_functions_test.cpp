// Functions of the expression language, lags and leads, and observation picks.
#include "tests/evaluator/evaluator_fixture.h"

namespace tarsil::testing {
namespace {

class FunctionTest : public EvaluatorTest {
 protected:
  void SetUp() override {
    EvaluatorTest::SetUp();
    addSeries("P", {100, 0, -5, 1, 10});
    addSeries("N", {-3, -3, -3, -3, -3});
    addSeries("G", {kMissing, 2, kMissing, 6, 10});  // missing in two sample rows
    addSeries("D", {1, 2, 3, 4, kMissing});
    addSeries("M3", {-5, -3, -9, kMissing, kMissing});
    addSeries("LOW", {kMissing, -1e8, -2e7, kMissing, kMissing});
    addSeries("NONE", {});
    addSeries("X", {10, 20, 30, kMissing, 50, 60, 70, 80, 90, 100});
    addScalar("K", 2);
    addScalar("KN", -2);
    addScalar("Y", 1993);
  }

  struct Case {
    std::string text;
    Column expected;
    int first = 0;
    int last = 4;
  };

  void expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      recorder.messages.clear();
      ASSERT_EQ(evaluate(c.text, c.first, c.last), 1) << c.text;
      EXPECT_EQ(state().evaluatorDepth, 1) << c.text;
      EXPECT_EQ(state().functionCount, 0) << c.text;
      EXPECT_TRUE(sameColumn(top(c.first, c.last), c.expected)) << c.text;
      EXPECT_TRUE(recorder.messages.empty()) << c.text;
    }
  }

  void expectFailures(const std::vector<std::pair<std::string, std::vector<std::string>>>& cases) {
    for (const auto& [text, messages] : cases) {
      recorder.messages.clear();
      EXPECT_EQ(evaluate(text), 0) << text;
      EXPECT_EQ(recorder.texts(), messages) << text;
    }
  }
};

TEST_F(FunctionTest, OneArgumentFunctionsAndTheirGuards) {
  expectAll({
      {"LOG(P)", {2, 0, 0, 0, 1}},  // 0 and negative arguments give 0, valid
      {"LN(P)", {std::log(100.0), 0, 0, 0, std::log(10.0)}},
      {"RCUAD(P)", {10, 0, 0, 1, std::sqrt(10.0)}},
      {"ABS(N)", {3, 3, 3, 3, 3}},
      {"EXP(0)", {1, 1, 1, 1, 1}},
      {"EXP(-1)", {std::exp(-1.0), std::exp(-1.0), std::exp(-1.0), std::exp(-1.0),
                   std::exp(-1.0)}},
      {"NOT(P)", {0, 1, 1, 0, 0}},
      {"LOG(D)", {0, std::log10(2.0), std::log10(3.0), std::log10(4.0), kMissing}},
      {"LOG(ABS(N * 10 + 0))", {std::log10(30.0), std::log10(30.0), std::log10(30.0),
                               std::log10(30.0), std::log10(30.0)}},
      {"1 + LOG(100)", {3, 3, 3, 3, 3}},
  });
}

// The guards of LOG, LN and RCUAD give 0 for numbers of 0 or less; NaN (a negative base to
// a fractional power) is no such number and passes through, as it does through EXP.
TEST_F(FunctionTest, NaNPassesThroughTheGuardedFunctions) {
  const double nan = std::nan("");
  const Column nans = {nan, nan, nan, nan, nan};
  for (const char* text : {"LN(POT(-1, 0.5))", "LOG(POT(-1, 0.5))", "RCUAD(POT(-1, 0.5))",
                           "EXP(POT(-1, 0.5))", "LN(POT(N, 0.5)) + 1"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(evaluate(text, 0, 4), 1);
    const Column column = top(0, 4);
    ASSERT_TRUE(sameColumn(column, nans));  // valid rows holding NaN
    for (const auto& row : column) EXPECT_TRUE(std::isnan(*row));
  }
}

TEST_F(FunctionTest, TwoArgumentFunctions) {
  expectAll({
      {"POT(N, 2)", {9, 9, 9, 9, 9}},
      {"POT(D, 2)", {1, 4, 9, 16, kMissing}},
      {"POT(2, D)", {2, 4, 8, 16, kMissing}},
      {"TEND", {1, 2, 3, 4, 5}},
      {"TEND(10, 2)", {10, 12, 14, 16, 18}},
      {"PROG(1, 2)", {1, 2, 4, 8, 16}},
      {"TEND + 1", {2, 3, 4, 5, 6}},
      {"TEND", {1, 2, 3}, 2, 4},  // the trend starts at the sample's first row
  });
}

TEST_F(FunctionTest, SampleReductions) {
  expectAll({
      // The two missing rows stay missing but carry the sum of the others.
      {"SUMSER(G)", {kMissing, 18, kMissing, 18, 18}},
      {"MEDSER(G)", {kMissing, 6, kMissing, 6, 6}},
      {"DESSER(D)", {std::sqrt(1.25), std::sqrt(1.25), std::sqrt(1.25), std::sqrt(1.25),
                     kMissing}},
      {"MAXSER(M3)", {-3, -3, -3, kMissing, kMissing}},
      {"MINSER(M3)", {-9, -9, -9, kMissing, kMissing}},
      // The search starts from the first valid row, not from a sentinel.
      {"MAXSER(LOW)", {kMissing, -2e7, -2e7, kMissing, kMissing}},
      {"MINSER(LOW)", {kMissing, -1e8, -1e8, kMissing, kMissing}},
      // With no valid row nothing is divided and every row stays missing.
      {"MEDSER(NONE)", {kMissing, kMissing, kMissing, kMissing, kMissing}},
      {"DESSER(NONE)", {kMissing, kMissing, kMissing, kMissing, kMissing}},
      {"MAXSER(NONE)", {kMissing, kMissing, kMissing, kMissing, kMissing}},
  });
}

// The deviation of values whose squares a double cannot hold: sqrt(1.25) times the scale,
// neither infinite nor 0.
TEST_F(FunctionTest, DeviationBeyondTheRangeOfSquares) {
  struct Case {
    double scale;
    double tolerance;
  };
  int k = 0;
  for (const Case& c : {Case{1e155, 1e-15}, Case{1e-170, 1e-15}, Case{1e300, 1e-15},
                        Case{4e-320, 1e-3}}) {  // subnormal values keep few digits
    SCOPED_TRACE(c.scale);
    const std::string name = "H" + std::to_string(++k);
    addSeries(name, {1 * c.scale, 2 * c.scale, 3 * c.scale, 4 * c.scale, kMissing});
    ASSERT_EQ(evaluate("DESSER(" + name + ")"), 1);
    const Column column = top();
    ASSERT_TRUE(column[0].has_value());
    const double expected = std::sqrt(1.25) * c.scale;
    EXPECT_NEAR(*column[0] / expected, 1.0, c.tolerance) << *column[0];
  }
  // The mean of values near the largest double does not overflow on the way.
  addSeries("B", {1.5e308, 1.7e308, kMissing, 1.6e308, kMissing});
  ASSERT_EQ(evaluate("MEDSER(B)"), 1);
  EXPECT_NEAR(*top()[0] / 1.6e308, 1.0, 1e-15);
}

// A NaN present in the sample makes the maximum and the minimum NaN wherever it stands;
// outside the sample, or in a missing row, it plays no part.
TEST_F(FunctionTest, MaximumAndMinimumOfASampleHoldingNaN) {
  const double nan = std::nan("");
  const Column nans = {nan, nan, nan, nan, nan};
  for (int at = 0; at < 5; ++at) {
    SCOPED_TRACE(at);
    Column values = {3, -1, 7, 2, 5};
    values[static_cast<std::size_t>(at)] = nan;
    const std::string name = "Q" + std::to_string(at);
    addSeries(name, values);
    for (const std::string& text : {"MAXSER(" + name + ")", "MINSER(" + name + ")"}) {
      ASSERT_EQ(evaluate(text), 1) << text;
      EXPECT_TRUE(sameColumn(top(), nans)) << text;
      EXPECT_TRUE(std::isnan(*top()[0])) << text;
    }
  }
  const int q = addSeries("Q", {3, -1, kMissing, 2, 5, nan});
  work().seriesStore.values[2][q] = nan;  // the missing row's stored value
  expectAll({
      {"MAXSER(Q)", {5, 5, kMissing, 5, 5}},
      {"MINSER(Q)", {-1, -1, kMissing, -1, -1}},
  });
}

TEST_F(FunctionTest, ReductionsAcceptSeriesWhereSeriesAreRefused) {
  resetEvaluatorState(state());
  state().seriesNamesAllowed = 0;
  state().lines.levels[0] = "SUMSER(D) / 2";
  int position = 0;
  ASSERT_EQ(evaluateExpression(work(), state().lines, position, 0, 3), 1);
  EXPECT_TRUE(sameColumn(top(0, 3), {5, 5, 5, 5}));
  EXPECT_EQ(state().seriesNamesAllowed, 1);
}

TEST_F(FunctionTest, ProbabilityFunctions) {
  struct Case {
    std::string text;
    double expected;
  };
  // Independent high-precision values of the two-sided t and normal and the upper F and
  // chi-square tails.
  for (const Case& c : {Case{"PROBT(2, 10)", 0.073388034770740365618},
                        Case{"PROBN(1.96)", 0.049995790296440872426},
                        Case{"PROBC(3.84, 1)", 0.050043521248705103189},
                        Case{"PROBF(1, 5, 5)", 0.5},
                        Case{"PROBF(3.5, 4, 20)", 0.025385230866441275174},
                        Case{"PROBT(0 - 2, 10)", 0.073388034770740365618},
                        Case{"PROBT(2, 0)", 0.0}}) {
    ASSERT_EQ(evaluate(c.text), 1) << c.text;
    EXPECT_EQ(state().evaluatorDepth, 1) << c.text;
    for (const auto& value : top()) {
      ASSERT_TRUE(value.has_value()) << c.text;
      EXPECT_NEAR(*value, c.expected, 1e-12) << c.text;
    }
  }
  // The probability keeps the statistic's flags.
  ASSERT_EQ(evaluate("PROBT(D, 10)"), 1);
  EXPECT_FALSE(top()[4].has_value());
}

// A row where any argument of a probability function is missing is missing, whichever
// argument it is; a picked missing observation leaves every row missing.
TEST_F(FunctionTest, ProbabilitiesAreMissingWhereAnyArgumentIs) {
  const int z = addSeries("Z", {1, kMissing, 3, 4, 5});
  work().seriesStore.values[1][z] = 7.0;  // a gap's stored value is never read
  const double t2 = 0.073388034770740365618;   // PROBT(2, 10)
  const double f1 = 0.5;                        // PROBF(1, 5, 5)
  const double c1 = 0.050043521248705103189;   // PROBC(3.84, 1)
  const Column none = {kMissing, kMissing, kMissing, kMissing, kMissing};
  expectAll({
      {"PROBT(2, Z * 0 + 10)", {t2, kMissing, t2, t2, t2}},
      {"PROBT(Z * 0 + 2, 10)", {t2, kMissing, t2, t2, t2}},
      {"PROBF(1, Z * 0 + 5, 5)", {f1, kMissing, f1, f1, f1}},
      {"PROBF(1, 5, Z * 0 + 5)", {f1, kMissing, f1, f1, f1}},
      {"PROBC(3.84, Z * 0 + 1)", {c1, kMissing, c1, c1, c1}},
      {"PROBN(Z * 0 + 1.96)", {0.049995790296440872426, kMissing, 0.049995790296440872426,
                               0.049995790296440872426, 0.049995790296440872426}},
      {"PROBT(2, Z[1991])", none},
      {"PROBF(1, 5, Z[1991])", none},
      {"PROBC(3.84, Z[1991])", none},
      {"PROBT(2, Z[1992] * 0 + 10)", {t2, t2, t2, t2, t2}},
  });
}

// TEND and PROG are running sums and products: from a missing term on, every later row is
// missing, and no row carries a gap's stored value. The first row holds a, present unless a
// or b is missing there.
TEST_F(FunctionTest, RunningSumsAndProductsStopAtAMissingTerm) {
  const int z = addSeries("Z", {1, kMissing, 3, 4, 5});
  addSeries("W", {kMissing, 2, 3, 4, 5});
  addSeries("V", {1, 2, 3, 4, kMissing});
  addSeries("O", {10, 20, 30, 40, 50});
  work().seriesStore.values[1][z] = 1000.0;  // the gap's stored value
  const Column none = {kMissing, kMissing, kMissing, kMissing, kMissing};
  expectAll({
      {"TEND(0, Z)", {0, kMissing, kMissing, kMissing, kMissing}},
      {"PROG(1, Z)", {1, kMissing, kMissing, kMissing, kMissing}},
      {"TEND(0, O + Z * 100)", {0, kMissing, kMissing, kMissing, kMissing}},
      {"TEND(0, V)", {0, 2, 5, 9, kMissing}},
      {"PROG(2, V)", {2, 4, 12, 48, kMissing}},
      // The first row's b is no term of the sum: only that row is missing.
      {"TEND(0, W)", {kMissing, 2, 5, 9, 14}},
      // A missing start leaves nothing to add to.
      {"TEND(W, 1)", none},
      {"PROG(W, 2)", none},
      // Over a sample that begins after the gap, the sum is whole.
      {"TEND(0, Z)", {0, 4, 9}, 2, 4},
  });
}

TEST_F(FunctionTest, RandomDrawsRunOnAcrossEvaluations) {
  ASSERT_EQ(evaluate("RND", 0, 9), 1);
  const Column first = top(0, 9);
  ASSERT_EQ(evaluate("RND", 0, 9), 1);
  const Column second = top(0, 9);
  EXPECT_NE(first, second);  // two statements within one second still draw anew
  for (const auto& value : first) {
    ASSERT_TRUE(value.has_value());
    EXPECT_GT(*value, 0.0);
    EXPECT_LT(*value, 1.0);
  }
  ASSERT_EQ(evaluate("RNDN", 1, 3), 1);
  const Column normal = top(0, 4);
  EXPECT_EQ(normal[0], 1.0);  // rows outside the sample keep the pushed constant
  EXPECT_EQ(normal[4], 1.0);
  for (int t = 1; t <= 3; ++t) EXPECT_TRUE(std::isfinite(*normal[t]));
}

TEST_F(FunctionTest, LagsAndLeadsMoveValuesAndFlags) {
  expectAll({
      {"X(-1)", {kMissing, 10, 20, 30, kMissing, 50, 60, 70, 80, 90}, 0, 9},
      {"X(1)", {20, 30, kMissing, 50, 60, 70, 80, 90, 100, kMissing}, 0, 9},
      {"X( - 2 )", {kMissing, kMissing, 10, 20, 30, kMissing, 50, 60, 70, 80}, 0, 9},
      {"X(-K)", {kMissing, kMissing, 10, 20, 30, kMissing, 50, 60, 70, 80}, 0, 9},
      {"X(KN)", {kMissing, kMissing, 10, 20, 30, kMissing, 50, 60, 70, 80}, 0, 9},
      {"X(K)", {30, kMissing, 50, 60}, 0, 3},
      {"X - X(-1)", {kMissing, 10, 10, kMissing, kMissing}, 0, 4},
      {"X(-9)", {kMissing, 10}, 8, 9},
  });
  EXPECT_EQ(state().lagApplied, 1);
  EXPECT_EQ(state().lagShift, -9);
}

TEST_F(FunctionTest, ObservationPicks) {
  expectAll({
      {"X[1990] * 2", {20, 20, 20, 20, 20}},
      {"X[1991.0]", {20, 20, 20, 20, 20}},
      {"X[Y]", {kMissing, kMissing, kMissing, kMissing, kMissing}},  // 1993 is missing
      {"X[1994] + D", {51, 52, 53, 54, kMissing}},
      {"X(-1)[1992]", {20, 20, 20}, 1, 3},
  });
}

TEST_F(FunctionTest, FailuresOfCallsLagsAndPicks) {
  expectFailures({
      {"LOG D", {"LOG D. Pto 31"}},
      {"RND(1)", {"RND(1). Pto 131"}},
      {"POT(D)", {"POT(D). Pto 36"}},
      {"LOG(D", {"LOG(D. Pto 37"}},
      {"PROBT(2)", {"PROBT(2). Pto 36"}},
      {"LOG()", {"Error en los calculos", ". Pto 78"}},
      {"POT(, 2)", {"Error en los calculos", ". Pto 34"}},
      {"LOG(FOO)",
       {"Función desconocida [FOO]", "FOO. Pto 199", "Error en los calculos", "FOO. Pto 78"}},
      {"X(0)", {"X(0). Pto 8"}},
      {"X(-FOO)", {"X(-FOO). Pto 8"}},
      {"X(-1", {"X(-1. Pto 8"}},
      {"X[1999]", {"X[1999]. Pto 88"}},  // a label outside the sample
      {"X[1990", {"X[1990. Pto 88"}},
      {"D + X[2050]", {"D + X[2050]. Pto 188"}},
  });
  // The two argument messages stand under "Proceso Cancelado".
  recorder.messages.clear();
  evaluate("LOG()");
  ASSERT_EQ(recorder.messages.size(), 2u);
  EXPECT_EQ(recorder.messages[0].caption, "Proceso Cancelado");
  EXPECT_EQ(recorder.messages[1].caption, "Proceso cancelado");
}

TEST_F(FunctionTest, TwelvePendingFunctionsAreTheLimit) {
  // Each argument opens a level, so the twelfth call meets the level limit first.
  std::string text;
  for (int i = 0; i < 12; ++i) text += "ABS(";
  text += "D" + std::string(12, ')');
  recorder.messages.clear();
  EXPECT_EQ(evaluate(text), 0);
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(recorder.messages[0].text, "Demasiados parentesis");
  EXPECT_EQ(recorder.messages[0].caption, "Proceso Cancelado");

  // Pending functions beyond twelve are refused with 303.
  resetEvaluatorState(state());
  for (int i = 0; i < kPendingFunctions; ++i) ASSERT_EQ(pushFunction(work(), "ABS"), 1);
  EXPECT_EQ(pushFunction(work(), "ABS"), 0);
  state().lines.levels[0] = "LOG(D)";
  state().tokenState = 0;
  std::string token = "LOG";
  int position = 3;
  EXPECT_EQ(evaluateToken(work(), token, position, state().lines), 303);
  EXPECT_EQ(pushFunction(work(), "TOOLONG"), 0);
}

TEST(PeriodLabels, MatchExactlyOrByNumericValue) {
  struct Case {
    const char* periodLabel;
    const char* label;
    bool matches;
  };
  for (const Case& c : {Case{"1990                         ", "1990", true},
                        Case{"   1", "1", true},
                        Case{"1990", "1990.0", true},
                        Case{"1998.1", "1998.10", true},
                        Case{"2001.01 ", "2001.01", true},
                        Case{"2001.10 ", "2001.1", true},
                        Case{"1990", "1991", false},
                        Case{"ABC", "ABC", true},
                        Case{"ABC", "0", false},  // a text with no digits is no number
                        Case{"1990-1", "1990-1", true}}) {
    EXPECT_EQ(periodLabelMatches(c.periodLabel, c.label), c.matches)
        << c.periodLabel << " / " << c.label;
  }
}

}  // namespace
}  // namespace tarsil::testing
