// The working state of one estimation statement, shared by its phases: reading the
// statement, the least-squares core and the statistics.
#pragma once

#include <string>
#include <vector>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

class PanelRows;

inline constexpr int kMaxTermNames = 100;
inline constexpr int kTermNameLength = 25;
inline constexpr int kListTextLength = 255;

// A series a regressor term reads: over the estimation sample moved by `shift`, or at the one
// row `fixedRow` of an observation term (kEveryRow when that row is not known).
struct SeriesTermRead {
  static constexpr int kSampleRows = -1;
  static constexpr int kEveryRow = -2;
  std::string series;
  int shift = 0;
  int fixedRow = kSampleRows;
  int term = -1;  // the term's column in the regressor matrix
};

struct EstimationRun {
  EstimationRun(Workspace& w, StatementLines& l, WindowHandle o) : work(w), lines(l), owner(o) {}
  Workspace& work;
  StatementLines& lines;
  WindowHandle owner;
  int methodCode = 0;
  int position = 0;
  std::string dependentName;
  std::string word;
  std::vector<std::string> termNames;  // as written: "X", "1", "X(-2)", "X[1990]"
  std::vector<std::string> listNames; // as the brace list reads them (temporaries by name)
  std::string listText;
  std::vector<SeriesTermRead> seriesRead;  // the series terms, in their order
  int termIndex = -1;
  int smallestShift = -1;
  int shiftTemporaryCount = 1;
  int largestLag = 0;
  int largestLead = 0;
  int listEnded = 0;
  int savedLevel = 0;
  // CR estimates over the last regression's sample without narrowing it again.
  bool narrowsSample = true;
  // The last generated matrix statement copied its data straight from the store and found
  // every value finite.
  bool builtFinite = false;
  // The dependent's and the regressors' matrices were copied straight from the store: they
  // hold the very values the estimation read.
  bool dependentGathered = false;
  bool regressorsGathered = false;

  int termCount() const { return static_cast<int>(termNames.size()); }
  std::string& text() { return lines.current(); }
};

// The phases of runRegressionStatement; each returns 1 done or 0 after its message (the
// caller then deletes the method's objects).
int readEstimationStatement(EstimationRun& run);
// Reads the next word of the current line from run.position into run.word; 0 after
// "Caracter no válido" or "Nombre demasiado largo" (point 121).
int readStatementWord(EstimationRun& run);
int estimateRegression(EstimationRun& run);
// Runs `statement` one level deeper as a matrix statement into `target` and checks that the
// matrix holds no missing or infinite value. kRefusedForData: a value is missing (or not a
// number) where the regression reads it, refused by refuseMissingData; kFailed: the matrix
// language refused the statement with its own message, the caller adds its own.
enum class DataBuild { kBuilt, kFailed, kRefusedForData };
DataBuild runGeneratedDataMatrix(EstimationRun& run, const std::string& statement,
                                 std::string_view target);

// Refusals of a valid statement for its data (data_refusals.cpp): one box naming the cause,
// the term as written and the first observation concerned, and refusalNamedCause set so that
// a dialog that ran the statement adds none. Each returns 0.
// The data matrix `target` ("_YDEP" or "_XIND") holds a missing or not finite value over the
// estimation sample: "Existen valores missing: [term] en label", point 62.
int refuseMissingData(EstimationRun& run, std::string_view target);
// The weight of a weighted estimation missing or not finite at the estimation sample's
// observation `index` (0 its first), point 8511.
int refuseMissingWeight(EstimationRun& run, int index);
// "La muestra es muy pequeña", point 293.
int refuseSampleTooSmall(EstimationRun& run);
// In a panel work: true when every lag and lead term finds, at every observation of the
// estimation sample, the observation of the same individual it reads; otherwise false after
// one refusal at the first observation that does not: the missing-values message when the
// individual lacks that period between two it has, else "fuera del individuo" with the
// sample inside entryFirst..entryLast (the sample before the lags narrowed it) that runs with
// the most observations.
bool panelShiftsFound(EstimationRun& run, const PanelRows& panel, int entryFirst,
                      int entryLast);
// "Demasiados regresores", then the inversion's and the engine's messages; returns 0.
int refuseTooManyRegressors(EstimationRun& run);
// CR: 1 when the statement restricts the last regression (its dependent variable, fewer
// regressors); 0 after its message.
bool restrictsLastRegression(EstimationRun& run);

}  // namespace tarsil
