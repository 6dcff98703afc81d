#include <algorithm>
#include <cstring>
#include <deque>
#include <type_traits>

#include "common/gif_exception.h"
#include "raster/picture_limits.h"
#include "media/ffmpeg_handles.h"
#include "media/media_export.h"
#include "raster/bitmap.h"
#include "video/avi_source.h"
#include "video/packed_dib.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace avuz {

namespace {

constexpr int kIOBufferSize = 32768;

// Reads the caller's bytes for the demuxer, which asks for the size with
// AVSEEK_SIZE and seeks freely.
struct MemorySource {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;

  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* source = static_cast<MemorySource*>(opaque);
    const std::size_t left = source->bytes.size() - source->position;
    const std::size_t count = std::min(left, std::size_t(std::max(size, 0)));
    if (count == 0)
      return AVERROR_EOF;
    std::memcpy(buffer, source->bytes.data() + source->position, count);
    source->position += count;
    return int(count);
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(opaque);
    const auto size = std::int64_t(source->bytes.size());
    std::int64_t target;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = std::int64_t(source->position) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
    }
    if (target < 0 || target > size)
      return -1;
    source->position = std::size_t(target);
    return target;
  }
};

[[noreturn]] void Fail(const char* message) { throw GIFException(message); }

// The stream's palette as the format block's colour table: the AVI reader
// keeps a palette video's colour table as the stream's extra data.
std::span<const std::uint8_t> StreamPalette(const AVCodecParameters& parameters) {
  const int bits = parameters.bits_per_coded_sample;
  if (bits <= 0 || bits > 8 || !parameters.extradata || parameters.extradata_size < 4)
    return {};
  const std::size_t bytes = std::min<std::size_t>(std::size_t(4) << bits, std::size_t(parameters.extradata_size) & ~3u);
  return {parameters.extradata + parameters.extradata_size - bytes, bytes};
}

class FfmpegAviSource final : public AviSource {
public:
  FfmpegAviSource(const char* fileName, std::span<const std::uint8_t> bytes);
  ~FfmpegAviSource() override;

  void OpenStream() override;
  const AviStreamInfo& StreamInfo() override;
  std::size_t FormatSize() override;
  std::vector<std::uint8_t> ReadFormat() override;
  void BeginStreaming() override;
  void OpenDecoder() override;
  std::span<std::uint8_t> GetFrame(std::int64_t position) override;

private:
  MemorySource memory;
  IOContextPtr io;
  FormatContextPtr format;
  AVStream* stream = nullptr;
  AviStreamInfo info;
  bool infoRead = false;
  CodecContextPtr codec;
  PacketPtr packet;
  ScaleContextPtr scaler;
  // The frame shown at the last position delivered, and a frame decoded
  // ahead that belongs to a later position.
  FramePtr shown;
  FramePtr ahead;
  bool aheadValid = false;
  bool shownValid = false;
  bool drained = false;
  bool flushing = false;
  std::int64_t lastPosition = -1;
  // The position after the last packet the file held, dropped ones included.
  std::int64_t packetEnd = 0;
  // Positions of the chunks sent to the decoder whose pictures have not come
  // out yet, in file order.
  std::deque<std::int64_t> pending;
  std::vector<std::uint8_t> dib;

  void Open(const char* url, AVIOContext* customIO) {
    SilenceFFmpegLog();
    const AVInputFormat* avi = av_find_input_format("avi");
    AVFormatContext* context = avformat_alloc_context();
    if (!avi || !context)
      Fail("Failed to open AVI file");
    AVDictionary* options = nullptr;
    if (customIO) {
      context->pb = customIO;
      context->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
      // A name must never reach a network or pipe protocol.
      av_dict_set(&options, "protocol_whitelist", "file", 0);
    }
    const int result = avformat_open_input(&context, url, avi, &options);
    av_dict_free(&options);
    if (result < 0)
      Fail("Failed to open AVI file");
    format.reset(context);
  }

