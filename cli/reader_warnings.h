#pragma once

namespace avuz {
class TGIFImage;
}

namespace avuz::cli {

// Each condition the reader tolerates while loading the image is printed
// as a warning on stderr.
void PrintReaderWarnings(TGIFImage& image);

} // namespace avuz::cli
