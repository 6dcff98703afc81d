#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace avuz {

// What the first video stream's header says.
struct AviStreamInfo {
  // Frames per second is Rate / Scale (kept in lowest terms: the ratio is
  // what counts).
  std::uint32_t Scale = 0;
  std::uint32_t Rate = 0;
  // Positions of the stream's frames: Start through Start + Length - 1.
  std::int64_t Start = 0;
  std::int64_t Length = 0;
  int Width = 0;
  int Height = 0;
};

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
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace avuz
