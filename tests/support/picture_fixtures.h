#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/color_value.h"

namespace avuz::test {

// A small picture to be written by the image library: colours row by row,
// with an alpha per pixel (255 opaque).
struct TestPicture {
  int width = 16;
  int height = 12;
  std::vector<TColor> colors;
  std::vector<std::uint8_t> alpha;

  TColor At(int x, int y) const { return colors[std::size_t(y * width + x)]; }
};

// Four colour bands, top to bottom: red, green, blue, and a yellow-white
// check, so that a turned or mirrored picture shows.
TestPicture FewColorPicture(int width = 16, int height = 12);
// Smooth gradients with far more than 256 colours.
TestPicture ManyColorPicture(int width = 32, int height = 32);
// The left half fully transparent, the right half opaque bands.
TestPicture HalfTransparentPicture(int width = 16, int height = 12);

struct PictureWriteOptions {
  // "CMYK" or "Gray" colour spaces for JPEG; empty keeps RGB.
  std::string colorSpace;
  bool withAlpha = false;
};

// The picture written in the format of the library's coder ("PNG", "JPEG",
// "PCX", ...).
std::vector<std::uint8_t> EncodePicture(const TestPicture& picture, const std::string& coder,
                                        const PictureWriteOptions& options = PictureWriteOptions());
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A JPEG with an EXIF orientation tag (1 to 8) put in after its start.
std::vector<std::uint8_t> WithExifOrientation(std::vector<std::uint8_t> jpeg, int orientation);
// A PNG signature and header that claim a picture of that size, and nothing else.
std::vector<std::uint8_t> PngHeaderClaiming(std::uint32_t width, std::uint32_t height);

} // namespace avuz::test
