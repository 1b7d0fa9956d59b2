// The test of linear restrictions: the parser, the Wald F against an independent computation,
// the CHN statement's sequence, the result window, its printout and its dialog.
//
// Reference values from R 4 (Debian r-base-core), on the fixture's data (see
// post_estimation_tables_test.cpp for x1, x2, y):
//   m <- lm(y ~ x1 + x2); b <- coef(m); V <- vcov(m); nk <- df.residual(m)
//   wald <- function(R, r) { d <- R %*% b - r
//     F <- as.numeric(t(d) %*% solve(R %*% V %*% t(R)) %*% d) / nrow(R)
//     c(F = F, p = pf(F, nrow(R), nk, lower.tail = FALSE)) }
//   wald(rbind(c(0,1,-1), c(1,0,0)), c(0.1, 0.8))
//   wald(rbind(c(1,0,0), c(0,1,0), c(0,0,1)), c(0.8, 1.05, 0.95))
//   wald(rbind(c(0,1,0)), 0); summary(m)$coefficients[2,3]^2
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "estimation/dialogs/restriction_dialog.h"
#include "estimation/work_objects.h"
#include "reports/result_window.h"
#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

// ----- the parser ------------------------------------------------------------------------------

struct ParseCase {
  // Becomes the generated test's name through the suite's name generator, so it must be a valid
  // identifier for a test name.
  const char* name;
  const char* text;
  std::vector<double> row;  // k = 3
  // The expected right side once constants on the left have moved across with their sign flipped:
  // "3*BETA(1)+4+BETA(2) = 8" gives 8 - 4 = 4.
  double r;
  const char* message;  // empty when it parses
};

// Each parameter gets a fresh fixture, so the platform's messages list starts empty and any
// refusal the parser raises is recorded there rather than shown.
class RestrictionParser : public ::testing::TestWithParam<ParseCase> {
 protected:
  HeadlessPlatform platform;
};

// A result of zero means the text parsed, and the row and value are then compared with the case's
// expectations; a result of one means it was refused with exactly one message under the cancel
// caption.
TEST_P(RestrictionParser, ReadsARowOfRAndR) {
  const ParseCase& c = GetParam();
  ParsedRestriction parsed;
  // With k = 3 the index is bounded: BETA(4) is refused, and the parsed row has exactly three
  // entries.
  const int result = parseRestriction(c.text, 3, kNoWindow, parsed);
  if (std::string(c.message).empty()) {
    // On an unexpected refusal, the first message's text is streamed so the failure report shows
    // why the text was refused.
    ASSERT_EQ(result, 0) << (platform.messages.empty() ? "" : platform.messages[0].text);
    // Exact vector equality is enough here, since every expected coefficient is an integer or a
    // half and so is exactly representable as a double.
    EXPECT_EQ(parsed.row, c.row);
    EXPECT_DOUBLE_EQ(parsed.value, c.r);
    EXPECT_TRUE(platform.messages.empty());
  } else {
    EXPECT_EQ(result, 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.message);
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
  }
}

