#include "imaging/export_settings.h"

#include <filesystem>

#include "common/utf8.h"

namespace avuz {

GifPalette GifPaletteFor(GifPaletteChoice choice, int colourCount) {
  switch (choice) {
  case GifPaletteChoice::Netscape: return {pmNetscape216, 8};
  case GifPaletteChoice::Grayscale: return {pmGrayScale256, 8};
  case GifPaletteChoice::Monochrome: return {pmMonochrome, 8};
  case GifPaletteChoice::WinSys20: return {pmWindows20, 8};
  case GifPaletteChoice::Windows:
    for (int bits = 8; bits >= 3; --bits)
      if (colourCount == 1 << bits)
        return {pmOptimized, bits};
    return {pmOptimized, 8};
  }
  return {pmNetscape216, 8};
}

int JpegQualityForSlider(int position) {
  static constexpr int kQualities[] = {100, 75, 50, 25, 1};
  if (position < 0)
    position = 0;
  if (position > 4)
    position = 4;
  return kQualities[position];
}

std::string ExportFileName(const std::string& chosenName, ExportFormat format, int frameIndex) {
  std::string name = chosenName;
  if (format == ExportFormat::Gif) {
    // Only the file's own name may lose an extension, never a folder.
    std::filesystem::path path(name);
    path.replace_extension(".gif");
    name = path.string();
  }
  const std::string marker = "GA1" + std::to_string(frameIndex);
  // File names are UTF-8: four characters back, never into a letter's bytes.
  std::size_t at = name.size();
  for (int characters = 0; characters < 4 && at > 0; ++characters)
    do
      --at;
    while (at > 0 && IsUtf8ContinuationByte(name[at]));
  // A name shorter than four characters would put the marker into the
  // folder, which does not exist: it goes at the start of the name instead.
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos && at <= slash)
    at = slash + 1;
  return name.insert(at, marker);
}

} // namespace avuz
