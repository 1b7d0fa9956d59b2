// The analysis commands' report windows and their one-page printout.
#include "estimation/analysis/line_report_window.h"

#include <algorithm>

#include "platform/platform.h"
#include "reports/result_window.h"
#include "reports/report_text.h"
#include "reports/text_view_keys.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr Pen kThinPen{kBlack, 1, PenStyle::kSolid};

}  // namespace

// Paints the report and also serves as the measure of how many lines fit: it draws the frame, the
// lines from view.scrollPosition on and the rules between groups, records the font's measures and
// the box's edges in the view, and returns the count of lines drawn.
int paintLineReport(Canvas& canvas, Size client, const LineReportLayout& layout,
                    LineReportView& view) {
  canvas.setFont(FontKind::kFixed);
  canvas.setTransparentText(true);
  canvas.setPen(Pen{kBlack, layout.penWidth, PenStyle::kSolid});
  canvas.setBrush(Brush{kWhite, false});
  canvas.rectangle(Rect{0, 0, client.width, client.height});

  const TextMetrics metrics = canvas.textMetrics();
  // At least one pixel each, so rows always move down and the centring arithmetic never works with
  // a zero character width.
  const int h = std::max(1, metrics.height + metrics.externalLeading);
  const int w = std::max(1, metrics.averageCharWidth);
  view.lineHeight = h;
  view.charWidth = w;
  view.clientHeight = client.height;
  view.columns = layout.columns;
  // Centred while the window holds the column, else scrolled sideways.
  view.left = view.sideways.boxLeft(client.width, layout.columns * w,
                                    (client.width - layout.columns * w + w) / 2,
                                    std::max(2, layout.penWidth), w);
  view.right = view.left + layout.columns * w;

  // Row 0 sits one line height down, leaving a line's height of margin above the box; with h = 16,
  // row 2 lands at y = 48.
  const auto rowY = [h](int row) { return h + row * h; };
  const int bottomLimit = client.height - h;
  // A rule stands just inside the top of its row, its whole width clear of the descenders of
  // the line above it.
  const int ruleDrop = layout.penWidth / 2 + 1;
  const auto ruleY = [&](int row) { return rowY(row) + ruleDrop; };
  const auto rule = [&](int row) { canvas.line(view.left, ruleY(row), view.right, ruleY(row)); };

  int row = 0;
  rule(row++);
  const AnalysisLines empty;
  const AnalysisLines& lines = view.lines != nullptr ? *view.lines : empty;
  const int last = static_cast<int>(lines.size()) - 1;
  int shown = 0;
  for (int i = std::max(0, view.scrollPosition); i <= last; ++i) {
    // Stops 50 pixels above the last full row; with a client height of 300 and h = 16, no line
    // starts at y 234 or below.
    if (rowY(row) >= bottomLimit - 50) break;
    canvas.textOut(view.left + (layout.textAtEdge ? 1 : w), rowY(row++),
                   firstCharacters(lines[static_cast<std::size_t>(i)].text, layout.columns));
    ++shown;
    // A rule separates lines whose group differs, such as a heading of group 0 from the data lines
    // of group 1 that follow it.
    if (i < last && lines[static_cast<std::size_t>(i)].group !=
                        lines[static_cast<std::size_t>(i + 1)].group)
      rule(row++);
  }
  if (layout.emptyRowBeforeClose) ++row;
  rule(row);
  // The sides run from the top rule down to the closing rule, so a short report gets a short box.
  canvas.line(view.left, ruleY(0), view.left, ruleY(row));
  canvas.line(view.right, ruleY(0), view.right, ruleY(row));
  // The thin pen is left selected for whatever draws on the canvas next.
  canvas.setPen(kThinPen);
  return shown;
}

// A page step is five lines whatever the window's height; the result is clamped to 0 .. lastLine,
// so position 3 with kPageUp gives 0, and an empty report (lastLine −1) always gives 0.
int scrolledLinePosition(int position, ScrollAction action, int thumb, int lastLine) {
  switch (action) {
    case ScrollAction::kLineUp: position -= 1; break;
    case ScrollAction::kLineDown: position += 1; break;
    case ScrollAction::kPageUp: position -= 5; break;
    case ScrollAction::kPageDown: position += 5; break;
    case ScrollAction::kThumbPosition: position = thumb; break;
    default: break;
  }
  return std::clamp(position, 0, std::max(0, lastLine));
}

void LineReportWindow::onCreate(Window& window) {
  view_.scrollPosition = 0;
  // The bar's range is the fixed scrollRange, not the number of lines, so thumb positions past
  // lastLine are clamped by scrolledLinePosition.
  window.setScrollRange(ScrollBar::kVertical, 0, scrollRange);
  window.setScrollPosition(ScrollBar::kVertical, 0);
}

void LineReportWindow::onPaint(Window& window, Canvas& canvas) {
  client_ = window.clientSize();
  paintLineReport(canvas, client_, layout_, view_);
  view_.sideways.show(window);
  // Until the first paint there is no measuring canvas, and onSize and shownFrom fall back without
  // it.
  measure_ = std::make_unique<LostPage>(canvas);  // the fixed font's measures
  window.setScrollPosition(ScrollBar::kVertical, view_.scrollPosition);
}

void LineReportWindow::onSize(Window& window, Size client) {
  // A window made larger after scrolling down shows the lines down to its foot, not a short
  // tail under an empty screen.
  client_ = client;
  if (!measure_) return;
  // Pulls the top line back to the highest start at which the rest of the report still fills the
  // window, as measured by shownFrom.
  view_.scrollPosition =
      std::min(view_.scrollPosition,
               lastScreenTop(view_.lastLine(), [this](int from) { return shownFrom(from); }));
  window.setScrollPosition(ScrollBar::kVertical, view_.scrollPosition);
}

