// varini3: rebuilds the time axis of the work after a read, by the rules of a new work,
// with the default start year 2000.
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KOVRAD44/text_encoding.h"
#include "KOVRAD44/work_file_library.h"
#include "KOVRAD44/work_file_reading.h"
#include "letrix.h"
#include "platform/message_box.h"

namespace tarsil {
namespace {

using workfile::fieldText;
using workfile::rangeNumber;

// The start year of a dated range whose start field reads 0; kLastYear caps every end year.
constexpr int kDefaultStartYear = 2000;
constexpr int kLastYear = 9999;

// Where a build puts its labels: the period labels of a store, the entries of a work file's
// axis, or nowhere when the build only counts them. A build stops at `limit` labels.
class LabelBuilder {
 public:
  // A limit above kMaxObservations is cut down to it, so no build writes past the store's label
  // arrays. A limit of 0 makes the builder full from the start, so a build only rewrites the range
  // text.
  explicit LabelBuilder(SeriesStore* store, std::vector<FileAxisEntry>* entries = nullptr,
                        int limit = kMaxObservations)
      : store_(store),
        entries_(entries),
        limit_(limit < kMaxObservations ? limit : kMaxObservations) {}

  bool full() const { return count_ >= limit_; }
  int count() const { return count_; }

  // Adds the next period label; false once the limit is reached.
  bool add(const char* text) {
    if (full()) return false;
    char* label = nullptr;
    // With a store, the label goes to slot count_ of its arrays. With entries, a new entry is
    // appended with an empty observation label that is not its own. With neither, only the count
    // grows.
    if (store_ != nullptr) {
      label = store_->periodLabels[count_];
    } else if (entries_ != nullptr) {
      FileAxisEntry& entry = entries_->emplace_back();
      label = entry.periodLabel;
      entry.observationLabel[0] = '\0';
      entry.ownObservationLabel = false;
    }
    if (label != nullptr) {
      workfile::copyIntoField(text, label, kPeriodLabelSize);
      padWithBlanks(label, kPeriodLabelSize);
    }
    // The count grows even with nowhere to write, which is how rangeObservationCount counts a
    // range without storing it.
    ++count_;
    return true;
  }

  // The observation label field of observation t, where the build keeps labels; nullptr
  // where it does not.
  char* observationLabel(int t) {
    // t must be an observation already added, since for entries it indexes a vector of count()
    // elements. ownObservationLabel marks the entry's label as set by the build.
    if (store_ != nullptr) return store_->observationLabels[t];
    if (entries_ != nullptr) {
      FileAxisEntry& entry = (*entries_)[static_cast<std::size_t>(t)];
      entry.ownObservationLabel = true;
      return entry.observationLabel;
    }
    return nullptr;
  }

