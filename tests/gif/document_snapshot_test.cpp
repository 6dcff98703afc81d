/*
 * Tests DocumentSnapshot. Take records a document, and when given an earlier snapshot it reuses
 * that snapshot's records for frames that did not change. Restore rebuilds a document that saves
 * the same bytes and shares pixel buffers with the snapshot. SameAs tells whether two snapshots
 * record the same state, including the screen size, the global table and the canvas of a file
 * read.
 */
#include <gtest/gtest.h>

#include "gif/animation_edits.h"
#include "gif/document_snapshot.h"
#include "gif/gif_graphic_control.h"
#include "support/animation_recipe.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::MakeAnimation;
using test::Recipe;

TEST(DocumentSnapshot, RestoresTheDocumentByteForByteSharingItsPixels) {
  auto image = MakeAnimation(Recipe().Frames(3).Width(6).Height(5).Delays({5, 10, 15}).Transparent({1}));
  const auto bytes = test::Save(*image);
  // With no earlier snapshot every frame gets a new record.
  const auto snapshot = DocumentSnapshot::Take(*image, nullptr);

  TGIFImage restored;
  snapshot->Restore(restored);
  EXPECT_EQ(test::Save(restored), bytes);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(restored.Frames()[i].SharesIndices(image->Frames()[i])) << i;

  // Writing pixels gives the writer its own copy; the snapshot keeps the old ones.
  image->Frames()[0].RowAt(0)[0] = 1;
  // The write unshares only the live frame, so restoring again still gives the original bytes.
  EXPECT_FALSE(image->Frames()[0].SharesIndices(restored.Frames()[0]));
  TGIFImage again;
  snapshot->Restore(again);
  EXPECT_EQ(test::Save(again), bytes);
}

TEST(DocumentSnapshot, AChangedFrameGetsANewRecordTheOthersAreShared) {
  auto image = MakeAnimation(Recipe().Frames(3));
  const auto first = DocumentSnapshot::Take(*image, nullptr);
  // Nothing changed, so a snapshot taken against the first one matches it.
  EXPECT_TRUE(DocumentSnapshot::Take(*image, first.get())->SameAs(*first));

  // After the delay change the snapshots differ. The first still restores the old delay of 10, and
  // the second restores 77.
  SetFrameDelay(image->Frames()[1], 77);
  const auto second = DocumentSnapshot::Take(*image, first.get());
  EXPECT_FALSE(second->SameAs(*first));
  TGIFImage restored;
  first->Restore(restored);
  EXPECT_EQ(restored.Frames()[1].ControlBlock()->Delay(), 10);
  second->Restore(restored);
  EXPECT_EQ(restored.Frames()[1].ControlBlock()->Delay(), 77);

  // Moved frames are found by their pixels.
  SwapFrames(0, 1, *image);
  // Frames that moved are matched by their pixels, so the restored document saves the same bytes
  // as the swapped one.
  const auto third = DocumentSnapshot::Take(*image, second.get());
  third->Restore(restored);
  EXPECT_EQ(test::Save(restored), test::Save(*image));
}

TEST(DocumentSnapshot, KeepsTheScreenAndTheGlobalTable) {
  auto image = MakeAnimation(Recipe().Frames(2));
  const auto bytes = test::Save(*image);
  const auto snapshot = DocumentSnapshot::Take(*image, nullptr);
  image->GlobalMap().SetColorAt(0, RGB(1, 2, 3));
  image->SetWidth(9);
  // A change to the global table or the screen width makes the snapshot differ, and restoring
  // brings both back.
  EXPECT_FALSE(DocumentSnapshot::Take(*image, snapshot.get())->SameAs(*snapshot));
  snapshot->Restore(*image);
  EXPECT_EQ(test::Save(*image), bytes);
}

// A file read has a canvas of its own (its screen and first frame); a
// restored document shows and saves the snapshot's, not what it had before.
TEST(DocumentSnapshot, KeepsTheCanvasOfTheFileRead) {
  auto small = test::Load(test::Save(*MakeAnimation(Recipe().Frames(2).Width(6).Height(5))));
  const auto bytes = test::Save(*small);
  const auto snapshot = DocumentSnapshot::Take(*small, nullptr);
  auto large = test::Load(test::Save(*MakeAnimation(Recipe().Frames(2).Width(12).Height(10))));
  const auto before = DocumentSnapshot::Take(*large, nullptr);
  EXPECT_FALSE(before->SameAs(*snapshot));
  // Restoring replaces the 12 x 10 canvas with the snapshot's 6 x 5, and restoring the earlier
  // snapshot gives 12 back.
  snapshot->Restore(*large);
  EXPECT_EQ(large->Width(), 6);
  EXPECT_EQ(large->Height(), 5);
  EXPECT_EQ(test::Save(*large), bytes);
  before->Restore(*large);
  EXPECT_EQ(large->Width(), 12);
}

} // namespace
} // namespace avuz
