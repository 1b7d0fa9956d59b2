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

// The form of a dated axis's range text: a start year at 0-3, then its fields (first and
// last position of each, a separator before each), then blanks.
struct RangeForm {
  int axisType;
  int perYear;
  int fields[3][2];  // unused ones last, with last < first
};

constexpr RangeForm kYearForm{kAnnual, 1, {{5, 8}, {0, -1}, {0, -1}}};
constexpr RangeForm kQuarterForm{kQuarterly, 4, {{5, 5}, {7, 10}, {12, 12}}};
constexpr RangeForm kMonthForm{kMonthly, 12, {{5, 6}, {8, 11}, {13, 14}}};

// The first and last period a range of the form gives, blank numbers taking their defaults.
struct RangeEnds {
  int startYear, startSub, endYear, endSub;

  bool runsForward() const {
    return startYear < endYear || (startYear == endYear && startSub <= endSub);
  }
};

RangeEnds rangeEnds(const char* range, const RangeForm& form) {
  RangeEnds e{};
  e.startYear = rangeNumber(range, 0, 3);
  if (e.startYear == 0) e.startYear = kDefaultStartYear;
  if (form.perYear == 1) {
    e.endYear = rangeNumber(range, form.fields[0][0], form.fields[0][1]);
    e.startSub = e.endSub = 1;
  } else {
    e.startSub = rangeNumber(range, form.fields[0][0], form.fields[0][1]);
    e.endYear = rangeNumber(range, form.fields[1][0], form.fields[1][1]);
    e.endSub = rangeNumber(range, form.fields[2][0], form.fields[2][1]);
    if (e.startSub == 0) e.startSub = 1;
    if (e.endSub == 0) e.endSub = form.perYear;
  }
  e.endYear = defaultedEnd(e.endYear);
  return e;
}

// One label per period from the start to the end inclusive, at most 4000.
void buildPeriods(const char* range, const RangeForm& form, OlderLabels& labels) {
  const RangeEnds e = rangeEnds(range, form);
  char text[32];
  int year = e.startYear;
  int sub = e.startSub;
  while ((year < e.endYear || (year == e.endYear && sub <= e.endSub)) && !labels.full()) {
    if (form.perYear == 12) {
      std::snprintf(text, sizeof text, "%4d.%2d ", year, sub);
      if (text[5] == ' ') text[5] = '0';
    } else if (form.perYear == 4) {
      std::snprintf(text, sizeof text, "%4d.%1d", year, sub);
    } else {
      std::snprintf(text, sizeof text, "%4d", year);
    }
    labels.add(text);
    if (++sub > form.perYear) {
      sub = 1;
      ++year;
    }
  }
}

// Whether positions first..last of the range text hold a number as the older readers read
// it there: digits with blanks on either side, or blanks alone (which read as 0). Anything
// else there, a letter or a control character among them, is no number. Positions past the
// text are blank.
bool isNumberField(std::string_view text, int first, int last) {
  enum { kBefore, kDigits, kAfter } state = kBefore;
  for (int at = first; at <= last; ++at) {
    const char c = at < static_cast<int>(text.size()) ? text[at] : ' ';
    if (c >= '0' && c <= '9') {
      if (state == kAfter) return false;
      state = kDigits;
    } else if (c == ' ') {
      if (state == kDigits) state = kAfter;
    } else {
      return false;
    }
  }
  return true;
}

// A separator is any character but a digit or a control character.
bool isSeparator(std::string_view text, int at) {
  if (at >= static_cast<int>(text.size())) return true;
  const auto c = static_cast<unsigned char>(text[at]);
  return (c < '0' || c > '9') && c >= 0x20 && c != 0x7F;
}

bool isBlankFrom(std::string_view text, int from) {
  for (int at = from; at < static_cast<int>(text.size()); ++at) {
    if (text[at] != ' ') return false;
  }
  return true;
}

// Whether the range text has the form and runs forward on it: every number at its positions,
// blanks on either side, sub-periods of at most perYear, a blank or 0 taking its default, and
// an end not before the start. A blank start year takes its default only where `blankStart`
// allows it.
bool placesRange(const char* range, const RangeForm& form, bool blankStart) {
  const std::string_view text = workfile::fieldText(range, kRangeTextSize);
  if (!isNumberField(text, 0, 3)) return false;
  if (!blankStart && rangeNumber(range, 0, 3) == 0) return false;
  int end = 3;
  for (const auto& field : form.fields) {
    if (field[1] < field[0]) break;
    if (!isSeparator(text, field[0] - 1) || !isNumberField(text, field[0], field[1])) return false;
    end = field[1];
  }
  if (!isBlankFrom(text, end + 1)) return false;
  if (form.perYear > 1) {
    const int startSub = rangeNumber(range, form.fields[0][0], form.fields[0][1]);
    const int endSub = rangeNumber(range, form.fields[2][0], form.fields[2][1]);
    if (startSub > form.perYear || endSub > form.perYear) return false;
  }
  return rangeEnds(range, form).runsForward();
}

const RangeForm* formOfType(int dataType) {
  switch (dataType) {
    case kAnnual: return &kYearForm;
    case kQuarterly: return &kQuarterForm;
    case kMonthly: return &kMonthForm;
    default: return nullptr;
  }
}

// The form a panel or a type above the known ones reads its range in: the first of the dated
// forms that places the range, with a start year ("1990#2" is 1990.2 on, not years 1990 back
// to 2); none for any other range.
const RangeForm* formOfRange(const char* range) {
  for (const RangeForm* form : {&kYearForm, &kQuarterForm, &kMonthForm}) {
    if (placesRange(range, *form, false)) return form;
  }
  return nullptr;
}

// Builds on the data type as given: the known types on their own form, whatever the range
// holds; a panel and the types above on their range's form, or undated.
void buildAxis(int dataType, const char* range, OlderLabels& labels) {
  const RangeForm* form = dataType >= kPanel ? formOfRange(range) : formOfType(dataType);
  if (form != nullptr) {
    buildPeriods(range, *form, labels);
  } else if (dataType >= kUndated) {
    char text[32];
    for (int t = 0; t < kMaxObservations; ++t) {
      std::snprintf(text, sizeof text, "%4d", t + 1);
      labels.add(text);
    }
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
  if (dataType < kAnnual) return static_cast<int16_t>(dataType);
  const RangeForm* form = dataType >= kPanel ? formOfRange(rangeText) : formOfType(dataType);
  // The known types read a blank start year as the default one; the others need a start year
  // to tell their range's form.
  if (form == nullptr || !placesRange(rangeText, *form, dataType < kPanel)) return kUndated;
  return static_cast<int16_t>(form->axisType);
}

bool olderRangeUnreadable(int dataType, const char* rangeText) {
  if (dataType < kAnnual || olderAxisType(dataType, rangeText) != kUndated) return false;
  // A panel or a type above with a blank range has no range to read: undated, as it says.
  return dataType < kPanel || !isBlankFrom(workfile::fieldText(rangeText, kRangeTextSize), 0);
}

int olderRangeObservationCount(int dataType, const char* rangeText) {
  OlderLabels labels(nullptr);
  buildAxis(olderAxisType(dataType, rangeText), rangeText, labels);
  return labels.count();
}

}  // namespace tarsil
