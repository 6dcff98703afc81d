#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster/bitmap.h"

namespace avuz::test {

// A small AVI written with FFmpeg's own encoders and muxer.
struct AviRecipe {
  // Encoder and the pixel format it is fed ("rawvideo" with "bgr24" or
  // "pal8", "mjpeg" with "yuvj420p", "mpeg4" with "yuv420p", ...).
  std::string codec = "rawvideo";
  std::string pixelFormat = "bgr24";
  int width = 32;
  int height = 24;
  int frames = 4;
  // Frames per second is rate / scale.
  int rate = 25;
  int scale = 1;
  // Pictures the encoder may hold back and send after a later one.
  int bFrames = 0;
  // Stream position of each frame written; empty means 0, 1, 2, ... A gap
  // is a frame the muxer records as dropped.
  std::vector<std::int64_t> positions;
  bool video = true;
  // An audio stream ahead of the video one.
  bool audio = false;
  // Paints frame i instead of AviSourcePicture (24 bits).
  std::function<Bitmap(int index)> picture;
};

// The picture of frame `index`: four flat quadrants of web-safe colours that
// differ from frame to frame, 24 bits; for "pal8" 8 bits over AviTestPalette.
Bitmap AviSourcePicture(const AviRecipe& recipe, int index);
// 256 colours, none of them web-safe, so that kept palettes show.
Palette AviTestPalette();

void WriteTestAvi(const std::string& path, const AviRecipe& recipe);
// The 24-bit picture as a lossless JPEG (.ljp) file.
void WriteLosslessJpeg(const std::string& path, const Bitmap& picture);

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Offset of the data of the first RIFF chunk with this four-character id.
std::size_t ChunkDataOffset(const std::vector<std::uint8_t>& file, const char* id);
void Put32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value);

} // namespace avuz::test
