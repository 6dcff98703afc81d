#pragma once

#include <cstdint>
#include <string>

#include "color/reduce_colors.h"
#include "imaging/jpeg_writer.h"

namespace avuz {

// The values are the format radio buttons' tags; Png is the command line's
// addition.
enum class ExportFormat : std::uint8_t { Gif = 0, Jpeg = 1, Bitmap = 2, Png = 3 };

// The GIF palette choices, by the tags of their radio buttons.
enum class GifPaletteChoice : std::uint8_t { Netscape = 0, Grayscale = 1, Monochrome = 2, Windows = 3, WinSys20 = 4 };

struct GifPalette {
  TPaletteMethod method = pmNetscape216;
  int bits = 8;
};

// How every exported picture is written.
struct FrameExportOptions {
  ExportFormat format = ExportFormat::Gif;
  GifPalette gifPalette;
  // Colour tables merged and emptied of unused colours.
  bool gifOptimized = true;
  JpegOptions jpeg;
  // A 1-bit black and white BMP.
  bool bmpMonochrome = false;
};

// The palette of a choice; colourCount (256, 128, ... 8) serves the Windows
// choice, and any other count keeps 8 bits.
GifPalette GifPaletteFor(GifPaletteChoice choice, int colourCount);
// Slider positions 0 (top, "Excellent") to 4 ("Poor").
int JpegQualityForSlider(int position);

// The file of one frame: "GA1" and the frame's index in the whole
// animation go before the last four characters of the chosen name, which a
// GIF export first gives the extension ".gif". anim.gif, frame 12:
// animGA112.gif.
std::string ExportFileName(const std::string& chosenName, ExportFormat format, int frameIndex);

} // namespace avuz
