#include "report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "reports/regression_report.h"

namespace tarsil::testing {
namespace {

void padInto(char* field, int size, const std::string& text) {
  std::memset(field, ' ', static_cast<std::size_t>(size - 1));
  std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), size - 1));
  field[size - 1] = '\0';
}

bool sameName(const char* stored, const std::string& name) {
  char padded[kNameFieldSize];
  padInto(padded, kNameFieldSize, name);
  return std::strncmp(stored, padded, kNameLength) == 0;
}

}  // namespace

int seriesIndex(const Workspace& work, const std::string& name) {
  for (int j = 0; j < work.seriesStore.seriesCount; ++j)
    if (sameName(work.seriesStore.seriesNames[j], name)) return j;
  return -1;
}

void setSeries(Workspace& work, const std::string& name, int first,
               const std::vector<double>& values) {
  SeriesStore& store = work.seriesStore;
  int j = seriesIndex(work, name);
  if (j < 0) {
    j = store.seriesCount++;
    padInto(store.seriesNames[j], kNameFieldSize, name);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    store.values[first + static_cast<int>(i)][j] = values[i];
    store.presence[first + static_cast<int>(i)][j] = 1;
  }
}

void setMatrix(Workspace& work, const std::string& name, int rows, int cols,
               const std::vector<double>& values) {
  MatrixTable& table = work.matrixTable;
  int k = 0;
  while (k < table.count && !sameName(table.entries[k].name, name)) ++k;
  if (k == table.count) ++table.count;
  double* block = allocateMatrixBlock(work, k);
  MatrixEntry& entry = table.entries[k];
  entry.values = block;
  padInto(entry.name, kNameFieldSize, name);
  entry.rows = static_cast<int16_t>(rows);
  entry.cols = static_cast<int16_t>(cols);
  std::copy(values.begin(), values.end(), block);
}

void setScalar(Workspace& work, const std::string& name, double value) {
  int k = 0;
  while (k < work.scalarCount && !sameName(work.scalarTable.entries[k].name, name)) ++k;
  ASSERT_LT(k, kMaxScalars) << name;
  if (k == work.scalarCount) ++work.scalarCount;
  padInto(work.scalarTable.entries[k].name, kNameFieldSize, name);
  work.scalarTable.entries[k].value = value;
}

void removeScalar(Workspace& work, const std::string& name) {
  for (int k = 0; k < work.scalarCount; ++k) {
    if (!sameName(work.scalarTable.entries[k].name, name)) continue;
    for (int m = k + 1; m < work.scalarCount; ++m)
      work.scalarTable.entries[m - 1] = work.scalarTable.entries[m];
    --work.scalarCount;
    return;
  }
}

void setLastRegression(Workspace& work, const std::vector<std::string>& regressors) {
  LastRegression& r = work.lastRegression;
  std::snprintf(r.lastDependentName, sizeof r.lastDependentName, "Y");
  for (std::size_t i = 0; i < regressors.size(); ++i)
    std::snprintf(r.lastRegressorNames[i], kNameFieldSize, "%s", regressors[i].c_str());
  r.lastRegressorCount = static_cast<int32_t>(regressors.size());
  r.lastSampleFirst = 0;
  r.lastSampleLast = 7;
  work.settings.estimationSampleFirst = 0;
  work.settings.estimationSampleLast = 7;
}

void setSecondaryRegressors(Workspace& work, const std::string& dependent,
                            const std::vector<std::string>& regressors) {
  LastRegression& r = work.lastRegression;
  std::snprintf(r.lastWeightedDependentName, sizeof r.lastWeightedDependentName, "%s",
                dependent.c_str());
  for (std::size_t i = 0; i < regressors.size(); ++i)
    std::snprintf(r.lastWeightedRegressorNames[i], sizeof r.lastWeightedRegressorNames[i], "%s",
                  regressors[i].c_str());
  r.lastWeightedRegressorCount = static_cast<int32_t>(regressors.size());
}

int buildReport(Workspace& work, int code, ReportContext& c, ReportLines& lines) {
  const LastRegression& r = work.lastRegression;
  c = ReportContext{};
  c.code = code;
  c.work = &work;
  c.estimationFirst = work.settings.estimationSampleFirst;
  c.estimationLast = work.settings.estimationSampleLast;
  c.reportDecimals = work.settings.decimalsSetting;
  c.scalars.assign(work.scalarTable.entries, work.scalarTable.entries + work.scalarCount);
  c.dependentName = r.lastDependentName;
  for (int i = 0; i < r.lastRegressorCount; ++i) c.regressorNames.push_back(r.lastRegressorNames[i]);
  for (int i = 0; i < r.lastWeightedRegressorCount; ++i)
    c.secondaryRegressorNames.push_back(r.lastWeightedRegressorNames[i]);
  c.secondaryDependentName = r.lastWeightedDependentName;
  c.showAuxiliary = r.showAuxiliaryOption;
  c.denominatorFirst = r.goldfeldQuandtBounds.denominatorFirst;
  c.denominatorLast = r.goldfeldQuandtBounds.denominatorLast;
  c.numeratorFirst = r.goldfeldQuandtBounds.numeratorFirst;
  c.numeratorLast = r.goldfeldQuandtBounds.numeratorLast;
  c.auxiliaryText = r.auxiliaryVariableText;
  c.lastMethodCode = r.lastMethodCode;
  c.covarianceKind = r.covarianceKind;
  c.covarianceLags = r.covarianceLags;
  if (static_cast<int>(lines.size()) != kReportLineCount) lines.assign(kReportLineCount, ReportLine{});
  return buildRegressionReport(c, lines, kNoWindow);
}

std::unique_ptr<Workspace> regressionWork(const std::vector<std::string>& sections) {
  auto work = std::make_unique<Workspace>();
  EXPECT_TRUE(createWorkStores(*work, kNoWindow));
  SeriesStore& store = work->seriesStore;
  store.dataType = kAnnual;
  store.observationCount = 8;
  for (int t = 0; t < kMaxObservations; ++t)
    padInto(store.periodLabels[t], kPeriodLabelSize, t < 8 ? std::to_string(1990 + t) : "");

  std::ifstream file("tests/fixtures/reports/regression.txt");
  EXPECT_TRUE(file.good()) << "run from the project root";
  std::string line;
  std::string section;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    if (section != "work" &&
        std::find(sections.begin(), sections.end(), section) == sections.end())
      continue;
    std::istringstream words(line);
    std::string kind;
    std::string name;
    words >> kind >> name;
    if (kind == "series") {
      int first = 0;
      words >> first;
      std::vector<double> values;
      for (double v; words >> v;) values.push_back(v);
      setSeries(*work, name, first, values);
    } else if (kind == "matrix") {
      int rows = 0;
      int cols = 0;
      words >> rows >> cols;
      std::vector<double> values;
      for (double v; words >> v;) values.push_back(v);
      setMatrix(*work, name, rows, cols, values);
    } else if (kind == "scalar") {
      double value = 0;
      words >> value;
      setScalar(*work, name, value);
    }
  }
  return work;
}

}  // namespace tarsil::testing
