/*
 * Implements the row readers and writers. The reader converts the caller's bitmap to the requested
 * format when it is constructed. The writer checks the format and size, prepares a 256-entry
 * table, allocates the pixels on the first Row or HandOver call, and moves them into the target
 * exactly once.
 */
#include "color/dib_access.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/gif_exception.h"

namespace avuz {

TDIBReader::TDIBReader(Bitmap& bitmap, PixelFormat format) : TDIB(bitmap, format) {
  bitmap.SetPixelFormat(format);
}

TDIBWriter::TDIBWriter(Bitmap& target, PixelFormat format, int width, int height, const Palette& palette)
    : TDIB(target, format), width_(width), height_(height) {
  if (format != PixelFormat::Bits8 && format != PixelFormat::Bits24)
    throw GIFException("Unsupported PixelFormat");
  if (width <= 0 || height <= 0)
    throw GIFException("Invalid image dimensions");
  if (format == PixelFormat::Bits8) {
    // Palette entries beyond 256 are dropped, and copied entries get their flags cleared.
    table_.assign(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 256));
    for (PaletteEntry& entry : table_)
      entry.flags = 0;
    table_.resize(256, PaletteEntry{});
  }
}

void TDIBWriter::Allocate() {
  try {
    // Both kinds of allocation failure are reported as GIFException, so callers see one error
    // type.
    pixels_ = Bitmap(width_, height_, format_);
  } catch (const std::bad_alloc&) {
    throw GIFException("Failed to allocate memory for GIF DIB");
  } catch (const std::length_error&) {
    throw GIFException("Failed to allocate memory for GIF DIB");
  }
  if (format_ == PixelFormat::Bits8)
    pixels_.SetColorTable(table_);
  allocated_ = true;
}

std::uint8_t* TDIBWriter::Row(int row) {
  // After HandOver the pixels belong to the target, so any further access throws.
  if (handedOver_)
    throw GIFException("Image has no DIB");
  if (!allocated_)
    Allocate();
  return pixels_.ScanLine(row);
}

void TDIBWriter::HandOver() {
  if (handedOver_)
    throw GIFException("Image has no DIB");
  // HandOver without any row access still allocates, so the target gets a bitmap of the stated
  // size.
  if (!allocated_)
    Allocate();
  bitmap_ = std::move(pixels_);
  handedOver_ = true;
}

} // namespace avuz
