// Statements run by the fast road (sample rows only, numbers kept as numbers, label index,
// self-referencing SER one row per observation, loop lines read once) and by the plain road
// (plainRoadOnly) leave the same work: every series and scalar to the last bit, the same
// messages and the same failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KOVRAD44/work_file_library.h"
#include "estimation/forecast/forecast.h"
#include "services.h"
#include "shell/ascii/ascii_import.h"
#include "shell/editor/element_list.h"
#include "shell/editor/series_editing.h"
#include "shell/series_grid.h"
#include "statements/expression_evaluator.h"
#include "tests/support/stand_ins/recorded_services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {
namespace {

void setName(char* field, std::string_view name) {
  std::memset(field, ' ', kNameLength);
  std::memcpy(field, name.data(), name.size());
  field[kNameLength] = '\0';
}

void setLabel(SeriesStore& store, int t, std::string_view label) {
  std::memset(store.periodLabels[t], ' ', kPeriodLabelSize - 1);
  store.periodLabels[t][kPeriodLabelSize - 1] = '\0';
  std::memcpy(store.periodLabels[t], label.data(), label.size());
}

enum class Labels { kUndated, kQuarterly, kMonthly, kRepeated, kOdd };

// A work of 60 observations: P, X1 (some missing), X2 (missing at first), W (its first
// observations given), a scalar K and a matrix M.
void prepareWork(Workspace& work, Labels labels) {
  initWorkSession(work);
  SeriesStore& store = work.seriesStore;
  store.dataType = labels == Labels::kQuarterly ? kQuarterly
                   : labels == Labels::kMonthly ? kMonthly
                                                : kUndated;
  store.observationCount = 60;
  const char* names[] = {"P", "X1", "X2", "W"};
  store.seriesCount = 4;
  for (int j = 0; j < 4; ++j) setName(store.seriesNames[j], names[j]);
  // Repeated labels, numbers written two ways, blanks: the first match decides.
  const char* repeated[] = {"A", "B", "A", " 1.50", "1.5", "0", "-0", "", "7", "07"};
  // Labels that name things or repeat a number, then labels that a generated pick does not
  // read as one token (a self-referencing SER stops there).
  const char* odd[] = {"4", "K", "LOG", "X1", "4.0", "+3", "A]B", "(1)", "1 2", "Z["};
  for (int t = 0; t < kMaxObservations; ++t) {
    char label[32] = "";
    if (t < 60) {
      switch (labels) {
        case Labels::kUndated: std::snprintf(label, sizeof label, "%4d", t + 1); break;
        case Labels::kQuarterly:
          std::snprintf(label, sizeof label, "%4d.%1d", 1990 + t / 4, t % 4 + 1);
          break;
        case Labels::kMonthly:
          std::snprintf(label, sizeof label, "%4d.%02d ", 1990 + t / 12, t % 12 + 1);
          break;
        case Labels::kRepeated: std::snprintf(label, sizeof label, "%s", repeated[t % 10]); break;
        case Labels::kOdd: std::snprintf(label, sizeof label, "%s", odd[t % 10]); break;
      }
    }
    setLabel(store, t, label);
    for (int j = 0; j < 4; ++j) {
      const double x = 1.0 + std::sin(t * 0.7 + j) * 0.9 + t * 0.01;
      bool present = t < 60;
      if (j == 1) present = present && t % 7 != 3;
      if (j == 2) present = present && t >= 5;
      if (j == 3) present = present && t < 2;
      store.values[t][j] = present ? x : 0.0;
      store.presence[t][j] = present ? 1 : 0;
    }
    // The columns an earlier run filled are freed, and a column beyond the last series is
    // empty.
    for (int j = 4; j < kMaxSeries; ++j) {
      store.values[t][j] = 0.0;
      store.presence[t][j] = 0;
    }
  }
  work.scalarCount = 2;
  setName(work.scalarTable.entries[0].name, "K");
  work.scalarTable.entries[0].value = labels == Labels::kQuarterly ? 1991.3 : 4.0;
  setName(work.scalarTable.entries[1].name, "S");
  work.scalarTable.entries[1].value = 0.1;
  work.matrixTable.count = 1;
  MatrixEntry& m = work.matrixTable.entries[0];
  m.values = allocateMatrixBlock(work, 0);
  setName(m.name, "M");
  m.rows = 2;
  m.cols = 2;
  m.values[0] = 2;
  m.values[1] = 0.5;
  m.values[2] = -1;
  m.values[3] = 3;
  work.settings.estimationSampleFirst = 0;
  work.settings.estimationSampleLast = 59;
  StatementState& state = work.statementState;
  state.uniformSeeded = 1;
  state.uniformSeed = 12345;
  state.normalSeeded = 1;
  state.normalSeed = 54321;
}

struct Outcome {
  std::vector<std::string> messages;
  int failed = 0;
};

class BothRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    recorded_services::reset();
    ASSERT_TRUE(createWorkStores(*fast, kNoWindow));
    ASSERT_TRUE(createWorkStores(*plain, kNoWindow));
  }

  Outcome runOn(Workspace& work, const std::string& text, int first, int last, int handedIn) {
    platform.messages.clear();
    runStatements(work, kNoWindow, handedIn, text, first, last);
    Outcome outcome;
    for (const MessageRecord& m : platform.messages) {
      outcome.messages.push_back(m.caption + " | " + m.text);
    }
    outcome.failed = work.statementState.statementRunFailed;
    return outcome;
  }

  // Runs the text on both works and compares everything the run may have written.
  void expectSameWork(const std::string& text, Labels labels = Labels::kUndated, int first = 0,
                      int last = 59, int handedIn = 0,
                      const std::function<void(Workspace&)>& change = {}) {
    prepareWork(*fast, labels);
    prepareWork(*plain, labels);
    if (change) {
      change(*fast);
      change(*plain);
    }
    plain->statementState.plainRoadOnly = 1;
    const Outcome a = runOn(*fast, text, first, last, handedIn);
    const Outcome b = runOn(*plain, text, first, last, handedIn);
    EXPECT_EQ(a.messages, b.messages) << text;
    EXPECT_EQ(a.failed, b.failed) << text;
    EXPECT_EQ(fast->settings.estimationSampleFirst, plain->settings.estimationSampleFirst) << text;
    EXPECT_EQ(fast->settings.estimationSampleLast, plain->settings.estimationSampleLast) << text;
    const SeriesStore& x = fast->seriesStore;
    const SeriesStore& y = plain->seriesStore;
    ASSERT_EQ(x.seriesCount, y.seriesCount) << text;
    // The columns beyond the last series too: each must be left empty on both roads.
    for (int j = 0; j < kMaxSeries; ++j) {
      if (j < x.seriesCount) {
        ASSERT_STREQ(x.seriesNames[j], y.seriesNames[j]) << text;
        EXPECT_EQ(x.firstObservation[j], y.firstObservation[j]) << text;
        EXPECT_EQ(x.lastObservation[j], y.lastObservation[j]) << text;
      }
      int differences = 0;
      for (int t = 0; t < kMaxObservations; ++t) {
        const bool same = x.presence[t][j] == y.presence[t][j] &&
                          std::memcmp(&x.values[t][j], &y.values[t][j], sizeof(double)) == 0;
        if (!same && ++differences <= 3) {
          ADD_FAILURE() << text << ": series " << x.seriesNames[j] << " (column " << j << ") row "
                        << t << ": "
                        << x.values[t][j] << "/" << x.presence[t][j] << " against "
                        << y.values[t][j] << "/" << y.presence[t][j];
        }
      }
    }
    ASSERT_EQ(fast->scalarCount, plain->scalarCount) << text;
    for (int k = 0; k < fast->scalarCount; ++k) {
      const ScalarEntry& p = fast->scalarTable.entries[k];
      const ScalarEntry& q = plain->scalarTable.entries[k];
      EXPECT_STREQ(p.name, q.name) << text;
      EXPECT_EQ(std::memcmp(&p.value, &q.value, sizeof(double)), 0)
          << text << ": scalar " << p.name << " " << p.value << " against " << q.value;
    }
    ASSERT_EQ(fast->matrixTable.count, plain->matrixTable.count) << text;
    for (int k = 0; k < fast->matrixTable.count; ++k) {
      const MatrixEntry& p = fast->matrixTable.entries[k];
      const MatrixEntry& q = plain->matrixTable.entries[k];
      EXPECT_STREQ(p.name, q.name) << text;
      ASSERT_EQ(p.rows, q.rows) << text << ": matrix " << p.name;
      ASSERT_EQ(p.cols, q.cols) << text << ": matrix " << p.name;
      const std::size_t cells = static_cast<std::size_t>(p.rows) * static_cast<std::size_t>(p.cols);
      EXPECT_EQ(std::memcmp(p.values, q.values, cells * sizeof(double)), 0)
          << text << ": matrix " << p.name;
    }
  }

  HeadlessPlatform platform;
  std::unique_ptr<Workspace> fast = std::make_unique<Workspace>();
  std::unique_ptr<Workspace> plain = std::make_unique<Workspace>();
};

