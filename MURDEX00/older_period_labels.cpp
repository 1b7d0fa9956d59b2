// Lvarini3: the period labels of works read from older work files.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "KOVRAD44/text_encoding.h"
#include "KOVRAD44/work_file_reading.h"
#include "MURDEX00/older_work_file.h"
#include "letrix.h"

namespace tarsil {
namespace {

using workfile::rangeNumber;

constexpr int kDefaultStartYear = 1998;
// A blank end year runs to the last four-digit year; the cut at 4000 observations
// usually comes first.
constexpr int kDefaultEndYear = 9999;

int defaultedEnd(int end) { return end == 0 ? kDefaultEndYear : end; }

void addLabel(SeriesStore& store, const char* text) {
  char* label = store.periodLabels[store.observationCount];
  workfile::copyIntoField(text, label, kPeriodLabelSize);
  padWithBlanks(label, kPeriodLabelSize);
  ++store.observationCount;
}

void buildYears(SeriesStore& store) {
  int start = rangeNumber(store.rangeText, 0, 3);
  int end = rangeNumber(store.rangeText, 5, 8);
  if (start == 0) start = kDefaultStartYear;
  end = defaultedEnd(end);
  char text[32];
  for (int year = start; year <= end && store.observationCount < kMaxObservations; ++year) {
    std::snprintf(text, sizeof text, "%4d", year);
    addLabel(store, text);
  }
}

void buildSubPeriods(SeriesStore& store, int perYear) {
  bool monthly = perYear == 12;
  const char* range = store.rangeText;
  int startYear = rangeNumber(range, 0, 3);
  int startSub = monthly ? rangeNumber(range, 5, 6) : rangeNumber(range, 5, 5);
  int endYear = monthly ? rangeNumber(range, 8, 11) : rangeNumber(range, 7, 10);
  int endSub = monthly ? rangeNumber(range, 13, 14) : rangeNumber(range, 12, 12);
  if (startYear == 0) startYear = kDefaultStartYear;
  if (startSub == 0) startSub = 1;
  endYear = defaultedEnd(endYear);
  if (endSub == 0) endSub = perYear;
  char text[32];
  int year = startYear;
  int sub = startSub;
  while ((year < endYear || (year == endYear && sub <= endSub)) &&
         store.observationCount < kMaxObservations) {
    if (monthly) {
      std::snprintf(text, sizeof text, "%4d.%2d ", year, sub);
      if (text[5] == ' ') text[5] = '0';
    } else {
      std::snprintf(text, sizeof text, "%4d.%1d", year, sub);
    }
    addLabel(store, text);
    if (++sub > perYear) {
      sub = 1;
      ++year;
    }
  }
}

}  // namespace

int Lvarini3(SeriesStore& store) {
  for (int t = 0; t < kMaxObservations; ++t) {
    store.periodLabels[t][0] = '\0';
    padWithBlanks(store.periodLabels[t], kPeriodLabelSize);
  }
  store.observationCount = 0;
  if (store.dataType == kUndated) {
    char text[32];
    for (int t = 0; t < kMaxObservations; ++t) {
      std::snprintf(text, sizeof text, "%4d", t + 1);
      addLabel(store, text);
    }
  } else if (store.dataType == kAnnual) {
    buildYears(store);
  } else if (store.dataType == kQuarterly) {
    buildSubPeriods(store, 4);
  } else if (store.dataType >= kMonthly) {
    buildSubPeriods(store, 12);
  }
  int count = store.seriesCount < kMaxSeries ? store.seriesCount : kMaxSeries;
  for (int j = 0; j < count; ++j) {
    store.firstObservation[j] = 0;
    store.lastObservation[j] = static_cast<int16_t>(store.observationCount - 1);
  }
  return 0;
}

}  // namespace tarsil
