#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "video/avi_source.h"

namespace avuz {

// Reads the first video stream of an AVI file one decoded frame per stream
// position. The steps mirror what the import does, each failing with its own
// GIFException text: construction "Failed to open AVI file", OpenStream
// "Failed to open AVI stream", StreamInfo "Failed to get AVI stream info",
// FormatSize/ReadFormat "Failed to get AVI stream format size" and "...
// format", BeginStreaming "Failed to start AVI stream", OpenDecoder "Failed
// to start AVI decompression" (also for pictures beyond the picture limit),
// GetFrame "Failed to decompress AVI frame". Only the AVI container is
// accepted, whatever the file is named.
class AviReader {
public:
  explicit AviReader(const std::string& fileName);
  // Reads from memory, which must outlive the reader.
  explicit AviReader(std::span<const std::uint8_t> bytes);
  ~AviReader();
  AviReader(const AviReader&) = delete;
  AviReader& operator=(const AviReader&) = delete;

  void OpenStream();
  const AviStreamInfo& StreamInfo() const;
  // The format block: a 40-byte bitmap header followed by biClrUsed colour
  // entries (blue, green, red, 0), the stream's palette for palette video.
  std::size_t FormatSize() const;
  std::vector<std::uint8_t> ReadFormat() const;
  void BeginStreaming();
  void OpenDecoder();
  // The frame shown at this position as a packed DIB (40-byte header, colour
  // table, rows bottom-up): 8 bits with the palette for palette video, else
  // 24 bits. Positions the container has no frame for repeat the frame
  // before them (dropped frames of variable-rate files), so that every
  // position yields a picture. Valid until the next call.
  std::span<std::uint8_t> GetFrame(std::int64_t position);

private:
  std::unique_ptr<AviSource> source_;
};

} // namespace avuz