// Scalar and series statements over numbers, scalars, series, lags, functions and picks.
TEST_F(BothRoads, Statements) {
  const char* statements[] = {
      "ESC S = S + 4 * 2", "ESC S = -5", "ESC S = - K * 3 + 1", "ESC S = 1 / 0",
      "ESC S = LOG(100) + ABS(-3) - EXP(1) * RCUAD(2)", "ESC S = LN(0) + NOT(0)",
      "ESC S = (K > 3) AND (2 < 1) OR 1", "ESC S = 2 ** 10 + K ** 0.5",
      "ESC S = K >= 4", "ESC S = K <> 4", "ESC S = MEDSER(P)", "ESC S = SUMSER(3)",
      "ESC S = MAXSER(-2) + MINSER(X1)", "ESC S = DESSER(X1) + P", "ESC S = X1",
      "ESC S = X2 + 1", "ESC S = X1[5] + 1", "ESC S = X1[K] * 2", "ESC S = P[1991.3]",
      "ESC S = M[2,1] * K", "ESC S = PROBN(1.5) + PROBT(2, 10)", "ESC S = TEND",
      "ESC S = POT(2, K)", "ESC S = RND", "ESC P = 1", "ESC S = NADA + 1",
      "SER Z = LOG(P) * 2 + X1(-1)", "SER Z = -P + 3", "SER Z = 2 - X1", "SER Z = -(P) * -2",
      "SER Z = P(2) + X1(-3) / 0", "SER Z = X1(-K) + X2(K)", "SER Z = (P > 1) AND (X1 < 2)",
      "SER Z = 1 AND 0 OR P", "SER Z = TEND", "SER Z = TEND(1, 0.5) + P",
      "SER Z = PROG(2, X1)", "SER Z = MEDSER(P) + P", "SER Z = SUMSER(3)", "SER Z = 7",
      "SER Z = K", "SER Z = DESSER(X1) * X2", "SER Z = MAXSER(-2) - X1", "SER Z = POT(P, 2)",
      "SER Z = POT(2, 3) + 1", "SER Z = PROBN(P)", "SER Z = PROBT(P, 10) + PROBC(K, 3)",
      "SER Z = X1[5] + P", "SER Z = X1[K] * 2", "SER Z = P[1991.3] - X2", "SER Z = M[1,2] + P",
      "SER Z = NOT(P > 1.5)", "SER Z = RCUAD(-P) + ABS(-X1)", "SER Z = RND + P",
      "SER Z = RNDN * 0", "SER Z = X2 * 3 - 3 * X2", "SER P = P * 2", "SER K = 1",
      "SER Z = NADA", "SER Z = 2 +", "CAL 3 * 4", "CAL P", "CAL X2", "OBS X1[3] = 7",
      "OBS X1[K] = P[2] * 2", "OBS X1[9999] = 1", "OBS X2[4] = X2", "OBS X1[A] = 5",
      "OBS X1[1.5] = -1", "OBS X1[0] = 3", "OBS X1[07] = 2", "SER Z = X1[A] + X1[B]",
      "SER Z = X1[1.50] * X1[7]", "ESC S = X1[0] + X1[A]",
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly, Labels::kRepeated}) {
    for (const char* statement : statements) expectSameWork(statement, labels);
    for (const char* statement : statements) expectSameWork(statement, labels, 3, 40);
  }
  // Handed-in statements, and a sample moved by MUEST for the statements that follow.
  expectSameWork("SER Z = LOG(P) + X1(-1)", Labels::kUndated, 0, 59, 1);
  expectSameWork("MUEST 5 30\nSER Z = P * 2 + K\nESC S = Z + 1\nOBS Z[10] = Z[12]");
}

