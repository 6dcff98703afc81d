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
// <a href="link">...</a> when there is a link. The values are escaped for
// HTML, so a quote or an angle bracket in them cannot break the page.
std::string HtmlImageTag(const HtmlImageTagFields& fields);

// & < > and " as character references.
std::string EscapeHtmlAttribute(const std::string& text);

} // namespace avuz
