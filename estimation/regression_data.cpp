// The data the last regression read, kept when it completes and compared by the tests that
// read its series again. The values are those the regression gathered for its fit (its
// contiguous matrices): when it completes it takes them where they lie, so keeping them costs
// neither a second read of the store nor a copy (a weighted regression, which multiplies them
// in place, copies them first). The store's write counts, kept with them, spare the comparison
// when nothing has written the series since; otherwise it walks the store row by row, every
// series of a row together.
#include "estimation/regression_data.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "estimation/messages.h"
#include "estimation/work_objects.h"
#include "panel_rows.h"
#include "services.h"

namespace tarsil {
namespace {

std::string trimmedName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  std::string upper(name);
  for (char& c : upper) c = upperByte(c);
  return upper;
}

// The copy of the regression under way until it completes, kept from one regression to the
// next so that its blocks keep their memory; and, until then, the gathered values it is to
// take from where the engine gathered them.
struct DataReadStage {
  RegressionDataRead read;
  bool dependentWaiting = false;
  const double* regressorsWaiting = nullptr;  // the first value of a matrix slot's block
};

DataReadStage& dataReadStage() {
  static thread_local DataReadStage stage;
  return stage;
}

MatrixHandle newRegressorBlock() {
  return MatrixHandle(new (std::nothrow) double[kMatrixBlockSize]());
}

// Puts `block` in the place of the matrix slot's block that begins at `values`, and that block
// in `block`'s; false, changing nothing, when no slot holds it or no block can be had.
bool takeMatrixBlock(Workspace& work, const double* values, MatrixHandle& block) {
  for (int slot = 0; slot < kMatrixSlots; ++slot) {
    if (work.matrixHandles[slot].get() != values) continue;
    if (block == nullptr) block = newRegressorBlock();
    if (block == nullptr) return false;
    std::swap(work.matrixHandles[slot], block);
    MatrixEntry& entry = work.matrixTable.entries[slot];
    if (entry.values == values) entry.values = work.matrixHandles[slot].get();
    return true;
  }
  return false;
}

// The next entry of the stage, its own copy emptied.
SeriesRowsRead& nextEntry(RegressionDataRead& stage, const std::string& name, int first, int last,
                          int32_t source) {
  if (stage.series.size() <= stage.seriesUsed) stage.series.resize(stage.seriesUsed + 1);
  SeriesRowsRead& entry = stage.series[stage.seriesUsed++];
  entry.name = name;
  entry.first = first;
  entry.last = last;
  entry.source = source;
  entry.values.clear();
  entry.presence.clear();
  return entry;
}

// Rows first..last of the series in `column` copied from the store, for data the regression
// did not gather itself.
void copyFromStore(const SeriesStore& store, int column, SeriesRowsRead& entry) {
  const std::size_t count = static_cast<std::size_t>(entry.last - entry.first + 1);
  entry.values.resize(count);
  entry.presence.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int t = entry.first + static_cast<int>(i);
    entry.values[i] = store.values[t][column];
    entry.presence[i] = store.presence[t][column] != 0;
  }
}

bool sameBits(double a, double b) {
  std::uint64_t x;
  std::uint64_t y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// An entry whose values the regression gathered, ready for the walk down the rows: the store
// row of the walk's row 0, the store column, and where its value of walk row i lies.
struct GatheredRead {
  int firstRow;
  int column;
  const double* values;
  std::ptrdiff_t stride;
};

// True when no series the regression read has been written since, nor moved, nor the store
// rewritten as a whole: what it read is surely still there. Any write, even of the same
// values, leaves the answer to the comparison of the values.
bool nothingWrittenSince(const Workspace& work, const RegressionDataRead& read, std::size_t used) {
  const SeriesWriteCounts& counts = work.seriesStore.writeCounts;
  if (read.storeEpoch != counts.epoch) return false;
  for (std::size_t e = 0; e < used; ++e) {
    const SeriesRowsRead& entry = read.series[e];
    if (entry.column < 0 || findSeries(work, entry.name) != entry.column) return false;
    if (counts.column[static_cast<std::size_t>(entry.column)] != entry.writes) return false;
  }
  return true;
}

}  // namespace

