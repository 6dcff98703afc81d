#pragma once

#include <cstdint>
#include <vector>

namespace avuz {

// When an LZW encoder empties its string table. The standard save clears at
// the first miss after code 4094; the other rules fill the table up to 4095
// and then keep using it unchanged (decoders stop adding entries at 4096)
// until the rule decides that a fresh table would do better. Both the
// optimizer's pixel choice and the encoder follow one rule, so that the
// sizes the choice counts are the sizes written.
class LzwClearRule {
public:
  static LzwClearRule Standard() { return LzwClearRule(kStandard, 0, 0); }
  // The full table is kept to the end of the frame.
  static LzwClearRule Never() { return LzwClearRule(kNever, 0, 0); }
  // Every window pixels, the bits that window cost are compared with what
  // the table cost per pixel while it was being built; above percent of
  // that, the table is worse than a fresh one was and is cleared.
  static LzwClearRule Watching(std::uint32_t window, std::uint32_t percent) {
    return LzwClearRule(kWatching, window, percent);
  }
  // The rules an encoder that keeps the smallest result tries, the
  // standard one first.
  static const std::vector<LzwClearRule>& Candidates() {
    static const std::vector<LzwClearRule> rules{Standard(), Never(), Watching(4096, 100)};
    return rules;
  }

  int LastCodeToAssign() const { return kind_ == kStandard ? 4094 : 4095; }

  // Called at each miss while the table is full; pixels and bits so far.
  bool ClearNow(std::uint64_t pixels, std::uint64_t bits) {
    if (kind_ == kStandard)
      return true;
    if (kind_ == kNever)
      return false;
    if (!full_) {
      full_ = true;
      buildPixels_ = pixels - clearPixels_;
      buildBits_ = bits - clearBits_;
      windowPixels_ = pixels;
      windowBits_ = bits;
      return false;
    }
    if (pixels - windowPixels_ < window_)
      return false;
    // bits / pixels against buildBits / buildPixels, in integers.
    const bool worse = (bits - windowBits_) * buildPixels_ * 100 > buildBits_ * (pixels - windowPixels_) * percent_;
    windowPixels_ = pixels;
    windowBits_ = bits;
    if (!worse)
      return false;
    full_ = false;
    clearPixels_ = pixels;
    clearBits_ = bits;
    return true;
  }

private:
  enum Kind { kStandard, kNever, kWatching };
  LzwClearRule(Kind kind, std::uint32_t window, std::uint32_t percent)
      : kind_(kind), window_(window), percent_(percent) {}

  Kind kind_;
  std::uint64_t window_;
  std::uint64_t percent_;
  bool full_ = false;
  std::uint64_t clearPixels_ = 0, clearBits_ = 0;
  std::uint64_t buildPixels_ = 0, buildBits_ = 0;
  std::uint64_t windowPixels_ = 0, windowBits_ = 0;
};

} // namespace avuz
