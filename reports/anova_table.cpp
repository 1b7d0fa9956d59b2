// The analysis of variance of the last regression: the total sum of squares from the
// dependent series over the estimation sample, the residual sum of squares and the number of
// coefficients from the scalars the estimation left, and F from the table's mean squares.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "reports/number_formats.h"
#include "reports/post_estimation_tables.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {

using namespace table_detail;

namespace {

constexpr std::string_view kNoDependent = "No existe la variable dependiente";
constexpr std::string_view kPrintedTitle = "Análisis de la varianza de la regresión";
constexpr int kAnovaColumns[] = {15, 27, 39, 51, 60};

// A scalar of the copied table, first match; 0 when missing.
double scalarValue(const ReportContext& c, std::string_view name) {
  for (const ScalarEntry& entry : c.scalars) {
    const std::string stored = trimmedText(
        std::string_view(entry.name, strnlen(entry.name, sizeof entry.name)));
    if (stored == name) return entry.value;
  }
  return 0.0;
}

std::string field(double value, int decimals, int size) {
  return padLeft(fitReportNumber(value, decimals, size), size);
}

// The weight column of the last weighted regression, when the table follows one: its sums
// are those of the weighted regression, as its "_SCR", R² and F are.
int weightColumn(const ReportContext& c) {
  if (c.work->lastRegression.lastMethodCode != 13) return -1;
  return findSeriesColumn(*c.work, "_VORD");
}

}  // namespace

int showAnovaTable(Workspace& work, WindowHandle owner, std::string_view dependentName, int first,
                   int last, std::string_view title) {
  ReportContext& c = reportContext();
  c.tableDependentName = trimmedText(dependentName);
  c.tableFirst = first;
  c.tableLast = last;
  c.contentTitle = std::string(title);
  const int count = std::clamp(work.scalarCount, 0, kScalarSlots);
  c.scalars.assign(work.scalarTable.entries, work.scalarTable.entries + count);
  return showTable(work, owner, 3, buildAnovaLines);
}

int buildAnovaLines(WindowHandle owner) {
  ReportContext& c = reportContext();
  ReportLines& lines = reportLines();
  const SeriesStore& s = c.work->seriesStore;
  c.dependentColumn = findSeriesColumn(*c.work, c.tableDependentName);
  if (c.dependentColumn < 0) {
    showRefusal(owner, kNoDependent, 1);
    return 1;
  }
  const int first = std::max(c.tableFirst, 0);
  const int last = std::min(c.tableLast, kMaxObservations - 1);
  const int weight = weightColumn(c);
  // The total sum of squares about the mean. After a weighted regression it is that of the
  // weighted regression, sum w²(y - ȳw)² with ȳw = sum w²y / sum w², and its rows of weight 0
  // count in no degrees of freedom.
  int n = 0;
  long double total = 0;
  if (weight < 0) {
    n = std::max(last - first + 1, 0);
    long double sum = 0;
    for (int t = first; t <= last; ++t) sum += s.values[t][c.dependentColumn];
    const long double mean = n > 0 ? sum / n : 0;
    for (int t = first; t <= last; ++t) {
      const long double d = s.values[t][c.dependentColumn] - mean;
      total += d * d;
    }
  } else {
    long double weightedSum = 0;
    long double squaredWeights = 0;
    for (int t = first; t <= last; ++t) {
      const long double w = s.values[t][weight];
      if (w != 0) ++n;
      weightedSum += w * w * s.values[t][c.dependentColumn];
      squaredWeights += w * w;
    }
    const long double mean = squaredWeights > 0 ? weightedSum / squaredWeights : 0;
    for (int t = first; t <= last; ++t) {
      const long double w = s.values[t][weight];
      const long double d = w * (s.values[t][c.dependentColumn] - mean);
      total += d * d;
    }
  }

  const double residual = scalarValue(c, "_SCR");
  const double k = scalarValue(c, "_NREG");
  const double regression = static_cast<double>(total) - residual;
  const double regressionFreedom = k - 1;
  const double residualFreedom = n - k;
  const double totalFreedom = n - 1;
  auto mean2 = [](double sumOfSquares, double freedom) {
    return freedom > 0 ? sumOfSquares / freedom : 0.0;
  };
  // F is the ratio of the table's own mean squares, whatever covariance the estimation used.
  // It needs both degrees of freedom above 0 and a residual sum of squares above 0; a
  // negative F (a regression sum of squares below 0, as without a constant) is no F statistic.
  const bool fDefined = regressionFreedom > 0 && residualFreedom > 0 && residual > 0 &&
                        regression >= 0;
  double f = 0.0;
  double probability = 0.0;
  if (fDefined) {
    f = mean2(regression, regressionFreedom) / mean2(residual, residualFreedom);
    computeProbability('f', f, regressionFreedom, residualFreedom, &probability, owner);
  }
  // The probability keeps to the 7 characters right of its column rule, so that its exponent
  // form (a probability below 0.00005) is never crossed by the rule.
  const std::string probabilityText =
      fDefined ? fitReportNumber(probability, 4, 8) : undefinedReportField(8);
  // F keeps to 5 characters while its fixed form shows it; an F that needs the exponent form
  // there takes the 9 characters between its column rules and is written as the regression
  // report writes it, with the same digits (1.874E+17, not 2E+17).
  const std::string fText = fDefined ? fitReportNumber(f, 4, 6) : undefinedReportField(6);
  const std::string fAndProbability =
      fDefined && fText.find('E') != std::string::npos
          ? " " + padLeft(fitReportNumber(f, 4, 10), 9) + padLeft(probabilityText, 8)
          : "  " + padLeft(fText, 6) + padLeft(probabilityText, 10);

  lines[0] = {0, "Fuente de       Suma de    Grados de     Media        F     Prob>F   "};
  lines[1] = {0, "variación      cuadrados   libertad    cuadrática"};
  lines[2] = {1, "Regresión      " + field(regression, 4, 10) + field(regressionFreedom, 0, 8) +
                     "      " + field(mean2(regression, regressionFreedom), 4, 10) +
                     fAndProbability};
  lines[3] = {1, "Residual       " + field(residual, 4, 10) + field(residualFreedom, 0, 8) +
                     "      " + field(mean2(residual, residualFreedom), 4, 10) + " "};
  lines[4] = {0, "Total          " + field(regression + residual, 4, 10) +
                     field(totalFreedom, 0, 8) + "      " +
                     field(mean2(regression + residual, totalFreedom), 4, 10) + " "};
  c.lastLine = 4;
  c.tableEnd = 4;
  return 0;
}

