/*
 * Connects giflib's I/O callbacks to a byte vector through the MemoryCursor in UserData: writes
 * append, and reads copy from the position and advance it.
 */
#include "support/giflib_memory.h"

#include <algorithm>
#include <cstring>

namespace avuz::test {

int WriteToMemory(GifFileType* gif, const GifByteType* data, int length) {
  auto* cursor = static_cast<MemoryCursor*>(gif->UserData);
  cursor->bytes->insert(cursor->bytes->end(), data, data + length);
  return length;
}

int ReadFromMemory(GifFileType* gif, GifByteType* data, int length) {
  auto* cursor = static_cast<MemoryCursor*>(gif->UserData);
  // Near the end a read returns fewer bytes than asked, and zero once everything is consumed.
  const std::size_t n = std::min<std::size_t>(std::size_t(length), cursor->bytes->size() - cursor->position);
  std::memcpy(data, cursor->bytes->data() + cursor->position, n);
  cursor->position += n;
  return int(n);
}

} // namespace avuz::test
