/*
 * Writes small AVI files with FFmpeg for tests, plus helpers that patch raw file bytes and write a
 * lossless JPEG. WriteTestAvi opens an avi muxer and adds streams: a silent mono PCM stream first
 * if asked, then a video stream from the named encoder. It writes the header and the audio
 * packets, then each frame painted by the recipe or by AviSourcePicture. Finally it flushes the
 * encoder and writes the trailer. FillFrame copies indexed pictures straight into PAL8 frames and
 * converts others from BGR24 with swscale. ChunkDataOffset and Put32 let a test find a RIFF chunk
 * and overwrite a little-endian 32-bit value inside it.
 */
#include "support/avi_fixtures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace avuz::test {

namespace {

// Any failing step stops the write with a runtime_error that names the step.
void Check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("writing the test AVI: ") + what);
}

// 51 * (step % 6) gives 0, 51, 102, 153, 204 or 255; for example, step 8 wraps to 102.
std::uint8_t WebLevel(int step) { return std::uint8_t(51 * (step % 6)); }

// Sends one frame, or null to flush, then writes every packet the encoder has ready, rescaled from
// the encoder's time base to the stream's.
void EncodeAndWrite(AVFormatContext* output, AVStream* stream, AVCodecContext* codec, const AVFrame* frame) {
  Check(avcodec_send_frame(codec, frame) >= 0, "send frame");
  AVPacket* packet = av_packet_alloc();
  // An encoder holding back B-frames may return nothing for one frame and several packets later,
  // so the loop drains until receive reports no packet.
  while (avcodec_receive_packet(codec, packet) == 0) {
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    Check(av_interleaved_write_frame(output, packet) >= 0, "write packet");
  }
  av_packet_free(&packet);
}

void FillFrame(AVFrame* frame, const Bitmap& picture) {
  // PAL8 frames take one byte per pixel, copied row by row because the frame's linesize can exceed
  // the width; data[1] holds the 256-entry palette.
  if (frame->format == AV_PIX_FMT_PAL8) {
    for (int y = 0; y < picture.Height(); ++y)
      std::memcpy(frame->data[0] + y * frame->linesize[0], picture.ScanLine(y), std::size_t(picture.Width()));
    const Palette& table = picture.ColorTable();
    auto* palette = reinterpret_cast<std::uint32_t*>(frame->data[1]);
    // Each entry is packed as opaque 0xAARRGGBB (red 1, green 2, blue 3 gives 0xFF010203). Entries
    // past the bitmap's table become opaque black.
    for (std::size_t i = 0; i < 256; ++i)
      palette[i] = i < table.size()
                       ? 0xFF000000u | std::uint32_t(table[i].red) << 16 | std::uint32_t(table[i].green) << 8 | table[i].blue
                       : 0xFF000000u;
    return;
  }
  // Non-indexed pictures are read as BGR24 and converted, at the same size, with nearest-point
  // sampling into the encoder's pixel format, so the picture must be 24-bit.
  SwsContext* scaler = sws_getContext(picture.Width(), picture.Height(), AV_PIX_FMT_BGR24, frame->width, frame->height,
                                      AVPixelFormat(frame->format), SWS_POINT, nullptr, nullptr, nullptr);
  Check(scaler, "scaler");
  const std::uint8_t* source[4] = {picture.ScanLine(0), nullptr, nullptr, nullptr};
  // Passing the bitmap's own stride keeps any row padding from being read as pixels.
  const int sourceStride[4] = {int(picture.Stride()), 0, 0, 0};
  sws_scale(scaler, source, sourceStride, 0, picture.Height(), frame->data, frame->linesize);
  sws_freeContext(scaler);
}

} // namespace

Palette AviTestPalette() {
  Palette palette(256);
  for (int i = 0; i < 256; ++i)
    palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t((i * 37 + 1) | 1), 0};
  return palette;
}

Bitmap AviSourcePicture(const AviRecipe& recipe, int index) {
  const bool indexed = recipe.pixelFormat == "pal8";
  Bitmap picture(recipe.width, recipe.height, indexed ? PixelFormat::Bits8 : PixelFormat::Bits24);
  if (indexed)
    picture.SetColorTable(AviTestPalette());
  for (int y = 0; y < recipe.height; ++y)
    for (int x = 0; x < recipe.width; ++x) {
      // Quadrant 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right; in a 32x24 picture,
      // pixel (16,12) falls in quadrant 3.
      const int quadrant = (y < recipe.height / 2 ? 0 : 2) + (x < recipe.width / 2 ? 0 : 1);
      if (indexed)
        picture.SetRawPixel(x, y, std::uint32_t((index * 4 + quadrant) * 11 % 256));
      else
        picture.SetPixel(x, y,
                         RGB(WebLevel(index + quadrant + 1), WebLevel(2 * index + 3 * quadrant),
                             WebLevel(5 * index + quadrant * 2 + 4)));
    }
  return picture;
}

