// Refusals of a valid estimation statement for its data: a value missing where the regression
// reads it, a lag or lead beyond its individual in a panel. Each is one box that names the
// cause, the term as the user wrote it and the first observation concerned; the statement
// itself is valid, so a dialog that ran it adds no box calling it invalid.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "estimation/estimation_run.h"
#include "estimation/messages.h"
#include "estimation/work_objects.h"
#include "panel_rows.h"
#include "services.h"

namespace tarsil {
namespace {

namespace text = estimation_text;

std::string trimmed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return std::string(name);
}

// The observation's label as the editor shows it; its number from 1 when it has none.
std::string observationLabel(const Workspace& work, int t) {
  const auto labels = work.seriesStore.periodLabels;
  if (labels != nullptr && t >= 0 && t < kMaxObservations) {
    std::string label = trimmed(std::string_view(labels[t], strnlen(labels[t], kPeriodLabelSize)));
    if (!label.empty()) return label;
  }
  return std::to_string(t + 1);
}

std::string termWritten(const EstimationRun& run, int term) {
  if (term < 0 || term >= run.termCount()) return std::string();
  return trimmed(run.termNames[static_cast<std::size_t>(term)]);
}

// One refusal of the run's statement, in the engine's "%s. Pto %d" form.
int refuse(EstimationRun& run, const std::string& message, int point) {
  run.work.statementState.refusalNamedCause = 1;
  showEngineMessage(run.owner, message, point);
  return 0;
}

std::string missingAt(std::string_view written, const std::string& label) {
  return formatMessage(formatMessage(text::kMissingValuesAt, trimmed(written)), label);
}

}  // namespace

std::string missingValuesAt(const Workspace& work, std::string_view written, int row) {
  return missingAt(written, observationLabel(work, row));
}

int refuseMissingData(EstimationRun& run, std::string_view target) {
  const Workspace& work = run.work;
  const SeriesStore& store = work.seriesStore;
  // The series the matrix reads, each with the term as written and, for an observation term,
  // the one row it picks.
  struct Read {
    int column;
    std::string written;
    int fixedRow;
  };
  std::vector<Read> reads;
  if (target == "_YDEP") {
    reads.push_back({findSeries(work, run.dependentName), trimmed(run.dependentName), -1});
  } else {
    for (int j = 0; j < run.termCount(); ++j) {
      const int column = findSeries(work, run.listNames[static_cast<std::size_t>(j)]);
      if (column < 0) continue;  // a number or a scalar
      int fixedRow = -1;
      for (const SeriesTermRead& term : run.seriesRead) {
        if (term.term == j && term.fixedRow >= 0) fixedRow = term.fixedRow;
      }
      reads.push_back({column, termWritten(run, j), fixedRow});
    }
  }
  const int first = std::max(work.settings.estimationSampleFirst, 0);
  const int last = std::min(work.settings.estimationSampleLast, kMaxObservations - 1);
  for (int t = first; t <= last; ++t) {
    for (const Read& read : reads) {
      if (read.column < 0) continue;
      if (store.presence[t][read.column] != 0 && std::isfinite(store.values[t][read.column])) {
        continue;
      }
      const int at = read.fixedRow >= 0 ? read.fixedRow : t;
      return refuse(run, missingAt(read.written, observationLabel(work, at)), 62);
    }
  }
  // Not found again (never so): the cause without its place.
  return refuse(run, std::string(text::kMissingValues), 62);
}

int refuseMissingWeight(EstimationRun& run, int index) {
  const LastRegression& last = run.work.lastRegression;
  // The weight of this statement, or of the weighted regression that a test's run repeats:
  // never the text another statement left in the auxiliary field (an ordering, a rank test's
  // variable).
  static_assert(sizeof last.auxiliaryVariableText == sizeof last.lastWeightExpression);
  const char* text =
      run.methodCode == kStatementMcp ? last.auxiliaryVariableText : last.lastWeightExpression;
  const std::string weight =
      trimmed(std::string_view(text, strnlen(text, sizeof last.lastWeightExpression)));
  const int row = run.work.settings.estimationSampleFirst + index;
  return refuse(run, missingAt(weight, observationLabel(run.work, row)), 8511);
}

int refuseSampleTooSmall(EstimationRun& run) {
  return refuse(run, std::string(text::kSampleTooSmall), 293);
}

