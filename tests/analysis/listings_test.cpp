// Printed listings of series and matrices: blocks, lines, pages and frames, through the
// headless printer.
#include "reports/listings.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "reports/report_text.h"
#include "tests/analysis/analysis_fixture.h"

namespace tarsil {
namespace {

class ListingTest : public AnalysisTest {
 protected:
  ListingSelection& selection = listingSelection();
  void select(std::vector<std::string> names, int first, int last, int mode = 0) {
    for (auto& n : names) n += std::string(12 - n.size(), ' ');
    selection = ListingSelection{&work, first, last, mode, names};
  }
  // Every text printed, page after page in the order the printer received them, without the
  // trailing blanks of the 64 columns.
  std::vector<std::vector<std::string>> pages() const {
    std::vector<std::vector<std::string>> result;
    for (const PrintedPage& page : platform.receivedPages()) {
      std::vector<std::string> texts;
      for (std::string text : page.texts()) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        texts.push_back(text);
      }
      result.push_back(texts);
    }
    return result;
  }
  void addMatrix(const std::string& name, int rows, int cols) {
    MatrixEntry& m = work.matrixTable.entries[work.matrixTable.count++];
    std::snprintf(m.name, sizeof m.name, "%-12s", name.c_str());
    m.rows = static_cast<int16_t>(rows);
    m.cols = static_cast<int16_t>(cols);
    work.matrixHandles[work.matrixTable.count - 1] = std::make_unique<double[]>(40001);
    m.values = work.matrixHandles[work.matrixTable.count - 1].get();
    for (int i = 0; i < rows * cols; ++i) m.values[i] = i + 0.5;
  }
};

TEST_F(ListingTest, ASeriesListingRunsOverThreeFramedNumberedPages) {
  std::vector<double> a, b, c;
  for (int t = 0; t < 120; ++t) {
    a.push_back(t);
    b.push_back(t * 0.5);
    c.push_back(-t);
  }
  b[3] = kMissing;
  addSeries("A", a);
  addSeries("B", b);
  addSeries("C", c);
  work.settings.decimalsSetting = 2;
  select({"A", "B", "C"}, 0, 119);
  platform.printerPageSize = Size{1200, 1000};  // 62 lines of 16 pixels a page
  EXPECT_EQ(printByKind(work, kNoWindow, "Listado de Series", 3), 0);
  const auto printed = pages();
  ASSERT_EQ(printed.size(), 3u);
  ASSERT_EQ(platform.documents.size(), 1u);  // one job, its pages in order
  EXPECT_EQ(platform.documents[0].name, "Imprime1: Imprimiendo");
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(printed[p][0], "        Listado de Series                Página.:   " + std::to_string(p + 1));
    EXPECT_EQ(printed[p][1], "  Observac.                A              B              C");
  }
  // 47 observations a page: title, header and its rules leave the rest of the 62 lines.
  EXPECT_EQ(printed[0].size(), 2u + 47);
  EXPECT_EQ(printed[2].size(), 2u + 120 - 94);
  EXPECT_EQ(printed[0][2], "      1                  0.00            0.00            0.00");
  // A missing value prints as 15 blanks and one.
  EXPECT_EQ(printed[0][5], "      4                  3.00" + std::string(16, ' ') + "           -3.00");
  EXPECT_EQ(platform.openPrinterDevices, 0);
  for (const PrintedDocument& document : platform.documents) EXPECT_TRUE(document.ended);
}

TEST_F(ListingTest, FourSeriesMakeBlocksOfThreeAndOneOrTwoAndTwoWithLabels) {
  for (const char* name : {"A", "B", "C", "D"}) addSeries(name, {1, 2});
  select({"A", "B", "C", "D"}, 0, 1);
  printByKind(work, kNoWindow, "", 3);
  auto printed = pages();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0][1], "  Observac.                A              B              C");
  EXPECT_EQ(printed[0][4], "  Observac.                D");

  platform.documents.clear();
  work.settings.observationLabelsFlag = 1;
  work.seriesStore.dataType = kAnnual;
  std::snprintf(work.seriesStore.observationLabels[0], kObservationLabelSize, "UNO");
  printByKind(work, kNoWindow, "", 3);
  printed = pages();
  EXPECT_EQ(printed[0][1], "  Período       Etiquetas                A              B");
  EXPECT_EQ(printed[0][2], "      1                   UNO           1.00            1.00");
  EXPECT_EQ(printed[0][4], "  Período       Etiquetas                C              D");
}

