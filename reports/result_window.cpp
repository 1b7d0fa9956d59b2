// The result window: a framed box of report lines with rules between groups, scrolling,
// and printing through its own dispatcher.
#include "reports/result_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "reports/post_estimation_tables.h"
#include "reports/print_service.h"
#include "reports/regression_report.h"
#include "reports/report_text.h"
#include "reports/text_view_keys.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr Pen kFramePen{kBlack, 3, PenStyle::kSolid};
constexpr Pen kColumnPen{kBlack, 1, PenStyle::kSolid};
// Column rules of the coefficient and variance tables, in characters from the box's left.
constexpr int kCoefficientColumns[] = {15, 32, 47, 59};
constexpr int kVarianceColumns[] = {15, 27, 39, 51, 60};
constexpr std::string_view kFittedHeading =
    " Período    Valores observados    Valores estimados    Residuos";
constexpr std::string_view kFittedHeadingLabels =
    " Período  Etiquetas     Valores observ.   Valores estim.  Residuos";

// Where column `column` of the text stands from the box's left, measured with the font so
// that the rules fall between the same characters whatever the font's average width says.
int columnOffset(Canvas& canvas, int column) {
  return canvas.textWidth(std::string(static_cast<std::size_t>(column), ' '));
}

// The reports that carry a coefficient table.
bool hasCoefficientTable(const ReportContext& c) {
  return c.code == 8 || c.code == 13 || ((c.code == 11 || c.code == 12) && c.showAuxiliary != 0);
}

int lastShownLine(const ReportContext& c) {
  return std::clamp(c.lastLine, 0, kReportLineCount - 1);
}

const std::string& lineText(const ReportLines& lines, int index) {
  static const std::string empty;
  return index >= 0 && index < static_cast<int>(lines.size())
             ? lines[static_cast<std::size_t>(index)].text
             : empty;
}

// Tracks the rules under the first and last rows of each coefficient table, so that the
// column rules can join them.
struct TableRules {
  int top[2] = {-1, -1};
  void ruleDrawn(const ReportContext& c, int line, int y, Canvas& canvas, int left) {
    const int starts[2] = {c.tableStart, c.secondTableStart};
    const int ends[2] = {c.tableEnd, c.secondTableEnd};
    for (int t = 0; t < 2; ++t) {
      if (starts[t] >= 0 && line == starts[t]) top[t] = y;
      if (ends[t] >= 0 && line == ends[t] && top[t] >= 0) {
        columnRules(canvas, left, top[t], y);
        top[t] = -1;
      }
    }
  }
  static void columnRules(Canvas& canvas, int left, int top, int bottom) {
    canvas.setPen(kColumnPen);
    for (int column : kCoefficientColumns) {
      const int x = left + columnOffset(canvas, column);
      canvas.line(x, top, x, bottom);
    }
    canvas.setPen(kFramePen);
  }
};

class ResultWindowProcedure final : public WindowProcedure {
 public:
  ResultWindowProcedure(ReportContext& context, const ReportLines& lines)
      : c_(context), lines_(lines) {}

  void onCreate(Window& window) override {
    c_.scrollPosition = 0;
    window.setScrollRange(ScrollBar::kVertical, 0, kReportLineCount);
    window.setScrollPosition(ScrollBar::kVertical, 0);
  }

  void onPaint(Window& window, Canvas& canvas) override;

  // A window made larger after scrolling down shows the text down to its foot, not a short
  // tail under an empty screen.
  void onSize(Window& window, Size client) override {
    clientHeight_ = client.height;
    if (!measure_) return;
    const auto shown = [this](int from) { return shownFrom(from); };
    c_.scrollPosition = std::min(c_.scrollPosition, lastScreenTop(c_.lastLine, shown));
    window.setScrollPosition(ScrollBar::kVertical, c_.scrollPosition);
  }

