#include "kept_thumbnails.h"

#include <algorithm>

#include "animation_editor.h"
#include "gif/gif_image.h"

namespace avuz {

KeptThumbnails::KeptThumbnails(TGIFImage& document, const std::vector<TFrameRow>& rows) {
  const int count = std::min(document.Frames().Count(), int(rows.size()));
  looks_.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    // A row without a thumbnail keeps its place, with nothing to give.
    looks_.emplace_back(TFrameLook(document.Frames()[i]), rows[std::size_t(i)].thumbnail);
    if (!looks_.back().second.isNull())
      byPixels_.emplace(looks_.back().first.Pixels(), looks_.size() - 1);
  }
}

QImage KeptThumbnails::For(TGIFSubImage& frame, int row) const {
  const TFrameLook look(frame);
  if (row >= 0 && std::size_t(row) < looks_.size() && !looks_[std::size_t(row)].second.isNull() &&
      looks_[std::size_t(row)].first.SameAs(look))
    return looks_[std::size_t(row)].second;
  // Frames that moved, or went and came back.
  const auto [first, last] = byPixels_.equal_range(look.Pixels());
  for (auto it = first; it != last; ++it)
    if (looks_[it->second].first.SameAs(look))
      return looks_[it->second].second;
  return {};
}

} // namespace avuz
