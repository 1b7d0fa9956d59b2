// The report entry, the result window and the printed report.
#include "reports/result_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "reports/print_service.h"
#include "reports/report_lines.h"
#include "services.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

class ResultWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = testing::regressionWork({"base", "W", "CWH", "tests"});
    testing::setLastRegression(*work, {"1", "X"});
  }
  int show(int code) {
    return showRegressionReport(*work, kNoWindow, code, work->settings.estimationSampleFirst,
                                work->settings.estimationSampleLast);
  }
  std::vector<std::string> texts(const RecordingCanvas& canvas) const { return canvas.texts(); }
  // Every text printed, over all documents and pages.
  std::vector<std::string> printedTexts() const {
    std::vector<std::string> all;
    for (const auto& document : platform.documents)
      for (const auto& page : document.pages)
        for (const auto& text : page.texts()) all.push_back(text);
    return all;
  }
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work;
};

TEST_F(ResultWindowTest, OrdinaryReportAsksThenShowsItsLines) {
  std::vector<std::string> shown;
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    shown = w.paint().texts();
    EXPECT_EQ(w.caption(), "Mínimos cuadrados ordinarios");
    EXPECT_EQ(w.spec().menuName, "MENU13");
    w.procedure().onCommand(w, kCommandExit);
  });
  show(8);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "¿Desea ver la regresion?");
  EXPECT_EQ(platform.messages[0].caption, "Aviso");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kQuestion);
  EXPECT_EQ(platform.messages[0].buttons, MessageButtons::kYesNo);
  ASSERT_EQ(platform.modalWindows.size(), 1u);
  ASSERT_EQ(shown.size(), 13u);
  EXPECT_EQ(shown[0], "Variable Dep.: Y            ");
  EXPECT_EQ(shown[12], "Estadís. Durbin-Watson:    3.0236  Est. Autocorrelación :   -0.5224");
  EXPECT_TRUE(reportLines().empty());  // freed when the window closed
}

TEST_F(ResultWindowTest, AReportAfterAnotherHasOnlyItsOwnLinesAndBlanksElsewhere) {
  // The whole block as the window holds it, report after report: lines that an earlier window
  // wrote (its own tables, a long text, a rule's group) are blank again for the next report,
  // and a table that takes fresh lines still finds them empty.
  std::vector<ReportLine> first;
  std::vector<ReportLine> again;
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    first = reportLines();
    reportLines()[100].group = 3;
    reportLines()[2999] = ReportLine{1, std::string(90, 'x')};
    reportLines()[3999].text.clear();
    w.procedure().onCommand(w, kCommandExit);
  });
  show(8);
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    again = reportLines();
    w.procedure().onCommand(w, kCommandExit);
  });
  show(8);
  ASSERT_EQ(first.size(), static_cast<std::size_t>(kReportLineCount));
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(again[i].text, first[i].text);
    ASSERT_EQ(again[i].group, first[i].group);
  }
  EXPECT_EQ(first[2999].text, "    ");
  EXPECT_TRUE(reportLines().empty());
  ASSERT_EQ(allocReportLines(kNoWindow), 0);
  EXPECT_TRUE(std::all_of(reportLines().begin(), reportLines().end(),
                          [](const ReportLine& line) { return line.group == 0 && line.text.empty(); }));
  freeReportLines();
}

