// initNewWork: empties the work and builds its period labels for the data type just chosen.
#include "shell/setup/new_work.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "letrix.h"
#include "platform/message_box.h"
#include "services.h"
#include "shell/setup/panel_structure.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

// A piece of the range text, characters first..last, read as a whole number.
int rangePiece(const SeriesStore& store, std::size_t first, std::size_t last) {
  const std::string_view range = fieldText(store.rangeText, kRangeTextSize);
  if (first >= range.size()) return 0;
  return readDecimal(range.substr(first, last - first + 1));
}

struct Period {
  int year = 0;
  int sub = 0;  // quarter or month; 0 for annual data
};

// Character positions of the pieces in the range text, by period kind (1, 2, 3).
struct RangeLayout {
  std::size_t startYear[2], startSub[2], endYear[2], endSub[2];
};
constexpr RangeLayout kLayouts[] = {
    {{0, 3}, {0, 0}, {5, 8}, {0, 0}},
    {{0, 3}, {5, 5}, {7, 10}, {12, 12}},
    {{0, 3}, {5, 6}, {8, 11}, {13, 14}},
};

void readRange(const SeriesStore& store, int kind, Period& start, Period& end) {
  const RangeLayout& at = kLayouts[kind - 1];
  start.year = rangePiece(store, at.startYear[0], at.startYear[1]);
  end.year = rangePiece(store, at.endYear[0], at.endYear[1]);
  start.sub = kind == 1 ? 0 : rangePiece(store, at.startSub[0], at.startSub[1]);
  end.sub = kind == 1 ? 0 : rangePiece(store, at.endSub[0], at.endSub[1]);
}

