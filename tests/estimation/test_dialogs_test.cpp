// The test dialogs driven as a user drives them, on the headless platform: what statement
// each composes from its fields, and what it does around the run.
#include "estimation/dialogs/test_dialogs.h"

#include <string>
#include <vector>

#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

struct StatementRun {
  int handedIn;
  std::string text;
  int first;
  int last;
};

class TestDialogTest : public EngineTest {
 protected:
  std::vector<StatementRun> runs;
  int failRuns = 0;

  void SetUp() override {
    EngineTest::SetUp();
    addSeries("SALARIO", {1, 2, 3});
    addSeries("X", {1, 2, 3});
    work.settings.estimationSampleFirst = 3;
    work.settings.estimationSampleLast = 40;
    work.lastRegression.lastSampleFirst = 2;
    work.lastRegression.lastSampleLast = 41;
  }
  StatementRunner recorder() {
    return [this](Workspace& w, WindowHandle, int handedIn, std::string_view text, int first,
                  int last) {
      runs.push_back({handedIn, std::string(text), first, last});
      w.statementState.statementRunFailed = failRuns;
      return 0;
    };
  }
};

TEST_F(TestDialogTest, GoldfeldQuandtComposesItsStatement) {
  const struct {
    const char* name;
    std::string ordering;
    std::vector<std::string> bounds;
    bool showRegressions;
    std::string statement;
  } cases[] = {
      {"plain", "SALARIO", {"1", "10", "21", "30"}, false, "CGQ ( SALARIO ) 1  10  21  30  "},
      {"expression, blanks around", "  LN(SALARIO)/RND ", {"1", "10", "21", "30"}, true,
       "CGQ ( LN(SALARIO)/RND )   RA 1  10  21  30  "},
      {"bounds as typed", "X", {" 5", "", "21 ", "30"}, false, "CGQ ( X )  5    21   30  "},
      {"long fields cut", std::string(60, 'A'), {std::string(25, '1'), "2", "3", "4"}, false,
       "CGQ ( " + std::string(49, 'A') + " ) " + std::string(19, '1') + "  2  3  4  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runs.clear();
    work.settings.estimationSampleFirst = 3;
    work.settings.estimationSampleLast = 40;
    GoldfeldQuandtDialogProcedure procedure(work, recorder());
    platform.onDialog(kGoldfeldQuandtDialog, [&](HeadlessDialog& d) {
      d.type(kOrderingEdit, c.ordering);
      for (int i = 0; i < 4; ++i) d.type(kDenominatorFirstEdit + i, c.bounds[i]);
      if (c.showRegressions) d.press(kShowRegressionsBox);
      d.press(kIdOk);
      EXPECT_TRUE(d.isOpen());  // open for a further test
      d.press(kIdCancel);
    });
    runDialog(kNoWindow, kGoldfeldQuandtDialog, procedure);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, c.statement);
    EXPECT_EQ(runs[0].handedIn, 1);
    EXPECT_EQ(runs[0].first, 3);
    EXPECT_EQ(runs[0].last, 40);
    EXPECT_EQ(work.lastRegression.showAuxiliaryOption, c.showRegressions ? 1 : 0);
    // Back to the last regression's sample after the run.
    EXPECT_EQ(work.settings.estimationSampleFirst, 2);
    EXPECT_EQ(work.settings.estimationSampleLast, 41);
  }
}

TEST_F(TestDialogTest, GoldfeldQuandtListAndRefusal) {
  GoldfeldQuandtDialogProcedure procedure(work, recorder());
  platform.onDialog(kGoldfeldQuandtDialog, [&](HeadlessDialog& d) {
    EXPECT_EQ(d.items(kSeriesList), (std::vector<std::string>{"SALARIO", "X"}));
    d.press(kIdOk);  // no ordering variable
    d.choose(kSeriesList, 1);
    d.choose(kSeriesList, 0);
    EXPECT_EQ(d.text(kOrderingEdit), "X SALARIO");
    d.type(kOrderingEdit, std::string(40, 'B'));
    d.choose(kSeriesList, 1);  // 40 characters already: nothing appended
    EXPECT_EQ(d.text(kOrderingEdit), std::string(40, 'B'));
    lastHelpPage = 0;
    d.menu(kHelpCommand);
    EXPECT_EQ(lastHelpPage, kGoldfeldQuandtHelpPage);
    d.press(kIdCancel);
  });
  runDialog(kNoWindow, kGoldfeldQuandtDialog, procedure);
  EXPECT_TRUE(runs.empty());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Introduzca variable de ponderación");
  EXPECT_EQ(platform.messages[0].caption, "Aviso");
}