// A value wider than the 15 columns widens its column for every row and the header, so the
// rows stay aligned; a column too wide to share a line with the others gets a block of its own.
TEST_F(ListingTest, ColumnsAreAsWideAsTheirWidestValue) {
  addSeries("A", {1234567890123.45, 1.5});
  addSeries("B", {2, 3});
  addSeries("C", {4, 5});
  addSeries("D", {1e40, 6});
  work.settings.decimalsSetting = 2;
  select({"A", "B", "C", "D"}, 0, 1);
  printByKind(work, kNoWindow, "", 3);
  const auto printed = pages();
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_GE(printed[0].size(), 7u);
  // "1234567890123.45" has 16 characters: A's column is 16 wide, its name one short of that.
  EXPECT_EQ(printed[0][1], "  Observac.   " + std::string(14, ' ') + "A" + std::string(14, ' ') +
                               "B" + std::string(14, ' ') + "C");
  EXPECT_EQ(printed[0][2], "      1       1234567890123.45" + std::string(12, ' ') + "2.00" +
                               std::string(12, ' ') + "4.00");
  EXPECT_EQ(printed[0][3], "      2       " + std::string(12, ' ') + "1.50" +
                               std::string(12, ' ') + "3.00" + std::string(12, ' ') + "5.00");
  // 1e40 with two decimals: 41 digits, the point and two decimals.
  const std::string huge = "10000000000000000303786028427003666890752.00";
  ASSERT_EQ(huge.size(), 44u);
  EXPECT_EQ(printed[0][4], "  Observac.   " + std::string(42, ' ') + "D");
  EXPECT_EQ(printed[0][5], "      1       " + huge);
  EXPECT_EQ(printed[0][6], "      2       " + std::string(40, ' ') + "6.00");
}

