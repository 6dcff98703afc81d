/*
 * Reads single pictures from AVI and lossless JPEG files into Bitmaps. ReadFirstVideoFrame calls
 * the AviReader in the order it needs: open the stream, read its info and format block, begin
 * streaming, open the decoder, then take the frame at the stream's start. ReadLosslessJpeg checks
 * the size given in the JPEG markers before decoding, then compares the decoder's result with it.
 */
#include "video/video_pictures.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "common/gif_exception.h"
#include "common/media_module.h"
#include "raster/picture_limits.h"
#include "video/avi_reader.h"
#include "video/packed_dib.h"

namespace avuz {

Bitmap ReadFirstVideoFrame(const std::string& fileName) {
  AviReader reader(fileName);
  reader.OpenStream();
  const AviStreamInfo& info = reader.StreamInfo();
  CheckPictureSize(info.Width, info.Height);
  const std::vector<std::uint8_t> format = reader.ReadFormat();
  reader.BeginStreaming();
  reader.OpenDecoder();
  const std::span<std::uint8_t> frame = reader.GetFrame(info.Start);
  // The format block's colours go onto the frame before it becomes a Bitmap.
  OverlayFormatColors(frame, format);
  return PackedDibToBitmap(frame);
}

namespace {

// Width and height from the first start-of-frame marker, without decoding.
// Zero when the markers end before one.
std::pair<int, int> JpegFrameSize(const std::vector<std::uint8_t>& data) {
  // Scanning starts after the FF D8 start-of-image marker.
  std::size_t at = 2;
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF) {
      ++at;
      continue;
    }
    const std::uint8_t marker = data[at + 1];
    // A 0xFF fill byte advances one byte; 0x01 and D0–D7 are two-byte markers with no length
    // field.
    if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
    // C4, C8 and CC share the C0–CF range but are not frame headers.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // Frame header layout: length at+2, precision at+4, height at+5, width at+7.
    if (startOfFrame && at + 9 <= data.size())
      return {data[at + 7] << 8 | data[at + 8], data[at + 5] << 8 | data[at + 6]};
    // The length counts its own two bytes, so the next marker is at at+2+length.
    at += 2 + length;
  }
  return {0, 0};
}

} // namespace

Bitmap ReadLosslessJpeg(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    throw GIFException("Cannot open " + fileName);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
    throw GIFException("Not a JPEG file: " + fileName);
  const auto [width, height] = JpegFrameSize(data);
  CheckPictureSize(width, height);

  // The decoder is looked up once and reused on later calls.
  static DecodeLosslessJpegFunction* const decode = MediaFunction<DecodeLosslessJpegFunction>(kDecodeLosslessJpeg);
  Bitmap picture;
  decode(data, fileName, picture);
  // A picture of another size than the header gave counts as a failed decode.
  if (picture.Width() != width || picture.Height() != height)
    throw GIFException("Failed to decode lossless JPEG picture " + fileName);
  return picture;
}

} // namespace avuz