// SER X = X(-k) ...: one observation after another, whether each is computed at its own row
// or over the whole sample; whole-sample functions, trends, draws and picks keep the whole
// sample for every observation.
TEST_F(BothRoads, SelfReferencingSeries) {
  const char* statements[] = {
      "SER W = W(-1) * 0.5 + X1",       "SER W = W(-1) * 0.5 + X2",
      "SER W = W(-2) + X1(-1) * 2",     "SER W = W(-1) + W",
      "SER W = W(-1) * 0.5 + MEDSER(X1)", "SER W = W(-1) + SUMSER(W)",
      "SER W = W(-1) + MAXSER(P) - MINSER(X1)", "SER W = W(-1) + P[3]",
      "SER W = -W(-1) + 1",             "SER W = W(-1) + K * LOG(P)",
      "SER W = W(-1) + TEND",           "SER W = W(-1) + RNDN",
      "SER W = W(-1) * (X1 > 1) + NOT(X2)", "SER W = W(-1) + X2(3) / X1(-K)",
      "SER W = W(-1) + M[1,1]",         "SER W = W(-1) + PROBN(P)",
      "SER W = W(-3)",                  "SER W = W(-1) + NADA",
      "SER X1 = X1(-1) + 1",            "SER X2 = X2(-1) * 2 + P",
      // Forms the row program computes: leads, longer lags, lags by a scalar and written
      // with blanks, the target's own lags and leads (inside functions too), signs, nested
      // groups, logical operators, a zero divisor, powers, and statements the evaluator
      // refuses or ends early.
      "SER W = W(-1) + X1(2) - P(1)",   "SER W = W(-3) * 0.2 + X2(-2)",
      "SER W = W(-1) + X1 (-K)",        "SER W = W(-1) + LOG(W(-2)) + W(1)",
      "SER W = W(-2) * ABS(W(-1) - 2) + EXP(-X1) / 10", "SER W = W(-1) * -0.5 - -X1",
      "SER W = W(-1) + (2 - (X1 * (3 + P)))", "SER W = W(-1) AND X1 > 1 OR NOT(X2)",
      "SER W = W(-1) / (X1 - X1) + RCUAD(P) - LN(X2)", "SER W = W(-1) ** 0.5 + S",
      "SER W = W(-1) * 0 - W(-1)",      "SER W = W(-1) >= X1 + (P <> 1)",
      "SER W = W(-1) X1",               "SER W = W(-1) + LOG X1",
      "SER W = W(-1) + ABS(X1, 2)",     "SER W = W(-1) + 1 $ 5",
      "SER W = W(-1) + )",              "SER W = W(-1) + (X1",
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly, Labels::kMonthly,
                              Labels::kRepeated, Labels::kOdd}) {
    for (const char* statement : statements) expectSameWork(statement, labels);
    for (const char* statement : statements) expectSameWork(statement, labels, 1, 45);
  }
}

// The row-local forms run as a compiled program between their first and last observation;
// whole-sample functions, trends, draws and picks do not. (Both roads give the same work:
// see SelfReferencingSeries.)
TEST_F(BothRoads, RowLocalSelfReferencesRunAsPrograms) {
  struct Case {
    const char* statement;
    bool program;
  };
  const Case cases[] = {
      {"SER W = W(-1) * 0.5 + X1", true},       {"SER W = W(-3) * 0.2 + X2(-2)", true},
      {"SER W = W(-1) + LOG(W(-2)) + W(1)", true}, {"SER W = W(-1) AND X1 > 1 OR NOT(X2)", true},
      {"SER W = W(-1) * -0.5 - -X1", true},     {"SER W = W(-1) + X1 (-K) + S", true},
      {"SER W = W(-1) + MEDSER(X1)", false},    {"SER W = W(-1) + TEND", false},
      {"SER W = W(-1) + P[3]", false},          {"SER W = W(-1) + M[1,1]", false},
      {"SER W = W(-1) X1", false},
  };
  for (const Labels labels :
       {Labels::kUndated, Labels::kMonthly, Labels::kRepeated, Labels::kOdd}) {
    for (const Case& c : cases) {
      prepareWork(*fast, labels);
      runOn(*fast, c.statement, 0, 59, 0);
      // 59 observations: the first and the last by the evaluator.
      EXPECT_EQ(fast->statementState.selfReferenceProgramRows > 0, c.program) << c.statement;
    }
  }
}

// Ordinary SER statements whose expression is row-local are computed by a row program in one
// pass over the rows, the rest by the evaluator; both roads give the same work, in a run and
// in a loop, over the whole sample and a narrower one. The last statement of each text says
// whether the program must have run.
TEST_F(BothRoads, OrdinarySeriesByRowProgram) {
  struct Case {
    const char* text;
    bool program;
  };
  const Case cases[] = {
      {"SER Z = LOG(P) * 2 + X1(-1)", true},
      // Lags and leads, by a scalar, beyond the work's rows; X1 misses rows in the middle.
      {"SER Z = X1(-2) + P(3) - X2(1) * X1(-K) + P(K)", true},
      {"SER Z = P(-70) + X1(3999) + P(-3999)", true},
      // Row functions, of lagged series too, and of numbers.
      {"SER Z = LOG(X1(-1)) + LN(P(2)) + RCUAD(X2 - 2) + ABS(-X1) + EXP(P / 3)", true},
      {"SER Z = LOG(100) * P + ABS(-K) - NOT(0)", true},
      {"SER Z = LOG(P - 1.2) + LN(-X1) + LOG(0 * P) + RCUAD(-P)", true},
      {"SER Z = NOT(P > 1.5) AND X1 OR (X2 < 1)", true},
      {"SER Z = 1 AND P OR 0", true},
      {"SER Z = X1 / (P - P) + X2 / 0 + 0 / X1", true},
      {"SER Z = K * P + S - -X1 ** 2 + 2 ** P", true},
      {"SER Z = (K >= X1) + (P <> X2) + (P = P) - (X1 <= 1)", true},
      {"SER Z = -LOG(X2) / K - -(P)", true},
      {"SER Z = ((P + (X1 * (2 - X2))))", true},
      {"SER Z = -K + P", true},
      // An existing target, one read by its own statement, one read through a lag by the
      // statement after.
      {"SER X2 = X1(-1) * 2", true},
      {"SER P = P * 2 + P(1)", true},
      {"SER Z = P(-1) + 1\nSER Y = Z(-2) * X1 + LOG(Z(1))", true},
      {"SER Z = LOG(P)\nOBS Z[3] = Z[2] + P[4]\nSER Y = Z * 2", true},
      {"SER Z = LOG(P)\nCAL Z\nESC S = Z + 1", true},
      // What the evaluator reads of a line: up to a character outside expressions, an
      // unclosed group to the end.
      {"SER Z = P + 1 $ a comment", true},
      {"SER Z = ABS(P, 2)", true},
      {"SER Z = (P + 1", true},
      // Left to the evaluator.
      {"SER Z = 3 + K", false},
      {"SER Z = MEDSER(P) + P", false},
      {"SER Z = X1[5] + P", false},
      {"SER Z = TEND + P", false},
      {"SER Z = POT(P, 2) + X1", false},
      {"SER Z = M[1,1] * P", false},
      {"SER Z = P +", false},
      {"SER Z = P X1", false},
      {"SER Z = NADA * P", false},
      {"SER Z = LOG P", false},
      // Inside loops: the loop value in the expression, the target's lag from the pass
      // before, a negative loop value.
      {"SER Z = P\nREPITE I DESDE 1 HASTA 6\nSER Z = LOG(P) * I + Z(-1) * 0.5\nFINREPITE",
       true},
      {"SER Z = P\nREPITE I DESDE 0.5 HASTA 2 SALTA 0.5\nSER Z = X1(-1) * I + Z(1) - P / I\n"
       "FINREPITE",
       true},
      {"REPITE I DESDE 1 HASTA 3\nSER Y = LOG(P(-I)) AND X1\nSER X1 = Y(-1) + X1(I)\n"
       "FINREPITE",
       true},
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly, Labels::kRepeated}) {
    for (const Case& c : cases) {
      expectSameWork(c.text, labels);
      expectSameWork(c.text, labels, 3, 40);
      expectSameWork(c.text, labels, 30, 30);
    }
  }
  expectSameWork("SER Z = LOG(P) * 2 + X1(-1)", Labels::kUndated, 0, 59, 1);
  // Negative loop values: the sign is read as an operator.
  expectSameWork("SER Z = P\nREPITE I DESDE -2 HASTA 2\nSER Z = X1(-1) * I + Z(1) - P / I\n"
                 "SER Y = LOG(-I * P) + I\nFINREPITE");
  for (const Case& c : cases) {
    prepareWork(*fast, Labels::kUndated);
    runOn(*fast, c.text, 3, 40, 0);
    EXPECT_EQ(fast->statementState.seriesProgramRows, c.program ? 38 : 0) << c.text;
  }
}