TEST_F(ResultWindowTest, EveryWayOfChangingALineIsBlankedForTheNextReport) {
  // Each case changes the block in one way while the window is open; the next report of the
  // same kind must find the whole block as the first one did. Lines are changed at the first
  // line, just past the report's own last line, and at the block's last line.
  struct Case {
    const char* name;
    std::function<void(ReportLines&, std::size_t past)> change;
  };
  const std::vector<Case> cases = {
      {"ElementJustPastTheReport",
       [](ReportLines& l, std::size_t past) { l[past] = ReportLine{0, "written"}; }},
      {"GroupOnlyAtTheLastLine", [](ReportLines& l, std::size_t) { l[3999].group = 2; }},
      {"TextClearedAtTheFirstLine", [](ReportLines& l, std::size_t) { l[0].text.clear(); }},
      {"ReferenceKeptThenWritten",
       [](ReportLines& l, std::size_t past) {
         ReportLine& line = l[past];
         line.text += " and more";
       }},
      {"ThroughAnIterator",
       [](ReportLines& l, std::size_t) { (l.begin() + 3999)->text = "iterated"; }},
      {"EveryLineInALoop",
       [](ReportLines& l, std::size_t past) {
         std::size_t i = 0;
         for (ReportLine& line : l)
           if (i++ == past + 7) line = ReportLine{1, std::string(30, 'z')};
       }},
      {"BlankButInAnotherGroup",
       [](ReportLines& l, std::size_t past) { l[past + 1] = ReportLine{3, "    "}; }},
  };
  std::vector<ReportLine> fresh;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ReportLine> first;
    platform.onModalWindow("listo", [&](HeadlessWindow& w) {
      first = reportLines();
      c.change(reportLines(), static_cast<std::size_t>(reportContext().lastLine + 1));
      w.procedure().onCommand(w, kCommandExit);
    });
    show(12);
    std::vector<ReportLine> again;
    platform.onModalWindow("listo", [&](HeadlessWindow& w) {
      again = reportLines();
      w.procedure().onCommand(w, kCommandExit);
    });
    show(12);
    if (fresh.empty()) fresh = first;
    ASSERT_EQ(again.size(), static_cast<std::size_t>(kReportLineCount));
    for (std::size_t i = 0; i < again.size(); ++i) {
      ASSERT_EQ(again[i].text, fresh[i].text) << "line " << i;
      ASSERT_EQ(again[i].group, fresh[i].group) << "line " << i;
    }
  }
  EXPECT_EQ(fresh[1].text, "    ");
  EXPECT_EQ(fresh[3999].text, "    ");
}

TEST_F(ResultWindowTest, DisplayOffOrNoShowsNothingButTestsStillOpen) {
  platform.queueAnswer(MessageAnswer::kNo);
  show(8);
  EXPECT_TRUE(platform.modalWindows.empty());
  EXPECT_GE(testing::seriesIndex(*work, "_DIV"), 0);  // results stay in the work

  platform.messages.clear();
  work->settings.regressionDisplayFlag = 0;  // VSR NO
  show(8);
  show(13);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(platform.modalWindows.empty());
  show(12);
  show(105);
  ASSERT_EQ(platform.modalWindows.size(), 2u);
  EXPECT_EQ(platform.modalWindows[0].caption, "Contrastes de heteroscedasticidad: White");
  EXPECT_EQ(platform.modalWindows[1].caption, "Contrastes de autocorrelación: h de Durbin");
}

TEST_F(ResultWindowTest, RankAndGoldfeldQuandtRefusedAfterWeightedRegression) {
  work->lastRegression.lastMethodCode = 13;
  for (int code : {104, 11, 10}) {
    platform.messages.clear();
    show(code);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Utilice MC ordinarios");
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
  }
  EXPECT_TRUE(platform.modalWindows.empty());
}

TEST_F(ResultWindowTest, FailedBuilderOpensNoWindow) {
  work->lastRegression.showAuxiliaryOption = 1;
  work->matrixTable.entries[0].name[1] = '#';  // "_YDEP" is gone
  show(12);
  EXPECT_TRUE(platform.modalWindows.empty());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Secuencia no válida. Pto 86");
}

