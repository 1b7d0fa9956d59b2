// The column evaluator: character and word tests, operators, groups, validity and the
// check points of its failures.
#include <cmath>
#include <limits>
#include "tests/evaluator/evaluator_fixture.h"

namespace tarsil::testing {
namespace {

TEST(CharacterClasses, ExpressionCharacters) {
  for (char c : std::string(" ()*+-./:<=>?@^{|AZ09")) {
    EXPECT_EQ(isExpressionChar(c), 1) << "'" << c << "'";
  }
  for (char c : std::string(",;[\\]_`!\"#$%&'}~")) {
    EXPECT_EQ(isExpressionChar(c), 0) << "'" << c << "'";
  }
  EXPECT_EQ(isExpressionChar('\0'), 0);
  EXPECT_EQ(isExpressionChar(static_cast<char>(0xC3)), 0);  // bytes above 127
  EXPECT_EQ(isExpressionChar('\t'), 0);
}

TEST(CharacterClasses, DelimitersAndOperators) {
  for (char c : std::string(" ()")) EXPECT_EQ(isDelimiterChar(c), 1);
  for (char c : std::string("A+[")) EXPECT_EQ(isDelimiterChar(c), 0);

  for (char c : std::string("+-/*:=><?@|")) EXPECT_EQ(isOperatorChar(c), 1) << c;
  for (char c : std::string("().A'$^")) EXPECT_EQ(isOperatorChar(c), 0) << c;
  EXPECT_EQ(isOperatorChar('\0'), 0);
  EXPECT_EQ(isOperatorChar(static_cast<char>(0xBF)), 1);
  EXPECT_EQ(isOperatorToken("\xBF"), 0);  // the evaluator's operators are the eleven above
  EXPECT_EQ(isOperatorToken("@"), 1);
  EXPECT_EQ(isOperatorToken("**"), 0);

  for (char c : std::string("'$+*/-")) EXPECT_EQ(isMatrixOperatorChar(c), 1) << c;
  for (char c : std::string(":=<(A")) EXPECT_EQ(isMatrixOperatorChar(c), 0) << c;
  EXPECT_EQ(isMatrixOperatorChar('\0'), 0);
}

TEST(WordTests, Numbers) {
  for (const char* word : {"12", "1.2.3", ".", "-5", "-.", "007", "3."}) {
    EXPECT_EQ(isNumber(word), 1) << word;
  }
  for (const char* word : {"", "-", "1e5", "A1", "+1", "1-", "1,5", "- 1"}) {
    EXPECT_EQ(isNumber(word), 0) << word;
  }
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : {Case{"12", 12}, Case{"1.2.3", 1.2}, Case{".", 0}, Case{"-5", -5},
                        Case{".5", 0.5}, Case{"7.", 7}, Case{"ABC", 0},
                        Case{"0.1", 0.1}, Case{"123456789012345678901234567890", 1.2345678901234568e29}}) {
    EXPECT_DOUBLE_EQ(readDecimalNumber(c.text), c.value) << c.text;
  }
}

// Literals beyond a double's range: too large is infinite with its sign, too small is 0,
// or the nearest subnormal while one is nearer than 0.
TEST(WordTests, NumbersBeyondTheRangeOfADouble) {
  const std::string tiny = "0." + std::string(330, '0') + "1";         // 1e-331
  const std::string subnormal = "0." + std::string(309, '0') + "1";    // 1e-310
  const std::string huge = "1" + std::string(400, '0');               // 1e400
  const std::string hugeFraction = "9" + std::string(320, '0') + ".5";
  struct Case {
    std::string text;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{tiny, 0.0}, Case{"-" + tiny, 0.0}, Case{subnormal, 1e-310},
                        Case{huge, inf}, Case{"-" + huge, -inf}, Case{hugeFraction, inf},
                        Case{"-" + hugeFraction, -inf}, Case{"0" + tiny.substr(1), 0.0}}) {
    SCOPED_TRACE(c.text.substr(0, 12) + "... (" + std::to_string(c.text.size()) + ")");
    EXPECT_EQ(decimalTextValue(c.text), c.value);
    EXPECT_EQ(readDecimalNumber(c.text + "+1"), c.value);  // the number a text starts with
  }
  EXPECT_EQ(std::fpclassify(decimalTextValue(subnormal)), FP_SUBNORMAL);
}

