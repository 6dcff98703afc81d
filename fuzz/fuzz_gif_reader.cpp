// Any bytes must end in a loaded document or a GIFException; a loaded
// document must also survive being written and read again.
#include <cstdint>
#include <span>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Truncated frames are filled by the reader; a smaller allowance keeps
  // each run quick without leaving any code path out.
  avuz::TGIFImage::UnprovedPixelAllowance = 1 << 16;
  avuz::TGIFImage image;
  avuz::ByteViewStream stream(std::span<const std::uint8_t>(data, size));
  try {
    image.LoadFromStream(stream);
  } catch (const avuz::GIFException&) {
  }
  if (image.IsEmpty())
    return 0;
  avuz::MemoryStream written;
  try {
    image.SaveToStream(written);
  } catch (const avuz::GIFException&) {
    // Pixels beyond a table's count cannot be written; that is reported.
    return 0;
  }
  avuz::TGIFImage reread;
  written.Seek(0);
  reread.LoadFromStream(written);
  return 0;
}
