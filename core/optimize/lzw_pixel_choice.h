#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace avuz {

// The indices a pixel may hold, all of which look the same on the screen:
// its own, the transparent one where the screen already shows its colour,
// another entry of that colour. The first is the pixel as it is.
struct PixelOptions {
  std::uint8_t count = 1;
  std::uint8_t index[3] = {};

  void Add(int value) {
    for (int i = 0; i < count; ++i)
      if (index[i] == value)
        return;
    index[count++] = std::uint8_t(value);
  }
};

// Rows in the order the encoder writes them.
std::vector<int> EncodedRowOrder(int height, bool interlaced);

// Picks one option per pixel so that the LZW strings of the standard
// encoder (same code size, same table resets) run long, and writes the
// choice into pixels. The pixels are given in the order they are encoded
// (interlaced rows already in pass order). Returns the bytes of the encoded
// data as written, sub-block framing included. Where options do equally
// well, preferred (the transparent index; -1 for none) is taken: its runs
// tend to grow.
std::size_t ChoosePixelsForLzw(const std::vector<PixelOptions>& options, int initialCodeSize,
                               std::vector<std::uint8_t>& pixels, int preferred = -1);

// The bytes the standard encoder writes for the pixels (in the order they
// are encoded), as ChoosePixelsForLzw tells them where nothing is to choose.
std::size_t StandardLzwSize(const std::uint8_t* pixels, std::size_t count, int initialCodeSize);

} // namespace avuz
