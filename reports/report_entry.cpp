// The regression report entry: copies what the report needs, asks whether to show it,
// builds its lines and shows them in the result window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"
#include "reports/regression_report.h"
#include "reports/report_lines.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "reports/result_window.h"
#include "services.h"

namespace tarsil {
namespace {

ReportContext context;
ReportLines lines;
// The block of a regression report kept for the next one, every line a rule-free blank line
// (what the report's builder starts from), so that a report in a loop neither allocates its
// 4000 lines nor blanks them again; `linesAreKept` when `lines` is to go back there.
ReportLines keptLines;
bool linesAreKept = false;
// The block of the last other report closed, kept with its lines' memory so that the next one
// (a test in a loop opens one at every pass) neither allocates nor frees its lines.
ReportLines spareLines;
const std::string kBlankText = "    ";

bool isBlankLine(const ReportLine& line) { return line.group == 0 && isBlankReportText(line.text); }

// The names of `count` fields `stride` bytes apart, written over the strings the context kept
// from the last report so that their memory serves again.
void copyNames(std::vector<std::string>& names, const char* first, int stride, int count) {
  const int copied = std::clamp(count, 0, kMaxSeries);
  names.resize(static_cast<std::size_t>(copied));
  for (int i = 0; i < copied; ++i)
    names[static_cast<std::size_t>(i)].assign(
        storedNameView(first + static_cast<std::ptrdiff_t>(i) * stride, stride));
}

void copyArguments(Workspace& work, int code, int first, int last) {
  const LastRegression& r = work.lastRegression;
  context.code = code;
  context.work = &work;
  context.estimationFirst = first;
  context.estimationLast = last;
  context.reportDecimals = work.settings.decimalsSetting;
  const int scalarCount = std::clamp(work.scalarCount, 0, kScalarSlots);
  context.scalars.assign(work.scalarTable.entries, work.scalarTable.entries + scalarCount);
  if (r.lastRegressorCount > 0)
    context.dependentName.assign(storedNameView(r.lastDependentName, sizeof r.lastDependentName));
  copyNames(context.regressorNames, r.lastRegressorNames[0], kNameFieldSize,
            r.lastRegressorCount);
  copyNames(context.secondaryRegressorNames, r.lastWeightedRegressorNames[0],
            sizeof r.lastWeightedRegressorNames[0], r.lastWeightedRegressorCount);
  if (r.lastWeightedRegressorCount > 0)
    context.secondaryDependentName.assign(
        storedNameView(r.lastWeightedDependentName, sizeof r.lastWeightedDependentName));
  context.showAuxiliary = r.showAuxiliaryOption;
  context.denominatorFirst = r.goldfeldQuandtBounds.denominatorFirst;
  context.denominatorLast = r.goldfeldQuandtBounds.denominatorLast;
  context.numeratorFirst = r.goldfeldQuandtBounds.numeratorFirst;
  context.numeratorLast = r.goldfeldQuandtBounds.numeratorLast;
  context.regressionFirst = r.lastSampleFirst;
  context.regressionLast = r.lastSampleLast;
  context.auxiliaryText.assign(r.auxiliaryVariableText,
                               strnlen(r.auxiliaryVariableText, sizeof r.auxiliaryVariableText));
  context.lastMethodCode = r.lastMethodCode;
  context.crossProductsOption = r.crossProductsOption;
  context.covarianceKind = r.covarianceKind;
  context.covarianceLags = r.covarianceLags;
  context.currentLineLevel = work.statementState.lines.currentLineLevel;
}

}  // namespace

ReportContext& reportContext() { return context; }
ReportLines& reportLines() { return lines; }

int reportOutOfMemoryInReport(int firstPoint, int secondPoint, WindowHandle owner) {
  char text[96];
  std::snprintf(text, sizeof text, "No hay suficiente memoria. Ptos: %d %d", firstPoint,
                secondPoint);
  showMessage(owner, text, report_text::kCancelled, MessageIcon::kInformation,
              MessageButtons::kOk);
  return 0;
}

int allocReportLines(WindowHandle owner) {
  linesAreKept = false;
  if (spareLines.size() == static_cast<std::size_t>(kReportLineCount)) {
    lines.swap(spareLines);
    for (ReportLine& line : lines) {
      line.group = 0;
      line.text.clear();
    }
    return 0;
  }
  try {
    lines.assign(kReportLineCount, ReportLine{});
  } catch (const std::bad_alloc&) {
    lines.clear();
    reportOutOfMemoryInReport(1007, 1007, owner);
    return 102;
  }
  return 0;
}

int allocBlankReportLines(WindowHandle owner) {
  if (keptLines.size() == static_cast<std::size_t>(kReportLineCount)) {
    lines.swap(keptLines);
    linesAreKept = true;
    return 0;
  }
  const int result = allocReportLines(owner);
  if (result != 0) return result;
  for (ReportLine& line : lines) line.text = kBlankText;
  lines.clearChanged();
  linesAreKept = true;
  return 0;
}

void freeReportLines() {
  if (lines.size() == static_cast<std::size_t>(kReportLineCount)) {
    if (linesAreKept) {
      // Only lines below the mark can have changed since the block was blank; of those, the
      // ones written are blanked again.
      const std::size_t changed = lines.changedCount();
      for (std::size_t i = 0; i < changed; ++i) {
        ReportLine& line = lines[i];
        if (!isBlankLine(line)) line = ReportLine{0, kBlankText};
      }
      lines.clearChanged();
      keptLines.swap(lines);
    } else {
      spareLines.swap(lines);
    }
  }
  linesAreKept = false;
  ReportLines().swap(lines);
}

int showRegressionReport(Workspace& work, WindowHandle owner, int reportCode, int first,
                         int last) {
  // A regression whose display is off shows nothing: nothing of it is copied either.
  const bool regression = reportCode == 8 || reportCode == 13;
  if (regression && work.settings.regressionDisplayFlag == 0) return 0;
  copyArguments(work, reportCode, first, last);
  if (context.lastMethodCode == 13 &&
      (reportCode == 104 || reportCode == 10 || reportCode == 11)) {
    showMessage(owner, report_text::kUseOrdinary, report_text::kCancelled,
                MessageIcon::kInformation, MessageButtons::kOk);
    return 0;
  }
  if (regression) {
    if (showMessage(owner, report_text::kShowRegression, report_text::kNotice,
                    MessageIcon::kQuestion, MessageButtons::kYesNo) != MessageAnswer::kYes)
      return 0;
  }
  context.scrollPosition = 0;
  context.lastLine = 0;
  context.firstBlockEnd = 0;
  if (allocBlankReportLines(owner) != 0) {
    freeReportLines();
    return 0;
  }
  context.contentKind = 0;
  context.linesBlank = true;
  if (buildRegressionReport(context, lines, owner) == 0) runResultWindow(owner);
  freeReportLines();
  return 0;
}

}  // namespace tarsil
