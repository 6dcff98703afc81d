#pragma once

namespace avuz {

class TGIFImage;

// Shrinks each frame that keeps its picture to the rectangle where it
// changes what the screen shows, and lets every pixel that shows what is
// already there take whichever look-alike index (its own, the transparent
// one, another entry of the same colour) gives the shorter LZW code. A
// frame gets a transparent index only where that makes it smaller. What
// the screen shows is known only from frames played in every loop pass,
// so the animation plays exactly as before in all of them. A frame restored
// to the background keeps its picture instead where the next frame paints
// over everything the clearing would have removed.
void RecodeChangedAreas(TGIFImage& image);

} // namespace avuz
