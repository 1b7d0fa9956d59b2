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
// A small class of equal keys plays its queue forwards; a larger one rebuilds it backwards over
// a Fenwick tree of its final places, so a class of c equal keys costs O(c log c) whatever the
// number of moves. When every key is distinct, there is nothing to count.
#include "estimation/exchange_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace tarsil {
namespace {

class FenwickTree {
 public:
  // Every place counted 0, or every place counted 1 (each node then holds its span's length).
  FenwickTree(int size, bool filled) : tree_(static_cast<std::size_t>(size) + 1, 0), size_(size) {
    if (filled)
      for (int i = 1; i <= size; ++i) tree_[i] = i & -i;
    while (top_ * 2 <= size) top_ *= 2;
  }

  void add(int index, int delta) {
    for (int i = index + 1; i <= size_; i += i & -i) tree_[i] += delta;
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
      if (next <= size_ && tree_[next] <= rank) {
        place = next;
        rank -= tree_[next];
      }
    }
    return place;
  }

 private:
  std::vector<int> tree_;
  int size_;
  int top_ = 1;  // the largest power of two not above the size
};

// A key's bits as an unsigned number in the keys' order: 0 and -0 give the same number, and
// a negative key's bits are all turned so that the larger magnitude comes first.
std::uint64_t orderedBits(double key) {
  if (key == 0.0) key = 0.0;
  std::uint64_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The working arrays of one ordering, kept from one to the next (a test in a loop orders its
// sample at every pass): their sizes are set, their contents all written before being read.
struct Scratch {
  std::vector<std::uint64_t> bits;
  std::vector<int> next;
  std::vector<int> keyClass;
  std::vector<int> classStart;
  std::vector<int> smallerBefore;
  std::vector<int> members;
  std::vector<int> turns;
};

Scratch& scratch() {
  static thread_local Scratch kept;
  return kept;
}

std::vector<int>& countScratch() {
  static thread_local std::vector<int> kept;
  return kept;
}

// The indices of `keys` in the order of their keys, equal keys in input order: a radix sort a
// byte at a time from the lowest, leaving out every byte that all keys share.
std::vector<int> stableKeyOrder(std::span<const double> keys, std::vector<std::uint64_t>& bits,
                                std::vector<int>& next) {
  const int n = static_cast<int>(keys.size());
  bits.resize(keys.size());
  std::uint64_t anySet = 0;
  std::uint64_t allSet = ~std::uint64_t{0};
  for (int i = 0; i < n; ++i) {
    const std::uint64_t b = orderedBits(keys[i]);
    bits[i] = b;
    anySet |= b;
    allSet &= b;
  }
  const std::uint64_t differing = n > 0 ? anySet ^ allSet : 0;
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  next.resize(keys.size());
  if (differing == 0) return order;
  // The bits that differ, from the lowest to the highest, in as few digits as a count array of
  // about the number of keys allows.
  const int lowest = std::countr_zero(differing);
  const int span = 64 - std::countl_zero(differing) - lowest;
  const int widest = std::clamp(static_cast<int>(std::bit_width(keys.size())), 8, 11);
  const int passes = (span + widest - 1) / widest;
  const int digitBits = (span + passes - 1) / passes;
  const std::uint64_t mask = (std::uint64_t{1} << digitBits) - 1;
  std::vector<int>& count = countScratch();
  count.resize(std::size_t{1} << digitBits);
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = lowest + pass * digitBits;
    std::fill(count.begin(), count.end(), 0);
    for (int i = 0; i < n; ++i) ++count[(bits[i] >> shift) & mask];
    int start = 0;
    for (int& c : count) {
      const int size = c;
      c = start;
      start += size;
    }
    for (int i : order) next[count[(bits[i] >> shift) & mask]++] = i;
    order.swap(next);
  }
  return order;
}

// The classes up to this size play their queue forwards, an insertion into a short array each.
constexpr int kShortClass = 256;

// Turns of a queue of `length` members taken once round the queue: what is left of them.
// Most turns are fewer than the members, and a division costs as much as many additions.
int turnsWithin(int turns, int length) { return turns < length ? turns : turns % length; }

// The class of `size` members (indices in input order) with turns[t] the smaller keys after
// member t up to the next one; writes the final order of the class into `out`.
void orderShortClass(const int* members, const int* turns, int size, int* out) {
  // queue[(head + r) % length] is the member at rank r.
  int queue[kShortClass];
  int head = 0;
  for (int t = 0; t < size; ++t) {
    // The new member joins at the back, just before the head.
    std::memmove(queue + head + 1, queue + head, sizeof(int) * static_cast<std::size_t>(t - head));
    queue[head] = members[t];
    const int length = t + 1;
    head += 1 + turnsWithin(turns[t], length);
    if (head >= length) head -= length;
    if (head >= length) head -= length;
  }
  std::copy(queue + head, queue + size, out);
  std::copy(queue, queue + head, out + (size - head));
}

void orderLongClass(const int* members, const int* turns, int size, int* out) {
  // Backwards from the final queue (places 0..size-1, head at rank 0 of the places left):
  // undo each member's turns, then take it off the back of the queue, the place just before
  // the head.
  FenwickTree places(size, true);
  int head = 0;
  for (int t = size - 1; t >= 0; --t) {
    const int length = t + 1;
    head -= turnsWithin(turns[t], length);
    if (head < 0) head += length;
    const int rank = head > 0 ? head - 1 : length - 1;
    const int place = places.placeOfRank(rank);
    out[place] = members[t];
    places.add(place, -1);
    if (head > 0) --head;
  }
}

// Writes the final order of the class of `size` members starting at `start` in `order`.
void orderClass(const int* members, const int* turns, int size, int start, std::vector<int>& order) {
  if (size <= kShortClass) {
    orderShortClass(members, turns, size, order.data() + start);
  } else {
    orderLongClass(members, turns, size, order.data() + start);
  }
}

// Each class in its final order, the turns counted from the smaller keys before each key
// (keyClass[i]: the number of key i's class in key order).
void orderClasses(std::vector<int>& order, const std::vector<int>& classStart, int n,
                  Scratch& work) {
  const int classCount = static_cast<int>(classStart.size()) - 1;
  const std::vector<int>& keyClass = work.keyClass;
  // smallerBefore[i]: how many keys before i are smaller than key i.
  std::vector<int>& smallerBefore = work.smallerBefore;
  smallerBefore.resize(static_cast<std::size_t>(n));
  FenwickTree seen(classCount, false);
  for (int i = 0; i < n; ++i) {
    smallerBefore[i] = seen.countBelow(keyClass[i]);
    seen.add(keyClass[i], 1);
  }
  std::vector<int>& members = work.members;
  std::vector<int>& turns = work.turns;
  for (int c = 0; c < classCount; ++c) {
    const int start = classStart[c];
    const int size = classStart[c + 1] - start;
    if (size < 2) continue;
    // members[t]: the class's t-th key in input order, copied out as the class is rewritten in
    // place; turns[t]: the smaller keys between it and the next member (after the last: to the
    // end), each turning the queue once.
    members.assign(order.begin() + start, order.begin() + start + size);
    turns.resize(static_cast<std::size_t>(size));
    for (int t = 0; t + 1 < size; ++t)
      turns[t] = smallerBefore[members[t + 1]] - smallerBefore[members[t]];
    turns[size - 1] = start - smallerBefore[members[size - 1]];
    orderClass(members.data(), turns.data(), size, start, order);
  }
}

// The order of the keys in `keys`, none of them NaN, as index into `keys`.
std::vector<int> orderOfComparableKeys(std::span<const double> keys) {
  const int n = static_cast<int>(keys.size());
  Scratch& work = scratch();
  std::vector<std::uint64_t>& bits = work.bits;
  std::vector<int> order = stableKeyOrder(keys, bits, work.next);
  // Classes of equal keys: their number in key order and where each starts in `order`.
  std::vector<int>& keyClass = work.keyClass;
  std::vector<int>& classStart = work.classStart;
  keyClass.resize(keys.size());
  classStart.clear();
  for (int p = 0; p < n; ++p) {
    if (p == 0 || bits[order[p - 1]] != bits[order[p]]) classStart.push_back(p);
    keyClass[order[p]] = static_cast<int>(classStart.size()) - 1;
  }
  // Every key distinct: the exchange sort leaves them in the keys' order.
  if (static_cast<int>(classStart.size()) == n) return order;
  classStart.push_back(n);
  orderClasses(order, classStart, n, work);
  return order;
}

}  // namespace

std::vector<int> exchangeSortOrder(std::span<const double> keys) {
  const int n = static_cast<int>(keys.size());
  // A NaN key is never exchanged and its pass moves nothing: the other keys are sorted over the
  // places that are left, as if the NaN keys were not there.
  const bool anyNan = std::any_of(keys.begin(), keys.end(), [](double k) { return std::isnan(k); });
  if (!anyNan) return orderOfComparableKeys(keys);
  std::vector<int> comparable;
  std::vector<double> comparableKeys;
  comparable.reserve(keys.size());
  comparableKeys.reserve(keys.size());
  for (int i = 0; i < n; ++i) {
    if (std::isnan(keys[i])) continue;
    comparable.push_back(i);
    comparableKeys.push_back(keys[i]);
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  const std::vector<int> inner = orderOfComparableKeys(comparableKeys);
  for (std::size_t p = 0; p < comparable.size(); ++p) order[comparable[p]] = comparable[inner[p]];
  return order;
}

}  // namespace tarsil