// An ordinary SER by its row program stores each block of rows as soon as it is computed,
// unless the target cannot take the result (the evaluator's store then refuses it) or the
// expression reads the target at another row (a lag or a lead of it, also by a scalar), where
// the rows stored first would change what later rows read. (A statement that begins with a
// lag of its target is the self-referencing form, not this one.) Both roads give the same work:
// targets new, existing, read at their own row, refused or filling the store; the rows a
// shift has no source for; samples narrower than the work. `stored` says whether the
// program must have stored its rows itself.
TEST_F(BothRoads, SeriesStoredInTheProgramsPass) {
  struct Case {
    const char* text;
    bool stored;
  };
  const Case cases[] = {
      {"SER Z = LOG(P) * 2 + X1(-1)", true},
      {"SER X2 = X1(-3) * 2 + P", true},
      {"SER X2 = P + X1(2)", true},
      {"SER W = X2 - X1(-1) * K", true},
      // The target read at its own row: as a function's series, as an operator's series,
      // through a lag of 0 rows by a scalar.
      {"SER P = LOG(P) * 2 + X1(-1)", true},
      {"SER X1 = P - X1 + ABS(X1 * 2)", true},
      {"ESC L = 0\nSER X1 = P + X1(L)", true},
      {"ESC L = 0\nSER X1 = 3 * X1(L) + P(-2)", true},
      // The target read at another row.
      {"SER X1 = P + X1(-1)", false},
      {"SER X1 = P + X1(1)", false},
      {"SER X1 = LOG(X1(-2)) * 2", false},
      {"SER X1 = P * X1(-K)", false},
      {"ESC L = -1\nSER P = 1 + P(L)", false},
      {"SER X2 = X2 * 2 + X2(1) - X2(-1)", false},
      // Names the store refuses: the evaluator's store refuses them after the evaluation.
      {"SER K = P * 2", false},
      {"SER M = LOG(P) + X1", false},
      // The stored series read by the statements after it.
      {"SER Z = LOG(P) * 2 + X1(-1)\nSER Y = Z(-1) + Z(1) * P\nOBS Z[3] = Z[4]", true},
      {"REPITE I DESDE 1 HASTA 3\nSER X2 = X2 * I + LOG(P)\nSER Z = X2(-1) + I\nFINREPITE",
       true},
      {"REPITE I DESDE 1 HASTA 3\nSER Z = LOG(P) * I + X1(-1)\nSER X1 = Z(1) - X1\nFINREPITE",
       true},
  };
  // 99 series: no new series fits, an existing one still takes its rows.
  const auto fill = [](Workspace& work) {
    SeriesStore& store = work.seriesStore;
    for (int j = store.seriesCount; j < kMaxSeriesByStatements; ++j) {
      char name[8];
      std::snprintf(name, sizeof name, "F%02d", j);
      setName(store.seriesNames[j], name);
      for (int t = 0; t < kMaxObservations; ++t) {
        store.values[t][j] = t * 0.5 - j;
        store.presence[t][j] = t % 5 != 1 ? 1 : 0;
      }
    }
    store.seriesCount = kMaxSeriesByStatements;
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly, Labels::kRepeated}) {
    for (const Case& c : cases) {
      expectSameWork(c.text, labels);
      expectSameWork(c.text, labels, 3, 40);
      expectSameWork(c.text, labels, 30, 30);
      expectSameWork(c.text, labels, 0, 0);
      expectSameWork(c.text, labels, 2, 59, 0, fill);
    }
  }
  expectSameWork("SER F98 = LOG(P) * 2 + F98 - F97(-1)", Labels::kUndated, 0, 59, 0, fill);
  for (const Case& c : cases) {
    prepareWork(*fast, Labels::kUndated);
    fast->statementState.seriesProgramRows = -1;
    fast->statementState.seriesProgramStored = -1;
    runOn(*fast, c.text, 3, 40, 0);
    EXPECT_EQ(fast->statementState.seriesProgramRows, 38) << c.text;
    EXPECT_EQ(fast->statementState.seriesProgramStored, c.stored ? 1 : 0) << c.text;
  }
  // A new series that does not fit is refused after the evaluation, as on the plain road.
  prepareWork(*fast, Labels::kUndated);
  fill(*fast);
  const Outcome full = runOn(*fast, "SER Z = LOG(P) * 2 + X1(-1)", 0, 59, 0);
  EXPECT_EQ(fast->statementState.seriesProgramRows, 60);
  EXPECT_EQ(fast->statementState.seriesProgramStored, 0);
  EXPECT_EQ(fast->seriesStore.seriesCount, kMaxSeriesByStatements);
  EXPECT_EQ(full.failed, 1);
  // The plain road never stores in the program's pass.
  prepareWork(*plain, Labels::kUndated);
  plain->statementState.plainRoadOnly = 1;
  runOn(*plain, "SER Z = LOG(P) * 2 + X1(-1)", 0, 59, 0);
  EXPECT_EQ(plain->statementState.seriesProgramRows, 0);
  EXPECT_EQ(plain->statementState.seriesProgramStored, 0);
}

// Loop bodies: the loop value substituted at the edges of its written form, values whose
// text changes how the line reads (a sign, a label, a lag, a name), quarterly and monthly
// values, and observations picked by the loop value.
TEST_F(BothRoads, LoopBodies) {
  const char* loops[] = {
      "ESC S = 0\nREPITE I DESDE 1 HASTA 40\nESC S = S + I * 2\nFINREPITE",
      "REPITE I DESDE 0.0000001 HASTA 0.0000005 SALTA 0.0000001\nESC S = S + I * I\nFINREPITE",
      "REPITE I DESDE 0.1 HASTA 1 SALTA 0.2\nESC S = S * 3 + I\nSER Z = P * I - I\nFINREPITE",
      "REPITE I DESDE 123456789.123456789 HASTA 123456790\nESC S = I * 1000 - S\nFINREPITE",
      "REPITE I DESDE 5 HASTA -5 SALTA -2.5\nESC S = S - I * 2\nSER Z = X1(I) + 1\nFINREPITE",
      "REPITE I DESDE -3 HASTA 3\nESC S = 2 -I * S\nOBS X1[I] = -I\nFINREPITE",
      "REPITE I DESDE 1990.1 HASTA 1992.4 SALTA TRIMESTRAL\nOBS P[I] = P[I] * 2 + I\n"
      "ESC S = S + I\nFINREPITE",
      "REPITE I DESDE 1990.01 HASTA 1991.12 SALTA MENSUAL\nOBS P[I] = I\nESC S = S + I * 2\n"
      "FINREPITE",
      "REPITE I DESDE 1 HASTA 30\nSER W = W(-1) * 0.5 + X1 / I\nOBS X2[I] = X2[I] * I\n"
      "FINREPITE",
      "REPITE I DESDE 1 HASTA 10\nSI (I > 5) ENTONCES\nESC S = S + I\nSINO\n"
      "SER Z = P(-I) + I\nFINSI\nFINREPITE",
      "REPITE K DESDE 1 HASTA 4\nESC K = K + 1\nSER Z = X1[K]\nFINREPITE",
      "REPITE X1 DESDE 1 HASTA 3\nESC S = X1 + 1\nFINREPITE",
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly, Labels::kMonthly}) {
    for (const char* loop : loops) expectSameWork(loop, labels);
  }
}

