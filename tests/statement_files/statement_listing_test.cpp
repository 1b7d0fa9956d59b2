// The printout "Listado Pantalla principal" of the statement text on the headless printer.
#include <gtest/gtest.h>

#include <algorithm>

#include "services.h"
#include "statements/statement_files.h"
#include "tests/support/headless_platform.h"

namespace tarsil::testing {
namespace {

TEST(StatementListing, LineBreaksPrintAsEmptyLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(listingLines("A"), (Lines{"A"}));
  EXPECT_EQ(listingLines("A\nB"), (Lines{"A", "", "B"}));
  EXPECT_EQ(listingLines("A\r\nB\n"), (Lines{"A", "", "B", "", " "}));
}

struct Printout {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work = std::make_unique<Workspace>();
  // The texts of every printed page, in the order the printer received them.
  std::vector<std::vector<std::string>> pages() const {
    std::vector<std::vector<std::string>> all;
    for (const auto& page : platform.receivedPages()) all.push_back(page.texts());
    return all;
  }
};

TEST(StatementListing, NothingToPrintIsSaid) {
  Printout p;
  printEditSelection(*p.work, kNoWindow, "");
  ASSERT_EQ(p.platform.messages.size(), 1u);
  EXPECT_EQ(p.platform.messages[0].text, "No hay datos a procesar. Punto 3.");
  EXPECT_EQ(p.platform.messages[0].caption, "Proceso cancelado");
  EXPECT_TRUE(p.platform.documents.empty());
}

TEST(StatementListing, OnePageWithItsHeader) {
  Printout p;
  printEditSelection(*p.work, kNoWindow, "SER A = 1\nMC A 1\n");
  ASSERT_EQ(p.platform.documents.size(), 1u);
  EXPECT_EQ(p.platform.documents[0].name, "Imprime1: Imprimiendo");
  const auto pages = p.pages();
  ASSERT_EQ(pages.size(), 1u);
  const std::string header =
      "            LISTADO PANTALLA PRINCIPAL        Página.:   1                     ";
  EXPECT_EQ(pages[0], (std::vector<std::string>{header, "SER A = 1", "", "MC A 1", "", " "}));

  // Layout on the headless printer: 8 × 16 characters on a page 2480 wide.
  const auto& ops = p.platform.documents[0].pages[0].ops;
  const int left = (2480 - 70 * 8) / 2;
  std::vector<std::pair<int, int>> textPlaces;
  for (const auto& op : ops)
    if (op.kind == RecordingCanvas::OpKind::kText) textPlaces.emplace_back(op.rect.left, op.rect.top);
  ASSERT_EQ(textPlaces.size(), 6u);
  // 79 characters do not fit the 70-character column: the header starts at its left.
  EXPECT_EQ(textPlaces[0], std::make_pair(left, 32)) << "header at y0 + h";
  EXPECT_EQ(textPlaces[1], std::make_pair(left + 8, 16 + 5 * 16)) << "first line at y0 + 5h";
  EXPECT_EQ(textPlaces[2].second, 16 + 6 * 16);
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                          [](const auto& op) { return op.kind == RecordingCanvas::OpKind::kLine; }),
            2);
}

TEST(StatementListing, ContinuationPagesCarryTheirNumber) {
  Printout p;
  // 3508 / 16 = 219 lines a page; after the header 208 listing lines fit on the first.
  std::string text;
  for (int i = 0; i < 150; ++i) text += "SER X" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  printEditSelection(*p.work, kNoWindow, text);
  const auto pages = p.pages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(p.platform.documents.size(), 1u);  // one job, page 1 first
  EXPECT_NE(pages[0][0].find("Página.:   1"), std::string::npos);
  EXPECT_NE(pages[1][0].find("Página.:   2"), std::string::npos);
  EXPECT_EQ(pages[0][1], "SER X0 = 0");
  EXPECT_EQ(pages[0].size() + pages[1].size() - 2, 301u) << "every listing line printed once";
  EXPECT_EQ(pages[0].size(), 1u + 208u);
  EXPECT_EQ(pages[1].back(), " ");
  EXPECT_TRUE(std::all_of(p.platform.documents.begin(), p.platform.documents.end(),
                          [](const auto& d) { return d.ended; }));
  EXPECT_EQ(p.platform.openPrinterDevices, 0);
}

// A page that cannot be started is lost after its message; the listing goes on with the
// next page.
TEST(StatementListing, AFailedPageLosesOnlyItself) {
  Printout p;
  std::string text;
  for (int i = 0; i < 250; ++i) text += "SER X" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  p.platform.failStartPageAt = 1;  // the second page
  printEditSelection(*p.work, kNoWindow, text);
  ASSERT_EQ(p.platform.messages.size(), 1u);
  EXPECT_EQ(p.platform.messages[0].text, "Error imprimiedo. 2");
  const auto pages = p.pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0][0].find("Página.:   1"), std::string::npos);
  EXPECT_NE(pages[1][0].find("Página.:   3"), std::string::npos);
  EXPECT_EQ(pages[1].back(), " ");  // the listing's end
  EXPECT_EQ(p.platform.openPrinterDevices, 0);
}

TEST(StatementListing, WithoutAPrinterNothingIsSaid) {
  Printout p;
  p.platform.hasDefaultPrinter = false;
  printEditSelection(*p.work, kNoWindow, "SER A = 1");
  EXPECT_TRUE(p.platform.messages.empty());
  EXPECT_TRUE(p.platform.documents.empty());
}

}  // namespace
}  // namespace tarsil::testing
