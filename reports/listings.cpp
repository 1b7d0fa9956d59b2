// Listings of series and matrices: framed, numbered pages of 64-character lines.
#include "reports/listings.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/platform.h"
#include "reports/number_formats.h"
#include "reports/print_service.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr int kWorkList = 3001;
constexpr int kChosenList = 3005;
constexpr int kAdd = 5010;
constexpr int kRemove = 5011;
constexpr int kChosenLabel = 184;
constexpr int kWorkLabel = 185;
constexpr int kDecimalsCommand = 2007;
constexpr int kFrameColumns = 65;
constexpr int kLineColumns = 64;

void notice(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, report_text::kNotice);
}

// The page layout and line accounting shared by both listings.
class ListingPrinter {
 public:
  ListingPrinter(Canvas& first, WindowHandle owner, std::string titleFormat, std::string name)
      : page_(&first), owner_(owner), titleFormat_(std::move(titleFormat)),
        name_(std::move(name)) {
    measure();
  }

  // The header of the block or matrix in progress, drawn again on every page it runs onto.
  void setHeader(std::string header, bool cut) {
    header_ = std::move(header);
    headerCut_ = cut;
    headerDrawn_ = false;
  }

  void dataLine(const std::string& text) {
    if (count_ > linesPerPage_) startPage();
    if (!headerDrawn_) drawHeader();
    draw(position_++, text, true);
    dataOnPage_ = true;
    ++count_;
  }

  // Closes the last page; 0, or 1 when its continuation could not be ended.
  int finish() {
    if (pageNumber_ == 0) return 0;
    closeFrame();
    if (pageNumber_ > 1 && !endContinuationPrinting()) {
      notice(owner_, "Ha habido un error en la impresión");
      return 1;
    }
    return 0;
  }

 private:
  void measure() {
    page_->setFont(FontKind::kFixed);
    page_->setTransparentText(true);
    page_->setPen(Pen{kBlack, 1, PenStyle::kSolid});
    const TextMetrics metrics = page_->textMetrics();
    lineHeight_ = std::max(1, metrics.height);
    charWidth_ = std::max(1, metrics.averageCharWidth);
    const Size size = page_->size();
    left_ = (size.width - kFrameColumns * charWidth_) / 2;
    right_ = std::min(left_ + kFrameColumns * charWidth_, size.width);
    linesPerPage_ = size.height / lineHeight_;
  }
  int lineY(int line) const { return lineHeight_ + line * lineHeight_; }
  void rule(int line) { page_->line(left_, lineY(line), right_, lineY(line)); }
  // A text padded or cut to 64 characters, centred in the frame. It is centred by the width
  // the font gives it: a printer font's characters may be narrower than its average width
  // says, and centring by that average would push the line against the frame's left side.
  void draw(int line, const std::string& text, bool cut) {
    const std::string padded = padRight(firstCharacters(text, kLineColumns), kLineColumns);
    const int frame = right_ - left_;
    const int length = characterCount(padded);
    const int w = length * charWidth_ <= frame ? length : frame / charWidth_;
    const std::string shown = cut ? firstCharacters(padded, w) : padded;
    const int width = std::min(page_->textWidth(firstCharacters(padded, w)), frame);
    page_->textOut(left_ + (frame - width) / 2, lineY(line), shown);
  }
  void drawHeader() {
    // A header under data lines of the same page stands one empty line below them, as the
    // frame's closing rule does, so that the last line is not drawn on the header's rule.
    if (dataOnPage_) ++position_;
    dataOnPage_ = false;
    rule(position_);
    draw(position_ + 1, header_, headerCut_);
    rule(position_ + 3);
    position_ += 4;
    count_ += 6;
    headerDrawn_ = true;
  }
  void closeFrame() {
    ++position_;
    rule(position_);
    page_->line(left_, lineHeight_, left_, lineY(position_));
    page_->line(right_, lineHeight_, right_, lineY(position_));
  }
  void startPage() {
    if (pageNumber_ > 0) {
      closeFrame();
      Canvas* next = startNewPrintPage(owner_, pageNumber_ == 1 ? 1 : 0);
      if (next != nullptr) {
        page_ = next;
      } else {
        discarded_ = std::make_unique<LostPage>(*page_);
        page_ = discarded_.get();
      }
      measure();
    }
    position_ = 0;
    ++pageNumber_;
    char title[160];
    std::snprintf(title, sizeof title, titleFormat_.c_str(), name_.c_str(), pageNumber_);
    rule(0);
    draw(1, title, false);
    position_ = 3;
    count_ = 10;
    headerDrawn_ = false;
    dataOnPage_ = false;
  }

