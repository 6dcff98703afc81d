#pragma once

#include <stdexcept>
#include <string>

namespace avuz {

// The error of the document model, the codecs and the colour engine. Its
// messages are part of the product: callers and tests compare them verbatim.
class GIFException : public std::runtime_error {
public:
  explicit GIFException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace avuz