  // Decodes the next frame into `ahead`; false once the stream is exhausted.
  bool DecodeAhead() {
    for (;;) {
      const int received = avcodec_receive_frame(codec.get(), ahead.get());
      if (received == 0)
        return true;
      if (received == AVERROR_EOF)
        return false;
      if (received != AVERROR(EAGAIN))
        Fail("Failed to decompress AVI frame");
      if (flushing)
        return false;
      const int read = av_read_frame(format.get(), packet.get());
      if (read == AVERROR_EOF) {
        flushing = true;
        if (avcodec_send_packet(codec.get(), nullptr) < 0)
          return false;
        continue;
      }
      if (read < 0)
        Fail("Failed to decompress AVI frame");
      const bool ours = packet->stream_index == stream->index;
      // A chunk's time is its place in the stream: the decoding time.
      const std::int64_t position = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      if (ours && position != AV_NOPTS_VALUE)
        packetEnd = std::max(packetEnd, position + 1);
      // An empty chunk is a dropped frame: the frame before it stays shown.
      if (ours && packet->size > 0) {
        if (packet->flags & AV_PKT_FLAG_CORRUPT) {
          av_packet_unref(packet.get());
          Fail("Failed to decompress AVI frame");
        }
        const int sent = avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent >= 0 && position != AV_NOPTS_VALUE)
          pending.push_back(position);
        if (sent < 0 && sent != AVERROR(EAGAIN))
          Fail("Failed to decompress AVI frame");
      } else {
        av_packet_unref(packet.get());
      }
    }
  }

  std::int64_t AheadPosition() {
    // A decoder that reorders pictures puts them out later than the chunks
    // that carried them, and an AVI file stores no display times: the
    // pictures come out in display order, so each takes the earliest chunk
    // position still waiting.
    if (codec->has_b_frames > 0 && !pending.empty()) {
      const std::int64_t position = pending.front();
      pending.pop_front();
      return position;
    }
    const std::int64_t pts = ahead->best_effort_timestamp;
    const std::int64_t position =
        pts == AV_NOPTS_VALUE ? (shownValid ? shown->best_effort_timestamp + 1 : info.Start) : pts;
    while (!pending.empty() && pending.front() <= position)
      pending.pop_front();
    return position;
  }

  void Rewind() {
    if (av_seek_frame(format.get(), stream->index, info.Start, AVSEEK_FLAG_BACKWARD) < 0)
      Fail("Failed to decompress AVI frame");
    avcodec_flush_buffers(codec.get());
    av_frame_unref(shown.get());
    av_frame_unref(ahead.get());
    pending.clear();
    shownValid = aheadValid = drained = flushing = false;
  }

  void ToDib(const AVFrame& frame) {
    const int width = info.Width;
    const int height = info.Height;
    const bool indexed = frame.format == AV_PIX_FMT_PAL8;
    const PixelFormat pixelFormat = indexed ? PixelFormat::Bits8 : PixelFormat::Bits24;
    const std::size_t stride = RowStride(width, pixelFormat);
    const std::size_t tableBytes = indexed ? 256 * 4 : 0;
    dib.assign(kBitmapInfoHeaderSize + tableBytes + stride * std::size_t(height), 0);

    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = indexed ? 8 : 24;
    header.biSizeImage = std::uint32_t(stride * std::size_t(height));
    header.biClrUsed = indexed ? 256 : 0;
    WriteInfoHeader(header, dib.data());
    std::uint8_t* rows = dib.data() + kBitmapInfoHeaderSize + tableBytes;
    // Bottom-up, as a DIB with a positive height keeps its rows.
    std::uint8_t* lastRow = rows + stride * std::size_t(height - 1);

    if (indexed) {
      std::uint8_t* table = dib.data() + kBitmapInfoHeaderSize;
      // The decoder's palette is native-endian ARGB: blue, green, red, alpha
      // in memory here, the order of a DIB colour table.
      std::memcpy(table, frame.data[1], tableBytes);
      for (int i = 0; i < 256; ++i)
        table[4 * i + 3] = 0;
      const int copyWidth = std::min(width, frame.width);
      const int copyHeight = std::min(height, frame.height);
      for (int y = 0; y < copyHeight; ++y)
        std::memcpy(lastRow - std::size_t(y) * stride, frame.data[0] + std::ptrdiff_t(y) * frame.linesize[0],
                    std::size_t(copyWidth));
      return;
    }
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height, AVPixelFormat(frame.format),
                                      width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
      Fail("Failed to decompress AVI frame");
    std::uint8_t* target[4] = {lastRow, nullptr, nullptr, nullptr};
    int targetStride[4] = {-int(stride), 0, 0, 0};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, target, targetStride) != height)
      Fail("Failed to decompress AVI frame");
  }
};

FfmpegAviSource::FfmpegAviSource(const char* fileName, std::span<const std::uint8_t> bytes) {
  if (fileName) {
    Open(("file:" + std::string(fileName)).c_str(), nullptr);
    return;
  }
  memory.bytes = bytes;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIOBufferSize));
  if (!buffer)
    Fail("Failed to open AVI file");
  io.reset(avio_alloc_context(buffer, kIOBufferSize, 0, &memory, &MemorySource::Read, nullptr, &MemorySource::Seek));
  if (!io) {
    av_free(buffer);
    Fail("Failed to open AVI file");
  }
  Open("", io.get());
}

FfmpegAviSource::~FfmpegAviSource() {
  // The demuxer reads through the I/O context while closing: close it first.
  codec.reset();
  format.reset();
}

void FfmpegAviSource::OpenStream() {
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* candidate = format->streams[i];
    if (!stream && candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC))
      stream = candidate;
    else
      candidate->discard = AVDISCARD_ALL;
  }
  if (!stream)
    Fail("Failed to open AVI stream");
}

