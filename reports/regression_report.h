// Builds the text of a regression or test report from the named results in the work.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_handle.h"
#include "reports/report_lines.h"

namespace tarsil {

// Fills `lines` (4000 of them) and the context's marks: 0 when done, 1 after an error box.
int buildRegressionReport(ReportContext& context, ReportLines& lines, WindowHandle owner);

// The caption a regression block gives the window that asked for the report: code 8 by
// its covariance kind (1, 2, 3), code 13; nothing for any other code or kind.
std::optional<std::string> regressionOwnerCaption(int code, int covarianceKind,
                                                  int covarianceLags);

// Names joined by `separator` while the text is shorter than `limit` characters; a name
// that starts below the limit is appended whole. `stopped` tells whether names were left out.
std::string joinReportNames(const std::vector<std::string>& names, std::string_view separator,
                            int limit, bool* stopped = nullptr);
// "<label of first> - <label of last>", trailing blanks removed.
std::string samplePeriodText(const SeriesStore& series, int first, int last);

}  // namespace tarsil
