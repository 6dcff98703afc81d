/*
 * Turns bitmaps, icons and metafiles into a frame's colour table and palette indices. A bitmap
 * that is not indexed is first reduced with the document's palette settings. ImportPixels then
 * loads the colour table and copies or unpacks rows into the index buffer. A transparent source
 * colour becomes a mask, which AddMask applies afterwards by moving hidden pixels to an appended
 * table entry named in a graphic control extension. Icons and metafiles are drawn into a 24-bit
 * bitmap and assigned as one, then masked from their AND mask or from two extra playings.
 */
#include <algorithm>
#include <array>

#include "color/dib_access.h"
#include "color/reduce_colors.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"
#include "raster/palette.h"

namespace avuz {

namespace {

constexpr const char* kConverting = "Converting...";

// Colours recently met while collecting a true-colour picture's table:
// pictures with runs of one colour rarely need a table search.
class RecentColors {
public:
  // Walks back from the slot last added or found. Add fills slots one after another, so the first
  // unused slot ends the search. A hit moves last_ there, so a run of one colour is found at the
  // first step.
  int Find(TColor color) {
    for (int step = 0; step < int(slots_.size()); ++step) {
      const int slot = (last_ - step + int(slots_.size())) % int(slots_.size());
      if (slots_[std::size_t(slot)].index < 0)
        return -1;
      if (slots_[std::size_t(slot)].color == color) {
        last_ = slot;
        return slots_[std::size_t(slot)].index;
      }
    }
    return -1;
  }
  // Writes the slot after last_, so with no finds between adds the ninth add overwrites the oldest
  // entry.
  void Add(TColor color, int index) {
    last_ = (last_ + 1) % int(slots_.size());
    slots_[std::size_t(last_)] = {color, index};
  }

private:
  struct Slot {
    TColor color = 0;
    int index = -1;
  };
  std::array<Slot, 8> slots_{};
  int last_ = 0;
};

// Points outside the mask count as not hidden. An indexed mask hides where its raw index is
// nonzero; any other mask hides where the colour is not black.
bool MaskSet(const Bitmap& mask, int x, int y) {
  if (x >= mask.Width() || y >= mask.Height())
    return false;
  return IsIndexed(mask.Format()) ? mask.RawPixel(x, y) != 0 : ColorToRGB(mask.Pixel(x, y)) != 0;
}

Bitmap WhiteBitmap(int width, int height) {
  Bitmap bitmap(width, height, PixelFormat::Bits24);
  FillRect(bitmap, BoundsOf(bitmap), RGB(255, 255, 255));
  return bitmap;
}

} // namespace

void TGIFSubImage::Assign(Bitmap& source) { AssignPicture(source, false); }

void TGIFSubImage::Assign(Bitmap&& source) { AssignPicture(source, true); }

// The source's buffer may be taken when the caller allows it, or whenever a reduced copy, owned by
// this call, is imported instead.
void TGIFSubImage::AssignPicture(Bitmap& source, bool take) {
  Clear();
  if (source.Empty())
    return;
  SetWidth(source.Width());
  SetHeight(source.Height());
  const bool transparentSource = source.Transparent();
  const TColor transparentColor = source.TransparentColor();
  // The mask is built from the source before reduction, so it follows the exact transparent
  // colour.
  Bitmap mask = transparentSource ? ColorMask(source, transparentColor) : Bitmap();
  TGIFImage* image = Image();
  // The picture lives on as indices only: a rendering is made again when
  // one is asked for.
  const bool indexed = IsIndexed(source.Format());
  // Without a document the reduction uses pmNetscape216, dsNearest and 8 bits.
  Bitmap reduced = indexed ? Bitmap()
                           : ReduceBitmapColors(source, image ? image->PaletteMethod : pmNetscape216,
                                                image ? image->DitherStyle : dsNearest, image ? image->PaletteBits() : 8);
  if (image)
    image->Progress(TProgressStage::psStarting, 0, kConverting);
  try {
    ImportPixels(indexed ? source : reduced, take || !indexed);
    if (transparentSource)
      AddMask(mask);
  } catch (...) {
    if (image)
      image->Progress(TProgressStage::psEnding, 0, kConverting);
    throw;
  }
  if (image)
    image->Progress(TProgressStage::psEnding, 100, kConverting);
}

void TGIFSubImage::ImportPixels(Bitmap& picture, bool take) {
  const PixelFormat format = IsIndexed(picture.Format()) ? picture.Format() : PixelFormat::Bits24;
  if (format != PixelFormat::Bits24)
    localMap_.LoadFromPalette(picture.ColorTable());
  // An 8-bit picture that may be taken hands over its packed rows without a copy.
  if (format == PixelFormat::Bits8 && take) {
    indices_.Assign(picture.ReleasePackedRows());
    return;
  }
  TDIBReader reader(picture, format);
  if (format == PixelFormat::Bits8) {
    // Rows straight into a buffer that is not cleared first.
    std::vector<std::uint8_t> indices;
    indices.reserve(std::size_t(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      if (Image() && y % 32 == 0)
        Image()->Progress(TProgressStage::psRunning, y * 100 / height_, kConverting);
      const std::uint8_t* source = reader.Row(y);
      indices.insert(indices.end(), source, source + width_);
    }
    indices_.Assign(std::move(indices));
    return;
  }
  AllocateIndices();
  RecentColors recent;
  for (int y = 0; y < height_; ++y) {
    if (Image() && y % 32 == 0)
      Image()->Progress(TProgressStage::psRunning, y * 100 / height_, kConverting);
    const std::uint8_t* source = reader.Row(y);
    std::uint8_t* target = indices_.MutableData() + std::size_t(y) * width_;
    switch (format) {
    // Two pixels per byte, high nibble first: x = 5 reads the low nibble of byte 2.
    case PixelFormat::Bits4:
      for (int x = 0; x < width_; ++x)
        target[x] = (x & 1) ? source[x / 2] & 0x0F : source[x / 2] >> 4;
      break;
    // Eight pixels per byte, most significant bit first: x = 10 reads bit 5 of byte 1.
    case PixelFormat::Bits1:
      for (int x = 0; x < width_; ++x)
        target[x] = (source[x / 8] >> (7 - x % 8)) & 1;
      break;
    default:
      for (int x = 0; x < width_; ++x) {
        // 24-bit rows store blue, green, red. Each new colour is appended to the local map, and
        // the recent-colour cache spares the map search inside runs.
        const TColor color = RGB(source[x * 3 + 2], source[x * 3 + 1], source[x * 3]);
        int index = recent.Find(color);
        if (index < 0) {
          index = localMap_.FindOrAppend(color);
          recent.Add(color, index);
        }
        target[x] = std::uint8_t(index);
      }
      break;
    }
  }
}

void TGIFSubImage::AddMask(const Bitmap& mask) {
  std::vector<bool> hidden(IndicesSize());
  bool any = false;
  int shown = -1;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const std::size_t at = std::size_t(y) * width_ + std::size_t(x);
      if (MaskSet(mask, x, y))
        hidden[at] = any = true;
      else if (shown < 0)
        shown = Indices()[at];
    }
  // Hidden pixels lend no use to their colour: a colour met only there (the
  // colour that stood for transparency in the picture) leaves the table.
  std::uint8_t* pixels = any ? indices_.MutableData() : nullptr;
  for (std::size_t at = 0; any && at < hidden.size(); ++at)
    if (hidden[at])
      pixels[at] = std::uint8_t(std::max(shown, 0));
  localMap_.SortByUsage();
  if (localMap_.Count() == 0 || !any)
    return;
  // A full table has no room for the transparent entry, so its rarest colour is folded into
  // another first.
  if (localMap_.Count() == TGIFColorMap::MaxCount)
    MergeLeastUsedColor();
  const int transparent = localMap_.Append(RGB(0, 0, 0));
  pixels = indices_.MutableData();
  for (std::size_t at = 0; at < hidden.size(); ++at)
    if (hidden[at])
      pixels[at] = std::uint8_t(transparent);
  // The extension marks the appended entry as the transparent one.
  auto control = std::make_unique<TGIFGraphicControlExtension>(*this);
  control->SetTransparent(true);
  control->SetTransparentIndex(transparent);
  extensions_.Add(std::move(control));
}

void TGIFSubImage::MergeLeastUsedColor() {
  // A full table sorted by use: the last colour is the rarest, and its
  // pixels take the nearest other colour so that transparency finds room.
  const int last = localMap_.Count() - 1;
  const Palette others = localMap_.ToPalette();
  // Only the first last entries are searched, so the rare colour cannot match itself.
  const int nearest = NearestEntry(std::span(others).first(std::size_t(last)), localMap_.ColorAt(last));
  std::uint8_t* pixels = indices_.MutableData();
  for (std::size_t i = 0; i < IndicesSize(); ++i)
    if (pixels[i] == last)
      pixels[i] = std::uint8_t(nearest);
  localMap_.RemoveAt(last);
}

void TGIFSubImage::Assign(const TIcon& source) {
  Clear();
  if (source.Empty())
    return;
  Bitmap picture(source.Picture.Width(), source.Picture.Height(), PixelFormat::Bits24);
  // Drawn as the icon shows: its colours where the AND mask is clear.
  if (source.AndMask.Empty())
    StretchDraw(picture, BoundsOf(picture), source.Picture);
  else
    MaskedDraw(picture, BoundsOf(picture), source.Picture, source.AndMask);
  // Assign clears the frame again, so the AND mask can only be added after it.
  Assign(picture);
  if (!source.AndMask.Empty())
    AddMask(source.AndMask);
}

void TGIFSubImage::Assign(const TMetafile& source) {
  Clear();
  if (source.Empty())
    return;
  Bitmap picture(source.Width(), source.Height(), PixelFormat::Bits24);
  source.Play(picture);
  Assign(picture);
  // Played over white and over black: what it paints is equal in both and
  // cancels out to black; what it leaves alone stays white.
  Bitmap overWhite = WhiteBitmap(source.Width(), source.Height());
  Bitmap overBlack(source.Width(), source.Height(), PixelFormat::Bits24);
  source.Play(overWhite);
  source.Play(overBlack);
  for (int y = 0; y < overWhite.Height(); ++y) {
    std::uint8_t* white = overWhite.ScanLine(y);
    const std::uint8_t* black = overBlack.ScanLine(y);
    // Byte by byte, an untouched 0xFF ^ 0x00 gives 0xFF and hides the pixel, while a painted 0x80
    // in both gives 0 and keeps it.
    for (int i = 0; i < overWhite.Width() * 3; ++i)
      white[i] = std::uint8_t(white[i] ^ black[i]);
  }
  AddMask(overWhite);
}

// The frame belongs to this document, so its reduction uses the document's palette settings and
// reports the document's progress.
int TGIFImage::AddFrame(Bitmap& picture) {
  auto frame = std::make_unique<TGIFSubImage>(this);
  frame->Assign(picture);
  return AddFrame(std::move(frame));
}

int TGIFImage::AddFrame(Bitmap&& picture) {
  auto frame = std::make_unique<TGIFSubImage>(this);
  frame->Assign(std::move(picture));
  return AddFrame(std::move(frame));
}

// Replaces every frame with a single one made from picture.
void TGIFImage::Assign(Bitmap& picture) {
  Clear();
  AddFrame(picture);
}

} // namespace avuz
