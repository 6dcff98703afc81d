/*
 * Plays a parsed SWF movie the way a player would, for the narrow set of tags and features the
 * exporter writes. Tags are walked in order while three maps are kept: code-20 bitmaps by id,
 * code-22 shapes by id, and a display list by depth that codes 26 and 28 change. Each code-1 tag
 * renders the whole display list, in rising depth order, over white. ReadShape reduces a shape to
 * the box its straight-edged outline spans and to its bitmap fill matrix. Any tag, style or record
 * outside that set throws, so a test fails rather than the player guessing.
 */
#include "support/swf_player.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace avuz::test {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

// Only scale and translation; ReadMatrix refuses rotation.
struct Matrix {
  double scaleX = 1, scaleY = 1;
  std::int32_t translateX = 0, translateY = 0;
};

// Scales are 16.16 fixed point, so a field of 20 * 65536 gives a scale of 20, one bitmap pixel for
// every 20 twips. The translation is always present. Align is needed because the fields after the
// matrix start on a whole byte.
Matrix ReadMatrix(SwfBitReader& bits) {
  Matrix matrix;
  if (bits.Unsigned(1)) {
    const int n = int(bits.Unsigned(5));
    matrix.scaleX = bits.Signed(n) / 65536.0;
    matrix.scaleY = bits.Signed(n) / 65536.0;
  }
  if (bits.Unsigned(1))
    throw std::runtime_error("SWF player: rotated fills are not expected");
  const int n = int(bits.Unsigned(5));
  matrix.translateX = bits.Signed(n);
  matrix.translateY = bits.Signed(n);
  bits.Align();
  return matrix;
}

// A rectangle filled with one bitmap: the region its outline encloses (in
// twips) and the fill.
struct Shape {
  // Bounds in twips; 64-bit because the outline is summed from signed edge deltas.
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  // Character id of the bitmap that fills the shape.
  int bitmap = 0;
  Matrix fill;
};

Shape ReadShape(const std::vector<std::uint8_t>& body) {
  // Starts after the 16-bit shape id, which PlaySwf reads on its own.
  SwfBitReader bits{body, 2};
  // The declared bounds rectangle is skipped; the box is taken from the outline instead.
  const int n = int(bits.Unsigned(5));
  for (int i = 0; i < 4; ++i)
    bits.Signed(n);
  bits.Align();
  // The fill-style count, a single byte here, must be exactly 1.
  if (bits.Byte() != 1)
    throw std::runtime_error("SWF player: one fill style expected");
  // 0x40 and 0x41 are both accepted, and the player wraps coordinates for either.
  const int type = bits.Byte();
  if (type != 0x40 && type != 0x41)
    throw std::runtime_error("SWF player: a bitmap fill expected");
  Shape shape;
  shape.bitmap = bits.Word();
  shape.fill = ReadMatrix(bits);
  if (bits.Byte() != 0)
    throw std::runtime_error("SWF player: no line styles expected");
  // Bit widths of the fill and line style indices in the style-change records that follow.
  const int fillBits = int(bits.Unsigned(4)), lineBits = int(bits.Unsigned(4));
  // Walk the outline; it must close where it started.
  std::int64_t x = 0, y = 0, startX = 0, startY = 0;
  bool first = true;
  // The first point seen seeds the box, so the origin counts only if the outline visits it.
  const auto extend = [&] {
    if (first) {
      shape.left = shape.right = x;
      shape.top = shape.bottom = y;
      first = false;
    }
    shape.left = std::min(shape.left, x);
    shape.right = std::max(shape.right, x);
    shape.top = std::min(shape.top, y);
    shape.bottom = std::max(shape.bottom, y);
  };
  for (;;) {
    // A type bit of 0 marks a style-change record; all five flags clear marks the end of the
    // shape.
    if (bits.Unsigned(1) == 0) {
      const int flags = int(bits.Unsigned(5));
      if (flags == 0)
        break;
      if (flags & 0x10)
        throw std::runtime_error("SWF player: new styles are not expected");
      // Move-to is absolute, and it also sets the point that the outline must close on.
      if (flags & 0x01) {
        const int m = int(bits.Unsigned(5));
        x = bits.Signed(m);
        y = bits.Signed(m);
        startX = x;
        startY = y;
      }
      // The fill-style-0 and line-style indices are read only to step past them; fill style 1 must
      // be the single style defined.
      if (flags & 0x02)
        bits.Unsigned(fillBits);
      if (flags & 0x04) {
        if (bits.Unsigned(fillBits) != 1)
          throw std::runtime_error("SWF player: the fill is not style 1");
      }
      if (flags & 0x08)
        bits.Unsigned(lineBits);
      extend();
      continue;
    }
    // A second bit of 0 would be a curved edge.
    if (bits.Unsigned(1) == 0)
      throw std::runtime_error("SWF player: curves are not expected");
    // The stored width is 2 less than the real one; for example, 15 gives 17-bit deltas, at most
    // 65535 twips an edge.
    const int m = int(bits.Unsigned(4)) + 2;
    // A general line moves in x and y; otherwise the next bit chooses a vertical or a horizontal
    // line.
    if (bits.Unsigned(1)) {
      x += bits.Signed(m);
      y += bits.Signed(m);
    } else if (bits.Unsigned(1)) {
      y += bits.Signed(m);
    } else {
      x += bits.Signed(m);
    }
    extend();
  }
  bits.Align();
  // After the end record and padding bits the body must be used up exactly.
  if (bits.position != body.size())
    throw std::runtime_error("SWF player: shape body not consumed");
  // Only the start of the last move-to is compared with the final point.
  if (x != startX || y != startY)
    throw std::runtime_error("SWF player: the outline does not close");
  return shape;
}

