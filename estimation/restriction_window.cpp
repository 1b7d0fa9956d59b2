// The result window of the test of linear restrictions (1157, menu "MENU13") and its
// printout (print kind 9): the last regression, the restrictions as tested and the F line,
// framed by rules.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "estimation/restriction_test.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "reports/number_formats.h"
#include "reports/print_service.h"
#include "reports/report_text.h"
#include "reports/text_view_keys.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr std::string_view kTitle = "Contraste de significatividad: Hipótesis nula";
constexpr int kCommandPrint = 2006;
constexpr int kCommandExit = 2021;
constexpr int kShownCharacters = 85;
constexpr Pen kPen{kBlack, 3, PenStyle::kSolid};

std::vector<std::string> openLines;
int charsPerRow = 84;

std::string fieldText(const char* field, int size) {
  return trimmedText(std::string_view(field, strnlen(field, static_cast<std::size_t>(size))));
}

// Row r of the box: rules, lines or nothing. The printout puts its title above the same rows.
struct BoxLayout {
  int left = 0;
  int right = 0;
  int top = 0;
  int rowHeight = 1;
  int charWidth = 1;
  int y(int row) const { return top + row * rowHeight; }
  // A rule runs through the middle of its own row, clear of the descenders above it.
  int ruleY(int row) const { return y(row) + rowHeight / 2; }
};

void rule(Canvas& canvas, const BoxLayout& box, int row) {
  canvas.line(box.left, box.ruleY(row), box.right, box.ruleY(row));
}

// The box's sides, from the rule of row `top` to the rule of row `bottom`. Lines end flat and
// stop short of their end point, so the sides go on by half the pen's width past the top rule
// and one pixel more past the bottom rule: the corners are square.
void sides(Canvas& canvas, const BoxLayout& box, int top, int bottom) {
  const int past = kPen.width / 2;
  canvas.line(box.left, box.ruleY(top) - past, box.left, box.ruleY(bottom) + past + 1);
  canvas.line(box.right, box.ruleY(top) - past, box.right, box.ruleY(bottom) + past + 1);
}

// A line starts one character inside the box and is cut at its right side.
void lineAt(Canvas& canvas, const BoxLayout& box, int row, const std::string& text) {
  const int fits = std::max(0, (box.right - box.left) / box.charWidth - 1);
  canvas.textOut(box.left + box.charWidth, box.y(row),
                 firstCharacters(text, std::min(kShownCharacters, fits)));
}

// Draws the lines from row `first`: the four lines of the regression, the restrictions and
// the F line, with their rules and the box's sides down from row `topRule`.
void drawLines(Canvas& canvas, const BoxLayout& box, const std::vector<std::string>& lines,
               int first, int topRule) {
  const int q = std::max(0, static_cast<int>(lines.size()) - 5);
  for (int i = 0; i < 4 && i < static_cast<int>(lines.size()); ++i)
    lineAt(canvas, box, first + i, lines[static_cast<std::size_t>(i)]);
  rule(canvas, box, first + 4);
  for (int i = 0; i < q; ++i)
    lineAt(canvas, box, first + 5 + i, lines[static_cast<std::size_t>(4 + i)]);
  rule(canvas, box, first + 5 + q);
  if (!lines.empty()) lineAt(canvas, box, first + 6 + q, lines.back());
  const int bottom = first + 8 + q;
  rule(canvas, box, bottom);
  sides(canvas, box, topRule, bottom);
}

// The window's view of the lines from line `first` on, within `rows` rows below the top
// rule: the lines with the rules after the regression's and the restrictions' groups, then an
// empty row and the closing rule. Draws when a canvas is given; returns how many lines fit
// (one at least).
int drawShownLines(Canvas* canvas, const BoxLayout& box, const std::vector<std::string>& lines,
                   int first, int rows) {
  const int count = static_cast<int>(lines.size());
  const int q = std::max(0, count - 5);
  int row = 1;
  int shown = 0;
  for (int i = std::max(0, first); i < count; ++i) {
    const bool ruleAfter = (i == 3 || i == 4 + q - 1) && i + 1 < count;
    // The line (and its group's rule), the empty row and the closing rule must fit.
    if (shown > 0 && row + 2 + (ruleAfter ? 1 : 0) >= rows) break;
    if (canvas != nullptr) lineAt(*canvas, box, row, lines[static_cast<std::size_t>(i)]);
    ++row;
    ++shown;
    if (ruleAfter) {
      if (canvas != nullptr) rule(*canvas, box, row);
      ++row;
    }
  }
  ++row;  // one empty row before the closing rule
  if (canvas != nullptr) {
    rule(*canvas, box, 0);
    rule(*canvas, box, row);
    sides(*canvas, box, 0, row);
  }
  return shown;
}