// The cases trace the parser's rules. RightSideSum folds 8-3 into 5. ConstantAfterTerm moves +2
// across as -2. RepeatedCoefficientsAdd sums 2 - 1 = 1 for BETA(1). MixedCase shows that only
// all-upper or all-lower BETA is read. CoefficientOnTheRight shows that coefficients are accepted
// only to the left of the equals sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, RestrictionParser,
    ::testing::Values(
        ParseCase{"Single", "BETA(2) = 0", {0, 1, 0}, 0, ""},
        ParseCase{"HelpExample", "3*BETA(1)+4+BETA(2) = 8", {3, 1, 0}, 4, ""},
        ParseCase{"NegativeRight", "BETA(2)-BETA(3) = -1", {0, 1, -1}, -1, ""},
        ParseCase{"RightSideSum", "BETA(1) = 8-3", {1, 0, 0}, 5, ""},
        ParseCase{"ConstantAfterTerm", "BETA(1)+2 = 0", {1, 0, 0}, -2, ""},
        ParseCase{"RepeatedCoefficientsAdd", "2*BETA(1)-BETA(1)+0.5*BETA(3) = 1", {1, 0, 0.5}, 1,
                  ""},
        ParseCase{"LowerCaseAndBlanks", " beta( 3 ) = 0.25 ", {0, 0, 1}, 0.25, ""},
        ParseCase{"MixedCase", "Beta(1) = 0", {}, 0, "Sec. no válida[(][Beta]"},
        ParseCase{"NoBracket", "BETA = 0", {}, 0, "Secuencia no válida.P4"},
        ParseCase{"ZeroIndex", "BETA(0) = 0", {}, 0, "Coeficiente menor de 1.P5"},
        ParseCase{"OpenBracket", "BETA(1", {}, 0, "Falta parentesis"},
        ParseCase{"IndexAboveK", "BETA(4) = 0", {}, 0, "Nº de regresores no válido"},
        ParseCase{"NoEquals", "BETA(1)", {}, 0, "Secuencia no válida.P9"},
        ParseCase{"NoCoefficient", "3 = 1", {}, 0, "Secuencia no válida.P9"},
        ParseCase{"EmptyRight", "BETA(1) =", {}, 0, "Secuencia no válida.P9"},
        ParseCase{"Empty", "  ", {}, 0, "Secuencia no válida.P9"},
        ParseCase{"CoefficientOnTheRight", "BETA(1) = BETA(2)", {}, 0,
                  "Sec. no válida[(][BETA]"},
        ParseCase{"UnknownWord", "X = 1", {}, 0, "Sec. no válida[=][X]"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// ----- the test through CHN ---------------------------------------------------------------------

class RestrictionTest : public DialogsTest {
 protected:
  // Every test starts from a regression of Y on 1, X1 and X2: three coefficients for BETA(1) to
  // BETA(3), and 12 - 3 = 9 residual degrees of freedom in the F lines.
  void SetUp() override {
    DialogsTest::SetUp();
    platform.setDefaultAnswer(MessageAnswer::kNo);  // no regression report
    ASSERT_TRUE(run("MC Y 1 X1 X2"));
    // The regression's own messages are cleared, so the tests see only those raised by the
    // restriction test.
    platform.messages.clear();
  }
  // Builds the whole statement sequence: IR declares the count, one MR follows per restriction
  // numbered from 1, and FR closes it with the same count. Two restrictions give IR 2, MR 1, MR 2,
  // FR 2.
  std::string chn(const std::vector<std::string>& restrictions) {
    std::string text = "CHN IR " + std::to_string(restrictions.size()) + "\n";
    for (std::size_t i = 0; i < restrictions.size(); ++i)
      text += "CHN MR " + std::to_string(i + 1) + "  " + restrictions[i] + "\n";
    return text + "CHN FR " + std::to_string(restrictions.size()) + "\n";
  }
  // The F and its probability are read from the shown window under _FORLARH and _ESTFH. After the
  // run, these two scalars and the _TMP matrices must all be gone from the work.
  bool temporariesLeft() const {
    for (const char* name : {"_TMP1", "_TMP2", "_TMP3", "_TMP4", "_TMP5", "_TMP6"})
      if (findMatrix(work, name) >= 0) return true;
    return findScalar(work, "_FORLARH") >= 0 || findScalar(work, "_ESTFH") >= 0;
  }
};

// f and p are the values produced by the R function quoted at the top of the file, for the same
// data.
struct WaldCase {
  const char* name;
  std::vector<std::string> restrictions;
  double f;
  double p;
};

class WaldF : public RestrictionTest, public ::testing::WithParamInterface<WaldCase> {};

// F is compared with a relative tolerance of 1e-10 * f, which for the One case is about 5.6e-8. p
// is compared with an absolute tolerance of 1e-10.
TEST_P(WaldF, MatchesTheQuadraticFormComputedApart) {
  const WaldCase& c = GetParam();
  ASSERT_TRUE(run(chn(c.restrictions))) << (platform.messages.empty() ? "" : platform.messages[0].text);
  // Exactly one result window is expected per successful CHN run.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shownScalar(shown[0], "_FORLARH"), c.f, 1e-10 * c.f);
  EXPECT_NEAR(shownScalar(shown[0], "_ESTFH"), c.p, 1e-10);
  // The test's scratch objects must be removed once the window has been shown.
  EXPECT_FALSE(temporariesLeft());
  EXPECT_TRUE(platform.messages.empty());
}

// TwoWrittenOtherwise moves 0.1 and 0.4 across and sums 2 - 1 for BETA(1), so 0.8 = 1.2 - 0.4.
// That gives the same R and r as Two, and so the same F and p.
INSTANTIATE_TEST_SUITE_P(
    Restrictions, WaldF,
    ::testing::Values(
        WaldCase{"Two", {"BETA(2)-BETA(3) = 0.1", "BETA(1) = 0.8"}, 0.13699974866189302,
                 0.87375462258462078},
        WaldCase{"TwoWrittenOtherwise", {"BETA(2)-BETA(3)-0.1 = 0", "2*BETA(1)+0.4-BETA(1) = 1.2"},
                 0.13699974866189302, 0.87375462258462078},
        WaldCase{"Three", {"BETA(1) = 0.8", "BETA(2) = 1.05", "BETA(3) = 0.95"},
                 0.35282567756566219, 0.78834131610292202},
        // One restriction: the square of the coefficient's t ratio.
        WaldCase{"One", {"BETA(2) = 0"}, 563.49053252749172, 1.9940018179547386e-09}),
    [](const ::testing::TestParamInfo<WaldCase>& info) { return std::string(info.param.name); });

// The window's six lines are the dependent variable, the regressors, the sample, a blank line, one
// line per restriction, and the F line.
TEST_F(RestrictionTest, TheResultWindowShowsTheTestAsRun) {
  ASSERT_TRUE(run(chn({"beta(2) + beta(3) = 1"})));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Contrastes de significatividad: Hipótesis nula");
  const auto& lines = shown[0].lines;
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Variable Dep.: Y         " + std::string(44, ' '));
  EXPECT_EQ(lines[1], "Regresores   : " + std::string("1,X1,X2") + std::string(47, ' '));
  EXPECT_EQ(lines[2].substr(0, 26), "Muestra      :    1 -   12");
  // The observation count is found anywhere after the sample range, not at a fixed column.
  EXPECT_NE(lines[2].find("Nº Observaciones     : 12"), std::string::npos);
  EXPECT_EQ(lines[3], std::string(84, ' '));
  // The restriction is shown as saved: upper case with its blanks removed.
  EXPECT_EQ(lines[4], "  BETA(2)+BETA(3)=1");
  // F = (b2 + b3 - 1)² / (V22 + V33 + 2 V23) with R's b and V, 9 degrees of freedom. Its
  // probability, 1.2303916556021889e-08 by R's pf(f, 1, 9, lower.tail = FALSE), would read
  // 0.0000: it takes the exponent form of its field, a blank kept after the colon.
  const double d = 1.07910848639540835 + 0.94050459047205959 - 1;
  const double f = d * d / (0.0020665389357784401 + 0.0056417538720182729 -
                            2 * 0.0024618562350625177);
  char expected[96];
  // The F is formatted as %10.4f. The probability is given as its exponent-form text, because the
  // fixed form would show only zeros.
  std::snprintf(expected, sizeof expected, " Estadístico F(  1,  9) :%10.4f    Prob > F :%s", f,
                " 1.230E-08");
  EXPECT_EQ(lines[5], expected);
  // This saved text is what the reopened dialog fills its edits with, as the dialog test further
  // down checks.
  EXPECT_EQ(work.statementState.restriction.savedRestrictionTexts[0], "BETA(2)+BETA(3)=1");
}

// The F line's fields hold ten characters: a wider F is rounded to the decimals that fit.
TEST_F(RestrictionTest, AWideFIsRoundedToItsField) {
  ASSERT_TRUE(run(chn({"beta(2) + beta(3) = 1"})));
  // 123456.78951 has six integer digits, which leave three decimals in ten characters. The minus
  // sign of -12345.67856 takes one character. 1234567.986 keeps two decimals. 999999999.7 rounds
  // up to ten digits with no decimal point.
  const struct {
    double f;
    const char* shown;
  } cases[] = {{123456.78951, "123456.790"}, {-12345.67856, "-12345.679"},
               {1234567.986, "1234567.99"}, {999999999.7, "1000000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    // Overwrites the stored F directly, so the report builder formats the chosen value without
    // rerunning the test.
    ASSERT_EQ(storeResultScalar(work, kNoWindow, "_FORLARH", c.f), 0);
    const std::vector<std::string> lines = buildRestrictionReportLines(work);
    ASSERT_FALSE(lines.empty());
    // 36 bytes are the 26-byte label, with í taking two bytes in UTF-8, followed by the
    // ten-character field.
    EXPECT_EQ(lines.back().substr(0, 36), std::string(" Estadístico F(  1,  9) :") + c.shown);
  }
}

// Made small, the window scrolls by the keys and the scroll bar down to the F line and back,
// its text stays within the box's sides, and enlarged after End it shows from the top again.
TEST_F(RestrictionTest, ASmallWindowScrollsToItsFLineWithinItsBox) {
  const auto restrictions = chn({"BETA(1) = 0.8", "BETA(2) = 1.05", "BETA(3) = 0.95"});
  ASSERT_TRUE(run(restrictions));  // the fixture's own look at the window
  // Views are the drawn texts recorded under each step's name. outside collects any text whose
  // right end passes the box's right side.
  std::map<std::string, std::vector<std::string>> views;
  std::vector<std::string> outside;
  platform.onModalWindow("contraste", [&](HeadlessWindow& window) {
    const auto look = [&](const std::string& name) {
      // The rightmost vertical line drawn is taken as the box's right side.
      const RecordingCanvas canvas = window.paint();
      int right = 0;
      for (const auto& op : canvas.ops)
        if (op.kind == RecordingCanvas::OpKind::kLine && op.rect.left == op.rect.right)
          right = std::max(right, op.rect.left);
      std::vector<std::string> texts;
      for (const auto& op : canvas.ops) {
        if (op.kind != RecordingCanvas::OpKind::kText) continue;
        texts.push_back(op.text);
        // Text width comes from the canvas's own measure, so the check follows the font actually
        // used.
        if (op.rect.left + canvas.textWidth(op.text) > right) outside.push_back(op.text);
      }
      views[name] = texts;
    };
    const auto key = [&](Key k, const std::string& name) {
      EXPECT_TRUE(window.procedure().onKeyDown(window, k, {}));
      look(name);
    };
    // 420 by 140 is small enough to push the F line below the view, as the top assertion further
    // down guards.
    window.resize({420, 140});
    look("top");
    key(Key::kPageDown, "pgdn");
    key(Key::kHome, "home");
    key(Key::kDown, "down");
    key(Key::kEnd, "end");
    // Moving the thumb to position 0 must bring back the top view, whatever keys were pressed
    // before.
    window.procedure().onScroll(window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 0);
    look("thumb");
    // Paging down through the scroll bar must move the view away from the top, just as PageDown
    // does.
    window.procedure().onScroll(window, ScrollBar::kVertical, ScrollAction::kPageDown, 0);
    look("bar");
    key(Key::kEnd, "end again");
    // Enlarged after End, the window is expected to show both its first and its F line, starting
    // from the top.
    window.resize({830, 500});
    look("enlarged");
  });
  // The handler is installed after the first run, so only this second showing is driven by it.
  ASSERT_TRUE(run(restrictions));
  const auto has = [&](const std::string& view, const std::string& part) {
    for (const auto& text : views[view])
      if (text.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("top", "Variable Dep.:"));
  // Guards the test itself: if the F line fits at this size, the scroll checks below prove
  // nothing.
  EXPECT_FALSE(has("top", "Estadístico F")) << "the window is not small enough to scroll";
  EXPECT_FALSE(has("pgdn", "Variable Dep.:"));
  EXPECT_EQ(views["home"], views["top"]);
  EXPECT_FALSE(has("down", "Variable Dep.:"));
  EXPECT_TRUE(has("down", "Regresores"));
  EXPECT_TRUE(has("end", "Estadístico F"));
  EXPECT_EQ(views["thumb"], views["top"]);
  EXPECT_NE(views["bar"], views["top"]);
  EXPECT_TRUE(has("enlarged", "Variable Dep.:"));
  EXPECT_TRUE(has("enlarged", "Estadístico F"));
  // The streamed front() is evaluated only when the expectation fails, and that happens only when
  // outside is not empty.
  EXPECT_TRUE(outside.empty()) << outside.front();
}

// The box drawn: its horizontal rules and its sides, and whether each side runs from the top
// rule to the bottom rule at the rules' ends (a closed box).
struct DrawnBox {
  // Horizontal lines, whose top and bottom are equal.
  std::vector<RecordingCanvas::Op> rules;
  // Vertical lines, whose left and right are equal. A line that is neither is ignored.
  std::vector<RecordingCanvas::Op> sides;
};

DrawnBox boxOf(const std::vector<RecordingCanvas::Op>& ops) {
  DrawnBox box;
  for (const auto& op : ops) {
    if (op.kind != RecordingCanvas::OpKind::kLine) continue;
    if (op.rect.top == op.rect.bottom) box.rules.push_back(op);
    else if (op.rect.left == op.rect.right) box.sides.push_back(op);
  }
  return box;
}

// Expects at least two rules and exactly two sides. Each rule must span from the first side's x to
// the second's, so the left side has to be drawn first.
void expectClosedBox(const std::vector<RecordingCanvas::Op>& ops, const std::string& what) {
  SCOPED_TRACE(what);
  const DrawnBox box = boxOf(ops);
  ASSERT_GE(box.rules.size(), 2u);
  ASSERT_EQ(box.sides.size(), 2u);
  // The top and bottom of the box are the smallest and largest y among the rules, whatever their
  // drawing order.
  int top = box.rules[0].rect.top;
  int bottom = top;
  for (const auto& rule : box.rules) {
    top = std::min(top, rule.rect.top);
    bottom = std::max(bottom, rule.rect.top);
    EXPECT_EQ(std::min(rule.rect.left, rule.rect.right), box.sides[0].rect.left);
    EXPECT_EQ(std::max(rule.rect.left, rule.rect.right), box.sides[1].rect.left);
  }
  // Lines end flat, short of their end point: a side goes half its pen's width past the top
  // rule and one pixel more past the bottom one, so the corners are square.
  for (const auto& side : box.sides) {
    ASSERT_LT(side.rect.top, side.rect.bottom) << "a side is drawn downwards";
    // A pen of width 3 gives past = 1, so a side runs from top - 1 to bottom + 2.
    const int past = side.pen.width / 2;
    EXPECT_EQ(side.rect.top, top - past) << "a side starts off the top rule";
    EXPECT_EQ(side.rect.bottom, bottom + past + 1) << "a side stops off the bottom rule";
  }
}

// The sides meet the top and bottom rules at the corners, on the screen whatever part of the
// lines is shown, and on paper.
TEST_F(RestrictionTest, TheBoxIsClosedAtItsCorners) {
  const auto restrictions = chn({"BETA(1) = 0.8", "BETA(2) = 1.05"});
  // The fixture prints the window when it shows it, so the first run leaves exactly one printed
  // document.
  printWhenShown = true;
  ASSERT_TRUE(run(restrictions));  // the fixture's own look at the window prints it
  ASSERT_EQ(platform.documents.size(), 1u);
  expectClosedBox(platform.documents[0].pages[0].ops, "paper");
  std::vector<std::pair<std::string, std::vector<RecordingCanvas::Op>>> views;
  platform.onModalWindow("contraste", [&](HeadlessWindow& window) {
    // Four states are checked: as opened, shrunk, shrunk and scrolled to its end, and enlarged.
    views.emplace_back("opened", window.paint().ops);
    window.resize({420, 140});
    views.emplace_back("small", window.paint().ops);
    EXPECT_TRUE(window.procedure().onKeyDown(window, Key::kEnd, {}));
    views.emplace_back("small, at its end", window.paint().ops);
    window.resize({900, 600});
    views.emplace_back("large", window.paint().ops);
  });
  ASSERT_TRUE(run(restrictions));
  ASSERT_EQ(views.size(), 4u);
  // Each screen state must draw the same closed box as the paper.
  for (const auto& [what, ops] : views) expectClosedBox(ops, what);
}

// On paper the window's lines become separate texts, with the title before them.
TEST_F(RestrictionTest, PrintsItsBoxOnOnePage) {
  printWhenShown = true;
  ASSERT_TRUE(run(chn({"BETA(2) = 0", "BETA(3) = 0"})));
  ASSERT_EQ(platform.documents.size(), 1u);
  const auto texts = platform.documents[0].pages[0].texts();
  // Index 5 is the first restriction: the title at 0, the four lines at 1 to 4, the restrictions
  // at 5 and 6, and the F line at 7.
  ASSERT_EQ(texts.size(), 8u);  // title, four lines, two restrictions, the F line
  // The printed title is singular, unlike the window caption checked earlier.
  EXPECT_EQ(texts[0], "Contraste de significatividad: Hipótesis nula");
  EXPECT_EQ(texts[5], "  BETA(2)=0");
  EXPECT_NE(texts[7].find("Estadístico F(  2,  9)"), std::string::npos);
}

// The window dragged narrow: it prints the page a wide window prints, the F line with both
// its numbers, and on the screen scrolls sideways to the box's right side.
TEST_F(RestrictionTest, ANarrowWindowPrintsAtFullWidthAndScrollsSideways) {
  const auto restrictions = chn({"BETA(2) = 0", "BETA(3) = 0"});
  ASSERT_TRUE(run(restrictions));  // the fixture's own look at the window
  std::vector<std::vector<std::string>> printed;
  // The wide pass is run first, so its printout is the reference the narrow one must match.
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow" : "wide");
    // Cleared on each pass, so the single document checked afterwards is that pass's own printout.
    platform.documents.clear();
    platform.onModalWindow("contraste", [&](HeadlessWindow& window) {
      // Both passes expect a horizontal scroll bar and a minimum client width, before any resize.
      EXPECT_TRUE(window.spec().horizontalScrollBar);
      EXPECT_GT(window.spec().minimumClient.width, 0);
      if (narrow) window.resize({50, 300});
      window.paint();
      // The upper end of the horizontal scroll range is how far the content overhangs the client
      // area. It is zero when wide and positive once the window is 50 pixels across.
      const int overhang = window.scrollRange[static_cast<int>(ScrollBar::kHorizontal)].second;
      if (narrow) {
        EXPECT_GT(overhang, 0);
        // Scrolling to the bottom of the horizontal bar must leave the position at exactly the
        // overhang.
        window.procedure().onScroll(window, ScrollBar::kHorizontal, ScrollAction::kBottom, 0);
        const RecordingCanvas shown = window.paint();
        EXPECT_EQ(window.scrollPosition(ScrollBar::kHorizontal), overhang);
        expectClosedBox(shown.ops, "scrolled to its end");
        int rightSide = -1;
        for (const auto& op : shown.ops)
          if (op.kind == RecordingCanvas::OpKind::kLine && op.rect.left == op.rect.right)
            rightSide = std::max(rightSide, op.rect.left);
        EXPECT_GE(rightSide, 0);
        // At that position the box's right side must fall inside the 50-pixel client area.
        EXPECT_LT(rightSide, 50);
      } else {
        EXPECT_EQ(overhang, 0);
      }
      // Both passes send these two commands in this order, and each run is then expected to leave
      // exactly one printed document.
      window.procedure().onCommand(window, 2006);
      window.procedure().onCommand(window, 2021);
    });
    ASSERT_TRUE(run(restrictions));
    ASSERT_EQ(platform.documents.size(), 1u);
    printed.push_back(platform.documents[0].pages[0].texts());
  }
  // The narrow window prints the same texts as the wide one.
  EXPECT_EQ(printed[1], printed[0]);
  ASSERT_EQ(printed[1].size(), 8u);
  EXPECT_NE(printed[1][7].find("Prob > F :"), std::string::npos);
  // The F line must not end in blanks, and its last character must be a digit, so the probability
  // is not cut off.
  EXPECT_EQ(printed[1][7].find_last_not_of(' '), printed[1][7].size() - 1);  // ends on a digit
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(printed[1][7].back())));
}

// Rows (0,1,0) and (0,2,0) are proportional, so R V R' is singular. The run is refused with two
// messages and no window is shown.
TEST_F(RestrictionTest, ContradictoryRestrictionsAreRefused) {
  ASSERT_FALSE(run(chn({"BETA(2) = 0", "2*BETA(2) = 1"})));
  EXPECT_EQ(messages(), (std::vector<std::string>{"Matriz singular", "Error en cálculos. P13"}));
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(temporariesLeft());
  // The refusal must leave the regression itself intact: _BETA is still present and
  // regressionExists is still 1.
  EXPECT_GE(findMatrix(work, "_BETA"), 0);
  EXPECT_EQ(work.lastRegression.regressionExists, 1);
}

// BETA(9) is beyond the three coefficients. The parser's refusal is followed by a calculation
// error, and nothing is left behind.
TEST_F(RestrictionTest, ARefusedRestrictionStopsTheTest) {
  ASSERT_FALSE(run(chn({"BETA(2) = 0", "BETA(9) = 0"})));
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Nº de regresores no válido", "Error en cálculos. P1"}));
  EXPECT_FALSE(temporariesLeft());
}

// A and S are created before the test, so they are the last entries of their tables. They must
// still be last afterwards: the temporaries are added and removed without moving them.
TEST_F(RestrictionTest, TemporariesLeaveTheUsersObjectsInOrder) {
  ASSERT_TRUE(run("MAT A = _BETA\nESC S = 1"));
  ASSERT_TRUE(run(chn({"BETA(2) = 0"})));
  const int a = findMatrix(work, "A");
  ASSERT_GE(a, 0);
  EXPECT_EQ(a, work.matrixTable.count - 1);
  EXPECT_EQ(findScalar(work, "S"), work.scalarCount - 1);
  EXPECT_FALSE(temporariesLeft());
}

// The table is filled to one below its maximum, so the test's first temporary matrix fits and the
// second does not.
TEST_F(RestrictionTest, AFullMatrixTableStopsAtTheSecondMatrix) {
  std::string statements;
  for (int i = work.matrixTable.count; i < kMaxMatrices - 1; ++i)
    statements += "MAT M" + std::to_string(i) + " = _BETA\n";
  ASSERT_TRUE(run(statements));
  ASSERT_EQ(work.matrixTable.count, kMaxMatrices - 1);
  ASSERT_FALSE(run(chn({"BETA(2) = 0"})));
  EXPECT_EQ(messages(), std::vector<std::string>{"Error en cálculos. P11"});
  // The count returning to kMaxMatrices - 1 shows that the first temporary was removed after the
  // failure.
  EXPECT_EQ(work.matrixTable.count, kMaxMatrices - 1);
  EXPECT_FALSE(temporariesLeft());
}

struct SequenceCase {
  const char* name;
  const char* statements;
  const char* message;
};

class ChnSequence : public RestrictionTest, public ::testing::WithParamInterface<SequenceCase> {};

// Only the last message is checked, since a refusal may be preceded by others.
TEST_P(ChnSequence, IsRefusedWithItsPoint) {
  const SequenceCase& c = GetParam();
  EXPECT_FALSE(run(c.statements));
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back().text, c.message);
  EXPECT_TRUE(shown.empty());
}

