// Lags and leads in a panel work move within the observation's individual: the row k places
// away in storage order may belong to another individual (the previous one's last period when
// individuals come first, the previous individual of the same period when periods come
// first), so its value is never taken.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "workspace.h"

namespace tarsil {

inline bool isPanelWork(const Workspace& work) { return work.seriesStore.dataType == kPanel; }

// The individual and the period of each observation of a panel work, read from its period
// label as the label builder writes it ("3-1954", "3-1954.2" with individuals first; "1954-3",
// "1954.2-3" with periods first). The periods of the whole panel are ordered by their value
// (1995 < 1995.1 < 1995.2 < 1996), so a lag of k reaches the same individual k periods
// earlier: in an unbalanced panel an individual without that period has no value there, even
// when it has an earlier one. An observation whose label names no individual has no
// neighbour.
class PanelRows {
 public:
  explicit PanelRows(const Workspace& work) {
    const SeriesStore& store = work.seriesStore;
    const int rows = store.observationCount > 0 && store.observationCount < kMaxObservations
                         ? store.observationCount
                         : kMaxObservations;
    const bool periodFirst = periodComesFirst(work.panelStructure);
    // Each row's individual and period text; the distinct periods in order of value, ties
    // (texts of one value) in order of first appearance.
    struct Period {
      double value;
      int firstRow;
      std::string_view text;
    };
    std::vector<Period> periods;
    std::vector<std::string_view> periodOf(static_cast<std::size_t>(rows));
    individual_.assign(static_cast<std::size_t>(rows), 0);
    for (int r = 0; r < rows && store.periodLabels != nullptr; ++r) {
      std::string_view period;
      const int i = readLabel(store.periodLabels[r], periodFirst, period);
      if (i <= 0) continue;
      individual_[static_cast<std::size_t>(r)] = i;
      periodOf[static_cast<std::size_t>(r)] = period;
      periods.push_back({periodValue(period), r, period});
    }
    // One entry per distinct text (its first row), then ordered by value and first row.
    std::sort(periods.begin(), periods.end(), [](const Period& a, const Period& b) {
      return a.text != b.text ? a.text < b.text : a.firstRow < b.firstRow;
    });
    periods.erase(std::unique(periods.begin(), periods.end(),
                              [](const Period& a, const Period& b) { return a.text == b.text; }),
                  periods.end());
    std::sort(periods.begin(), periods.end(), [](const Period& a, const Period& b) {
      return a.value != b.value ? a.value < b.value : a.firstRow < b.firstRow;
    });
    std::vector<std::pair<std::string_view, int>> ranks;  // text and rank, by text
    for (std::size_t p = 0; p < periods.size(); ++p) {
      ranks.emplace_back(periods[p].text, static_cast<int>(p));
    }
    std::sort(ranks.begin(), ranks.end());
    rank_.assign(static_cast<std::size_t>(rows), -1);
    for (int r = 0; r < rows; ++r) {
      if (individual_[static_cast<std::size_t>(r)] == 0) continue;
      const auto it = std::lower_bound(ranks.begin(), ranks.end(),
                                       std::make_pair(periodOf[static_cast<std::size_t>(r)], -1));
      rank_[static_cast<std::size_t>(r)] = it->second;
      byIndividual_.push_back({individual_[static_cast<std::size_t>(r)], it->second, r});
    }
    std::sort(byIndividual_.begin(), byIndividual_.end());
    periodFirst_ = periodFirst;
  }

  // Whether the periods are stored first (each period's individuals together).
  bool periodFirst() const { return periodFirst_; }

