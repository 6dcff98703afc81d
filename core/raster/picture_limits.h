#pragma once

#include <cstdint>

namespace avuz {

// Every picture decoder asks a file's size before decoding and refuses what
// lies beyond this, so a file that claims a huge picture cannot take all memory.
// 100 megapixels holds any camera photograph and keeps a 24-bit decode near 300 MB.
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;

// Throws GIFException when a picture of this size must not be decoded
// (empty, negative or above kMaxPicturePixels).
void CheckPictureSize(std::int64_t width, std::int64_t height);

} // namespace avuz
