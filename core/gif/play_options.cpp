/*
 * Holds the process-wide playback defaults and the palette-display switch.
 */
#include "gif/play_options.h"

namespace avuz {

TPlayOptions DefaultPlayOptions =
    poThreaded | poTransparent | poAnimate | poLoop | poDither | poDitherOnPaletteDisplay;

bool PaletteDisplay = false;

} // namespace avuz