TEST(TokenReader, SplitsAtDelimitersAndOperators) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  for (const Case& c : {Case{"X-1", {"X", "-", "1"}}, Case{"  LOG(", {"LOG"}},
                        Case{"A:  2", {"A", ":", "2"}}, Case{"MY_X1+2", {"MY_X1", "+", "2"}},
                        Case{"X[1990]", {"X"}}, Case{"1.5)", {"1.5"}}}) {
    std::vector<std::string> tokens;
    std::string token;
    int position = 0;
    const std::string text = c.text;
    while (true) {
      readExpressionToken(text, position, token);
      if (token.empty() || token == "(") break;
      tokens.push_back(token);
    }
    EXPECT_EQ(tokens, c.tokens) << c.text;
  }
  // "(" is a token of its own and the position stays on it.
  std::string token;
  int position = 2;
  readExpressionToken("A  (B)", position, token);
  EXPECT_EQ(token, "(");
  EXPECT_EQ(position, 3);
}

class ExpressionTest : public EvaluatorTest {
 protected:
  void SetUp() override {
    EvaluatorTest::SetUp();
    addSeries("A", {1, 2, 3, 4, 5});
    addSeries("B", {2, 2, 2, 2, 2});
    addSeries("C", {3, 3, 3, 3, 3});
    addSeries("X", {1, -2, 0, 4, kMissing});
    addSeries("Y", {-1, 1, -1, kMissing, 1});
    addSeries("Z", {1, -1, 1, 1, -1});
    addScalar("K", 2);
  }

  struct Case {
    std::string text;
    Column expected;
  };

  void expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      recorder.messages.clear();
      ASSERT_EQ(evaluate(c.text), 1) << c.text;
      EXPECT_EQ(state().evaluatorDepth, 1) << c.text;
      EXPECT_TRUE(sameColumn(top(), c.expected)) << c.text;
      EXPECT_TRUE(recorder.messages.empty()) << c.text;
    }
  }
};

TEST_F(ExpressionTest, OperatorsApplyLeftToRightOverTheSample) {
  expectAll({
      {"A + B * C", {9, 12, 15, 18, 21}},  // no precedence without the interpreter's parentheses
      {"A + (B * C)", {7, 8, 9, 10, 11}},
      {"A - B * C", {-3, 0, 3, 6, 9}},
      {"A*B+C", {5, 7, 9, 11, 13}},
      {"3 - -2", {5, 5, 5, 5, 5}},
      {"-A", {-1, -2, -3, -4, -5}},
      {"A * -B", {-2, -4, -6, -8, -10}},
      {"- - 2", {2, 2, 2, 2, 2}},
      {"A : 2", {1, 4, 9, 16, 25}},
      {"A / B", {0.5, 1, 1.5, 2, 2.5}},
      {"K * A - 1", {1, 3, 5, 7, 9}},
      {"-K", {-2, -2, -2, -2, -2}},
      {"A ; a trailing comment", {1, 2, 3, 4, 5}},
      {"1.5", {1.5, 1.5, 1.5, 1.5, 1.5}},
  });
}

TEST_F(ExpressionTest, ComparisonsAndLogicalOperators) {
  expectAll({
      {"A > 3", {0, 0, 0, 1, 1}},
      {"A < 3", {1, 1, 0, 0, 0}},
      {"A = 3", {0, 0, 1, 0, 0}},
      {"A ? 3", {0, 0, 1, 1, 1}},  // >=
      {"A@3", {1, 1, 1, 0, 0}},    // <=
      {"A | 3", {1, 1, 0, 1, 1}},  // <>
      {"(A > 2) AND (B > 0)", {0, 0, 1, 1, 1}},
      {"(A > 4) OR (A < 2)", {1, 0, 0, 0, 1}},
      {"(Z > 0) AND ((A > 1) OR (B > 5))", {0, 0, 1, 1, 0}},
      {"(Z > 0) AND (A > 1 OR B > 5)", {0, 0, 0, 0, 0}},  // the group is ((A>1) OR B) > 5
      {"A > B * C", {0, 0, 3, 3, 3}},  // (A > B) * C: comparisons get no precedence
      {"Z AND -Z", {0, 0, 0, 0, 0}},
  });
}