// Values of every width: each printed whole in its column (in exponent form where the fixed
// form would not fit the line), every code in its header, every row with all its values, no
// line wider than the 64 columns. Checked by reading the printed numbers back.
TEST_F(ListingTest, EveryValueAndCodeIsPrintedWholeInItsColumn) {
  const double big = 123456789012345.68;
  const std::vector<std::vector<double>> values = {
      {1e300, 1.5, kMissing, -1e300, 2.25, 3, 4},
      {1, 2, 3, 4, 5, 6, 7},
      {-1e300, kMissing, 0.25, -7.5, 1e15, 0, -2},
      {big, 1e15, kMissing, -7.5, -1e15, 1e300, 12345.5},
  };
  const std::vector<std::string> codes = {"W0", "W1", "W2", "BIG"};
  for (std::size_t i = 0; i < codes.size(); ++i) addSeries(codes[i], values[i]);
  for (const int labels : {0, 1}) {
    SCOPED_TRACE(labels ? "with observation labels" : "without labels");
    work.settings.observationLabelsFlag = labels;
    work.settings.decimalsSetting = 2;
    platform.documents.clear();
    select(codes, 0, 6);
    printByKind(work, kNoWindow, "", 3);
    const auto printed = pages();
    ASSERT_EQ(printed.size(), 1u);
    const std::vector<std::string>& lines = printed[0];
    const std::size_t leading = labels ? 29 : 14;
    // Blocks of three series (two with labels), each a header and its seven rows.
    std::size_t code = 0;
    for (std::size_t at = 1; at < lines.size(); at += 8) {
      const std::string& header = lines[at];
      // The columns follow the period (and label) field. A code's field is one narrower than
      // its values' ("%14s " over "%15s "), so the k-th code ends k + 1 characters before its
      // column does; the labels' heading is one narrower than the labels ("%14s " over "%15s").
      std::vector<std::size_t> ends;
      std::vector<std::size_t> blockCodes;
      std::size_t from = leading;
      while (from < header.size()) {
        const std::size_t start = header.find_first_not_of(' ', from);
        if (start == std::string::npos) break;
        const std::size_t end = header.find(' ', start);
        ASSERT_LT(code, codes.size());
        EXPECT_EQ(header.substr(start, end == std::string::npos ? end : end - start), codes[code]);
        ends.push_back((end == std::string::npos ? header.size() : end) + 1 + ends.size() +
                       (labels ? 1 : 0));
        blockCodes.push_back(code++);
        from = end == std::string::npos ? header.size() : end;
      }
      ASSERT_FALSE(ends.empty()) << header;
      ASSERT_LE(at + 7, lines.size() - 1);
      for (int t = 0; t < 7; ++t) {
        const std::string& row = lines[at + 1 + static_cast<std::size_t>(t)];
        EXPECT_LE(row.size(), 64u) << row;
        EXPECT_EQ(std::stoi(row.substr(0, 14)), t + 1) << row;
        std::size_t columnStart = leading;
        for (std::size_t k = 0; k < ends.size(); ++k) {
          const double expected = values[blockCodes[k]][static_cast<std::size_t>(t)];
          const std::string cell = columnStart < row.size()
                                       ? row.substr(columnStart, ends[k] - columnStart)
                                       : std::string();
          columnStart = ends[k];
          if (std::isnan(expected)) {
            EXPECT_EQ(cell.find_first_not_of(' '), std::string::npos) << row;
            continue;
          }
          // The value, whole, is all its column holds and ends exactly at the column's end,
          // with a blank after it.
          ASSERT_GE(row.size(), columnStart) << row;
          ASSERT_NE(cell.back(), ' ') << row;
          EXPECT_TRUE(columnStart == row.size() || row[columnStart] == ' ') << row;
          const std::size_t first = cell.find_last_of(' ') + 1;
          EXPECT_EQ(cell.find_first_not_of(' '), first) << row;
          const double read = std::strtod(cell.c_str() + first, nullptr);
          EXPECT_NEAR(read, expected, std::fabs(expected) * 1e-7 + 0.005) << cell;
        }
      }
    }
    EXPECT_EQ(code, codes.size());
  }
}