// Returns how many lines would show from line `from`, by painting a copy of the view on the
// measuring canvas so the real view keeps its position and measures; before the first paint it
// answers 1.
int LineReportWindow::shownFrom(int from) {
  if (!measure_) return 1;
  LineReportView view = view_;
  view.scrollPosition = from;
  return paintLineReport(*measure_, client_, layout_, view);
}

void LineReportWindow::onScroll(Window& window, ScrollBar bar, ScrollAction action,
                                int position) {
  // The horizontal bar only shifts the box sideways; the vertical position is left alone.
  if (bar == ScrollBar::kHorizontal) {
    view_.sideways.scroll(action, position);
    window.invalidate();
    return;
  }
  view_.scrollPosition =
      scrolledLinePosition(view_.scrollPosition, action, position, view_.lastLine());
  window.invalidate();
}

bool LineReportWindow::onKeyDown(Window& window, Key key, KeyModifiers) {
  if (key == Key::kEscape) {
    window.endModal(0);  // as "&Salir"
    return true;
  }
  const auto next = keyScrollPosition(key, view_.scrollPosition, view_.lastLine(),
                                      [this](int from) { return shownFrom(from); });
  // No position means the key is not a scrolling key, and returning false leaves it to other
  // handling.
  if (!next) return false;
  view_.scrollPosition = *next;
  window.invalidate();
  return true;
}

void LineReportWindow::onCommand(Window& window, int id) {
  if (id == kCommandPrint) {
    if (print_) print_(window);
  } else if (id == kCommandExit || id == kIdCancel) {
    // Exit and cancel both close the window as Escape does; every other command goes to the
    // optional command_ handler.
    window.endModal(0);
  } else if (command_) {
    command_(window, id);
  }
}

WindowSpec analysisWindowSpec(int templateId, const char* className, const char* menuName,
                              bool verticalScrollBar) {
  WindowSpec spec;
  spec.className = className;
  spec.menuName = menuName;
  spec.verticalScrollBar = verticalScrollBar;
  // A text window (the one with a vertical bar) also scrolls sideways when narrowed.
  spec.horizontalScrollBar = verticalScrollBar;
  spec.horizontalBarAsNeeded = true;
  if (verticalScrollBar) spec.minimumClient = kTextWindowMinimumClient;
  // Used when the template is not among the resources; the place is twice these, 820 by 510.
  int width = 410;
  int height = 255;
  if (const DialogTemplate* layout = platform().resources().findDialog(templateId)) {
    spec.caption = layout->caption;
    width = layout->width;
    height = layout->height;
  }
  spec.place = Rect{0, 0, width * 2, height * 2};
  return spec;
}

// Prints the lines in a framed box under the centred title, closing the box and continuing on a
// numbered page whenever the next line would not fit; returns 1 only when more than one page was
// begun and ending the continuation printing fails, else 0.
int printLineReportPage(Canvas& first, const std::string& title, const AnalysisLines& lines,
                        const PrintedReportLayout& layout, WindowHandle owner) {
  Canvas* page = &first;
  std::unique_ptr<LostPage> lost;
  PrintBox box;
  int boxChars = 1;
  int row = 0;
  int pages = 0;
  const auto rule = [&](int r) { page->line(box.left, box.rowY(r), box.right, box.rowY(r)); };
  const auto fitted = [&](const std::string& text) {
    // Text is cut to the box's character count only when it is wider than the box plus one
    // character.
    return characterCount(text) * box.charWidth > box.right - box.left + box.charWidth
               ? firstCharacters(text, boxChars)
               : text;
  };
  // A page's box: a rule, the title centred, (an empty row), a rule.
  const auto openBox = [&] {
    page->setFont(FontKind::kFixed);
    page->setTransparentText(true);
    page->setPen(Pen{kBlack, 2, PenStyle::kSolid});
    box = printBoxFor(*page, layout.columns);
    boxChars = std::max(1, (box.right - box.left) / box.charWidth);
    row = 0;
    rule(row++);
    const std::string heading = firstCharacters(title, boxChars);
    page->textOut(box.left + ((box.right - box.left) - characterCount(heading) * box.charWidth) / 2,
                  box.rowY(row++), heading);
    if (layout.emptyRowAfterTitle) ++row;
    rule(row++);
    ++pages;
  };
  const auto closeBox = [&] {
    if (layout.emptyRowBeforeClose) ++row;
    rule(row);
    page->line(box.left, box.rowY(0), box.left, box.rowY(row));
    page->line(box.right, box.rowY(0), box.right, box.rowY(row));
  };
  openBox();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The line, (the empty row) and the closing rule must stay on the page; else the box
    // closes and goes on on a numbered continuation page.
    if (row + (layout.emptyRowBeforeClose ? 2 : 1) >= box.rowsPerPage && row > 4) {
      closeBox();
      // The first page gets its number only once a second page turns out to be needed.
      if (pages == 1) printPageNumber(*page, box, 1);
      Canvas* next = startNewPrintPage(owner, pages == 1 ? 1 : 0);
      if (next == nullptr) {
        // That page is lost after its message; the next page change tries again.
        lost = std::make_unique<LostPage>(*page);
        next = lost.get();
      }
      page = next;
      openBox();
      // openBox has already counted the new page, so its number is the running page count.
      printPageNumber(*page, box, pages);
    }
    page->textOut(box.left + box.charWidth, box.rowY(row++), fitted(lines[i].text));
    if (i + 1 < lines.size() && lines[i].group != lines[i + 1].group) rule(row++);
  }
  closeBox();
  if (pages > 1 && !endContinuationPrinting()) return 1;
  return 0;
}

}  // namespace tarsil
