// The least-squares dialogs driven as a user drives them: the statements they compose, the
// named equations kept with the work, the outputs of the last regression, and their refusals.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "KOVRAD44/work_file_library.h"
#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

using Script = std::function<void(HeadlessDialog&)>;

// Each helper registers its script for the dialog id before calling the opener, which runs the
// script while the dialog is open. The ordinary and weighted openers pass 8 and 13, the values the
// tests later read from lastMethodCode; the restricted model opens through openLeastSquaresDialog
// with 9.
class LeastSquaresDialogTest : public DialogsTest {
 protected:
  void ordinary(Script script) {
    platform.onDialog(kOrdinaryDialog, std::move(script));
    openLeastSquaresDialog(work, kNoWindow, 8, work.settings.sampleFirst, work.settings.sampleLast);
  }
  void weighted(Script script) {
    platform.onDialog(kWeightedDialog, std::move(script));
    openWeightedLeastSquaresDialog(work, kNoWindow, 13, work.settings.sampleFirst,
                                   work.settings.sampleLast);
  }
  void restricted(Script script) {
    platform.onDialog(kRestrictedModelDialog, std::move(script));
    openLeastSquaresDialog(work, kNoWindow, 9, work.settings.sampleFirst, work.settings.sampleLast);
  }
  // One entry per recorded window in the order shown; windows that are not "listo" give -1.
  std::vector<int> contentKinds() const {
    std::vector<int> kinds;
    for (const auto& w : shown) kinds.push_back(w.contentKind);
    return kinds;
  }
};

// ----- the statement each dialog composes from its fields ------------------------------------

struct ComposeCase {
  const char* name;
  int dialog;
  const char* weight;
  const char* equation;
  // Only the weighted cases set a code; the equation box is empty there, so the statement comes
  // from the stored equation.
  const char* code;  // typed into the code box (weighted: runs its named equation)
  bool consistent;
  // The expected statementText of the dialog context after OK.
  const char* statement;
};

class ComposedStatement : public LeastSquaresDialogTest,
                          public ::testing::WithParamInterface<ComposeCase> {};