TEST_F(ResultWindowTest, ScrollingStaysWithinTheLines) {
  std::vector<int> positions;
  std::vector<std::string> firstShown;
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    EXPECT_EQ(w.scrollRange[1], std::make_pair(0, kReportLineCount));
    auto scroll = [&](ScrollAction action, int position = 0) {
      w.procedure().onScroll(w, ScrollBar::kVertical, action, position);
      positions.push_back(reportContext().scrollPosition);
      firstShown.push_back(w.paint().texts().at(0));
    };
    scroll(ScrollAction::kPageDown);
    scroll(ScrollAction::kLineUp);
    scroll(ScrollAction::kPageUp);
    scroll(ScrollAction::kThumbPosition, 3);
    scroll(ScrollAction::kThumbTrack, 1);
    scroll(ScrollAction::kLineDown);
    w.procedure().onScroll(w, ScrollBar::kHorizontal, ScrollAction::kLineDown, 0);
    positions.push_back(reportContext().scrollPosition);
    EXPECT_EQ(w.scrollPosition(ScrollBar::kVertical), 4);
  });
  show(101);  // the Wallis report: lines 0 to 4
  EXPECT_EQ(positions, (std::vector<int>{4, 3, 0, 3, 3, 4, 4}));
  EXPECT_EQ(firstShown[0], "                     Wallis    :        1.8734");
  EXPECT_EQ(firstShown[2], "Variable Dep.: Y         " + std::string(44, ' '));
}

TEST_F(ResultWindowTest, EscapeAndCloseBoxCloseTheWindow) {
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    EXPECT_TRUE(w.procedure().onKeyDown(w, Key::kEscape, {}));
    EXPECT_TRUE(w.modalEnded());
  });
  show(101);
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    w.requestClose();
    EXPECT_TRUE(w.modalEnded());
  });
  show(101);
  EXPECT_EQ(platform.modalWindows.size(), 2u);
}

TEST_F(ResultWindowTest, RulesBetweenGroupsButNotAmongTheSummaryLines) {
  RecordingCanvas canvas;
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    canvas = w.paint();
    w.procedure().onCommand(w, kCommandExit);
  });
  show(8);
  // Horizontal rules: top, after the blank line, after the header, after the last row,
  // bottom. None among the six summary lines.
  int horizontal = 0;
  int vertical = 0;
  for (const auto& op : canvas.ops) {
    if (op.kind != RecordingCanvas::OpKind::kLine) continue;
    if (op.rect.top == op.rect.bottom) ++horizontal;
    if (op.rect.left == op.rect.right && op.pen.width == 1) ++vertical;
  }
  EXPECT_EQ(horizontal, 5);
  EXPECT_EQ(vertical, 4);  // the coefficient table's column rules
}

TEST_F(ResultWindowTest, LongLinesShowSeventyCharacters) {
  ReportContext& c = reportContext();
  c = ReportContext{};
  c.code = 101;
  c.lastLine = 1;
  c.work = work.get();
  reportLines().assign(kReportLineCount, ReportLine{});
  reportLines()[0].text = std::string(80, 'a');
  reportLines()[1].text = "é" + std::string(75, 'b');
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    const auto shown = w.paint().texts();
    EXPECT_EQ(shown[0], std::string(70, 'a'));
    EXPECT_EQ(shown[1], "é" + std::string(69, 'b'));
  });
  runResultWindow(kNoWindow);
  reportLines().clear();
}

// A report's block of lines outlives its window only as spare memory: the next report starts
// from 4000 empty lines of the first group whatever the last one wrote.
TEST_F(ResultWindowTest, TheNextReportStartsFromEmptyLines) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(allocReportLines(kNoWindow), 0);
    ReportLines& lines = reportLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kReportLineCount)) << "round " << round;
    int dirty = 0;
    for (const ReportLine& line : lines) dirty += line.group != 0 || !line.text.empty();
    EXPECT_EQ(dirty, 0) << "round " << round;
    for (std::size_t i = 0; i < lines.size(); i += 7) {
      lines[i] = ReportLine{static_cast<uint32_t>(round + 1), std::string(40 + round, 'x')};
    }
    freeReportLines();
    EXPECT_TRUE(reportLines().empty()) << "round " << round;
  }
}