  Canvas* page_;
  WindowHandle owner_;
  std::string titleFormat_;
  std::string name_;
  std::unique_ptr<LostPage> discarded_;
  std::string header_;
  bool headerCut_ = false;
  bool headerDrawn_ = false;
  bool dataOnPage_ = false;  // data lines drawn on this page since its last header
  int lineHeight_ = 1;
  int charWidth_ = 1;
  int left_ = 0;
  int right_ = 0;
  int linesPerPage_ = 1;
  int count_ = 1000;  // the first line always starts page 1
  int position_ = 0;
  int pageNumber_ = 0;
};

constexpr int kValueColumns = 15;

// A value as the listing writes it: "%15.Nf" by the decimals setting while that takes at most
// `room` characters; a wider value, or a nonzero one that would read as zero, in the exponent
// form that fits 15 characters, so that it is printed whole on its line.
std::string listingValue(double value, int decimals, int room = kValueColumns) {
  std::string text;
  if (!formatNumber15(decimals, value, text)) formatNumber15(2, value, text);
  // A number's text is ASCII: its length in bytes is its length in characters.
  if (static_cast<int>(text.size()) <= room && !hidesNonzero(value, text)) return text;
  return fitTableNumber(decimals, value, kValueColumns);
}

// The characters of a number's text without the blanks before it.
int inkWidth(const std::string& number) {
  const auto first = number.find_first_not_of(' ');
  return first == std::string::npos ? 0 : static_cast<int>(number.size() - first);
}

void moveSelected(DialogControls& d, int from, int to) {
  const int index = d.selectedIndex(from);
  if (index < 0 || d.addItem(to, d.itemText(from, index)) < 0) {
    notice(d.handle(), "Error al crear la lista");
    return;
  }
  d.removeItem(from, index);
  d.selectItem(from, d.itemCount(from) > 1 ? 1 : -1);
  d.selectItem(to, d.itemCount(to) > 1 ? 1 : -1);
}

class ListingDialog final : public DialogProcedure {
 public:
  void onInit(DialogControls& d) override {
    ListingSelection& s = listingSelection();
    s.names.clear();
    const bool series = s.mode == 0;
    d.setText(kChosenLabel, series ? "Series seleccionadas" : "Matrices seleccionadas");
    d.setText(kWorkLabel,
              series ? "Series en el archivo de trabajo" : "Matrices en el archivo de trabajo");
    d.setCaption(series ? "Selección de series" : "Selección de matrices");
    const Workspace& work = *s.work;
    const int count = series ? work.seriesStore.seriesCount : work.matrixTable.count;
    for (int i = 0; i < count; ++i) {
      const std::string name = series ? storedName(work.seriesStore.seriesNames[i], kNameFieldSize)
                                      : trimmedText(work.matrixTable.entries[i].name);
      if (d.addItem(kWorkList, name) < 0) notice(d.handle(), "Error al crear la lista");
    }
    d.setFocus(kWorkList);
  }

  bool onCommand(DialogControls& d, int id, Notification notification) override {
    ListingSelection& s = listingSelection();
    switch (id) {
      case kAdd: moveSelected(d, kWorkList, kChosenList); return true;
      case kRemove: moveSelected(d, kChosenList, kWorkList); return true;
      case kWorkList:
        if (notification == Notification::kDoubleClicked) moveSelected(d, kWorkList, kChosenList);
        return true;
      case kChosenList:
        if (notification == Notification::kDoubleClicked) moveSelected(d, kChosenList, kWorkList);
        return true;
      case kDecimalsCommand:
        chooseDecimals(&s.work->settings.decimalsSetting, d.handle());
        return true;
      case kIdOk:
        s.names.clear();
        for (int i = 0; i < d.itemCount(kChosenList); ++i)
          s.names.push_back(padRight(trimmedText(d.itemText(kChosenList, i)), kNameFieldSize - 1));
        if (s.mode == 0) printByKind(*s.work, d.handle(), "Listado de Series", 3);
        else printByKind(*s.work, d.handle(), "Listado de Matrices", 2);
        return true;  // the dialog stays for another listing
      case kIdCancel: d.endDialog(kIdCancel); return true;
      default: return false;
    }
  }
};

}  // namespace

ListingSelection& listingSelection() {
  static ListingSelection s;
  return s;
}