// Observation labels are padded by characters, so a row with accented letters keeps its values
// in the columns of the others, and a blank always stands between a label and its value: a
// value that fills its column widens the block's first column by the blank.
TEST_F(ListingTest, LabelsArePaddedByCharactersAndNeverTouchTheirValues) {
  work.settings.observationLabelsFlag = 1;
  work.settings.decimalsSetting = 2;
  work.seriesStore.dataType = kAnnual;
  const char* labels[] = {"UNO", "añoñoño", "Cádiz", "ÑÑÑÑÑÑÑÑÑÑÑÑ", "2012"};
  for (int t = 0; t < 5; ++t)
    std::snprintf(work.seriesStore.observationLabels[t], kObservationLabelSize, "%s", labels[t]);
  struct Case {
    const char* name;
    std::vector<double> values;
    std::vector<std::string> rows;  // header first, trailing blanks dropped
  };
  const Case cases[] = {
      {"ordinary values keep the columns of fifteen",
       {6, 7, 8, 9, 10},
       {"  Período       Etiquetas                A",
        "      1                   UNO           6.00",
        "      2               añoñoño           7.00",
        "      3                 Cádiz           8.00",
        "      4          ÑÑÑÑÑÑÑÑÑÑÑÑ           9.00",
        "      5                  2012          10.00"}},
      {"wide values widen the column by the blank",
       {6, 7, -1e15, 999999999999.99, 1e15},
       {"  Período       Etiquetas                      A",
        "      1                   UNO                 6.00",
        "      2               añoñoño                 7.00",
        "      3                 Cádiz -1000000000000000.00",
        "      4          ÑÑÑÑÑÑÑÑÑÑÑÑ      999999999999.99",
        "      5                  2012  1000000000000000.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work.seriesStore.seriesCount = 0;
    addSeries("A", c.values);
    platform.documents.clear();
    select({"A"}, 0, 4);
    printByKind(work, kNoWindow, "", 3);
    const auto printed = pages();
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_GE(printed[0].size(), 7u);
    const std::vector<std::string> rows(printed[0].begin() + 1, printed[0].begin() + 7);
    EXPECT_EQ(rows, c.rows);
    // Counted in characters, every value ends in the same column, one past its code's end.
    for (std::size_t r = 1; r < rows.size(); ++r)
      EXPECT_EQ(characterCount(rows[r]), characterCount(rows[0]) + 2) << rows[r];
  }
}

TEST_F(ListingTest, MatrixRowsInBracesFourValuesALine) {
  work.settings.decimalsSetting = 1;
  addMatrix("UNO", 1, 1);
  addMatrix("CINCO", 1, 5);
  addMatrix("CUATRO", 1, 4);
  select({"UNO", "CINCO", "NADA", "CUATRO"}, 0, 0, 1);
  printByKind(work, kNoWindow, "", 2);
  const auto printed = pages();
  ASSERT_EQ(printed.size(), 1u);
  const std::vector<std::string> expected = {
      "      Listado de Matrices                Página.:   1",
      "  Nombre Matriz..: UNO              Nº Filas:   1 Nº Col.:   1",
      "{            0.5 }",
      "  Nombre Matriz..: CINCO            Nº Filas:   1 Nº Col.:   5",
      "{            0.5             1.5             2.5             3.5",
      "             4.5 }",
      "  Nombre Matriz..: CUATRO           Nº Filas:   1 Nº Col.:   4",
      "{            0.5             1.5             2.5             3.5",
      " }",
  };
  EXPECT_EQ(printed[0], expected);
}

// A matrix element wider than its 15 columns keeps its place among four a line, in the
// exponent form that fits them.
TEST_F(ListingTest, AMatrixElementTooWideForItsColumnTakesTheExponentForm) {
  work.settings.decimalsSetting = 2;
  addMatrix("ANCHA", 1, 3);
  double* values = work.matrixTable.entries[0].values;
  values[0] = 1e300;
  values[1] = -123456789012345.68;
  values[2] = 12345678901.5;
  select({"ANCHA"}, 0, 0, 1);
  printByKind(work, kNoWindow, "", 2);
  const auto printed = pages();
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(printed[0].size(), 3u);
  EXPECT_EQ(printed[0][2], "{ 1.0000000E+300  -1.2345679E+14  12345678901.50 }");
}

// A nonzero value that would print as zeros at the decimals setting takes the exponent form
// of its 15 columns (printf's "%.*E" with the most digits that fit after a blank), in series
// and matrix listings; zero prints as it did.
TEST_F(ListingTest, ANonzeroValueNeverPrintsAsZero) {
  work.settings.decimalsSetting = 6;
  addSeries("T", {4e-7, 6e-7, -3.948e-9, 0.0, -0.0, 1e-300, 5e-324});
  select({"T"}, 0, 6);
  printByKind(work, kNoWindow, "Listado de Series", 3);
  auto printed = pages();
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(printed[0].size(), 9u);
  const std::vector<std::string> values(printed[0].begin() + 2, printed[0].end());
  const std::vector<std::string> expected = {
      "      1        4.00000000E-07", "      2              0.000001",
      "      3        -3.9480000E-09", "      4              0.000000",
      "      5             -0.000000", "      6        1.0000000E-300",
      "      7        4.9406565E-324"};
  EXPECT_EQ(values, expected);

  work.settings.decimalsSetting = 2;
  addMatrix("CHICA", 1, 3);
  double* elements = work.matrixTable.entries[0].values;
  elements[0] = 0.004;
  elements[1] = -0.004;
  elements[2] = 0.006;
  select({"CHICA"}, 0, 0, 1);
  printByKind(work, kNoWindow, "", 2);
  printed = pages();
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_EQ(printed[1].size(), 3u);
  EXPECT_EQ(printed[1][2], "{ 4.00000000E-03  -4.0000000E-03            0.01 }");
}

TEST_F(ListingTest, ASeventeenBySeventeenMatrixContinuesWithItsHeaderOnEachPage) {
  addMatrix("M17", 17, 17);
  select({"M17"}, 0, 0, 1);
  platform.printerPageSize = Size{1200, 1000};
  printByKind(work, kNoWindow, "", 2);
  const auto printed = pages();
  // 17 rows of five lines: 85 lines, 47 a page.
  ASSERT_EQ(printed.size(), 2u);
  std::size_t lines = 0;
  int rowsOpened = 0, rowsClosed = 0;
  for (const auto& page : printed) {
    EXPECT_EQ(page[1], "  Nombre Matriz..: M17              Nº Filas:  17 Nº Col.:  17");
    for (std::size_t i = 2; i < page.size(); ++i) {
      ++lines;
      rowsOpened += page[i].front() == '{';
      rowsClosed += page[i].back() == '}';
    }
  }
  EXPECT_EQ(lines, 85u);
  EXPECT_EQ(rowsOpened, 17);
  EXPECT_EQ(rowsClosed, 17);
}

TEST_F(ListingTest, AnEmptySelectionSaysSoAndTheDialogPrintsWhatIsChosen) {
  addSeries("A", {1, 2});
  addSeries("B", {3, 4});
  select({}, 0, 1);
  printByKind(work, kNoWindow, "", 3);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "No existen series a listar");

  platform.documents.clear();
  platform.onDialog(kListingSelectionDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Selección de series");
    EXPECT_EQ(d.text(184), "Series seleccionadas");
    d.choose(3001, 1);
    d.press(5010);
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  openListingSelection(work, kNoWindow, 0, 1);
  const auto printed = pages();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0][1], "  Observac.                B");
}