TEST_F(ExpressionTest, MissingRowsPropagateThroughEveryOperator) {
  expectAll({
      {"X + Y", {0, -1, -1, kMissing, kMissing}},
      {"X > Y", {1, 0, 1, kMissing, kMissing}},
      {"X AND Y", {0, 0, 0, kMissing, kMissing}},
      {"-X", {-1, 2, 0, -4, kMissing}},
  });
}

TEST_F(ExpressionTest, OnlyAnExactZeroDivisorGivesZero) {
  expectAll({
      {"X / 0", {0, 0, 0, 0, kMissing}},
      {"A / 0.000001", {1e6, 2e6, 3e6, 4e6, 5e6}},
      {"A / 0.0000011", {1 / 0.0000011, 2 / 0.0000011, 3 / 0.0000011, 4 / 0.0000011,
                         5 / 0.0000011}},
      {"A / (B - 2)", {0, 0, 0, 0, 0}},
  });
}

TEST_F(ExpressionTest, OperatorsComputeOnlyTheSampleRows) {
  ASSERT_EQ(evaluate("A * 10", 1, 2), 1);
  // Rows outside the sample keep the first operand.
  EXPECT_TRUE(sameColumn(top(0, 3), {1, 20, 30, 4}));
}

TEST_F(ExpressionTest, AnEmptyGroupOrTextLeavesNoColumn) {
  EXPECT_EQ(evaluate(""), 1);
  EXPECT_EQ(state().evaluatorDepth, 0);
  EXPECT_EQ(evaluate("()"), 1);
  EXPECT_EQ(state().evaluatorDepth, 0);
  EXPECT_EQ(evaluate("A)"), 1);  // a ")" without its "(" is passed over
  EXPECT_EQ(state().evaluatorDepth, 1);
}

TEST_F(ExpressionTest, ElevenNestedGroupsEvaluate) {
  const std::string text = std::string(11, '(') + "A + 1" + std::string(11, ')');
  ASSERT_EQ(evaluate(text), 1);
  EXPECT_TRUE(sameColumn(top(), {2, 3, 4, 5, 6}));
  EXPECT_EQ(state().lines.currentLineLevel, 0);
}

TEST_F(ExpressionTest, ATwelfthGroupFailsAtEveryLevelWithTheInnermostText) {
  const std::string text = std::string(12, '(') + "A" + std::string(12, ')');
  EXPECT_EQ(evaluate(text), 0);
  ASSERT_EQ(recorder.messages.size(), 12u);
  for (const RecordedMessage& m : recorder.messages) {
    EXPECT_EQ(m.text, "(A). Pto 22");
    EXPECT_EQ(m.caption, "Proceso cancelado");
    EXPECT_EQ(m.icon, MessageIcon::kInformation);
  }
}

struct FailureCase {
  std::string text;
  std::vector<std::string> messages;
};

