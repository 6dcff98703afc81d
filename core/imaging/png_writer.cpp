/*
 * Encodes a 32-bit bitmap as PNG with libpng, collecting the library's output in a byte vector
 * through a write callback, and can write the result to a file. libpng errors return through its
 * setjmp buffer, where the write structures are freed and a C++ exception is thrown.
 */
#include "imaging/png_writer.h"

#include <png.h>
#include <stdexcept>

#include "common/stream.h"

namespace avuz {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the byte vector registered with png_set_write_fn.
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// Output is appended straight to memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

} // namespace

std::vector<std::uint8_t> EncodePng(const Bitmap& picture, bool withAlpha, PngEffort effort) {
  // Rows are read below at four bytes per pixel, which only these formats guarantee.
  if (picture.Format() != PixelFormat::Bits32 && picture.Format() != PixelFormat::Device)
    throw std::invalid_argument("PNG pictures are written from 32-bit bitmaps");
  std::vector<std::uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("Cannot create a PNG writer");
  }
  const int channels = withAlpha ? 4 : 3;
  // Allocated before setjmp, so a jump back never skips its construction.
  std::vector<std::uint8_t> row(std::size_t(picture.Width()) * channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("Cannot write the PNG picture");
  }
  png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
  if (effort == PngEffort::Fast) {
    // Fast mode trades size for speed: zlib level 1 and only the sub filter, so the library does
    // not try several filters per row.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  }
  png_set_IHDR(png, info, png_uint_32(picture.Width()), png_uint_32(picture.Height()), 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* source = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      std::uint8_t* target = &row[std::size_t(x) * channels];
      // Stored bytes are blue, green, red, alpha; a pixel stored as 10 20 30 255 is written as 30
      // 20 10, followed by 255 when alpha is written.
      target[0] = source[x * 4 + 2];
      target[1] = source[x * 4 + 1];
      target[2] = source[x * 4 + 0];
      if (withAlpha)
        target[3] = source[x * 4 + 3];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  // Frees both structures on success, as the error path does.
  png_destroy_write_struct(&png, &info);
  return bytes;
}

void WritePngFile(const std::string& path, const Bitmap& picture, bool withAlpha, PngEffort effort) {
  WriteFileAtomically(path, EncodePng(picture, withAlpha, effort));
}

} // namespace avuz
