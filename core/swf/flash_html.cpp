/*
 * Builds the HTML snippet that embeds a movie of the given size, either as a list of lines or as
 * one text of CRLF-ended lines.
 */
#include "swf/flash_html.h"

#include "imaging/html_image_tag.h"

namespace avuz {

std::vector<std::string> FlashHtmlLines(int width, int height, const std::string& movieFileName, bool loop) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  // The name is made relative and escaped once, and the same value goes into both the OBJECT's
  // movie parameter and the EMBED's source.
  const std::string movie = EscapeHtmlAttribute(RelativeUrlForFileName(movieFileName));
  return {
      std::string("<!-- Created with Velmaro RED Avuzidar ") + kFlashHtmlProductPage + " -->",
      "",
      "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"",
      std::string("  codebase=\"") + kFlashHtmlPlayerPage + "#version=4,0,0,0\"",
      "  ID=Untitled WIDTH=" + w + " HEIGHT=" + h + ">",
      "<PARAM NAME=movie VALUE=\"" + movie + "\">",
      "<PARAM NAME=quality VALUE=high>",
      std::string("<PARAM NAME=loop VALUE=") + (loop ? "true" : "false") + ">",
      "<EMBED src=\"" + movie + "\" loop=false quality=high",
      "  WIDTH=" + w + " HEIGHT=" + h + " TYPE=\"application/x-shockwave-flash\"",
      std::string("  PLUGINSPAGE=\"") + kFlashHtmlPlayerPage + "\">",
      "</EMBED>",
      "</OBJECT>",
  };
}

std::string FlashHtmlText(int width, int height, const std::string& movieFileName, bool loop) {
  std::string text;
  for (const std::string& line : FlashHtmlLines(width, height, movieFileName, loop))
    text += line + "\r\n";
  return text;
}

} // namespace avuz