TEST_F(ExpressionTest, FailuresShowTheirCheckPoints) {
  const std::vector<FailureCase> cases = {
      {"* A", {"* A. Pto 1129"}},
      {"A B", {"A B. Pto 7"}},
      {"A + * B", {"A + * B. Pto 115"}},
      {"1 2", {"1 2. Pto 10"}},
      {"A K", {"A K. Pto 12"}},
      {"(A)(B)", {"(A)(B). Pto 21"}},
      {"AND A", {"AND A. Pto 44"}},
      {"A AND", {"A AND. Pto 29"}},
      {"A AND * B", {"A AND * B. Pto 215"}},
      {"LOG(A) LOG(A)", {"LOG(A) LOG(A). Pto 4444"}},
      {"FOO", {"Función desconocida [FOO]", "FOO. Pto 199"}},
      {"A + FOO", {"Función desconocida [FOO]", "A + FOO. Pto 299"}},
      {"ABCDEFGHIJKLM", {"Función desconocida [ABCDEFGHIJKLM]", "ABCDEFGHIJKLM. Pto 199"}},
      {"(FOO)", {"Función desconocida [FOO]", "FOO. Pto 199", "FOO. Pto 22"}},
      {"A + (FOO)", {"Función desconocida [FOO]", "FOO. Pto 199", "FOO. Pto 122"}},
  };
  for (const FailureCase& c : cases) {
    recorder.messages.clear();
    EXPECT_EQ(evaluate(c.text), 0) << c.text;
    EXPECT_EQ(recorder.texts(), c.messages) << c.text;
  }
}

TEST_F(ExpressionTest, FiftyPendingOperatorsAreTheLimit) {
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "- ";
  ASSERT_EQ(evaluate(fifty + "A"), 1);
  EXPECT_TRUE(sameColumn(top(), {1, 2, 3, 4, 5}));  // an even count of signs

  recorder.messages.clear();
  EXPECT_EQ(evaluate(fifty + "- A"), 0);
  ASSERT_EQ(recorder.messages.size(), 1u);
  // The 51st operator fails with 16, and each of the fifty enclosing ones adds 100.
  EXPECT_EQ(recorder.messages[0].text, fifty + "- A. Pto 5016");
}

TEST_F(ExpressionTest, FiftyEntriesAreTheStackLimit) {
  for (int i = 0; i < kEvaluatorEntries; ++i) ASSERT_EQ(pushValue(work(), i), 1);
  state().lines.levels[0] = "A";
  int position = 0;
  EXPECT_EQ(evaluateExpression(work(), state().lines, position, 0, 4), 0);
  EXPECT_EQ(recorder.texts(), std::vector<std::string>{"A. Pto 6"});
  EXPECT_EQ(state().evaluatorDepth, kEvaluatorEntries);
}

TEST_F(ExpressionTest, SeriesNamesAreRefusedWhileNotAllowed) {
  resetEvaluatorState(state());
  state().seriesNamesAllowed = 0;
  state().lines.levels[0] = "A + 1";
  int position = 0;
  EXPECT_EQ(evaluateExpression(work(), state().lines, position, 0, 4), 0);
  EXPECT_EQ(recorder.texts(),
            (std::vector<std::string>{"Función desconocida [A]", "A + 1. Pto 199"}));
  EXPECT_EQ(isSeriesName(work(), "A"), 0);
  state().seriesNamesAllowed = 1;
  EXPECT_EQ(isSeriesName(work(), "A"), 1);
}

TEST_F(ExpressionTest, NameTests) {
  EXPECT_EQ(isScalarName(work(), "K"), 1);
  EXPECT_EQ(isScalarName(work(), "-K"), 1);
  EXPECT_EQ(isScalarName(work(), "-"), 0);
  EXPECT_EQ(isScalarName(work(), ""), 0);
  EXPECT_EQ(isSeriesName(work(), ""), 0);
  addSeries("ABCDEFGHIJKL", {1});
  EXPECT_EQ(isSeriesName(work(), "ABCDEFGHIJKL"), 1);
  EXPECT_EQ(isSeriesName(work(), "ABCDEFGHIJKLM"), 0);
  int slot = 7;
  EXPECT_EQ(isMatrixName(work(), "A", slot), 0);
  EXPECT_EQ(slot, -1);
}

TEST_F(ExpressionTest, ASeriesNamedAsALogicalOperatorIsTheOperator) {
  addSeries("AND", {1, 1, 1, 1, 1});
  EXPECT_EQ(evaluate("AND + 1"), 0);
  EXPECT_EQ(recorder.texts(), std::vector<std::string>{"AND + 1. Pto 44"});
}

