// The interpreter: verbs, targets, checks, operator rewriting, precedence and dispatch.
#include "statements/expression_evaluator.h"
#include "tests/interpreter/scenario.h"

namespace tarsil {
namespace {

using InterpreterTest = StatementScenario;
using recorded_services::calls;

// The kind depends on the verb and the character after it. SER and MAT followed by "(" give 0,
// while ESC keeps 5. The match is case-sensitive and exact: "ser" and "SERX" give 0.
TEST(VerbTable, EveryVerbHasItsKind) {
  const struct {
    const char* verb;
    char next;
    int kind;
  } cases[] = {
      {"AES", ' ', 1},   {"AED", ' ', 2},   {"SER", 'X', 3},    {"CAL", '2', 4},
      {"ESC", 'K', 5},   {"MAT", 'M', 6},   {"MC", 'Y', 8},     {"CR", 'Y', 9},
      {"MGN", 'Y', 10},  {"MGD", 'Y', 11},  {"CWH", 'P', 12},   {"MCP", '(', 13},
      {"OBS", 'X', 24},  {"CWA", '\0', 101}, {"CHN", 'I', 102}, {"CGQ", '(', 103},
      {"CRA", '(', 104}, {"CDU", '\0', 105}, {"VSR", 'S', 106},
      // SER and MAT followed by "(" have no kind; neither has any other word.
      {"SER", '(', 0},   {"MAT", '(', 0},   {"ESC", '(', 5},    {"REPITE", 'I', 0},
      {"MUEST", '1', 0}, {"SERX", ' ', 0},  {"ser", 'X', 0},    {"", '\0', 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statementKindOfVerb(c.verb, c.next), c.kind) << c.verb << " " << c.next;
  }
}

TEST_F(InterpreterTest, SerFicticHasItsOwnKind) {
  setSeries("S", Values(20, 1.0));
  std::size_t position = 0;
  StatementSource source;
  // A handed-in source: the text is read from position up to end, instead of from the selection.
  source.handedIn = 1;
  source.handedInText = "SER FICTIC S";
  source.position = &position;
  source.end = 1;
  int kind = 0;
  // Returns 1 and reports the FICTIC kind rather than the ordinary SER kind 3.
  EXPECT_EQ(executeStatement(work, source, kNoWindow, first, last, kind), 1);
  EXPECT_EQ(kind, kStatementFictic);
}

// Statement text -> the first message and its caption; the statement fails.
TEST_F(InterpreterTest, RefusalsWithTheirMessages) {
  setSeries("Y", Values(20, 1.0));
  setMatrix("M", 1, 1, {1.0});
  setScalar("K", 2.0);
  const struct {
    const char* statement;
    const char* message;
    const char* caption;
  } cases[] = {
      {"XY = 5", "Funciones o parámetros no válidos: \n (XY)", "Proceso Cancelado"},
      {"SER (X) = 1", "Funciones o parámetros no válidos: \n (SER)", "Proceso Cancelado"},
      {"SER X = (Y", "Número inadecuado de paréntesis", "Proceso cancelado"},
      {"SER X = Y[1", "Número inadecuado de corchetes", "Proceso cancelado"},
      {"SER X 5", "Caracter no válido. Punto 32, caracter: [5]", "Proceso cancelado"},
      {"SER X", "Caracter no válido. Punto 32, caracter: []", "Proceso cancelado"},
      {"SER X =", "Punto 40, Faltan datos", "Proceso cancelado"},
      {"SER X =    ", "Punto 40, Faltan datos", "Proceso cancelado"},
      {"CAL", "Punto 39,  : Faltan datos", "Proceso cancelado"},
      {"VSR", "Punto 39,  : Faltan datos", "Proceso cancelado"},
      {"SER 1X = 2", "Punto 36, Nombre no válido", "Proceso cancelado"},
      {"SER ABCDEFGHI = 2", "Punto 36, Nombre no válido", "Proceso cancelado"},
      {"ESC LOG = 2", "Punto 36, Nombre no válido", "Proceso cancelado"},
      {"MAT DET = Y", "Punto 36, Nombre no válido", "Proceso cancelado"},
      {"OBS 9X[1] = 2", "Punto 36, Nombre no válido", "Proceso cancelado"},
      {"ESC Y = 1", "Error en la generación de escalares", "Proceso cancelado"},
      {"ESC M = 1", "Error en la generación de escalares", "Proceso cancelado"},
      // A refused series store is told, not silent.
      {"SER M = 1", "Punto 36, Nombre no válido", "Proceso cancelado"},
      {"SER K = 1", "Punto 36, Nombre no válido", "Proceso cancelado"},
      {"OBS NADA[3] = 1", "Punto 36, Nombre no válido", "Proceso cancelado"},
  };
  for (const auto& c : cases) {
    runOne(c.statement);
    EXPECT_TRUE(failed()) << c.statement;
    ASSERT_FALSE(platform.messages.empty()) << c.statement;
    EXPECT_EQ(platform.messages[0].text, c.message) << c.statement;
    EXPECT_EQ(platform.messages[0].caption, c.caption) << c.statement;
  }
  EXPECT_FALSE(series("X"));
  EXPECT_EQ(work.seriesStore.seriesCount, 1);
}

// A refusal quotes the line as the interpreter read it: its letters upper-cased in the work
// file's 8-bit set, accented ones included, through the statements and flow control alike.
TEST_F(InterpreterTest, RefusalsQuoteAccentedLettersUpperCased) {
  setSeries("Y", Values(20, 1.0));
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"SER Z = año + 1", "SER Z = AÑO + 1. Pto 199"},
      {"ESC k = ñandú", "ESC K = ÑANDÚ. Pto 991"},
      {"OBS Y[1] = çà", "OBS Y[1] = ÇÀ. Pto 991"},
      {"SER Z = Y + œšžÿ÷þ", "SER Z = Y + ŒŠŽŸ÷Þ. Pto 1129"},
      {"SI (ñu > 1)\nSER Z = 1\nFINSI", "ESC _TMP01 =  (ÑU ). Pto 991"},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_TRUE(failed()) << c.text;
    const std::vector<std::string> texts = messageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end())
        << c.text << ": " << ::testing::PrintToString(texts);
  }
}

