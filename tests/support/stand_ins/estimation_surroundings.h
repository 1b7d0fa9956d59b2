// Stand-ins for what the estimation tests keep out: the report subsystem (its two entries
// record what a report would read from the work), the shell's grid, help and "No ensamblada"
// box, the decimals dialog, and the statements of other subsystems that these tests never run.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "workspace.h"

namespace tarsil {

// What a report would find in the work when it is shown.
struct ReportCapture {
  struct Report {
    int code = 0;
    int first = 0;
    int last = 0;
    std::map<std::string, double> scalars;
    std::map<std::string, std::vector<double>> matrices;
    std::vector<std::string> series;
    // Each series' first 20 observations, NaN where missing.
    std::map<std::string, std::vector<double>> seriesValues;
  };
  std::vector<Report> reports;
  int residualSeriesCalls = 0;

  static std::string trimmed(const char* name) {
    std::string text(name);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  void take(Workspace& work, int code, int first, int last) {
    Report report{code, first, last, {}, {}, {}, {}};
    for (int i = 0; i < work.scalarCount; ++i) {
      report.scalars[trimmed(work.scalarTable.entries[i].name)] = work.scalarTable.entries[i].value;
    }
    for (int i = 0; i < work.matrixTable.count; ++i) {
      const MatrixEntry& m = work.matrixTable.entries[i];
      report.matrices[trimmed(m.name)] = std::vector<double>(m.values, m.values + m.rows * m.cols);
    }
    for (int j = 0; j < work.seriesStore.seriesCount; ++j) {
      report.series.push_back(trimmed(work.seriesStore.seriesNames[j]));
      std::vector<double> values(20);
      for (int t = 0; t < 20; ++t) {
        values[t] = work.seriesStore.presence[t][j] ? work.seriesStore.values[t][j]
                                                     : std::nan("");
      }
      report.seriesValues[report.series.back()] = values;
    }
    reports.push_back(report);
  }
};
// The capture of the test under way; the report's stand-ins record into it when set.
extern ReportCapture* reportCapture;
// The help page the stand-in of the help dialog was last asked for.
extern int lastHelpPage;

}  // namespace tarsil