TEST_P(ComposedStatement, RunsTheStatementItComposes) {
  const ComposeCase& c = GetParam();
  // Two named equations are written straight into the list, bypassing the dialog's checks. EQ1 is
  // blank-filled to 12 characters, as the dialog stores codes.
  std::snprintf(work.equationList.codes[0], kNameFieldSize, "%-12s", "EQ1");
  std::snprintf(work.equationList.texts[0], kEquationTextSize, "Y 1 X2");
  // A code of accented letters, blank-filled to 12 characters (14 bytes).
  std::snprintf(work.equationList.codes[1], kEquationCodeSize, "%s", "ÑANDÚ       ");
  std::snprintf(work.equationList.texts[1], kEquationTextSize, "Y 1 X1 X2");
  work.equationList.count = 2;
  // The weight is typed only for the weighted dialog, and always before the equation and code; the
  // consistent covariance option is pressed before OK when the case asks for it.
  const Script script = [&c](HeadlessDialog& d) {
    if (c.dialog == kWeightedDialog) d.type(kWeightEdit, c.weight);
    d.type(kEquationEdit, c.equation);
    d.type(kCodeEdit, c.code);
    if (c.consistent) d.press(kCovarianceConsistent);
    d.press(kIdOk);
    d.press(kIdCancel);
  };
  // The restricted dialog refuses unless a regression ran from a dialog, so an ordinary dialog run
  // comes first. Its script is then cleared before the restricted opening.
  if (c.dialog == kRestrictedModelDialog) {
    ordinary([](HeadlessDialog& d) {
      d.type(kEquationEdit, "Y 1 X1 X2");
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    platform.onDialog(kOrdinaryDialog, nullptr);
    restricted(script);
  } else if (c.dialog == kWeightedDialog) {
    weighted(script);
  } else {
    ordinary(script);
  }
  // The fields are trimmed before composing, for example "  Y 1 X1  " gives "MC Y 1 X1" and " Y 1
  // X1 " gives "CR  Y 1 X1"; a weight lands between "( " and " )".
  EXPECT_EQ(leastSquaresContext().statementText, c.statement);
  // The only message is the question asked after a run that succeeded, so no case was refused.
  EXPECT_EQ(messages(), std::vector<std::string>{"¿Desea ver la regresion?"}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ComposedStatement,
    ::testing::Values(
        ComposeCase{"Standard", kOrdinaryDialog, "", "  Y 1 X1  ", "", false, "MC Y 1 X1"},
        ComposeCase{"Consistent", kOrdinaryDialog, "", "Y 1 X1 X2(-1)", "", true,
                    "MC (CH) Y 1 X1 X2(-1)"},
        ComposeCase{"Weighted", kWeightedDialog, " W ", "Y 1 X1", "", false,
                    "MCP ( W ) Y 1 X1"},
        ComposeCase{"WeightedExpression", kWeightedDialog, "LOG(W)/2", "Y 1 X1", "", false,
                    "MCP ( LOG(W)/2 ) Y 1 X1"},
        ComposeCase{"WeightedNamedEquation", kWeightedDialog, "W", "", "EQ1", false,
                    "MCP ( W ) Y 1 X2"},
        ComposeCase{"WeightedNamedAccentedCode", kWeightedDialog, "W", "", "ÑANDÚ", false,
                    "MCP ( W ) Y 1 X1 X2"},
        ComposeCase{"RestrictedModel", kRestrictedModelDialog, "", " Y 1 X1 ", "", false,
                    "CR  Y 1 X1"},
        // The equation boxes upper-case what is typed, as the code and weight boxes do.
        ComposeCase{"TypedInLowerCase", kOrdinaryDialog, "", "y 1 x1(-1)", "", false,
                    "MC Y 1 X1(-1)"},
        ComposeCase{"WeightedTypedInLowerCase", kWeightedDialog, "log(w)", "y 1 x1", "", false,
                    "MCP ( LOG(W) ) Y 1 X1"},
        ComposeCase{"RestrictedTypedInLowerCase", kRestrictedModelDialog, "", "y x1", "",
                    false, "CR  Y X1"}),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.name); });

TEST_F(LeastSquaresDialogTest, PickedItemsComposeTheEquation) {
  std::string afterLag;
  ordinary([&](HeadlessDialog& d) {
    // The series list holds the four series in the order they were added, followed by the constant
    // "1 ".
    EXPECT_EQ(d.items(kSeriesList), (std::vector<std::string>{"X1", "X2", "Y", "W", "1 "}));
    EXPECT_EQ(d.items(kLagList).size(), 6u);
    d.chooseText(kSeriesList, "Y");
    d.chooseText(kSeriesList, "1 ");
    d.chooseText(kSeriesList, "X1");
    // Lag item 1 turns the last pick X1 into X1(-2), as the expected text below shows.
    d.choose(kLagList, 1);
    afterLag = d.text(kEquationEdit);
    d.chooseText(kSeriesList, "X2");
    EXPECT_EQ(d.text(kEquationEdit), "Y 1 X1(-2) X2");
    // An equation of 240 characters or more no longer grows.
    const std::string full(240, 'A');
    d.type(kEquationEdit, full);
    d.chooseText(kSeriesList, "X2");
    EXPECT_EQ(d.text(kEquationEdit), full);
    d.press(kIdCancel);
  });
  // Captured inside the script but compared after it: right after the lag, the box ends in two
  // blanks, and the next pick, X2, still yields "Y 1 X1(-2) X2".
  EXPECT_EQ(afterLag, "Y 1 X1(-2)  ");
}

TEST_F(LeastSquaresDialogTest, NamedEquationsTypedInLowerCaseAreKeptUpperCased) {
  for (const int dialog : {kOrdinaryDialog, kWeightedDialog}) {
    // The list is emptied on each pass, so each dialog's addition is the only entry it sees.
    work.equationList.count = 0;
    const Script script = [](HeadlessDialog& d) {
      d.type(kCodeEdit, "lc");
      d.type(kEquationEdit, "y lc 1");
      d.press(kAddEquation);
      EXPECT_EQ(d.items(kEquationList), std::vector<std::string>{"Y LC 1"});
      d.press(kIdCancel);
    };
    if (dialog == kOrdinaryDialog) ordinary(script);
    else weighted(script);
    ASSERT_EQ(work.equationList.count, 1) << dialog;
    // The code is stored blank-filled to 12 characters and upper-cased like the text.
    EXPECT_STREQ(work.equationList.codes[0], "LC          ") << dialog;
    EXPECT_STREQ(work.equationList.texts[0], "Y LC 1") << dialog;
  }
}

// Adding keeps insertion order. A code already present is not replaced and a blank equation is not
// added. Choosing a code fills both boxes, and deleting removes only an exact code.
TEST_F(LeastSquaresDialogTest, NamedEquationsAreKeptWithTheWork) {
  ordinary([](HeadlessDialog& d) {
    d.type(kCodeEdit, "uno");
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kAddEquation);
    d.type(kCodeEdit, "DOS");
    d.type(kEquationEdit, "Y 1 X2");
    d.press(kAddEquation);
    d.type(kCodeEdit, "UNO");  // an existing code changes nothing
    d.type(kEquationEdit, "Y X1 X2");
    d.press(kAddEquation);
    d.type(kCodeEdit, "TRES");  // a blank equation adds nothing
    d.type(kEquationEdit, "   ");
    d.press(kAddEquation);
    EXPECT_EQ(d.items(kCodeList), (std::vector<std::string>{"UNO", "DOS"}));
    EXPECT_EQ(d.items(kEquationList), (std::vector<std::string>{"Y 1 X1", "Y 1 X2"}));
    d.choose(kCodeList, 1);
    EXPECT_EQ(d.text(kCodeEdit), "DOS");
    EXPECT_EQ(d.text(kEquationEdit), "Y 1 X2");
    d.type(kCodeEdit, "NADA");  // deleting an unknown code only refreshes the lists
    d.press(kDeleteEquation);
    d.type(kCodeEdit, "UNO");
    d.press(kDeleteEquation);
    EXPECT_EQ(d.items(kCodeList), (std::vector<std::string>{"DOS"}));
    d.press(kIdCancel);
  });
  ASSERT_EQ(work.equationList.count, 1);
  EXPECT_STREQ(work.equationList.codes[0], "DOS         ");
  EXPECT_STREQ(work.equationList.texts[0], "Y 1 X2");

  // writeWorkFile and openWorkFile return 1 on success; the named equations are read back into a
  // fresh Workspace, which starts with the same setup calls as the fixture.
  const std::string path = ::testing::TempDir() + "named_equations.TR2";
  ASSERT_EQ(writeWorkFile(work, path, kNoWindow), 1);
  auto reread = std::make_unique<Workspace>();
  ASSERT_TRUE(createWorkStores(*reread, kNoWindow));
  initWorkSession(*reread);
  ASSERT_EQ(openWorkFile(*reread, path, kNoWindow), 1);
  ASSERT_EQ(reread->equationList.count, 1);
  EXPECT_STREQ(reread->equationList.codes[0], "DOS         ");
  std::string text = reread->equationList.texts[0];
  text.erase(text.find_last_not_of(' ') + 1);  // the file keeps the text padded
  EXPECT_EQ(text, "Y 1 X2");
  std::remove(path.c_str());
}

