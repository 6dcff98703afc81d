/*
 * Checks this reader and writer against giflib on random animations through the support helpers.
 * Giflib must decode what is saved, loading what giflib encodes must match with no reports, and a
 * save, load and second save must give identical bytes. Each test seeds its own generator, so
 * every run repeats the same 150 animations.
 */
#include <gtest/gtest.h>

#include "support/byte_compare.h"
#include "support/gif_fixtures.h"
#include "support/giflib_reference.h"

namespace avuz {
namespace {

constexpr int kAnimations = 150;

TEST(GiflibCrossCheck, GiflibReadsWhatWeWrite) {
  std::mt19937 random(20261211);
  for (int i = 0; i < kAnimations; ++i) {
    auto document = test::BuildDocument(test::RandomAnimation(random));
    const auto bytes = test::Save(*document);
    // Describe after saving: writing clears the interlace flag of frames with a local table.
    EXPECT_EQ(test::DecodeWithGiflib(bytes), test::Describe(*document)) << "animation " << i;
  }
}

TEST(GiflibCrossCheck, WeReadWhatGiflibWrites) {
  std::mt19937 random(42);
  for (int i = 0; i < kAnimations; ++i) {
    const test::ReferenceGif expected = test::RandomAnimation(random);
    const auto bytes = test::EncodeWithGiflib(expected);
    test::DiagnosticLog log;
    auto document = test::Load(bytes, &log);
    EXPECT_EQ(test::Describe(*document), expected) << "animation " << i;
    // The streamed message is only evaluated when the expectation fails, so front() is reached
    // only when messages is not empty.
    EXPECT_TRUE(log.messages.empty()) << "animation " << i << ": " << log.messages.front();
  }
}

TEST(GiflibCrossCheck, WriteReadWriteGivesTheSameBytes) {
  std::mt19937 random(7);
  for (int i = 0; i < kAnimations; ++i) {
    auto document = test::BuildDocument(test::RandomAnimation(random));
    const auto first = test::Save(*document);
    const auto second = test::Save(*test::Load(first));
    EXPECT_TRUE(test::BytesEqual(first, second)) << "animation " << i;
  }
}

} // namespace
} // namespace avuz
