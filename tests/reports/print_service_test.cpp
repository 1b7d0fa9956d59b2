// The print service: documents, pages, continuations and their failure messages.
#include "reports/print_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "reports/report_services.h"
#include "services.h"
#include "tests/support/headless_platform.h"

namespace tarsil {

// A global counter shared by every test, so each test that reads it sets it to zero first. Kind 23
// should raise it to 1, and a missing default printer should leave it at 0.
extern int mainListingCalls;

namespace {

// A painter of three pages: its own page, then two continuations.
int threePagePainter(Canvas& page, WindowHandle owner) {
  // Page 1 goes on the canvas the caller passes in. Pages 2 and 3 come from startNewPrintPage.
  page.textOut(0, 0, "page 1");
  for (int next = 2; next <= 3; ++next) {
    Canvas* more = startNewPrintPage(owner, next == 2 ? 1 : 0);
    // A null canvas means that page could not be had. The painter skips only that page's text and
    // carries on, so the next page change can try again.
    if (more != nullptr) more->textOut(0, 0, "page " + std::to_string(next));
  }
  // The continuation must be closed before returning; the tests check afterwards that
  // continuationOpen() is false.
  return endContinuationPrinting() ? 0 : 1;
}

class PrintServiceTest : public ::testing::Test {
 protected:
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    // Caption and text are joined as "caption: text", so an expected entry such as "Aviso: Error
    // imprimiedo. 3" checks both at once.
    for (const auto& m : platform.messages) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }
  HeadlessPlatform platform;
  Workspace work;
};

TEST_F(PrintServiceTest, KindWithoutPainterPrintsOneEmptyPage) {
  // Kinds without a painter, including the out-of-range 99 and -1, each give one ended document
  // with a single empty page and no message.
  for (PrintKind kind : {5, 7, 10, 16, 17, 99, -1}) {
    // Clearing the documents for each kind keeps index 0 on the document of the current kind.
    platform.documents.clear();
    EXPECT_EQ(printByKind(work, kNoWindow, "", kind), 0);
    ASSERT_EQ(platform.documents.size(), 1u);
    EXPECT_EQ(platform.documents[0].name, "Imprime1: Imprimiendo");
    ASSERT_EQ(platform.documents[0].pages.size(), 1u);
    EXPECT_TRUE(platform.documents[0].pages[0].ops.empty());
    EXPECT_TRUE(platform.documents[0].ended);
  }
  EXPECT_TRUE(platform.messages.empty());
  // Zero open printer devices shows that each device opened during the loop was released.
  EXPECT_EQ(platform.openPrinterDevices, 0);
}

// The painters and dialogs of the layers above come from the reports' service table: a filled
// entry prints its kind, an empty one prints an empty page or shows "No ensamblada" (this test
// program, like a build without those layers, leaves the table empty).
TEST_F(PrintServiceTest, LayerServicesPrintTheirKindsAndEmptyEntriesDoNot) {
  // The service table is shared by all tests, so a copy is kept and restored at the end. Otherwise
  // the forecast painter set below would leak into later tests.
  const ReportServices unfilled = reportServices();
  EXPECT_EQ(printByKind(work, kNoWindow, "", 20), 0);
  reportServices().printForecastReport = [](Canvas& page, WindowHandle) {
    page.textOut(0, 0, "PREDICCION");
    return 0;
  };
  EXPECT_EQ(printByKind(work, kNoWindow, "", 20), 0);
  reportServices() = unfilled;
  ASSERT_EQ(platform.documents.size(), 2u);
  EXPECT_TRUE(platform.documents[0].pages[0].ops.empty());
  EXPECT_EQ(platform.documents[1].pages[0].texts(), std::vector<std::string>{"PREDICCION"});

  for (int kind : {2, 3}) EXPECT_EQ(showSeriesDialog(work, kNoWindow, 0, 7, kind), 0);
  // Both kinds get the same dialog id, 1125, because the empty table gives neither kind a dialog
  // of its own.
  EXPECT_EQ(platform.dialogIds(), (std::vector<int>{1125, 1125}));
}

TEST_F(PrintServiceTest, KindTwentyThreeCallsTheMainListing) {
  mainListingCalls = 0;
  EXPECT_EQ(printByKind(work, kNoWindow, "Listado Pantalla principal", 23), 0);
  EXPECT_EQ(mainListingCalls, 1);
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].pages[0].texts(), std::vector<std::string>{"LISTADO"});
}

