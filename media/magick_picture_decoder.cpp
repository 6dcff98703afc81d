#include <Magick++.h>
#include <cstdio>
#include <mutex>
#include <type_traits>
#include <vector>

#include "common/gif_exception.h"
#include "imaging/picture_decoder.h"
#include "raster/few_colors.h"
#include "raster/picture_limits.h"
#include "media/media_export.h"

namespace avuz {

namespace {

constexpr int kMaxTableColors = 256;
// Alpha below this is a transparent pixel, as a GIF can show only on or off.
constexpr std::uint8_t kOpaqueAlpha = 128;

void StartLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    Magick::InitializeMagick(nullptr);
    // A second guard behind the ping: coders whose size is known only while
    // decoding stop at the same limit.
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMaxPicturePixels);
  });
}

// Turns transparent pixels into one colour the opaque pixels do not use.
void MarkTransparentPixels(Bitmap& picture, const std::vector<std::uint8_t>& clear) {
  std::vector<bool> used(std::size_t(1) << 24);
  bool anyClear = false;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      if (clear[std::size_t(y) * std::size_t(picture.Width()) + std::size_t(x)]) {
        anyClear = true;
        continue;
      }
      used[std::size_t(row[3 * x]) | std::size_t(row[3 * x + 1]) << 8 | std::size_t(row[3 * x + 2]) << 16] = true;
    }
  }
  if (!anyClear)
    return;
  // Some colour is free: 2 megapixels cannot use all 16.7 million.
  std::size_t free = 0;
  while (free < used.size() && used[free])
    ++free;
  const auto blue = std::uint8_t(free), green = std::uint8_t(free >> 8), red = std::uint8_t(free >> 16);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      if (!clear[std::size_t(y) * std::size_t(picture.Width()) + std::size_t(x)])
        continue;
      row[3 * x] = blue;
      row[3 * x + 1] = green;
      row[3 * x + 2] = red;
    }
  }
  picture.SetTransparent(true);
  picture.SetTransparentColor(RGB(red, green, blue));
}

// A palette picture keeps its own table and indices.
Bitmap ReadIndexed(Magick::Image& image) {
  const MagickLib::Image* raw = image.constImage();
  const int width = int(image.columns()), height = int(image.rows());
  Bitmap picture(width, height, PixelFormat::Bits8);
  Palette table;
  for (unsigned long i = 0; i < raw->colors; ++i) {
    const MagickLib::PixelPacket& color = raw->colormap[i];
    table.push_back({ScaleQuantumToChar(color.red), ScaleQuantumToChar(color.green), ScaleQuantumToChar(color.blue), 0});
  }
  picture.SetColorTable(table);
  for (int y = 0; y < height; ++y) {
    image.getConstPixels(0, y, unsigned(width), 1);
    const MagickLib::IndexPacket* indexes = image.getConstIndexes();
    if (!indexes)
      throw GIFException("Picture has no colour indices");
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      // A damaged file must not point past its table.
      if (indexes[x] >= raw->colors)
        throw GIFException("Picture has a colour index beyond its table");
      row[x] = std::uint8_t(indexes[x]);
    }
  }
  return picture;
}

Bitmap ReadTrueColor(Magick::Image& image) {
  const int width = int(image.columns()), height = int(image.rows());
  Bitmap picture(width, height, PixelFormat::Bits24);
  const bool alpha = image.matte();
  std::vector<std::uint8_t> clear;
  std::vector<std::uint8_t> rgba;
  if (alpha) {
    clear.resize(std::size_t(width) * std::size_t(height));
    rgba.resize(std::size_t(width) * 4);
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    if (!alpha) {
      image.write(0, y, unsigned(width), 1, "BGR", Magick::CharPixel, row);
      continue;
    }
    image.write(0, y, unsigned(width), 1, "BGRA", Magick::CharPixel, rgba.data());
    for (int x = 0; x < width; ++x) {
      row[3 * x] = rgba[4 * std::size_t(x)];
      row[3 * x + 1] = rgba[4 * std::size_t(x) + 1];
      row[3 * x + 2] = rgba[4 * std::size_t(x) + 2];
      clear[std::size_t(y) * std::size_t(width) + std::size_t(x)] = rgba[4 * std::size_t(x) + 3] < kOpaqueAlpha;
    }
  }
  if (alpha)
    MarkTransparentPixels(picture, clear);
  IndexFewColors(picture);
  return picture;
}

// The coder is the one the extension names: a file whose bytes look like
// another format (a script, a document) is not handed to that format's
// coder. Only an explicit "CODER:" name keeps the library from guessing.
void Affirm(Magick::Image& image, const std::string& coder) {
  MagickLib::ImageInfo* info = image.imageInfo();
  std::snprintf(info->filename, sizeof info->filename, "%s:", coder.c_str());
  info->affirm = MagickTrue;
}

// Warnings about side data (an odd profile, an unknown tag) keep the
// picture; damaged pixel data does not.
template <typename Read>
void ReadTolerantly(Read read) {
  try {
    read();
  } catch (const Magick::WarningCorruptImage&) {
    throw;
  } catch (const Magick::Warning&) {
  }
}

bool IsRgbLike(MagickLib::ColorspaceType space) {
  return space == MagickLib::RGBColorspace || space == MagickLib::GRAYColorspace ||
         space == MagickLib::TransparentColorspace || space == MagickLib::sRGBColorspace;
}

Bitmap Decode(std::span<const std::uint8_t> bytes, const std::string& coder) {
  StartLibrary();
  if (bytes.empty())
    throw GIFException("Picture file is empty");
  try {
    const Magick::Blob blob(bytes.data(), bytes.size());
    Magick::Image image;
    image.magick(coder);
    Affirm(image, coder);
    // Files with several pictures (icons, TIFF, DCX) give their first.
    image.subImage(0);
    image.subRange(1);
    ReadTolerantly([&] { image.ping(blob); });
    CheckPictureSize(image.columns(), image.rows());

    Affirm(image, coder);
    ReadTolerantly([&] { image.read(blob); });
    CheckPictureSize(image.columns(), image.rows());
    image.autoOrient();
    if (!IsRgbLike(image.colorSpace()))
      image.colorSpace(MagickLib::RGBColorspace);
    const MagickLib::Image* raw = image.constImage();
    if (image.classType() == MagickLib::PseudoClass && !image.matte() && raw->colors > 0 &&
        raw->colors <= unsigned(kMaxTableColors) && raw->colormap)
      return ReadIndexed(image);
    return ReadTrueColor(image);
  } catch (const Magick::Exception& error) {
    // The library's own pixel limit stops some coders already while pinging.
    if (std::string(error.what()).find("exceeds resource limit") != std::string::npos)
      throw GIFException("Picture too large (at most " + std::to_string(kMaxPicturePixels / 1'000'000) +
                         " megapixels can be opened)");
    throw GIFException(std::string("Picture could not be decoded: ") + error.what());
  }
}

} // namespace

} // namespace avuz

AVUZ_MEDIA_EXPORT void avuz_media_decode_picture(std::span<const std::uint8_t> bytes, const std::string& coder,
                                                 avuz::Bitmap& picture) {
  static_assert(std::is_same_v<decltype(avuz_media_decode_picture), avuz::DecodePictureFunction>);
  picture = avuz::Decode(bytes, coder);
}