// A printer page whose fixed font gives its characters less room than its average character
// width says (as the printer's font does: 64 characters take about 60 averages).
class PrinterFontPage final : public RecordingCanvas {
 public:
  using RecordingCanvas::RecordingCanvas;
  TextMetrics textMetrics() const override {
    TextMetrics metrics = RecordingCanvas::textMetrics();
    metrics.averageCharWidth += 1;
    return metrics;
  }
};

// Every text of a listing stands inside its frame, at least a character from either side,
// and no text stands on a rule: the last line of a matrix or of a block of series is one empty
// line above the next header's rule, as the last line of a page is above the closing rule.
TEST_F(ListingTest, TextsStayInsideTheFrameAndOffTheRules) {
  addMatrix("UNO", 1, 1);
  addMatrix("CUATRO", 2, 4);
  addMatrix("CINCO", 2, 5);
  for (const char* name : {"A", "B", "C", "D"}) addSeries(name, {1, 2, 3});
  struct Case {
    const char* what;
    int mode;
    std::vector<std::string> names;
    int (*painter)(Canvas&, WindowHandle);
  };
  const Case cases[] = {
      {"matrices", 1, {"UNO", "CUATRO", "CINCO"}, printMatrixListing},
      {"series in two blocks", 0, {"A", "B", "C", "D"}, printSeriesListing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.names, 0, 2, c.mode);
    PrinterFontPage page(Size{2480, 3508}, 300);
    c.painter(page, kNoWindow);
    const int advance = page.textWidth("0");
    int frameLeft = 1 << 30, frameRight = -1;
    std::vector<int> rules;
    for (const auto& op : page.ops) {
      if (op.kind != RecordingCanvas::OpKind::kLine) continue;
      if (op.rect.left == op.rect.right) {
        frameLeft = std::min(frameLeft, op.rect.left);
        frameRight = std::max(frameRight, op.rect.left);
      } else {
        rules.push_back(op.rect.top);
      }
    }
    ASSERT_GT(frameRight, frameLeft);
    int texts = 0;
    for (const auto& op : page.ops) {
      if (op.kind != RecordingCanvas::OpKind::kText) continue;
      ++texts;
      std::string text = op.text;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      const int right = op.rect.left + page.textWidth(text);
      EXPECT_GE(op.rect.left - frameLeft, advance) << op.text;
      EXPECT_GE(frameRight - right, advance) << op.text;
      for (int y : rules)
        EXPECT_TRUE(y < op.rect.top || y > op.rect.bottom) << op.text << " stands on the rule at " << y;
    }
    EXPECT_GT(texts, 8);
  }
}

}  // namespace
}  // namespace tarsil
