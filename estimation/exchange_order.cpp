// The exchange sort's order without its n^2 comparisons.
//
// One pass i of the exchange sort carries the key at i along the positions after it: at every
// key smaller than the one carried the two change places. The keys it picks up are the
// successive strict minima from i on, and each is left where the next one was found.
// Take one key value v and mark every key as smaller than v (0), equal to it (1) or larger.
// Larger keys never take part in what happens to the equal ones; seen through the keys equal to
// or smaller than v, each pass either removes the first smaller key (when it comes before
// every equal one) or moves the first equal key to where the first smaller key was, past the
// equal keys in between. Reading the input from the left, the equal keys therefore form a
// queue in which every smaller key that follows the first equal one moves the head of the
// queue to its back; once no smaller key is left the queue is the final order of the equal keys.
// The queue is rebuilt backwards over a Fenwick tree of its final places, so a class of c equal
// keys costs O(c log c) whatever the number of moves.
#include "estimation/exchange_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarsil {
namespace {

class FenwickTree {
 public:
  // Every place counted 0, or every place counted 1 (each node then holds its span's length).
  FenwickTree(int size, bool filled) : tree_(static_cast<std::size_t>(size) + 1, 0) {
    if (filled)
      for (int i = 1; i <= size; ++i) tree_[i] = i & -i;
    while (top_ * 2 <= size) top_ *= 2;
  }

  void add(int index, int delta) {
    for (int i = index + 1; i < static_cast<int>(tree_.size()); i += i & -i) tree_[i] += delta;
  }
  // The number of counted places below `index`.
  int countBelow(int index) const {
    int total = 0;
    for (int i = index; i > 0; i -= i & -i) total += tree_[i];
    return total;
  }
  // The place holding the (rank + 1)-th count, every count being 0 or 1.
  int placeOfRank(int rank) const {
    int place = 0;
    for (int step = top_; step > 0; step /= 2) {
      const int next = place + step;
      if (next < static_cast<int>(tree_.size()) && tree_[next] <= rank) {
        place = next;
        rank -= tree_[next];
      }
    }
    return place;
  }

 private:
  std::vector<int> tree_;
  int top_ = 1;  // the largest power of two not above the size
};

// The order of the keys in `keys`, none of them NaN, as index into `keys`.
std::vector<int> orderOfComparableKeys(const std::vector<double>& keys) {
  const int n = static_cast<int>(keys.size());
  std::vector<int> sorted(static_cast<std::size_t>(n));
  std::iota(sorted.begin(), sorted.end(), 0);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](int a, int b) { return keys[a] < keys[b]; });
  // Classes of equal keys: their number in key order and where each starts in `sorted`.
  std::vector<int> keyClass(static_cast<std::size_t>(n));
  std::vector<int> classStart;
  for (int p = 0; p < n; ++p) {
    if (p == 0 || keys[sorted[p - 1]] < keys[sorted[p]]) classStart.push_back(p);
    keyClass[sorted[p]] = static_cast<int>(classStart.size()) - 1;
  }
  const int classCount = static_cast<int>(classStart.size());
  classStart.push_back(n);
  // smallerBefore[i]: how many keys before i are smaller than key i.
  std::vector<int> smallerBefore(static_cast<std::size_t>(n));
  FenwickTree seen(classCount, false);
  for (int i = 0; i < n; ++i) {
    smallerBefore[i] = seen.countBelow(keyClass[i]);
    seen.add(keyClass[i], 1);
  }

  std::vector<int> order = sorted;
  std::vector<int> turns;
  for (int c = 0; c < classCount; ++c) {
    const int start = classStart[c];
    const int size = classStart[c + 1] - start;
    if (size < 2) continue;
    // members[t]: the class's t-th key in input order; turns[t]: the smaller keys between it
    // and the next member (after the last: to the end), each turning the queue once.
    const int* members = sorted.data() + start;
    turns.assign(static_cast<std::size_t>(size), 0);
    for (int t = 0; t + 1 < size; ++t)
      turns[t] = smallerBefore[members[t + 1]] - smallerBefore[members[t]];
    turns[size - 1] = start - smallerBefore[members[size - 1]];
    // Backwards from the final queue (places 0..size-1, head at rank 0 of the places left):
    // undo each member's turns, then take it off the back of the queue, the place just before
    // the head.
    FenwickTree places(size, true);
    int head = 0;
    for (int t = size - 1; t >= 0; --t) {
      const int length = t + 1;
      head = (head + length - turns[t] % length) % length;
      const int rank = (head + length - 1) % length;
      const int place = places.placeOfRank(rank);
      order[start + place] = members[t];
      places.add(place, -1);
      if (head > 0) --head;
    }
  }
  return order;
}

}  // namespace

std::vector<int> exchangeSortOrder(std::span<const double> keys) {
  const int n = static_cast<int>(keys.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // A NaN key is never exchanged and its pass moves nothing: the other keys are sorted over the
  // places that are left, as if the NaN keys were not there.
  std::vector<int> comparable;
  std::vector<double> comparableKeys;
  comparable.reserve(keys.size());
  comparableKeys.reserve(keys.size());
  for (int i = 0; i < n; ++i) {
    if (std::isnan(keys[i])) continue;
    comparable.push_back(i);
    comparableKeys.push_back(keys[i]);
  }
  const std::vector<int> inner = orderOfComparableKeys(comparableKeys);
  for (std::size_t p = 0; p < comparable.size(); ++p) order[comparable[p]] = comparable[inner[p]];
  return order;
}

}  // namespace tarsil
