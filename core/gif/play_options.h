#pragma once

#include <cstdint>

namespace avuz {

// Drawing and playback switches of a document and of each painter.
enum TPlayOption : std::uint16_t {
  poThreaded = 1 << 0,                // play on a thread of its own
  poTransparent = 1 << 1,             // draw through the transparency masks
  poAnimate = 1 << 2,                 // show all frames in turn
  poLoop = 1 << 3,                    // repeat as the looping block allows
  poDirectCanvas = 1 << 4,            // draw on the caller's canvas itself
  poDither = 1 << 5,                  // render onto the 216-colour cube
  poDitherOnPaletteDisplay = 1 << 6,  // ... only on a palette display
};

using TPlayOptions = std::uint16_t;

// Every new document starts with these; the editor adds poDirectCanvas.
extern TPlayOptions DefaultPlayOptions;

// True-colour displays only on this platform: nothing renders for a palette
// display unless a test or a caller says otherwise.
extern bool PaletteDisplay;

inline bool ShouldDither(TPlayOptions options) {
  return (options & poDither) && (!(options & poDitherOnPaletteDisplay) || PaletteDisplay);
}

} // namespace avuz
