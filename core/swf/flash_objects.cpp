/*
 * Builds the movie objects a slide needs and their SWF tag data. TFlashImage converts a bitmap
 * once, when loaded, into zlib-compressed lossless data: colour-mapped when at most 256 distinct
 * colours occur, 32 bits per pixel otherwise, so writing only copies stored fields. TFlashShape
 * keeps a shape tag whose first record is a style-change record; TFlashEdges appends edges to that
 * record list, and SetImageFill asks the owning movie to put the bitmap before the shape.
 */
#include "swf/flash_objects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "swf/flash_movie.h"
#include "swf/zlib_deflate.h"

namespace avuz {

namespace {

// round(numerator ÷ denominator), halves to even; denominator > 0.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  // Floor division: C++ truncates toward zero, so a negative remainder is moved into
  // 0..denominator-1 and the quotient lowered; -5 ÷ 2 gives -2 r -1, corrected to -3 r 1.
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  if (remainder < 0) {
    remainder += denominator;
    --quotient;
  }
  // Doubling the remainder tests the half exactly: 7 ÷ 2 gives 3 r 1, twice equals 2 and 3 is odd,
  // so 4; 5 ÷ 2 stays 2.
  const std::int64_t twice = remainder * 2;
  if (twice > denominator || (twice == denominator && (quotient & 1) != 0))
    ++quotient;
  return quotient;
}

// The colours of a picture as they first appear, up to 256: an open-address
// table, as a picture has millions of pixels to look up.
class ColorIndex {
public:
  // Not a colour: the top byte of a colour is 0.
  static constexpr TColor kNoColor = 0xFFFFFFFF;

  ColorIndex() { keys_.fill(kNoColor); }
  // The colour's index, a new one when it is new; -1 for a 257th colour.
  int IndexOf(TColor color) {
    // The product's top kSlotBits bits pick the slot; collisions step to the next slot, wrapping,
    // and with at most 256 of 1024 slots filled the probe always ends.
    std::uint32_t slot = (color * 2654435761u) >> (32 - kSlotBits);
    while (keys_[slot] != color) {
      if (keys_[slot] == kNoColor) {
        // A colour past 256 is refused without being stored, so indices always fit a byte.
        if (colors_.size() == 256)
          return -1;
        keys_[slot] = color;
        values_[slot] = std::uint8_t(colors_.size());
        colors_.push_back(MakeEntry(color));
        break;
      }
      slot = (slot + 1) & (kSlots - 1);
    }
    return values_[slot];
  }
  Palette TakeColors() { return std::move(colors_); }

private:
  static constexpr int kSlotBits = 10;
  static constexpr std::uint32_t kSlots = 1u << kSlotBits;
  std::array<TColor, kSlots> keys_;
  std::array<std::uint8_t, kSlots> values_{};
  Palette colors_;
};

} // namespace

// Bitmaps ---------------------------------------------------------------------

void TFlashImage::LoadFromHandle(const Bitmap& bitmap) {
  width_ = bitmap.Width();
  height_ = bitmap.Height();
  if (IsIndexed(bitmap.Format()))
    LoadIndexed(bitmap);
  else
    LoadDirect(bitmap);
}

void TFlashImage::LoadIndexed(const Bitmap& bitmap) {
  // Rows are padded to a multiple of 4 bytes (width 5 gives 8); the zero-filled vector leaves the
  // padding at index 0.
  rowWidth_ = (width_ + 3) / 4 * 4;
  std::vector<std::uint8_t> indices(std::size_t(rowWidth_) * std::size_t(height_), 0);
  std::array<bool, 256> used{};
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* source = bitmap.ScanLine(y);
    std::uint8_t* target = indices.data() + std::size_t(y) * std::size_t(rowWidth_);
    for (int x = 0; x < width_; ++x) {
      const std::uint8_t index =
          bitmap.Format() == PixelFormat::Bits8 ? source[x] : std::uint8_t(bitmap.RawPixel(x, y));
      target[x] = index;
      used[index] = true;
    }
  }
  const Palette& table = bitmap.ColorTable();
  const auto entry = [&](int index) { return index < int(table.size()) ? table[std::size_t(index)] : PaletteEntry{}; };
  std::array<std::uint8_t, 256> renumbered{};
  Palette colors;
  // Compacts the table to the used entries in index order: if only 3 and 7 are used they become 0
  // and 1.
  for (int index = 0; index < 256; ++index) {
    if (!used[std::size_t(index)])
      continue;
    renumbered[std::size_t(index)] = std::uint8_t(colors.size());
    colors.push_back(entry(index));
  }
  // With all 256 used the renumbering is the identity, so the rewrite pass is skipped.
  if (colors.size() < 256) {
    for (int y = 0; y < height_; ++y) {
      std::uint8_t* row = indices.data() + std::size_t(y) * std::size_t(rowWidth_);
      for (int x = 0; x < width_; ++x)
        row[x] = renumbered[row[x]];
    }
  }
  CompressColorMapped(std::move(colors), indices);
}

