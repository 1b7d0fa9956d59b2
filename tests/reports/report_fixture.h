// A small work with the results of a regression, read from tests/fixtures/reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reports/report_lines.h"
#include "workspace.h"

namespace tarsil::testing {

// A work of annual data 1990..1997 with the [work] section of regression.txt and the
// named sections (e.g. "base", "GD") stored as series, matrices and scalars.
std::unique_ptr<Workspace> regressionWork(const std::vector<std::string>& sections);

void setSeries(Workspace& work, const std::string& name, int first,
               const std::vector<double>& values);
void setMatrix(Workspace& work, const std::string& name, int rows, int cols,
               const std::vector<double>& values);
void setScalar(Workspace& work, const std::string& name, double value);
void removeScalar(Workspace& work, const std::string& name);
// Records the last regression: dependent Y, the regressors given, the estimation sample.
void setLastRegression(Workspace& work, const std::vector<std::string>& regressors);
void setSecondaryRegressors(Workspace& work, const std::string& dependent,
                            const std::vector<std::string>& regressors);
int seriesIndex(const Workspace& work, const std::string& name);

// Fills `context` from the work as the report entry does and builds the lines of `code`.
int buildReport(Workspace& work, int code, ReportContext& context, ReportLines& lines);

}  // namespace tarsil::testing
