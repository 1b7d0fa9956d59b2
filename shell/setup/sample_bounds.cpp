// The current sample: bounds read from the sample dialog and MUEST, and the sample computed
// from them and from the data.
#include "shell/setup/sample_bounds.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "services.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

// first(j) and last(j) of series j: lowest and highest present observation, both 0 when none.
void seriesSpan(const SeriesStore& store, int j, int& first, int& last) {
  first = 0;
  last = 0;
  for (int t = kMaxObservations - 1; t >= 0; --t)
    if (store.presence[t][j] == 1) {
      last = t;
      break;
    }
  for (int t = 0; t < kMaxObservations; ++t)
    if (store.presence[t][j] == 1) {
      first = t;
      break;
    }
}

std::string_view labelOf(const SeriesStore& store, int t) {
  return fieldText(store.periodLabels[t], kPeriodLabelSize);
}

// The bound as a number comparable with the label values; a sub-period in range is written
// out as a label would be, so a bound that names a period equals that period's label value.
double boundValue(int dataType, int year, int sub, bool start) {
  if (dataType == kQuarterly || dataType == kMonthly) {
    const bool monthly = dataType == kMonthly;
    const int perYear = monthly ? 12 : 4;
    if (sub < 1) sub = start ? 1 : perYear;
    if (sub <= perYear) {
      char text[40];
      std::snprintf(text, sizeof text, monthly ? "%d.%02d" : "%d.%d", year, sub);
      return readPeriodValue(text);
    }
    return year + sub / (monthly ? 100.0 : 10.0);
  }
  return year;
}

// Characters up to the first of `stops` (or the end).
std::string_view upTo(std::string_view text, std::string_view stops) {
  return text.substr(0, std::min(text.find_first_of(stops), text.size()));
}

}  // namespace

int computeSampleBounds(const SeriesStore& store, int& sampleFirst, int startYear, int endYear,
                        int startSubPeriod, int endSubPeriod, int& sampleLast,
                        std::string_view startLabel, std::string_view endLabel,
                        const bool* resultSeries) {
  const int n = std::clamp(store.observationCount, 0, kMaxObservations);
  const int lastObservation = std::max(n - 1, 0);
  sampleFirst = -1;
  sampleLast = -1;
  const int seriesCount = std::min<int>(store.seriesCount, kMaxSeries);
  int latestFirst = -1;
  int earliestLast = -1;
  bool anyData = false;
  for (int j = 0; j < seriesCount; ++j) {
    if (resultSeries != nullptr && resultSeries[j]) continue;
    int first = 0, last = 0;
    seriesSpan(store, j, first, last);
    if (first == 0 && last == 0) continue;  // no data (or only observation 0)
    latestFirst = anyData ? std::max(latestFirst, first) : first;
    earliestLast = anyData ? std::min(earliestLast, last) : last;
    anyData = true;
  }
  if (startYear == 0) sampleFirst = anyData ? latestFirst : 0;
  if (endYear == 0) sampleLast = anyData ? earliestLast : n - 1;

  if (startYear == 0 && endYear == 0) {
    if (sampleLast < 0) sampleLast = n - 1;
    if (sampleFirst < 0) sampleFirst = 0;
    if (sampleLast < sampleFirst) sampleLast = sampleFirst;
    return 0;
  }

  if (store.dataType == kPanel) {
    for (int t = 0; t < n; ++t)
      if (trimmedText(labelOf(store, t)) == startLabel) {
        sampleFirst = t;
        break;
      }
    for (int t = 0; t < n; ++t)
      if (trimmedText(labelOf(store, t)) == endLabel) {
        sampleLast = t;
        break;
      }
  } else {
    if (endYear != 0) {
      const double end = boundValue(store.dataType, endYear, endSubPeriod, false);
      sampleLast = -1;
      for (int t = 0; t < n; ++t)
        if (readPeriodValue(labelOf(store, t)) > end) {
          sampleLast = t - 1;
          break;
        }
    }
    if (startYear != 0) {
      const double start = boundValue(store.dataType, startYear, startSubPeriod, true);
      sampleFirst = 0;
      for (int t = 0; t < n; ++t)
        if (readPeriodValue(labelOf(store, t)) > start) {
          sampleFirst = std::max(t - 1, 0);
          break;
        }
    }
  }
  if (sampleLast < 0) sampleLast = n - 1;
  if (sampleFirst < 0) sampleFirst = 0;
  if (sampleLast < sampleFirst) sampleLast = sampleFirst + 1;
  // Never past the last observation, and never ending before it starts.
  sampleLast = std::min(sampleLast, lastObservation);
  sampleFirst = std::min(sampleFirst, sampleLast);
  return 0;
}

