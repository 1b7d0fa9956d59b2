// The prediction-observation diagram of a forecast on increments: its points and axes from
// recorded drawing, its half-range, its options, and its printout.
#include "estimation/forecast/prediction_diagram.h"

#include <cmath>
#include <map>
#include <optional>

#include "estimation/forecast/forecast_window.h"
#include "reports/graph_window.h"
#include "reports/report_text.h"
#include "services.h"
#include "tests/estimation/forecast_fixture.h"

namespace tarsil {
namespace {

using Op = RecordingCanvas::Op;
using OpKind = RecordingCanvas::OpKind;

class PredictionDiagramTest : public ForecastTest {
 protected:
  // Runs the forecast 1994..1997 on increments and, from its window, the diagram with `body`.
  void showDiagram(const std::function<void(HeadlessWindow&)>& body) {
    platform.onDialog(kForecastOptionsDialog, [](HeadlessDialog& d) {
      d.type(185, "1994");
      d.type(186, "1997");
      d.press(4052);
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    platform.onModalWindow("prediccion", [](HeadlessWindow& w) {
      w.procedure().onCommand(w, 2007);
      w.procedure().onCommand(w, kIdCancel);
    });
    platform.onModalWindow("DiagramaPrediccion", [&](HeadlessWindow& w) {
      body(w);
      w.procedure().onCommand(w, kIdCancel);
    });
    onForecastCommand(*work, kNoWindow);
    ASSERT_TRUE(platform.messages.empty()) << platform.messages[0].text;
    ASSERT_EQ(platform.modalWindows.size(), 2u);
  }
  static std::vector<Rect> squares(const RecordingCanvas& canvas, int side) {
    std::vector<Rect> found;
    for (const Op& op : canvas.ops)
      if (op.kind == OpKind::kRectangle && op.rect.right - op.rect.left == side &&
          op.rect.bottom - op.rect.top == side)
        found.push_back(op.rect);
    return found;
  }
  static bool hasLine(const RecordingCanvas& canvas, int x1, int y1, int x2, int y2) {
    for (const Op& op : canvas.ops)
      if (op.kind == OpKind::kLine && op.rect == Rect{x1, y1, x2, y2}) return true;
    return false;
  }
};

TEST_F(PredictionDiagramTest, EachObservationIsASquareAtItsObservedAndPredictedIncrement) {
  showDiagram([](HeadlessWindow& w) {
    EXPECT_EQ(w.spec().caption, "Diagrama predicción-observación");
    EXPECT_EQ(w.spec().menuName, "MENU10");
    const RecordingCanvas canvas = w.paint();
    const PredictionDiagram& d = predictionDiagram();
    const GraphLayout& l = d.layout;
    // The increments compared, written out: O = Y(t) − Y(t−1), P = P(t) − Y(t−1).
    double o[4], p[4], largest = 0;
    for (int t = 4; t <= 7; ++t) {
      o[t - 4] = kY[t] - kY[t - 1];
      p[t - 4] = kPrediction[t - 4] - kY[t - 1];
      largest = std::max({largest, std::fabs(o[t - 4]), std::fabs(p[t - 4])});
    }
    EXPECT_DOUBLE_EQ(d.halfRange, largest);
    const int midX = l.plotLeft + (l.plotRight - l.plotLeft) / 2;
    const int midY = l.plotTop + (l.plotBottom - l.plotTop) / 2;
    const int side = l.charWidth / 2;
    std::vector<Rect> expected;
    for (int i = 0; i < 4; ++i) {
      const int x = static_cast<int>(midX + (l.plotRight - l.plotLeft) / 2.0 * o[i] / largest);
      const int y = static_cast<int>(midY - (l.plotBottom - l.plotTop) / 2.0 * p[i] / largest);
      expected.push_back(Rect{x, y, x + side, y + side});
    }
    EXPECT_EQ(squares(canvas, side), expected);
    // Axes through the origin with arrowheads, and the diagonal of perfect predictions.
    EXPECT_TRUE(hasLine(canvas, l.plotLeft, midY, l.plotRight, midY));
    EXPECT_TRUE(hasLine(canvas, midX, l.plotTop, midX, l.plotBottom));
    EXPECT_TRUE(hasLine(canvas, midX, l.plotTop, midX + l.charWidth, l.plotTop + l.charWidth));
    EXPECT_TRUE(hasLine(canvas, l.plotRight, midY, l.plotRight - l.charWidth,
                        midY - l.charWidth));
    EXPECT_TRUE(hasLine(canvas, l.plotLeft, l.plotBottom, l.plotRight, l.plotTop));
    // The Y axis labels its origin; the X axis leaves the label 0 out. Two decimals by default.
    const std::vector<std::string> texts = canvas.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0.00"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-0.00"), 0);
    // The legend is hidden at opening.
    EXPECT_FALSE(canvas.hasText("_PRED"));
    w.procedure().onCommand(w, kGraphPrintCommand);
  });
  ASSERT_EQ(platform.documents.size(), 1u);
  ASSERT_EQ(platform.documents[0].pages.size(), 1u);
  EXPECT_FALSE(platform.documents[0].pages[0].texts().empty());
}

TEST_F(PredictionDiagramTest, UserLimitsSetTheSymmetricRange) {
  showDiagram([](HeadlessWindow&) {
    PredictionDiagram& d = predictionDiagram();
    struct Case {
      const char* name;
      bool minimumIsDefault, maximumIsDefault;
      double minimum, maximum, halfRange;
    };
    const double dataLargest = d.computeHalfRange();
    const Case cases[] = {
        {"user minimum beyond the data", false, true, -8.0, 0.0, 8.0},
        {"equal magnitudes", false, false, -5.0, 5.0, 5.0001},
        {"both zero", false, false, 0.0, 0.0, 0.0001},
        {"from the data", true, true, 0.0, 0.0, dataLargest},
    };
    for (const Case& c : cases) {
      d.settings.yMinimumIsDefault = c.minimumIsDefault;
      d.settings.yMaximumIsDefault = c.maximumIsDefault;
      d.settings.yMinimumValue = c.minimum;
      d.settings.yMaximumValue = c.maximum;
      EXPECT_DOUBLE_EQ(d.computeHalfRange(), c.halfRange) << c.name;
    }
  });
}

TEST_F(PredictionDiagramTest, OptionsMoveTheLabelsToTheAxesAndIntervalsStayAtLeastTwo) {
  showDiagram([&](HeadlessWindow& w) {
    platform.onDialog(kPredictionOptionsDialog, [](HeadlessDialog& d) {
      EXPECT_TRUE(d.isChecked(4012));
      EXPECT_TRUE(d.isChecked(4105));
      d.press(4011);
      d.press(4101);
      d.press(kIdOk);
    });
    w.procedure().onCommand(w, kGraphOptionsCommand);
    PredictionDiagram& d = predictionDiagram();
    EXPECT_TRUE(d.xLabelsAtMiddle);
    EXPECT_TRUE(d.yLabelsAtMiddle);
    d.settings.yIntervals = 0;
    const RecordingCanvas canvas = w.paint();
    EXPECT_EQ(d.settings.yIntervals, 2);
    const GraphLayout& l = d.layout;
    const int midX = l.plotLeft + (l.plotRight - l.plotLeft) / 2;
    const int midY = l.plotTop + (l.plotBottom - l.plotTop) / 2;
    // Two intervals: X labels at ±M/2 and ±M, each beside the horizontal axis; the Y labels
    // end one character left of the vertical axis.
    int xLabels = 0;
    for (const Op& op : canvas.ops) {
      if (op.kind != OpKind::kText) continue;
      if (op.rect.top == midY + l.lineHeight / 2) ++xLabels;
      if (!op.text.empty() && op.rect.left < midX && op.rect.top != midY + l.lineHeight / 2) {
        EXPECT_EQ(op.rect.left + (characterCount(op.text) + 1) * l.charWidth, midX) << op.text;
      }
    }
    EXPECT_EQ(xLabels, 4);
  });
}

// The X axis labels +v and -v alike: the labels right of the origin are the negated labels
// left of it, at mirrored places, however many intervals crowd the axis and whatever the
// decimals; labels on one side never run into each other, nor the left ones past the origin.
TEST_F(PredictionDiagramTest, XLabelsAreThinnedAlikeOnBothSides) {
  showDiagram([](HeadlessWindow& w) {
    PredictionDiagram& d = predictionDiagram();
    const GraphLayout& l = d.layout;
    const int midX = l.plotLeft + (l.plotRight - l.plotLeft) / 2;
    const int cw = l.charWidth;
    struct Case {
      double halfRange;
      int intervals;
      int decimals;
    };
    const Case cases[] = {
        {0.006, 10, 4},  // steps of 0.0006: labels of 6 and 7 characters 3.6 apart
        {0.006, 10, 6},  {0.006, 30, 4}, {7.5, 10, 2}, {7.5, 100, 0},
        {1234.5, 25, 3}, {0.0001, 12, 6}, {30.0, 2, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.halfRange) + " in " + std::to_string(c.intervals) +
                   " at " + std::to_string(c.decimals));
      d.settings.yMinimumIsDefault = false;
      d.settings.yMaximumIsDefault = false;
      d.settings.yMinimumValue = -c.halfRange;
      d.settings.yMaximumValue = c.halfRange * 0.999;
      d.settings.yIntervals = c.intervals;
      *d.decimals = c.decimals;
      const RecordingCanvas canvas = w.paint();
      std::map<int, std::string> right, left;  // by distance from the origin
      for (const Op& op : canvas.ops)
        if (op.kind == OpKind::kText && op.rect.top == l.plotBottom + l.lineHeight / 2) {
          if (op.rect.left > midX) right[op.rect.left - midX] = op.text;
          else left[midX - op.rect.left] = op.text;
        }
      ASSERT_FALSE(right.empty());
      std::map<int, std::string> mirrored;
      for (const auto& [dx, text] : left) {
        ASSERT_EQ(text.front(), '-') << text;
        mirrored[dx] = text.substr(1);
      }
      EXPECT_EQ(right, mirrored);
      int end = midX;
      for (const auto& [dx, text] : right) {
        EXPECT_GE(midX + dx, end) << text;
        end = midX + dx + (characterCount(text) + 1) * cw;
      }
      int start = midX;
      for (const auto& [dx, text] : left) {
        EXPECT_LE(midX - dx + (characterCount(text) + 1) * cw, start) << text;
        start = midX - dx;
      }
    }
  });
}

// The diagram of any window size prints whole: nothing leaves the page, and the titles,
// the legend and the labels of both axes are on it.
TEST_F(PredictionDiagramTest, PrintsWholeWhateverTheWindowSize) {
  const Size pages[] = {{2480, 3508}, {1240, 1754}};
  const std::optional<Size> windows[] = {std::nullopt, Size{1600, 1000}, Size{4000, 3000}};
  for (const Size page : pages)
    for (const std::optional<Size>& window : windows) {
      SCOPED_TRACE("page " + std::to_string(page.width) + " window " +
                   (window ? std::to_string(window->width) : "template"));
      platform.documents.clear();
      platform.modalWindows.clear();
      platform.printerPageSize = page;
      showDiagram([&](HeadlessWindow& w) {
        if (window) w.resize(*window);
        PredictionDiagram& d = predictionDiagram();
        d.settings.mainTitle = "Incrementos";
        d.settings.xAxisTitle = "Observados";
        d.settings.yAxisTitle = "PREV";
        d.settings.legendVisible = true;
        w.paint();
        w.procedure().onCommand(w, kGraphPrintCommand);
      });
      ASSERT_EQ(platform.documents.size(), 1u);
      const PrintedPage& printed = platform.documents[0].pages[0];
      EXPECT_EQ(drawingOutside(printed.ops, page), std::vector<std::string>{});
      const std::vector<std::string> texts = printed.texts();
      const auto has = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
      };
      EXPECT_TRUE(has("Incrementos") && has("Observados") && has("P") && has("V"));
      EXPECT_TRUE(has(padGraphName("_PRED")));
      EXPECT_TRUE(has("0.00"));  // the Y origin
    }
}

