// The estimation's table of results: per row, the base name (completed by the method's suffix),
// the kind of object stored under it, and whether an MC or MCP statement keeps it in the work
// after the statement ends. Every other method removes all of its results when its statement
// ends, but for a typed MGN, whose results wait in the work for the MGD that reads them: of
// its series it removes only those an MC does not keep. The engine's result names and the
// owners of an opened work's series read this table; its removals of series are checked
// against it when the program is built.
#pragma once

#include <array>
#include <string_view>

namespace tarsil {

inline constexpr int kResultRows = 25;

// Rows of the table, in its order.
enum ResultRow : int {
  kResultBeta = 0, kResultNreg, kResultAnreg, kResultScr, kResultDtr, kResultDiv, kResultMtr,
  kResultCov, kResultDte, kResultMvd, kResultStvd, kResultLv, kResultAic, kResultScvd,
  kResultDtvd, kResultDcr, kResultRc, kResultDw, kResultRcc, kResultEa1, kResultProbt,
  kResultNore, kResultForla, kResultEstf, kResultRes,
};

enum class ResultObject : unsigned char { kMatrix, kScalar, kSeries };

struct ResultRowEntry {
  std::string_view baseName;
  ResultObject object;
  bool kept;  // outlives an MC or MCP statement
};

inline constexpr std::array<ResultRowEntry, kResultRows> kResultTable = {{
    {"_BETA", ResultObject::kMatrix, true},    {"_NREG", ResultObject::kScalar, true},
    {"_ANREG", ResultObject::kScalar, false},  {"_SCR", ResultObject::kScalar, true},
    {"_DTR", ResultObject::kScalar, true},     {"_DIV", ResultObject::kSeries, false},
    {"_MTR", ResultObject::kScalar, false},    {"_COV", ResultObject::kMatrix, true},
    {"_DTE", ResultObject::kMatrix, false},    {"_MVD", ResultObject::kScalar, false},
    {"_STVD", ResultObject::kScalar, false},   {"_LV", ResultObject::kScalar, false},
    {"_AIC", ResultObject::kScalar, false},    {"_SCVD", ResultObject::kScalar, false},
    {"_DTVD", ResultObject::kScalar, false},   {"_DCR", ResultObject::kScalar, false},
    {"_RC", ResultObject::kScalar, false},     {"_DW", ResultObject::kScalar, true},
    {"_RCC", ResultObject::kScalar, false},    {"_EA1", ResultObject::kScalar, false},
    {"_PROBT", ResultObject::kSeries, false},  {"_NORE", ResultObject::kScalar, true},
    {"_FORLA", ResultObject::kScalar, true},   {"_ESTF", ResultObject::kScalar, true},
    {"_RES", ResultObject::kSeries, true},
}};

// The rows of the table that hold series, in its order.
inline constexpr int kResultSeriesRowCount = [] {
  int count = 0;
  for (const ResultRowEntry& row : kResultTable) count += row.object == ResultObject::kSeries;
  return count;
}();
inline constexpr std::array<ResultRow, kResultSeriesRowCount> kResultSeriesRows = [] {
  std::array<ResultRow, kResultSeriesRowCount> rows{};
  int next = 0;
  for (int row = 0; row < kResultRows; ++row) {
    if (kResultTable[row].object == ResultObject::kSeries) rows[next++] = ResultRow(row);
  }
  return rows;
}();

// The suffix of the typed MGN's results, which wait in the work for the MGD.
inline constexpr std::string_view kWaitingNumeratorSuffix = "GN";

// The series the engine keeps in a work under names outside the table: a weighted
// regression's unweighted residuals and its weight copy, and a forecast's outputs and
// deviations under their proposed names.
inline constexpr std::string_view kKeptEngineSeriesNames[] = {"_RESN", "_VORD", "_PRED",
                                                              "_DTPVM", "_DTPVI"};

}  // namespace tarsil