TEST_F(InterpreterTest, StatementsThatDoNothing) {
  // "X = 5" passes silently here, while "XY = 5" is refused with a message.
  for (const char* statement : {"X = 5", "; a comment", ";", "", "AES anything", "AED"}) {
    runOne(statement);
    EXPECT_FALSE(failed()) << statement;
    EXPECT_TRUE(platform.messages.empty()) << statement;
  }
}

TEST_F(InterpreterTest, OnlyTheCountsOfParenthesesAreCompared) {
  // ")(" balances the counts, so this line is not refused for its parentheses.
  runOne("SER X = Y)(Y");
  EXPECT_NE(firstMessage(), "Número inadecuado de paréntesis");
}

TEST_F(InterpreterTest, FullSeriesStoreIsTold) {
  // Fills the store to kMaxSeriesByStatements; the new series is refused and the count does not
  // change.
  for (int j = 0; j < kMaxSeriesByStatements; ++j) setSeries("S" + std::to_string(j), {1.0});
  runOne("SER NUEVA = 1");
  EXPECT_TRUE(failed());
  EXPECT_EQ(firstMessage(), "Borre algunas series");
  EXPECT_EQ(work.seriesStore.seriesCount, kMaxSeriesByStatements);
}

TEST_F(InterpreterTest, LowerCaseStatementIsUpperCased) {
  setSeries("Y", Values(20, std::exp(1.0)));
  runOne("ser x = ln(y)");
  ASSERT_TRUE(series("X"));
  // ln(e) = 1.
  EXPECT_NEAR(*(*series("X"))[0], 1.0, 1e-12);
}

