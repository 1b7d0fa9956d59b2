// Flow control: REPITE, MIENTRAS and SI blocks, ROMPE and CONTINUA, their refusals.
#include "statements/flow_control.h"
#include "tests/interpreter/scenario.h"

namespace tarsil {
namespace {

// Fixture for these tests; each table test runs many block texts on one fixture, so state left by
// one case is visible to the next unless it is reset.
class FlowControlTest : public StatementScenario {
 protected:
  // Runs the block text with a scalar N = 0 and a sequence S = 0 (S = S*100 + value).
  void runCounted(const std::string& text) {
    // N and S are reset before every run because the table loops reuse the fixture, and without
    // this the counts of earlier cases would add up.
    setScalar("N", 0);
    setScalar("S", 0);
    run(text);
  }
};

using recorded_services::calls;

TEST_F(FlowControlTest, RepiteCountsItsPasses) {
  const struct {
    const char* header;
    double passes;
    double sequence;
  } cases[] = {
      {"REPITE I DESDE 1 HASTA 3", 3, 10203},
      {"REPITE I DESDE 5 HASTA 1", 1, 5},
      {"REPITE I DESDE 10 HASTA 1 SALTA -3", 4, 10070401},
      {"repite i desde 2 hasta 6 salta 2", 3, 20406},
      {"REPITE I DESDE -2 HASTA 0", 3, -20100},
  };
  for (const auto& c : cases) {
    runCounted(std::string(c.header) + "\nESC N = N + 1\nESC S = S*100 + I\nFINREPITE");
    EXPECT_FALSE(failed()) << c.header << " " << firstMessage();
    EXPECT_EQ(scalar("N"), c.passes) << c.header;
    EXPECT_EQ(scalar("S"), c.sequence) << c.header;
  }
}

// X is written on every pass, so it ends with the last loop value, 3. Y shows that lines after
// FINREPITE still run, and no scalar named _TMP01 is left behind.
TEST_F(FlowControlTest, SeriesBodyStoresTheLastValue) {
  run("REPITE I DESDE 1 HASTA 3\nSER X = I\nFINREPITE\nSER Y = X + 1");
  EXPECT_EQ((*series("X"))[0], 3.0);
  EXPECT_EQ((*series("Y"))[0], 4.0) << "the run goes on after the block";
  EXPECT_FALSE(scalar("_TMP01"));
}

TEST_F(FlowControlTest, NumericStepsRunInDoubles) {
  runCounted("REPITE I DESDE 0.1 HASTA 0.3 SALTA 0.1\nESC N = N + 1\nESC L = I\nFINREPITE");
  EXPECT_EQ(scalar("N"), 2.0);
  EXPECT_EQ(scalar("L"), 0.1 + 0.1);
}

TEST_F(FlowControlTest, LoopValuesKeepEveryDigit) {
  runCounted(
      "REPITE I DESDE 0.0000001 HASTA 0.0000005 SALTA 0.0000001\nESC N = N + 1\n"
      "ESC L = I\nFINREPITE");
  // This is the same step-and-compare done in doubles, so the expected count and last value carry
  // every digit the loop itself reaches.
  double value = 0.0000001;
  int passes = 1;
  while (value + 0.0000001 <= 0.0000005) {
    value += 0.0000001;
    ++passes;
  }
  EXPECT_EQ(scalar("N"), passes);
  EXPECT_EQ(scalar("L"), value);
}

TEST_F(FlowControlTest, QuarterlyAndMonthlySteps) {
  const struct {
    const char* header;
    double passes;
    double lastValue;
  } cases[] = {
      {"REPITE J DESDE 1998.1 HASTA 1999.2 SALTA TRIMESTRAL", 6, 1999.2},
      {"REPITE J DESDE 1998.11 HASTA 1999.02 SALTA MENSUAL", 4, 1999.02},
      {"REPITE J DESDE 1998.1 HASTA 1998.4 SALTA -101", 4, 1998.4},
      // Whole-number counting: December of 2048 and the last period are not lost.
      {"REPITE J DESDE 2048.01 HASTA 2049.01 SALTA MENSUAL", 13, 2049.01},
      {"REPITE J DESDE 2047.1 HASTA 2049.4 SALTA TRIMESTRAL", 12, 2049.4},
  };
  for (const auto& c : cases) {
    runCounted(std::string(c.header) + "\nESC N = N + 1\nESC L = J\nFINREPITE");
    EXPECT_FALSE(failed()) << c.header << " " << firstMessage();
    EXPECT_EQ(scalar("N"), c.passes) << c.header;
    EXPECT_EQ(scalar("L"), c.lastValue) << c.header;
  }
}

// J is used as a date index: 1998.2 lands at position 1 and 1999.1 at position 4. Positions 0 and
// 5 lie outside the loop range and keep their 0.
TEST_F(FlowControlTest, QuarterlyLoopWritesOneObservationPerPass) {
  makeWork(kQuarterly, 12, 1998, 1);
  setSeries("X", Values(12, 0.0));
  run("REPITE J DESDE 1998.2 HASTA 1999.1 SALTA TRIMESTRAL\nOBS X[J] = J\nFINREPITE");
  EXPECT_FALSE(failed()) << firstMessage();
  const Values x = *series("X");
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 1998.2);
  EXPECT_EQ(x[3], 1998.4);
  EXPECT_EQ(x[4], 1999.1);
  EXPECT_EQ(x[5], 0.0);
}

TEST_F(FlowControlTest, MonthlyAndAnnualLoopsFindTheirPeriods) {
  makeWork(kMonthly, 6, 1998, 9);
  setSeries("X", Values(6, 0.0));
  run("REPITE J DESDE 1998.09 HASTA 1999.02 SALTA MENSUAL\nOBS X[J] = J\nFINREPITE");
  EXPECT_FALSE(failed()) << firstMessage();
  EXPECT_EQ(*series("X"), (Values{1998.09, 1998.10, 1998.11, 1998.12, 1999.01, 1999.02}));

  // The annual loop writes 1990, 1992 and 1994. The next value, 1996, is past HASTA 1995, so later
  // positions stay 0.
  makeWork(kAnnual, 8, 1990);
  setSeries("X", Values(8, 0.0));
  run("REPITE J DESDE 1990 HASTA 1995 SALTA 2\nOBS X[J] = J\nFINREPITE");
  EXPECT_FALSE(failed()) << firstMessage();
  EXPECT_EQ(*series("X"), (Values{1990, 0, 1992, 0, 1994, 0, 0, 0}));
}

TEST_F(FlowControlTest, OnlyWholeWordsAreSubstituted) {
  setScalar("IX", 40);
  runCounted("REPITE I DESDE 1 HASTA 2\nESC Q = IX + I\nFINREPITE");
  EXPECT_EQ(scalar("Q"), 42.0);
}

// Header -> the message of its refusal; nothing of the block runs.
TEST_F(FlowControlTest, RepiteHeaderRefusals) {
  const struct {
    const char* header;
    const char* message;
  } cases[] = {
      {"REPITE I 1 HASTA 3", "Sintaxis no adecuada. Pto 1"},
      {"REPITE I DESDE A HASTA 3", "Sintaxis no adecuada. Pto 2"},
      {"REPITE I DESDE 1 3", "Sintaxis no adecuada. Pto 3"},
      {"REPITE I DESDE 1 HASTA X", "Sintaxis no adecuada. Pto 4"},
      {"REPITE I DESDE 1 HASTA 3 POR 2", "Sintaxis no adecuada. Pto 43"},
      {"REPITE I DESDE 1 HASTA 3 SALTA", "Sintaxis no adecuada. Pto 44"},
      {"REPITE I DESDE 1 HASTA 3 SALTA ANUAL", "Sintaxis no adecuada. Pto 44"},
      {"REPITE I DESDE 1 HASTA 3 SALTA 0", "Salto cero. Pto 46"},
      {"REPITE I DESDE 1 HASTA 3 SALTA 1 MAS", "Sintaxis no adecuada. Pto 45"},
  };
  // Each bad header gives its own message and then the general "Punto 89" message. N stays 0,
  // which shows the header is refused before any body line runs. SALTA ANUAL is refused the same
  // way as a missing step.
  for (const auto& c : cases) {
    runCounted(std::string(c.header) + "\nESC N = N + 1\nFINREPITE");
    EXPECT_TRUE(failed()) << c.header;
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{c.message, "Secuencia no válida. Punto 89"}))
        << c.header;
    EXPECT_EQ(scalar("N"), 0.0) << c.header;
  }
}

