// Printed reports on a real printer: the default queue of the CUPS server that
// cups_print_test.sh starts for the run, whose PDFs land in TARSIL_CUPS_PDF_DIR. Without it
// (TARSIL_CUPS_PDF_DIR unset) the test skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "report_fixture.h"
#include "reports/listings.h"
#include "reports/report_services.h"
#include "reports/result_window.h"
#include "services.h"
#include "resources/embedded.h"

namespace tarsil {
namespace {

namespace fs = std::filesystem;

QApplication& application() {
  static int argc = 1;
  static char name[] = "tests_reports_cups";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

std::string run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

std::set<fs::path> pdfsIn(const fs::path& folder) {
  std::set<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".pdf") files.insert(entry.path());
  return files;
}

// The printer's job number in the file name ("..._job_12.pdf").
int jobNumber(const fs::path& pdf) {
  const std::string name = pdf.stem().string();
  const auto at = name.rfind("job_");
  return at == std::string::npos ? 0 : std::atoi(name.c_str() + at + 4);
}

// Waits until at least `count` new PDFs exist and no more arrive for a few seconds (the
// printer writes them in the background); returns them in job order.
std::vector<fs::path> waitForPdfs(const fs::path& folder, const std::set<fs::path>& before,
                                  std::size_t count) {
  std::vector<fs::path> found;
  std::size_t lastCount = 0;
  int quiet = 0;
  for (int tries = 0; tries < 240; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    found.clear();
    for (const auto& file : pdfsIn(folder))
      if (before.count(file) == 0) found.push_back(file);
    quiet = found.size() == lastCount ? quiet + 1 : 0;
    lastCount = found.size();
    if (found.size() >= count && quiet >= 10) break;
  }
  std::sort(found.begin(), found.end(),
            [](const fs::path& a, const fs::path& b) { return jobNumber(a) < jobNumber(b); });
  return found;
}

std::string pdfField(const fs::path& pdf, const std::string& field) {
  const std::string info = run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  const auto at = info.find(field + ":");
  if (at == std::string::npos) return {};
  auto value = info.substr(at + field.size() + 1, info.find('\n', at) - at - field.size() - 1);
  value.erase(0, value.find_first_not_of(' '));
  // A converter between the program and the file may keep PostScript string parentheses.
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
    value = value.substr(1, value.size() - 2);
  return value;
}

// Dark pixels of the first page rendered at 50 dots per inch.
int inkOnFirstPage(const fs::path& pdf) {
  const fs::path png = fs::temp_directory_path() / "tarsil_cups_page";
  run("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + png.string() +
      "' 2>/dev/null");
  QImage image(QString::fromStdString(png.string() + ".png"));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  return dark;
}

TEST(CupsPrint, RegressionReportsReachThePdfPrinter) {
  const char* folder = std::getenv("TARSIL_CUPS_PDF_DIR");
  if (folder == nullptr) GTEST_SKIP() << "run through tests/reports/cups_print_test.sh";
  application();
  QtPlatform platform(programResources());
  installPlatform(&platform);
  const auto before = pdfsIn(folder);

  auto work = testing::regressionWork({"base"});
  testing::setLastRegression(*work, {"1", "X"});
  ReportContext& context = reportContext();
  ASSERT_EQ(testing::buildReport(*work, 8, context, reportLines()), 0);
  context.printColumns = 70;
  EXPECT_EQ(printResultWindow(kNoWindow, 0), 0);

  // A report of 200 lines goes on over further pages of the same document.
  context.code = 101;
  context.lastLine = 199;
  for (int i = 0; i < 200; ++i)
    reportLines()[static_cast<std::size_t>(i)] = ReportLine{0, "Línea " + std::to_string(i + 1)};
  EXPECT_EQ(printResultWindow(kNoWindow, 0), 0);
  installPlatform(nullptr);

  // Two jobs: the first report, then the long one whole, its pages in order.
  const auto pdfs = waitForPdfs(folder, before, 2);
  ASSERT_EQ(pdfs.size(), 2u) << "each printout is one job";
  EXPECT_EQ(pdfField(pdfs[0], "Title"), "Imprime1: Imprimiendo");
  EXPECT_EQ(pdfField(pdfs[0], "Pages"), "1");
  EXPECT_GT(inkOnFirstPage(pdfs[0]), 500);  // the report's text and rules
  EXPECT_EQ(pdfField(pdfs[1], "Title"), "Imprime1: Imprimiendo");
  const int pages = std::atoi(pdfField(pdfs[1], "Pages").c_str());
  ASSERT_GE(pages, 2);  // 200 lines do not fit one page
  // The report's lines page after page: each page goes on from where the one before ended.
  std::vector<int> numbers;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = run("pdftotext -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " '" + pdfs[1].string() + "' - 2>/dev/null");
    int onPage = 0;
    for (std::size_t at = text.find("Línea "); at != std::string::npos;
         at = text.find("Línea ", at + 1)) {
      numbers.push_back(std::atoi(text.c_str() + at + std::string("Línea ").size()));
      ++onPage;
    }
    EXPECT_GT(onPage, 0) << "page " << page << " has none of the report's lines";
    // Its number, read as it stands on the page.
    const std::string laid =
        run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
            " '" + pdfs[1].string() + "' - 2>/dev/null");
    const auto at = laid.find("Página.:");
    ASSERT_NE(at, std::string::npos) << "page " << page << " carries no number";
    EXPECT_EQ(std::atoi(laid.c_str() + at + std::string("Página.:").size()), page);
  }
  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(numbers, expected);
  reportLines().clear();
}

// The listings of the editor's "Imprimir" on the real printer: each one job. The matrix
// listing of a 3 x 5 and a 60 x 4 matrix runs over pages; when TARSIL_PRINTED_PAGES names a
// folder, its first page is kept there as matrix-listing.png to be looked at.
TEST(CupsPrint, MatrixListingIsOneJobWithItsPagesInOrder) {
  const char* folder = std::getenv("TARSIL_CUPS_PDF_DIR");
  if (folder == nullptr) GTEST_SKIP() << "run through tests/reports/cups_print_test.sh";
  application();
  QtPlatform platform(programResources());
  installPlatform(&platform);
  const auto before = pdfsIn(folder);

  auto work = testing::regressionWork({"base"});
  std::vector<double> small, tall;
  for (int i = 0; i < 15; ++i) small.push_back(i * 1.25 - 3);
  for (int i = 0; i < 240; ++i) tall.push_back(i * 100.5);
  testing::setMatrix(*work, "PEQUENA", 3, 5, small);
  testing::setMatrix(*work, "ALTA", 60, 4, tall);
  listingSelection() = ListingSelection{work.get(), 0, 7, 1, {"PEQUENA     ", "ALTA        "}};
  const ReportServices kept = reportServices();
  reportServices().printMatrixListing = printMatrixListing;  // as the program's table has it
  EXPECT_EQ(printByKind(*work, kNoWindow, "Listado de Matrices", 2), 0);
  reportServices() = kept;
  installPlatform(nullptr);

  const auto pdfs = waitForPdfs(folder, before, 1);
  ASSERT_EQ(pdfs.size(), 1u) << "the listing is one job";
  const int pages = std::atoi(pdfField(pdfs[0], "Pages").c_str());
  ASSERT_GE(pages, 2);  // 60 rows of two lines do not fit one page
  for (int page = 1; page <= pages; ++page) {
    const std::string text = run("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " '" + pdfs[0].string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("Listado de Matrices"), std::string::npos) << "page " << page;
    const auto at = text.find("Página.:");
    ASSERT_NE(at, std::string::npos) << "page " << page;
    EXPECT_EQ(std::atoi(text.c_str() + at + std::string("Página.:").size()), page)
        << "page " << page << " carries another number: pages out of order";
  }
  if (const char* keep = std::getenv("TARSIL_PRINTED_PAGES")) {
    run("pdftoppm -png -r 100 -f 1 -l 1 -singlefile '" + pdfs[0].string() + "' '" +
        (fs::path(keep) / "matrix-listing").string() + "' 2>/dev/null");
  }
  listingSelection() = ListingSelection{};
}

}  // namespace
}  // namespace tarsil
