#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/color_value.h"

namespace avuz {

class TGIFImage;
class TGIFSubImage;

// The Flash export of an animation, shared by the editor and the
// command-line tool: the rate rules of the slideshow and the limits of what
// Flash players accept.

// Players draw bitmaps of at most 8191 pixels a side and 16 777 215 pixels
// in all (Flash Player 10 and later); every picture of the movie is one
// screenful.
inline constexpr int kFlashMaxBitmapSide = 8191;
inline constexpr std::int64_t kFlashMaxBitmapPixels = 16777215;
// The frame count is a 16-bit field.
inline constexpr int kFlashMaxFrames = 65535;
// What shows where the animation is transparent: a browser page's usual
// white, which is also the colour a movie without a background tag gets.
inline constexpr TColor kFlashBackground = RGB(255, 255, 255);

// The smallest delay (hundredths) of all control blocks of all frames,
// empty frames included; 100 when there is none; 0 counts as 1.
int ShortestDelay(const TGIFImage& animation);
// 1000 ÷ (10 × shortest delay), whole frames per second; 1 for delays above
// 100 hundredths, where that would be 0.
int FlashFrameRate(int shortestDelay);
// The delay of the frame's last control block, 0 without one; 0 becomes 4.
int FlashFrameDelay(const TGIFSubImage& frame);

struct FlashExportResult {
  int frameRate = 0;
  // Frames of the animation that became pictures.
  int pictures = 0;
  int movieFrames = 0;
  // The length of the uncompressed movie and the bytes written.
  std::uint32_t fileLength = 0;
  std::uint64_t fileSize = 0;
};

// Writes the animation as a Flash movie: one picture per frame as the
// preview plays it (composited over background, screen-sized), shown for
// the frame's delay and fading in from half transparency. The file appears
// only when it was written completely. Throws std::runtime_error with a
// message for the user when players could not show the movie (no frames,
// a 0-pixel or too large screen, too many movie frames) before anything is
// written. The caller tidies the document first (NormaliseAnimation).
// progress, when given, hears of every picture made: how many of how many,
// on the calling thread. The pictures are compressed on this many threads,
// 0 for as many as the machine has (up to four); the movie is the same for
// any number.
using FlashExportProgress = std::function<void(int done, int total)>;
FlashExportResult ExportFlashMovie(TGIFImage& animation, const std::string& fileName,
                                   TColor background = kFlashBackground, const FlashExportProgress& progress = {},
                                   unsigned threads = 0);

} // namespace avuz