class RestrictionWindowProcedure final : public WindowProcedure {
 public:
  explicit RestrictionWindowProcedure(Workspace& work) : work_(work) {}

  void onCreate(Window& window) override {
    position_ = 0;
    window.setScrollRange(ScrollBar::kVertical, 0, lastLine());
    window.setScrollPosition(ScrollBar::kVertical, 0);
  }

  // A window made larger after scrolling down shows the lines down to its foot.
  void onSize(Window& window, Size client) override {
    rows_ = rowsWithin(client);
    position_ = std::min(position_, lastTop());
    window.setScrollPosition(ScrollBar::kVertical, position_);
  }

  void onScroll(Window& window, ScrollBar bar, ScrollAction action, int position) override {
    if (bar == ScrollBar::kHorizontal) {
      sideways_.scroll(action, position);
      window.invalidate();
      return;
    }
    int next = position_;
    switch (action) {
      case ScrollAction::kLineUp: next -= 1; break;
      case ScrollAction::kLineDown: next += 1; break;
      case ScrollAction::kPageUp: next -= std::max(1, shownFrom(position_)); break;
      case ScrollAction::kPageDown: next += std::max(1, shownFrom(position_)); break;
      case ScrollAction::kThumbPosition: next = position; break;
      default: break;
    }
    position_ = std::clamp(next, 0, lastLine());
    window.invalidate();
  }

  void onPaint(Window& window, Canvas& canvas) override {
    const Size client = window.clientSize();
    canvas.setFont(FontKind::kFixed);
    canvas.setPen(kPen);
    canvas.setTransparentText(true);
    canvas.setBrush(Brush{kWhite, false});
    canvas.rectangle(Rect{0, 0, client.width, client.height});
    const TextMetrics metrics = canvas.textMetrics();
    box_.rowHeight = std::max(1, metrics.height + metrics.externalLeading);
    box_.charWidth = std::max(1, metrics.averageCharWidth);
    // A character clear of the window's left edge, or scrolled sideways in a window narrower
    // than the box and a character on each side.
    box_.left = sideways_.boxLeft(client.width, kShownCharacters * box_.charWidth,
                                  box_.charWidth, box_.charWidth, box_.charWidth);
    box_.right = box_.left + kShownCharacters * box_.charWidth;
    sideways_.show(window);
    box_.top = box_.rowHeight;
    rows_ = rowsWithin(client);
    drawShownLines(&canvas, box_, openLines, position_, rows_);
    window.setScrollPosition(ScrollBar::kVertical, position_);
  }

  void onCommand(Window& window, int id) override {
    if (id == kCommandPrint) {
      charsPerRow = kShownCharacters;  // the full box, whatever the window's width
      printByKind(work_, window.handle(), kTitle, 9);
    } else if (id == kCommandExit || id == kIdCancel) {
      window.endModal(0);
    }
  }

  bool onKeyDown(Window& window, Key key, KeyModifiers) override {
    if (key == Key::kEscape) {
      window.endModal(0);
      return true;
    }
    const auto next =
        keyScrollPosition(key, position_, lastLine(), [this](int from) { return shownFrom(from); });
    if (!next) return false;
    position_ = *next;
    window.invalidate();
    return true;
  }

  bool onClose(Window&) override { return true; }

 private:
  int rowsWithin(Size client) const {
    return std::max(1, (client.height - box_.top) / box_.rowHeight);
  }
  int lastLine() const { return std::max(0, static_cast<int>(openLines.size()) - 1); }
  int shownFrom(int from) const { return drawShownLines(nullptr, box_, openLines, from, rows_); }
  int lastTop() const {
    return lastScreenTop(lastLine(), [this](int from) { return shownFrom(from); });
  }

  Workspace& work_;
  BoxLayout box_;
  SidewaysScroll sideways_;
  int position_ = 0;  // the first line shown
  int rows_ = 1000;   // rows below the top rule that the client area holds
};

}  // namespace

