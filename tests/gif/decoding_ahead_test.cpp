// Reading with the frames decoded on worker threads gives what the plain
// read gives: on sound files, and on every cut and every damaged byte of
// them.
#include <gtest/gtest.h>

#include <limits>

#include "common/gif_exception.h"
#include "common/stream.h"
#include "gif/gif_image.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;

struct ReadOutcome {
  std::string error;
  std::vector<std::string> reports;
  std::int64_t positionAfter = 0;
  std::vector<std::uint8_t> saved;

  bool operator==(const ReadOutcome&) const = default;
};

ReadOutcome Read(const std::vector<std::uint8_t>& bytes, bool decodeAhead) {
  const std::int64_t decodeAheadFrom = TGIFImage::DecodeAheadFrom;
  TGIFImage::DecodeAheadFrom = decodeAhead ? 0 : std::numeric_limits<std::int64_t>::max();
  ReadOutcome outcome;
  TGIFImage image;
  test::DiagnosticLog log;
  log.Attach(image);
  ByteViewStream stream(bytes);
  try {
    image.LoadFromStream(stream);
  } catch (const GIFException& error) {
    outcome.error = error.what();
  }
  TGIFImage::DecodeAheadFrom = decodeAheadFrom;
  outcome.reports = log.messages;
  outcome.positionAfter = stream.Position();
  // What was read, pixels included, as the file it saves to.
  if (!image.IsEmpty()) {
    try {
      outcome.saved = test::Save(image);
    } catch (const GIFException& error) {
      outcome.error += std::string(" / saving: ") + error.what();
    }
  }
  return outcome;
}

// Frames of every kind the reader decodes: local and global tables,
// interlaced rows, transparency, and a noisy frame whose codes pass 4096
// entries so the table clears.
std::vector<std::uint8_t> Animation() {
  TGIFImage image;
  image.Header().SetScreenWidth(40);
  image.Header().SetScreenHeight(30);
  for (int i = 0; i < 16; ++i)
    image.GlobalMap().Append(RGB(std::uint8_t(i * 16), 0, std::uint8_t(255 - i * 16)));
  std::vector<std::uint8_t> noise(40 * 30);
  std::uint32_t seed = 7;
  for (std::uint8_t& pixel : noise) {
    seed = seed * 1103515245u + 12345u;
    pixel = std::uint8_t(seed >> 28);
  }
  AddControl(AddFrame(image, 0, 0, 40, 30, noise), 5, 1);
  std::vector<std::uint8_t> stripes(13 * 9);
  for (std::size_t i = 0; i < stripes.size(); ++i)
    stripes[i] = std::uint8_t(i / 13 % 4);
  TGIFSubImage& interlaced = AddFrame(image, 3, 4, 13, 9, stripes, 4);
  interlaced.SetInterlaced(true);
  AddControl(interlaced, 7, 2, 3);
  AddControl(AddFrame(image, 20, 10, 5, 5, std::vector<std::uint8_t>(25, 9)), 0, 1, 9);
  return test::Save(image);
}

TEST(DecodingAhead, ReadsEveryCutAndDamageAsThePlainRead) {
  const std::vector<std::uint8_t> sound = Animation();
  ASSERT_EQ(Read(sound, true), Read(sound, false));
  EXPECT_TRUE(Read(sound, true).reports.empty());
  EXPECT_FALSE(Read(sound, true).saved.empty());

  for (std::size_t size = 0; size < sound.size(); ++size) {
    const std::vector<std::uint8_t> cut(sound.begin(), sound.begin() + std::ptrdiff_t(size));
    ASSERT_EQ(Read(cut, true), Read(cut, false)) << "cut to " << size << " bytes";
  }
  for (std::size_t at = 0; at < sound.size(); ++at) {
    for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<std::uint8_t> damaged = sound;
      damaged[at] ^= flip;
      ASSERT_EQ(Read(damaged, true), Read(damaged, false)) << "byte " << at << " ^ " << int(flip);
    }
  }
}

TEST(DecodingAhead, CodesPastTheLastPixelAreReadAsThePlainReadDoes) {
  // A 1 x 1 frame whose codes go on into a second sub-block: the plain read
  // stops after the first and meets the second as a block of its own.
  const std::vector<std::uint8_t> bytes = test::GifBytes()
                                              .Header(2, 2, 2)
                                              .Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0})
                                              .Raw({2, 2, 0x04, 0x00, 2, 0x00, 0x00, 0})
                                              .TinyImage(1)
                                              .Trailer()
                                              .Bytes();
  const ReadOutcome plain = Read(bytes, false);
  EXPECT_FALSE(plain.reports.empty());
  EXPECT_EQ(Read(bytes, true), plain);
}

} // namespace
} // namespace avuz
