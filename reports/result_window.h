// The result window (template 1145, menu "MENU13") that shows a report or a table, and its
// printout.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window_handle.h"
#include "reports/report_lines.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kResultWindowTemplate = 1145;
inline constexpr int kCommandPrint = 2006;
inline constexpr int kCommandExit = 2021;

// Runs the result window modally over the module's context and lines; returns when it closes.
int runResultWindow(WindowHandle owner);

// The window's print dispatcher: kinds 0 to 3 are its four contents.
int printResultWindow(WindowHandle owner, PrintKind kind);
// Page painter of kind 0: the report of the result window, over as many pages as it needs.
int printRegressionReport(Canvas& page, WindowHandle owner);

// The caption of the window for its content and report code.
std::string resultWindowCaption(const ReportContext& context);
// The printed title and subtitle (empty when none) of a report.
std::string printedReportTitle(const ReportContext& context);
std::string printedReportSubtitle(const ReportContext& context);

// What a report shows from line `from` on: its lines and the group rules between them.
struct ReportRow {
  bool rule = false;  // a rule drawn after line `line`
  int line = 0;
};
std::vector<ReportRow> reportRows(const ReportContext& context, const ReportLines& lines,
                                  int from);

}  // namespace tarsil