// The line at level 0 after normalisation: operators rewritten, upper case, parentheses.
TEST_F(InterpreterTest, NormalisedLine) {
  // The rewritten operators are ** to ":", >= to "?", <= to "@" and <> to "|", each followed by a
  // blank. Precedence then wraps products after + or -.
  setScalar("A", 1);
  setScalar("B", 2);
  setScalar("C", 3);
  setScalar("D", 4);
  const struct {
    const char* typed;
    const char* normalised;
  } cases[] = {
      {"esc r = a**2", "ESC R = A: 2"},
      {"esc r = a>=b", "ESC R = A? B"},
      {"esc r = a<=b", "ESC R = A@ B"},
      {"esc r = a<>b", "ESC R = A| B"},
      {"esc r = a**b>=c", "ESC R = A: B? C"},
      {"esc r = a+b*c-d", "ESC R = A+(B*C)-D"},
      {"esc r = a-b-c*d", "ESC R = A-B-(C*D)"},
      {"esc r = a*b+c", "ESC R = A*B+C"},
      {"esc r = -a*b", "ESC R = -(A*B)"},
      {"esc r = a+b**2", "ESC R = A+(B: 2)"},
      {"esc r = a+b*(c+d*a)-b", "ESC R = A+(B*(C+(D*A)))-B"},
      {"esc r = ln(a+b*c)", "ESC R = LN(A+(B*C))"},
      {"esc r = a+ln(b)*c", "ESC R = A+(LN(B)*C)"},
  };
  // executeHandedIn needs the evaluator stacks allocated, and they are released after the cases.
  ASSERT_TRUE(allocateEvaluatorStacks(work.statementState));
  for (const auto& c : cases) {
    executeHandedIn(work, c.typed, kNoWindow, first, last);
    EXPECT_EQ(work.statementState.lines.levels[0], c.normalised) << c.typed;
    EXPECT_TRUE(platform.messages.empty()) << c.typed;
  }
  releaseEvaluatorStacks(work.statementState);
}

// A run of multiplicative operators that follows + or - is wrapped in parentheses, as is a leading
// "-A*B". A leading product with nothing before it stays bare. In "A+B*-C" the sign ends the group
// as "(B*)", which is the form refused at run time below. The returned end is the new length of
// the range.
TEST(PrecedenceParentheses, ExamplesOfTheRule) {
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"A+B*C-D", "A+(B*C)-D"},
      {"A-B-C*D", "A-B-(C*D)"},
      {"A*B+C", "A*B+C"},
      {"-A*B", "-(A*B)"},
      {"A+B:2", "A+(B:2)"},
      {"A+B*(C+D*E)-F", "A+(B*(C+(D*E)))-F"},
      {"LOG(A+B*C)", "LOG(A+(B*C))"},
      {"A+LOG(B)*C", "A+(LOG(B)*C)"},
      {"A*B+C*D", "A*B+(C*D)"},
      {"A+B*C+D*E", "A+(B*C)+(D*E)"},
      {"A+B*-C", "A+(B*)-C"},
      {"A+B'", "A+(B')"},
      {"A+B$*C", "A+(B$*C)"},
      {"A)(B+C*D", "A)(B+(C*D)"},
      {"(A+B*C", "(A+(B*C)"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string line = c.text;
    const std::size_t end = addPrecedenceParentheses(line, 0, line.size());
    EXPECT_EQ(line, c.result) << c.text;
    EXPECT_EQ(end, line.size()) << c.text;
  }
  // Only the range is rewritten.
  std::string line = "SER X = A+B*C";
  addPrecedenceParentheses(line, 8, line.size());
  EXPECT_EQ(line, "SER X = A+(B*C)");
}

TEST_F(InterpreterTest, PrecedenceGivesTheUsualResults) {
  setScalar("A", 2);
  setScalar("B", 3);
  setScalar("C", 4);
  setScalar("D", 5);
  const struct {
    const char* expression;
    double value;
  } cases[] = {
      {"2+3*4", 14},       {"2*3+4*5", 26},    {"10-2-3", 5},   {"2**3**2", 64},
      {"A+B*C", 14},       {"A*B+C*D", 26},    {"20/4/5", 1},   {"1+2**3", 9},
      {"A-B*C+D", -5},     {"(A+B)*C", 20},    {"-A*B", -6},    {"A+B*(C-D*2)", -16},
      // Comparisons take no precedence: (3 > 1) * 2.
      {"3>1*2", 2},        {"1+1>1", 1},
  };
  for (const auto& c : cases) {
    runOne(std::string("ESC R = ") + c.expression);
    EXPECT_FALSE(failed()) << c.expression << " " << firstMessage();
    EXPECT_EQ(scalar("R"), c.value) << c.expression;
  }
}

