/*
 * Picks a reader by type index: GIF files load through the GIF image and give its still picture,
 * any other type goes through ReadOtherThanGif and then has a picture of few colours indexed.
 */
#include "import/picture_loader.h"

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"
#include "imaging/picture_decoder.h"
#include "raster/picture_limits.h"
#include "imaging/picture_types.h"
#include "raster/bmp_reader.h"
#include "raster/few_colors.h"
#include "video/video_pictures.h"

namespace avuz {

namespace {

Bitmap ReadOtherThanGif(const std::string& path, int typeIndex) {
  if (typeIndex == kPictureLosslessJpeg)
    return ReadLosslessJpeg(path);
  if (typeIndex == kPictureAvi)
    return ReadFirstVideoFrame(path);
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  // BMP reader errors are rethrown as GIFException, so a caller catches one kind of failure; the
  // picture size is checked here too.
  if (typeIndex == kPictureBmp) {
    try {
      Bitmap picture = ReadBmp(bytes);
      CheckPictureSize(picture.Width(), picture.Height());
      return picture;
    } catch (const BmpError& error) {
      throw GIFException(error.what());
    }
  }
  const std::string coder = PictureCoder(typeIndex);
  // A type with no coder name is refused here as unrecognised.
  if (coder.empty())
    throw GIFException("Unrecognized picture file type");
  return DecodePicture(bytes, coder);
}

} // namespace

Bitmap ReadPictureFile(const std::string& path, int typeIndex) {
  if (typeIndex == kPictureGif) {
    TGIFImage image;
    image.SetPlayOptions(0);
    image.LoadFromFile(path);
    const Bitmap* still = image.StillBitmap();
    // A GIF without a still picture gives an empty Bitmap instead of throwing.
    return still ? *still : Bitmap();
  }
  // Every reader's picture of few colours keeps exactly those colours, not
  // only the image library's.
  Bitmap picture = ReadOtherThanGif(path, typeIndex);
  IndexFewColors(picture);
  return picture;
}

} // namespace avuz
