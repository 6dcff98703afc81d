#pragma once

namespace avuz {

// File names are UTF-8: a byte that continues a character is no place to
// cut a name.
constexpr bool IsUtf8ContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

} // namespace avuz