TEST_F(ResultWindowTest, PrintCommandPrintsTheReportAndTheWindowStays) {
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    w.paint();
    w.procedure().onCommand(w, kCommandPrint);
    EXPECT_FALSE(w.modalEnded());
    EXPECT_EQ(reportContext().printColumns, 70);
    w.procedure().onCommand(w, kCommandExit);
  });
  work->lastRegression.covarianceKind = kCovarianceWhite;
  show(8);
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].name, "Imprime1: Imprimiendo");
  ASSERT_EQ(platform.documents[0].pages.size(), 1u);
  const auto printed = platform.documents[0].pages[0].texts();
  ASSERT_EQ(printed.size(), 15u);
  EXPECT_EQ(printed[0], "Método: Mínimos cuadrados ordinarios");
  EXPECT_EQ(printed[1], "Matriz de covarianzas consistente bajo heterocedasticidad");
  EXPECT_EQ(printed[2], "Variable Dep.: Y            ");
  EXPECT_EQ(printed[14], "Estadís. Durbin-Watson:    3.0236  Est. Autocorrelación :   -0.5224");
}

// The regression block gives the window that asked for the report its caption, and the
// caption stays after the report closes (the main window after a statement run).
TEST_F(ResultWindowTest, OrdinaryAndWeightedReportsLeaveTheirCaptionOnTheOwner) {
  struct Case {
    std::string name;
    int code;
    int kind;
    int lags;
    std::string caption;
  };
  const Case cases[] = {
      {"Ordinary", 8, kCovarianceOrdinary, 0, "Mínimos cuadrados ordinarios"},
      {"Heteroscedasticity", 8, kCovarianceWhite, 0,
       "Mínimos C.: Matriz de covarianzas consistente bajo heterocedasticidad"},
      {"Autocorrelation", 8, kCovarianceAutocorrelation, 3,
       "Mínimos C.: Matriz de covarianzas consistente bajo autocorrelacion (3 r.)"},
      {"Weighted", 13, kCovarianceOrdinary, 0, "Mínimos cuadrados ponderados"},
      {"White", 12, kCovarianceOrdinary, 0, "Tarsil: PROYEC01"},
      {"Restricted", 9, kCovarianceOrdinary, 0, "Tarsil: PROYEC01"},
  };
  WindowProcedure mainProcedure;
  WindowSpec spec;
  spec.caption = "Tarsil";
  std::unique_ptr<Window> main = createWindow(spec, mainProcedure);
  ASSERT_NE(main, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main->setCaption("Tarsil: PROYEC01");
    work->lastRegression.covarianceKind = c.kind;
    work->lastRegression.covarianceLags = c.lags;
    work->lastRegression.showAuxiliaryOption = 1;
    testing::setSecondaryRegressors(*work, "_RESCUAD", {"1", "X", "_TMP1"});
    showRegressionReport(*work, main->handle(), c.code, work->settings.estimationSampleFirst,
                         work->settings.estimationSampleLast);
    ASSERT_FALSE(platform.modalWindows.empty());
    EXPECT_EQ(main->caption(), c.caption);
  }
}

// A page of 250 pixels holds 6 report rows under its title: the report goes on over further
// pages of the same document, which the printer receives in order.
TEST_F(ResultWindowTest, LongReportGoesOnOverPagesInOrder) {
  platform.printerPageSize = Size{800, 250};
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    w.paint();
    w.procedure().onCommand(w, kCommandPrint);
    w.procedure().onCommand(w, kCommandExit);
  });
  show(8);
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].name, "Imprime1: Imprimiendo");
  EXPECT_TRUE(platform.documents[0].ended);
  const auto pages = platform.receivedPages();
  ASSERT_EQ(pages.size(), 3u);
  std::vector<std::string> lines;
  int number = 0;
  for (const auto& page : pages) {
    auto texts = page.texts();
    EXPECT_EQ(texts.at(0), "Método: Mínimos cuadrados ordinarios");  // each page repeats it
    // Each page carries its number once.
    const auto numbered = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
      return t.rfind("Página.:", 0) == 0;
    });
    ASSERT_NE(numbered, texts.end());
    EXPECT_EQ(*numbered, "Página.:   " + std::to_string(++number));
    texts.erase(numbered);
    lines.insert(lines.end(), texts.begin() + 1, texts.end());
    for (const auto& op : page.ops) EXPECT_LT(std::max(op.rect.top, op.rect.bottom), 250);
  }
  ASSERT_EQ(lines.size(), 13u);  // every line once, in the report's order
  EXPECT_EQ(lines.front(), "Variable Dep.: Y            ");
  EXPECT_EQ(lines.back(), "Estadís. Durbin-Watson:    3.0236  Est. Autocorrelación :   -0.5224");
  EXPECT_TRUE(platform.messages.size() == 1u);  // only the question
  EXPECT_EQ(platform.openPrinterDevices, 0);
}

