#pragma once

namespace avuz {

class TGIFImage;

// Gives a frame on the global table a table of its own holding only its
// colours where the shorter codes outweigh the table's bytes, and drops
// the global table once no frame and no background needs it.
void GiveFramesSmallTables(TGIFImage& image);

} // namespace avuz