 private:
  SeriesStore* store_;
  std::vector<FileAxisEntry>* entries_;
  int limit_;
  int count_ = 0;
};

void setRangeText(char* rangeText, const char* text) {
  workfile::copyIntoField(text, rangeText, kRangeTextSize);
}

// Every undated work gets the same axis, 1 to kMaxObservations, whatever its range said, and its
// range text is rewritten to match. The labels stop earlier only at the builder's limit.
void buildUndated(char* rangeText, LabelBuilder& labels) {
  char text[16];
  for (int t = 0; t < kMaxObservations && !labels.full(); ++t) {
    std::snprintf(text, sizeof text, "%4d", t + 1);
    labels.add(text);
  }
  std::snprintf(text, sizeof text, "%4d#%4d", 1, kMaxObservations);
  setRangeText(rangeText, text);
}

// The start year sits at 0–3 and the end year at 5–8. The range is normalised and written back
// before one label per year is added. Example: "1990#1985" ends before it starts, so the end
// becomes 1991 and the labels are "1990" and "1991".
void buildAnnual(char* rangeText, LabelBuilder& labels) {
  int start = rangeNumber(rangeText, 0, 3);
  int end = rangeNumber(rangeText, 5, 8);
  if (start == 0) start = kDefaultStartYear;
  if (end == 0) end = start + kMaxObservations - 1;
  if (end <= start) end = start + 1;
  if (end > kLastYear) end = kLastYear;
  if (end - start + 1 > kMaxObservations) end = start + kMaxObservations - 1;
  char text[40];
  std::snprintf(text, sizeof text, "%4d#%4d", start, end);
  setRangeText(rangeText, text);
  for (int year = start; year <= end && !labels.full(); ++year) {
    std::snprintf(text, sizeof text, "%4d", year);
    labels.add(text);
  }
}

// Quarterly (4 sub-periods) and monthly (12) works share their rules.
struct SubPeriodLayout {
  // Sub-periods per year, which is also the end sub-period that a missing one defaults to.
  int perYear;
  // First and last character, inclusive, of each number in the range text. Quarterly
  // "2000.3#2001.2": start sub at 5, end year at 7–10, end sub at 12. Monthly "2000.03#2001.12":
  // start sub at 5–6, end year at 8–11, end sub at 13–14.
  int startSubAt, startSubEnd, endYearAt, endYearEnd, endSubAt, endSubEnd;
  // How many years after the start a missing end year is put; the shortening loop then cuts the
  // range to kMaxObservations.
  int defaultYears;
};

constexpr SubPeriodLayout kQuarterLayout{4, 5, 5, 7, 10, 12, 12, 1000};
constexpr SubPeriodLayout kMonthLayout{12, 5, 6, 8, 11, 13, 14, 334};

// "%2d" writes a one-digit month with a leading blank. This turns that blank into '0', so month 3
// reads "03".
void monthDigits(char* text, int position) {
  if (static_cast<int>(std::strlen(text)) > position && text[position] == ' ') text[position] = '0';
}

void buildSubPeriods(char* rangeText, LabelBuilder& labels, const SubPeriodLayout& layout) {
  const char* range = rangeText;
  int startYear = rangeNumber(range, 0, 3);
  int startSub = rangeNumber(range, layout.startSubAt, layout.startSubEnd);
  int endYear = rangeNumber(range, layout.endYearAt, layout.endYearEnd);
  int endSub = rangeNumber(range, layout.endSubAt, layout.endSubEnd);
  if (startYear == 0) startYear = kDefaultStartYear;
  if (startSub < 1) startSub = 1;
  if (endYear == 0) endYear = startYear + layout.defaultYears;
  if (endSub < 1) endSub = layout.perYear;
  // A range inside one year that does not run forward is read as reaching the next year. Example:
  // quarterly "2000.4#2000.2" becomes 2000.4 to 2001.2, three quarters.
  if (endYear == startYear && startSub >= endSub) endYear += 1;
  if (endYear < startYear) endYear = startYear + 1;
  if (endYear > kLastYear) {
    endYear = kLastYear;
    endSub = layout.perYear;
  }
  // Whole years between start and end times perYear, plus the sub-periods from start to end.
  // Example, quarterly 2000.3 to 2001.2: 1*4 + (2−3+1) = 4.
  auto countOf = [&] { return (endYear - startYear) * layout.perYear + (endSub - startSub + 1); };
  // Only a range longer than the stores is shortened, one sub-period at a time.
  int count = countOf();
  // Each pass takes off the last sub-period, stepping back a year past sub-period 1, so the range
  // ends exactly kMaxObservations long.
  while (count > kMaxObservations) {
    if (--endSub < 1) {
      endSub = layout.perYear;
      --endYear;
    }
    count = countOf();
  }
  // A start sub-period above perYear (a quarter digit of 9, say) can make the count negative; it
  // is held at zero, so no label is built.
  if (count < 0) count = 0;

  char text[48];
  bool monthly = layout.perYear == 12;
  // The normalised range is written back in the layout it was read from, so a later read finds the
  // same numbers at the same places.
  std::snprintf(text, sizeof text, monthly ? "%4d.%2d#%4d.%2d" : "%4d.%1d#%4d.%1d", startYear,
                startSub, endYear, endSub);
  if (monthly) {
    monthDigits(text, 5);
    monthDigits(text, 13);
  }
  setRangeText(rangeText, text);

  int year = startYear;
  int sub = startSub;
  // Labels follow the sub-periods from the start, wrapping to sub-period 1 of the next year after
  // perYear. Monthly labels take a zero before one-digit months, as "2000.03".
  for (int t = 0; t < count && !labels.full(); ++t) {
    std::snprintf(text, sizeof text, monthly ? "%4d.%2d " : "%4d.%1d", year, sub);
    if (monthly) monthDigits(text, 5);
    labels.add(text);
    if (++sub > layout.perYear) {
      sub = 1;
      ++year;
    }
  }
}

// Panel works: labels in the order of the panel's organisation, with the individual of each
// observation for its observation label when the labels go to a store.
class PanelBuilder {
 public:
  PanelBuilder(const char* rangeText, const PanelStructure& panel, bool withLabels,
               LabelBuilder& labels)
      : rangeText_(rangeText),
        panel_(panel),
        withLabels_(withLabels),
        labels_(labels) {}