// A page that cannot be started loses itself with its message; the page change after it
// tries again, and the rest of the report prints as it would have.
TEST_F(ResultWindowTest, FailedPageLosesOnlyItself) {
  platform.printerPageSize = Size{800, 250};  // three pages, as above
  int result = -1;
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    w.paint();
    reportContext().printColumns = 70;
    result = printResultWindow(w.handle(), 0);
    w.procedure().onCommand(w, kCommandExit);
  });
  show(8);  // every page prints: starts of pages 0, 1 and 2
  std::vector<std::vector<std::string>> whole;
  for (const auto& page : platform.receivedPages()) whole.push_back(page.texts());
  ASSERT_EQ(whole.size(), 3u);
  platform.documents.clear();
  platform.messages.clear();

  platform.failStartPageAt = 4;  // the second page of the next printout
  show(8);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[1].text, "Error imprimiedo. 2");
  EXPECT_EQ(platform.messages[1].caption, "Aviso");
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_TRUE(platform.documents[0].ended);
  const auto pages = platform.receivedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].texts(), whole[0]);
  EXPECT_EQ(pages[1].texts(), whole[2]);
  EXPECT_EQ(whole[2].back(), "Estadís. Durbin-Watson:    3.0236  Est. Autocorrelación :   -0.5224");
  EXPECT_FALSE(continuationOpen());
  EXPECT_EQ(platform.openPrinterDevices, 0);
}

// The keys scroll as a text view does. The table content shows 14 lines under its heading in
// the window's 440 pixels (rows of 18 pixels while above 440 - 18 - 50): with 40 lines the
// last screen starts at line 26.
TEST_F(ResultWindowTest, KeysScrollAsATextView) {
  ReportContext& c = reportContext();
  c = ReportContext{};
  c.contentKind = 2;
  c.contentTitle = "MC Y 1 X";
  c.lastLine = 39;
  reportLines().assign(kReportLineCount, ReportLine{});
  for (int i = 0; i < 40; ++i)
    reportLines()[static_cast<std::size_t>(i)] = ReportLine{0, "Línea " + std::to_string(i + 1)};
  struct Step {
    Key key;
    bool handled;
    int position;  // the first line shown afterwards
  };
  const Step steps[] = {
      {Key::kUp, true, 0},        {Key::kDown, true, 1},     {Key::kPageDown, true, 15},
      {Key::kPageDown, true, 26}, {Key::kDown, true, 26},    {Key::kPageDown, true, 26},
      {Key::kPageUp, true, 12},   {Key::kHome, true, 0},     {Key::kPageUp, true, 0},
      {Key::kEnd, true, 26},      {Key::kUp, true, 25},      {Key::kLeft, false, 25},
      {Key::kReturn, false, 25},
  };
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    w.paint();
    for (const Step& step : steps) {
      SCOPED_TRACE(::testing::Message() << "key " << static_cast<int>(step.key));
      EXPECT_EQ(w.procedure().onKeyDown(w, step.key, {}), step.handled);
      const auto shown = w.paint().texts();
      EXPECT_EQ(c.scrollPosition, step.position);
      EXPECT_EQ(w.scrollPosition(ScrollBar::kVertical), step.position);
      const std::string first = "Línea " + std::to_string(step.position + 1);
      EXPECT_NE(std::find(shown.begin(), shown.end(), first), shown.end());
      EXPECT_EQ(std::find(shown.begin(), shown.end(), "Línea " + std::to_string(step.position)),
                shown.end());
    }
    // At the end the last line is on the screen, at its foot.
    w.procedure().onKeyDown(w, Key::kEnd, {});
    const auto shown = w.paint().texts();
    EXPECT_EQ(shown.back(), "Línea 40");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& t) { return t.rfind("Línea", 0) == 0; }),
              14);
    EXPECT_FALSE(w.modalEnded());
    w.procedure().onCommand(w, kCommandExit);
  });
  runResultWindow(kNoWindow);
  reportLines().clear();
}

