// The Flash HTML snippet that embeds a movie.
#include <gtest/gtest.h>

#include "swf/flash_html.h"

namespace avuz {
namespace {

// FlashHtmlLines(width, height, file name, loop) yields the snippet as separate strings without
// line ends: a comment line, a blank line, an OBJECT block with three PARAMs, an EMBED block
// inside it, and the closing tags. Width and height go into both the OBJECT and the EMBED
// attributes unchanged, 100 and 50 here.
TEST(FlashHtml, ThirteenLinesWithSizeNameAndLoop) {
  const auto lines = FlashHtmlLines(100, 50, "anim.swf", true);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "<!-- Created with Velmaro RED Avuzidar https://www.velmaro.com/red-avuzidar/ -->");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"");
  EXPECT_EQ(lines[3], "  codebase=\"https://ruffle.rs/#version=4,0,0,0\"");
  EXPECT_EQ(lines[4], "  ID=Untitled WIDTH=100 HEIGHT=50>");
  EXPECT_EQ(lines[5], "<PARAM NAME=movie VALUE=\"anim.swf\">");
  EXPECT_EQ(lines[6], "<PARAM NAME=quality VALUE=high>");
  // Only this PARAM line follows the loop argument; with true it reads VALUE=true.
  EXPECT_EQ(lines[7], "<PARAM NAME=loop VALUE=true>");
  // The EMBED line says loop=false even though loop is true here; the next test shows it stays the
  // same when loop is false.
  EXPECT_EQ(lines[8], "<EMBED src=\"anim.swf\" loop=false quality=high");
  EXPECT_EQ(lines[9], "  WIDTH=100 HEIGHT=50 TYPE=\"application/x-shockwave-flash\"");
  EXPECT_EQ(lines[10], "  PLUGINSPAGE=\"https://ruffle.rs/\">");
  EXPECT_EQ(lines[11], "</EMBED>");
  EXPECT_EQ(lines[12], "</OBJECT>");
}

TEST(FlashHtml, PlayingOnceGivesFalseAndEmbedAlwaysSaysFalse) {
  const auto lines = FlashHtmlLines(10, 20, "x.swf", false);
  EXPECT_EQ(lines[7], "<PARAM NAME=loop VALUE=false>");
  EXPECT_EQ(lines[8], "<EMBED src=\"x.swf\" loop=false quality=high");
}

// A quote in a file name would end the attribute and break the page; a "#"
// or "?" would make the player load another file.
TEST(FlashHtml, NamesAreEscapedForTheirAttributes) {
  // In the expected value, space, "#" and "?" are percent-encoded while the quote, angle brackets
  // and ampersand become HTML entities, so the same escaped name serves both the PARAM value and
  // the EMBED src.
  const auto lines = FlashHtmlLines(1, 1, "my \"best\" <movie> & co #1?.swf", true);
  const std::string url = "my%20&quot;best&quot;%20&lt;movie&gt;%20&amp;%20co%20%231%3F.swf";
  EXPECT_EQ(lines[5], "<PARAM NAME=movie VALUE=\"" + url + "\">");
  EXPECT_EQ(lines[8], "<EMBED src=\"" + url + "\" loop=false quality=high");
}

TEST(FlashHtml, TextEndsEveryLineWithCarriageReturnAndLineFeed) {
  const std::string text = FlashHtmlText(100, 50, "anim.swf", true);
  std::size_t count = 0;
  // Each search starts two characters past the pair just found, so the CR and LF of one pair are
  // never counted twice.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++count;
  // Thirteen pairs for thirteen lines means the last line is terminated too, which the next check
  // confirms.
  EXPECT_EQ(count, 13u);
  EXPECT_EQ(text.substr(text.size() - 11), "</OBJECT>\r\n");
  // The first bare line feed sits directly after the first carriage return, so the text does not
  // open with LF-only endings.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

} // namespace
} // namespace avuz