  // The panel's organisation picks the order. A constant range of years, quarters or months
  // (periodKind 1 to 3) is walked by period or by individual. Otherwise come a list of periods,
  // each with its own count of individuals, or groups, each an individual with its own periods.
  void build() {
    const PanelStructure& p = panel_;
    if (p.variableMode == 0 && p.periodKind >= 1 && p.periodKind <= 3 &&
        (p.firstConcept == 0 || p.firstConcept == 1)) {
      buildConstant();
    } else if (p.variableMode == 1 && p.firstConcept == 0) {
      buildPeriodEntries();
    } else {
      buildIndividualGroups();
    }
  }

 private:
  struct Period {
    int year;
    int sub;  // 0 for annual periods
  };

  void add(const char* text, int individual) {
    // The index is taken before adding, so it names the slot the label just went to. A label
    // refused at the limit touches no observation label.
    int t = labels_.count();
    if (!labels_.add(text)) return;
    // Only individuals 1 to 50 have a label; any other keeps what the reader stored.
    if (!withLabels_ || individual < 1 || individual > kPanelIndividuals) return;
    char* label = labels_.observationLabel(t);
    if (label == nullptr) return;
    const char* own = panel_.individualLabels[individual - 1];
    setTextField(label, kObservationLabelSize, textOfField(own, kLabelFieldSize), kLabelLength);
    padFieldToCharacters(label, kObservationLabelSize, kLabelLength);
  }

  // Calls visit(period) for each period of the constant range; stops when visit says so.
  template <typename Visit>
  void walkPeriods(Visit visit) {
    // Unlike the dated builders, this reads the range as it stands, with no defaults; an end
    // before the start visits nothing.
    const char* range = rangeText_;
    int kind = panel_.periodKind;
    int startYear = rangeNumber(range, 0, 3);
    if (kind == 1) {
      int endYear = rangeNumber(range, 5, 8);
      for (int y = startYear; y <= endYear; ++y) {
        if (!visit(Period{y, 0})) return;
      }
      return;
    }
    const SubPeriodLayout& layout = kind == 2 ? kQuarterLayout : kMonthLayout;
    int startSub = rangeNumber(range, layout.startSubAt, layout.startSubEnd);
    int endYear = rangeNumber(range, layout.endYearAt, layout.endYearEnd);
    int endSub = rangeNumber(range, layout.endSubAt, layout.endSubEnd);
    // The first year starts at the start sub-period and the last year ends at the end one.
    // Example: quarterly 2000.3#2001.2 visits 2000.3, 2000.4, 2001.1 and 2001.2.
    for (int y = startYear; y <= endYear; ++y) {
      int from = y == startYear ? startSub : 1;
      int to = y == endYear ? endSub : layout.perYear;
      for (int s = from; s <= to; ++s) {
        if (!visit(Period{y, s})) return;
      }
    }
  }

