// The print service: one document per printout on the default printer, page painters by
// print kind. A long printout's further pages (startNewPrintPage) are pages of the same
// document, so the printer receives them as one job in order; a painter called outside a
// print job gets one-page continuation documents instead.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/canvas.h"
#include "platform/lost_page.h"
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

// The number of a page of a printout of more than one page, "Página.:   k" as the listings
// write it, in the margin above the box at its right end.
void printPageNumber(Canvas& page, const PrintBox& box, int number);

}  // namespace tarsil