// A named equation goes into the work file: its code and text keep to the file's characters.
TEST_F(LeastSquaresDialogTest, NamedEquationsTheWorkFileCannotHoldAreRefused) {
  // One refusal comes from a character in the text (≥), the other from one in the code (Ω);
  // neither entry is added.
  ordinary([](HeadlessDialog& d) {
    d.type(kCodeEdit, "UNO");
    d.type(kEquationEdit, "Y 1 X1 ≥");
    d.press(kAddEquation);
    d.type(kCodeEdit, "Ω");
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kAddEquation);
    EXPECT_TRUE(d.items(kCodeList).empty());
    d.press(kIdCancel);
  });
  EXPECT_EQ(work.equationList.count, 0);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "El fichero de trabajo no puede guardar el carácter \"≥\": escriba otro",
                "El fichero de trabajo no puede guardar el carácter \"Ω\": escriba otro"}));
  // A direct call refuses a character the file cannot hold too, returning false instead of showing
  // a box.
  EXPECT_FALSE(addNamedEquation(work.equationList, "DOS", "Y 1 北"));
}

// Codes and texts typed with letters as a base and a combining mark are composed before they
// are cut and checked: stored as the letters they show.
TEST_F(LeastSquaresDialogTest, DecomposedLettersInNamedEquationsAreComposed) {
  ordinary([](HeadlessDialog& d) {
    // N followed by a combining tilde is the 13th code point but composes to Ñ, making exactly 12
    // characters, so the code is kept whole.
    d.type(kCodeEdit, "ABCDEFGHIJKN\u0303");
    d.type(kEquationEdit, "Y C X ; versio\u0301n");
    d.press(kAddEquation);
    // E followed by an ogonek composes to Ę, which is refused by name as the composed letter.
    d.type(kCodeEdit, "PRZE\u0328");
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kAddEquation);
    d.press(kIdCancel);
  });
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "El fichero de trabajo no puede guardar el carácter \"Ę\": escriba otro"}));
  ASSERT_EQ(work.equationList.count, 1);
  EXPECT_STREQ(work.equationList.codes[0], "ABCDEFGHIJKÑ");
  EXPECT_STREQ(work.equationList.texts[0], "Y C X ; VERSIÓN");
  // A direct call composes the letters as the dialog does, but keeps their case: "Ñandú" is stored
  // with seven blanks, not upper-cased.
  ASSERT_TRUE(addNamedEquation(work.equationList, "N\u0303andu\u0301", "Y 1 X2"));
  EXPECT_STREQ(work.equationList.codes[1], "Ñandú       ");
}

