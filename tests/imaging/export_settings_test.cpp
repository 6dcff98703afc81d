/*
 * Tests the export helpers: file names for exported frames, the JPEG quality for each slider step,
 * the palette method and bit depth for each GIF palette choice, and the HTML img tag built from
 * its fields, including attribute escaping and percent-encoding of the source name.
 */
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "imaging/export_settings.h"
#include "imaging/html_image_tag.h"

namespace avuz {
namespace {

// The marker is GA1 followed by the frame number, inserted before the last four characters. For
// example, /d/anim.gif at frame 12 becomes /d/anim + GA112 + .gif, and /d/animation at frame 3
// becomes /d/anima + GA13 + tion.
TEST(ExportFileName, MarkerGoesBeforeTheLastFourCharacters) {
  struct Case {
    const char* chosen;
    ExportFormat format;
    int frame;
    const char* expected;
  };
  const Case cases[] = {
      {"/d/anim.gif", ExportFormat::Gif, 0, "/d/animGA10.gif"},
      {"/d/anim.gif", ExportFormat::Gif, 1, "/d/animGA11.gif"},
      {"/d/anim.gif", ExportFormat::Gif, 12, "/d/animGA112.gif"},
      // A GIF name always ends in .gif first.
      {"/d/anim", ExportFormat::Gif, 2, "/d/animGA12.gif"},
      {"/d/anim.jpg", ExportFormat::Gif, 0, "/d/animGA10.gif"},
      {"/d/v1.0/anim", ExportFormat::Gif, 0, "/d/v1.0/animGA10.gif"},
      {"/d/anim.jpg", ExportFormat::Jpeg, 2, "/d/animGA12.jpg"},
      {"/d/anim.bmp", ExportFormat::Bitmap, 7, "/d/animGA17.bmp"},
      // Without a three-letter extension the marker lands inside the name.
      {"/d/anim.jpeg", ExportFormat::Jpeg, 0, "/d/anim.GA10jpeg"},
      {"/d/animation", ExportFormat::Bitmap, 3, "/d/animaGA13tion"},
      // Never inside the folder.
      {"/d/ab", ExportFormat::Jpeg, 0, "/d/GA10ab"},
      {"ab", ExportFormat::Bitmap, 5, "GA15ab"},
      // Characters, not bytes: a letter of several bytes is never split.
      {"/d/\u5199\u65e5\u672c.\u00e9", ExportFormat::Jpeg, 0, "/d/\u5199GA10\u65e5\u672c.\u00e9"},
      {"/d/photo.\u65e5\u672c\u8a9e", ExportFormat::Bitmap, 1, "/d/photoGA11.\u65e5\u672c\u8a9e"},
      {"/d/\u00e9t\u00e9", ExportFormat::Jpeg, 2, "/d/GA12\u00e9t\u00e9"},
  };
  // Each case is reported with its name and frame number so a failure shows which one broke.
  for (const Case& c : cases)
    EXPECT_EQ(ExportFileName(c.chosen, c.format, c.frame), c.expected) << c.chosen << " frame " << c.frame;
}

TEST(ExportOptions, SliderQualitiesAndPaletteChoices) {
  // Steps 0 to 3 follow 100 - 25 * step. Step 4 gives 1 instead of 0.
  EXPECT_EQ(JpegQualityForSlider(0), 100);
  EXPECT_EQ(JpegQualityForSlider(1), 75);
  EXPECT_EQ(JpegQualityForSlider(2), 50);
  EXPECT_EQ(JpegQualityForSlider(3), 25);
  EXPECT_EQ(JpegQualityForSlider(4), 1);

  struct Case {
    GifPaletteChoice choice;
    int colours;
    TPaletteMethod method;
    int bits;
  };
  // For Windows, the bits are log2 of the colour count: 256 gives 8 and 8 gives 3. The other
  // choices keep 8 bits whatever the count.
  const Case cases[] = {
      {GifPaletteChoice::Netscape, 256, pmNetscape216, 8},   {GifPaletteChoice::Grayscale, 8, pmGrayScale256, 8},
      {GifPaletteChoice::Monochrome, 8, pmMonochrome, 8},    {GifPaletteChoice::WinSys20, 8, pmWindows20, 8},
      {GifPaletteChoice::Windows, 256, pmOptimized, 8},      {GifPaletteChoice::Windows, 128, pmOptimized, 7},
      {GifPaletteChoice::Windows, 64, pmOptimized, 6},       {GifPaletteChoice::Windows, 32, pmOptimized, 5},
      {GifPaletteChoice::Windows, 16, pmOptimized, 4},       {GifPaletteChoice::Windows, 8, pmOptimized, 3},
      // No count chosen keeps the default bits.
      {GifPaletteChoice::Windows, 0, pmOptimized, 8},
  };
  for (const Case& c : cases) {
    const GifPalette palette = GifPaletteFor(c.choice, c.colours);
    EXPECT_EQ(palette.method, c.method) << int(c.choice) << " " << c.colours;
    EXPECT_EQ(palette.bits, c.bits) << int(c.choice) << " " << c.colours;
  }
}

TEST(HtmlImageTag, AttributesInOrderWithOptionalParts) {
  // The fields are source, width, height, link, hint and border. The two empty strings leave out
  // the link and the alt text.
  HtmlImageTagFields fields{"anim.gif", 100, 50, "", "", "0"};
  // Height comes before width. Alt and border follow only when they are non-empty.
  EXPECT_EQ(HtmlImageTag(fields), R"(<img src="anim.gif" height="50" width="100" border="0">)");
  fields.hint = "A walk";
  EXPECT_EQ(HtmlImageTag(fields), R"(<img src="anim.gif" height="50" width="100" alt="A walk" border="0">)");
  fields.border = "";
  fields.link = "page.html";
  // A non-empty link wraps the image in an anchor, and an empty border drops that attribute.
  EXPECT_EQ(HtmlImageTag(fields), R"(<a href="page.html"><img src="anim.gif" height="50" width="100" alt="A walk"></a>)");
  // The border goes in as typed, number or not; an untitled animation has no source.
  EXPECT_EQ(HtmlImageTag({"", 3, 2, "", "", "thick"}), R"(<img src="" height="2" width="3" border="thick">)");
}

TEST(HtmlImageTag, ValuesAreEscapedSoTheyCannotBreakThePage) {
  // Ampersands, double quotes and angle brackets become entities in every attribute, so the quote
  // in the border value cannot close the attribute.
  const HtmlImageTagFields fields{"a&b.gif", 1, 1, "x.html?a=1&b=\"2\"", "5 > 3 \"quoted\" <b>", "1\"onload=\"x"};
  EXPECT_EQ(HtmlImageTag(fields),
            "<a href=\"x.html?a=1&amp;b=&quot;2&quot;\"><img src=\"a&amp;b.gif\" height=\"1\" width=\"1\" "
            "alt=\"5 &gt; 3 &quot;quoted&quot; &lt;b&gt;\" border=\"1&quot;onload=&quot;x\"></a>");
  // An apostrophe is left as typed.
  EXPECT_EQ(EscapeHtmlAttribute("it's plain"), "it's plain");
}

TEST(HtmlImageTag, TheSourceNamesTheFileWhateverItsName) {
  // Each name must reach a browser as a relative URL of that very file.
  const std::pair<std::string, std::string> cases[] = {
      {"sale#1.gif", "sale%231.gif"},      {"why?.gif", "why%3F.gif"},
      {"100%25.gif", "100%2525.gif"},      {"my walk.gif", "my%20walk.gif"},
      {"c:walk.gif", "c%3Awalk.gif"},      {"a\\b.gif", "a%5Cb.gif"},
      {"tab\there.gif", "tab%09here.gif"}, {"Käse.gif", "Käse.gif"},
      {"a&b.gif", "a&amp;b.gif"},          {"say \"hi\".gif", "say%20&quot;hi&quot;.gif"},
  };
  for (const auto& [name, src] : cases)
    EXPECT_EQ(HtmlImageTag({name, 1, 1, "", "", ""}), "<img src=\"" + src + "\" height=\"1\" width=\"1\">") << name;
}

} // namespace
} // namespace avuz