// Starting at N = 0 the body runs three times, and M = 30 shows the run goes on after FINMIENTRAS.
// No _TMP01 or _TMP02 scalar remains afterwards.
TEST_F(FlowControlTest, MientrasRunsWhileItsConditionHolds) {
  setScalar("N", 0);
  run("MIENTRAS (N < 3) ENTONCES\nESC N = N + 1\nFINMIENTRAS\nESC M = N * 10");
  EXPECT_EQ(scalar("N"), 3.0);
  EXPECT_EQ(scalar("M"), 30.0);
  EXPECT_FALSE(scalar("_TMP01"));
  EXPECT_FALSE(scalar("_TMP02"));

  // The condition is false from the start, so the body never runs and N stays 5. A REPITE whose
  // start is already past its end still runs once.
  setScalar("N", 5);
  run("MIENTRAS (N < 3) ENTONCES\nESC N = N + 1\nFINMIENTRAS\nESC M = N * 10");
  EXPECT_EQ(scalar("N"), 5.0);
  EXPECT_EQ(scalar("M"), 50.0);
  EXPECT_FALSE(failed());
}

TEST_F(FlowControlTest, MientrasConditionsWithExpressionsAndSeries) {
  setSeries("Y", Values(20, 2.0));
  setScalar("N", 0);
  run("mientras (medser(y) * 2 > n) entonces\nesc n = n + 1\nfinmientras");
  EXPECT_FALSE(failed()) << firstMessage();
  // With y holding twenty values of 2.0, this loop stops with N at 4.
  EXPECT_EQ(scalar("N"), 4.0);
  // The right side ends at its first ")": it holds no parentheses of its own.
  run("mientras (n <= 8 / 2 - 1) entonces\nesc n = n + 1\nfinmientras");
  // The right side is 8 / 2 - 1 = 3, and N is already 4, so this loop makes no pass.
  EXPECT_EQ(scalar("N"), 4.0);
  run("mientras (n < medser(y)) entonces\nesc n = n + 1\nfinmientras");
  // This right side has parentheses of its own, so the statement fails.
  EXPECT_TRUE(failed());
}