// A user range narrower than the increments: the points beyond it are left out, and every
// square drawn stands inside the plot's frame, on the screen and on paper.
TEST_F(PredictionDiagramTest, PointsBeyondAUserRangeAreLeftOutAndTheRestStayInTheFrame) {
  int inside = 0;
  for (int t = 4; t <= 7; ++t) {
    const double o = kY[t] - kY[t - 1];
    const double p = kPrediction[t - 4] - kY[t - 1];
    if (std::fabs(o) <= 1.0001 && std::fabs(p) <= 1.0001) ++inside;
  }
  ASSERT_GT(inside, 0);
  ASSERT_LT(inside, 4);
  GraphLayout onScreen;
  std::vector<Rect> screenSquares;
  showDiagram([&](HeadlessWindow& w) {
    PredictionDiagram& d = predictionDiagram();
    d.settings.yMinimumIsDefault = d.settings.yMaximumIsDefault = false;
    d.settings.yMinimumValue = -1;
    d.settings.yMaximumValue = 1;  // M = 1.0001
    const RecordingCanvas canvas = w.paint();
    onScreen = d.layout;
    screenSquares = squares(canvas, d.layout.charWidth / 2);
    w.procedure().onCommand(w, kGraphPrintCommand);
  });
  ASSERT_EQ(platform.documents.size(), 1u);
  const Size page = platform.printerPageSize;
  const GraphLayout onPaper =
      printedGraphLayout(page, RecordingCanvas(page).textMetrics(), predictionDiagram());
  RecordingCanvas printed;
  printed.ops = platform.documents[0].pages[0].ops;
  const struct {
    const char* name;
    std::vector<Rect> squares;
    GraphLayout layout;
  } surfaces[] = {{"screen", screenSquares, onScreen},
                  {"paper", squares(printed, onPaper.charWidth / 2), onPaper}};
  for (const auto& surface : surfaces) {
    SCOPED_TRACE(surface.name);
    EXPECT_EQ(static_cast<int>(surface.squares.size()), inside);
    const GraphLayout& l = surface.layout;
    for (const Rect& r : surface.squares)
      EXPECT_TRUE(r.left >= l.plotLeft && r.right <= l.plotRight && r.top >= l.plotTop &&
                  r.bottom <= l.plotBottom)
          << r.left << "," << r.top;
  }
}

