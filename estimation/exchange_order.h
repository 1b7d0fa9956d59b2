// The order in which the exchange sort (for each position i, every later position j whose key
// is smaller than the key at i is exchanged with it) leaves a sequence, found in O(n log n).
#pragma once

#include <span>
#include <vector>

namespace tarsil {

// order[p] is the index in `keys` of the element the exchange sort leaves at position p.
// Equal keys (0 and -0 among them) end in the exchange sort's order, which is not their
// input order; NaN keys, never smaller nor larger than anything, stay where they are.
std::vector<int> exchangeSortOrder(std::span<const double> keys);

}  // namespace tarsil