// Loop bodies read once per loop: the value's text where it changes how a line reads (a sign
// taken by the precedence parentheses or the tokenizer, the 99-character limit, a lag, a pick,
// a name, a target), names made or found during the loop, conditions, ROMPE and CONTINUA,
// MIENTRAS and ENUM bodies, and a loop inside a loop.
TEST_F(BothRoads, LoopValueReadings) {
  // 99 characters with the one-digit values, more from 10 on.
  const std::string longLine =
      "ESC S = I + I + I + I + 1.000000000000000000000000000000000000000000000000000000000000000000000";
  ASSERT_EQ(longLine.size() + 4, 99u);  // each " I" becomes " 9 "
  const std::string loops[] = {
      "REPITE I DESDE 0.1 HASTA 0.3 SALTA 0.1\nESC S = S + I\nSER Z = P + I * 3\nFINREPITE",
      "REPITE I DESDE 0.3 HASTA 0 SALTA -0.1\nESC S = S * 2 + I\nFINREPITE",
      "REPITE I DESDE -0 HASTA 1\nESC S = I * 2\nSER Z = P * I\nFINREPITE",
      "REPITE I DESDE -2 HASTA 2\nESC S = S + I * 3 - I / 2\nSER Z = X1 * I - P\n"
      "SER Z = P > I\nESC S = S - -I * 2\nFINREPITE",
      "REPITE I DESDE 2 HASTA -2 SALTA -1\nESC S = K * I + S / I\nSER Z = -I * P + I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 4\nESC S = I ** 2 + (I >= 3) + (I <> 2) + (I < 2) * 5\n"
      "ESC S = ((((I)))) + ((2 * (I - 1))) / K\nFINREPITE",
      "REPITE I DESDE 9 HASTA 11\nESC S = S + 1\n" + longLine + "\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nSER Z = X1(I) + P(-I)\nESC S = S + Z[5] + P[I]\nFINREPITE",
      "REPITE I DESDE 1991.1 HASTA 1991.4 SALTA TRIMESTRAL\nESC S = S + P[I] * I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nESC I = 5\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nOBS X1[I] = I * 2\nOBS P[2] = P[2] + I\nFINREPITE",
      "ESC IX = 7\nREPITE I DESDE 1 HASTA 3\nESC S = IX + I\nFINREPITE",
      "REPITE LOG DESDE 1 HASTA 3\nESC S = LOG(100) + 1\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nESC S = S + I\nREPITE J DESDE 1 HASTA 2\nESC S = J\n"
      "FINREPITE\nFINREPITE",
      // Names made by the loop itself, found from the pass after.
      "REPITE I DESDE 1 HASTA 4\nSI (I > 2) ENTONCES\nESC S = S + Q + ZZ\nFINSI\n"
      "ESC Q = I * 3\nSER ZZ = P * I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nESC S = S + NADA * I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nSER Z = P * I\nSER Z2 = Z + I\nESC S = Z2\nFINREPITE",
      "REPITE I DESDE 1 HASTA 8\nSI (S > 10) ENTONCES\nROMPE\nFINSI\nESC S = S + I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 8\nSI (I = 3) ENTONCES\nCONTINUA\nSINO\nESC S = S * 2 + I\nFINSI\n"
      "SER Z = P + S\nFINREPITE",
      "ESC N = 0\nMIENTRAS (N < 5) ENTONCES\nESC N = N + 1\nSER Z = P * N - 1\nFINMIENTRAS",
      "MIENTRAS (ENUM = P X1 X2) ENTONCES\nSER Z = ENUM * 2 + 1\nESC S = S + 1\nFINMIENTRAS",
      // MIENTRAS conditions read once, their values changed by the body.
      "ESC N = 0\nMIENTRAS (N + 1 < 4 * 2) ENTONCES\nESC N = N + 1.5\nFINMIENTRAS",
      "ESC N = 0\nESC LIM = 3\nMIENTRAS (N < LIM) ENTONCES\nESC N = N + 1\n"
      "ESC LIM = LIM - 0.5\nFINMIENTRAS",
      "ESC N = 0\nMIENTRAS (N < X1) ENTONCES\nESC N = N + 1\nFINMIENTRAS",
      "ESC N = 0\nMIENTRAS (N <= 3) ENTONCES\nESC N = N + 1\nSI (N = 2) ENTONCES\nROMPE\n"
      "FINSI\nFINMIENTRAS",
      "REPITE I DESDE 1 HASTA 3\nESC S = S + I +\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nESC S = S + I I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nSER Z = P + {M}\nESC S = (S + I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nesc s = s + i * k\nSer z = p*i-x1/i\nFINREPITE",
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly}) {
    for (const std::string& loop : loops) expectSameWork(loop, labels);
    for (const std::string& loop : loops) expectSameWork(loop, labels, 3, 40);
  }
  // A series whose name is a number's text: the evaluator takes the series for the number.
  const auto seriesNamedTwo = [](Workspace& work) {
    setName(work.seriesStore.seriesNames[2], "2");
  };
  expectSameWork("REPITE I DESDE 1 HASTA 3\nESC S = S + I * 2\nSER Z = I + 1\nFINREPITE",
                 Labels::kUndated, 0, 59, 0, seriesNamedTwo);
}

