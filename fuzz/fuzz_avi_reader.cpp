// AVI reading must end in frames or a GIFException, whatever the bytes; every
// frame delivered must be a picture of the stream's size.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/gif_exception.h"
#include "video/avi_reader.h"
#include "video/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    avuz::AviReader reader(std::span<const std::uint8_t>(data, size));
    reader.OpenStream();
    const avuz::AviStreamInfo info = reader.StreamInfo();
    std::vector<std::uint8_t> format = reader.ReadFormat();
    if (format.size() != reader.FormatSize())
      std::abort();
    reader.BeginStreaming();
    // Large pictures only slow the runs; the size limit itself is tested.
    if (std::int64_t(info.Width) * info.Height > (1 << 20))
      return 0;
    reader.OpenDecoder();
    // A few positions, and one step back, which reads the stream again.
    const std::int64_t count = std::min<std::int64_t>(info.Length, 12);
    for (std::int64_t i = 0; i < count; ++i) {
      const std::span<std::uint8_t> frame = reader.GetFrame(info.Start + i);
      avuz::OverlayFormatColors(frame, format);
      const avuz::Bitmap picture = avuz::PackedDibToBitmap(frame);
      if (picture.Width() != info.Width || picture.Height() != info.Height)
        std::abort();
    }
    if (count > 1)
      reader.GetFrame(info.Start);
  } catch (const avuz::GIFException&) {
  }
  return 0;
}