  void onScroll(Window& window, ScrollBar bar, ScrollAction action, int position) override {
    if (bar == ScrollBar::kHorizontal) {
      sideways_.scroll(action, position);
      window.invalidate();
      return;
    }
    int next = c_.scrollPosition;
    switch (action) {
      case ScrollAction::kLineUp: next -= 1; break;
      case ScrollAction::kLineDown: next += 1; break;
      case ScrollAction::kPageUp: next -= 5; break;
      case ScrollAction::kPageDown: next += 5; break;
      case ScrollAction::kThumbPosition: next = position; break;
      default: break;
    }
    c_.scrollPosition = std::clamp(next, 0, std::max(0, c_.lastLine));
    window.invalidate();
  }

  bool onKeyDown(Window& window, Key key, KeyModifiers) override {
    if (key == Key::kEscape) {
      window.endModal(0);  // Esc closes the window as "&Salir" does
      return true;
    }
    const auto next = keyScrollPosition(key, c_.scrollPosition, c_.lastLine,
                                        [this](int from) { return shownFrom(from); });
    if (!next) return false;
    c_.scrollPosition = *next;
    window.invalidate();
    return true;
  }

  void onCommand(Window& window, int id) override {
    if (id == kCommandPrint) {
      // The printout is the box at its full width, however narrow the window is.
      c_.printColumns = kScreenColumns;
      printResultWindow(window.handle(), c_.contentKind);
    } else if (id == kCommandExit) {
      window.endModal(0);
    }
  }

  bool onClose(Window&) override { return true; }

 private:
  // Each paints from the line at scrollPosition and returns how many lines it showed.
  int paintReport(Canvas& canvas, int& row);
  int paintTable(Canvas& canvas, int& row);
  // How many lines the window shows when it starts at line `from`: its paint, done on a
  // page that draws nowhere with the measures of the last paint.
  int shownFrom(int from) {
    if (!measure_) return 1;
    const int kept = c_.scrollPosition;
    c_.scrollPosition = from;
    int row = 0;
    const int shown =
        c_.contentKind == 0 ? paintReport(*measure_, row) : paintTable(*measure_, row);
    c_.scrollPosition = kept;
    return shown;
  }
  int rowY(int row) const { return lineHeight_ + row * lineHeight_; }
  bool rowFree(int row) const { return rowY(row) < clientHeight_ - lineHeight_ - 50; }
  void rule(Canvas& canvas, int row) const { canvas.line(left_, rowY(row), right_, rowY(row)); }
  void text(Canvas& canvas, int row, std::string_view line) const {
    canvas.textOut(left_ + charWidth_, rowY(row), firstCharactersOf(line, kScreenColumns));
  }

  ReportContext& c_;
  const ReportLines& lines_;  // read only: the window writes no line
  int left_ = 0;
  int right_ = kScreenColumns;
  int charWidth_ = 1;
  int lineHeight_ = 1;
  int clientHeight_ = 0;
  SidewaysScroll sideways_;
  std::unique_ptr<LostPage> measure_;
};

void ResultWindowProcedure::onPaint(Window& window, Canvas& canvas) {
  const Size client = window.clientSize();
  canvas.setFont(FontKind::kFixed);
  canvas.setPen(kFramePen);
  canvas.setTransparentText(true);
  canvas.setBrush(Brush{kWhite, false});
  canvas.rectangle(Rect{0, 0, client.width, client.height});

  const TextMetrics metrics = canvas.textMetrics();
  lineHeight_ = std::max(1, metrics.height + metrics.externalLeading);
  charWidth_ = std::max(1, metrics.averageCharWidth);
  clientHeight_ = client.height;
  // The box is centred while the window holds it (one character spare), else it scrolls
  // sideways.
  left_ = sideways_.boxLeft(client.width, (kScreenColumns + 1) * charWidth_,
                            (client.width - 69 * charWidth_) / 2, 2, charWidth_);
  right_ = left_ + kScreenColumns * charWidth_;
  sideways_.show(window);
  window.setCaption(resultWindowCaption(c_));

  measure_ = std::make_unique<LostPage>(canvas);
  int row = 0;
  if (c_.contentKind == 0) paintReport(canvas, row);
  else paintTable(canvas, row);
  window.setScrollPosition(ScrollBar::kVertical, c_.scrollPosition);
}

