#pragma once

#include <memory>
#include <vector>

#include "color/reduce_colors.h"

namespace avuz {

class TGIFHeader;
class TGIFImage;
class TGIFSubImage;

// What a document holds at one moment, kept for undo. A frame that did not
// change since the snapshot taken before shares that snapshot's record, and
// every record shares its pixels with the frame it was taken from: a step
// that changes one frame's delay costs one frame's extensions, no pixels.
class DocumentSnapshot {
public:
  // previous, when given, lends its records to the frames that match them.
  static std::shared_ptr<const DocumentSnapshot> Take(const TGIFImage& document, const DocumentSnapshot* previous);

  // The document holds what the snapshot holds; its painters stop first.
  void Restore(TGIFImage& document) const;
  // Holds the very records of the other: nothing changed between them.
  bool SameAs(const DocumentSnapshot& other) const;

private:
  std::shared_ptr<const TGIFHeader> header_;
  std::vector<std::shared_ptr<const TGIFSubImage>> frames_;
  // The canvas a file read gave beyond its screen; 0: the screen's.
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  TPaletteMethod paletteMethod_ = pmNetscape216;
  TDitherStyle ditherStyle_ = dsNearest;
  int paletteBits_ = 8;
};

} // namespace avuz
