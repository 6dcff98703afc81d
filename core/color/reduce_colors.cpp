/*
 * Reduces a bitmap to an 8-bit palette picture. BuildPalette makes the palette the method asks
 * for, MakeLookup picks a matcher suited to it and MakeDitherer the diffusion style. Each row of
 * the 24-bit reader is then written as indices, with transparent pixels routed around the
 * ditherer. An unknown method or style, or an empty lookup, ends the call early with result. That
 * result is empty, or a 0-by-0 1-bit bitmap for large pictures.
 */
#include "color/reduce_colors.h"

#include <memory>
#include <optional>

#include "color/color_lookup.h"
#include "color/dib_access.h"
#include "color/fixed_palettes.h"
#include "color/floyd_steinberg_ditherer.h"
#include "color/kernel_ditherers.h"
#include "color/octree_quantizer.h"
#include "common/gif_exception.h"

namespace avuz {

namespace {

// Pictures above this many pixels start from a 1-bit result, which only
// shows in the empty answers.
constexpr long long kLargePicturePixels = 500000;

// Returns false only for a method it has no case for.
bool BuildPalette(TPaletteMethod method, int paletteBits, const Palette* customPalette, const TDIBReader& reader,
                  std::optional<TColor> hidden, Palette& palette) {
  switch (method) {
  case pmWindows20: palette = MakeWindows20Palette(); return true;
  case pmWindowsHalftone: palette = MakeHalftonePalette(); return true;
  case pmWindowsGray4: palette = MakeWindowsGrayPalette(); return true;
  case pmMonochrome: palette = MakeMonochromePalette(); return true;
  case pmGrayScale256: palette = MakeGrayPalette(); return true;
  case pmNetscape216: palette = MakeNetscapePalette(); return true;
  case pmOptimized:
    if (paletteBits < 1 || paletteBits > 8)
      throw GIFException("Invalid Bits Per Pixel value");
    // For example, 4 bits ask for 16 colours from a depth-8 tree.
    palette = MakeOptimizedPalette(reader, 1 << paletteBits, 8, false, hidden);
    return true;
  case pmOptimizedWindows: palette = MakeOptimizedPalette(reader, 256, 8, true, hidden); return true;
  case pmCustomPalette:
    // A null custom palette leaves palette empty.
    if (customPalette)
      palette = *customPalette;
    return true;
  default: return false;
  }
}

std::unique_ptr<TColorLookup> MakeLookup(TPaletteMethod method, const Palette& palette) {
  switch (method) {
  case pmMonochrome: return std::make_unique<TMonochromeLookup>(palette);
  case pmGrayScale256: return std::make_unique<TGrayScaleLookup>(palette);
  // With this lookup the Floyd-Steinberg ditherer switches to its cube table, since it checks the
  // lookup's dynamic type.
  case pmNetscape216: return std::make_unique<TNetscapeColorLookup>(palette);
  default: return std::make_unique<TFastColorLookup>(palette);
  }
}

std::unique_ptr<TDitherEngine> MakeDitherer(TDitherStyle style, int width, TColorLookup& lookup) {
  switch (style) {
  case dsNearest: return std::make_unique<TDitherEngine>(width, lookup);
  case dsFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
  case dsStucki: return std::make_unique<TStuckiDitherer>(width, lookup);
  case dsSierra: return std::make_unique<TSierraDitherer>(width, lookup);
  case dsJaJuNi: return std::make_unique<TJaJuNiDitherer>(width, lookup);
  case dsSteveArche: return std::make_unique<TSteveArcheDitherer>(width, lookup);
  case dsBurkes: return std::make_unique<TBurkesDitherer>(width, lookup);
  }
  // Reached by a style with no case; the caller then returns early.
  return nullptr;
}

// A row of a transparent picture: its hidden pixels take the colour that
// stands for transparency without dithering, so they neither take nor pass
// on error.
void DitherShownPixels(TDitherEngine& ditherer, int width, const std::uint8_t* bgr, std::uint8_t* indices,
                       TColor hidden, std::uint8_t hiddenIndex) {
  std::uint8_t red, green, blue;
  // The loop follows the ditherer's own column, in whichever direction it walks the row, and stops
  // once the column leaves 0..width-1. Both branches must move that column on for the loop to end.
  for (int x = ditherer.CurrentColumn(); x >= 0 && x < width; x = ditherer.CurrentColumn()) {
    const std::uint8_t* pixel = bgr + 3 * x;
    if (RGB(pixel[2], pixel[1], pixel[0]) == hidden) {
      indices[x] = hiddenIndex;
      ditherer.SkipPixel();
    } else {
      indices[x] = ditherer.DitherPixel(pixel[2], pixel[1], pixel[0], red, green, blue);
    }
  }
  ditherer.EndRow();
}

} // namespace

Bitmap ReduceBitmapColors(Bitmap& source, TPaletteMethod method, TDitherStyle style, int paletteBits,
                          const Palette* customPalette) {
  Bitmap result;
  if (method == pmNone) {
    result = source;
    result.SetPixelFormat(PixelFormat::Bits24);
    return result;
  }
  // The product is taken in long long so width times height cannot overflow int.
  if ((long long)source.Width() * source.Height() > kLargePicturePixels)
    result = Bitmap(0, 0, PixelFormat::Bits1);

  const TDIBReader reader(source, PixelFormat::Bits24);
  // The pixels of a transparent picture's transparent colour will not be
  // seen: they have no say in the palette or in the error of their neighbours.
  const std::optional<TColor> hidden =
      source.Transparent() ? std::optional<TColor>(source.TransparentColor()) : std::nullopt;
  Palette palette;
  if (!BuildPalette(method, paletteBits, customPalette, reader, hidden, palette))
    return result;
  const std::unique_ptr<TColorLookup> lookup = MakeLookup(method, palette);
  // A lookup with no colours could match nothing, so the call ends with result.
  if (lookup->ColorCount == 0)
    return result;
  const std::unique_ptr<TDitherEngine> ditherer = MakeDitherer(style, source.Width(), *lookup);
  if (!ditherer)
    return result;

  Bitmap reduced;
  TDIBWriter writer(reduced, PixelFormat::Bits8, source.Width(), source.Height(), palette);
  std::uint8_t hiddenIndex = 0;
  if (hidden) {
    std::uint8_t red, green, blue;
    // The hidden colour's index is matched once, without dithering, and reused for every hidden
    // pixel.
    hiddenIndex = lookup->MatchColor(GetRValue(*hidden), GetGValue(*hidden), GetBValue(*hidden), red, green, blue);
  }
  // Rows go top to bottom. With no hidden colour, the ditherer's own DitherRow handles the whole
  // row.
  for (int y = 0; y < source.Height(); ++y) {
    if (hidden)
      DitherShownPixels(*ditherer, source.Width(), reader.Row(y), writer.Row(y), *hidden, hiddenIndex);
    else
      ditherer->DitherRow(reader.Row(y), writer.Row(y));
  }
  writer.HandOver();
  return reduced;
}

} // namespace avuz