// CountsDiffer declares 3, sends MR 1 and MR 2, and closes with FR 2. TooLong's text is 80
// characters, one over the 79 that the dialog test accepts.
INSTANTIATE_TEST_SUITE_P(
    Statements, ChnSequence,
    ::testing::Values(
        SequenceCase{"UnknownForm", "CHN XR 1", "Introduzca factor restricciones: [XR]. Pto 2663"},
        SequenceCase{"NoNumber", "CHN IR A", "Introduzca número restricciones: [A]. Pto 2664"},
        SequenceCase{"BelowOne", "CHN IR 0", "Número restricciones no válido: [0]. Pto 2668"},
        SequenceCase{"AboveEleven", "CHN IR 12", "Número restricciones no válido: [12]. Pto 2668"},
        SequenceCase{"OutOfOrder", "CHN IR 2\nCHN MR 2  BETA(1) = 0",
                     "Secuencia de restricciones no válidas: [1][2]. Pto 2665"},
        SequenceCase{"CountsDiffer", "CHN IR 3\nCHN MR 1 BETA(1)=0\nCHN MR 2 BETA(2)=0\nCHN FR 2",
                     "Secuencia de restricciones no válidas: [2][2][3]. Pto 2666"},
        SequenceCase{"EmptyText", "CHN IR 1\nCHN MR 1\nCHN FR 1", "Introduzca datos"},
        SequenceCase{"TooLong",
                     "CHN IR 1\nCHN MR 1 BETA(1) = 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 "
                     "+ 0 + 0 + 0 + 0 + 0 + 0 + 0",  // 80 characters after the number
                     "Restricción demasiado larga: [1]. Pto 2667"}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// The refused CHN XX statement leaves no declared count, so a following MR 1 and FR 1 are reported
// with 0 in the third bracket.
TEST_F(RestrictionTest, AFirstMrSinceARefusalLeavesNoDeclaredCount) {
  EXPECT_FALSE(run("CHN XX 1"));
  EXPECT_FALSE(run("CHN MR 1  BETA(1) = 0\nCHN FR 1"));
  EXPECT_EQ(platform.messages.back().text,
            "Secuencia de restricciones no válidas: [1][1][0]. Pto 2666");
}

// A CHN sequence belongs to the work it runs in: another work in the same process starts its
// own, and the first one's sequence goes on undisturbed.
TEST_F(RestrictionTest, TwoWorksKeepTheirOwnSequences) {
  // The first work's sequence is left open after MR 1, while the second work runs its own.
  ASSERT_TRUE(run("CHN IR 1\nCHN MR 1  BETA(2) = 0"));
  // The second work is built by hand: its stores, its session, undated data of 12 observations,
  // and then a new work.
  auto other = std::make_unique<Workspace>();
  ASSERT_TRUE(createWorkStores(*other, kNoWindow));
  initWorkSession(*other);
  other->seriesStore.dataType = kUndated;
  other->seriesStore.observationCount = 12;
  initNewWork(*other, kNoWindow);
  runStatements(*other, kNoWindow, 0, "CHN MR 1  BETA(1) = 0", 0, 11);
  EXPECT_EQ(other->statementState.statementRunFailed, 0);
  // The other work counts its own MR, and the first work's BETA(2) is what its later FR shows.
  EXPECT_EQ(other->statementState.restriction.receivedRestrictionCount, 1);
  // back() is evaluated only when the expectation fails, that is, only when messages exist.
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text;
  ASSERT_TRUE(run("CHN FR 1"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lines[4], "  BETA(2)=0");
}

TEST_F(RestrictionTest, WithoutARegressionThereIsNothingToTest) {
  const int beta = findMatrix(work, "_BETA");
  ASSERT_GE(beta, 0);
  // Renames _BETA, padded with blanks to kNameLength, so the test cannot find the matrix even
  // though a regression was run.
  std::memcpy(work.matrixTable.entries[beta].name, "_OTRA       ", kNameLength);
  EXPECT_FALSE(run(chn({"BETA(1) = 0"})));
  EXPECT_EQ(platform.messages.back().text, "No existe la matriz _BETA");
  // With no regression run in this work the refusal says so, whatever matrices it holds.
  std::memcpy(work.matrixTable.entries[beta].name, "_BETA       ", kNameLength);
  // With the name restored but no regression recorded, the refusal comes from the missing
  // regression instead.
  work.lastRegression.regressionExists = 0;
  EXPECT_FALSE(run(chn({"BETA(1) = 0"})));
  EXPECT_EQ(platform.messages.back().text, "Realize previamente una regresión");
}

// ----- the dialog -----------------------------------------------------------------------------

TEST_F(RestrictionTest, TheDialogAssemblesAndRunsTheRestrictions) {
  platform.messages.clear();
  platform.onDialog(kRestrictionDialog, [](HeadlessDialog& d) {
    // Before the count is applied, no restriction edit is visible, even though the count edit
    // reads 1.
    EXPECT_FALSE(d.isVisible(kFirstRestrictionEdit));
    EXPECT_EQ(d.text(kRestrictionCountEdit), "1");
    d.type(kRestrictionCountEdit, "2");
    d.press(kApplyCount);
    // Applying 2 shows exactly the first two edits, with the first one's radio checked.
    EXPECT_TRUE(d.isVisible(kFirstRestrictionEdit + 1));
    EXPECT_FALSE(d.isVisible(kFirstRestrictionEdit + 2));
    EXPECT_TRUE(d.isChecked(kFirstRestrictionRadio));
    // Each symbol chosen from the list is appended to the edit selected by the radios.
    for (const char* symbol : {"BETA(2) ", " = ", "0"}) {
      d.chooseText(kSymbolList, symbol);
      d.press(kAppendSymbol);
    }
    EXPECT_EQ(d.text(kFirstRestrictionEdit), "BETA(2) =0");
    // Checking the second radio directs input to the second edit.
    d.press(kFirstRestrictionRadio + 1);
    d.type(kFirstRestrictionEdit + 1, "beta(3) = 0");
    // OK runs the restrictions. The help menu then opens its page, and Cancel closes the dialog.
    d.press(kIdOk);
    d.menu(kHelpCommand);
    d.press(kIdCancel);
  });
  platform.onDialog(kRestrictionHelpPage, [](HeadlessDialog& d) { d.press(kIdOk); });
  openRestrictionTest(work, kNoWindow);
  ASSERT_EQ(shown.size(), 1u) << (platform.messages.empty() ? "" : platform.messages[0].text);
  EXPECT_EQ(shown[0].lines[4], "  BETA(2)=0");
  EXPECT_EQ(shown[0].lines[5], "  BETA(3)=0");
  // The help page is opened from inside the dialog, after it in order.
  EXPECT_EQ(platform.dialogIds(), (std::vector<int>{kRestrictionDialog, kRestrictionHelpPage}));

  // Reopened, "SI" shows the restrictions as tested.
  platform.onDialog(kRestrictionDialog, [](HeadlessDialog& d) {
    d.type(kRestrictionCountEdit, "2");
    d.press(kApplyCount);
    EXPECT_EQ(d.text(kFirstRestrictionEdit), "BETA(2)=0");
    EXPECT_EQ(d.text(kFirstRestrictionEdit + 1), "BETA(3)=0");
    d.press(kIdCancel);
  });
  openRestrictionTest(work, kNoWindow);
}

// With no regression run in this work (an opened one holds "_BETA" and "_COV" from its
// file), "SI" asks for a regression and shows no restriction edit.
TEST_F(RestrictionTest, TheDialogWithoutARegressionAsksForOne) {
  // The regression is forgotten while its _BETA matrix stays, so the refusal depends on the
  // regression record and not on the matrix.
  forgetLastRegression(work);
  ASSERT_GE(findMatrix(work, "_BETA"), 0);
  platform.messages.clear();
  platform.onDialog(kRestrictionDialog, [](HeadlessDialog& d) {
    d.press(kApplyCount);
    EXPECT_FALSE(d.isVisible(kFirstRestrictionEdit));
    d.press(kIdCancel);
  });
  openRestrictionTest(work, kNoWindow);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Realize previamente una regresión");
  EXPECT_TRUE(shown.empty());
}

// The limit of 79 characters holds for the restriction as typed in the dialog, not for the
// blanks the dialog puts before it in its statement.
TEST_F(RestrictionTest, TheDialogsLimitIsOnWhatWasTyped) {
  // Builds exact lengths: 11 or 12 characters plus "+0" pairs. 78 = 12 + 33 * 2, 79 = 11 + 34 * 2,
  // and 80 = 12 + 34 * 2.
  const auto typed = [](std::size_t length) {
    std::string text = length % 2 == 1 ? "BETA(2) = 0" : "BETA(2) = 00";
    while (text.size() < length) text += "+0";
    return text;
  };
  const struct {
    std::size_t length;
    bool accepted;
  } cases[] = {{78, true}, {79, true}, {80, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = typed(c.length);
    ASSERT_EQ(text.size(), c.length);
    platform.messages.clear();
    shown.clear();
    platform.onDialog(kRestrictionDialog, [&text](HeadlessDialog& d) {
      d.type(kFirstRestrictionEdit, text);
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    // Each pass reinstalls the handler and clears messages and shown windows, so the checks see
    // only that pass.
    openRestrictionTest(work, kNoWindow);
    if (c.accepted) {
      EXPECT_EQ(shown.size(), 1u) << (platform.messages.empty() ? "" : platform.messages[0].text);
      EXPECT_TRUE(platform.messages.empty());
    } else {
      EXPECT_TRUE(shown.empty());
      ASSERT_FALSE(platform.messages.empty());
      EXPECT_EQ(platform.messages[0].text, "Restricción demasiado larga: [1]. Pto 2667");
    }
  }
}

// shownEdits is how many restriction edits are visible after applying the count. message is the
// one message expected, or empty when none is.
struct CountCase {
  const char* name;
  const char* typed;
  int shownEdits;
  const char* message;
};

class RestrictionCount : public RestrictionTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RestrictionCount, SiShowsThatManyEdits) {
  const CountCase& c = GetParam();
  int visible = 0;
  platform.onDialog(kRestrictionDialog, [&](HeadlessDialog& d) {
    d.type(kRestrictionCountEdit, c.typed);
    d.press(kApplyCount);
    // Counts the visible edits across all kMaxRestrictions, adding each visibility flag as 0 or 1.
    for (int i = 0; i < kMaxRestrictions; ++i) visible += d.isVisible(kFirstRestrictionEdit + i);
    d.press(kIdCancel);
  });
  openRestrictionTest(work, kNoWindow);
  EXPECT_EQ(visible, c.shownEdits);
  EXPECT_EQ(messages(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.message});
}

// A count of zero or one that is not a number leaves one edit and raises no message. A count of 4
// exceeds the three coefficients, and 12 exceeds eleven; both show no edit and give their own
// messages.
INSTANTIATE_TEST_SUITE_P(
    Counts, RestrictionCount,
    ::testing::Values(CountCase{"Three", "3", 3, ""}, CountCase{"Zero", "0", 1, ""},
                      CountCase{"NotANumber", "tres", 1, ""},
                      CountCase{"AboveTheCoefficients", "4", 0,
                                "Número de restricciones no válidas"},
                      CountCase{"AboveEleven", "12", 0,
                                "Número restricciones no válido: [12]. Pto 2668"}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarsil::testing
