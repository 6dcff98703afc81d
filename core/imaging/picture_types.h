#pragma once

#include <string>

namespace avuz {

// Which reader a picture file goes to, by its extension. The numbers are the
// positions in the table of recognised extensions; 19 is never answered.
inline constexpr int kPictureGif = 0;
inline constexpr int kPictureJpeg = 1;
inline constexpr int kPictureBmp = 2;
inline constexpr int kPictureLosslessJpeg = 8;
inline constexpr int kPictureAvi = 18;
inline constexpr int kPictureUnrecognised = 20;

// 0 to 18 for ".gif", ".jpg", ".bmp", ".jif", ".dcx", ".ico", ".pbm", ".pcx",
// ".ljp", ".pgm", ".pic", ".png", ".ppm", ".rle", ".tga", ".tif", ".wmf",
// ".wpg", ".avi" (compared in lower case), 20 for any other extension.
int PictureTypeIndex(const std::string& path);

// The image library's coder for a picture type it decodes ("JPEG", "PNG",
// ...); empty for the types our own readers or the video reader serve.
std::string PictureCoder(int typeIndex);

} // namespace avuz
