#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace avuz {

// An LZW string table as a dense child array, one 16-bit code per (prefix
// code, pixel): a lookup is a single read. A reset clears only the entries
// added since the last one, so the 2 MB array is cleared once per thread.
// In front of it, the last child met under each prefix: runs and repeated
// patterns then stay within 16 KB.
class LzwStringTable {
public:
  LzwStringTable()
      : children_(std::make_unique<std::uint16_t[]>(4096 * 256)), used_(std::make_unique<std::uint32_t[]>(4096)) {}

  // The code of prefix followed by pixel, or 0 (no string gets a code that low).
  int Child(int prefix, int pixel) {
    const std::uint32_t recent = recent_[prefix];
    if ((recent >> 12) == std::uint32_t(pixel) + 1)
      return int(recent & 0xFFF);
    const int code = children_[Slot(prefix, pixel)];
    if (code)
      recent_[prefix] = Recent(pixel, code);
    return code;
  }
  void Add(int prefix, int pixel, int code) {
    const std::uint32_t slot = Slot(prefix, pixel);
    children_[slot] = std::uint16_t(code);
    recent_[prefix] = Recent(pixel, code);
    used_[usedCount_++] = slot;
  }
  // Child without asking first: where prefix and pixel have no code, they
  // get code, and 0 is returned as by Child.
  int ChildOrAdd(int prefix, int pixel, int code) {
    const std::uint32_t slot = Slot(prefix, pixel);
    const int child = children_[slot];
    children_[slot] = std::uint16_t(child != 0 ? child : code);
    used_[usedCount_] = slot;
    usedCount_ += child == 0;
    return child;
  }
  void Reset() {
    for (std::size_t i = 0; i < usedCount_; ++i) {
      children_[used_[i]] = 0;
      recent_[used_[i] >> 8] = 0;
    }
    usedCount_ = 0;
  }

private:
  static std::uint32_t Slot(int prefix, int pixel) { return (std::uint32_t(prefix) << 8) | std::uint32_t(pixel); }
  static std::uint32_t Recent(int pixel, int code) { return (std::uint32_t(pixel) + 1) << 12 | std::uint32_t(code); }

  std::unique_ptr<std::uint16_t[]> children_;
  std::uint32_t recent_[4096] = {}; // (pixel + 1) << 12 | code; 0: none
  // The slots filled since the last reset: at most one per code.
  std::unique_ptr<std::uint32_t[]> used_;
  std::size_t usedCount_ = 0;
};

} // namespace avuz
