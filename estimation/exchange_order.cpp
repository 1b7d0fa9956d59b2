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
// The classes of equal keys are taken in increasing key order, so the keys smaller than a class
// are those placed before it: a byte a position marks them, with counts for every 8 and every
// 64 positions, and the smaller keys between two members of the class are read off them.
// A short class plays its queue forwards, an insertion into a short array each; a longer one
// rebuilds it backwards over a Fenwick tree of its final places, so a class of c equal keys costs
// O(c log c) whatever the number of moves. When every key is distinct, there is nothing to count.
#include "estimation/exchange_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace tarsil {
namespace {

class FenwickTree {
 public:
  // Every place counted 1 (each node holds its span's length).
  explicit FenwickTree(int size) : tree_(static_cast<std::size_t>(size) + 1, 0), size_(size) {
    for (int i = 1; i <= size; ++i) tree_[i] = i & -i;
    while (top_ * 2 <= size) top_ *= 2;
  }

  void add(int index, int delta) {
    for (int i = index + 1; i <= size_; i += i & -i) tree_[i] += delta;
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
  std::vector<int> count;
  std::vector<unsigned char> placed;      // 1 at the position of every key of a class taken
  std::vector<unsigned char> wordPlaced;  // the keys placed in each word of 8 positions
  std::vector<int> blockPlaced;           // the keys placed in each block of 64 positions
  std::vector<int> placedBelow;           // the keys placed in the blocks below each block
  std::vector<int> members;
  std::vector<int> turns;
};

Scratch& scratch() {
  static thread_local Scratch kept;
  return kept;
}

// The indices of `keys` in the order of their keys, equal keys in input order: a radix sort a
// byte at a time from the lowest, leaving out every byte that all keys share.
std::vector<int> stableKeyOrder(std::span<const double> keys, Scratch& work) {
  const int n = static_cast<int>(keys.size());
  std::vector<std::uint64_t>& bits = work.bits;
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
  if (differing == 0) {
    std::iota(order.begin(), order.end(), 0);
    return order;
  }
  // The bits that differ, from the lowest to the highest, in as few digits as a count array of
  // about the number of keys allows.
  const int lowest = std::countr_zero(differing);
  const int span = 64 - std::countl_zero(differing) - lowest;
  const int widest = std::clamp(static_cast<int>(std::bit_width(keys.size())), 8, 11);
  const int passes = (span + widest - 1) / widest;
  const int digitBits = (span + passes - 1) / passes;
  const std::uint64_t mask = (std::uint64_t{1} << digitBits) - 1;
  // Each digit's keys counted in two halves, the even and the odd keys, so that keys with the
  // same digit one after the other do not wait for each other's count.
  const int digits = 1 << digitBits;
  std::vector<int>& counts = work.count;
  std::vector<int>& next = work.next;
  counts.resize(2 * static_cast<std::size_t>(digits));
  int* count = counts.data();
  int* oddCount = count + digits;
  next.resize(keys.size());
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = lowest + pass * digitBits;
    std::fill(counts.begin(), counts.end(), 0);
    int k = 0;
    for (; k + 1 < n; k += 2) {
      ++count[(bits[k] >> shift) & mask];
      ++oddCount[(bits[k + 1] >> shift) & mask];
    }
    if (k < n) ++count[(bits[k] >> shift) & mask];
    int start = 0;
    for (int d = 0; d < digits; ++d) {
      const int size = count[d] + oddCount[d];
      count[d] = start;
      start += size;
    }
    // The first pass reads the keys in input order, the others the order of the pass before.
    if (pass == 0) {
      for (int i = 0; i < n; ++i) order[count[(bits[i] >> shift) & mask]++] = i;
    } else {
      for (int i : order) next[count[(bits[i] >> shift) & mask]++] = i;
      order.swap(next);
    }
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
  FenwickTree places(size);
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

// The bytes at the lower addresses of an eight-byte word, `count` of them (0 to 7).
std::uint64_t lowBytes(int count) {
  if constexpr (std::endian::native == std::endian::little) {
    return (std::uint64_t{1} << (8 * count)) - 1;
  } else {
    return count == 0 ? 0 : ~(~std::uint64_t{0} >> (8 * count));
  }
}

std::uint64_t loadWord(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The number of keys placed at the positions of i's block of 64 below i: the counts of the
// block's eight-byte words below i's word and the marks below i in its own word, summed a byte
// a lane (no lane above 16) and the lanes summed by one multiplication.
int placedInBlockBelow(const unsigned char* placed, const unsigned char* wordPlaced, int i) {
  const std::uint64_t sum = (loadWord(wordPlaced + (i >> 6) * 8) & lowBytes((i >> 3) & 7)) +
                            (loadWord(placed + (i & ~7)) & lowBytes(i & 7));
  return static_cast<int>((sum * 0x0101010101010101u) >> 56);
}

// The class of `size` members at `slice` (indices in input order), with `smaller` keys smaller
// than its own all placed, rewritten in its final order.
void orderClass(int* slice, int size, int smaller, Scratch& work) {
  // members[t]: the class's t-th key in input order, copied out as the class is rewritten in
  // place; turns[t]: the smaller keys between it and the next member (after the last: to the
  // end), each turning the queue once. The members' ranks among the placed keys: the keys
  // placed in the blocks below a member's (summed once for the class up to its last member's
  // block), and those in its block below it.
  std::vector<int>& members = work.members;
  std::vector<int>& turns = work.turns;
  std::vector<int>& placedBelow = work.placedBelow;
  members.assign(slice, slice + size);
  turns.resize(static_cast<std::size_t>(size));
  const int lastBlock = slice[size - 1] >> 6;
  placedBelow.resize(static_cast<std::size_t>(lastBlock) + 1);
  const int* blockPlaced = work.blockPlaced.data();
  int below = 0;
  for (int b = 0; b <= lastBlock; ++b) {
    placedBelow[b] = below;
    below += blockPlaced[b];
  }
  const unsigned char* placed = work.placed.data();
  const unsigned char* wordPlaced = work.wordPlaced.data();
  const auto rankOf = [&](int i) {
    return placedBelow[i >> 6] + placedInBlockBelow(placed, wordPlaced, i);
  };
  int previousRank = rankOf(members[0]);
  for (int t = 1; t < size; ++t) {
    const int rank = rankOf(members[t]);
    turns[t - 1] = rank - previousRank;
    previousRank = rank;
  }
  turns[size - 1] = smaller - previousRank;
  if (size <= kShortClass) {
    orderShortClass(members.data(), turns.data(), size, slice);
  } else {
    orderLongClass(members.data(), turns.data(), size, slice);
  }
}

// Each class of equal keys in `order` (the keys' stable order) rewritten in its final order,
// the classes taken in increasing key order and their keys marked as placed after them.
void orderClasses(std::vector<int>& order, int n, Scratch& work) {
  const std::vector<std::uint64_t>& bits = work.bits;
  const int blocks = (n + 63) / 64;
  work.placed.assign(static_cast<std::size_t>(blocks) * 64, 0);
  work.wordPlaced.assign(static_cast<std::size_t>(blocks) * 8, 0);
  work.blockPlaced.assign(static_cast<std::size_t>(blocks), 0);
  unsigned char* placed = work.placed.data();
  unsigned char* wordPlaced = work.wordPlaced.data();
  int* blockPlaced = work.blockPlaced.data();
  for (int start = 0; start < n;) {
    const std::uint64_t classBits = bits[order[start]];
    int end = start + 1;
    while (end < n && bits[order[end]] == classBits) ++end;
    if (end - start > 1) orderClass(order.data() + start, end - start, start, work);
    for (int p = start; p < end; ++p) {
      const int i = order[p];
      placed[i] = 1;
      ++wordPlaced[i >> 3];
      ++blockPlaced[i >> 6];
    }
    start = end;
  }
}

// The order of the keys in `keys`, none of them NaN, as index into `keys`.
std::vector<int> orderOfComparableKeys(std::span<const double> keys) {
  const int n = static_cast<int>(keys.size());
  Scratch& work = scratch();
  std::vector<int> order = stableKeyOrder(keys, work);
  // Every key distinct: the exchange sort leaves them in the keys' order.
  const std::vector<std::uint64_t>& bits = work.bits;
  int p = 1;
  while (p < n && bits[order[p - 1]] != bits[order[p]]) ++p;
  if (p >= n) return order;
  orderClasses(order, n, work);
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