TEST_F(ExpressionTest, BoundsOutsideTheRowsAreRefused) {
  EXPECT_EQ(evaluate("A", -1, 3), 0);
  EXPECT_EQ(evaluate("A", 0, kMaxObservations), 0);
  EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"A. Pto 990", "A. Pto 990"}));
  EXPECT_EQ(state().evaluatorDepth, 0);
}

TEST_F(ExpressionTest, HostileTextEndsInAMessageAndNeverOverruns) {
  const std::vector<std::string> texts = {
      std::string(10000, 'A'),
      std::string(5000, '(') + std::string(5000, ')'),
      "A +" + std::string(3, '\0') + "B",
      "\x01\x02\xff\xfe",
      std::string(300, '-'),
      "LOG(LOG(LOG(LOG(LOG(LOG(LOG(LOG(LOG(LOG(LOG(LOG(LOG(A)))))))))))))",
      "A(",
      "A[",
      "A[1990",
      "POT(A,",
      "(((",
  };
  for (const std::string& text : texts) {
    recorder.messages.clear();
    const int result = evaluate(text);
    EXPECT_LE(state().evaluatorDepth, kEvaluatorEntries);
    EXPECT_LE(state().operatorCount, kEvaluatorEntries);
    EXPECT_LE(state().functionCount, kPendingFunctions);
    EXPECT_LE(state().lines.currentLineLevel, kMaxLineLevel);
    if (result == 0) {
      EXPECT_FALSE(recorder.messages.empty()) << text.substr(0, 20);
    }
  }
}

// Random texts over the language's words: every evaluation either leaves at most one column
// with every level closed, or fails after a message; nothing is read or written out of range.
TEST_F(ExpressionTest, RandomTextsKeepTheStateConsistent) {
  addMatrix("M", 2, 2, {1, 2, 3, 4});
  const std::vector<std::string> words = {
      "A", "X", "K", "-K", "M", "1", "2.5", "0", "+", "-", "*", "/", ":", "=", "<", ">",
      "?", "@", "|", "(", ")", " ", "AND", "OR", "NOT(", "LOG(", "POT(", ",", "TEND", "RND",
      "SUMSER(", "MAXSER(", "PROBF(", "[1990]", "[K]", "[", "]", "(-1)", "(1)", "(-K)",
      "M[1,1]", "M[2,", "ESCAL(M)", "DET(M)", "NOBS", "FOO", ";", "_", "{", "\x01"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const uint32_t count = 1 + next(14);
    for (uint32_t w = 0; w < count; ++w) text += words[next(static_cast<uint32_t>(words.size()))];
    recorder.messages.clear();
    const int result = evaluate(text, 0, 9);
    if (result == 1) {
      EXPECT_LE(state().evaluatorDepth, 1) << text;
      EXPECT_EQ(state().lines.currentLineLevel, 0) << text;
      EXPECT_EQ(state().operatorCount, 0) << text;
      EXPECT_EQ(state().functionCount, 0) << text;
    } else {
      EXPECT_EQ(result, 0) << text;
      EXPECT_FALSE(recorder.messages.empty()) << text;
    }
  }
}

TEST_F(ExpressionTest, MatrixElementsAndMatrixFunctionsAreOperands) {
  addMatrix("M", 2, 3, {1, 2, 3, 4, 5, 6});
  expectAll({
      {"M[2,3]", {6, 6, 6, 6, 6}},
      {"A + M[1, 2]", {3, 4, 5, 6, 7}},
  });
  recorder.messages.clear();
  EXPECT_EQ(evaluate("M[3,1]"), 0);
  EXPECT_EQ(recorder.texts(), std::vector<std::string>{"M[3,1]. Pto 884"});
  recorder.messages.clear();
  EXPECT_EQ(evaluate("M + 1"), 0);
  EXPECT_EQ(recorder.texts(), std::vector<std::string>{"M + 1. Pto 881"});
}

}  // namespace
}  // namespace tarsil::testing
