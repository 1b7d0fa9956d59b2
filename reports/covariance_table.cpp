// The covariance matrix of the estimators: "_COV" labelled with the regressor names, one
// element of its lower triangle per line.
#include <algorithm>

#include "reports/number_formats.h"
#include "reports/post_estimation_tables.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {

using namespace table_detail;

namespace {

constexpr std::string_view kNoCovariance = "No existe la matriz de covarianza";
constexpr std::string_view kPrintedTitle = "Matriz de covarianza de los estimadores";

std::string regressorName(const ReportContext& c, int i) {
  const std::string name =
      i < static_cast<int>(c.tableRegressorNames.size())
          ? c.tableRegressorNames[static_cast<std::size_t>(i)]
          : std::string();
  return padRight(name, kNameLength);
}

// The lines of the lower triangle, at most `limit` of them.
std::vector<std::string> covarianceLines(const ReportContext& c, const MatrixEntry& cov,
                                         int limit) {
  std::vector<std::string> lines;
  for (int i = 0; i < cov.rows; ++i) {
    for (int j = 0; j <= i; ++j) {
      if (static_cast<int>(lines.size()) >= limit) return lines;
      const long at = static_cast<long>(i) * cov.cols + j;
      const double value = j < cov.cols && at < kMatrixBlockSize ? cov.values[at] : 0.0;
      std::string text = j == 0 ? std::string(12, ' ') + regressorName(c, i)
                                : std::string(24, ' ');
      text += regressorName(c, j);
      text += fitTableNumberAfter(text, c.reportDecimals, value, 15);
      lines.push_back(std::move(text));
    }
  }
  return lines;
}

}  // namespace

int showCovarianceMatrix(Workspace& work, WindowHandle owner, int regressorCount,
                         std::string_view regressorNames, std::string_view title) {
  ReportContext& c = reportContext();
  c.regressorCount = regressorCount;
  c.tableRegressorNames = splitJoinedNames(regressorNames, std::clamp(regressorCount, 0, 100));
  c.contentTitle = std::string(title);
  return showTable(work, owner, 1, buildCovarianceLines);
}

int buildCovarianceLines(WindowHandle owner) {
  ReportContext& c = reportContext();
  ReportLines& lines = reportLines();
  c.scrollPosition = 0;
  c.lastLine = 0;
  c.covarianceSlot = findMatrix(*c.work, "_COV");
  if (c.covarianceSlot < 0 || c.work->matrixTable.entries[c.covarianceSlot].values == nullptr) {
    c.covarianceSlot = -1;
    showRefusal(owner, kNoCovariance, 1);
    return 1;
  }
  const MatrixEntry& cov = c.work->matrixTable.entries[c.covarianceSlot];
  const auto texts = covarianceLines(c, cov, static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) lines[i] = ReportLine{1, texts[i]};
  c.lastLine = std::max(0, static_cast<int>(texts.size()) - 1);
  return 0;
}

int printCovarianceMatrix(Canvas& page, WindowHandle owner) {
  const ReportContext& c = reportContext();
  if (c.work == nullptr || c.covarianceSlot < 0 ||
      c.covarianceSlot >= c.work->matrixTable.count ||
      c.work->matrixTable.entries[c.covarianceSlot].values == nullptr)
    return 0;
  const MatrixEntry& cov = c.work->matrixTable.entries[c.covarianceSlot];
  const std::string title = c.contentTitle;
  PagedTablePrintout printout(page, owner, c.printColumns,
                              [&title](PagedTablePrintout& p, int pageNumber) {
                                char number[8];
                                std::snprintf(number, sizeof number, "%3d", pageNumber);
                                p.centred(0, padTo69("      " + std::string(kPrintedTitle) +
                                                     "      Página.: " + number + "  "));
                                p.rule(0);
                                p.rule(2);
                                p.centred(3, padTo69(" " + padRight(title, 50) + "       "));
                                p.rule(5);
                                return 6;
                              });
  for (const std::string& text : covarianceLines(c, cov, kReportLineCount))
    if (!printout.line(text)) return 1;
  return printout.finish();
}

}  // namespace tarsil