TEST_F(FlowControlTest, MientrasOverAListOfNames) {
  // The body runs once for each listed name, with ENUM replaced by that name, so X, Y and Z are
  // each created with first value 5.
  run("MIENTRAS (ENUM = X Y Z) ENTONCES\nSER ENUM = 5\nFINMIENTRAS");
  EXPECT_FALSE(failed()) << firstMessage();
  for (const char* name : {"X", "Y", "Z"}) {
    ASSERT_TRUE(series(name)) << name;
    EXPECT_EQ((*series(name))[0], 5.0);
  }
  // Y and Z are filled with differing values so that each regression has data to work on.
  for (int t = 0; t < 20; ++t) {
    work.seriesStore.values[t][findSeries(work, "Y")] = t * 0.5 + (t % 3);
    work.seriesStore.values[t][findSeries(work, "Z")] = 1 - t * 0.25 + (t % 4);
  }
  setSeries("W", Values{1, 4, 2, 8, 5, 7, 3, 9, 6, 0, 2, 5, 8, 1, 4, 7, 3, 6, 9, 2});
  // MC runs once for Y and then once for Z. The two questions count the passes, and a last
  // dependent of Z shows that the passes follow the order of the list.
  run("MIENTRAS (ENUM = Y Z) ENTONCES\nMC ENUM 1 W\nFINMIENTRAS");
  EXPECT_FALSE(failed()) << firstMessage();
  int questions = 0;
  for (const std::string& text : messageTexts()) questions += text == "¿Desea ver la regresion?";
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(trimmedName(work.lastRegression.lastDependentName), "Z");
}