// Scalar statements of a loop computed on one number each and stored straight away: picks at
// the loop value and at a number (found, missing, repeated or absent labels), observation
// stores at the loop value and at a fixed label, SI conditions with the loop value, names that
// the loop makes, removes the need for, or turns into series between passes, and values whose
// text is not plain digits. The level buffer ends holding the last statement's line.
TEST_F(BothRoads, ScalarStatementsOfLoops) {
  const std::string loops[] = {
      "REPITE I DESDE 1 HASTA 70\nOBS X1[I] = X1[I] * 2 + K\nFINREPITE",
      "REPITE I DESDE 1 HASTA 12\nESC S = S + X2[I] - P[3] * W[2]\nFINREPITE",
      "REPITE I DESDE 1 HASTA 12\nESC S = S + W[I]\nFINREPITE",
      "REPITE I DESDE 1 HASTA 5\nOBS P[4] = P[4] + I\nOBS X1[7] = S\nESC S = -P[I] + 1\n"
      "FINREPITE",
      "REPITE I DESDE 1 HASTA 5\nOBS P[A] = I\nOBS P[0.5] = I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 5\nESC S = P[I.5] + P[1.0] + P[01]\nFINREPITE",
      "REPITE I DESDE 1 HASTA 5\nOBS Q[I] = 1\nOBS K[I] = 1\nOBS M[I] = 1\nFINREPITE",
      "REPITE I DESDE 1 HASTA 6\nSI (I > 3) ENTONCES\nESC S = S + I\nSINO\nESC S = S - 1\n"
      "FINSI\nFINREPITE",
      "REPITE I DESDE 1 HASTA 6\nSI (S < I * 2) ENTONCES\nESC S = S + P[I]\nFINSI\n"
      "FINREPITE",
      "REPITE I DESDE 1 HASTA 6\nSI (P[I] > X1[I]) ENTONCES\nOBS W[I] = 1\nFINSI\nFINREPITE",
      "REPITE I DESDE 8 HASTA 12\nSI (I + I + I + I + I + I + I + I + I + I + I + I + I + I + "
      "I + I + I < 9) ENTONCES\nESC S = I\nFINSI\nFINREPITE",
      "REPITE I DESDE -2 HASTA 2\nSI (I < 0) ENTONCES\nESC S = S + I\nFINSI\nOBS P[I] = I\n"
      "FINREPITE",
      "REPITE I DESDE 0.5 HASTA 3 SALTA 0.5\nSI (I > 1) ENTONCES\nESC S = S * I\nFINSI\n"
      "FINREPITE",
      "REPITE I DESDE 1 HASTA 4\nESC S = S + T\nESC T = I\nFINREPITE",
      "ESC T = 1\nREPITE I DESDE 1 HASTA 4\nESC S = S + T\nSI (I = 2) ENTONCES\n"
      "SER T = P\nFINSI\nFINREPITE",
      "ESC T = 1\nREPITE I DESDE 1 HASTA 4\nESC T = T + I\nSI (I = 2) ENTONCES\n"
      "SER T = P\nFINSI\nFINREPITE",
      "REPITE I DESDE 1 HASTA 4\nOBS Z[I] = I\nSER Z = P * I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nESC S = S / (I - 2) + 1 ** I\nESC S = -(S - I)\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nESC S = S + I\nMUEST 5 9\nFINREPITE",
      "ESC N = 0\nMIENTRAS (N < P[3] * 4) ENTONCES\nESC N = N + P[2]\nFINMIENTRAS",
      "REPITE I DESDE 1 HASTA 3\nESC S = S + 123456789012345678 * I\n"
      "ESC S = S + I * 999999999999999\nFINREPITE",
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly, Labels::kRepeated,
                              Labels::kOdd}) {
    for (const std::string& loop : loops) {
      expectSameWork(loop, labels);
      EXPECT_EQ(fast->statementState.lines.levels[0], plain->statementState.lines.levels[0])
          << loop;
      expectSameWork(loop, labels, 3, 40);
    }
  }
  // Loop values large and small in their written form, one past the digits written alone.
  const char* values[] = {"999999999999998 HASTA 1000000000000001",
                          "0.0000001 HASTA 0.0000003 SALTA 0.0000001",
                          "4503599627370494 HASTA 4503599627370497"};
  for (const char* range : values) {
    const std::string loop = std::string("REPITE I DESDE ") + range +
                             "\nESC S = S + I\nSI (I > S) ENTONCES\nESC S = I\nFINSI\nFINREPITE";
    expectSameWork(loop);
    EXPECT_EQ(fast->statementState.lines.levels[0], plain->statementState.lines.levels[0])
        << loop;
  }
  // A name stored with a leading blank takes its stored form at the first grid refresh.
  const auto blankName = [](Workspace& work) {
    setName(work.seriesStore.seriesNames[3], " W");
  };
  expectSameWork("REPITE I DESDE 1 HASTA 4\nOBS P[I] = 2\nESC S = S + W[1]\nOBS W[I] = I\n"
                 "FINREPITE",
                 Labels::kUndated, 0, 59, 0, blankName);
}

// An SI part not taken is passed over whole once its lines were seen to be statement lines
// read once: lines holding the loop value that outgrow the 99-character limit only when the
// value gains a digit (10, 100, 1000), comments and empty lines, an estimation line, SINO,
// ROMPE and CONTINUA in the part, a part taken at one pass only, a line whose first word is
// the loop value; and conditions one of whose sides cannot be computed on one number.
TEST_F(BothRoads, PartsNotTaken) {
  // A statement line of `size` characters holding the loop value once: size + digits - 1
  // characters with the value written in.
  const auto valuedLine = [](std::size_t size) {
    std::string line = "ESC T = T + I";
    line.append(size - line.size() - 3, ' ');
    return line + "+ 1";
  };
  const std::string loops[] = {
      "REPITE I DESDE 1 HASTA 12\nSI (I > 5000) ENTONCES\n" + valuedLine(98) +
          "\nFINSI\nESC S = S + I\nFINREPITE",
      "REPITE I DESDE 95 HASTA 102\nSI (I > 5000) ENTONCES\n" + valuedLine(97) +
          "\nFINSI\nESC S = S + I\nFINREPITE",
      "REPITE I DESDE 995 HASTA 1002\nSI (I > 5000) ENTONCES\n" + valuedLine(96) +
          "\nFINSI\nESC S = S + I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 6\nSI (I > 4) ENTONCES\n; I nota\nESC S = S + I\n\n"
      "ESC T = 2\nFINSI\nESC S = S * 2\nFINREPITE",
      "REPITE I DESDE 1 HASTA 3\nSI (I > 5) ENTONCES\nMC P C X1\nFINSI\nFINREPITE",
      "REPITE I DESDE 1 HASTA 6\nSI (I < 3) ENTONCES\nESC S = S + I\nSINO\nESC S = S - I\n"
      "FINSI\nFINREPITE",
      "REPITE I DESDE 1 HASTA 6\nSI (I > 4) ENTONCES\nROMPE\nFINSI\nESC S = S + I\nFINREPITE",
      "REPITE I DESDE 1 HASTA 6\nSI (I > 9) ENTONCES\nCONTINUA\nFINSI\nESC S = S + I\n"
      "FINREPITE",
      "REPITE I DESDE 1 HASTA 9\nSI (I = 4) ENTONCES\nESC S = S + I * 10\nOBS P[I] = I\nFINSI\n"
      "FINREPITE",
      "REPITE ESC DESDE 1 HASTA 3\nSI (S > 100) ENTONCES\nESC S = 1\nFINSI\nFINREPITE",
      "REPITE I DESDE 1 HASTA 12\nSI (X1[I] > P[I]) ENTONCES\nESC S = S + I\nFINSI\nFINREPITE",
      "ESC N = 1\nMIENTRAS (N < X1[N] * 9) ENTONCES\nESC N = N + 1\nFINMIENTRAS",
      "ESC N = 1\nMIENTRAS (X2[N] + N < 9) ENTONCES\nESC N = N + 1\nFINMIENTRAS",
  };
  for (const Labels labels : {Labels::kUndated, Labels::kQuarterly}) {
    for (const std::string& loop : loops) {
      expectSameWork(loop, labels);
      expectSameWork(loop, labels, 3, 40);
    }
  }
  // The limit is reached where the value gains its digit, in the part not taken.
  expectSameWork("REPITE I DESDE 95 HASTA 102\nSI (I > 5000) ENTONCES\n" + valuedLine(97) +
                 "\nFINSI\nESC S = S + I\nFINREPITE");
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_NE(platform.messages.front().text.find("ESC T = T + 100 "), std::string::npos)
      << platform.messages.front().text;
}

