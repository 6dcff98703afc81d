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

std::string HtmlImageTag(const HtmlImageTagFields& fields) {
  std::string tag = "<img src=\"" + EscapeHtmlAttribute(fields.fileName) + "\" height=\"" +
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