// A and B are both 2, so each operator decides the part. According to the table, the unknown
// operator "?" does not fail and takes the ENTONCES part.
TEST_F(FlowControlTest, SiChoosesItsPart) {
  const struct {
    const char* condition;
    double value;
  } cases[] = {{"(A >= B)", 1}, {"(A > B)", 2}, {"(A = B)", 1},  {"(A <> B)", 2},
               {"(A <= B)", 1}, {"(A < B)", 2}, {"(A+1 > B)", 1}, {"(A ?  B)", 1}};
  setScalar("A", 2);
  setScalar("B", 2);
  for (const auto& c : cases) {
    run(std::string("SI ") + c.condition + " ENTONCES\nESC R = 1\nSINO\nESC R = 2\nFINSI");
    EXPECT_FALSE(failed()) << c.condition << " " << firstMessage();
    EXPECT_EQ(scalar("R"), c.value) << c.condition;
  }
  // Without SINO, a false condition skips the part: R keeps 0 while the line after FINSI still
  // runs.
  setScalar("R", 0);
  run("SI (A > B) ENTONCES\nESC R = 1\nFINSI\nESC T = 3");
  EXPECT_EQ(scalar("R"), 0.0);
  EXPECT_EQ(scalar("T"), 3.0);
}

// N is counted before the test, so the pass with I = 3 counts and then breaks, giving N = 3. In
// the MIENTRAS loop the break happens at N = 5, and S = 9 shows that execution goes on after the
// loop.
TEST_F(FlowControlTest, RompeLeavesTheLoop) {
  runCounted(
      "REPITE I DESDE 1 HASTA 5\nESC N = N + 1\nSI (I > 2) ENTONCES\nROMPE\nFINSI\n"
      "FINREPITE");
  EXPECT_EQ(scalar("N"), 3.0);
  runCounted(
      "MIENTRAS (N < 100) ENTONCES\nESC N = N + 1\nSI (N = 5) ENTONCES\nROMPE\nFINSI\n"
      "FINMIENTRAS\nESC S = 9");
  EXPECT_EQ(scalar("N"), 5.0);
  EXPECT_EQ(scalar("S"), 9.0);
  EXPECT_FALSE(failed());
}

// The passes with I = 3 and 4 skip the increment, so N = 2. In the second block CONTINUA sits in
// SINO, so the passes with I = 1 and 2 skip instead, while the passes with I = 3 and 4 add to both
// S and N.
TEST_F(FlowControlTest, ContinuaGoesOnWithTheNextPass) {
  runCounted(
      "REPITE I DESDE 1 HASTA 4\nSI (I > 2) ENTONCES\nCONTINUA\nFINSI\nESC N = N + 1\n"
      "FINREPITE");
  EXPECT_EQ(scalar("N"), 2.0);
  runCounted(
      "REPITE I DESDE 1 HASTA 4\nSI (I > 2) ENTONCES\nESC S = S + 1\nSINO\nCONTINUA\nFINSI\n"
      "ESC N = N + 1\nFINREPITE");
  EXPECT_EQ(scalar("N"), 2.0);
  EXPECT_EQ(scalar("S"), 2.0);
}

TEST_F(FlowControlTest, NestedSiSeesTheLoopValue) {
  // Leading blanks are accepted. N = 3 + 4 = 7 and S = 1 + 2 = 3.
  runCounted(
      "REPITE I DESDE 1 HASTA 4\n  SI (I > 2) ENTONCES\n    ESC N = N + I\n  SINO\n"
      "    ESC S = S + I\n  FINSI\nFINREPITE");
  EXPECT_EQ(scalar("N"), 7.0);
  EXPECT_EQ(scalar("S"), 3.0);
}

TEST_F(FlowControlTest, CommentsAndEmptyLinesAreSkipped) {
  // Empty lines, lines of only blanks and lines starting with ";" are skipped, so only the ESC
  // line counts, once per pass.
  runCounted("REPITE I DESDE 1 HASTA 2\n\n; a comment\n   \nESC N = N + 1\n;\nFINREPITE");
  EXPECT_EQ(scalar("N"), 2.0);
  EXPECT_FALSE(failed());
}