int printAnovaTable(Canvas& page, WindowHandle owner) {
  (void)owner;
  const ReportContext& c = reportContext();
  const ReportLines& lines = reportLines();
  if (c.work == nullptr || lines.size() < 5) return 0;  // no table has been built
  page.setFont(FontKind::kFixed);
  const PrintBox box = printBoxFor(page, c.printColumns);
  const Pen framePen{kBlack, 3, PenStyle::kSolid};
  const Pen columnPen{kBlack, 1, PenStyle::kSolid};
  page.setPen(framePen);
  page.setTransparentText(true);
  auto rule = [&](int row) { page.line(box.left, box.rowY(row), box.right, box.rowY(row)); };
  auto atLeft = [&](int row, const std::string& text) {
    const bool whole = characterCount(text) <= c.printColumns + 1;
    page.textOut(box.left + box.charWidth, box.rowY(row),
                 whole ? text : firstCharacters(text, c.printColumns));
  };
  rule(0);
  const std::string title(kPrintedTitle);
  const int boxChars = (box.right - box.left) / box.charWidth;
  const int width = std::min(characterCount(title), boxChars);
  page.textOut(box.left + ((box.right - box.left) - width * box.charWidth) / 2, box.rowY(1),
               title);
  rule(2);
  page.textOut(box.left + box.charWidth, box.rowY(3), c.contentTitle);
  rule(5);
  const int tableTop = box.rowY(5);
  int row = 6;
  for (int i = 0; i <= 4; ++i) {
    atLeft(row++, lines[static_cast<std::size_t>(i)].text);
    if (i < 4 && lines[static_cast<std::size_t>(i)].group !=
                     lines[static_cast<std::size_t>(i + 1)].group)
      rule(row++);
  }
  ++row;
  rule(row);
  const int bottom = box.rowY(row);
  page.line(box.left, box.rowY(0), box.left, bottom);
  page.line(box.right, box.rowY(0), box.right, bottom);
  page.setPen(columnPen);
  for (int column : kAnovaColumns) {
    const int x = box.left + page.textWidth(std::string(static_cast<std::size_t>(column), ' '));
    page.line(x, tableTop, x, bottom);
  }
  page.setPen(framePen);
  return 0;
}

}  // namespace tarsil
