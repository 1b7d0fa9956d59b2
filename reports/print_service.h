// The print service: one document per printout on the default printer, page painters by
// print kind, and one-page continuation documents for long printouts.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/canvas.h"
#include "platform/window_handle.h"
#include "reports/report_text.h"
#include "workspace.h"

namespace tarsil {

// Draws on a started document and page; never ends or releases them. Returns 0, or 1 when
// the printout failed (after its one message).
using PagePainter = int (*)(Canvas& page, WindowHandle owner);

// The service's painter of a kind, nullptr when the kind has none (an empty page).
PagePainter servicePainter(PrintKind kind);
// One print job with `painter` (nullptr: an empty page): 0 printed, 1 not printed.
int runPrintJob(WindowHandle owner, PagePainter painter);
int runPrintJob(WindowHandle owner, PrintKind kind);

// endContinuationPrinting (services.h) ends the continuation holding a printout's last page.
// Whether a continuation device is held now.
bool continuationOpen();

// A page that could not be started: a painter draws on it until its next page change, and
// nothing comes out. It keeps the measures of the page before it, so the layout goes on.
class LostPage final : public Canvas {
 public:
  explicit LostPage(const Canvas& like)
      : metrics_(like.textMetrics()), size_(like.size()), dpiX_(like.dotsPerInchX()),
        dpiY_(like.dotsPerInchY()), charWidth_(std::max(1, metrics_.averageCharWidth)) {}
  void textOut(int, int, std::string_view) override {}
  TextMetrics textMetrics() const override { return metrics_; }
  int textWidth(std::string_view text) const override {
    return characterCount(text) * charWidth_;
  }
  void setFont(FontKind) override {}
  void setTextColour(Colour) override {}
  void setTextBackground(Colour) override {}
  void setTransparentText(bool) override {}
  void moveTo(int, int) override {}
  void lineTo(int, int) override {}
  void rectangle(const Rect&) override {}
  void ellipse(const Rect&) override {}
  void fillRect(const Rect&, Colour) override {}
  void setPen(const Pen&) override {}
  void setBrush(const Brush&) override {}
  void drawBitmap(std::string_view, int, int) override {}
  Size size() const override { return size_; }
  int dotsPerInchX() const override { return dpiX_; }
  int dotsPerInchY() const override { return dpiY_; }

 private:
  TextMetrics metrics_;
  Size size_;
  int dpiX_;
  int dpiY_;
  int charWidth_;
};

// The box of a table or report printout: `columns` characters centred on the page, rows
// from a tenth of the page down.
struct PrintBox {
  int left = 0;
  int right = 0;
  int top = 0;
  int lineHeight = 1;
  int charWidth = 1;
  int rowsPerPage = 1;  // rows from `top` that stay above the page's bottom edge
  int rowY(int row) const { return top + row * lineHeight; }
};
PrintBox printBoxFor(Canvas& page, int columns);

}  // namespace tarsil
