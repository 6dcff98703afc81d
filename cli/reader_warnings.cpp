/*
 * Installs a callback on the image that prints each reader message as a warning on stderr,
 * ignoring the other two arguments.
 */
#include "reader_warnings.h"

#include <cstdio>
#include <string>

#include "gif/gif_image.h"

namespace avuz::cli {

void PrintReaderWarnings(TGIFImage& image) {
  image.OnDiagnostic = [](const void*, int, const std::string& message) {
    std::fprintf(stderr, "warning: %s\n", message.c_str());
  };
}

} // namespace avuz::cli
