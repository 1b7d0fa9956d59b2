// The small report windows of the analysis commands (normality, descriptive statistics, the
// autocorrelation table): a column of fixed-pitch lines centred in a modal window between
// rules, with a rule where the group of two lines differs, a vertical scroll bar, and a
// menu whose print command hands the column width to the command's page painter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window.h"
#include "reports/print_service.h"
#include "reports/text_view_keys.h"

namespace tarsil {

struct AnalysisLine {
  uint32_t group = 0;
  std::string text;
};
using AnalysisLines = std::vector<AnalysisLine>;

struct LineReportLayout {
  int columns = 70;                  // characters of the text column
  bool emptyRowBeforeClose = false;  // one empty row between the last line and the rule
  int penWidth = 3;
  bool textAtEdge = false;  // lines start one pixel inside the column, not one character
};

// What the window shows and keeps: its lines, the first line shown, and the geometry of its
// last paint (read by the print command).
struct LineReportView {
  const AnalysisLines* lines = nullptr;
  int scrollPosition = 0;
  int left = 0;
  int right = 0;
  int charWidth = 1;
  int lineHeight = 1;
  int clientHeight = 0;
  int columns = 70;          // characters of the column at its full width
  SidewaysScroll sideways;   // a window narrower than the column scrolls it sideways
  int lastLine() const { return lines == nullptr || lines->empty() ? 0 : int(lines->size()) - 1; }
  // The column's full width, which the print command records whatever the window's width.
  int printColumns() const { return std::max(1, columns); }
};

// Paints the column from view.scrollPosition on and records the geometry in the view;
// returns how many lines it showed.
int paintLineReport(Canvas& canvas, Size client, const LineReportLayout& layout,
                    LineReportView& view);
// The scroll rule of these windows: 1 line, 5 lines, or the released thumb, within the lines.
int scrolledLinePosition(int position, ScrollAction action, int thumb, int lastLine);

// The window procedure: paint, scroll (the scroll bar, and the keys as a text view does),
// Esc and "&Salir" close, "&Imprimir" calls `print`
// (after the view has recorded the column) and further commands go to `command`.
class LineReportWindow : public WindowProcedure {
 public:
  LineReportWindow(LineReportLayout layout, LineReportView& view, std::function<void(Window&)> print,
                   std::function<void(Window&, int)> command = {})
      : layout_(layout), view_(view), print_(std::move(print)), command_(std::move(command)) {}

  void onCreate(Window& window) override;
  void onPaint(Window& window, Canvas& canvas) override;
  void onSize(Window& window, Size client) override;
  void onScroll(Window& window, ScrollBar bar, ScrollAction action, int position) override;
  bool onKeyDown(Window& window, Key key, KeyModifiers modifiers) override;
  void onCommand(Window& window, int id) override;

  int scrollRange = 100;  // the scroll bar's range (the lines may be fewer)

 private:
  // How many lines the window shows from line `from`, measured as the last paint drew.
  int shownFrom(int from);

  LineReportLayout layout_;
  LineReportView& view_;
  std::unique_ptr<LostPage> measure_;
  Size client_;
  std::function<void(Window&)> print_;
  std::function<void(Window&, int)> command_;
};

// A window spec for the modal window of template `templateId` (its caption and size; 2 pixels
// a dialog unit), with the menu and a vertical scroll bar.
WindowSpec analysisWindowSpec(int templateId, const char* className, const char* menuName,
                              bool verticalScrollBar = true);

// The printout of such a report: a rule, the title centred, (an empty row), a rule, the
// lines with their group rules, (an empty row), the closing rule and the two sides. Lines
// that do not fit the page go on over numbered continuation pages, each with its box and
// title. Returns 0, or 1 when the last continuation could not be ended.
struct PrintedReportLayout {
  int columns = 70;
  bool emptyRowAfterTitle = false;
  bool emptyRowBeforeClose = true;
};
int printLineReportPage(Canvas& page, const std::string& title, const AnalysisLines& lines,
                        const PrintedReportLayout& layout, WindowHandle owner);

}  // namespace tarsil