// Estimations and White's test, whose data matrices and products the fast road copies and
// multiplies straight from the store: lists of one to many series with the constant anywhere,
// missing values inside and outside the sample, lags that narrow the sample (the dependent's
// matrix made twice), scalars and numbers among the regressors, equal regressors dropped,
// weights, and values that are not finite.
TEST_F(BothRoads, EstimationDataAndWhiteProducts) {
  const char* statements[] = {
      "MC P 1 X1",           "MC P X1 1",           "MC P 1 X2",
      "MC P X2 1 X1 P(-1)",  "MC X2 1 P",           "MC P 1 K",
      "MC P 1 2 X1",         "MC P 1 X2 X1 W",      "MC P 1 X1 X2 X1 X2",
      "MC P 1 1",            "MC P X1",             "MC (CH) P 1 X1 X2",
      "MC P 1 P(-1)",        "MC P 1 X1(2) X1[5]",  "MCP (X1) P 1 X2",
      "MC P 1 X1\nCWH",      "MC P 1 X1 X2\nCWH PC", "MC P X2 1 X1\nCWH PC RA",
      "MC P 1 X1 K\nCWH PC", "MC P 1 X1 2\nCWH",   "MC P 1 X1 X1\nCWH PC",
      "MC P 1 X2 W\nCWH",    "MC P 1 P(-1) X1\nCWH PC",
      "MC P 1 X1 X2\nCWH\nCWH PC\nMC P 1 X1\nCWH", "MC P 1 X2 X1\nSER X2 = X1\nCWH PC",
  };
  const auto notFinite = [](Workspace& work) {
    work.seriesStore.values[20][0] = HUGE_VAL;
    work.seriesStore.values[30][2] = std::nan("");
  };
  const auto hugeProducts = [](Workspace& work) {
    work.seriesStore.values[25][1] = 1e200;
    work.seriesStore.values[26][2] = -1e-300;
  };
  for (const char* statement : statements) {
    expectSameWork(statement);
    expectSameWork(statement, Labels::kUndated, 5, 59);
    expectSameWork(statement, Labels::kUndated, 6, 6);
    expectSameWork(statement, Labels::kUndated, 0, 59, 0, notFinite);
    expectSameWork(statement, Labels::kUndated, 10, 40, 0, notFinite);
    expectSameWork(statement, Labels::kUndated, 5, 59, 0, hugeProducts);
  }
}

// Longer lists, whose data matrices the fast road copies by stretches of series that stand side
// by side in the store and in the matrix's row: stretches of every length from one to twelve,
// with the constant at either end or between, repeated series, series in falling order,
// temporaries of lags among them, and White's squares and products of four and five
// regressors. A1..A12 follow P, X1, X2 and W; A3, A8 and A11 miss a value each at rows 45,
// 12 and 33, so the samples meet a missing value in a stretch of four, of two and alone, or
// none (X1, X2 and W miss values in every sample but the last ones).
TEST_F(BothRoads, LongDataListsByStretches) {
  const auto wide = [](Workspace& work) {
    SeriesStore& store = work.seriesStore;
    for (int k = 1; k <= 12; ++k) {
      const int j = 3 + k;
      setName(store.seriesNames[j], "A" + std::to_string(k));
      for (int t = 0; t < 60; ++t) {
        const bool present = !(k == 3 && t == 45) && !(k == 8 && t == 12) && !(k == 11 && t == 33);
        store.values[t][j] = present ? std::cos(t * 0.37 * k + k) * k + t * 0.02 : 0.0;
        store.presence[t][j] = present ? 1 : 0;
      }
    }
    store.seriesCount = 16;
  };
  const char* statements[] = {
      "MC P 1 A1 A2 A3 A4",
      "MC P A1 A2 A3 A4 A5 1",
      "MC P 1 A1 A2 A3 A4 A5 A6 A7 A8 A9",
      "MC P A1 A2 1 A3 A4 A5 A6 A7 A8 A9 A10 A11 A12",
      "MC P A1 A2 A3 A4 A5 A6 A7 A8 A9 A10 A11 A12 1",
      "MC P 1 X1 X2 W A1 A2 A3 A4 A5 A6 A7",
      "MC P 1 A1 A2 A3 X1 X2 W A4 A5",
      "MC P A6 A7 A8 1 A9 A10 A11 X1 A12 A1 A2 A3 A4 A5",
      "MC P 1 A1 A2 A3 A4 A1 A2 A3 A4",
      "MC P 1 A1 A2 A3 A5 A6 A7 A9",
      "MC P A10 A11 A12 1 A4 A5 A6 A7 A8 A9",
      "MC P A1 A2 A3 A4 A5 A6 A7 1",
      "MC P 1 A7 A8 A9 A10 A11 A12 A2 A5",
      "MC P 1 A4 A3 A2 A1 X2 W",
      "MC P 1 A1 A2 A3(-1) A4 A5 A6 A7",
      "MC P 1 A1 A2 K A3 A4 A5 2 A6",
      "MC A5 1 A1 A2 A3 A4 A6 A7 A8 A9 A10",
      "MC P 1 A1 A2 A3 A4 A5\nCWH",
      "MC P 1 A1 A2 A3 A4\nCWH PC",
      "MC P A9 A10 A11 A12 1\nCWH PC RA",
      "MC P 1 A1 A2 A1 A2 A4\nCWH PC",
      "MC P 1 A6 A7 A8(-2) A9 A10\nCWH",
  };
  for (const char* statement : statements) {
    expectSameWork(statement, Labels::kUndated, 0, 59, 0, wide);
    expectSameWork(statement, Labels::kUndated, 5, 30, 0, wide);
    expectSameWork(statement, Labels::kUndated, 13, 40, 0, wide);
    expectSameWork(statement, Labels::kUndated, 46, 59, 0, wide);
    expectSameWork(statement, Labels::kUndated, 34, 44, 0, wide);
  }
}