void WriteTestAvi(const std::string& path, const AviRecipe& recipe) {
  // The encoders' notes on stderr would only bury the test output.
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* output = nullptr;
  Check(avformat_alloc_output_context2(&output, nullptr, "avi", path.c_str()) >= 0, "output");
  // The audio stream is created before the video one, so it gets index 0, which the audio packets
  // below use as their stream_index.
  if (recipe.audio) {
    AVStream* audio = avformat_new_stream(output, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = 8000;
    audio->codecpar->bits_per_coded_sample = 16;
    audio->codecpar->block_align = 2;
    av_channel_layout_default(&audio->codecpar->ch_layout, 1);
    audio->time_base = {1, 8000};
  }
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  if (recipe.video) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(recipe.codec.c_str());
    Check(encoder, "encoder");
    codec = avcodec_alloc_context3(encoder);
    codec->width = recipe.width;
    codec->height = recipe.height;
    codec->pix_fmt = av_get_pix_fmt(recipe.pixelFormat.c_str());
    // With a time base of scale/rate, one tick is one frame; the default 1/25 makes pts i mean
    // i/25 s.
    codec->time_base = {recipe.scale, recipe.rate};
    codec->framerate = {recipe.rate, recipe.scale};
    codec->bit_rate = 4'000'000;
    codec->gop_size = 12;
    codec->max_b_frames = recipe.bFrames;
    // Fixed-quantiser mode: global_quality sets the quantiser, and each frame repeats it below.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 2;
    codec->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    Check(avcodec_open2(codec, encoder, nullptr) >= 0, "open encoder");
    stream = avformat_new_stream(output, nullptr);
    // Stream parameters are copied only after avcodec_open2, so they include what opening the
    // encoder filled in.
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
  }
  // The file is opened and the header written only after every stream exists, since the header
  // describes them.
  Check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0, "open file");
  Check(avformat_write_header(output, nullptr) >= 0, "header");
  if (recipe.audio) {
    AVPacket* packet = av_packet_alloc();
    for (int i = 0; i < 3; ++i) {
      // 1600 zero bytes make 800 silent mono 16-bit samples, 0.1 s at 8000 Hz, which matches the
      // 800-tick step between packet timestamps.
      av_new_packet(packet, 1600);
      std::memset(packet->data, 0, 1600);
      packet->stream_index = 0;
      packet->pts = packet->dts = i * 800;
      packet->duration = 800;
      av_packet_rescale_ts(packet, {1, 8000}, output->streams[0]->time_base);
      Check(av_interleaved_write_frame(output, packet) >= 0, "audio packet");
    }
    av_packet_free(&packet);
  }
  if (recipe.video) {
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = recipe.width;
    frame->height = recipe.height;
    Check(av_frame_get_buffer(frame, 0) >= 0, "frame buffer");
    for (int i = 0; i < recipe.frames; ++i) {
      // The encoder may still hold the previous frame's buffer; in that case make_writable gives
      // the frame a fresh one before it is repainted.
      Check(av_frame_make_writable(frame) >= 0, "writable frame");
      FillFrame(frame, recipe.picture ? recipe.picture(i) : AviSourcePicture(recipe, i));
      // A non-empty positions list needs at least `frames` entries, because it is indexed by i
      // without a bounds check.
      frame->pts = recipe.positions.empty() ? i : recipe.positions[std::size_t(i)];
      frame->quality = codec->global_quality;
      EncodeAndWrite(output, stream, codec, frame);
    }
    // A null frame flushes packets the encoder still holds, such as those delayed by bFrames.
    EncodeAndWrite(output, stream, codec, nullptr);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
  Check(av_write_trailer(output) >= 0, "trailer");
  avio_closep(&output->pb);
  avformat_free_context(output);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::size_t ChunkDataOffset(const std::vector<std::uint8_t>& file, const char* id) {
  // Takes the first match anywhere in the file, even inside chunk data, and reads four characters
  // from id.
  const auto found = std::search(file.begin(), file.end(), id, id + 4);
  if (found == file.end())
    throw std::runtime_error(std::string("no chunk ") + id);
  // Adding 8 skips the four-byte id and the four-byte size that precede the chunk's data.
  return std::size_t(found - file.begin()) + 8;
}

void Put32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    file.at(offset + std::size_t(i)) = std::uint8_t(value >> (8 * i));
}

// Encodes the picture with FFmpeg's lossless JPEG encoder.
void WriteLosslessJpeg(const std::string& path, const Bitmap& picture) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_LJPEG);
  if (!encoder)
    throw std::runtime_error("no lossless JPEG encoder");
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = picture.Width();
  codec->height = picture.Height();
  codec->pix_fmt = AV_PIX_FMT_BGR24;
  codec->time_base = {1, 25};
  if (avcodec_open2(codec, encoder, nullptr) < 0)
    throw std::runtime_error("cannot open the lossless JPEG encoder");
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_BGR24;
  frame->width = picture.Width();
  frame->height = picture.Height();
  if (av_frame_get_buffer(frame, 0) < 0)
    throw std::runtime_error("cannot allocate a frame");
  for (int y = 0; y < picture.Height(); ++y)
    std::memcpy(frame->data[0] + y * frame->linesize[0], picture.ScanLine(y), std::size_t(picture.Width()) * 3);
  AVPacket* packet = av_packet_alloc();
  // Only a single packet is taken, read right after the single frame is sent.
  if (avcodec_send_frame(codec, frame) < 0 || avcodec_receive_packet(codec, packet) < 0)
    throw std::runtime_error("cannot encode a lossless JPEG");
  WriteFileBytes(path, std::vector<std::uint8_t>(packet->data, packet->data + packet->size));
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
}

} // namespace avuz::test
