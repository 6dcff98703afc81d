#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/color_value.h"
#include "raster/palette.h"

namespace avuz {

class Stream;
class TGIFHeader;
class TGIFSubImage;
class TGIFImage;

// A GIF colour table: up to 256 entries of red, green, blue bytes.
class TGIFColorMap {
public:
  static constexpr int MaxCount = 256;

  virtual ~TGIFColorMap() = default;
  TGIFColorMap(const TGIFColorMap&) = delete;
  TGIFColorMap& operator=(const TGIFColorMap&) = delete;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  int Depth() const;
  bool Sorted() const { return sorted_; }
  // Red, green, blue per entry, Count() entries.
  const std::uint8_t* Data() const { return entries_.data(); }

  void Reserve(int count);
  void Reset();
  int Append(TColor color);
  int Find(TColor color) const;
  int FindOrAppend(TColor color);
  void RemoveAt(int index);
  TColor ColorAt(int index) const;
  void SetColorAt(int index, TColor color);
  // Each loader starts with Reset; count 0 leaves the table empty.
  // rgb: red, green, blue per entry.
  void LoadFromTable(std::span<const std::uint8_t> rgb, int count);
  // quads: blue, green, red, reserved per entry, as in bitmap colour tables.
  void LoadFromQuads(std::span<const std::uint8_t> quads, int count);
  // Up to 256 colours of the palette.
  void LoadFromPalette(const Palette& palette);
  // One entry per colour, each flagged not to be collapsed; empty for an
  // empty table.
  Palette ToPalette() const;
  // Copies count, capacity, Sorted and the entries.
  void Assign(const TGIFColorMap& source);
  // For a table its maker built in decreasing order of use.
  void MarkSorted() { sorted_ = true; }
  // Sorts by decreasing use, drops unused colours from the end and remaps
  // the pixels that use this table. Answers false when nothing was sorted.
  // Once stop is raised, throws OperationCancelled between two frames, the
  // pixels half remapped.
  virtual bool SortByUsage(const std::atomic<bool>* stop = nullptr);

  // Writes Count entries padded with black up to 2^max(Depth, depth) entries.
  void SaveToStream(Stream& stream, int depth = 0) const;
  void LoadFromStream(Stream& stream, int count);

  virtual void Diagnose(int severity, const std::string& message) const = 0;
  // Fills histogram[i] with the number of pixels that use entry i. Both
  // throw OperationCancelled between two frames once stop is raised.
  virtual void CountUsage(std::vector<std::uint32_t>& histogram, const std::atomic<bool>* stop) const = 0;
  // Replaces every pixel byte i of the affected frames by table[i].
  virtual void RemapIndices(std::span<const std::uint8_t> table, const std::atomic<bool>* stop) = 0;
  // Drops the display caches that depend on this table.
  virtual void ContentsChanged() = 0;

protected:
  TGIFColorMap() = default;

private:
  std::vector<std::uint8_t> entries_;
  int count_ = 0;
  int capacity_ = 0;
  bool sorted_ = false;
};

class TGIFGlobalColorMap final : public TGIFColorMap {
public:
  explicit TGIFGlobalColorMap(TGIFHeader& header) : header_(header) {}

  TGIFHeader& Header() const { return header_; }
  bool SortByUsage(const std::atomic<bool>* stop = nullptr) override;
  void Diagnose(int severity, const std::string& message) const override;
  void CountUsage(std::vector<std::uint32_t>& histogram, const std::atomic<bool>* stop) const override;
  void RemapIndices(std::span<const std::uint8_t> table, const std::atomic<bool>* stop) override;
  void ContentsChanged() override;

private:
  TGIFHeader& header_;
};

class TGIFLocalColorMap final : public TGIFColorMap {
public:
  explicit TGIFLocalColorMap(TGIFSubImage& frame) : frame_(frame) {}

  TGIFSubImage& Frame() const { return frame_; }
  void Diagnose(int severity, const std::string& message) const override;
  void CountUsage(std::vector<std::uint32_t>& histogram, const std::atomic<bool>* stop) const override;
  void RemapIndices(std::span<const std::uint8_t> table, const std::atomic<bool>* stop) override;
  void ContentsChanged() override;

private:
  TGIFSubImage& frame_;
};

} // namespace avuz
