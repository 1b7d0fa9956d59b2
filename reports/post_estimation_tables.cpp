// What the three post-estimation tables share: lookups, the entry's steps and the paged
// printout.
#include "reports/post_estimation_tables.h"

#include <algorithm>
#include <cstring>

#include "platform/message_box.h"
#include "reports/number_formats.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "reports/result_window.h"
#include "services.h"

namespace tarsil {
namespace table_detail {

int findSeriesColumn(const Workspace& work, std::string_view name) {
  return findSeries(work, trimmedText(name));
}

std::vector<std::string> splitJoinedNames(std::string_view joined, int count) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (static_cast<int>(names.size()) < count && start < joined.size()) {
    const auto end = joined.find('#', start);
    const auto piece =
        joined.substr(start, end == std::string_view::npos ? joined.size() - start : end - start);
    names.push_back(firstCharacters(trimmedText(piece), kNameLength));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

std::string padTo69(const std::string& text) { return padRight(text, 69); }

int showTable(Workspace& work, WindowHandle owner, int contentKind,
              const std::function<int(WindowHandle)>& build) {
  ReportContext& c = reportContext();
  c.work = &work;
  c.reportDecimals = work.settings.decimalsSetting;
  if (work.seriesStore.dataType >= kNoDataType) {
    showMessage(owner, "Tipo de datos no válido", report_text::kCancelled,
                MessageIcon::kInformation, MessageButtons::kOk);
    return 1;
  }
  c.contentKind = contentKind;
  c.scrollPosition = 0;
  c.lastLine = 0;
  c.firstBlockEnd = 0;
  if (allocReportLines(owner) != 0) {
    freeReportLines();
    return 0;
  }
  if (build(owner) == 0) runResultWindow(owner);
  freeReportLines();
  return 0;
}

PagedTablePrintout::PagedTablePrintout(Canvas& page, WindowHandle owner, int columns,
                                       std::function<int(PagedTablePrintout&, int)> header)
    : page_(&page), owner_(owner), columns_(std::max(1, columns)), header_(std::move(header)) {
  page_->setFont(FontKind::kFixed);
  box_ = printBoxFor(*page_, columns_);
}

void PagedTablePrintout::rule(int row) {
  page_->line(box_.left, box_.rowY(row), box_.right, box_.rowY(row));
}

void PagedTablePrintout::centred(int row, const std::string& text) {
  // Centred by the width the font gives the text: a printer font's characters may be
  // narrower than its average width says, which would put the text against the box's left.
  const int boxWidth = box_.right - box_.left;
  const int width = std::min(page_->textWidth(text), boxWidth);
  page_->textOut(box_.left + (boxWidth - width) / 2, box_.rowY(row), text);
}

void PagedTablePrintout::atLeft(int row, const std::string& text) {
  page_->textOut(box_.left + box_.charWidth, box_.rowY(row), text);
}

void PagedTablePrintout::closeBox() {
  ++row_;  // one row is skipped
  const int bottom = box_.rowY(row_);
  page_->line(box_.left, bottom, box_.right, bottom);
  page_->line(box_.left, box_.rowY(0), box_.left, bottom);
  page_->line(box_.right, box_.rowY(0), box_.right, bottom);
}

void PagedTablePrintout::newPage() {
  if (pages_ > 0) {
    closeBox();
    Canvas* next = startNewPrintPage(owner_, pages_ == 1 ? 1 : 0);
    if (next == nullptr) {
      // The page could not be had (its message was shown): its lines go nowhere, and the
      // next page change tries again.
      lost_ = std::make_unique<LostPage>(*page_);
      next = lost_.get();
    }
    page_ = next;
    page_->setFont(FontKind::kFixed);
    box_ = printBoxFor(*page_, columns_);
  }
  ++pages_;
  const Pen framePen{kBlack, 3, PenStyle::kSolid};
  page_->setPen(framePen);
  page_->setTransparentText(true);
  row_ = header_(*this, pages_);
}

bool PagedTablePrintout::line(const std::string& text) {
  // A page takes lines while the skipped row and the bottom rule still fit below them.
  if (pages_ == 0 || row_ + 2 >= box_.rowsPerPage) {
    newPage();
  }
  centred(row_++, padTo69(text));
  return true;
}

int PagedTablePrintout::finish() {
  if (pages_ == 0) return 0;
  closeBox();
  if (pages_ > 1 && !endContinuationPrinting()) return 1;
  return 0;
}

}  // namespace table_detail
}  // namespace tarsil
