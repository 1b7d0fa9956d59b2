// The printout of the statement text ("Listado Pantalla principal", print kind 23).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/lost_page.h"
#include "platform/platform.h"
#include "services.h"
#include "statements/statement_files.h"

namespace tarsil {
namespace {

constexpr int kListingColumns = 70;
constexpr int kHeaderColumns = 79;
// Starts above any page's line count, so the first line printed draws page 1's header.
constexpr int kFirstLineCounter = 1000;  // forces the first page's header
// The counter starts 7 above the line index. A page of linesPerPage 66 therefore holds the lines
// counted 12..66, 55 lines, the last drawn at 60 line heights.
constexpr int kCounterAfterHeader = 12;
constexpr int kLineIndexAfterHeader = 5;
constexpr PrintKind kMainListingKind = 23;

// Shared by setListingText and printMainListing. printEditSelection fills it for one printout and
// empties it afterwards.
std::string& listingText() {
  static std::string text;
  return text;
}

struct BusyCursor {
  BusyCursor() { setCursor(CursorShape::kHourglass); }
  ~BusyCursor() { setCursor(CursorShape::kArrow); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void setListingText(std::string_view text) { listingText().assign(text); }

// "A\nB" gives "A", "", "B", and "A\n" gives "A", "", " ". An empty text gives one empty line. A
// CR before each line feed is dropped.
std::vector<std::string> listingLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == std::string_view::npos) {
      lines.emplace_back(line.empty() && !lines.empty() ? std::string(" ") : std::string(line));
      return lines;
    }
    lines.emplace_back(line);
    lines.emplace_back();  // the line break prints as an empty line
    start = end + 1;
  }
}

int printEditSelection(Workspace& work, WindowHandle owner, std::string_view text) {
  // An empty selection is refused before anything is stored or printed.
  if (text.empty()) {
    showMessage(owner, "No hay datos a procesar. Punto 3.", "Proceso cancelado",
                MessageIcon::kInformation, MessageButtons::kOk);
    return 0;
  }
  {
    const BusyCursor busy;
    setListingText(text);
  }
  printByKind(work, owner, "Listado Pantalla principal", kMainListingKind);
  setListingText({});
  return 0;
}

int printMainListing(Canvas& firstPage, WindowHandle owner) {
  const BusyCursor busy;
  Canvas* page = &firstPage;
  page->setFont(FontKind::kFixed);
  const TextMetrics metrics = page->textMetrics();
  const int cw = std::max(1, metrics.averageCharWidth);
  const int h = std::max(1, metrics.height);
  const Size size = page->size();
  // Centres a 70-column block on the page; the left margin is at least 1 even when the page is
  // narrower.
  const int left = std::max(1, (size.width - kListingColumns * cw) / 2);
  const int right = std::min(left + kListingColumns * cw, size.width);
  const int y0 = h;
  const int linesPerPage = size.height / h;
  const int fitting = (right - left) / cw;
  // The header is centred as 79 columns, or as many as fit between the margins when fewer do.
  const int headerColumns = kHeaderColumns <= fitting ? kHeaderColumns : fitting;

  int counter = kFirstLineCounter;
  int lineIndex = 0;
  int pageNumber = 0;
  std::unique_ptr<LostPage> lost;
  for (const std::string& line : listingLines(listingText())) {
    if (counter > linesPerPage) {
      if (pageNumber > 0) {
        // Each page change after the first asks for a new page; the very first page is the canvas
        // passed in.
        Canvas* next = startNewPrintPage(owner, pageNumber == 1 ? 1 : 0);
        if (next == nullptr) {
          // That page is lost after its message; the next page change tries again.
          lost = std::make_unique<LostPage>(*page);
          next = lost.get();
        }
        page = next;
        page->setFont(FontKind::kFixed);
        lineIndex = 0;
      }
      ++pageNumber;
      char header[128];
      std::snprintf(header, sizeof header, "            LISTADO PANTALLA PRINCIPAL        Página.: %3d  ",
                    pageNumber);
      std::string title(header);
      // "Página" holds one two-byte character: pad to 79 characters, not bytes.
      const std::size_t characters = title.size() - 1;
      if (characters < static_cast<std::size_t>(kHeaderColumns))
        title.append(static_cast<std::size_t>(kHeaderColumns) - characters, ' ');
      page->moveTo(left, y0);
      page->lineTo(right, y0);
      page->textOut(left + ((right - left) - headerColumns * cw) / 2, y0 + h, title);
      page->moveTo(left, y0 + 2 * h);
      page->lineTo(right, y0 + 2 * h);
      lineIndex = kLineIndexAfterHeader;
      counter = kCounterAfterHeader;
    }
    // Body lines are indented by one character width from the left margin.
    page->textOut(left + cw, y0 + lineIndex * h, line);
    ++lineIndex;
    ++counter;
  }
  return 0;
}

}  // namespace tarsil
