#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gif_lib.h>

namespace avuz::test {

// giflib reading from and writing to memory: the cursor is the file's
// UserData.
struct MemoryCursor {
  std::vector<std::uint8_t>* bytes;
  std::size_t position;
};

int WriteToMemory(GifFileType* gif, const GifByteType* data, int length);
int ReadFromMemory(GifFileType* gif, GifByteType* data, int length);

} // namespace avuz::test