// The grid is refreshed after a loop's last observation store, and no store of the loop
// waits on a refresh the plain road would have made before it.
TEST_F(BothRoads, GridRefreshedAfterObservationStores) {
  int refreshes = 0;
  std::vector<double> seen;
  for (Workspace* work : {fast.get(), plain.get()}) {
    prepareWork(*work, Labels::kUndated);
    refreshes = 0;
    seen.clear();
    setSeriesGridRefill([&] {
      ++refreshes;
      seen.push_back(work->seriesStore.values[9][0]);
    });
    if (work == plain.get()) work->statementState.plainRoadOnly = 1;
    runOn(*work, "REPITE I DESDE 1 HASTA 10\nOBS P[I] = I * 3\nESC S = S + I\nFINREPITE\n"
                 "REPITE I DESDE 1 HASTA 2\nESC S = S + I\nFINREPITE",
          0, 59, 0);
    setSeriesGridRefill({});
    ASSERT_GE(refreshes, 1);
    // The last refresh saw the last store.
    EXPECT_EQ(seen.back(), 30.0);
  }
}

// Comma-separated records whose first one holds the series codes.
AsciiTransferOptions commaSeparatedWithCodes() {
  AsciiTransferOptions ascii;
  ascii.variableFormat = 1;
  ascii.separator = ',';
  ascii.firstRecordCodes = 1;
  return ascii;
}

// A store into a column the store already holds rewrites only the rows the column may hold
// something in; every other writer keeps those rows known or forgets them. After each kind of
// writer, the fast road (which relies on them) leaves what the plain road (which rewrites
// every row) leaves. Z and "_RES" first hold rows 11..21 and 31..41; each writer then puts
// something elsewhere (or moves the rows), and both are stored again over other samples.
TEST_F(BothRoads, StoresAfterEveryKindOfWriter) {
  const std::string before = "MUEST 11 21\nSER Z = P\nMUEST 31 41\nMC P 1 X2";
  const std::string again = "MUEST 51 55\nSER Z = X1 * 2\nMUEST 7 12\nMC P 1 X2";
  const std::string path = ::testing::TempDir() + "held_rows_work.tr2";
  const auto run = [](Workspace& work, const std::string& text) {
    runStatements(work, kNoWindow, 0, text, 0, 59);
  };
  struct Writer {
    const char* name;
    std::function<void(Workspace&)> write;
  };
  const Writer writers[] = {
      {"observation statements", [&](Workspace& w) { run(w, "OBS Z[41] = 5\nOBS _RES[2] = 7"); }},
      {"self-referencing series",
       [&](Workspace& w) { run(w, "MUEST 41 45\nSER Z = Z(-1) + 1"); }},
      {"matrix column",
       [&](Workspace& w) {
         MatrixEntry& v = w.matrixTable.entries[w.matrixTable.count];
         v.values = allocateMatrixBlock(w, w.matrixTable.count++);
         setName(v.name, "V");
         v.rows = 3;
         v.cols = 1;
         v.values[0] = 1.5;
         v.values[1] = -2;
         v.values[2] = 4;
         run(w, "MUEST 46 50\nSER Z = {V}");
       }},
      {"failed estimation", [&](Workspace& w) { run(w, "MUEST 1 30\nMC P 1 X2 NADA"); }},
      {"estimation over a wider sample", [&](Workspace& w) { run(w, "MUEST 6 50\nMC P 1 X2"); }},
      {"observation removed in the editor", [](Workspace& w) { removeObservation(w, 5); }},
      {"observations sorted in the editor",
       [](Workspace& w) { sortObservations(w, 0, true, 0, 59); }},
      {"series deleted in the editor",
       [](Workspace& w) { deleteSeriesNamed(w, "W", kNoWindow); }},
      {"editor cells committed",
       [](Workspace& w) {
         std::string message;
         setName(w.seriesStore.seriesNames[3], "");
         commitSeriesCells(w, 1, message);
       }},
      {"import appending series",
       [](Workspace& w) {
         const AsciiTransferOptions ascii = commaSeparatedWithCodes();
         std::string text = "Q\n";
         for (int t = 0; t < 60; ++t) text += std::to_string(t % 9) + "\n";
         importAsciiText(w, ascii, {}, text, false, 0, 59);
         deleteSeriesNamed(w, "W", kNoWindow);
       }},
      {"import replacing the series",
       [](Workspace& w) {
         const AsciiTransferOptions ascii = commaSeparatedWithCodes();
         std::string text = "P,X1,X2,W,_RES,Z\n";
         for (int t = 0; t < 60; ++t) {
           const std::string v = std::to_string(1 + t % 7);
           text += v + "," + v + ",2," + v + "," + v + "," + std::to_string(t) + "\n";
         }
         importAsciiText(w, ascii, {}, text, true, 0, 59);
       }},
      {"work file read",
       [&](Workspace& w) {
         run(w, "MUEST 1 60\nSER Z = X2 + 1\nSER _RES = P");
         ASSERT_EQ(writeWorkFile(w, path, kNoWindow), 1);
         run(w, "MUEST 11 21\nSER Z = P\nMUEST 31 41\nMC P 1 X2");
         ASSERT_EQ(readWorkFile(w, path, kNoWindow), 1);
       }},
      {"forecast into the series",
       [](Workspace& w) {
         ForecastOptions options;
         options.first = 0;
         options.last = 59;
         options.predictionName = "Z";
         ForecastResult result;
         computeForecast(w, kNoWindow, options, result);
         // As the forecast window does when it closes.
         clearComparisonColumns(w, result);
       }},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    expectSameWork(again, Labels::kUndated, 0, 59, 0, [&](Workspace& w) {
      run(w, before);
      writer.write(w);
    });
  }
}

// The label index finds what the search row by row finds, over any bounds.
TEST(LabelIndex, FindsTheRowsOfTheSearchRowByRow) {
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  ASSERT_TRUE(createWorkStores(*work, kNoWindow));
  for (const Labels labels :
       {Labels::kUndated, Labels::kQuarterly, Labels::kMonthly, Labels::kRepeated}) {
    prepareWork(*work, labels);
    const char* queries[] = {"A", "B", "C", " A ", "1.5", "1.50", "0", "-0", "", " ",
                             "7", "07", "K", "S", "1991.3", "1991.30", "1990.1", "1990.01",
                             "1995.12", "12", "60", "61", "0012", ".5", "1e3"};
    const int bounds[][2] = {{0, 59}, {0, 3999}, {3, 40}, {10, 10}, {20, 5}, {-3, 4},
                             {55, 4005}};
    for (const char* query : queries) {
      for (const auto& b : bounds) {
        const int plainRow = findObservationRow(*work, query, b[0], b[1]);
        const int plainLabelled = findLabelledRow(*work, query, b[0], b[1]);
        beginLabelIndexRun(work->statementState);
        EXPECT_EQ(findObservationRow(*work, query, b[0], b[1]), plainRow)
            << "[" << query << "] " << b[0] << ".." << b[1];
        EXPECT_EQ(findLabelledRow(*work, query, b[0], b[1]), plainLabelled)
            << "[" << query << "] " << b[0] << ".." << b[1];
        endLabelIndexRun(work->statementState);
      }
    }
  }
}

}  // namespace
}  // namespace tarsil