void readSampleBound(Workspace& work, BoundSide side, std::string_view text) {
  const bool individualFirst =
      work.seriesStore.dataType == kPanel && work.panelStructure.firstConcept == 1;
  int year = 0;
  int sub = 0;
  const auto separator = text.find_first_of(".-");
  if (!individualFirst) {
    year = readDecimal(text.substr(0, std::min(separator, text.size())));
    if (separator != std::string_view::npos && text[separator] == '.')
      sub = readDecimal(upTo(text.substr(separator + 1), "-"));
  } else if (separator != std::string_view::npos && text[separator] == '-') {
    const std::string_view rest = text.substr(separator + 1);
    year = readDecimal(upTo(rest, "."));
    const auto point = rest.find('.');
    if (point != std::string_view::npos) sub = readDecimal(rest.substr(point + 1));
  }
  SampleBounds& bounds = work.sampleBounds;
  const std::string_view label = trimmedText(text);
  if (side == BoundSide::kStart) {
    bounds.startYear = year;
    bounds.startSubPeriod = sub;
    writeField(bounds.startLabel, sizeof bounds.startLabel, label);
  } else {
    bounds.endYear = year;
    bounds.endSubPeriod = sub;
    writeField(bounds.endLabel, sizeof bounds.endLabel, label);
  }
}

SampleBoundTexts formatSampleBounds(const Workspace& work) {
  const SampleBounds& bounds = work.sampleBounds;
  const int dataType = work.seriesStore.dataType;
  if (dataType == kPanel)
    return {std::string(fieldText(bounds.startLabel, sizeof bounds.startLabel)),
            std::string(fieldText(bounds.endLabel, sizeof bounds.endLabel))};
  auto format = [dataType](int year, int sub) {
    char text[48];
    if (dataType == kMonthly) {
      const int length = std::snprintf(text, sizeof text, "%d.%2d", year, sub);
      const auto point = std::string_view(text, static_cast<std::size_t>(length)).find('.');
      if (text[point + 1] == ' ') text[point + 1] = '0';
    } else if (dataType == kQuarterly) {
      std::snprintf(text, sizeof text, "%d.%1d", year, sub);
    } else {
      std::snprintf(text, sizeof text, "%d", year);
    }
    return std::string(text);
  };
  return {format(bounds.startYear, bounds.startSubPeriod),
          format(bounds.endYear, bounds.endSubPeriod)};
}

int clearSampleBounds(Workspace& work) {
  SampleBounds& bounds = work.sampleBounds;
  bounds.startYear = 0;
  bounds.endYear = 0;
  bounds.startSubPeriod = 0;
  bounds.endSubPeriod = 0;
  return 0;
}

bool isResultSeries(const Workspace& work, int column) {
  if (column < 0 || column >= kMaxSeries || work.engineOutputSeries.empty()) return false;
  const std::string_view name = fieldText(work.seriesStore.seriesNames[column], kNameFieldSize);
  return isEngineOutputSeries(work, name);
}

int recomputeSample(Workspace& work) {
  const SampleBounds& bounds = work.sampleBounds;
  int first = 0;
  int last = 0;
  // The default sample is the run the user's data cover: the engine's results (residuals of a
  // lagged regression, a forecast's outputs over its period) would narrow it otherwise. A
  // series is a result while the engine's write is the newest to it, whatever its name.
  std::array<bool, kMaxSeries> results{};
  const int count = std::min<int>(work.seriesStore.seriesCount, kMaxSeries);
  for (int j = 0; j < count; ++j) results[static_cast<std::size_t>(j)] = isResultSeries(work, j);
  computeSampleBounds(work.seriesStore, first, bounds.startYear, bounds.endYear,
                      bounds.startSubPeriod, bounds.endSubPeriod, last,
                      fieldText(bounds.startLabel, sizeof bounds.startLabel),
                      fieldText(bounds.endLabel, sizeof bounds.endLabel), results.data());
  work.settings.sampleFirst = first;
  work.settings.sampleLast = last;
  return 0;
}

void parseSampleStatement(Workspace& work, std::string_view statement) {
  // The bounds are the first two runs of period characters; everything else separates them.
  constexpr std::string_view kPeriodChars = "-./0123456789";
  std::string_view runs[2];
  std::size_t at = 0;
  for (auto& run : runs) {
    const auto begin = statement.find_first_of(kPeriodChars, at);
    if (begin == std::string_view::npos) break;
    auto end = statement.find_first_not_of(kPeriodChars, begin);
    if (end == std::string_view::npos) end = statement.size();
    run = statement.substr(begin, end - begin);
    at = end;
    if (run.size() > kMaxStatementBound) run = {};  // too long to name a period: no bound
  }
  readSampleBound(work, BoundSide::kStart, runs[0]);
  readSampleBound(work, BoundSide::kEnd, runs[1]);
  recomputeSample(work);
}

}  // namespace tarsil