std::vector<std::string> buildRestrictionReportLines(const Workspace& work) {
  const RestrictionState& state = work.statementState.restriction;
  const LastRegression& last = work.lastRegression;
  const SeriesStore& store = work.seriesStore;
  std::vector<std::string> lines;
  lines.push_back("Variable Dep.: " +
                  padRight(fieldText(last.lastDependentName, sizeof last.lastDependentName), 10) +
                  std::string(44, ' '));
  std::string names;
  const int count = std::clamp(last.lastRegressorCount, 0, kMaxSeries);
  for (int j = 0; j < count && characterCount(names) < 46; ++j) {
    names += fieldText(last.lastRegressorNames[j], kNameFieldSize);
    if (j + 1 < count) names += ",";
  }
  lines.push_back("Regresores   : " + padRight(names, 54));
  const int first = std::clamp(work.settings.estimationSampleFirst, 0, kMaxObservations - 1);
  const int lastObservation = std::clamp(work.settings.estimationSampleLast, 0, kMaxObservations - 1);
  std::string sample;
  if (store.periodLabels != nullptr) {
    auto label = [&](int t) {
      std::string text(store.periodLabels[t], strnlen(store.periodLabels[t], kPeriodLabelSize));
      return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    sample = label(first) + " - " + label(lastObservation);
  }
  // After a weighted regression its rows of weight 0 are no observations of it.
  int observations = work.settings.estimationSampleLast - work.settings.estimationSampleFirst + 1;
  if (work.lastRegression.lastMethodCode == kStatementMcp && findScalar(work, "_NORE") >= 0 &&
      findScalar(work, "_NREG") >= 0) {
    observations = static_cast<int>(scalarOrZero(work, "_NORE") + scalarOrZero(work, "_NREG"));
  }
  lines.push_back("Muestra      : " + padRight(sample, 20) + " Nº Observaciones     : " +
                  padRight(std::to_string(observations), 10));
  lines.push_back(std::string(84, ' '));
  const int q = std::clamp(state.restrictionCount, 0, kMaxRestrictions);
  for (int i = 0; i < q; ++i)
    lines.push_back("  " + state.savedRestrictionTexts[static_cast<std::size_t>(i)]);
  const double f = scalarOrZero(work, "_FORLARH");
  const double probability = scalarOrZero(work, "_ESTFH");
  const double freedom = scalarOrZero(work, "_NORE");
  // A probability needs residual degrees of freedom above 0.
  const bool defined = freedom > 0 && std::isfinite(f);
  lines.push_back(" Estadístico F(" + padLeft(fitReportNumber(q, 0, 4), 3) + "," +
                  padLeft(fitReportNumber(freedom, 0, 4), 3) + ") :" +
                  padLeft(defined ? fitReportNumber(f, 4, 11) : undefinedReportField(11), 10) +
                  "    Prob > F :" +
                  // A probability takes at most 9 characters, so its exponent form (below
                  // 0.00005) keeps a blank after the colon.
                  padLeft(defined ? fitReportNumber(probability, 4, 10) : undefinedReportField(11),
                          10));
  return lines;
}

const std::vector<std::string>& restrictionReportLines() { return openLines; }

int showRestrictionResult(Workspace& work, WindowHandle owner) {
  openLines = buildRestrictionReportLines(work);
  WindowSpec spec;
  spec.className = "contraste";
  spec.caption = "Contrastes de significatividad: Hipótesis nula";
  spec.menuName = "MENU13";
  spec.verticalScrollBar = true;
  spec.horizontalScrollBar = true;
  spec.horizontalBarAsNeeded = true;
  spec.minimumClient = kTextWindowMinimumClient;
  int width = 415;
  int height = 250;
  if (const DialogTemplate* layout = platform().resources().findDialog(kRestrictionResultWindow)) {
    spec.caption = layout->caption;
    width = layout->width;
    height = layout->height;
  }
  spec.place = Rect{0, 0, width * 2, height * 2};
  RestrictionWindowProcedure procedure(work);
  runModalWindow(owner, spec, procedure);
  openLines.clear();
  return 0;
}

int printRestrictionReport(Canvas& page, WindowHandle owner) {
  (void)owner;
  page.setFont(FontKind::kFixed);
  page.setPen(kPen);
  page.setTransparentText(true);
  const TextMetrics metrics = page.textMetrics();
  BoxLayout box;
  box.rowHeight = std::max(1, metrics.height + metrics.externalLeading);
  box.charWidth = std::max(1, metrics.averageCharWidth);
  const Size size = page.size();
  box.left = ((size.width / box.charWidth - charsPerRow) / 2) * box.charWidth;
  box.left = std::max(0, box.left);
  box.right = std::min(box.left + charsPerRow * box.charWidth, size.width);
  box.top = size.height / 10;
  rule(page, box, 0);
  const std::string title(kTitle);
  const int boxChars = (box.right - box.left) / box.charWidth;
  const int width = std::min(characterCount(title), boxChars);
  page.textOut(box.left + ((box.right - box.left) - width * box.charWidth) / 2, box.y(1), title);
  rule(page, box, 3);
  drawLines(page, box, openLines, 4, 0);
  return 0;
}

}  // namespace tarsil