// The increment that sets M lies on the frame's edge (the top, the bottom or a side, by its
// sign and axis); at every window size, even and odd, and on every page, each of the four
// points is drawn, a user's M equal to the largest increment included, and each Y label
// ends before the plot.
TEST_F(PredictionDiagramTest, EveryPointIsDrawnAtEverySize) {
  const Size windows[] = {{480, 300}, {481, 301}, {640, 480}, {641, 481}, {800, 500},
                          {800, 501}, {1000, 800}, {1001, 799}, {1279, 1023}};
  const Size pages[] = {{2480, 3508}, {1240, 1754}, {2479, 3507}};
  double largest = 0;
  for (int t = 4; t <= 7; ++t)
    largest = std::max({largest, std::fabs(kY[t] - kY[t - 1]),
                        std::fabs(kPrediction[t - 4] - kY[t - 1])});
  for (const bool userRange : {false, true})
    for (const Size window : windows) {
      SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height) +
                   (userRange ? " with the user's range" : ""));
      platform.documents.clear();
      platform.modalWindows.clear();
      std::size_t onScreen = 0;
      GraphLayout l;
      std::vector<Op> labels;
      showDiagram([&](HeadlessWindow& w) {
        w.resize(window);
        PredictionDiagram& d = predictionDiagram();
        if (userRange) {
          d.settings.yMinimumIsDefault = d.settings.yMaximumIsDefault = false;
          d.settings.yMinimumValue = -largest / 2;
          d.settings.yMaximumValue = largest;
        }
        const RecordingCanvas canvas = w.paint();
        EXPECT_DOUBLE_EQ(d.halfRange, largest);
        l = d.layout;
        onScreen = squares(canvas, l.charWidth / 2).size();
        for (const Op& op : canvas.ops)
          if (op.kind == OpKind::kText && op.rect.left < l.plotLeft) labels.push_back(op);
        for (const Size page : pages) {
          platform.printerPageSize = page;
          w.procedure().onCommand(w, kGraphPrintCommand);
        }
      });
      EXPECT_EQ(onScreen, 4u);
      EXPECT_GE(labels.size(), 3u);
      for (const Op& op : labels) EXPECT_LE(op.rect.right, l.plotLeft - l.charWidth) << op.text;
      ASSERT_EQ(platform.documents.size(), std::size(pages));
      for (std::size_t p = 0; p < std::size(pages); ++p) {
        RecordingCanvas printed;
        printed.ops = platform.documents[p].pages[0].ops;
        const int side = RecordingCanvas(pages[p]).textMetrics().averageCharWidth / 2;
        EXPECT_EQ(squares(printed, side).size(), 4u) << "on a page of " << pages[p].width;
      }
    }
}