// End in a small window, then the window made larger: the screen is filled down to the last
// line, never a short tail; made small again, the view stays where it is.
TEST_F(ResultWindowTest, AWindowMadeLargerAfterEndShowsTheTextToItsFoot) {
  ReportContext& c = reportContext();
  c = ReportContext{};
  c.contentKind = 2;
  c.contentTitle = "MC Y 1 X";
  c.lastLine = 39;
  reportLines().assign(kReportLineCount, ReportLine{});
  for (int i = 0; i < 40; ++i)
    reportLines()[static_cast<std::size_t>(i)] = ReportLine{0, "Línea " + std::to_string(i + 1)};
  const auto lineCount = [](const std::vector<std::string>& shown) {
    return std::count_if(shown.begin(), shown.end(),
                         [](const std::string& t) { return t.rfind("Línea", 0) == 0; });
  };
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    w.resize({840, 300});
    w.paint();
    w.procedure().onKeyDown(w, Key::kEnd, {});
    const auto small = w.paint().texts();
    const auto shownSmall = lineCount(small);
    EXPECT_EQ(c.scrollPosition, 40 - shownSmall);
    w.resize({840, 600});
    auto shown = w.paint().texts();
    EXPECT_EQ(shown.back(), "Línea 40");
    const auto shownLarge = lineCount(shown);
    EXPECT_GT(shownLarge, shownSmall);
    EXPECT_EQ(c.scrollPosition, 40 - shownLarge);  // filled to its foot
    EXPECT_EQ(w.scrollPosition(ScrollBar::kVertical), c.scrollPosition);
    w.resize({840, 1200});  // room for every line: from the first
    shown = w.paint().texts();
    EXPECT_EQ(c.scrollPosition, 0);
    EXPECT_EQ(lineCount(shown), 40);
    w.procedure().onKeyDown(w, Key::kPageDown, {});
    w.resize({840, 300});  // smaller: nothing moves
    EXPECT_EQ(c.scrollPosition, 0);
    w.procedure().onCommand(w, kCommandExit);
  });
  runResultWindow(kNoWindow);
  reportLines().clear();
}

// A report shorter than the window: no key moves it, but the scroll bar still may.
TEST_F(ResultWindowTest, KeysLeaveAShortReportWhereItIs) {
  std::vector<int> positions;
  platform.onModalWindow("listo", [&](HeadlessWindow& w) {
    w.paint();
    for (Key key : {Key::kDown, Key::kPageDown, Key::kEnd}) {
      w.procedure().onKeyDown(w, key, {});
      positions.push_back(reportContext().scrollPosition);
    }
    w.procedure().onScroll(w, ScrollBar::kVertical, ScrollAction::kLineDown, 0);
    w.procedure().onKeyDown(w, Key::kDown, {});  // beyond the last screen: stays
    positions.push_back(reportContext().scrollPosition);
    w.procedure().onKeyDown(w, Key::kHome, {});
    positions.push_back(reportContext().scrollPosition);
    w.procedure().onCommand(w, kCommandExit);
  });
  show(101);  // the Wallis report: five lines
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 0, 1, 0}));
}

