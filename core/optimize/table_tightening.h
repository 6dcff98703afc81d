#pragma once

namespace avuz {

class TGIFImage;

// Cuts every colour table down to the entries its frames show, moving a
// frame's transparent index, where it lies beyond them, to an entry that
// frame does not show. A shorter table is written with a smaller code
// size. Tables that cannot give up the entry stay as they are.
void TightenColorTables(TGIFImage& image);

} // namespace avuz