TEST_F(PrintServiceTest, NoDefaultPrinterPrintsAndSaysNothing) {
  // Without a default printer the job returns 1 before any document or listing call, and shows no
  // message. A continuation page behaves differently (see ContinuationWithoutPrinterSaysOne).
  platform.hasDefaultPrinter = false;
  mainListingCalls = 0;
  EXPECT_EQ(printByKind(work, kNoWindow, "", 23), 1);
  EXPECT_EQ(mainListingCalls, 0);
  EXPECT_TRUE(platform.documents.empty());
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(PrintServiceTest, FirstPageFailuresAbortWithOneMessage) {
  struct Case {
    int* failure;
    std::string message;
    std::size_t documents;
  };
  // Each case makes the first call of one printer step fail. A failed document start or end shows
  // message 3, a failed page start or end shows message 2. No document is recorded when the
  // document never started; otherwise one aborted document is.
  const Case cases[] = {
      {&platform.failStartDocumentAt, "Aviso: Error imprimiedo. 3", 0},
      {&platform.failStartPageAt, "Aviso: Error imprimiedo. 2", 1},
      {&platform.failEndPageAt, "Aviso: Error imprimiedo. 2", 1},
      {&platform.failEndDocumentAt, "Aviso: Error imprimiedo. 3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    platform.documents.clear();
    platform.messages.clear();
    // The call counters are zeroed so that each failAt index counts from this case's first call.
    std::fill(std::begin(platform.printerCalls), std::end(platform.printerCalls), 0);
    // Setting -1 disables every failure before the case enables the one under test.
    platform.failStartDocumentAt = platform.failStartPageAt = platform.failEndPageAt =
        platform.failEndDocumentAt = -1;
    *c.failure = 0;
    // A null painter means the failure can only come from the job's own first page.
    EXPECT_EQ(runPrintJob(kNoWindow, nullptr), 1);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
    ASSERT_EQ(platform.documents.size(), c.documents);
    if (c.documents == 1) {
      EXPECT_TRUE(platform.documents[0].aborted);
    }
    EXPECT_EQ(platform.openPrinterDevices, 0);
  }
}

// The texts of the pages the printer received, in the order it received them.
std::vector<std::string> receivedTexts(const HeadlessPlatform& platform) {
  std::vector<std::string> texts;
  // Pages are flattened to their texts in the order the printer received them, so a lost page
  // shows up as a missing text.
  for (const auto& page : platform.receivedPages())
    for (const auto& text : page.texts()) texts.push_back(text);
  return texts;
}

TEST_F(PrintServiceTest, ThreePagesReachThePrinterAsOneDocumentInOrder) {
  EXPECT_EQ(runPrintJob(kNoWindow, threePagePainter), 0);
  ASSERT_EQ(platform.documents.size(), 1u);
  EXPECT_EQ(platform.documents[0].name, "Imprime1: Imprimiendo");
  EXPECT_TRUE(platform.documents[0].ended);
  EXPECT_EQ(platform.documents[0].pages.size(), 3u);
  EXPECT_EQ(receivedTexts(platform), (std::vector<std::string>{"page 1", "page 2", "page 3"}));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(continuationOpen());
  EXPECT_EQ(platform.openPrinterDevices, 0);
}

// A page change that fails shows "Error imprimiedo. 2" and loses that page only; the next
// page change tries again, and the job still ends (a lost last page leaves none to end).
TEST_F(PrintServiceTest, FailedPageChangeLosesOnlyThatPage) {
  struct Case {
    const char* what;
    int* failure;
    int at;
    std::vector<std::string> received;
  };
  // The index counts calls of that step. With failStartPageAt at 1, the second page start fails,
  // so "page 2" is lost while pages 1 and 3 arrive. With failEndPageAt at 0, page 1 is the one
  // lost.
  const Case cases[] = {
      {"page 2 not started", &platform.failStartPageAt, 1, {"page 1", "page 3"}},
      {"page 3 not started", &platform.failStartPageAt, 2, {"page 1", "page 2"}},
      {"page 1 not ended", &platform.failEndPageAt, 0, {"page 2", "page 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.documents.clear();
    platform.messages.clear();
    std::fill(std::begin(platform.printerCalls), std::end(platform.printerCalls), 0);
    platform.failStartPageAt = platform.failEndPageAt = -1;
    *c.failure = c.at;
    EXPECT_EQ(runPrintJob(kNoWindow, threePagePainter), 0);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Aviso: Error imprimiedo. 2"});
    ASSERT_EQ(platform.documents.size(), 1u);
    EXPECT_TRUE(platform.documents[0].ended);
    EXPECT_EQ(receivedTexts(platform), c.received);
    EXPECT_FALSE(continuationOpen());
    EXPECT_EQ(platform.openPrinterDevices, 0);
  }
}

// A painter called on a page of its own, outside a print job, gets one-page continuation
// documents; one that cannot be had shows its numbered message and the next page tries again.
TEST_F(PrintServiceTest, OutsideAJobFurtherPagesAreContinuationDocuments) {
  struct Case {
    std::function<void()> inject;
    std::vector<std::string> messages;
    std::vector<std::string> received;
  };
  const Case cases[] = {
      {[] {}, {}, {"page 2", "page 3"}},
      {[&] { platform.failStartDocumentAt = 0; }, {"Aviso: Error imprimiedo. 3"}, {"page 3"}},
      {[&] { platform.failStartPageAt = 0; }, {"Aviso: Error imprimiedo. 2"}, {"page 3"}},
  };
  for (const Case& c : cases) {
    platform.documents.clear();
    platform.messages.clear();
    std::fill(std::begin(platform.printerCalls), std::end(platform.printerCalls), 0);
    platform.failStartDocumentAt = platform.failStartPageAt = -1;
    c.inject();
    // Page 1 is drawn on a recording canvas that is never sent to the printer. So only pages 2 and
    // 3 can be received, each as its own "Imprime: Imprimiendo" document.
    RecordingCanvas own(platform.printerPageSize, platform.printerDotsPerInch);
    threePagePainter(own, kNoWindow);
    EXPECT_EQ(messageTexts(), c.messages);
    EXPECT_EQ(receivedTexts(platform), c.received);
    for (const auto& document : platform.documents) {
      EXPECT_EQ(document.name, "Imprime: Imprimiendo");
      EXPECT_TRUE(document.ended || document.aborted);
    }
    EXPECT_FALSE(continuationOpen());
    EXPECT_EQ(platform.openPrinterDevices, 0);
  }
}

TEST_F(PrintServiceTest, ContinuationWithoutPrinterSaysOne) {
  platform.hasDefaultPrinter = false;
  // With no printer, a continuation page is null and shows message 1 as information. Ending the
  // continuation afterwards still succeeds.
  EXPECT_EQ(startNewPrintPage(kNoWindow, 1), nullptr);
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Aviso: Error imprimiedo. 1"});
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::kInformation);
  EXPECT_TRUE(endContinuationPrinting());
}

TEST(PrintBox, CentresColumnsAndStartsAtATenth) {
  RecordingCanvas page(Size{2480, 3508}, 300);  // 8 x 16 fixed font, leading 2
  const PrintBox box = printBoxFor(page, 70);
  EXPECT_EQ(box.charWidth, 8);
  EXPECT_EQ(box.lineHeight, 18);
  // Worked numbers: 2480 / 8 gives 310 columns. (310 - 70) / 2 = 120 columns, so left is 960 and
  // right is 960 + 70 * 8 = 1520. The top is a tenth of 3508, which is 350, and rowsPerPage is
  // 3158 / 18 = 175.
  EXPECT_EQ(box.left, ((2480 / 8 - 70) / 2) * 8);
  EXPECT_EQ(box.right, box.left + 560);
  EXPECT_EQ(box.top, 350);
  EXPECT_EQ(box.rowsPerPage, (3508 - 350) / 18);
  // 400 columns is more than the page's 310, so the box spans the whole width instead of going
  // negative.
  const PrintBox narrow = printBoxFor(page, 400);  // wider than the page: clipped
  EXPECT_EQ(narrow.left, 0);
  EXPECT_EQ(narrow.right, 2480);
}

}  // namespace
}  // namespace tarsil
