#pragma once

#include <cstdint>
#include <string>

namespace avuz {

class TGIFImage;

// What the conversion needs of a progress display: the window of the editor,
// a terminal line in the command-line tool, nothing at all in tests.
class TAviProgress {
public:
  virtual ~TAviProgress() = default;
  // A step's text.
  virtual void Report(const std::string& text) = 0;
  // The bar runs from 0 to maximum, starting at 0.
  virtual void SetMaximum(int maximum) = 0;
  // One frame further; the moment at which pending events (a click on
  // Cancel) are handled.
  virtual void Step() = 0;
  virtual bool Cancelled() = 0;
};

// Files of this many bytes or more are refused by the editor's import.
inline constexpr std::int64_t kAviImportSizeLimit = 500000;

// The frames of one conversion hold at most this many pixels in all, so that
// a small file repeating a large picture (or claiming to) cannot take all
// memory: 250 frames of 640 x 480 take a twelfth of it.
inline constexpr std::int64_t kMaxAviImportPixels = 1'000'000'000;

// Hundredths of a second per frame for a stream of rate / scale frames per
// second, rounded half away from zero and kept within 16 bits; a rate of 0
// gives scale / 100.
int AviFrameDelay(std::uint32_t scale, std::uint32_t rate);

// The file an import reads for path: path itself when its extension is
// ".avi" in any case of letters (cameras write ".AVI"), else path with the
// extension ".avi".
std::string AviFileName(const std::string& path);

// Fills image (empty) with one frame per position of the first video stream
// of the AVI file AviFileName(path): colours
// reduced to the web palette with Floyd-Steinberg diffusion, the delay of
// the stream's rate on every frame, looping forever, colour tables merged,
// an empty comment on the first frame. Throws GIFException with the failing
// step's message, and before reading frames when they would exceed
// kMaxAviImportPixels. Returns early, keeping the frames read so far, once
// progress says it was cancelled.
void ConvertAviToGif(TGIFImage& image, const std::string& path, TAviProgress& progress);

} // namespace avuz
