// The print service and its continuation pages.
#include "reports/print_service.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "reports/graphs.h"
#include "reports/histogram.h"
#include "reports/post_estimation_tables.h"
#include "reports/report_messages.h"
#include "reports/report_services.h"
#include "services.h"

namespace tarsil {

namespace {

// The open continuation: its device and how far its start got.
struct Continuation {
  std::unique_ptr<PrinterDevice> device;
  bool documentStarted = false;
  bool pageStarted = false;
};
Continuation currentContinuation;

// The print job whose painter runs now: its later pages are further pages of the same
// document, so the printer receives the whole printout as one job, page 1 first.
struct RunningJob {
  PrinterDevice* device = nullptr;
  bool pageOpen = false;
};
RunningJob runningJob;

// Marks a job as running for the painter's call; the job before it comes back afterwards.
class JobScope {
 public:
  explicit JobScope(PrinterDevice& device) : saved_(runningJob) { runningJob = {&device, true}; }
  ~JobScope() { runningJob = saved_; }
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;
  // Whether the job's last page is open (a page that could not be started is not).
  bool pageOpen() const { return runningJob.pageOpen; }

 private:
  RunningJob saved_;
};

void printNotice(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, report_text::kNotice, MessageIcon::kInformation, MessageButtons::kOk);
}

// A kind and its painter.
struct PainterEntry {
  PrintKind kind;
  PagePainter painter;
};

}  // namespace

PagePainter servicePainter(PrintKind kind) {
  // The painters of the windows above the reports come from their table (an empty entry
  // prints an empty page, as every kind without a painter does).
  const ReportServices& above = reportServices();
  const PainterEntry painters[] = {
      {2, above.printMatrixListing},
      {3, above.printSeriesListing},
      {4, above.printAutocorrelationTable},
      {6, above.printAutocorrelationGraph},
      {8, printHistogram},
      {9, above.printRestrictionReport},
      {11, printSeriesGraph},
      {12, printCovarianceMatrix},
      {13, printFittedValues},
      {14, printFitGraph},
      {15, printResidualGraph},
      {18, above.printDescriptiveStats},
      {19, printAnovaTable},
      {20, above.printForecastReport},
      {21, above.printNormalityReport},
      {22, above.printPredictionDiagram},
      {23, printMainListing},
  };
  for (const auto& entry : painters)
    if (entry.kind == kind) return entry.painter;
  return nullptr;
}

int runPrintJob(WindowHandle owner, PagePainter painter) {
  auto device = openDefaultPrinter();
  if (!device) return 1;  // no default printer: nothing printed, nothing said
  if (!device->startDocument(report_text::kFirstDocumentName)) {
    printNotice(owner, report_text::kPrintDocument);
    return 1;
  }
  if (!device->startPage()) {
    device->abortDocument();
    printNotice(owner, report_text::kPrintPage);
    return 1;
  }
  int result = 0;
  bool lastPageOpen = true;
  {
    const JobScope job(*device);
    if (painter != nullptr) result = painter(device->canvas(), owner);
    lastPageOpen = job.pageOpen();
  }
  // A painter that stopped half-way may still hold a continuation.
  if (continuationOpen() && !endContinuationPrinting()) result = 1;
  if (lastPageOpen && !device->endPage()) {
    device->abortDocument();
    printNotice(owner, report_text::kPrintPage);
    return 1;
  }
  if (!device->endDocument()) {
    device->abortDocument();
    printNotice(owner, report_text::kPrintDocument);
    return 1;
  }
  return result != 0 ? 1 : 0;
}

int runPrintJob(WindowHandle owner, PrintKind kind) {
  return runPrintJob(owner, servicePainter(kind));
}

int printByKind(Workspace& work, WindowHandle owner, std::string_view title, PrintKind kind) {
  (void)work;
  (void)title;
  return runPrintJob(owner, kind);
}

bool continuationOpen() { return currentContinuation.device != nullptr; }

bool endContinuationPrinting() {
  Continuation& open = currentContinuation;
  if (!open.device) return true;
  bool ended = true;
  if (open.documentStarted && !open.pageStarted) {
    open.device->abortDocument();  // its failed page was reported when it failed
    open = Continuation{};
    return true;
  }
  if (open.pageStarted && !open.device->endPage()) ended = false;
  if (open.documentStarted) {
    if (ended && !open.device->endDocument()) ended = false;
    if (!ended) open.device->abortDocument();
  }
  open = Continuation{};
  return ended;
}

Canvas* startNewPrintPage(WindowHandle owner, int first) {
  if (runningJob.device != nullptr) {
    // The next page of the running job's document. A page that cannot be ended or started
    // is lost after its message; the next page change tries again.
    PrinterDevice& device = *runningJob.device;
    if (runningJob.pageOpen) {
      runningJob.pageOpen = false;
      if (!device.endPage()) printNotice(owner, report_text::kPrintPage);
    }
    if (!device.startPage()) {
      printNotice(owner, report_text::kPrintPage);
      return nullptr;
    }
    runningJob.pageOpen = true;
    return &device.canvas();
  }
  // Outside a print job (a painter called on a page of its own) each further page is a
  // one-page continuation document.
  if (first == 0) {
    if (!endContinuationPrinting()) printNotice(owner, report_text::kPrintDocument);
  } else if (continuationOpen()) {
    // Left over from a printout that did not finish: drop it.
    if (currentContinuation.documentStarted) currentContinuation.device->abortDocument();
    currentContinuation = Continuation{};
  }
  currentContinuation.device = openDefaultPrinter();
  Continuation& open = currentContinuation;
  if (!open.device) {
    printNotice(owner, report_text::kPrintNoPrinter);
    return nullptr;
  }
  if (!open.device->startDocument(report_text::kContinuationName)) {
    printNotice(owner, report_text::kPrintDocument);
    return nullptr;
  }
  open.documentStarted = true;
  if (!open.device->startPage()) {
    printNotice(owner, report_text::kPrintPage);
    return nullptr;
  }
  open.pageStarted = true;
  return &open.device->canvas();
}

PrintBox printBoxFor(Canvas& page, int columns) {
  const TextMetrics metrics = page.textMetrics();
  const Size size = page.size();
  PrintBox box;
  box.charWidth = std::max(1, metrics.averageCharWidth);
  box.lineHeight = std::max(1, metrics.height + metrics.externalLeading);
  box.left = std::max(0, (size.width / box.charWidth - columns) / 2) * box.charWidth;
  box.right = std::min(box.left + columns * box.charWidth, size.width);
  box.top = size.height / 10;
  box.rowsPerPage = std::max(1, (size.height - box.top) / box.lineHeight);
  return box;
}

void printPageNumber(Canvas& page, const PrintBox& box, int number) {
  char text[24];
  std::snprintf(text, sizeof text, "Página.: %3d", number);
  const int y = std::max(0, box.top - 2 * box.lineHeight);
  page.textOut(std::max(0, box.right - page.textWidth(text)), y, text);
}

}  // namespace tarsil