TEST_F(ResultWindowTest, ResultWindowDispatcherOwnsKindsZeroToThree) {
  reportContext() = ReportContext{};
  reportLines().assign(kReportLineCount, ReportLine{});
  for (PrintKind kind : {1, 2, 3, 4, 6, 5}) {
    platform.documents.clear();
    EXPECT_EQ(printResultWindow(kNoWindow, kind), 0);
    ASSERT_EQ(platform.documents.size(), 1u);
    EXPECT_TRUE(platform.documents[0].pages[0].ops.empty()) << kind;
  }
  reportLines().clear();
}

}  // namespace
}  // namespace tarsil

namespace tarsil {
namespace {

// A window dragged narrow (50 pixels of client): the printout is the one a wide window gives,
// every line whole; the screen offers a sideways scroll that reaches the box's right side,
// and the window asks for a width at which its menu shows whole. For the report and the three
// tables.
TEST_F(ResultWindowTest, ANarrowWindowPrintsAtFullWidthAndScrollsSideways) {
  const std::string wideLine =
      " X               29739504.030000     51293018.880000         0.58   0.5642";
  const auto table = [&](int kind) {
    return [kind, wideLine] {
      ReportContext& c = reportContext();
      c = ReportContext{};
      c.contentKind = kind;
      c.contentTitle = "MC Y 1 X";
      c.lastLine = 5;
      c.tableEnd = 5;
      reportLines().assign(kReportLineCount, ReportLine{});
      for (int i = 0; i <= 5; ++i)
        reportLines()[static_cast<std::size_t>(i)] = ReportLine{static_cast<uint32_t>(i / 3),
                                                                wideLine.substr(0, 69)};
      runResultWindow(kNoWindow);
    };
  };
  // The three tables print from the work's stores, which this fixture
  // leaves empty: for them the printed width is checked, not the page.
  const struct {
    const char* name;
    std::function<void()> open;
    bool printsLines;
  } windows[] = {{"report", [this] { show(8); }, true},
                 {"covariance", table(1), false},
                 {"fitted values", table(2), false},
                 {"analysis of variance", table(3), false}};
  for (const auto& window : windows) {
    SCOPED_TRACE(window.name);
    std::vector<std::vector<std::string>> printed;
    for (const bool narrow : {false, true}) {
      platform.documents.clear();
      platform.onModalWindow("listo", [&](HeadlessWindow& w) {
        EXPECT_TRUE(w.spec().horizontalScrollBar);
        EXPECT_GT(w.spec().minimumClient.width, 0);  // widened to the menu by the platform
        if (narrow) w.resize({50, 146});
        RecordingCanvas shown = w.paint();
        const int overhang = w.scrollRange[static_cast<int>(ScrollBar::kHorizontal)].second;
        if (narrow) {
          EXPECT_GT(overhang, 0);
          // Scrolled to its end, the box's right side stands inside the window.
          w.procedure().onScroll(w, ScrollBar::kHorizontal, ScrollAction::kBottom, 0);
          shown = w.paint();
          EXPECT_EQ(w.scrollPosition(ScrollBar::kHorizontal), overhang);
          int rightSide = -1;
          for (const auto& op : shown.ops)
            if (op.kind == RecordingCanvas::OpKind::kLine && op.rect.left == op.rect.right)
              rightSide = std::max(rightSide, op.rect.left);
          EXPECT_GE(rightSide, 0);
          EXPECT_LT(rightSide, 50);
        } else {
          EXPECT_EQ(overhang, 0);
        }
        w.procedure().onCommand(w, kCommandPrint);
        EXPECT_EQ(reportContext().printColumns, 70);
        w.procedure().onCommand(w, kCommandExit);
      });
      window.open();
      printed.push_back(printedTexts());
    }
    if (!window.printsLines) continue;
    ASSERT_FALSE(printed[0].empty());
    EXPECT_EQ(printed[1], printed[0]);
  }
  reportLines().clear();
}

}  // namespace
}  // namespace tarsil