TEST_F(FlowControlTest, StructuralRefusals) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"REPITE I DESDE 1 HASTA 2\nREPITE J DESDE 1 HASTA 2\nFINREPITE\nFINREPITE",
       "Sintaxis no adecuada: [REPITE]: REPITE J DESDE 1 HASTA 2. Pto 6"},
      {"REPITE I DESDE 1 HASTA 2\nGRAF X\nFINREPITE",
       "Sintaxis no adecuada: [GRAF]: GRAF X. Pto 6"},
      {"REPITE I DESDE 1 HASTA 2\nESC N = N + 1",
       "No se ha cerrado el bucle: [ESC N = N + 1]. Pto 7"},
      {"REPITE I DESDE 1 HASTA 2\nFINREPITE YA", "Sintaxis no adecuada. Pto 15"},
      {"MIENTRAS (N < 2) ENTONCES\nESC N = N + 1\nFINMIENTRAS YA", "Sintaxis no adecuada. Pto 16"},
      {"SI (N < 2) ENTONCES\nFINSI YA", "Sintaxis no adecuada. Pto 17"},
      {"SI (N < 2) ENTONCES\nSINO YA\nFINSI", "Sintaxis no adecuada. Pto 35"},
      {"MIENTRAS N < 2 ENTONCES\nFINMIENTRAS", "Error:[N][MIENTRAS N < 2 ENTONCES]. Pto 7"},
      {"MIENTRAS (N <<< 2) ENTONCES\nFINMIENTRAS", "Sintaxis no adecuada. Pto 3"},
      {"MIENTRAS (N < 2) LUEGO\nFINMIENTRAS", "Sintaxis no adecuada. Pto 5"},
      {"MIENTRAS (N < 2) ENTONCES YA\nFINMIENTRAS", "Sintaxis no adecuada. Pto 6"},
      {"SI (N < 2) LUEGO\nFINSI", "Sintaxis no idónea. Pto 105"},
      {"SI (N < 2) ENTONCES YA\nFINSI", "Sintaxis no idónea. Pto 106"},
      {"SI (N < 2) ENTONCES\nESC N = 1", "No se ha cerrado el bucle: [ESC N = 1]. Pto 7"},
      // An SI inside an SI part is refused before any line runs.
      {"SI (N < 2) ENTONCES\nESC N = 1\nSI (N < 3) ENTONCES\nESC N = 2\nFINSI\nFINSI",
       "Sintaxis no adecuada: [SI]: SI (N < 3) ENTONCES. Pto 6"},
      // ROMPE and CONTINUA belong inside an SI part of a loop.
      {"REPITE I DESDE 1 HASTA 2\nROMPE\nFINREPITE", "Sintaxis no adecuada: [ROMPE]: ROMPE. Pto 6"},
      {"SI (N < 2) ENTONCES\nCONTINUA\nFINSI", "Sintaxis no adecuada: [CONTINUA]: CONTINUA. Pto 6"},
      {"REPITE I DESDE 1 HASTA 2\nSI (I > 0) ENTONCES\nROMPE YA\nFINSI\nFINREPITE",
       "Sintaxis no adecuada. Pto 18"},
      {"REPITE I DESDE 1 HASTA 2\nFINSI\nFINREPITE", "Sintaxis no adecuada: [FINSI]: FINSI. Pto 6"},
  };
  // Only the first message, which is the specific refusal, and the last one, the general "Punto
  // 89", are checked. No _TMP01 is left even though the block is refused.
  for (const auto& c : cases) {
    runCounted(c.text);
    EXPECT_TRUE(failed()) << c.text;
    ASSERT_GE(platform.messages.size(), 2u) << c.text;
    EXPECT_EQ(platform.messages[0].text, c.message) << c.text;
    EXPECT_EQ(platform.messages.back().text, "Secuencia no válida. Punto 89") << c.text;
    EXPECT_FALSE(scalar("_TMP01")) << c.text;
  }
}

TEST_F(FlowControlTest, FailedConditionStatementIsReported) {
  // NADA is not a known name. Its message is second to last, just before the general one.
  run("MIENTRAS (NADA < 2) ENTONCES\nFINMIENTRAS");
  EXPECT_TRUE(failed());
  const std::vector<std::string> texts = messageTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 2], "Sintaxis no adecuada. Pto 2");
  run("SI (1 < NADA) ENTONCES\nFINSI");
  ASSERT_GE(platform.messages.size(), 3u);
  EXPECT_EQ(messageTexts()[platform.messages.size() - 2], "Sintaxis no idónea. Pto 104");
}

