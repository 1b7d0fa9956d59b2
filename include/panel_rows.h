// Lags and leads in a panel work move within the observation's individual: the row k places
// away in storage order may belong to another individual (the previous one's last period when
// individuals come first, the previous individual of the same period when periods come
// first), so its value is never taken.
#pragma once

#include <cstring>
#include <vector>

#include "workspace.h"

namespace tarsil {

inline bool isPanelWork(const Workspace& work) { return work.seriesStore.dataType == kPanel; }

// The individual of each observation of a panel work, read from its period label as the label
// builder writes it ("3-1954", "3-1954.2", "3-text" with individuals first; "1954-3",
// "1954.2-3", "text-3" with periods first), and the observations of each individual in
// storage order. An observation whose label names no individual has no neighbour.
class PanelRows {
 public:
  explicit PanelRows(const Workspace& work) {
    const SeriesStore& store = work.seriesStore;
    const int rows = store.observationCount > 0 && store.observationCount < kMaxObservations
                         ? store.observationCount
                         : kMaxObservations;
    const PanelStructure& panel = work.panelStructure;
    // As the label builder chooses the organisation: only the variable form by period puts
    // the period first, besides the constant form by period.
    const bool constant = panel.variableMode == 0 && panel.periodKind >= 1 &&
                          panel.periodKind <= 3 &&
                          (panel.firstConcept == 0 || panel.firstConcept == 1);
    const bool periodFirst = constant ? panel.firstConcept == 0
                                      : panel.variableMode == 1 && panel.firstConcept == 0;
    std::vector<int> individual(static_cast<std::size_t>(rows), 0);
    int largest = 0;
    for (int r = 0; r < rows && store.periodLabels != nullptr; ++r) {
      const int i = individualOfLabel(store.periodLabels[r], periodFirst);
      individual[static_cast<std::size_t>(r)] = i;
      if (i > largest) largest = i;
    }
    // Counting sort by individual, stable, so each individual's rows stay in storage order.
    std::vector<int> start(static_cast<std::size_t>(largest) + 2, 0);
    for (int r = 0; r < rows; ++r) ++start[static_cast<std::size_t>(individual[r]) + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    order_.assign(static_cast<std::size_t>(rows), 0);
    place_.assign(static_cast<std::size_t>(rows), -1);
    groupFirst_.assign(static_cast<std::size_t>(rows), 0);
    groupEnd_.assign(static_cast<std::size_t>(rows), 0);
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int r = 0; r < rows; ++r) {
      const auto i = static_cast<std::size_t>(individual[static_cast<std::size_t>(r)]);
      const int at = next[i]++;
      order_[static_cast<std::size_t>(at)] = r;
      if (i == 0) continue;  // no individual: no neighbour
      place_[static_cast<std::size_t>(r)] = at;
      groupFirst_[static_cast<std::size_t>(r)] = start[i];
      groupEnd_[static_cast<std::size_t>(r)] = start[i + 1];
    }
  }

  // The row of the same individual k observations later (earlier when k < 0), or -1.
  int source(int row, int k) const {
    if (row < 0 || static_cast<std::size_t>(row) >= place_.size()) return -1;
    const auto r = static_cast<std::size_t>(row);
    if (place_[r] < 0) return -1;
    const long at = static_cast<long>(place_[r]) + k;
    if (at < groupFirst_[r] || at >= groupEnd_[r]) return -1;
    return order_[static_cast<std::size_t>(at)];
  }

  // The individual's number in a period label; 0 when it names none.
  static int individualOfLabel(const char* label, bool periodFirst) {
    const std::size_t size = strnlen(label, kPeriodLabelSize);
    std::size_t from = 0;
    std::size_t to = size;
    while (to > 0 && (label[to - 1] == ' ' || label[to - 1] == '\0')) --to;
    while (from < to && label[from] == ' ') ++from;
    if (periodFirst) {
      std::size_t dash = to;
      while (dash > from && label[dash - 1] != '-') --dash;
      if (dash == from) return 0;
      from = dash;
    } else {
      std::size_t dash = from;
      while (dash < to && label[dash] != '-') ++dash;
      if (dash == to) return 0;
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
  std::vector<int> order_;       // rows grouped by individual, each group in storage order
  std::vector<int> place_;       // per row: its index in order_, -1 without an individual
  std::vector<int> groupFirst_;  // per row: where its individual's group starts in order_
  std::vector<int> groupEnd_;    // and where it ends
};

}  // namespace tarsil
