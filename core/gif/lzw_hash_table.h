#pragma once

#include <cstdint>

namespace avuz {

// The LZW encoder's string table: 8009 slots of 32 bits, open
// addressing. A used slot holds (key << 12) | code, key = prefix × 256 +
// pixel (at most 20 bits); an empty slot is all ones.
class THashTable {
public:
  static constexpr int kSlots = 8009;

  THashTable() { Clear(); }

  void Clear();
  void Insert(std::uint32_t key, int code) { slots_[FindSlot(key)] = (key << 12) | (code & 0xFFF); }
  // The code stored for key, or -1.
  int Lookup(std::uint32_t key) const {
    const std::uint32_t slot = slots_[FindSlot(key)];
    return IsEmpty(slot) ? -1 : int(slot & 0xFFF);
  }
  // Lookup and insert with one walk: the code stored for key, or -1 after
  // storing code for it (in the slot a separate Insert would have chosen).
  int LookupOrInsert(std::uint32_t key, int code) {
    std::uint32_t& slot = slots_[FindSlot(key)];
    if (!IsEmpty(slot))
      return int(slot & 0xFFF);
    slot = (key << 12) | (code & 0xFFF);
    return -1;
  }

private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  static bool IsEmpty(std::uint32_t slot) { return (slot >> 12) == 0xFFFFF; }

  // The slot holding key, or the empty slot where the walk for it ends.
  int FindSlot(std::uint32_t key) const {
    int h = int((key ^ (key >> 4)) % kSlots);
    // The probe step (h -> 2h mod 8009, and 0 -> 8008) stays within a cycle
    // of 4004 slots, while up to 4089 codes can be stored. Should one cycle
    // ever be full, the walk goes on slot by slot; found or not found is the
    // same either way, so the encoded bytes do not change.
    for (int steps = 0;; ++steps) {
      const std::uint32_t slot = slots_[h];
      if (IsEmpty(slot) || (slot >> 12) == key)
        return h;
      if (steps < kCycle) {
        const int d = h == 0 ? 1 : kSlots - h;
        h -= d;
        if (h < 0)
          h += kSlots;
      } else {
        h = h + 1 == kSlots ? 0 : h + 1;
      }
    }
  }
  static constexpr int kCycle = 4004; // the order of 2 modulo 8009

  std::uint32_t slots_[kSlots];
};

} // namespace avuz