int ResultWindowProcedure::paintReport(Canvas& canvas, int& row) {
  if (c_.code == 11 && c_.showAuxiliary != 0) c_.lastLine = c_.firstBlockEnd;
  rule(canvas, row++);
  TableRules tables;
  const bool withTable = hasCoefficientTable(c_);
  int shown = 0;
  for (const ReportRow& item : reportRows(c_, lines_, c_.scrollPosition)) {
    if (!rowFree(row)) break;
    if (item.rule) {
      rule(canvas, row);
      if (withTable) tables.ruleDrawn(c_, item.line, rowY(row), canvas, left_);
    } else {
      text(canvas, row, lineText(lines_, item.line));
      ++shown;
    }
    ++row;
  }
  ++row;  // one row is skipped
  rule(canvas, row);
  canvas.line(left_, rowY(0), left_, rowY(row));
  canvas.line(right_, rowY(0), right_, rowY(row));
  return shown;
}

int ResultWindowProcedure::paintTable(Canvas& canvas, int& row) {
  rule(canvas, row++);
  if (c_.contentKind == 2) {
    text(canvas, row++, c_.labelsShown != 0 ? kFittedHeadingLabels : kFittedHeading);
    rule(canvas, row++);
    text(canvas, row++, c_.contentTitle);
    rule(canvas, row++);
    ++row;
  } else {
    canvas.textOut(left_ + charWidth_, rowY(row++), c_.contentTitle);  // shown whole
    rule(canvas, row++);
  }
  const int tableTop = rowY(row - 1);
  int tableBottom = -1;
  const int last = lastShownLine(c_);
  int shown = 0;
  for (int i = c_.scrollPosition; i <= last && rowFree(row); ++i) {
    text(canvas, row++, lineText(lines_, i));
    ++shown;
    if (c_.contentKind == 3 && i == c_.tableEnd) tableBottom = rowY(row);
    if (c_.contentKind == 3 && i < last && rowFree(row) &&
        lines_[static_cast<std::size_t>(i)].group != lines_[static_cast<std::size_t>(i + 1)].group)
      rule(canvas, row++);
  }
  if (c_.contentKind != 3) ++row;
  rule(canvas, row);
  canvas.line(left_, rowY(0), left_, rowY(row));
  canvas.line(right_, rowY(0), right_, rowY(row));
  if (c_.contentKind == 3 && tableBottom >= 0) {
    canvas.setPen(kColumnPen);
    for (int column : kVarianceColumns) {
      const int x = left_ + columnOffset(canvas, column);
      canvas.line(x, tableTop, x, tableBottom);
    }
    canvas.setPen(kFramePen);
  }
  return shown;
}

// The printed report, page after page: each page repeats the title block, closes its box,
// and the next page is a continuation document.
class ReportPrintout {
 public:
  ReportPrintout(ReportContext& context, const ReportLines& lines, Canvas& page, WindowHandle owner)
      : c_(context), lines_(lines), page_(&page), owner_(owner) {}

  int print() {
    box_ = printBoxFor(*page_, c_.printColumns);
    pageHeader();
    const bool withTable = hasCoefficientTable(c_);
    for (const ReportRow& item : reportRows(c_, lines_, 0)) {
      if (row_ > box_.rowsPerPage - 3) changePage();
      const int y = box_.rowY(row_);
      if (item.rule) {
        page_->line(box_.left, y, box_.right, y);
        if (withTable) tableRule(item.line, y);
      } else {
        lineOut(lineText(lines_, item.line));
      }
      ++row_;
    }
    closeBox();
    if (pages_ > 1 && !endContinuationPrinting()) return 1;
    return 0;
  }

