#pragma once

#include <array>
#include <cstddef>

namespace avuz {

class TGIFImage;

// Bytes the document takes when written as a GIF stream, counted as it is
// written without keeping them.
std::size_t EncodedSize(TGIFImage& image);

// Bytes the file takes when Save writes the document, tidied first (an
// animation without a global table gains the web palette); the document
// itself is left as it is.
std::size_t SavedSize(const TGIFImage& image);

// The connection speeds a download time is estimated for, in kilobits per
// second, with the names the user picks them by.
struct TConnectionRate {
  const char* name;
  double kilobitsPerSecond;
};
inline constexpr std::array<TConnectionRate, 4> ConnectionRates{{
    {"28.8", 28.8},
    {"56.6", 56.6},
    {"DSL", 128},
    {"T-1", 1544},
}};

// Seconds that bytes take at the rate, ignoring the protocol's overhead.
double DownloadSeconds(double bytes, double kilobitsPerSecond);

} // namespace avuz
