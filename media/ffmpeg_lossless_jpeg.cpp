/*
 * Decodes one lossless JPEG picture with FFmpeg's MJPEG decoder and turns the decoded frame into a
 * 24-bit BGR Bitmap, reached from outside only through the exported C function at the end. The
 * decoder gets the whole file as a single packet and then a null packet, and one frame is
 * received. swscale then converts that frame's pixel format, whatever the decoder chose, into the
 * Bitmap's rows. Each failure throws GIFException, and the owning pointers release codec, packet,
 * frame and scaler on every path out.
 */
#include <type_traits>
#include <vector>

#include "common/gif_exception.h"
#include "raster/picture_limits.h"
#include "media/ffmpeg_handles.h"
#include "media/media_export.h"
#include "video/video_pictures.h"

namespace avuz {

namespace {

Bitmap DecodeLosslessJpeg(std::vector<std::uint8_t>& data, const std::string& fileName) {
  SilenceFFmpegLog();
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  CodecContextPtr codec(decoder ? avcodec_alloc_context3(decoder) : nullptr);
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  if (!codec || !packet || !frame)
    throw GIFException("No decoder for lossless JPEG pictures");
  // Set before avcodec_open2 so the decoder refuses any picture larger than kMaxPicturePixels
  // instead of allocating it.
  codec->max_pixels = kMaxPicturePixels;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
    throw GIFException("No decoder for lossless JPEG pictures");
  // The decoder reads a little past the end of its input: pad it.
  const std::size_t size = data.size();
  // The caller's vector keeps the zeroed padding after the call; size was taken first, so
  // packet->size covers only the real bytes.
  data.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  packet->data = data.data();
  packet->size = int(size);
  // The null packet puts the decoder into draining mode, so the single frame can be received at
  // once even if the decoder holds it back.
  if (avcodec_send_packet(codec.get(), packet.get()) < 0 || avcodec_send_packet(codec.get(), nullptr) < 0 ||
      avcodec_receive_frame(codec.get(), frame.get()) < 0 || frame->width <= 0 || frame->height <= 0)
    throw GIFException("Failed to decode lossless JPEG picture " + fileName);

  const int width = frame->width, height = frame->height;
  Bitmap picture(width, height, PixelFormat::Bits24);
  // Source and target sizes are equal, so this only converts the pixel format and the filter flag
  // has nothing to scale.
  ScaleContextPtr scaler(sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_BGR24,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr));
  // BGR24 is packed into one plane, so only the first pointer and stride are used; the Bitmap's
  // stride lets rows carry padding.
  std::uint8_t* target[4] = {picture.ScanLine(0), nullptr, nullptr, nullptr};
  int targetStride[4] = {int(picture.Stride()), 0, 0, 0};
  // sws_scale returns the number of rows written; anything short of height counts as a failure.
  if (!scaler || sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, target, targetStride) != height)
    throw GIFException("Failed to decode lossless JPEG picture " + fileName);
  return picture;
}

} // namespace

} // namespace avuz

AVUZ_MEDIA_EXPORT void avuz_media_decode_lossless_jpeg(std::vector<std::uint8_t>& data, const std::string& fileName,
                                                       avuz::Bitmap& picture) {
  // The exported symbol must have exactly the type callers load it as, or this fails to compile.
  static_assert(std::is_same_v<decltype(avuz_media_decode_lossless_jpeg), avuz::DecodeLosslessJpegFunction>);
  picture = avuz::DecodeLosslessJpeg(data, fileName);
}