 private:
  void centred(int row, const std::string& text) {
    const int boxChars = (box_.right - box_.left) / box_.charWidth;
    const int width = std::min(characterCount(text), boxChars);
    page_->textOut(box_.left + ((box_.right - box_.left) - width * box_.charWidth) / 2,
                   box_.rowY(row), text);
  }
  void lineOut(const std::string& text) {
    const bool whole = characterCount(text) <= c_.printColumns + 1;
    page_->textOut(box_.left + box_.charWidth, box_.rowY(row_),
                   whole ? text : firstCharacters(text, c_.printColumns));
  }
  void pageHeader() {
    page_->setPen(kFramePen);
    page_->setTransparentText(true);
    page_->line(box_.left, box_.rowY(0), box_.right, box_.rowY(0));
    centred(1, printedReportTitle(c_));
    const std::string subtitle = printedReportSubtitle(c_);
    row_ = 3;
    if (!subtitle.empty()) {
      centred(3, subtitle);
      row_ = 5;
    }
    page_->line(box_.left, box_.rowY(row_), box_.right, box_.rowY(row_));
    ++row_;
    for (int t = 0; t < 2; ++t)
      if (tableTop_[t] >= 0) tableTop_[t] = box_.rowY(row_);
  }
  void tableRule(int line, int y) {
    const int starts[2] = {c_.tableStart, c_.secondTableStart};
    const int ends[2] = {c_.tableEnd, c_.secondTableEnd};
    for (int t = 0; t < 2; ++t) {
      if (starts[t] >= 0 && line == starts[t]) tableTop_[t] = y;
      if (ends[t] >= 0 && line == ends[t] && tableTop_[t] >= 0) {
        columnRules(tableTop_[t], y);
        tableTop_[t] = -1;
      }
    }
  }
  void columnRules(int top, int bottom) {
    page_->setPen(kColumnPen);
    for (int column : kCoefficientColumns) {
      const int x = box_.left + columnOffset(*page_, column);
      page_->line(x, top, x, bottom);
    }
    page_->setPen(kFramePen);
  }
  void closeBox() {
    // A table running on to the next page gets its column rules down to its last row here.
    for (int t = 0; t < 2; ++t)
      if (tableTop_[t] >= 0) columnRules(tableTop_[t], box_.rowY(row_));
    ++row_;
    const int bottom = box_.rowY(row_);
    page_->line(box_.left, bottom, box_.right, bottom);
    page_->line(box_.left, box_.rowY(0), box_.left, bottom);
    page_->line(box_.right, box_.rowY(0), box_.right, bottom);
  }
  // Closes this page and goes on on a continuation. A continuation that cannot be started
  // (its message shown) loses its page: the lines go nowhere until the next page change,
  // which tries again.
  void changePage() {
    closeBox();
    // The printout runs on: its pages are numbered, the first one too.
    if (pages_ == 1) printPageNumber(*page_, box_, 1);
    Canvas* next = startNewPrintPage(owner_, pages_ == 1 ? 1 : 0);
    ++pages_;
    if (next == nullptr) {
      lost_ = std::make_unique<LostPage>(*page_);
      next = lost_.get();
    }
    page_ = next;
    page_->setFont(FontKind::kFixed);
    box_ = printBoxFor(*page_, c_.printColumns);
    pageHeader();
    printPageNumber(*page_, box_, pages_);
  }

  ReportContext& c_;
  const ReportLines& lines_;
  Canvas* page_;
  WindowHandle owner_;
  PrintBox box_;
  int row_ = 0;
  int pages_ = 1;
  std::unique_ptr<LostPage> lost_;
  int tableTop_[2] = {-1, -1};
};

}  // namespace

std::vector<ReportRow> reportRows(const ReportContext& c, const ReportLines& lines, int from) {
  std::vector<ReportRow> rows;
  const int last = lastShownLine(c);
  const bool withTable = hasCoefficientTable(c);
  for (int i = std::max(0, from); i <= last && i < static_cast<int>(lines.size()); ++i) {
    rows.push_back(ReportRow{false, i});
    if (i < last && i + 1 < static_cast<int>(lines.size()) &&
        lines[static_cast<std::size_t>(i)].group != lines[static_cast<std::size_t>(i + 1)].group &&
        (!withTable || i < last - 3))
      rows.push_back(ReportRow{true, i});
  }
  return rows;
}