namespace {

// The sample, typed as its first and last rows, that runs with the most observations: each
// of them finds the rows its lags and leads read within its individual. With `narrows` the
// engine drops, from the typed sample's start and end, the rows whose reads lie outside it
// (as readEstimationStatement does); the rows between must all find theirs. Only samples
// inside lowest..highest are looked at. count 0: none runs.
struct RunningSample {
  int typedFirst = -1;
  int typedLast = -1;
  int count = 0;
};

RunningSample largestRunningSample(const EstimationRun& run, const PanelRows& panel, int lowest,
                                   int highest, bool narrows) {
  RunningSample best;
  if (lowest < 0 || highest < lowest || highest >= kMaxObservations) return best;
  const auto size = static_cast<std::size_t>(highest - lowest + 1);
  // Per row: whether it finds every row it reads, the lowest and the highest of them, and
  // where its stretch of such rows ends.
  std::vector<char> found(size, 1);
  std::vector<int> low(size), high(size), stretchEnd(size);
  for (int t = lowest; t <= highest; ++t) {
    const auto i = static_cast<std::size_t>(t - lowest);
    low[i] = high[i] = t;
    for (const SeriesTermRead& term : run.seriesRead) {
      if (term.fixedRow != SeriesTermRead::kSampleRows || term.shift == 0) continue;
      const int source = panel.source(t, term.shift);
      if (source < 0) {
        found[i] = 0;
        break;
      }
      low[i] = std::min(low[i], source);
      high[i] = std::max(high[i], source);
    }
  }
  for (int t = highest; t >= lowest; --t) {
    const auto i = static_cast<std::size_t>(t - lowest);
    stretchEnd[i] = found[i] == 0 ? -1 : t == highest || found[i + 1] == 0 ? t : stretchEnd[i + 1];
  }
  const auto at = [&](int t) { return static_cast<std::size_t>(t - lowest); };
  // Whether the engine keeps row t as the first or last of the typed sample a..b.
  const auto kept = [&](int t, int a, int b) {
    return found[at(t)] != 0 && low[at(t)] >= a && high[at(t)] <= b;
  };
  for (int f = lowest; f <= highest; ++f) {
    if (found[at(f)] == 0 || low[at(f)] < lowest || high[at(f)] > highest) continue;
    for (int l = stretchEnd[at(f)]; l >= f && l - f + 1 > best.count; --l) {
      if (low[at(l)] < lowest || high[at(l)] > highest) continue;
      // The widest typed sample whose narrowing keeps f and l: it reaches their reads.
      int a = f;
      int b = l;
      if (narrows) {
        a = std::min({f, low[at(f)], low[at(l)]});
        b = std::max({l, high[at(f)], high[at(l)]});
        bool other = false;
        for (int t = a; t < f && !other; ++t) other = kept(t, a, b);
        for (int t = l + 1; t <= b && !other; ++t) other = kept(t, a, b);
        if (other) continue;
      }
      best = {a, b, l - f + 1};
      break;
    }
  }
  return best;
}

}  // namespace

bool panelShiftsFound(EstimationRun& run, const PanelRows& panel, int entryFirst,
                      int entryLast) {
  const int first = run.work.settings.estimationSampleFirst;
  const int last = run.work.settings.estimationSampleLast;
  for (int t = first; t <= last; ++t) {
    for (const SeriesTermRead& term : run.seriesRead) {
      if (term.fixedRow != SeriesTermRead::kSampleRows || term.shift == 0) continue;
      if (panel.source(t, term.shift) >= 0) continue;
      const std::string written = termWritten(run, term.term);
      const std::string label = observationLabel(run.work, t);
      // A period the individual lacks between two it has is a value missing there.
      if (panel.insideIndividual(t, term.shift)) {
        refuse(run, missingAt(written, label), 6523);
        return false;
      }
      // What would run: the sample with the most observations, when it leaves more than
      // there are regressors; with individuals stored first, also the data ordered by period.
      const RunningSample best =
          largestRunningSample(run, panel, entryFirst, entryLast, run.narrowsSample);
      const bool runs = best.count > run.termCount();
      std::string would(!panel.periodFirst() ? (runs ? text::kPanelOrderOrTakeSample
                                                     : text::kPanelOrderByPeriod)
                                             : (runs ? text::kPanelTakeSample
                                                     : text::kPanelNoSampleRuns));
      if (runs) {
        would = formatMessage(would, observationLabel(run.work, best.typedFirst));
        would = formatMessage(would, observationLabel(run.work, best.typedLast));
        would = formatMessage(would, std::to_string(best.count));
      }
      std::string message = formatMessage(
          formatMessage(text::kPanelShiftOutsideIndividual, written), label);
      message += ". ";
      message += would;
      refuse(run, message, 6523);
      return false;
    }
  }
  return true;
}

}  // namespace tarsil
