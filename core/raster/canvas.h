#pragma once

#include <functional>

#include "common/color_value.h"
#include "raster/bitmap.h"

namespace avuz {

// A rectangle with exclusive right and bottom edges.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect BoundsOf(const Bitmap& bitmap) { return {0, 0, bitmap.Width(), bitmap.Height()}; }

// A bitmap that tells its owner when it was drawn on.
struct TCanvas {
  Bitmap Picture;
  std::function<void()> OnChange;
  void Changed() const {
    if (OnChange)
      OnChange();
  }
};

// Every drawing operation clips to the target and scales by nearest-pixel
// sampling when the source and target rectangles differ in size. Colours
// entering an indexed target become its nearest table entries; between
// indexed bitmaps with the same table the indices are copied as they are.

void FillRect(Bitmap& target, const Rect& area, TColor color);

// Copies sourceArea of source into targetArea of target, ignoring
// transparency.
void CopyRect(Bitmap& target, const Rect& targetArea, const Bitmap& source, const Rect& sourceArea);

// Draws the whole source into targetArea; a source in transparent mode
// leaves the target unchanged where its pixels have the transparent colour.
void StretchDraw(Bitmap& target, const Rect& targetArea, const Bitmap& source);

// Draws the whole source into targetArea; where the 1-bit mask (the source's
// size) holds a set bit the target stays unchanged.
void MaskedDraw(Bitmap& target, const Rect& targetArea, const Bitmap& source, const Bitmap& mask);

// A 1-bit mask of the source's size whose bits are set where the source has
// the given colour.
Bitmap ColorMask(const Bitmap& source, TColor color);

} // namespace avuz