  // Whether the period k periods from the row's (later when k > 0) lies between two periods
  // of the row's individual: without an observation there, the individual lacks that period
  // (a gap); otherwise it lies beyond the individual's first or last period.
  bool insideIndividual(int row, int k) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rank_.size()) return false;
    const auto r = static_cast<std::size_t>(row);
    if (rank_[r] < 0) return false;
    const long target = static_cast<long>(rank_[r]) + k;
    if (target < 0 || target > kMaxObservations) return false;
    const Entry key{individual_[r], static_cast<int>(target), -1};
    const auto it = std::lower_bound(byIndividual_.begin(), byIndividual_.end(), key);
    const bool later = it != byIndividual_.end() && it->individual == key.individual;
    const bool earlier = it != byIndividual_.begin() && std::prev(it)->individual == key.individual;
    return later && earlier;
  }

  // The row of the same individual k periods later (earlier when k < 0), or -1.
  int source(int row, int k) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rank_.size()) return -1;
    const auto r = static_cast<std::size_t>(row);
    if (rank_[r] < 0) return -1;
    const long target = static_cast<long>(rank_[r]) + k;
    if (target < 0 || target > kMaxObservations) return -1;
    const Entry key{individual_[r], static_cast<int>(target), -1};
    const auto it = std::lower_bound(byIndividual_.begin(), byIndividual_.end(), key);
    if (it == byIndividual_.end() || it->individual != key.individual ||
        it->rank != key.rank) {
      return -1;
    }
    return it->row;
  }

  // A row's individual (0 for none) and its period's place among the panel's periods in order
  // of value (-1 for none): source(row, k) is the row of the same individual at place + k.
  int individualAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < individual_.size()
               ? individual_[static_cast<std::size_t>(row)]
               : 0;
  }
  int periodPlaceAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rank_.size()
               ? rank_[static_cast<std::size_t>(row)]
               : -1;
  }

  // Whether the panel's labels put the period first ("1954-3"), as the label builder chooses
  // the organisation: only the variable form by period does, besides the constant form by
  // period.
  static bool periodComesFirst(const PanelStructure& panel) {
    const bool constant = panel.variableMode == 0 && panel.periodKind >= 1 &&
                          panel.periodKind <= 3 &&
                          (panel.firstConcept == 0 || panel.firstConcept == 1);
    return constant ? panel.firstConcept == 0
                    : panel.variableMode == 1 && panel.firstConcept == 0;
  }

  // The individual's number in a period label, with the period text beside it; 0 when the
  // label names no individual.
  static int readLabel(const char* label, bool periodFirst, std::string_view& period) {
    const std::size_t size = strnlen(label, kPeriodLabelSize);
    std::size_t from = 0;
    std::size_t to = size;
    while (to > 0 && label[to - 1] == ' ') --to;
    while (from < to && label[from] == ' ') ++from;
    std::size_t dash = periodFirst ? to : from;
    if (periodFirst) {
      while (dash > from && label[dash - 1] != '-') --dash;
      if (dash == from) return 0;
      period = std::string_view(label + from, dash - 1 - from);
      from = dash;
    } else {
      while (dash < to && label[dash] != '-') ++dash;
      if (dash == to) return 0;
      period = std::string_view(label + dash + 1, to - dash - 1);
      to = dash;
    }
    if (from == to || to - from > 6) return 0;
    int value = 0;
    for (std::size_t c = from; c < to; ++c) {
      if (label[c] < '0' || label[c] > '9') return 0;
      value = value * 10 + (label[c] - '0');
    }
    return value;
  }

 private:
  struct Entry {
    int individual;
    int rank;
    int row;
    bool operator<(const Entry& other) const {
      if (individual != other.individual) return individual < other.individual;
      if (rank != other.rank) return rank < other.rank;
      return row < other.row;
    }
  };

  // A period text's value for ordering, read as a decimal number; 0 when it reads as none.
  static double periodValue(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0.0;
  }

  std::vector<int> individual_;  // per row: its individual, 0 for none
  std::vector<int> rank_;        // per row: its period's place among the panel's, -1 for none
  std::vector<Entry> byIndividual_;
  bool periodFirst_ = false;
};

}  // namespace tarsil
