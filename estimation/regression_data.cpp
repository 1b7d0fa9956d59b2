// The rows the last regression read, copied when it completes and compared by the tests that
// read its series again.
#include "estimation/regression_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "estimation/messages.h"
#include "estimation/work_objects.h"
#include "services.h"

namespace tarsil {
namespace {

struct SpanRead {
  std::string name;
  int first = 0;
  int last = -1;
};

std::string trimmedName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  std::string upper(name);
  for (char& c : upper) c = upperByte(c);
  return upper;
}

// The spans each series was read over, those of one series that overlap or touch made one.
std::vector<SpanRead> spansRead(const EstimationRun& run) {
  const Workspace& work = run.work;
  const int first = work.settings.estimationSampleFirst;
  const int last = work.settings.estimationSampleLast;
  const int rows = work.seriesStore.observationCount > 0
                       ? std::min(work.seriesStore.observationCount, kMaxObservations)
                       : kMaxObservations;
  std::vector<SpanRead> spans;
  spans.push_back({trimmedName(run.dependentName), first, last});
  for (const SeriesTermRead& term : run.seriesRead) {
    SpanRead span{trimmedName(term.series), first + term.shift, last + term.shift};
    if (term.fixedRow >= 0) span.first = span.last = term.fixedRow;
    if (term.fixedRow == SeriesTermRead::kEveryRow) {
      span.first = 0;
      span.last = rows - 1;
    }
    spans.push_back(span);
  }
  if (work.lastRegression.weightedRegression == 1) spans.push_back({"_VORD", first, last});
  std::sort(spans.begin(), spans.end(), [](const SpanRead& a, const SpanRead& b) {
    return std::tie(a.name, a.first) < std::tie(b.name, b.first);
  });
  std::vector<SpanRead> merged;
  for (SpanRead& span : spans) {
    span.first = std::max(span.first, 0);
    span.last = std::min(span.last, kMaxObservations - 1);
    if (span.last < span.first) continue;
    if (!merged.empty() && merged.back().name == span.name &&
        span.first <= merged.back().last + 1) {
      merged.back().last = std::max(merged.back().last, span.last);
    } else {
      merged.push_back(std::move(span));
    }
  }
  return merged;
}

// The copy of the regression under way until it completes, kept from one regression to the
// next so that its blocks keep their memory.
struct RowsReadStage {
  std::vector<SeriesRowsRead> rows;
  std::size_t used = 0;
};

RowsReadStage& rowsReadStage() {
  static thread_local RowsReadStage stage;
  return stage;
}

}  // namespace

void copyRowsRead(const EstimationRun& run) {
  const Workspace& work = run.work;
  RowsReadStage& stage = rowsReadStage();
  const std::vector<SpanRead> spans = spansRead(run);
  if (stage.rows.size() < spans.size()) stage.rows.resize(spans.size());
  stage.used = 0;
  const SeriesStore& store = work.seriesStore;
  for (const SpanRead& span : spans) {
    const int column = findSeries(work, span.name);
    if (column < 0) continue;
    SeriesRowsRead& copy = stage.rows[stage.used++];
    copy.name = span.name;
    copy.first = span.first;
    copy.last = span.last;
    const std::size_t count = static_cast<std::size_t>(span.last - span.first + 1);
    copy.values.resize(count);
    copy.presence.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const int t = span.first + static_cast<int>(i);
      copy.values[i] = store.values[t][column];
      copy.presence[i] = store.presence[t][column] != 0;
    }
  }
}

void keepRowsRead(Workspace& work) {
  LastRegression& last = work.lastRegression;
  RowsReadStage& stage = rowsReadStage();
  last.rowsRead.swap(stage.rows);
  last.rowsReadUsed = stage.used;
  stage.used = 0;
}

bool rowsReadChanged(const Workspace& work) {
  const LastRegression& last = work.lastRegression;
  const SeriesStore& store = work.seriesStore;
  for (std::size_t e = 0; e < last.rowsReadUsed && e < last.rowsRead.size(); ++e) {
    const SeriesRowsRead& copy = last.rowsRead[e];
    const int column = findSeries(work, copy.name);
    if (column < 0) continue;
    for (int t = copy.first; t <= copy.last; ++t) {
      const std::size_t i = static_cast<std::size_t>(t - copy.first);
      const int32_t present = store.presence[t][column] != 0;
      // Compared by their bits: a value changed for another with the same number (-0 for 0,
      // another NaN) is a change all the same.
      if (present != copy.presence[i] ||
          std::memcmp(&store.values[t][column], &copy.values[i], sizeof(double)) != 0) {
        return true;
      }
    }
  }
  return false;
}

bool refuseChangedRegressionData(const Workspace& work, WindowHandle owner) {
  if (!rowsReadChanged(work)) return false;
  showEngineText(owner, estimation_text::kRegressionDataChanged);
  return true;
}

}  // namespace tarsil
