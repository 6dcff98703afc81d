/*
 * Hands picture decoding to the media module's function, looked up by name once and reused on
 * later calls.
 */
#include "imaging/picture_decoder.h"

#include "common/media_module.h"

namespace avuz {

Bitmap DecodePicture(std::span<const std::uint8_t> bytes, const std::string& coder) {
  static DecodePictureFunction* const decode = MediaFunction<DecodePictureFunction>(kDecodePicture);
  Bitmap picture;
  decode(bytes, coder, picture);
  return picture;
}

} // namespace avuz
