#pragma once

#include <string>

namespace avuz {

// What the user fills in for an image tag; empty fields are left out.
struct HtmlImageTagFields {
  std::string fileName;
  int width = 0;
  int height = 0;
  std::string link;
  std::string hint;
  // As typed, number or not.
  std::string border;
};

// <img src="anim.gif" height="50" width="100" alt="hint" border="0">, inside
// <a href="link">...</a> when there is a link. The file name becomes a
// relative URL (RelativeUrlForFileName); the values are escaped for
// HTML, so a quote or an angle bracket in them cannot break the page.
std::string HtmlImageTag(const HtmlImageTagFields& fields);

// The file name as a URL relative to the page beside it: the characters
// that would make a browser load another file are percent-encoded; other
// letters, non-ASCII ones too, stay as they are.
std::string RelativeUrlForFileName(const std::string& fileName);

// & < > and " as character references.
std::string EscapeHtmlAttribute(const std::string& text);

} // namespace avuz
