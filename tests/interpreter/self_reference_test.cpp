// SER X = X(-k) defined forward through the sample, and SER FICTIC indicator series.
#include "tests/interpreter/scenario.h"

namespace tarsil {
namespace {

using SelfReferenceTest = StatementScenario;

// Only x[0] is present. With the sample cut to 0..10, each observation doubles the one just
// defined, so result[t] is 2^t. Observation 11 lies outside the sample and stays missing.
TEST_F(SelfReferenceTest, LagOfItselfRunsForward) {
  Values x(20);
  x[0] = 1.0;
  setSeries("X", x);
  last = 10;
  run("SER X = X(-1) * 2");
  EXPECT_FALSE(failed()) << firstMessage();
  const Values result = *series("X");
  for (int t = 0; t <= 10; ++t) EXPECT_EQ(result[t], std::ldexp(1.0, t)) << t;
  EXPECT_FALSE(result[11].has_value());
}

// Lower case and blanks inside the parentheses still read as a lag of 12. The rest "+ 1 * 2" adds
// 2, so result[12] = x[0] + 2 = 2 and result[24] = result[12] + 2 = 4. The first 12 values are
// kept.
TEST_F(SelfReferenceTest, LongerLagsAndARestAfterTheLag) {
  Values x(30);
  for (int t = 0; t < 12; ++t) x[t] = t;
  makeWork(kUndated, 30);
  setSeries("X", x);
  run("ser x = x( - 12 ) + 1 * 2");
  EXPECT_FALSE(failed()) << firstMessage();
  const Values result = *series("X");
  for (int t = 12; t < 30; ++t) EXPECT_EQ(result[t], result[t - 12].value_or(-99) + 2) << t;
  EXPECT_EQ(result[0], 0.0);
}

// The rest reads its series at the observation being defined: W(t) = 0.5 W(t-1) + E(t), the
// recursion of a first-order autoregression, written out here.
TEST_F(SelfReferenceTest, TheRestIsReadAtEachObservation) {
  makeWork(kUndated, 12);
  Values e(12);
  // e[0] = -1 and e[1] = 0.25, so the plain form gives W[1] = 4 * 0.5 + 0.25 = 2.25. e[7] is
  // missing.
  for (int t = 0; t < 12; ++t) e[t] = (t % 3) - 1.0 + 0.25 * t;
  e[7] = std::nullopt;
  Values w(12);
  w[0] = 4.0;
  for (const char* statement : {"SER W = W(-1) * 0.5 + E", "SER W = W(-1) * 0.5 + E(-1)",
                                "SER W = W(-1) * 0.5 + E - MEDSER(E)"}) {
    const std::string text(statement);
    setSeries("E", e);
    setSeries("W", w);
    run(text);
    EXPECT_FALSE(failed()) << text << ": " << firstMessage();
    const Values result = *series("W");
    const bool lagged = text.find("E(-1)") != std::string::npos;
    const bool centred = text.find("MEDSER") != std::string::npos;
    double mean = 0;
    int present = 0;
    // The mean is taken over the 11 present values of E, as MEDSER is expected to skip the missing
    // one.
    for (int t = 0; t < 12; ++t) {
      if (e[t]) {
        mean += *e[t];
        ++present;
      }
    }
    mean /= present;
    std::optional<double> expected = 4.0;
    EXPECT_EQ(result[0], expected) << text;
    for (int t = 1; t < 12; ++t) {
      const std::optional<double> input = lagged ? e[t - 1] : e[t];
      // Once an observation is missing, expected stays nullopt, so every later observation is also
      // expected missing. That starts at 7 for E and at 8 for E(-1).
      if (expected && input) {
        expected = *expected * 0.5 + *input - (centred ? mean : 0.0);
      } else {
        expected = std::nullopt;
      }
      if (expected) {
        EXPECT_DOUBLE_EQ(result[t].value_or(-999), *expected) << text << " at " << t;
      } else {
        EXPECT_FALSE(result[t].has_value()) << text << " at " << t;
      }
    }
  }
}

// Without a lag of itself these are plain assignments. Y(0) has no earlier X to read, Y(5) = X(4)
// = 5, and X * 2 at index 5 is 6 * 2 = 12.
TEST_F(SelfReferenceTest, OtherFormsAreOrdinaryAssignments) {
  Values x(20);
  for (int t = 0; t < 20; ++t) x[t] = t + 1;
  setSeries("X", x);
  run("SER Y = X(-1)\nSER Z = X * 2");
  const Values y = *series("Y");
  EXPECT_FALSE(y[0].has_value());
  EXPECT_EQ(y[5], 5.0);
  EXPECT_EQ((*series("Z"))[5], 12.0);
  run("SER X = X * 2");
  EXPECT_EQ((*series("X"))[5], 12.0);
}

// Forward, scalar, zero and signed-forward shifts of itself are all refused. The run stops before
// SER B, and X keeps its value of 1.
TEST_F(SelfReferenceTest, RefusedShiftsAndMissingSeriesStopTheRun) {
  Values x(20, 1.0);
  setSeries("X", x);
  setScalar("K", 1);
  for (const char* statement : {"SER X = X(1) + 1", "SER X = X(-K) + 1", "SER X = X(0) + 1",
                                "SER X = X(-0) + 1", "SER X = X(+1)"}) {
    run(std::string(statement) + "\nSER B = 1");
    EXPECT_TRUE(failed()) << statement;
    EXPECT_EQ(firstMessage(), "Error en el cálculo") << statement;
    EXPECT_FALSE(series("B")) << statement;
    EXPECT_EQ((*series("X"))[5], 1.0) << statement;
  }
  // A series that does not yet exist cannot lag itself either.
  run("SER NUEVA = NUEVA(-1) + 1\nSER B = 1");
  EXPECT_TRUE(failed());
  EXPECT_EQ(platform.messages.back().text, "Error en el cálculo");
  EXPECT_FALSE(series("B"));
}

// SEXO is 1.0 at even t and 2.7 at odd t, and missing whenever t % 5 == 4. The 2.7 values fall
// under SEXO2, and a missing source leaves both dummies missing there.
TEST_F(SelfReferenceTest, DummySeriesForEachWholeValue) {
  Values sexo(20);
  for (int t = 0; t < 20; ++t) {
    if (t % 5 != 4) sexo[t] = t % 2 == 0 ? 1.0 : 2.7;
  }
  setSeries("SEXO", sexo);
  run("SER FICTIC SEXO");
  EXPECT_FALSE(failed()) << firstMessage();
  const Values one = *series("SEXO1");
  const Values two = *series("SEXO2");
  for (int t = 0; t < 20; ++t) {
    if (!sexo[t]) {
      EXPECT_FALSE(one[t].has_value()) << t;
      EXPECT_FALSE(two[t].has_value()) << t;
    } else {
      EXPECT_EQ(one[t], t % 2 == 0 ? 1.0 : 0.0) << t;
      EXPECT_EQ(two[t], t % 2 == 0 ? 0.0 : 1.0) << t;
    }
  }
}

TEST_F(SelfReferenceTest, DummyNames) {
  // Dummy names use only the first five letters of REGIONES. ZONA gives ZONA-1 for -1, ZONA0 for
  // -0.5, and ZONA1 for both 1.7 and 1.2. There is no ZONA2, and a present value of another class
  // (one[0]) is 0, not missing.
  setSeries("REGIONES", {1.0, 2.0, 1.0});
  setSeries("ZONA", {-1.0, 1.7, 1.2, -0.5});
  run("SER FICTIC REGIONES\nSER FICTIC ZONA");
  EXPECT_FALSE(failed()) << firstMessage();
  EXPECT_TRUE(series("REGIO1"));
  EXPECT_TRUE(series("REGIO2"));
  EXPECT_TRUE(series("ZONA-1"));
  EXPECT_TRUE(series("ZONA0"));
  const Values one = *series("ZONA1");
  EXPECT_EQ(one[1], 1.0);
  EXPECT_EQ(one[2], 1.0);
  EXPECT_EQ(one[0], 0.0);
  EXPECT_FALSE(series("ZONA2"));
}

TEST_F(SelfReferenceTest, DummiesOfAMissingSeriesStopTheRun) {
  run("SER FICTIC NADA\nSER B = 1");
  EXPECT_TRUE(failed());
  ASSERT_EQ(platform.messages.size(), 1u);
  // The text quotes the name in its blank-padded field.
  EXPECT_EQ(platform.messages[0].text, "(NADA        )");
  EXPECT_EQ(platform.messages[0].caption, "Serie no existe");
  EXPECT_FALSE(series("B"));
}

TEST_F(SelfReferenceTest, DummiesStopAtTheSeriesLimit) {
  // V holds 150 distinct values. Dummies V0 to V96 are made before the store fills, and the run
  // then fails.
  makeWork(kUndated, 200);
  Values many(200);
  for (int t = 0; t < 150; ++t) many[t] = t;
  setSeries("V", many);
  run("SER FICTIC V");
  EXPECT_TRUE(failed());
  EXPECT_EQ(firstMessage(), "Borre algunas series");
  EXPECT_EQ(work.seriesStore.seriesCount, kMaxSeriesByStatements - 1);
  EXPECT_TRUE(series("V0"));
  EXPECT_TRUE(series("V96"));
  EXPECT_FALSE(series("V97"));
}

TEST_F(SelfReferenceTest, DummyWithTheSourcesOwnNameReadsTheSourceFirst) {
  // ABCDE plus 12 is the source's own name. Because the source is read first, ABCDE3 still comes
  // out right after ABCDE12 is overwritten with its dummy.
  setSeries("ABCDE12", {12.0, 3.0, 12.0});
  run("SER FICTIC ABCDE12");
  EXPECT_FALSE(failed()) << firstMessage();
  const Values twelve = *series("ABCDE12", 3);
  const Values three = *series("ABCDE3", 3);
  EXPECT_EQ(twelve, (Values{1.0, 0.0, 1.0}));
  EXPECT_EQ(three, (Values{0.0, 1.0, 0.0}));
}

}  // namespace
}  // namespace tarsil
