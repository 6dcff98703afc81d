/*
 * Resets every string table slot to the all-ones empty marker.
 */
#include "gif/lzw_hash_table.h"

#include <algorithm>
#include <iterator>

namespace avuz {

void THashTable::Clear() { std::fill(std::begin(slots_), std::end(slots_), kEmpty); }

} // namespace avuz