TEST_F(InterpreterTest, SignAfterAMultiplicativeOperatorIsRefusedNeverMisread) {
  // The rule rewrites this as 1+(2*)-3, so the statement fails and R is never created.
  runOne("ESC R = 1+2*-3");
  EXPECT_TRUE(failed());
  EXPECT_FALSE(scalar("R"));
  EXPECT_FALSE(platform.messages.empty());
}

TEST_F(InterpreterTest, SeriesAssignmentStoresOverTheSample) {
  setSeries("A", Values(20, 1.0));
  setSeries("B", Values(20, 2.0));
  setSeries("C", Values(20, 3.0));
  // Only indices 5 to 9 are stored, each 1 + 2 * 3 = 7; the other observations stay missing.
  first = 5;
  last = 9;
  run("SER X = A+B*C");
  const Values x = *series("X");
  for (int t = 0; t < 20; ++t) {
    if (t >= 5 && t <= 9) {
      EXPECT_EQ(x[t], 7.0) << t;
    } else {
      EXPECT_FALSE(x[t].has_value()) << t;
    }
  }
}

TEST_F(InterpreterTest, ComparisonsUseTheRewrittenOperators) {
  const struct {
    const char* statement;
    double value;
  } cases[] = {{"ESC C = 5>=5", 1}, {"ESC C = 4>=5", 0}, {"ESC C = 3<=2", 0},
               {"ESC C = 3<>4", 1}, {"ESC C = 3<>3", 0}, {"ESC C = 2**10", 1024}};
  for (const auto& c : cases) {
    runOne(c.statement);
    EXPECT_EQ(scalar("C"), c.value) << c.statement;
  }
}

TEST_F(InterpreterTest, CalShowsItsValue) {
  runOne("CAL 2+3*4");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].caption, "Resultado");
  // The value 14 is shown with four decimals.
  EXPECT_NE(platform.messages[0].text.find("14.0000"), std::string::npos);
  EXPECT_FALSE(failed());
}

// " %8.4lf ", except that a nonzero value never reads as zero: it takes the exponent form that
// fits the 8 characters. PROBF(3.28289, 72, 72) = 5.06515e-07 (R: pf(3.28289, 72, 72,
// lower.tail = FALSE)).
TEST_F(InterpreterTest, CalNeverShowsANonzeroValueAsZero) {
  const struct {
    const char* statement;
    const char* shown;
  } cases[] = {
      {"CAL PROBF(3.28289, 72, 72)", " 5.07E-07 "},
      {"CAL 0-0.00001", " -1.0E-05 "},
      {"CAL 0.00004", " 4.00E-05 "},
      {"CAL 0.00005", "   0.0001 "},
      {"CAL 0*5", "   0.0000 "},
      {"CAL 123456789.5", " 123456789.5000 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    platform.messages.clear();
    runOne(c.statement);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].caption, "Resultado");
    EXPECT_EQ(platform.messages[0].text, c.shown);
  }
}

TEST_F(InterpreterTest, ObservationStatement) {
  setSeries("X", Values(20, 1.0));
  // OBS takes the observation label: X[4] sets index 3 of the undated work.
  run("OBS X[4] = 5\nOBS X [6] = 7");
  const Values x = *series("X");
  EXPECT_EQ(x[3], 5.0);
  EXPECT_EQ(x[5], 1.0) << "with a blank before [ the label text is [6";
  EXPECT_EQ(x[4], 1.0);
}

TEST_F(InterpreterTest, DecimalsAndDisplayStatements) {
  run("DECI 4");
  EXPECT_EQ(work.settings.decimalsSetting, 4);
  run("deci 9");
  // A setting of 9 is not kept; 2 is stored instead.
  EXPECT_EQ(work.settings.decimalsSetting, 2);
  run("VSR SI");
  EXPECT_EQ(work.settings.regressionDisplayFlag, 1);
  run("VSR NO");
  EXPECT_EQ(work.settings.regressionDisplayFlag, 0);
  run("VSR si");
  EXPECT_EQ(work.settings.regressionDisplayFlag, 1);
  // Only SI, in either case, turns the display on; SIEMPRE turns it off.
  run("VSR SIEMPRE");
  EXPECT_EQ(work.settings.regressionDisplayFlag, 0);
  EXPECT_FALSE(failed());
}

