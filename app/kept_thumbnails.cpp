/*
 * Indexes the thumbnails of a document's frame rows by each frame's pixel pointer. Later frames
 * are answered by comparing their looks with the entries under the same pointer.
 */
#include "kept_thumbnails.h"

#include <algorithm>

#include "animation_editor.h"
#include "gif/gif_image.h"

namespace avuz {

KeptThumbnails::KeptThumbnails(TGIFImage& document, const std::vector<TFrameRow>& rows) {
  // Frames beyond the row list are left out, as are rows without a thumbnail.
  const int count = std::min(document.Frames().Count(), int(rows.size()));
  for (int i = 0; i < count; ++i) {
    const QImage& thumbnail = rows[std::size_t(i)].thumbnail;
    if (thumbnail.isNull())
      continue;
    TFrameLook look(document.Frames()[i]);
    const std::uint8_t* pixels = look.Pixels();
    looks_.emplace(pixels, std::make_pair(std::move(look), thumbnail));
  }
}

QImage KeptThumbnails::For(TGIFSubImage& frame) const {
  const TFrameLook look(frame);
  const auto [first, last] = looks_.equal_range(look.Pixels());
  for (auto it = first; it != last; ++it)
    if (it->second.first.SameAs(look))
      return it->second.second;
  return {};
}

} // namespace avuz