// On paper, as on the screen, every Y label is written where its mark stands a line or more
// from the next: a range of ±0.1 in ten intervals (marks a hundredth apart, whose products
// fall a hair below the whole lines they stand on) prints all 21 labels once the page's
// plot has a line per interval, at every window height.
TEST_F(PredictionDiagramTest, PaperWritesEveryYLabelThatHasALineOfRoom) {
  const Size pages[] = {{2480, 3508}, {1240, 1754}};
  for (const double halfRange : {0.1, 0.3})
    for (int height = 300; height <= 1000; height += 35) {
      SCOPED_TRACE("range " + std::to_string(halfRange) + ", window height " +
                   std::to_string(height));
      platform.documents.clear();
      platform.modalWindows.clear();
      std::vector<std::string> expected;
      showDiagram([&](HeadlessWindow& w) {
        w.resize({800, height});
        PredictionDiagram& d = predictionDiagram();
        d.settings.yMinimumIsDefault = d.settings.yMaximumIsDefault = false;
        d.settings.yMinimumValue = -halfRange;
        d.settings.yMaximumValue = halfRange * 0.999;  // M is the minimum's size
        d.settings.yIntervals = 10;
        *d.decimals = 2;
        w.paint();
        for (int j = -10; j <= 10; ++j) {
          char text[32];
          std::snprintf(text, sizeof text, "%.2f", j * halfRange / 10);
          expected.push_back(j == 0 ? "0.00" : text);
        }
        for (const Size page : pages) {
          platform.printerPageSize = page;
          w.procedure().onCommand(w, kGraphPrintCommand);
        }
      });
      ASSERT_EQ(platform.documents.size(), std::size(pages));
      for (std::size_t p = 0; p < std::size(pages); ++p) {
        const GraphLayout l = printedGraphLayout(
            pages[p], RecordingCanvas(pages[p]).textMetrics(), predictionDiagram());
        // The marks of a half stand (plot height / 2) / 10 apart.
        if ((l.plotBottom - l.plotTop) / 2 < 10 * l.lineHeight) continue;
        std::vector<std::string> written;
        for (const Op& op : platform.documents[p].pages[0].ops)
          if (op.kind == OpKind::kText && op.rect.left < l.plotLeft)
            written.push_back(trimGraphText(op.text));
        std::sort(written.begin(), written.end());
        std::vector<std::string> all = expected;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(written, all) << "on a page of " << pages[p].width;
      }
    }
}

