// Observed and estimated values and residuals, observation by observation, from the
// dependent series and the residual series the estimation left ("_RES", or "_RESN" after a
// weighted regression).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "reports/number_formats.h"
#include "reports/post_estimation_tables.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {

using namespace table_detail;

namespace {

constexpr std::string_view kNoDependent = "No existe la variable dependiente";
constexpr std::string_view kNoResiduals = "No existe la serie de residuos";
constexpr std::string_view kHeading =
    " Período    Valores observados    Valores estimados    Residuos";
constexpr std::string_view kHeadingLabels =
    " Período  Etiquetas     Valores observ.   Valores estim.  Residuos";

std::string fieldText(const char* field, int size) {
  return trimmedText(std::string_view(field, strnlen(field, static_cast<std::size_t>(size))));
}

// The line of observation t. A value that is missing shows as blanks, and so does the
// estimated value that would need it. A blank always stands between a label and a value and
// between two values: the period is centred in one column less than its field, and a value
// that would touch the field before it takes the exponent form that fits after a blank.
std::string fittedLine(const ReportContext& c, int t) {
  const SeriesStore& s = c.work->seriesStore;
  const bool observedHere = s.presence[t][c.dependentColumn] != 0;
  const bool residualHere = s.presence[t][c.residualColumn] != 0;
  const double observed = s.values[t][c.dependentColumn];
  const double residual = s.values[t][c.residualColumn];
  const std::string blank(15, ' ');
  const std::string period = fieldText(s.periodLabels[t], kPeriodLabelSize);
  std::string line;
  if (c.labelsShown == 0) {
    line = centredLabel(period, 12);
  } else {
    line = centredLabel(period, 8) +
           padRight(firstCharacters(fieldText(s.observationLabels[t], kObservationLabelSize), 12),
                    12);
  }
  const auto value = [&](bool present, double v) {
    line += present ? fitTableNumberAfter(line, c.reportDecimals, v, 15) : blank;
    if (c.labelsShown == 0) line += "  ";
  };
  value(observedHere, observed);
  value(observedHere && residualHere, observed - residual);
  value(residualHere, residual);
  return line;
}

int firstListed(const ReportContext& c) { return std::max(c.tableFirst, 0); }
int lastListed(const ReportContext& c) { return std::min(c.tableLast, kMaxObservations - 1); }

}  // namespace

std::string_view fittedValuesHeading(int labelsShown) {
  return labelsShown != 0 ? kHeadingLabels : kHeading;
}

int showFittedValues(Workspace& work, WindowHandle owner, std::string_view dependentName, int first,
                     int last, std::string_view title, int labelsFlag, int methodCode) {
  ReportContext& c = reportContext();
  c.tableDependentName = trimmedText(dependentName);
  c.tableFirst = first;
  c.tableLast = last;
  c.contentTitle = std::string(title);
  c.labelsShown = labelsFlag != 0 ? 1 : 0;
  c.code = methodCode;
  return showTable(work, owner, 2, buildFittedValueLines);
}

int buildFittedValueLines(WindowHandle owner) {
  ReportContext& c = reportContext();
  ReportLines& lines = reportLines();
  c.dependentColumn = findSeriesColumn(*c.work, c.tableDependentName);
  if (c.dependentColumn < 0) {
    showRefusal(owner, kNoDependent, 1);
    return 1;
  }
  c.residualColumn = findSeriesColumn(*c.work, c.code == 13 ? "_RESN" : "_RES");
  if (c.residualColumn < 0) {
    showRefusal(owner, kNoResiduals, 1);
    return 1;
  }
  int count = 0;
  for (int t = firstListed(c); t <= lastListed(c) && count < static_cast<int>(lines.size()); ++t)
    lines[static_cast<std::size_t>(count++)] = ReportLine{1, fittedLine(c, t)};
  c.lastLine = std::max(0, count - 1);
  return 0;
}

int printFittedValues(Canvas& page, WindowHandle owner) {
  const ReportContext& c = reportContext();
  if (c.work == nullptr || c.dependentColumn < 0 || c.residualColumn < 0) return 0;
  const std::string title = c.contentTitle;
  const std::string heading(fittedValuesHeading(c.labelsShown));
  PagedTablePrintout printout(page, owner, c.printColumns,
                              [&](PagedTablePrintout& p, int pageNumber) {
                                char number[8];
                                std::snprintf(number, sizeof number, "%3d", pageNumber);
                                p.rule(0);
                                p.centred(1, padTo69(padRight(title, 50) + " Página.:" +
                                                     number + "  "));
                                p.rule(3);
                                p.centred(4, padTo69(heading + "    "));
                                p.rule(6);
                                return 7;
                              });
  for (int t = firstListed(c); t <= lastListed(c); ++t)
    if (!printout.line(fittedLine(c, t))) return 1;
  return printout.finish();
}

}  // namespace tarsil