TEST_F(InterpreterTest, GraphAndHistogramGetTheLineAndTheRunsSample) {
  setSeries("Y", Values(20, 1.0));
  // MUEST 2 8 names labels, which are indices 1 and 7. The services receive the line upper-cased.
  run("MUEST 2 8\ngraf y\nHIST Y");
  EXPECT_FALSE(failed()) << firstMessage();
  // Recorded while the report subsystem's own statements are not linked in.
  if (calls().size() == 2u) {
    EXPECT_EQ(calls()[0].service, "runGraphStatement");
    EXPECT_EQ(calls()[0].line, "GRAF Y");
    EXPECT_EQ(calls()[0].first, 1);
    EXPECT_EQ(calls()[0].last, 7);
    EXPECT_EQ(calls()[1].service, "runHistogramStatement");
    EXPECT_EQ(calls()[1].line, "HIST Y");
  }
}

// A regression on a line Y = 1 + 2 X over the run's sample.
class EstimationDispatchTest : public StatementScenario {
 protected:
  void SetUp() override {
    StatementScenario::SetUp();
    Values x(20);
    Values y(20);
    for (int t = 0; t < 20; ++t) {
      // Y = 1 + 2X plus a small offset of -0.1, 0 or 0.1 that repeats every three observations.
      x[t] = (t * 7) % 11 + 0.5 * t;
      y[t] = 1 + 2 * *x[t] + ((t % 3) - 1) * 0.1;
    }
    setSeries("X", x);
    setSeries("Y", y);
    work.settings.regressionDisplayFlag = 0;
  }
};

TEST_F(EstimationDispatchTest, LeastSquaresTakeTheRunsSample) {
  first = 3;
  last = 15;
  work.settings.estimationSampleFirst = 0;
  work.settings.estimationSampleLast = 0;
  // Two blanks after the verb are accepted. The estimation sample is taken from the run's first
  // and last, 3 and 15.
  runOne("mc  y 1 x");
  EXPECT_FALSE(failed()) << firstMessage();
  EXPECT_EQ(work.settings.estimationSampleFirst, 3);
  EXPECT_EQ(work.settings.estimationSampleLast, 15);
  EXPECT_GE(findMatrix(work, "_BETA"), 0);
  EXPECT_EQ(trimmedName(work.lastRegression.lastDependentName), "Y");
}

TEST_F(EstimationDispatchTest, ARunStartedInsideAnotherGivesItsLinesBack) {
  work.settings.regressionDisplayFlag = 1;  // the report's window opens inside the run
  std::vector<std::string> outerLines;
  std::vector<std::string> afterInnerRun;
  // While the report window of MC is open, a nested run evaluates 2 * (3 + 4) = 14. The outer
  // lines must be as before once that run returns, and no run is left under way at the end.
  platform.onModalWindow("listo", [&](HeadlessWindow&) {
    const auto& levels = work.statementState.lines.levels;
    outerLines.assign(levels.begin(), levels.end());
    runStatements(work, kNoWindow, 1, "ESC DENTRO = 2 * (3 + 4)", first, last);
    EXPECT_FALSE(failed());
    afterInnerRun.assign(levels.begin(), levels.end());
  });
  run("MC Y 1 X\nESC FUERA = 5");
  EXPECT_FALSE(failed()) << firstMessage();
  EXPECT_EQ(scalar("DENTRO"), 14.0);
  EXPECT_EQ(scalar("FUERA"), 5.0);
  ASSERT_FALSE(outerLines.empty());
  EXPECT_EQ(outerLines[0].substr(0, 2), "MC");
  EXPECT_EQ(afterInnerRun, outerLines);
  EXPECT_EQ(work.statementState.runsUnderWay, 0);
}