  // Examples for individual 5: annual "2000-5" (or "5-2000" individual first), quarterly
  // "2000.3-5", monthly "2000.03-5" and "2000.11-5".
  void formatLabel(char* text, std::size_t size, Period period, int individual, bool individualFirst) {
    int kind = panel_.periodKind;
    if (kind == 1) {
      if (individualFirst) {
        std::snprintf(text, size, "%d-%4d", individual, period.year);
      } else {
        std::snprintf(text, size, "%4d-%d", period.year, individual);
      }
    } else if (kind == 2) {
      if (individualFirst) {
        std::snprintf(text, size, "%d-%4d.%d", individual, period.year, period.sub);
      } else {
        std::snprintf(text, size, "%4d.%1d-%d", period.year, period.sub, individual);
      }
    } else if (period.sub >= 1 && period.sub <= 9) {
      if (individualFirst) {
        std::snprintf(text, size, "%d-%4d.0%1d", individual, period.year, period.sub);
      } else {
        std::snprintf(text, size, "%4d.0%1d-%d", period.year, period.sub, individual);
      }
    } else if (individualFirst) {
      std::snprintf(text, size, "%d-%4d.%2d", individual, period.year, period.sub);
    } else {
      std::snprintf(text, size, "%4d.%2d-%d", period.year, period.sub, individual);
    }
  }

  void buildConstant() {
    char text[48];
    int individuals = panel_.count;
    if (panel_.firstConcept == 0) {
      // firstConcept 0 runs period by period, each through all individuals: "2000-1", "2000-2", …
      // then "2001-1".
      walkPeriods([&](Period period) {
        for (int i = 1; i <= individuals && !labels_.full(); ++i) {
          formatLabel(text, sizeof text, period, i, false);
          add(text, i);
        }
        return !labels_.full();
      });
      return;
    }
    // firstConcept 1 runs individual by individual, each through all periods: "1-2000", "1-2001",
    // … then "2-2000".
    for (int i = 1; i <= individuals && !labels_.full(); ++i) {
      int before = labels_.count();
      walkPeriods([&](Period period) {
        formatLabel(text, sizeof text, period, i, true);
        add(text, i);
        return !labels_.full();
      });
      if (labels_.count() == before) return;  // an empty range gives no individual a period
    }
  }

  void buildPeriodEntries() {
    char text[48];
    // Entries past kMaxObservations are not read, whatever the panel's count says. Each entry's
    // period text is joined to individuals 1 to its own count, as "2000-1".
    int entries = panel_.count < kMaxObservations ? panel_.count : kMaxObservations;
    for (int e = 0; e < entries && !labels_.full(); ++e) {
      const PanelPeriodEntry& entry = panel_.periodEntries[e];
      std::string period(fieldText(entry.period, sizeof entry.period));
      for (int i = 1; i <= entry.individualCount && !labels_.full(); ++i) {
        std::snprintf(text, sizeof text, "%s-%d", period.c_str(), i);
        add(text, i);
      }
    }
  }

  void buildIndividualGroups() {
    char text[48];
    // At most kPanelIndividuals groups are read, each with at most kPanelGroupPeriods periods. A
    // group whose individual is 0 or less is skipped.
    int groups = panel_.count < kPanelIndividuals ? panel_.count : kPanelIndividuals;
    for (int g = 0; g < groups && !labels_.full(); ++g) {
      const PanelIndividualGroup& group = panel_.individualGroups[g];
      if (group.individual <= 0) continue;
      int periods = group.periodCount < kPanelGroupPeriods ? group.periodCount : kPanelGroupPeriods;
      for (int p = 0; p < periods && !labels_.full(); ++p) {
        std::string period(fieldText(group.periods[p], sizeof group.periods[p]));
        std::snprintf(text, sizeof text, "%d-%s", group.individual, period.c_str());
        add(text, group.individual);
      }
    }
  }

