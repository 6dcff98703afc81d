#pragma once

namespace avuz {

class TGIFImage;

// The wizard's seconds as hundredths, truncated (2.5 gives 250; 0.29 stays 29
// although it is not exact in binary).
int DelayHundredths(double seconds);

// The new animation's loop and delay: forever, or loopCount plays (0 also
// plays forever); every frame gets the delay.
void ApplyLoopAndDelay(TGIFImage& animation, bool loopForever, int loopCount, int hundredths);

} // namespace avuz