TEST_F(TestDialogTest, WhiteComposesItsStatement) {
  const struct {
    bool crossProducts, showRegression;
    std::string statement;
  } cases[] = {{false, false, "CWH "},
               {true, false, "CWH PC "},
               {false, true, "CWH RA"},
               {true, true, "CWH PC RA "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    runs.clear();
    WhiteTestDialogProcedure procedure(work, recorder());
    platform.onDialog(kWhiteTestDialog, [&](HeadlessDialog& d) {
      if (c.crossProducts) d.press(kCrossProductsBox);
      if (c.showRegression) d.press(kShowRegressionsBox);
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    runDialog(kNoWindow, kWhiteTestDialog, procedure);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, c.statement);
    EXPECT_EQ(runs[0].first, 3);
    EXPECT_EQ(work.lastRegression.crossProductsOption, c.crossProducts ? 1 : 0);
    EXPECT_TRUE(platform.messages.empty());
  }
}

TEST_F(TestDialogTest, WhiteTellsOfAFailedRun) {
  failRuns = 1;
  WhiteTestDialogProcedure procedure(work, recorder());
  platform.onDialog(kWhiteTestDialog, [&](HeadlessDialog& d) {
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  runDialog(kNoWindow, kWhiteTestDialog, procedure);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Problemas en la regresión. P17");
  EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
}

// A run that has told its own refusal is not told again: one refusal, one box.
TEST_F(TestDialogTest, WhiteShowsOneBoxForARefusedRun) {
  WhiteTestDialogProcedure procedure(work);  // the real statement runner; no regression yet
  platform.onDialog(kWhiteTestDialog, [&](HeadlessDialog& d) {
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  runDialog(kNoWindow, kWhiteTestDialog, procedure);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Calcule mínimo cuadrado. Pto 263");
}

TEST_F(TestDialogTest, RankTestComposesItsStatement) {
  RankTestDialogProcedure procedure(work, recorder());
  platform.onDialog(kRankTestDialog, [&](HeadlessDialog& d) {
    d.choose(kSeriesList, 0);
    d.press(kIdOk);
    d.type(kOrderingEdit, "  LN(SALARIO)/RND  ");
    d.press(kIdOk);
    d.type(kOrderingEdit, std::string(240, 'C'));
    d.choose(kSeriesList, 1);  // 240 characters: nothing appended
    EXPECT_EQ(d.text(kOrderingEdit), std::string(240, 'C'));
    d.press(kIdCancel);
  });
  runDialog(kNoWindow, kRankTestDialog, procedure);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "CRA SALARIO");
  EXPECT_EQ(runs[1].text, "CRA LN(SALARIO)/RND");
  EXPECT_EQ(runs[1].first, 3);
  EXPECT_EQ(runs[1].last, 40);
}

TEST_F(TestDialogTest, NoDialogWithoutADataType) {
  work.seriesStore.dataType = kNoDataType;
  for (auto open : {&openGoldfeldQuandtDialog, &openWhiteTestDialog, &openRankTestDialog}) {
    platform.messages.clear();
    EXPECT_EQ(open(work, kNoWindow), 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Tipo de datos no válidos");
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
  }
  EXPECT_TRUE(platform.dialogs.empty());
}

// The real runner: the dialog's statement reaches the test, and a failure is cleaned up.
TEST_F(TestDialogTest, GoldfeldQuandtRunsThroughTheStatementLanguage) {
  work.seriesStore.observationCount = 20;
  std::vector<double> x, y;
  for (int t = 0; t < 20; ++t) {
    x.push_back(t + 1);
    y.push_back(2 + 0.5 * (t + 1) + ((t * 7) % 5 - 2) * 0.1 * (t + 1));
  }
  addSeries("XX", x);
  addSeries("YY", y);
  runStatements(work, kNoWindow, 1, "MC YY 1 XX", 0, 19);
  ASSERT_EQ(work.statementState.statementRunFailed, 0);
  GoldfeldQuandtDialogProcedure procedure(work);
  platform.onDialog(kGoldfeldQuandtDialog, [&](HeadlessDialog& d) {
    d.type(kOrderingEdit, "XX");
    for (int i = 0; i < 4; ++i) d.type(kDenominatorFirstEdit + i, i < 2 ? "1" : "20");
    d.press(kIdOk);  // the numerator of one observation is refused
    d.type(kDenominatorLastEdit, "8");
    d.type(kNumeratorFirstEdit, "13");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  runDialog(kNoWindow, kGoldfeldQuandtDialog, procedure);
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages[0].text, "Mínimo numerador >= Máximo numerador,19 19. Pto 872");
  ASSERT_FALSE(capture.reports.empty());
  EXPECT_EQ(capture.reports.back().code, 11);
  EXPECT_LT(findSeries(work, "_TMP1"), 0);
  EXPECT_EQ(work.settings.estimationSampleFirst, 0);
  EXPECT_EQ(work.settings.estimationSampleLast, 19);

  // An ordering missing inside the sample: one box naming it and the first observation
  // (numbered from 1) where it is missing.
  std::vector<double> ordering = x;
  addSeries("ORD", ordering);
  setMissing("ORD", 6);
  setMissing("ORD", 9);
  platform.messages.clear();
  platform.onDialog(kGoldfeldQuandtDialog, [&](HeadlessDialog& d) {
    d.type(kOrderingEdit, "ORD / 2");
    d.type(kDenominatorFirstEdit, "1");
    d.type(kDenominatorLastEdit, "8");
    d.type(kNumeratorFirstEdit, "13");
    d.type(kNumeratorLastEdit, "20");
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  runDialog(kNoWindow, kGoldfeldQuandtDialog, procedure);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"Existen valores missing: [ORD / 2] en 7. Pto 8511"});
}

}  // namespace
}  // namespace tarsil