// Copies at most size-1 characters of the text and ends the field there.
void copyText(char* field, std::size_t size, const char* text) {
  const std::size_t length = strnlen(text, size - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

void writeLabel(SeriesStore& store, int t, const char* label) {
  copyText(store.periodLabels[t], kPeriodLabelSize, label);
  padWithBlanks(store.periodLabels[t], kPeriodLabelSize);
}

void writeRange(SeriesStore& store, const char* text) {
  copyText(store.rangeText, kRangeTextSize, text);
}

void buildUndated(SeriesStore& store) {
  if (store.observationCount < 1) store.observationCount = kMaxObservations;
  store.observationCount = std::min(store.observationCount, kMaxObservations);
  char label[kPeriodLabelSize];
  for (int t = 0; t < store.observationCount; ++t) {
    std::snprintf(label, sizeof label, "%4d", t + 1);
    writeLabel(store, t, label);
  }
}

void buildAnnual(SeriesStore& store) {
  Period start, end;
  readRange(store, 1, start, end);
  if (start.year == 0) start.year = 2001;
  if (end.year == 0) end.year = start.year + kMaxObservations - 1;
  if (end.year <= start.year) end.year = start.year + 1;
  // Four-digit years only: a derived end past 9999 stops there.
  end.year = std::max(std::min(end.year, kLastYear), start.year);
  const int count = std::min(end.year - start.year + 1, kMaxObservations);
  end.year = start.year + count - 1;
  char text[kRangeTextSize * 2];
  std::snprintf(text, sizeof text, "%4d#%4d", start.year, end.year);
  writeRange(store, text);
  store.observationCount = count;
  for (int t = 0; t < count; ++t) {
    std::snprintf(text, sizeof text, "%4d", start.year + t);
    writeLabel(store, t, text);
  }
}

// Quarterly (4 sub-periods) and monthly (12) data.
void buildSubAnnual(SeriesStore& store, int perYear) {
  const bool monthly = perYear == 12;
  Period start, end;
  readRange(store, monthly ? 3 : 2, start, end);
  if (start.year == 0) start.year = 2001;
  start.sub = std::clamp(start.sub, 1, perYear);
  if (end.year == 0) end.year = start.year + (monthly ? 334 : 1000);
  end.sub = end.sub < 1 ? perYear : std::min(end.sub, perYear);
  if (start.year == end.year && start.sub >= end.sub) ++end.year;
  if (end.year < start.year) end.year = start.year + 1;
  if (end.year > kLastYear) {
    end.year = kLastYear;
    end.sub = perYear;
  }
  auto countOf = [&] { return (end.year - start.year) * perYear + (end.sub - start.sub + 1); };
  int count = countOf();
  // A defaulted end steps back to the capacity (a typed one is within it already).
  while (count > kMaxObservations) {
    if (--end.sub < 1) {
      end.sub = perYear;
      --end.year;
    }
    count = countOf();
  }
  char text[kRangeTextSize * 2];
  if (monthly) {
    std::snprintf(text, sizeof text, "%4d.%2d#%4d.%2d", start.year, start.sub, end.year, end.sub);
    if (text[5] == ' ') text[5] = '0';
    if (text[13] == ' ') text[13] = '0';
  } else {
    std::snprintf(text, sizeof text, "%4d.%1d#%4d.%1d", start.year, start.sub, end.year, end.sub);
  }
  writeRange(store, text);
  store.observationCount = count;
  Period at = start;
  for (int t = 0; t < count; ++t) {
    if (monthly) {
      std::snprintf(text, sizeof text, "%4d.%2d ", at.year, at.sub);
      if (text[5] == ' ') text[5] = '0';
    } else {
      std::snprintf(text, sizeof text, "%4d.%1d", at.year, at.sub);
    }
    writeLabel(store, t, text);
    if (++at.sub > perYear) {
      at.sub = 1;
      ++at.year;
    }
  }
}

// The periods of a constant panel, from the range text without defaults; at most 4000.
std::vector<Period> constantPanelPeriods(const SeriesStore& store, int kind) {
  Period start, end;
  readRange(store, kind, start, end);
  const int perYear = kind == 2 ? 4 : kind == 3 ? 12 : 1;
  std::vector<Period> periods;
  for (int year = start.year; year <= end.year && periods.size() < kMaxObservations; ++year) {
    const int first = kind == 1 ? 0 : (year == start.year ? start.sub : 1);
    const int last = kind == 1 ? 0 : (year == end.year ? end.sub : perYear);
    for (int sub = first; sub <= last && periods.size() < kMaxObservations; ++sub)
      periods.push_back({year, sub});
  }
  return periods;
}

void formatPanelLabel(char* text, std::size_t size, int kind, bool periodFirst, const Period& p,
                      int individual) {
  if (kind == 1) {
    if (periodFirst) std::snprintf(text, size, "%4d-%d", p.year, individual);
    else std::snprintf(text, size, "%d-%4d", individual, p.year);
  } else if (kind == 2) {
    if (periodFirst) std::snprintf(text, size, "%4d.%1d-%d", p.year, p.sub, individual);
    else std::snprintf(text, size, "%d-%4d.%d", individual, p.year, p.sub);
  } else {
    // Months with two digits: "0" before months 1 to 9.
    if (periodFirst) std::snprintf(text, size, "%4d.%02d-%d", p.year, p.sub, individual);
    else std::snprintf(text, size, "%d-%4d.%02d", individual, p.year, p.sub);
  }
}

// Collects the labels of a panel in observation order, with each one's individual.
class PanelLabelWriter {
 public:
  PanelLabelWriter(SeriesStore& store, const PanelStructure& panel, bool withLabels)
      : store_(store), panel_(panel), withLabels_(withLabels) {}

  bool full() const { return count_ >= kMaxObservations; }
  int count() const { return count_; }

  void add(const char* label, int individual) {
    if (full()) return;
    writeLabel(store_, count_, label);
    if (withLabels_ && individual >= 1 && individual <= kPanelIndividuals) {
      char* target = store_.observationLabels[count_];
      const char* own = panel_.individualLabels[individual - 1];
      setTextField(target, kObservationLabelSize, textOfField(own, kLabelFieldSize), kLabelLength);
      padFieldToCharacters(target, kObservationLabelSize, kLabelLength);
    }
    ++count_;
  }

 private:
  SeriesStore& store_;
  const PanelStructure& panel_;
  bool withLabels_;
  int count_ = 0;
};

void buildPanel(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  const PanelStructure& panel = work.panelStructure;
  PanelLabelWriter writer(store, panel, work.settings.observationLabelsFlag != 0);
  char label[64];
  if (panel.variableMode == 0 && panel.periodKind >= 1 && panel.periodKind <= 3) {
    const int kind = panel.periodKind;
    const std::vector<Period> periods = constantPanelPeriods(store, kind);
    const int individuals = panel.count;
    if (panel.firstConcept == 0) {
      for (std::size_t p = 0; p < periods.size() && !writer.full(); ++p)
        for (int i = 1; i <= individuals && !writer.full(); ++i) {
          formatPanelLabel(label, sizeof label, kind, true, periods[p], i);
          writer.add(label, i);
        }
    } else {
      for (int i = 1; i <= individuals && !writer.full(); ++i)
        for (std::size_t p = 0; p < periods.size() && !writer.full(); ++p) {
          formatPanelLabel(label, sizeof label, kind, false, periods[p], i);
          writer.add(label, i);
        }
    }
  } else if (panel.variableMode == 1 && panel.firstConcept == 0) {
    const int entries = boundedEntryCount(panel);
    for (int e = 0; e < entries && !writer.full(); ++e) {
      const PanelPeriodEntry& entry = panel.periodEntries[e];
      const std::string period(fieldText(entry.period, sizeof entry.period));
      for (int i = 1; i <= entry.individualCount && !writer.full(); ++i) {
        std::snprintf(label, sizeof label, "%s-%d", period.c_str(), i);
        writer.add(label, i);
      }
    }
  } else if (panel.variableMode == 1) {
    const int groups = boundedGroupCount(panel);
    for (int g = 0; g < groups && !writer.full(); ++g) {
      const PanelIndividualGroup& group = panel.individualGroups[g];
      if (group.individual <= 0) continue;
      const int periods = boundedPeriodCount(group);
      for (int k = 0; k < periods && !writer.full(); ++k) {
        const std::string period(fieldText(group.periods[k], sizeof group.periods[k]));
        std::snprintf(label, sizeof label, "%d-%s", group.individual, period.c_str());
        writer.add(label, group.individual);
      }
    }
  }
  store.observationCount = writer.count();
}

// Every cell shows blanks; the current cell goes back to the first editable one.
void resetEditorCells(Workspace& work) {
  EditorCells& cells = work.editorCells;
  for (std::string& text : cells.text) std::fill(text.begin(), text.end(), ' ');
  const bool labelColumn = work.settings.observationLabelsFlag != 0 || work.settings.editorMode != 0;
  constexpr int kGridRows = 16;
  cells.firstEditableCell = labelColumn ? kGridRows + 2 : kGridRows + 1;
  cells.currentCell = cells.firstEditableCell;
}

}  // namespace

void buildPeriodLabels(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  switch (store.dataType) {
    case kUndated: buildUndated(store); break;
    case kAnnual: buildAnnual(store); break;
    case kQuarterly: buildSubAnnual(store, 4); break;
    case kMonthly: buildSubAnnual(store, 12); break;
    case kPanel: buildPanel(work); break;
    default: break;  // no data type: nothing is built
  }
}

int initNewWork(Workspace& work, WindowHandle owner) {
  (void)owner;  // the cells' memory cannot fail to lock here: their blocks never move
  setCursor(CursorShape::kHourglass);
  SeriesStore& store = work.seriesStore;
  ++work.generations.work;  // the windows showing the work start again from the new one
  store.seriesCount = 0;
  forgetAllHeldRows(store);
  work.scalarCount = 0;
  work.matrixTable.count = 0;
  clearSampleBounds(work);
  // The last regression was one of the old work's: nothing of it may be tested or forecast.
  forgetLastRegression(work);

  WorkingMatrix& matrix = work.workingMatrix;
  if (matrix.values != nullptr) std::fill_n(matrix.values, kMatrixBlockSize, 0.0);
  if (matrix.present != nullptr) std::fill_n(matrix.present, kMatrixBlockSize, 0);
  matrix.rows = 0;
  matrix.cols = 0;

  if (store.values != nullptr && store.presence != nullptr) {
    for (int t = 0; t < kMaxObservations; ++t) {
      std::fill_n(store.values[t], kMaxSeries, 0.0);
      std::fill_n(store.presence[t], kMaxSeries, 0);
    }
  }
  for (auto& name : store.seriesNames) {
    std::memset(name, ' ', kNameLength);
    name[kNameLength] = '\0';
  }
  if (store.observationLabels != nullptr && store.periodLabels != nullptr) {
    for (int t = 0; t < kMaxObservations; ++t) {
      blankTextField(store.observationLabels[t], kObservationLabelSize, kLabelLength);
      fillChars(store.periodLabels[t], ' ', kPeriodLabelSize);
    }
    buildPeriodLabels(work);
  }
  resetEditorCells(work);
  setCursor(CursorShape::kArrow);
  return 0;
}

}  // namespace tarsil