int printSeriesListing(Canvas& page, WindowHandle owner) {
  const ListingSelection& s = listingSelection();
  if (s.names.empty() || s.work == nullptr) {
    notice(owner, "No existen series a listar");
    return 0;
  }
  const Workspace& work = *s.work;
  const SeriesStore& store = work.seriesStore;
  const bool labels = work.settings.observationLabelsFlag != 0;
  const int decimals = work.settings.decimalsSetting;
  const int perBlock = labels ? 2 : 3;
  ListingPrinter printer(page, owner, "        %s                Página.: %3d  ",
                         "Listado de Series");
  const int first = std::max(0, s.first);
  const int last = std::min(s.last, kMaxObservations - 1);
  // Each column is as wide as its widest value (15 at least), so that every row keeps its
  // columns under the header; a block takes as many series as fit a line, one at least. A
  // value whose fixed form would not fit a line after the period (and label) field is written
  // in exponent form, so that every column, and so every value and code, fits its line. A
  // blank always stands between a label and a value: the period is centred in 13 of its 14
  // columns, and after the right-aligned observation label a block's first column is one
  // wider than its widest value.
  const int leading = labels ? 29 : 14;
  const int room = kLineColumns - leading - 1 - (labels ? 1 : 0);
  std::vector<int> columns;
  std::vector<int> widest;
  for (const std::string& name : s.names) {
    const int column = findSeries(work, name);
    int width = 0;
    for (int t = first; column >= 0 && t <= last; ++t)
      if (store.presence[t][column] != 0)
        width = std::max(width, inkWidth(listingValue(store.values[t][column], decimals, room)));
    columns.push_back(column);
    widest.push_back(width);
  }
  const auto columnWidth = [&](std::size_t i, bool firstOfBlock) {
    return std::max(kValueColumns, widest[i] + (labels && firstOfBlock ? 1 : 0));
  };
  std::vector<int> widths(s.names.size());
  for (std::size_t start = 0; start < s.names.size();) {
    std::size_t end = start + 1;
    widths[start] = columnWidth(start, true);
    int used = leading + widths[start] + 1;
    while (end < s.names.size() && end < start + perBlock &&
           used + columnWidth(end, false) + 1 <= kLineColumns) {
      widths[end] = columnWidth(end, false);
      used += widths[end++] + 1;
    }
    std::string header = store.dataType == kUndated ? "  Observac.   " : "  Período     ";
    if (labels) header += "  Etiquetas   ";
    for (std::size_t i = start; i < end; ++i) {
      const int column = columns[i];
      header += padLeft(column >= 0 ? storedName(store.seriesNames[column], kNameFieldSize)
                                    : trimmedText(s.names[i]),
                        widths[i] - 1) +
                " ";
    }
    printer.setHeader(header, false);
    for (int t = first; t <= s.last && t < kMaxObservations; ++t) {
      std::string line = centredLabel(storedNameView(store.periodLabels[t], kPeriodLabelSize), 14);
      // The label right-aligned in 15 characters, counted as characters, not bytes.
      if (labels)
        line += padLeft(storedNameView(store.observationLabels[t], kObservationLabelSize), 15);
      for (std::size_t i = start; i < end; ++i) {
        const int column = columns[i];
        const bool present = column >= 0 && store.presence[t][column] != 0;
        const std::string entry =
            padLeft(present ? listingValue(store.values[t][column], decimals, room) : std::string(),
                    widths[i]) +
            " ";
        if (characterCount(line) + characterCount(entry) >= kFrameColumns) {
          printer.dataLine(line);
          line.clear();
        }
        line += entry;
      }
      printer.dataLine(line);
    }
    start = end;
  }
  return printer.finish();
}

int printMatrixListing(Canvas& page, WindowHandle owner) {
  const ListingSelection& s = listingSelection();
  if (s.names.empty() || s.work == nullptr) {
    notice(owner, "No existen matrices a listar");
    return 0;
  }
  const Workspace& work = *s.work;
  const int decimals = work.settings.decimalsSetting;
  ListingPrinter printer(page, owner, "      %s                Página.: %3d  ",
                         "Listado de Matrices");
  for (const std::string& name : s.names) {
    const int slot = findMatrix(work, name);
    if (slot < 0) continue;
    const MatrixEntry& m = work.matrixTable.entries[slot];
    char header[120];
    std::snprintf(header, sizeof header, "  Nombre Matriz..: %12s     Nº Filas: %3d Nº Col.: %3d  ",
                  name.c_str(), m.rows, m.cols);
    printer.setHeader(header, true);
    for (int r = 0; r < m.rows; ++r) {
      std::string line = "{";
      for (int c = 0; c < m.cols; ++c) {
        if (c > 0 && c % 4 == 0) {
          printer.dataLine(line);
          line = " ";
        }
        line += listingValue(m.values[r * m.cols + c], decimals) + " ";
      }
      // A line of four values is full: its brace goes on a line of its own.
      if (characterCount(line) + 1 > kLineColumns) {
        printer.dataLine(line);
        line = " ";
      }
      printer.dataLine(line + "}");
    }
  }
  return printer.finish();
}

int openListingSelection(Workspace& work, WindowHandle owner, int first, int last) {
  ListingSelection& s = listingSelection();
  s.work = &work;
  s.first = first;
  s.last = last;
  s.mode = work.settings.editorMode != 0 ? 1 : 0;
  ListingDialog dialog;
  runDialog(owner, kListingSelectionDialog, dialog);
  return 0;
}

}  // namespace tarsil
