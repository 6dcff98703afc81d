#pragma once

namespace avuz {

class TGIFImage;

// Reorders the global table so that frames showing few of its colours find
// them among its first entries: the smallest encoding then writes such
// frames with narrower codes. Pixels, transparent indices and the
// background index follow their colours, so the animation plays as before.
void OrderGlobalTableForNarrowCodes(TGIFImage& image);

} // namespace avuz