std::string resultWindowCaption(const ReportContext& c) {
  switch (c.contentKind) {
    case 1: return "Matriz de covarianza";
    case 2: return "Valores observados";
    case 3: return "Análisis de la varianza";
    default: break;
  }
  if (const auto caption = regressionOwnerCaption(c.code, c.covarianceKind, c.covarianceLags))
    return *caption;
  switch (c.code) {
    case 8: return "Mínimos cuadrados ordinarios";
    case 9: return "Contrastes de significatividad: Modelo restringido";
    case 104: return "Contrastes de heteroscedasticidad: Rangos";
    case 11: return "Contrastes de heteroscedasticidad: Goldfeld y Quandt";
    case 12: return "Contrastes de heteroscedasticidad: White";
    case 101: return "Contrastes de autocorrelación: Wallis";
    case 105: return "Contrastes de autocorrelación: h de Durbin";
    default: return "Método: Mínimos Cuadrados";
  }
}

std::string printedReportTitle(const ReportContext& c) {
  switch (c.code) {
    case 8: return "Método: Mínimos cuadrados ordinarios";
    case 13: return "Método: Mínimos cuadrados ponderados";
    case 9: return "Contrastes de significatividad: Modelo restringido";
    case 104: return "Contrastes de heteroscedasticidad: Rangos";
    case 12: return "Contrastes de heteroscedasticidad: White";
    case 105: return "Contrastes de autocorrelación: h de Durbin";
    case 101: return "Contrastes de autocorrelación: Wallis";
    default: return "Contrastes de heteroscedasticidad: Goldfeld y Quandt";
  }
}

std::string printedReportSubtitle(const ReportContext& c) {
  if (c.code != 8) return {};
  if (c.covarianceKind == kCovarianceWhite)
    return "Matriz de covarianzas consistente bajo heterocedasticidad";
  if (c.covarianceKind == kCovarianceAutocorrelation)
    return "Matriz de covarianzas consistente bajo autocorrelacion(" +
           std::to_string(c.covarianceLags) + " r.)";
  return {};
}

int printRegressionReport(Canvas& page, WindowHandle owner) {
  return ReportPrintout(reportContext(), reportLines(), page, owner).print();
}

int printResultWindow(WindowHandle owner, PrintKind kind) {
  PagePainter painter = nullptr;
  switch (kind) {
    case 0: painter = printRegressionReport; break;
    case 1: painter = printCovarianceMatrix; break;
    case 2: painter = printFittedValues; break;
    case 3: painter = printAnovaTable; break;
    case 4: case 6: painter = nullptr; break;          // none in this dispatcher
    default: painter = servicePainter(kind); break;
  }
  return runPrintJob(owner, painter);
}

int runResultWindow(WindowHandle owner) {
  ReportContext& context = reportContext();
  WindowSpec spec;
  spec.className = "listo";
  spec.caption = "Método: Mínimos Cuadrados";
  spec.menuName = "MENU13";
  spec.verticalScrollBar = true;
  spec.horizontalScrollBar = true;
  spec.horizontalBarAsNeeded = true;
  spec.minimumClient = kTextWindowMinimumClient;
  // The template's size in dialog units: 2 pixels a unit for the 8 x 16 fixed font.
  int width = 420;
  int height = 220;
  if (const DialogTemplate* layout = platform().resources().findDialog(kResultWindowTemplate)) {
    spec.caption = layout->caption;
    width = layout->width;
    height = layout->height;
  }
  spec.place = Rect{0, 0, width * 2, height * 2};
  ResultWindowProcedure procedure(context, reportLines());
  return runModalWindow(owner, spec, procedure);
}

}  // namespace tarsil