const AviStreamInfo& FfmpegAviSource::StreamInfo() {
  if (infoRead)
    return info;
  const AVStream& video = *stream;
  // The stream's time base is its header's scale / rate (reduced), so a
  // timestamp counts frames.
  if (video.time_base.num <= 0 || video.time_base.den <= 0 || video.codecpar->width <= 0 ||
      video.codecpar->height <= 0 || video.nb_frames < 0)
    Fail("Failed to get AVI stream info");
  info.Scale = std::uint32_t(video.time_base.num);
  info.Rate = std::uint32_t(video.time_base.den);
  info.Width = video.codecpar->width;
  info.Height = video.codecpar->height;
  const int entries = avformat_index_get_entries_count(&video);
  const AVIndexEntry* first = entries > 0 ? avformat_index_get_entry(const_cast<AVStream*>(&video), 0) : nullptr;
  info.Start = first && first->timestamp > 0 ? first->timestamp : 0;
  info.Length = video.nb_frames > 0 ? video.nb_frames : entries;
  infoRead = true;
  return info;
}

std::size_t FfmpegAviSource::FormatSize() {
  return kBitmapInfoHeaderSize + StreamPalette(*stream->codecpar).size();
}

std::vector<std::uint8_t> FfmpegAviSource::ReadFormat() {
  const AVCodecParameters& parameters = *stream->codecpar;
  const std::span<const std::uint8_t> palette = StreamPalette(parameters);
  BitmapInfoHeader header;
  header.biWidth = parameters.width;
  header.biHeight = parameters.height;
  header.biBitCount = std::uint16_t(parameters.bits_per_coded_sample > 0 ? parameters.bits_per_coded_sample : 24);
  header.biCompression = parameters.codec_id == AV_CODEC_ID_RAWVIDEO ? kBiRgb : parameters.codec_tag;
  header.biClrUsed = std::uint32_t(palette.size() / 4);
  std::vector<std::uint8_t> block(kBitmapInfoHeaderSize + palette.size());
  WriteInfoHeader(header, block.data());
  std::copy(palette.begin(), palette.end(), block.begin() + kBitmapInfoHeaderSize);
  return block;
}

void FfmpegAviSource::BeginStreaming() {
  packet.reset(av_packet_alloc());
  shown.reset(av_frame_alloc());
  ahead.reset(av_frame_alloc());
  if (!packet || !shown || !ahead)
    Fail("Failed to start AVI stream");
}

void FfmpegAviSource::OpenDecoder() {
  const AviStreamInfo& size = StreamInfo();
  try {
    CheckPictureSize(size.Width, size.Height);
  } catch (const GIFException&) {
    Fail("Failed to start AVI decompression");
  }
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder)
    Fail("Failed to start AVI decompression");
  codec.reset(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
    Fail("Failed to start AVI decompression");
  codec->pkt_timebase = stream->time_base;
  // The stream may change size mid-way; the decoder must not follow it
  // beyond what a picture may take.
  codec->max_pixels = kMaxPicturePixels;
  codec->thread_count = 0;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
    Fail("Failed to start AVI decompression");
}

std::span<std::uint8_t> FfmpegAviSource::GetFrame(std::int64_t position) {
  if (!codec)
    Fail("Failed to decompress AVI frame");
  if (position < lastPosition)
    Rewind();
  lastPosition = position;
  for (;;) {
    if (shownValid && shown->best_effort_timestamp >= position)
      break;
    if (!aheadValid) {
      if (drained || !DecodeAhead()) {
        drained = true;
        break;
      }
      ahead->best_effort_timestamp = AheadPosition();
      aheadValid = true;
    }
    // A frame further on waits while the one before it is still shown.
    if (shownValid && ahead->best_effort_timestamp > position)
      break;
    av_frame_unref(shown.get());
    av_frame_move_ref(shown.get(), ahead.get());
    shownValid = true;
    aheadValid = false;
  }
  if (!shownValid)
    Fail("Failed to decompress AVI frame");
  // The data ended before the stream's length: a cut file. A dropped frame
  // would still have left its empty chunk.
  if (drained && position >= packetEnd && position < info.Start + info.Length)
    Fail("Failed to decompress AVI frame");
  ToDib(*shown);
  return dib;
}

} // namespace

} // namespace avuz

AVUZ_MEDIA_EXPORT void avuz_media_open_avi_source(const char* fileName, std::span<const std::uint8_t> bytes,
                                                  std::unique_ptr<avuz::AviSource>& source) {
  static_assert(std::is_same_v<decltype(avuz_media_open_avi_source), avuz::OpenAviSourceFunction>);
  source = std::make_unique<avuz::FfmpegAviSource>(fileName, bytes);
}