void TFlashImage::CompressColorMapped(Palette colors, const std::vector<std::uint8_t>& indices) {
  format_ = 3;
  // A picture without pixels still needs one table entry.
  if (colors.empty())
    colors.push_back({});
  colorCount_ = int(colors.size());
  std::vector<std::uint8_t> tableBytes;
  tableBytes.reserve(colors.size() * 3);
  for (const PaletteEntry& color : colors)
    tableBytes.insert(tableBytes.end(), {color.red, color.green, color.blue});
  ZlibDeflater deflater;
  deflater.Write(tableBytes);
  deflater.Write(indices);
  data_ = deflater.Finish();
}

void TFlashImage::LoadDirect(const Bitmap& bitmap) {
  // 32-bit rows are read directly as blue, green, red bytes; other formats go through Pixel and
  // ColorToRGB.
  const bool fast = BitsPerPixel(bitmap.Format()) == 32;
  const auto colorAt = [&](const std::uint8_t* row, int x, int y) -> TColor {
    if (fast)
      return RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    return ColorToRGB(bitmap.Pixel(x, y));
  };
  // At most 256 colours: colour-mapped, the table in the order the colours
  // first appear (so every entry is used), the rows indexed in the same
  // pass.
  rowWidth_ = (width_ + 3) / 4 * 4;
  std::vector<std::uint8_t> indices(std::size_t(rowWidth_) * std::size_t(height_), 0);
  ColorIndex table;
  bool fits = true;
  for (int y = 0; y < height_ && fits; ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    std::uint8_t* target = indices.data() + std::size_t(y) * std::size_t(rowWidth_);
    // Caches the row's last colour so runs skip the hash lookup; each row restarts at kNoColor,
    // which no pixel colour equals.
    TColor last = ColorIndex::kNoColor;
    int lastIndex = 0;
    for (int x = 0; x < width_; ++x) {
      const TColor color = colorAt(row, x, y);
      if (color != last) {
        lastIndex = table.IndexOf(color);
        if (lastIndex < 0) {
          fits = false;
          break;
        }
        last = color;
      }
      target[x] = std::uint8_t(lastIndex);
    }
  }
  if (fits) {
    CompressColorMapped(table.TakeColors(), indices);
    return;
  }
  indices = {};
  // Richer pictures: 32 bits per pixel, the first byte unused.
  format_ = 5;
  // Four bytes per pixel keep rows aligned without padding; each row is compressed as it is built,
  // so one row buffer suffices.
  rowWidth_ = width_ * 4;
  colorCount_ = 0;
  ZlibDeflater deflater;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(rowWidth_));
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width_; ++x) {
      const TColor color = colorAt(row, x, y);
      std::uint8_t* pixel = line.data() + std::size_t(x) * 4;
      pixel[0] = 0xFF;
      pixel[1] = GetRValue(color);
      pixel[2] = GetGValue(color);
      pixel[3] = GetBValue(color);
    }
    deflater.Write(line);
  }
  data_ = deflater.Finish();
}

void TFlashImage::WriteToStream(TBitsEngine& be) {
  TSWFDefineBitsLossless tag;
  tag.CharacterID = GetCharacterId();
  tag.BitmapFormat = std::uint8_t(format_);
  tag.BitmapWidth = std::uint16_t(width_);
  tag.BitmapHeight = std::uint16_t(height_);
  tag.BitmapColorTableSize = colorCount_;
  tag.Data = data_;
  tag.WriteToStream(be);
}

// Shapes ------------------------------------------------------------------------

void TFlashEdges::MoveTo(std::int32_t x, std::int32_t y) {
  // At the same position nothing is recorded, so a move to 0, 0 on a new pen leaves the style
  // record without a move.
  if (x == x_ && y == y_)
    return;
  // Only the first style-change record takes the move; without one, only the pen position changes.
  for (auto& record : records_) {
    if (auto* style = dynamic_cast<TSWFStyleChangeRecord*>(record.get())) {
      style->StateMoveTo = true;
      style->X = x;
      style->Y = y;
      break;
    }
  }
  x_ = x;
  y_ = y;
}

void TFlashEdges::LineDelta(std::int64_t dx, std::int64_t dy) {
  if (dx == 0 && dy == 0)
    return;
  const auto pieces = [](std::int64_t delta) {
    const std::int64_t size = delta < 0 ? -delta : delta;
    return (size + kMaxEdgeDelta - 1) / kMaxEdgeDelta;
  };
  // Both axes share k pieces, so every piece keeps the line's direction.
  const std::int64_t k = std::max<std::int64_t>({pieces(dx), pieces(dy), 1});
  for (std::int64_t g = 1; g <= k; ++g) {
    // Steps are differences of rounded cumulative positions, so they add up exactly to the delta
    // and none exceeds kMaxEdgeDelta: dx 131071 gives k 3 and steps 43690, 43691, 43690.
    const std::int64_t stepX = RoundHalfEven(dx * g, k) - RoundHalfEven(dx * (g - 1), k);
    const std::int64_t stepY = RoundHalfEven(dy * g, k) - RoundHalfEven(dy * (g - 1), k);
    if (stepX != 0 || stepY != 0)
      records_.push_back(std::make_unique<TSWFStraightEdgeRecord>(std::int32_t(stepX), std::int32_t(stepY)));
  }
  x_ += dx;
  y_ += dy;
}

