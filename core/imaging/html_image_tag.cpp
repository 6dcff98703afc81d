#include "imaging/html_image_tag.h"

namespace avuz {

std::string EscapeHtmlAttribute(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': escaped += "&amp;"; break;
    case '<': escaped += "&lt;"; break;
    case '>': escaped += "&gt;"; break;
    case '"': escaped += "&quot;"; break;
    default: escaped += c; break;
    }
  }
  return escaped;
}

std::string RelativeUrlForFileName(const std::string& fileName) {
  // A browser reads "#" as a fragment, "?" as a query, "%" as an escape,
  // "\\" as a folder, a ":" in the first segment as a scheme, and drops
  // blanks and control characters: each would load another file.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url;
  url.reserve(fileName.size());
  for (const char c : fileName) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '%' || c == '#' || c == '?' || c == '\\' || c == ':') {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    } else {
      url += c;
    }
  }
  return url;
}

std::string HtmlImageTag(const HtmlImageTagFields& fields) {
  std::string tag = "<img src=\"" + EscapeHtmlAttribute(RelativeUrlForFileName(fields.fileName)) + "\" height=\"" +
                    std::to_string(fields.height) + "\" width=\"" + std::to_string(fields.width) + "\"";
  if (!fields.hint.empty())
    tag += " alt=\"" + EscapeHtmlAttribute(fields.hint) + "\"";
  if (!fields.border.empty())
    tag += " border=\"" + EscapeHtmlAttribute(fields.border) + "\"";
  tag += ">";
  if (!fields.link.empty())
    tag = "<a href=\"" + EscapeHtmlAttribute(fields.link) + "\">" + tag + "</a>";
  return tag;
}

} // namespace avuz