TEST_F(FlowControlTest, FailingStatementStopsTheBlockKeepingEarlierPasses) {
  // On the first pass N becomes 1, then the unclosed "(" fails. The block stops there and the
  // increment already made is kept.
  runCounted("REPITE I DESDE 1 HASTA 5\nESC N = N + 1\nESC Q = 1 / (3 - I) + (\nFINREPITE");
  EXPECT_TRUE(failed());
  EXPECT_EQ(scalar("N"), 1.0);
  EXPECT_EQ(platform.messages.back().text, "Secuencia no válida. Punto 89");
}

TEST_F(FlowControlTest, ReservedConditionNamesAreNotTaken) {
  // A user scalar named _TMP01 blocks the SI before its part runs, so the user's 7 stays and R is
  // never written.
  setScalar("_TMP01", 7);
  run("SI (1 < 2) ENTONCES\nESC R = 1\nFINSI");
  EXPECT_TRUE(failed());
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Nombre reservado en uso: _TMP01",
                                                      "Secuencia no válida. Punto 89"}));
  EXPECT_EQ(scalar("_TMP01"), 7.0) << "the user's scalar stays";
  EXPECT_FALSE(scalar("R"));
}

TEST_F(FlowControlTest, HandedInBlockHeaderIsAVerbOutsideTheTable) {
  // runOne hands in the SI header as a single statement, where it is refused as an unknown verb.
  runOne("SI (1 < 2) ENTONCES");
  EXPECT_TRUE(failed());
  EXPECT_EQ(firstMessage(), "Funciones o parámetros no válidos: \n (SI)");
}

TEST_F(FlowControlTest, OverlongLinesAreRefused) {
  // The 120 trailing blanks are accepted. The line of 100 "+" signs is refused, and so is a loop
  // name of 60 letters.
  runCounted("REPITE I DESDE 1 HASTA 2\nESC N = N + 1" + std::string(120, ' ') + "\nFINREPITE");
  EXPECT_FALSE(failed()) << "trailing blanks do not count";
  runCounted("REPITE I DESDE 1 HASTA 2\nESC N = N + 1 " + std::string(100, '+') +
             "\nFINREPITE");
  EXPECT_TRUE(failed());
  EXPECT_EQ(platform.messages.back().text, "Secuencia no válida. Punto 89");
  run("REPITE " + std::string(60, 'I') + " DESDE 1 HASTA 2\nFINREPITE");
  EXPECT_TRUE(failed());
}

TEST_F(FlowControlTest, StatementsAfterTheBlockRunOnce) {
  // The line after FINREPITE runs once, after all three passes.
  runCounted("REPITE I DESDE 1 HASTA 3\nESC N = N + 1\nFINREPITE\nESC S = S + 1\n");
  EXPECT_EQ(scalar("S"), 1.0);
  EXPECT_EQ(scalar("N"), 3.0);
}

// The loop value's length, counted for whole values without writing them, is the length of
// the text written into the line, on each side of every power of ten it counts.
TEST_F(FlowControlTest, LoopValueLengthsAreThoseOfTheirText) {
  // A Flow is built directly so that loopValueOf can be called without running a block.
  ConditionScalarsMade made;
  flow::Flow f{work, kNoWindow, "", 0, 0, made};
  std::vector<double> values = {0.0, -0.0, 0.5, -1.0, 1e15, 1e15 + 2, 123456789.125};
  double power = 1.0;
  // For each power of ten from 1 to 1e15 the list adds the values just below it, at it and just
  // above it, where a count of digits changes.
  for (int k = 0; k <= 15; ++k, power *= 10.0) {
    values.insert(values.end(), {power - 1.0, power, power + 1.0});
  }
  for (const double value : values) {
    // Adding 0.0 turns -0.0 into 0.0, so -0.0 is expected to have the length of the text of 0.
    const std::string text = formatRoundTrip(value + 0.0);
    EXPECT_EQ(flow::loopValueOf(f, value).length, text.size()) << text;
    // The read value must equal the text parsed back, so length and value stay consistent.
    EXPECT_EQ(flow::loopValueOf(f, value).read, std::stod(text)) << text;
  }
}

}  // namespace
}  // namespace tarsil
