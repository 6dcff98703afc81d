/*
 * Takes and restores undo snapshots of a GIF document, reusing the header and frame records of the
 * snapshot taken before wherever they still match. Take compares the header and each frame with
 * that previous snapshot and copies content only for what differs; Restore rebuilds the document's
 * frames from the records while its painters are held. Because records are shared, SameAs compares
 * them by pointer.
 */
#include "gif/document_snapshot.h"

#include <algorithm>

#include "gif/gif_image.h"
#include "gif/painter_hold.h"

namespace avuz {

namespace {

// Besides the header fields, the global table is compared byte by byte: Count() colours of three
// bytes each, so a 4-colour table compares 12 bytes.
bool SameHeader(const TGIFHeader& a, const TGIFHeader& b) {
  const TGIFColorMap& tableA = a.GlobalMap();
  const TGIFColorMap& tableB = b.GlobalMap();
  return a.ScreenWidth() == b.ScreenWidth() && a.ScreenHeight() == b.ScreenHeight() &&
         a.PackedFields() == b.PackedFields() && a.BackgroundIndex() == b.BackgroundIndex() &&
         a.AspectRatio() == b.AspectRatio() && tableA.Count() == tableB.Count() && tableA.Sorted() == tableB.Sorted() &&
         std::equal(tableA.Data(), tableA.Data() + 3 * tableA.Count(), tableB.Data());
}

// The record of previous at the same place, or else the one at the place
// the frame came from when frames moved, if it matches.
std::shared_ptr<const TGIFSubImage> MatchingRecord(const TGIFSubImage& frame, int index,
                                                   const std::vector<std::shared_ptr<const TGIFSubImage>>& records) {
  // The record at the same index is tried first.
  if (index < int(records.size()) && frame.SameContent(*records[std::size_t(index)]))
    return records[std::size_t(index)];
  // Otherwise any record whose indices the frame shares, so a frame moved by reordering still
  // finds its record.
  for (const auto& record : records)
    if (frame.SharesIndices(*record) && frame.SameContent(*record))
      return record;
  return nullptr;
}

} // namespace

std::shared_ptr<const DocumentSnapshot> DocumentSnapshot::Take(const TGIFImage& document,
                                                               const DocumentSnapshot* previous) {
  auto snapshot = std::make_shared<DocumentSnapshot>();
  // Reusing the very header pointer lets SameAs answer true for an unchanged header.
  if (previous && SameHeader(document.Header(), *previous->header_)) {
    snapshot->header_ = previous->header_;
  } else {
    auto header = std::make_shared<TGIFHeader>(nullptr);
    header->Assign(document.Header());
    snapshot->header_ = std::move(header);
  }
  snapshot->frames_.reserve(std::size_t(document.Frames().Count()));
  for (int i = 0; i < document.Frames().Count(); ++i) {
    const TGIFSubImage& frame = document.Frames()[i];
    // Without a previous snapshot every frame's content is copied.
    std::shared_ptr<const TGIFSubImage> record = previous ? MatchingRecord(frame, i, previous->frames_) : nullptr;
    if (!record) {
      auto copy = std::make_shared<TGIFSubImage>(nullptr);
      copy->AssignContent(frame);
      record = std::move(copy);
    }
    snapshot->frames_.push_back(std::move(record));
  }
  // These settings are kept by value, not shared.
  snapshot->canvasWidth_ = document.canvasWidth_;
  snapshot->canvasHeight_ = document.canvasHeight_;
  snapshot->paletteMethod_ = document.PaletteMethod;
  snapshot->ditherStyle_ = document.DitherStyle;
  snapshot->paletteBits_ = document.PaletteBits();
  return snapshot;
}

void DocumentSnapshot::Restore(TGIFImage& document) const {
  // The hold lasts for the whole rebuild, so no painter runs while frames are cleared and
  // re-added.
  TPainterHold hold(document);
  document.Frames().Clear();
  document.Header().Assign(*header_);
  document.canvasWidth_ = canvasWidth_;
  document.canvasHeight_ = canvasHeight_;
  for (const auto& record : frames_) {
    // Each frame is rebuilt with the document as its owner from the shared record's content.
    auto frame = std::make_unique<TGIFSubImage>(&document);
    frame->AssignContent(*record);
    document.AddFrame(std::move(frame));
  }
  document.PaletteMethod = paletteMethod_;
  document.DitherStyle = ditherStyle_;
  document.SetPaletteBits(paletteBits_);
  // Called last, once every palette setting is in place.
  document.PaletteModified();
}

// Records are compared as pointers: two snapshots with equal content copied separately answer
// false.
bool DocumentSnapshot::SameAs(const DocumentSnapshot& other) const {
  return header_ == other.header_ && frames_ == other.frames_ && canvasWidth_ == other.canvasWidth_ &&
         canvasHeight_ == other.canvasHeight_ && paletteMethod_ == other.paletteMethod_ &&
         ditherStyle_ == other.ditherStyle_ && paletteBits_ == other.paletteBits_;
}

} // namespace avuz
