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

// Where the labels go: the period labels of a store, or nowhere when they are only counted.
class OlderLabels {
 public:
  explicit OlderLabels(SeriesStore* store) : store_(store) {}

  bool full() const { return count_ >= kMaxObservations; }
  int count() const { return count_; }

  void add(const char* text) {
    if (store_ != nullptr) {
      char* label = store_->periodLabels[count_];
      workfile::copyIntoField(text, label, kPeriodLabelSize);
      padWithBlanks(label, kPeriodLabelSize);
    }
    ++count_;
  }

 private:
  SeriesStore* store_;
  int count_ = 0;
};

void buildYears(const char* range, OlderLabels& labels) {
  int start = rangeNumber(range, 0, 3);
  int end = rangeNumber(range, 5, 8);
  if (start == 0) start = kDefaultStartYear;
  end = defaultedEnd(end);
  char text[32];
  for (int year = start; year <= end && !labels.full(); ++year) {
    std::snprintf(text, sizeof text, "%4d", year);
    labels.add(text);
  }
}

void buildSubPeriods(const char* range, OlderLabels& labels, int perYear) {
  bool monthly = perYear == 12;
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
  while ((year < endYear || (year == endYear && sub <= endSub)) && !labels.full()) {
    if (monthly) {
      std::snprintf(text, sizeof text, "%4d.%2d ", year, sub);
      if (text[5] == ' ') text[5] = '0';
    } else {
      std::snprintf(text, sizeof text, "%4d.%1d", year, sub);
    }
    labels.add(text);
    if (++sub > perYear) {
      sub = 1;
      ++year;
    }
  }
}

// Whether positions first..last of the range text hold a number as the writers put it there:
// blanks, then digits to the field's end; or blanks alone. Positions past the text are blank.
bool isNumberField(std::string_view text, int first, int last) {
  bool digits = false;
  for (int at = first; at <= last; ++at) {
    const char c = at < static_cast<int>(text.size()) ? text[at] : ' ';
    if (c >= '0' && c <= '9') digits = true;
    else if (c != ' ' || digits) return false;
  }
  return true;
}

bool isSeparator(std::string_view text, int at) {
  return at >= static_cast<int>(text.size()) || text[at] < '0' || text[at] > '9';
}

bool isBlankFrom(std::string_view text, int from) {
  for (int at = from; at < static_cast<int>(text.size()); ++at) {
    if (text[at] != ' ') return false;
  }
  return true;
}

// The form of a known axis's range text: a start year at 0-3, then its fields (first and
// last position of each, a separator before each), then blanks.
struct RangeForm {
  int perYear;
  int fields[3][2];  // unused ones last, with last < first
};

constexpr RangeForm kYearForm{1, {{5, 8}, {0, -1}, {0, -1}}};
constexpr RangeForm kQuarterForm{4, {{5, 5}, {7, 10}, {12, 12}}};
constexpr RangeForm kMonthForm{12, {{5, 6}, {8, 11}, {13, 14}}};

// Whether the range text has the form, with a start year and sub-periods of at most
// perYear (a blank one takes its default).
bool hasForm(const char* range, const RangeForm& form) {
  const std::string_view text = workfile::fieldText(range, kRangeTextSize);
  if (!isNumberField(text, 0, 3) || rangeNumber(range, 0, 3) == 0) return false;
  int end = 3;
  for (const auto& field : form.fields) {
    if (field[1] < field[0]) break;
    if (!isSeparator(text, field[0] - 1) || !isNumberField(text, field[0], field[1])) return false;
    end = field[1];
  }
  if (!isBlankFrom(text, end + 1)) return false;
  if (form.perYear == 1) return true;
  const int startSub = rangeNumber(range, form.fields[0][0], form.fields[0][1]);
  const int endSub = rangeNumber(range, form.fields[2][0], form.fields[2][1]);
  return startSub <= form.perYear && endSub <= form.perYear;
}

void buildAxis(int dataType, const char* range, OlderLabels& labels) {
  dataType = olderAxisType(dataType, range);
  if (dataType == kUndated) {
    char text[32];
    for (int t = 0; t < kMaxObservations; ++t) {
      std::snprintf(text, sizeof text, "%4d", t + 1);
      labels.add(text);
    }
  } else if (dataType == kAnnual) {
    buildYears(range, labels);
  } else if (dataType == kQuarterly) {
    buildSubPeriods(range, labels, 4);
  } else if (dataType == kMonthly) {
    buildSubPeriods(range, labels, 12);
  }
}

}  // namespace

int Lvarini3(SeriesStore& store) {
  for (int t = 0; t < kMaxObservations; ++t) {
    store.periodLabels[t][0] = '\0';
    padWithBlanks(store.periodLabels[t], kPeriodLabelSize);
  }
  OlderLabels labels(&store);
  buildAxis(store.dataType, store.rangeText, labels);
  store.observationCount = labels.count();
  int count = store.seriesCount < kMaxSeries ? store.seriesCount : kMaxSeries;
  for (int j = 0; j < count; ++j) {
    store.firstObservation[j] = 0;
    store.lastObservation[j] = static_cast<int16_t>(store.observationCount - 1);
  }
  return 0;
}

int16_t olderAxisType(int dataType, const char* rangeText) {
  if (dataType < kPanel) return static_cast<int16_t>(dataType);
  if (hasForm(rangeText, kYearForm)) return kAnnual;
  if (hasForm(rangeText, kQuarterForm)) return kQuarterly;
  if (hasForm(rangeText, kMonthForm)) return kMonthly;
  return kUndated;
}

int olderRangeObservationCount(int dataType, const char* rangeText) {
  OlderLabels labels(nullptr);
  buildAxis(dataType, rangeText, labels);
  return labels.count();
}

}  // namespace tarsil