// Codes and texts count characters of the work file, accented ones as one: a code of 12
// characters and a text of 99 are kept whole, blank-filled to 12, and come back so from a
// save and an open.
TEST_F(LeastSquaresDialogTest, AccentedCodesAndTextsKeepTheirCharacters) {
  // "ABCDEFGHIJKÑ" counts 12 characters although Ñ takes more than one byte, so it gets no
  // padding; "ñandú" counts 5 and is padded with 7 blanks.
  ASSERT_TRUE(addNamedEquation(work.equationList, "ABCDEFGHIJKÑ", "Y 1 X1"));
  EXPECT_STREQ(work.equationList.codes[0], "ABCDEFGHIJKÑ");
  ASSERT_TRUE(addNamedEquation(work.equationList, "ñandú", "Y C X ; versión"));
  EXPECT_STREQ(work.equationList.codes[1], "ñandú       ");
  const std::string longText = "Ñ" + std::string(97, 'A') + "ó";  // 99 characters
  // The 101 characters are cut at 99, so the trailing "ZZ" is dropped.
  ASSERT_TRUE(addNamedEquation(work.equationList, "LARGA", longText + "ZZ"));
  EXPECT_EQ(std::string(work.equationList.texts[2]), longText);
  // The code typed again, however it is padded, is the same code.
  EXPECT_FALSE(addNamedEquation(work.equationList, " ñandú ", "Y 1 X3"));

  const std::string path = ::testing::TempDir() + "accented_equations.TR2";
  ASSERT_EQ(writeWorkFile(work, path, kNoWindow), 1);
  auto reread = std::make_unique<Workspace>();
  ASSERT_TRUE(createWorkStores(*reread, kNoWindow));
  initWorkSession(*reread);
  ASSERT_EQ(openWorkFile(*reread, path, kNoWindow), 1);
  ASSERT_EQ(reread->equationList.count, 3);
  EXPECT_STREQ(reread->equationList.codes[0], "ABCDEFGHIJKÑ");
  EXPECT_STREQ(reread->equationList.codes[1], "ñandú       ");
  // The text comes back padded to 99 characters: "Y C X ; versión" is 15 characters, plus 84
  // blanks.
  EXPECT_EQ(std::string(reread->equationList.texts[1]), "Y C X ; versión" + std::string(84, ' '));
  EXPECT_EQ(std::string(reread->equationList.texts[2]), longText);
  // Deleting by the unpadded code finds the padded entry read from the file.
  EXPECT_TRUE(deleteNamedEquation(reread->equationList, "ñandú"));
  std::remove(path.c_str());
}

