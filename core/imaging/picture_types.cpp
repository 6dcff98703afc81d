#include "imaging/picture_types.h"

#include <array>
#include <cctype>
#include <filesystem>

namespace avuz {

namespace {

struct PictureKind {
  const char* extension;
  // Named explicitly, so that the library does not guess the format from
  // the bytes and hand a mislabelled file to an unexpected coder.
  const char* coder;
};

constexpr std::array<PictureKind, 19> kKinds = {{
    {".gif", ""},    {".jpg", "JPEG"}, {".bmp", ""},     {".jif", "JPEG"}, {".dcx", "DCX"},
    {".ico", "ICO"}, {".pbm", "PNM"},  {".pcx", "PCX"},  {".ljp", ""},     {".pgm", "PNM"},
    {".pic", "PICT"}, {".png", "PNG"}, {".ppm", "PNM"},  {".rle", "RLE"},  {".tga", "TGA"},
    {".tif", "TIFF"}, {".wmf", "WMF"}, {".wpg", "WPG"},  {".avi", ""},
}};

} // namespace

int PictureTypeIndex(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (extension == kKinds[i].extension)
      return int(i);
  return kPictureUnrecognised;
}

std::string PictureCoder(int typeIndex) {
  if (typeIndex < 0 || typeIndex >= int(kKinds.size()))
    return {};
  return kKinds[std::size_t(typeIndex)].coder;
}

} // namespace avuz
