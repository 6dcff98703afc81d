/*
 * Makes test pictures, encodes them through Magick++, and hand-builds JPEG and PNG bytes. The
 * picture makers fill a TestPicture with colours and per-pixel alpha. EncodePicture packs these as
 * RGBA, writes them with the named coder and returns the blob. WithExifOrientation splices an EXIF
 * segment into JPEG bytes, PngHeaderClaiming writes a PNG whose data is far smaller than its
 * header's size, and WriteBytes stores bytes on disk.
 */
#include "support/picture_fixtures.h"

#include <Magick++.h>
#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace avuz::test {

namespace {

// A function-local static runs the initialiser once, even across threads.
void StartLibrary() {
  static const bool started = [] {
    Magick::InitializeMagick(nullptr);
    return true;
  }();
  (void)started;
}

// Most significant byte first, as PNG needs: 13 gives 0, 0, 0, 13.
void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(std::uint8_t(value >> shift));
}

} // namespace

// band is y*4/height: with height 12, rows 0-2 are red, 3-5 green, 6-8 blue and 9-11 the check.
TestPicture FewColorPicture(int width, int height) {
  TestPicture picture{width, height, {}, {}};
  const TColor bands[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int band = y * 4 / height;
      picture.colors.push_back(band < 3 ? bands[band] : ((x + y) % 2 ? RGB(255, 255, 0) : RGB(255, 255, 255)));
    }
  picture.alpha.assign(picture.colors.size(), 255);
  return picture;
}

// At 32 by 32 each red and green pair is unique, so all 1024 pixels differ.
TestPicture ManyColorPicture(int width, int height) {
  TestPicture picture{width, height, {}, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.colors.push_back(RGB(x * 255 / (width - 1), y * 255 / (height - 1), (x + y) * 127 / (width + height)));
  picture.alpha.assign(picture.colors.size(), 255);
  return picture;
}

// Only columns below width/2 (rounded down) become transparent.
TestPicture HalfTransparentPicture(int width, int height) {
  TestPicture picture = FewColorPicture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x)
      picture.alpha[std::size_t(y * width + x)] = 0;
  return picture;
}

// Colours are unpacked into R, G, B, A bytes in row order, as the "RGBA" CharPixel constructor
// reads them. Without withAlpha, matte is switched off and alpha has no effect.
std::vector<std::uint8_t> EncodePicture(const TestPicture& picture, const std::string& coder,
                                        const PictureWriteOptions& options) {
  StartLibrary();
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < picture.colors.size(); ++i) {
    rgba.push_back(GetRValue(picture.colors[i]));
    rgba.push_back(GetGValue(picture.colors[i]));
    rgba.push_back(GetBValue(picture.colors[i]));
    rgba.push_back(picture.alpha[i]);
  }
  Magick::Image image(unsigned(picture.width), unsigned(picture.height), "RGBA", Magick::CharPixel, rgba.data());
  if (!options.withAlpha)
    image.matte(false);
  if (options.colorSpace == "CMYK")
    image.colorSpace(MagickLib::CMYKColorspace);
  else if (options.colorSpace == "Gray")
    image.type(MagickLib::GrayscaleType);
  image.quality(95);
  image.magick(coder);
  Magick::Blob blob;
  image.write(&blob);
  const auto* data = static_cast<const std::uint8_t*>(blob.data());
  return {data, data + blob.length()};
}

// A failed open or write leaves the stream failed and throws.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

// The length counts its own two bytes, the six-byte Exif marker and 26 TIFF bytes: 34. Offset 2
// places the segment right after the start-of-image marker.
std::vector<std::uint8_t> WithExifOrientation(std::vector<std::uint8_t> jpeg, int orientation) {
  // APP1 "Exif": a little-endian TIFF header and one IFD entry, tag 0x0112.
  const std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0,                   // header, IFD at 8
                                          1, 0,                                          // one entry
                                          0x12, 0x01, 3, 0, 1, 0, 0, 0,                  // SHORT, count 1
                                          std::uint8_t(orientation), 0, 0, 0,            // the value
                                          0, 0, 0, 0};                                   // no next IFD
  std::vector<std::uint8_t> segment = {0xFF, 0xE1};
  const std::size_t length = 2 + 6 + tiff.size();
  segment.push_back(std::uint8_t(length >> 8));
  segment.push_back(std::uint8_t(length));
  segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

std::vector<std::uint8_t> PngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> chunk = {'I', 'H', 'D', 'R'};
  // crc covers type and body; the length before it only the body.
  PutBigEndian(chunk, width);
  PutBigEndian(chunk, height);
  chunk.insert(chunk.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB
  // The length excludes the four type bytes, leaving the 13-byte body.
  PutBigEndian(bytes, std::uint32_t(chunk.size() - 4));
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  PutBigEndian(bytes, std::uint32_t(crc32(0, chunk.data(), uInt(chunk.size()))));
  // A few rows' worth of compressed zeros and the end: the file is whole,
  // only its pixels are missing.
  std::vector<std::uint8_t> zeros(4096), data(compressBound(uLong(zeros.size())));
  uLongf length = uLongf(data.size());
  // compress sets length to the bytes it produced, and only those go into IDAT.
  compress(data.data(), &length, zeros.data(), uLong(zeros.size()));
  // Each chunk is its body length, then type plus body, then a CRC over type plus body.
  for (const auto& [type, body] : {std::pair<std::string, std::vector<std::uint8_t>>{"IDAT", {data.begin(), data.begin() + std::ptrdiff_t(length)}},
                                   {"IEND", {}}}) {
    std::vector<std::uint8_t> typed(type.begin(), type.end());
    typed.insert(typed.end(), body.begin(), body.end());
    PutBigEndian(bytes, std::uint32_t(body.size()));
    bytes.insert(bytes.end(), typed.begin(), typed.end());
    PutBigEndian(bytes, std::uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
  }
  return bytes;
}

} // namespace avuz::test