TEST_F(LeastSquaresDialogTest, NineteenNamedEquationsAtMost) {
  // Additions past the limit are ignored: E0 to E18 are kept and E19 onward never enter.
  for (int i = 0; i < 25; ++i)
    addNamedEquation(work.equationList, "E" + std::to_string(i), "Y 1 X1");
  EXPECT_EQ(work.equationList.count, kMaxEquations);
  EXPECT_FALSE(deleteNamedEquation(work.equationList, "E19"));
  // Deleting the first entry shifts the rest down, so E1 moves to slot 0.
  EXPECT_TRUE(deleteNamedEquation(work.equationList, "E0"));
  EXPECT_STREQ(work.equationList.codes[0], "E1          ");
  EXPECT_EQ(work.equationList.count, kMaxEquations - 1);
}

TEST_F(LeastSquaresDialogTest, EveryOutputOfTheLastRegressionOpens) {
  ordinary([](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 X1 X2");
    d.press(kIdOk);
    for (int option : {kOptionCovariance, kOptionFitted, kOptionAnova}) {
      d.press(option);
      d.press(kIdOk);
    }
    d.press(kIdCancel);
  });
  // Kind 0 is the run's report; the three outputs follow as 1, 2 and 3, titled with the statement
  // that ran.
  EXPECT_EQ(contentKinds(), (std::vector<int>{0, 1, 2, 3}));
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i].title, "MC Y 1 X1 X2");
  EXPECT_EQ(work.lastRegression.regressionExists, 1);
  EXPECT_EQ(work.lastRegression.lastMethodCode, 8);

  // The next opening shows the last equation, and the outputs take it as their title.
  shown.clear();
  // A fresh opening restores the last equation with run and standard covariance checked, and its
  // output is titled with the equation alone.
  ordinary([](HeadlessDialog& d) {
    EXPECT_EQ(d.text(kEquationEdit), "Y 1 X1 X2");
    EXPECT_TRUE(d.isChecked(kOptionRun));
    EXPECT_TRUE(d.isChecked(kCovarianceStandard));
    d.press(kOptionCovariance);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Y 1 X1 X2");
}

TEST_F(LeastSquaresDialogTest, WeightedOutputsUseTheUnweightedResiduals) {
  weighted([](HeadlessDialog& d) {
    d.type(kWeightEdit, "W");
    d.type(kEquationEdit, "Y 1 X1 X2");
    d.press(kIdOk);
    d.press(kOptionFitted);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  // One report for the run and one fitted-values table.
  ASSERT_EQ(contentKinds(), (std::vector<int>{0, 2}));
  EXPECT_EQ(work.lastRegression.lastMethodCode, 13);
  // The estimated value after MCP is X·b on the unweighted variables: R, as in the table test.
  EXPECT_NE(shown[1].lines[0].find("4.89"), std::string::npos) << shown[1].lines[0];
  // The restricted model may follow a weighted regression run from its dialog.
  restricted([](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_FALSE(saw("Realize primero una regresión"));
  EXPECT_FALSE(saw("Secuencia de series no válida"));
}

// ----- refusals ----------------------------------------------------------------------------

TEST_F(LeastSquaresDialogTest, OutputsBeforeAnyRegressionAreRefused) {
  ordinary([](HeadlessDialog& d) {
    EXPECT_EQ(d.text(kEquationEdit), "");
    // Each of the five options is refused on its own; the residual graph is refused before it
    // would ask its question, so there are five identical messages.
    for (int option : {kOptionCovariance, kOptionFitted, kOptionAnova, kOptionFitGraph,
                       kOptionResidualGraph}) {
      d.press(option);
      d.press(kIdOk);
    }
    d.press(kIdCancel);
  });
  EXPECT_EQ(messages(), std::vector<std::string>(5, "Efectue primero una regresión"));
  EXPECT_TRUE(shown.empty());
}

// Both refusals happen before anything runs: a blank equation, and an equation with no weight in
// the weighted dialog.
TEST_F(LeastSquaresDialogTest, EmptyFieldsAreRefused) {
  ordinary([](HeadlessDialog& d) {
    d.type(kEquationEdit, "   ");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  weighted([](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Introduzca ecuación", "Introduzca variable ponderación"}));
  EXPECT_EQ(work.lastRegression.regressionExists, 0);
  EXPECT_TRUE(shown.empty());
}

TEST_F(LeastSquaresDialogTest, AFailedRunKeepsTheLastRegression) {
  ordinary([](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kIdOk);
    d.type(kEquationEdit, "Y 1 NOHAY");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  // One box, naming the series; none calling the equation invalid.
  EXPECT_EQ(messages(), (std::vector<std::string>{"¿Desea ver la regresion?",
                                                  "Serie no válida: [NOHAY][MC Y 1 NOHAY]. Pto 664"}));
  // The failed run leaves the regression, regressor names and _BETA of the earlier "Y 1 X1" run.
  EXPECT_EQ(work.lastRegression.regressionExists, 1);
  EXPECT_STREQ(work.lastRegression.lastRegressorNames[1], "X1");
  EXPECT_EQ(findMatrix(work, "_BETA") >= 0, true);
}

// A valid equation whose data cannot be estimated (a regressor twice, the constant twice) is
// one refusal naming the regressor that adds nothing: no box calls the equation invalid. A
// weight that leaves fewer observations of weight not 0 than regressors is refused for that,
// and a weight 0 everywhere is named itself.
TEST_F(LeastSquaresDialogTest, ASingularEquationIsOneRefusalNamingItsCause) {
  const struct {
    const char* name;
    int dialog;
    const char* equation;
    std::string refusal;
    // Cases that omit it use "W". For "W*(X1<3)" only the rows where X1 is 1 or 2 keep a weight,
    // two observations against three regressors.
    const char* weight = "W";
  } cases[] = {
      {"ordinary", kOrdinaryDialog, "Y 1 X1 X1",
       "Matriz singular: [X1] es combinación lineal de los regresores anteriores. Pto 402"},
      {"ordinary, constant twice", kOrdinaryDialog, "Y 1 X1 X2 1",
       "Matriz singular: [1] es combinación lineal de los regresores anteriores. Pto 402"},
      {"weighted", kWeightedDialog, "Y 1 X2 X2",
       "Matriz singular: [X2] es combinación lineal de los regresores anteriores. Pto 402"},
      {"weighted, two weights not 0", kWeightedDialog, "Y 1 X1 X2",
       "Matriz singular: hay menos observaciones que regresores. Pto 402", "W*(X1<3)"},
      {"weighted, every weight 0", kWeightedDialog, "Y 1 X1",
       "Matriz singular: [0*W] vale cero en toda la muestra. Pto 402", "0*W"},
      {"restricted", kRestrictedModelDialog, "Y X1 X1",
       "Matriz singular: [X1] es combinación lineal de los regresores anteriores. Pto 402"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dialog == kRestrictedModelDialog) {
      ordinary([](HeadlessDialog& d) {
        d.type(kEquationEdit, "Y 1 X1 X2");
        d.press(kIdOk);
        d.press(kIdCancel);
      });
    }
    // This drops the question left by the ordinary run, so only the refusal is counted.
    platform.messages.clear();
    const Script script = [&c](HeadlessDialog& d) {
      if (c.dialog == kWeightedDialog) d.type(kWeightEdit, c.weight);
      d.type(kEquationEdit, c.equation);
      d.press(kIdOk);
      // A refusal keeps the dialog open for another try.
      EXPECT_TRUE(d.isOpen());
      d.press(kIdCancel);
    };
    if (c.dialog == kOrdinaryDialog) ordinary(script);
    else if (c.dialog == kWeightedDialog) weighted(script);
    else restricted(script);
    EXPECT_EQ(messages(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(platform.messages.front().caption, "Proceso cancelado");
  }
}

// An output asked with the refused equation still typed runs it again and is refused again;
// with the equation box emptied there is nothing to show.
TEST_F(LeastSquaresDialogTest, AFailedFirstRunLeavesNoRegression) {
  // The covariance is asked while "Y 1 NOHAY" is still typed, so it reruns that equation and is
  // refused a second time; with the box emptied, the third OK falls back to the missing-regression
  // refusal.
  ordinary([](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 NOHAY");
    d.press(kIdOk);
    d.press(kOptionCovariance);
    d.press(kIdOk);
    d.type(kEquationEdit, "");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  // This local shadows the fixture's shown member and holds message texts.
  const std::vector<std::string> shown = messages();
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                          [](const std::string& m) { return m.find("NOHAY") != std::string::npos; }),
            2)
      << ::testing::PrintToString(shown);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Efectue primero una regresión");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Efectue primero una regresión"), 1);
  EXPECT_EQ(work.lastRegression.regressionExists, 0);
}

TEST_F(LeastSquaresDialogTest, AnalysisOfVarianceNeedsAConstant) {
  ordinary([](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y X1 X2");
    d.press(kIdOk);
    d.press(kOptionAnova);
    d.press(kIdOk);
    d.press(kOptionCovariance);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_TRUE(saw("Introduzca el término independiente"));
  // Without a constant the analysis of variance is refused but the covariance still opens, giving
  // kinds 0 and 1.
  EXPECT_EQ(contentKinds(), (std::vector<int>{0, 1}));
}

// The outputs that read the dependent again beside the kept residuals and sums refuse once a
// series the regression read has changed; those that show kept results only still open, and
// so does everything after a change to a series it did not read.
TEST_F(LeastSquaresDialogTest, OutputsReadingTheSeriesAgainRefuseChangedData) {
  const std::string changed = "Los datos de la última regresión han cambiado. Repita la regresión";
  const auto statement = [this](const char* text) {
    return [this, text] { ASSERT_TRUE(run(text)); };
  };
  const struct {
    const char* name;
    std::function<void()> change;
    bool refused;
  } cases[] = {
      {"dependent", statement("SER Y = Y + 100"), true},
      {"regressor", statement("SER X2 = X2 * 2"), true},
      {"a series not read", statement("SER W = W + 1"), false},
      {"a new series", statement("SER V = Y + 1"), false},
      // Last: the regression could not run again on the row gone.
      {"a value of the dependent gone missing",
       [this] {
         const int y = findSeries(work, "Y");
         // Row 11 of Y is marked missing and the write is noted, so the change is seen as one to
         // the dependent.
         work.seriesStore.presence[11][y] = 0;
         noteSeriesWritten(work.seriesStore, y);
       }, true},
  };
  // The counters are reset for each case and counted by these handlers, which record these two
  // window classes instead of the fixture's record.
  int fitGraphs = 0, residualGraphs = 0;
  platform.onModalWindow("GraficoAjuste", [&](HeadlessWindow& w) {
    w.paint();
    ++fitGraphs;
  });
  platform.onModalWindow("GraficoResiduos", [&](HeadlessWindow& w) {
    w.paint();
    ++residualGraphs;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh dialog run, so its change is compared against the regression
    // made just before it.
    ordinary([](HeadlessDialog& d) {
      d.type(kEquationEdit, "Y 1 X1 X2");
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    ASSERT_EQ(work.lastRegression.regressionExists, 1);
    c.change();
    shown.clear();
    platform.messages.clear();
    fitGraphs = residualGraphs = 0;
    ordinary([](HeadlessDialog& d) {
      for (int option : {kOptionCovariance, kOptionFitted, kOptionFitGraph, kOptionResidualGraph,
                         kOptionAnova}) {
        d.press(option);
        d.press(kIdOk);
      }
      d.press(kIdCancel);
    });
    // The residual graph asks first which residuals to draw.
    const std::string question = "¿Desea ver los residuos estandarizados?";
    if (c.refused) {
      // In order: the covariance opens (kind 1), while the fitted values and fit graph are
      // refused. The residual graph asks its question and still draws, and the analysis of
      // variance is refused.
      EXPECT_EQ(messages(), (std::vector<std::string>{changed, changed, question, changed}));
      EXPECT_EQ(platform.messages.front().caption, "Proceso cancelado");
      EXPECT_EQ(contentKinds(), (std::vector<int>{1}));
      EXPECT_EQ(fitGraphs, 0);
    } else {
      EXPECT_EQ(messages(), std::vector<std::string>{question});
      EXPECT_EQ(contentKinds(), (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(fitGraphs, 1);
    }
    EXPECT_EQ(residualGraphs, 1);
    EXPECT_EQ(work.lastRegression.regressionExists, 1);  // the refusal keeps the regression
  }
}

TEST_F(LeastSquaresDialogTest, RestrictedModelNeedsARunInTheDialogOpenedLast) {
  // A typed run does not count as a dialog run, and the ordinary dialog is opened and cancelled
  // without running, so the restricted dialog opens with an empty box and refuses.
  ASSERT_TRUE(run("MC Y 1 X1 X2"));
  ordinary([](HeadlessDialog& d) { d.press(kIdCancel); });
  restricted([](HeadlessDialog& d) {
    EXPECT_EQ(d.text(kEquationEdit), "");
    EXPECT_EQ(d.caption(), "Contrastes de significatividad: Modelo restringido");
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_TRUE(saw("Realize primero una regresión"));
}

TEST_F(LeastSquaresDialogTest, OpeningAWorkFileForgetsTheDialogRun) {
  ordinary([](HeadlessDialog& d) {
    d.type(kEquationEdit, "Y 1 X1");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  // dialogRegressionRun is set by a run from the dialog and cleared by resetLeastSquaresMemory.
  EXPECT_EQ(leastSquaresContext().dialogRegressionRun, 1);
  resetLeastSquaresMemory();
  EXPECT_EQ(leastSquaresContext().dialogRegressionRun, 0);
}

TEST_F(LeastSquaresDialogTest, NoDataTypeOpensNoDialog) {
  work.seriesStore.dataType = kNoDataType;
  ordinary([](HeadlessDialog& d) { d.press(kIdCancel); });
  weighted([](HeadlessDialog& d) { d.press(kIdCancel); });
  restricted([](HeadlessDialog& d) { d.press(kIdCancel); });
  // Each of the three openers refuses with one message and opens no dialog.
  EXPECT_EQ(messages(), std::vector<std::string>(3, "Tipo de datos no válidos"));
  EXPECT_TRUE(platform.dialogs.empty());
}

}  // namespace
}  // namespace tarsil::testing