TEST_F(PredictionDiagramTest, OriginalValuesOfferNoDiagram) {
  platform.onDialog(kForecastOptionsDialog, [](HeadlessDialog& d) {
    d.type(185, "1994");
    d.type(186, "1997");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  platform.onModalWindow("prediccion", [](HeadlessWindow& w) {
    w.procedure().onCommand(w, 2007);
    w.procedure().onCommand(w, kIdCancel);
  });
  onForecastCommand(*work, kNoWindow);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(platform.modalWindows.size(), 1u);
}

// At its smallest size (three fifths of its opening size) the diagram's labels neither overlap
// nor leave the window: the Y scale shows fewer labels, every mark still drawn.
TEST_F(PredictionDiagramTest, AtItsSmallestSizeNoLabelOverlapsAnother) {
  for (const int intervals : {10, 20, 100}) {
    SCOPED_TRACE(intervals);
    platform.modalWindows.clear();
    showDiagram([&](HeadlessWindow& w) {
      const Size opening = w.clientSize();
      const Size smallest = graphMinimumClient(Rect{0, 0, opening.width, opening.height});
      w.resize(smallest);
      predictionDiagram().settings.yIntervals = intervals;
      const RecordingCanvas canvas = w.paint();
      std::vector<Rect> inks;
      for (const Op& op : canvas.ops) {
        if (op.kind != OpKind::kText) continue;
        const auto first = op.text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const int cw = (op.rect.right - op.rect.left) / static_cast<int>(op.text.size());
        const Rect ink{op.rect.left + static_cast<int>(first) * cw, op.rect.top, op.rect.right,
                       op.rect.bottom};
        EXPECT_GE(ink.left, 0) << op.text;
        EXPECT_LE(ink.right, smallest.width) << op.text;
        EXPECT_LE(ink.bottom, smallest.height) << op.text;
        for (const Rect& other : inks)
          EXPECT_FALSE(ink.left < other.right && other.left < ink.right &&
                       ink.top < other.bottom && other.top < ink.bottom)
              << op.text;
        inks.push_back(ink);
      }
      // Every Y mark is drawn: 2n + 1 short lines across the vertical axis.
      const GraphLayout& l = predictionDiagram().layout;
      const int midX = l.plotLeft + (l.plotRight - l.plotLeft) / 2;
      int marks = 0;
      for (const Op& op : canvas.ops)
        if (op.kind == OpKind::kLine && op.rect.left == midX - l.charWidth / 2 &&
            op.rect.right == midX + l.charWidth / 2 && op.rect.top == op.rect.bottom)
          ++marks;
      EXPECT_EQ(marks, 2 * intervals + 1);
    });
  }
}

}  // namespace
}  // namespace tarsil
