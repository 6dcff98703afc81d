/*
 * Writes and reads comment and plain text extension blocks as chains of data sub-blocks ended by a
 * zero byte. Each class registers a factory in its Class record and wraps its data in the shared
 * introducer handling.
 */
#include "gif/gif_text_blocks.h"

#include <algorithm>
#include <cstring>

#include "common/stream.h"

namespace avuz {

void WriteTextSubBlocks(Stream& stream, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Example: a 600-byte line is written as sub-blocks of 255, 255 and 90 bytes and comes back as
    // three lines. An empty line writes no sub-block.
    for (std::size_t offset = 0; offset < line.size(); offset += 255) {
      const std::size_t length = std::min<std::size_t>(255, line.size() - offset);
      stream.WriteByte(std::uint8_t(length));
      stream.Write(line.data() + offset, length);
    }
  }
  // The zero-length block ends the chain.
  stream.WriteByte(0);
}

void ReadTextSubBlocks(Stream& stream, std::vector<std::string>& lines) {
  lines.clear();
  std::uint8_t size;
  char buffer[255];
  // Reading stops at the terminator or when the stream runs out.
  while (stream.ReadByte(size) && size != 0) {
    stream.ReadChecked(buffer, size);
    // A line ends at its first zero byte.
    lines.emplace_back(buffer, strnlen(buffer, size));
  }
}

const TGIFExtensionClass TGIFCommentExtension::Class = {
    "TGIFCommentExtension",
    [](TGIFSubImage& frame) -> std::unique_ptr<TGIFExtension> {
      // The factory builds an empty block bound to the frame; LoadFromStream fills it.
      return std::make_unique<TGIFCommentExtension>(frame);
    },
    &TGIFExtension::ResolveClass};

void TGIFCommentExtension::SaveToStream(Stream& stream) {
  WriteIntroducer(stream);
  WriteTextSubBlocks(stream, lines_);
}

void TGIFCommentExtension::LoadFromStream(Stream& stream) {
  ReadIntroducer(stream);
  ReadTextSubBlocks(stream, lines_);
}

const TGIFExtensionClass TGIFTextExtension::Class = {
    "TGIFTextExtension",
    [](TGIFSubImage& frame) -> std::unique_ptr<TGIFExtension> {
      return std::make_unique<TGIFTextExtension>(frame);
    },
    &TGIFExtension::ResolveClass};

void TGIFTextExtension::SaveToStream(Stream& stream) {
  WriteIntroducer(stream);
  // The 13 fixed bytes, starting with the block size 12, go before the text.
  stream.Write(block_.data(), block_.size());
  WriteTextSubBlocks(stream, lines_);
}

void TGIFTextExtension::LoadFromStream(Stream& stream) {
  ReadIntroducer(stream);
  stream.ReadChecked(block_.data(), block_.size());
  ReadTextSubBlocks(stream, lines_);
}

} // namespace avuz