  const char* rangeText_;
  const PanelStructure& panel_;
  bool withLabels_;
  LabelBuilder& labels_;
};

// Builds the time axis of the data type into `labels`; false for a data type that has none.
bool buildAxis(int dataType, char* rangeText, const PanelStructure& panel, bool withLabels,
               LabelBuilder& labels) {
  // The dated builders rewrite rangeText into its normalised form; the panel builder only reads
  // it.
  switch (dataType) {
    case kUndated: buildUndated(rangeText, labels); return true;
    case kAnnual: buildAnnual(rangeText, labels); return true;
    case kQuarterly: buildSubPeriods(rangeText, labels, kQuarterLayout); return true;
    case kMonthly: buildSubPeriods(rangeText, labels, kMonthLayout); return true;
    case kPanel: PanelBuilder(rangeText, panel, withLabels, labels).build(); return true;
    default: return false;
  }
}

}  // namespace

int varini3(Workspace& work, WindowHandle owner) {
  (void)owner;
  SeriesStore& store = work.seriesStore;
  // Every slot is blanked first, so a shorter axis leaves none of the previous labels past its
  // end.
  for (int t = 0; t < kMaxObservations; ++t) {
    store.periodLabels[t][0] = '\0';
    padWithBlanks(store.periodLabels[t], kPeriodLabelSize);
  }
  setCursor(CursorShape::kHourglass);
  LabelBuilder labels(&store);
  if (buildAxis(store.dataType, store.rangeText, work.panelStructure,
                work.settings.observationLabelsFlag != 0, labels)) {
    // A data type with no axis keeps the count it had.
    store.observationCount = labels.count();
  }
  setCursor(CursorShape::kArrow);
  return 0;
}

// Builds the axis into `entries`, cleared first, without touching a store, up to `limit` entries;
// a negative limit counts as 0. Returns the count, or -1 for a data type with no axis. A dated
// rangeText is normalised in place.
int buildFileAxis(int dataType, char* rangeText, const PanelStructure& panel, bool withLabels,
                  int limit, std::vector<FileAxisEntry>& entries) {
  entries.clear();
  LabelBuilder labels(nullptr, &entries, limit < 0 ? 0 : limit);
  if (!buildAxis(dataType, rangeText, panel, withLabels, labels)) return -1;
  return labels.count();
}

// Whether a range text already reads as the builders would leave it. It is built into a copy with
// a limit of 0, so only the range is rewritten, then compared at the places the builders read.
// Example: annual "1990#1985" builds to "1990#1991" and differs at 5–8, so false.
bool rangeTextReadsAsBuilt(int dataType, std::string_view rangeText) {
  struct Span {
    int first, last;
  };
  auto subPeriodSpans = [](const SubPeriodLayout& l) {
    return std::array<Span, 4>{Span{0, 3}, Span{l.startSubAt, l.startSubEnd},
                               Span{l.endYearAt, l.endYearEnd}, Span{l.endSubAt, l.endSubEnd}};
  };
  // The places the builders read: the annual one its two years, the others their layouts.
  static constexpr std::array<Span, 2> kAnnualSpans{Span{0, 3}, Span{5, 8}};
  static const std::array<Span, 4> kQuarterSpans = subPeriodSpans(kQuarterLayout);
  static const std::array<Span, 4> kMonthSpans = subPeriodSpans(kMonthLayout);
  std::span<const Span> spans;
  switch (dataType) {
    case kAnnual: spans = kAnnualSpans; break;
    case kQuarterly: spans = kQuarterSpans; break;
    case kMonthly: spans = kMonthSpans; break;
    default: return true;
  }
  // A text that fills the whole field has no room for its NUL, so it cannot read as built.
  if (rangeText.size() >= static_cast<std::size_t>(kRangeTextSize)) return false;
  // Zero-filled, so bytes past the given text are NUL in both copies.
  char text[kRangeTextSize] = {};
  std::memcpy(text, rangeText.data(), rangeText.size());
  char built[kRangeTextSize];
  std::memcpy(built, text, sizeof built);
  static const PanelStructure kNoPanel{};  // a dated axis reads no panel
  LabelBuilder labels(nullptr, nullptr, 0);
  buildAxis(dataType, built, kNoPanel, false, labels);
  for (const Span& span : spans) {
    for (int at = span.first; at <= span.last; ++at) {
      if (text[at] != built[at]) return false;
    }
  }
  return true;
}

// Counts the observations a range gives on a copy, so the caller's text is not rewritten;
// rangeText must hold kRangeTextSize bytes. A data type with no axis counts as kMaxObservations.
int rangeObservationCount(int dataType, const char* rangeText, const PanelStructure& panel) {
  char range[kRangeTextSize];
  std::memcpy(range, rangeText, sizeof range);
  LabelBuilder labels(nullptr);
  if (!buildAxis(dataType, range, panel, false, labels)) return kMaxObservations;
  return labels.count();
}

}  // namespace tarsil
