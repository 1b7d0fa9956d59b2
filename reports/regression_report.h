// Builds the text of a regression or test report from the named results in the work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_handle.h"
#include "reports/report_lines.h"

namespace tarsil {

// Fills `lines` (4000 of them) and the context's marks: 0 when done, 1 after an error box.
int buildRegressionReport(ReportContext& context, ReportLines& lines, WindowHandle owner);

// Names joined by `separator` while the text is shorter than `limit` characters; a name
// that starts below the limit is appended whole. `stopped` tells whether names were left out.
std::string joinReportNames(const std::vector<std::string>& names, std::string_view separator,
                            int limit, bool* stopped = nullptr);
// "<label of first> - <label of last>", trailing blanks removed.
std::string samplePeriodText(const SeriesStore& series, int first, int last);

}  // namespace tarsil