TEST_F(EstimationDispatchTest, FailedEstimationStopsTheRun) {
  // The unknown regressor fails MC, SER A never runs, and the cursor is back to the arrow.
  run("MC Y 1 NADA\nSER A = 1");
  EXPECT_TRUE(failed());
  EXPECT_FALSE(series("A"));
  EXPECT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.cursors.back(), CursorShape::kArrow);
}

TEST_F(InterpreterTest, TestStatementsGoToTheirServices) {
  const struct {
    const char* statement;
    const char* service;
    const char* rest;
  } cases[] = {{"CWA", "runWallisTest", ""},
               {"CHN IR 2", "runRestrictionStatement", "IR 2"},
               {"CGQ (X) 1 5 10 15", "runGoldfeldQuandtTest", "(X) 1 5 10 15"},
               {"cra  (x)", "runRankTest", "(X)"},
               {"CDU  ", "runDurbinHTest", ""}};
  for (const auto& c : cases) {
    calls().clear();
    // With a result of 1 the service succeeds. It receives the rest of the line after the verb,
    // upper-cased and without leading blanks, so "cra  (x)" passes "(X)"; a result of 0 then fails
    // the statement.
    recorded_services::serviceResult() = 1;
    runOne(c.statement);
    if (calls().empty()) continue;  // the test's own service is linked in: its tests cover it
    EXPECT_EQ(calls()[0].service, c.service);
    EXPECT_EQ(calls()[0].line, c.rest);
    EXPECT_FALSE(failed());
    recorded_services::serviceResult() = 0;
    runOne(c.statement);
    EXPECT_TRUE(failed()) << "a service's failure fails the statement";
  }
}

TEST_F(InterpreterTest, MatrixStatementRuns) {
  setMatrix("A", 2, 2, {1, 2, 3, 4});
  // The product is element by element, so the last element is 4 * 2 = 8.
  runOne("MAT B = A*2");
  EXPECT_FALSE(failed()) << firstMessage();
  const int slot = findMatrix(work, "B");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(work.matrixTable.entries[slot].values[3], 8.0);
}

TEST_F(InterpreterTest, MatrixStatementsLeaveTheEditorsMatrixAlone) {
  setMatrix("A", 2, 2, {1, 2, 3, 4});
  // The editor's matrix must keep its value and presence after both a successful and a refused
  // MAT.
  work.workingMatrix.values[0] = 5.0;
  work.workingMatrix.present[0] = 1;
  runOne("MAT B = A*2");
  runOne("MAT C = NADA*2");
  EXPECT_EQ(work.workingMatrix.values[0], 5.0);
  EXPECT_EQ(work.workingMatrix.present[0], 1);
}

TEST_F(InterpreterTest, MatrixColumnIntoASeries) {
  setMatrix("M", 3, 1, {7, 8, 9});
  setMatrix("W", 3, 2, {1, 2, 3, 4, 5, 6});
  work.settings.estimationSampleFirst = 10;
  work.settings.estimationSampleLast = 19;
  // The 3x1 column is copied from estimationSampleFirst onward: r[10..12] = 7, 8, 9, and every
  // other observation is missing.
  runOne("SER R = {M}");
  EXPECT_FALSE(failed());
  const Values r = *series("R");
  for (int t = 0; t < 20; ++t) {
    if (t >= 10 && t <= 12) {
      EXPECT_EQ(r[t], 7.0 + (t - 10));
    } else {
      EXPECT_FALSE(r[t].has_value()) << t;
    }
  }
  const int count = work.seriesStore.seriesCount;
  const struct {
    const char* statement;
    const char* message;
  } cases[] = {{"SER Q = {W}", "Dimensiones de Matriz no Válidas. Pto 30"},
               {"SER Q = {NADA}", "Nombre Matriz no Válido. Pto 30"},
               {"SER Q = {M", "M           . Pto 309"},
               {"SER Q = {M X}", "M           . Pto 309"},
               {"SER M = {M}", "Nombre Serie no Válido. Pto 4"}};
  for (const auto& c : cases) {
    runOne(c.statement);
    EXPECT_TRUE(failed()) << c.statement;
    EXPECT_EQ(firstMessage(), c.message) << c.statement;
  }
  EXPECT_EQ(work.seriesStore.seriesCount, count) << "a refused column adds no series";
}

}  // namespace
}  // namespace tarsil
