/*
 * Encodes a bitmap as an in-memory JPEG with libjpeg and can write that to a file. Library errors
 * go to JumpOnError, which stores the formatted message in ErrorJump and jumps back into
 * EncodeJpeg. There the compressor and output buffer are released and a C++ exception carries the
 * message. Each row is converted to packed RGB by RowToRgb before the compressor takes it.
 */
#include "imaging/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "common/stream.h"

namespace avuz {

namespace {

// libjpeg reports errors by calling error_exit, which must not return; a
// C++ exception must not cross the C library, so it jumps back instead.
struct ErrorJump {
  // Must stay the first member: JumpOnError casts the library's error-manager pointer back to the
  // whole ErrorJump.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorJump*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Bitmaps store blue first, so the bytes are reversed into the RGB order the compressor was told
// to expect; a 32-bit pixel's fourth byte is skipped.
void RowToRgb(const Bitmap& picture, int y, std::uint8_t* target) {
  const std::uint8_t* source = picture.ScanLine(y);
  const int width = picture.Width();
  switch (picture.Format()) {
  case PixelFormat::Bits32:
  case PixelFormat::Device:
    for (int x = 0; x < width; ++x, source += 4, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
    break;
  case PixelFormat::Bits24:
    for (int x = 0; x < width; ++x, source += 3, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
    break;
  default:
    // Other formats, such as indexed ones, are read one pixel at a time through the bitmap's
    // colour lookup.
    for (int x = 0; x < width; ++x, target += 3) {
      const TColor color = picture.Pixel(x, y);
      target[0] = GetRValue(color);
      target[1] = GetGValue(color);
      target[2] = GetBValue(color);
    }
    break;
  }
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& picture, const JpegOptions& options) {
  if (picture.Empty())
    throw std::invalid_argument("A JPEG picture needs at least one pixel");
  jpeg_compress_struct info{};
  ErrorJump error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> row(std::size_t(picture.Width()) * 3);
  // Everything the jump can skip lives above this line.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocates its buffer with malloc and leaves freeing it to the caller, on
    // failure as on success.
    std::free(buffer);
    throw std::runtime_error(std::string("Cannot encode the JPEG picture: ") + error.message);
  }
  jpeg_create_compress(&info);
  // The library grows buffer as needed and reports the final length in size once compression
  // finishes.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(picture.Width());
  info.image_height = JDIMENSION(picture.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Must follow setting in_color_space, because libjpeg's defaults depend on the input colour
  // space.
  jpeg_set_defaults(&info);
  if (options.grayscale)
    jpeg_set_colorspace(&info, JCS_GRAYSCALE);
  // Out-of-range qualities are clamped: 0 becomes 1 and 150 becomes 100. TRUE limits the
  // quantisation tables to baseline values.
  jpeg_set_quality(&info, std::clamp(options.quality, 1, 100), TRUE);
  // GIF frames have sharp colour edges that halved colour resolution
  // smears; at high quality the colour keeps full resolution.
  if (options.quality >= 90)
    for (int i = 0; i < info.num_components; ++i)
      info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  // Set after the colour space, because the scan script depends on how many components the file
  // has.
  if (options.progressive)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < picture.Height(); ++y) {
    RowToRgb(picture, y, row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Copied out before the library buffer is freed.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

void WriteJpegFile(const std::string& path, const Bitmap& picture, const JpegOptions& options) {
  // The whole picture is encoded first, so an encoding error is thrown before anything is written.
  WriteFileAtomically(path, EncodeJpeg(picture, options));
}

} // namespace avuz