// A display-list entry: the character shown at a depth and its alpha add.
struct Shown {
  int character = 0;
  int alphaAdd = 0;
};

} // namespace

// Alpha is 255 plus the add, clamped to 0..255, and each channel is mixed with rounding. Example:
// add -128 gives alpha 127, and black over white gives (0 + 255 * 128 + 127) / 255 = 128.
std::uint32_t BlendOver(std::uint32_t color, int alphaAdd, std::uint32_t background) {
  const int alpha = std::clamp(255 + alphaAdd, 0, 255);
  std::uint32_t mixed = 0;
  for (int shift : {16, 8, 0}) {
    const int top = int(color >> shift & 0xFF), under = int(background >> shift & 0xFF);
    mixed |= std::uint32_t((top * alpha + under * (255 - alpha) + 127) / 255) << shift;
  }
  return mixed;
}

std::vector<SwfPlayedFrame> PlaySwf(const SwfFile& swf) {
  // Twips to pixels, 20 to a pixel, truncated.
  const int width = (swf.xmax - swf.xmin) / 20, height = (swf.ymax - swf.ymin) / 20;
  std::map<int, SwfLosslessBitmap> bitmaps;
  std::map<int, Shape> shapes;
  // std::map keeps depths in rising order, so deeper-numbered entries are drawn later, over the
  // ones below.
  std::map<int, Shown> displayList;
  std::vector<SwfPlayedFrame> frames;
  for (const SwfTag& tag : swf.tags) {
    switch (tag.code) {
    case 20: {
      SwfLosslessBitmap bitmap = ReadLosslessBitmap(tag.body);
      const int id = bitmap.id;
      // A bitmap id already taken is refused, just as a shape id is below.
      if (!bitmaps.emplace(id, std::move(bitmap)).second)
        throw std::runtime_error("SWF player: a character id used twice");
      break;
    }
    case 22: {
      // The shape's id, little-endian in its first two bytes.
      const int id = tag.body.at(0) | tag.body.at(1) << 8;
      const Shape shape = ReadShape(tag.body);
      // A shape may only use a bitmap defined before it.
      if (!bitmaps.contains(shape.bitmap))
        throw std::runtime_error("SWF player: a fill of a bitmap not yet defined");
      if (!shapes.emplace(id, shape).second)
        throw std::runtime_error("SWF player: a character id used twice");
      break;
    }
    case 26: {
      const SwfPlacement placement = ReadPlacement(tag.body);
      auto at = displayList.find(placement.depth);
      if (!placement.Move()) {
        // A player ignores a new character at a depth that is taken.
        if (at != displayList.end() || placement.character < 0)
          throw std::runtime_error("SWF player: a placement at a taken depth");
        if (!shapes.contains(placement.character))
          throw std::runtime_error("SWF player: a placement of an undefined shape");
        // Without a colour transform the alpha add is 0, fully opaque.
        displayList[placement.depth] = {placement.character, placement.hasAlphaAdd ? placement.alphaAdd : 0};
      } else {
        if (at == displayList.end())
          throw std::runtime_error("SWF player: a move at an empty depth");
        // A move may swap the character and may change the alpha; the fields it leaves out keep
        // their values.
        if (placement.character >= 0)
          at->second.character = placement.character;
        if (placement.hasAlphaAdd)
          at->second.alphaAdd = placement.alphaAdd;
      }
      break;
    }
    // Removal by depth; removing an empty depth does nothing.
    case 28: displayList.erase(tag.body.at(0) | tag.body.at(1) << 8); break;
    case 1: {
      // Every frame starts from white and repaints the whole display list; state carries over only
      // through the list.
      SwfPlayedFrame frame{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), kWhite)};
      for (const auto& [depth, shown] : displayList) {
        const Shape& shape = shapes.at(shown.character);
        const SwfLosslessBitmap& bitmap = bitmaps.at(shape.bitmap);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            // The pixel's centre, in twips, inside the outline.
            const std::int64_t cx = std::int64_t(x) * 20 + 10, cy = std::int64_t(y) * 20 + 10;
            if (cx < shape.left || cx >= shape.right || cy < shape.top || cy >= shape.bottom)
              continue;
            // Back through the fill matrix to the bitmap's pixel; a
            // repeating fill wraps around.
            int u = int((cx - shape.fill.translateX) / shape.fill.scaleX);
            int v = int((cy - shape.fill.translateY) / shape.fill.scaleY);
            // The bitmap coordinates are the twip offset from the translation divided by the
            // scale, truncated toward zero, then wrapped into range. Example: u = -1 in a 4-wide
            // bitmap gives (-1 % 4 + 4) % 4 = 3.
            u = (u % bitmap.width + bitmap.width) % bitmap.width;
            v = (v % bitmap.height + bitmap.height) % bitmap.height;
            std::uint32_t& pixel = frame.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            // Each shape blends over what the deeper shapes have already left in the pixel.
            pixel = BlendOver(bitmap.ColorAt(u, v), shown.alphaAdd, pixel);
          }
        }
      }
      frames.push_back(std::move(frame));
      break;
    }
    case 0: break;
    // Tags other than these six codes throw, so new tags in the writer show up as test failures.
    default: throw std::runtime_error("SWF player: an unexpected tag " + std::to_string(tag.code));
    }
  }
  return frames;
}

} // namespace avuz::test