void TFlashEdges::EndEdges() { records_.push_back(std::make_unique<TSWFEndShapeRecord>()); }

// edges_ binds to tag_.Edges, which works because tag_ is declared first and so is built first;
// FirstStyle and MoveTo rely on this front style-change record.
TFlashShape::TFlashShape(TFlashMovie* owner) : TFlashVisualObject(owner), edges_(tag_.Edges) {
  auto style = std::make_unique<TSWFStyleChangeRecord>();
  style->StateFillStyle1 = true;
  tag_.Edges.push_back(std::move(style));
}

TSWFStyleChangeRecord& TFlashShape::FirstStyle() { return static_cast<TSWFStyleChangeRecord&>(*tag_.Edges.front()); }

void TFlashShape::MakeRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int64_t scale = UsePixels ? 20 : 1;
  const std::int64_t left = std::min(x1, x2) * scale, right = std::max(x1, x2) * scale;
  const std::int64_t top = std::min(y1, y2) * scale, bottom = std::max(y1, y2) * scale;
  Bounds = {std::int32_t(left), std::int32_t(top), std::int32_t(right), std::int32_t(bottom)};
  edges_.MoveTo(std::int32_t(x1 * scale), std::int32_t(y1 * scale));
  // Deltas are in 64 bits so x2 - x1 cannot overflow, and the four edges return to x1, y1. Pixels
  // 0, 0 to 10, 5 give bounds 0, 0, 200, 100 and edges +200, 0; 0, +100; -200, 0; 0, -100.
  const std::int64_t width = (std::int64_t(x2) - x1) * scale, height = (std::int64_t(y2) - y1) * scale;
  edges_.LineDelta(width, 0);
  edges_.LineDelta(0, height);
  edges_.LineDelta(-width, 0);
  edges_.LineDelta(0, -height);
  edges_.EndEdges();
}

void TFlashShape::SetImageFill(TFlashImage& image, int mode, double scaleX, double scaleY) {
  auto fill = std::make_unique<TSWFImageFill>();
  fill->FillStyleType = mode == 2 ? 0x40 : 0x41;
  fill->ImageID = image.GetCharacterId();
  fill->Matrix.HasScale = true;
  // Scale in 16.16 fixed point at 20 twips per bitmap pixel: 1.0 gives 1310720.
  fill->Matrix.ScaleX = std::int32_t(std::trunc(scaleX * 20 * 65536));
  fill->Matrix.ScaleY = std::int32_t(std::trunc(scaleY * 20 * 65536));
  fill->Matrix.TranslateX = Bounds.Xmin - 5;
  fill->Matrix.TranslateY = Bounds.Ymin - 5;
  auto& fills = tag_.FillStyles;
  // A fill of the same type and bitmap is reused rather than added again; fill indices count from
  // 1.
  auto same = std::find_if(fills.begin(), fills.end(), [&](const auto& existing) {
    auto* imageFill = dynamic_cast<const TSWFImageFill*>(existing.get());
    return imageFill && imageFill->FillStyleType == fill->FillStyleType && imageFill->ImageID == fill->ImageID;
  });
  if (same == fills.end()) {
    fills.push_back(std::move(fill));
    same = fills.end() - 1;
  }
  FirstStyle().StateFillStyle1 = true;
  FirstStyle().Fill1Id = std::uint16_t(same - fills.begin() + 1);
  // A bitmap is defined before the shapes that use it.
  if (Owner())
    Owner()->MoveBefore(image, *this);
}

void TFlashShape::WriteToStream(TBitsEngine& be) {
  tag_.TagID = HasAlpha ? tagDefineShape3 : tagDefineShape2;
  tag_.ShapeId = GetCharacterId();
  tag_.ShapeBounds = Bounds;
  tag_.WriteToStream(be);
}

// Placements ------------------------------------------------------------------

TFlashPlaceObject::TFlashPlaceObject(TFlashMovie* owner, std::uint16_t characterId, std::uint16_t depth)
    : TFlashObject(owner) {
  tag_.CharacterId = characterId;
  tag_.Depth = depth;
}

TSWFColorTransform& TFlashPlaceObject::ColorTransform() {
  if (!tag_.ColorTransform) {
    tag_.ColorTransform.emplace();
    tag_.ColorTransform->SetHasAlpha(true);
  }
  return *tag_.ColorTransform;
}

} // namespace avuz
