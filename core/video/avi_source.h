#pragma once

#include <cstdint>
#include <memory>
#include <span>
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

// The steps of AviReader, as the media module carries them out with FFmpeg.
class AviSource {
public:
  virtual ~AviSource() = default;

  virtual void OpenStream() = 0;
  virtual const AviStreamInfo& StreamInfo() = 0;
  virtual std::size_t FormatSize() = 0;
  virtual std::vector<std::uint8_t> ReadFormat() = 0;
  virtual void BeginStreaming() = 0;
  virtual void OpenDecoder() = 0;
  virtual std::span<std::uint8_t> GetFrame(std::int64_t position) = 0;
};

// The module's entry: a source for a named file (bytes empty) or for bytes
// in memory (fileName null), into source; throws GIFException
// "Failed to open AVI file".
using OpenAviSourceFunction = void(const char* fileName, std::span<const std::uint8_t> bytes,
                                   std::unique_ptr<AviSource>& source);
inline constexpr const char* kOpenAviSource = "avuz_media_open_avi_source";

} // namespace avuz
