#pragma once

#include <string>
#include <vector>

namespace avuz {

// The maker's page, named in the snippet's first line.
inline constexpr char kFlashHtmlProductPage[] = "https://www.velmaro.com/red-avuzidar/";
// The Flash Player's vendor serves neither its installation cabinet nor its
// download page any more: both links of the snippet lead to the current way
// of playing Flash content in a browser.
inline constexpr char kFlashHtmlPlayerPage[] = "https://ruffle.rs/";

// The 13 lines of HTML that embed a movie: an OBJECT element for the
// ActiveX player around an EMBED element for plug-in browsers. The file
// name is made a relative URL and escaped for its attributes, as the image
// tag's source is; the EMBED element's loop is always false.
std::vector<std::string> FlashHtmlLines(int width, int height, const std::string& movieFileName, bool loop);
// The lines, each ended by a carriage return and a line feed (as the
// clipboard gets them).
std::string FlashHtmlText(int width, int height, const std::string& movieFileName, bool loop);

} // namespace avuz
