#pragma once

#include <QImage>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gif/frame_thumbnail.h"

namespace avuz {

class TGIFImage;
class TGIFSubImage;
struct TFrameRow;

// The thumbnails of a document's frames, kept while another state of the
// document takes its place (Undo, Redo): a frame that looks as one of them
// gets its picture back at once instead of waiting for a new one.
class KeptThumbnails {
public:
  KeptThumbnails(TGIFImage& document, const std::vector<TFrameRow>& rows);

  // The kept thumbnail of a frame that looks as frame does, wherever it
  // stood; null if there is none.
  QImage For(TGIFSubImage& frame) const;

private:
  // By where the pixels lie: frames that look alike share their pixels.
  std::unordered_multimap<const std::uint8_t*, std::pair<TFrameLook, QImage>> looks_;
};

} // namespace avuz