void copyRowsRead(const EstimationRun& run, const double* dependent, const double* regressors,
                  int rows, int columns, bool changedInPlace) {
  const Workspace& work = run.work;
  DataReadStage& waiting = dataReadStage();
  RegressionDataRead& stage = waiting.read;
  stage.seriesUsed = 0;
  waiting.dependentWaiting = false;
  waiting.regressorsWaiting = nullptr;
  const int first = work.settings.estimationSampleFirst;
  const int last = work.settings.estimationSampleLast;
  // The gathered matrices hold the sample's rows, one a row: anything else is copied from the
  // store instead.
  const bool rowsMatch = rows == last - first + 1 && rows >= 1 && first >= 0 &&
                         last < kMaxObservations && columns >= 0;
  const bool dependentGathered = rowsMatch && run.dependentGathered && dependent != nullptr;
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  bool regressorsGathered = rowsMatch && run.regressorsGathered && regressors != nullptr &&
                            cells <= static_cast<std::size_t>(kMatrixBlockSize);
  if (regressorsGathered && changedInPlace) {
    if (stage.regressors == nullptr) stage.regressors = newRegressorBlock();
    if (stage.regressors != nullptr) {
      std::copy(regressors, regressors + cells, stage.regressors.get());
    } else {
      regressorsGathered = false;
    }
  } else if (regressorsGathered) {
    waiting.regressorsWaiting = regressors;
  }
  stage.rows = rowsMatch ? rows : 0;
  stage.columns = regressorsGathered ? columns : 0;
  stage.dependent.clear();
  if (dependentGathered && changedInPlace) {
    stage.dependent.assign(dependent, dependent + rows);
  } else if (dependentGathered) {
    waiting.dependentWaiting = true;
  }
  stage.weights.clear();

  const SeriesStore& store = work.seriesStore;
  const int storeRows = store.observationCount > 0
                            ? std::min(store.observationCount, kMaxObservations)
                            : kMaxObservations;
  const auto ownCopy = [&](const std::string& name, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, kMaxObservations - 1);
    if (to < from) return;
    const int column = findSeries(work, name);
    if (column < 0) return;
    copyFromStore(store, column, nextEntry(stage, name, from, to, SeriesRowsRead::kOwnCopy));
  };

  const std::string dependentName = trimmedName(run.dependentName);
  if (dependentGathered) {
    nextEntry(stage, dependentName, first, last, SeriesRowsRead::kFromDependent);
  } else {
    ownCopy(dependentName, first, last);
  }
  std::optional<PanelRows> panel;
  for (const SeriesTermRead& term : run.seriesRead) {
    const std::string name = trimmedName(term.series);
    if (term.fixedRow == SeriesTermRead::kEveryRow) {
      ownCopy(name, 0, storeRows - 1);
      continue;
    }
    const bool single = term.fixedRow >= 0;
    int from = single ? term.fixedRow : first + term.shift;
    int to = single ? term.fixedRow : last + term.shift;
    if (!single && term.shift != 0 && isPanelWork(work)) {
      // The shift moved within each individual: the rows read are its sources, kept as the
      // stretch that holds them all.
      if (!panel) panel.emplace(work);
      from = kMaxObservations;
      to = -1;
      for (int t = first; t <= last; ++t) {
        const int source = panel->source(t, term.shift);
        if (source < 0) continue;
        from = std::min(from, source);
        to = std::max(to, source);
      }
      ownCopy(name, from, to);
      continue;
    }
    if (regressorsGathered && term.term >= 0 && term.term < columns && from >= 0 &&
        to < kMaxObservations) {
      nextEntry(stage, name, from, to, term.term);
    } else {
      ownCopy(name, from, to);
    }
  }
  // The weights are gathered as they are read (weightsReadBuffer), before the weighting.
  if (work.lastRegression.weightedRegression == 1) {
    if (rowsMatch) {
      stage.weights.resize(static_cast<std::size_t>(rows));
      nextEntry(stage, "_VORD", first, last, SeriesRowsRead::kFromWeights);
    } else {
      ownCopy("_VORD", first, last);
    }
  }
  // Where each series stood and how often its column had been written when it was read: a
  // check that finds them all as they were need not compare a value.
  stage.storeEpoch = store.writeCounts.epoch;
  for (std::size_t e = 0; e < stage.seriesUsed; ++e) {
    SeriesRowsRead& entry = stage.series[e];
    entry.column = findSeries(work, entry.name);
    entry.writes = entry.column >= 0
                       ? store.writeCounts.column[static_cast<std::size_t>(entry.column)]
                       : 0;
  }
}

double* weightsReadBuffer(int rows) {
  RegressionDataRead& stage = dataReadStage().read;
  if (stage.weights.size() < static_cast<std::size_t>(std::max(rows, 0))) {
    stage.weights.resize(static_cast<std::size_t>(std::max(rows, 0)));
  }
  return stage.weights.data();
}

void keepRowsRead(Workspace& work, std::vector<double>& dependent) {
  DataReadStage& waiting = dataReadStage();
  RegressionDataRead& stage = waiting.read;
  if (waiting.dependentWaiting) {
    if (dependent.size() == static_cast<std::size_t>(stage.rows)) {
      stage.dependent.swap(dependent);
    } else {
      stage.dependent.clear();  // never so: the check then takes the data as changed
    }
  }
  if (waiting.regressorsWaiting != nullptr &&
      !takeMatrixBlock(work, waiting.regressorsWaiting, stage.regressors)) {
    stage.regressors.reset();  // never so: the check then takes the data as changed
  }
  waiting.dependentWaiting = false;
  waiting.regressorsWaiting = nullptr;
  std::swap(work.lastRegression.dataRead, stage);
  stage.seriesUsed = 0;
}

bool rowsReadChanged(const Workspace& work) {
  const RegressionDataRead& read = work.lastRegression.dataRead;
  const SeriesStore& store = work.seriesStore;
  const std::size_t used = std::min(read.seriesUsed, read.series.size());
  if (nothingWrittenSince(work, read, used)) return false;
  // Gathered values walked down the rows together: each store row's cells of every series
  // are read at once.
  std::vector<GatheredRead> walked;
  walked.reserve(used);
  for (std::size_t e = 0; e < used; ++e) {
    const SeriesRowsRead& entry = read.series[e];
    const int column = findSeries(work, entry.name);
    if (column < 0) continue;  // left to the test's own refusal
    const double* values = nullptr;
    std::ptrdiff_t stride = 1;
    switch (entry.source) {
      case SeriesRowsRead::kOwnCopy:
        for (int t = entry.first; t <= entry.last; ++t) {
          const std::size_t i = static_cast<std::size_t>(t - entry.first);
          const int32_t present = store.presence[t][column] != 0;
          // Compared by their bits: a value changed for another with the same number (-0 for
          // 0, another NaN) is a change all the same.
          if (present != entry.presence[i] || !sameBits(store.values[t][column], entry.values[i]))
            return true;
        }
        continue;
      case SeriesRowsRead::kFromDependent:
        if (read.dependent.size() < static_cast<std::size_t>(read.rows)) return true;
        values = read.dependent.data();
        break;
      case SeriesRowsRead::kFromWeights:
        values = read.weights.data();
        break;
      default:
        if (read.regressors == nullptr) return true;
        values = read.regressors.get() + entry.source;
        stride = read.columns;
        break;
    }
    if (entry.first == entry.last && read.rows > 1 && entry.source >= 0) {
      // One observation read into every row of its column.
      const int t = entry.first;
      if (store.presence[t][column] == 0 || !sameBits(store.values[t][column], values[0]))
        return true;
      continue;
    }
    if (entry.last - entry.first + 1 != read.rows) return true;  // never so: taken as changed
    walked.push_back({entry.first, column, values, stride});
  }
  if (walked.empty()) return false;
  const std::size_t count = walked.size();
  const GatheredRead* reads = walked.data();
  // The store's rows lie far apart, which the processor does not foresee: the cells of the
  // lowest and highest columns a few rows ahead (of the earliest and latest rows read) are
  // asked for early.
  constexpr int kAhead = 16;
  int lowest = reads[0].column;
  int highest = reads[0].column;
  int earliest = reads[0].firstRow;
  int latest = reads[0].firstRow;
  for (std::size_t e = 1; e < count; ++e) {
    lowest = std::min(lowest, reads[e].column);
    highest = std::max(highest, reads[e].column);
    earliest = std::min(earliest, reads[e].firstRow);
    latest = std::max(latest, reads[e].firstRow);
  }
  const auto askFor = [&store, lowest, highest](int t) {
    if (t >= kMaxObservations) return;
    __builtin_prefetch(&store.values[t][lowest]);
    __builtin_prefetch(&store.values[t][highest]);
    __builtin_prefetch(&store.presence[t][lowest]);
    __builtin_prefetch(&store.presence[t][highest]);
  };
  for (int i = 0; i < read.rows; ++i) {
    askFor(earliest + i + kAhead);
    if (latest != earliest) askFor(latest + i + kAhead);
    // Every gathered value was present; the differences of a row gathered without a branch.
    std::uint64_t differs = 0;
    for (std::size_t e = 0; e < count; ++e) {
      const GatheredRead& r = reads[e];
      const int t = r.firstRow + i;
      std::uint64_t now;
      std::uint64_t then;
      std::memcpy(&now, &store.values[t][r.column], sizeof now);
      std::memcpy(&then, r.values + i * r.stride, sizeof then);
      differs |= (now ^ then) | static_cast<std::uint64_t>(store.presence[t][r.column] == 0);
    }
    if (differs != 0) return true;
  }
  return false;
}

bool refuseChangedRegressionData(const Workspace& work, WindowHandle owner) {
  if (!rowsReadChanged(work)) return false;
  showEngineText(owner, estimation_text::kRegressionDataChanged);
  return true;
}

}  // namespace tarsil
