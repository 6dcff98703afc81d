/*
 * Tests the GIF document model. The file version is derived from what the frames carry. The screen
 * size grows to fit its frames, and frame placement and resizing are covered. The control block
 * stays tied to the frame's transparency state, and colour indices are checked against their
 * tables, which logs the problem or appends the colour. Assign makes a deep copy that shares pixel
 * buffers and saves the same bytes, and the tests also check Clear and the frame list.
 */
#include <gtest/gtest.h>

#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"
#include "support/byte_compare.h"
#include "support/expect_gif_error.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;

// With no frames the version is none. Plain frames need 87a and a comment extension forces 89a. A
// sorted global table does not force 89a.
TEST(Document, FileVersionFollowsTheFrames) {
  TGIFImage image;
  EXPECT_EQ(image.FileVersion(), fvNone);
  image.GlobalMap().Append(RGB(0, 0, 0));
  image.GlobalMap().Append(RGB(255, 255, 255));
  AddFrame(image, 0, 0, 2, 1, {0, 1});
  auto& second = AddFrame(image, 0, 0, 2, 1, {0, 0});
  EXPECT_EQ(image.FileVersion(), fv87a);
  second.Extensions().Add(std::make_unique<TGIFCommentExtension>(second));
  EXPECT_EQ(image.FileVersion(), fv89a);
  second.Extensions().Clear();
  // The counts are index 0 three times and index 1 once, so the sort succeeds.
  ASSERT_TRUE(image.GlobalMap().SortByUsage());
  EXPECT_EQ(image.FileVersion(), fv87a) << "a sorted global table does not need 89a";
  // A frame without a picture is written without its control block.
  auto& empty = AddFrame(image, 0, 0, 0, 0, {});
  // The control block on a frame without a picture is not written, so the version stays 87a. A
  // comment on that frame is written, so it forces 89a.
  AddControl(empty, 10, 0, -1);
  EXPECT_EQ(image.FileVersion(), fv87a);
  empty.Extensions().Add(std::make_unique<TGIFCommentExtension>(empty));
  EXPECT_EQ(image.FileVersion(), fv89a);
}

TEST(Document, ScreenSizeAndPlacement) {
  TGIFImage image;
  test::DiagnosticLog log;
  log.Attach(image);
  // A zero-size screen grows to the frame's far edges: 3+10 gives 13 and 4+5 gives 9.
  auto& frame = AddFrame(image, 3, 4, 10, 5, {});
  EXPECT_EQ(image.Width(), 13);
  EXPECT_EQ(image.Height(), 9);
  EXPECT_TRUE(log.messages.empty()) << "a zero-size screen grows silently";

  // Setting a screen smaller than its frames throws and leaves the size unchanged.
  EXPECT_GIF_ERROR(image.SetWidth(12), "Image width too small for contained frames");
  EXPECT_GIF_ERROR(image.SetHeight(8), "Image height too small for contained frames");
  EXPECT_EQ(image.Width(), 13);
  image.SetWidth(20);
  EXPECT_EQ(image.Width(), 20);

  // Placing the frame out to 15+10 grows the screen to 25. Both the size problem and the overflow
  // are logged instead of thrown.
  frame.SetPlacement(15, 0, 10, 5);
  EXPECT_EQ(image.Width(), 25);
  EXPECT_EQ(log.messages, (std::vector<std::string>{"Image width too small for contained frames",
                                                    "Image exceeds Logical Screen size"}));

  // Moving keeps the pixel buffer. Changing the width re-allocates 4 x 5 = 20 zeroed indices.
  frame.RowAt(0)[0] = 7;
  frame.SetPlacement(0, 0, 10, 5);
  EXPECT_EQ(frame.PixelAt(0, 0), 7) << "moving keeps the pixels";
  frame.SetWidth(4);
  EXPECT_EQ(frame.IndicesSize(), 20u);
  EXPECT_EQ(frame.PixelAt(0, 0), 0) << "resizing re-allocates zeroed";

  TGIFImage copy;
  // The copy shares pixel buffers with the source, and reading a pixel must not unshare them.
  copy.Assign(&image);
  EXPECT_EQ(copy.Frames()[0].PixelAt(3, 4), 0);
  EXPECT_TRUE(copy.Frames()[0].SharesIndices(frame)) << "reading a pixel takes no copy";
}

TEST(Document, PixelAccessErrors) {
  TGIFImage image;
  auto& frame = AddFrame(image, 0, 0, 2, 2, {});
  // x = 2 is past a width of 2, and row -1 is before the first row.
  EXPECT_GIF_ERROR(frame.PixelAt(2, 0), "Invalid pixel coordinates");
  EXPECT_GIF_ERROR(frame.RowAt(-1), "Invalid pixel coordinates");
  // Zero width makes the frame empty, and row access then throws a different error than for bad
  // coordinates.
  frame.SetPlacement(0, 0, 0, 2);
  EXPECT_TRUE(frame.IsEmpty());
  EXPECT_GIF_ERROR(frame.RowAt(0), "Image is empty");
  // Palette bits above 8 are rejected.
  EXPECT_GIF_ERROR(image.SetPaletteBits(9), "Invalid Bits Per Pixel value");
  EXPECT_GIF_ERROR(image.AddFrame(nullptr), "Object type not supported for operation");
  image.SetPaletteBits(3);
  EXPECT_EQ(image.PaletteBits(), 3);
}

TEST(Document, ControlBlockAndTransparencyStayInStep) {
  TGIFImage image;
  test::DiagnosticLog log;
  log.Attach(image);
  auto& frame = AddFrame(image, 0, 0, 2, 1, {0, 1}, 2);
  // The added block becomes the frame's control block, and its transparent index makes both the
  // frame and the image report transparency.
  auto& control = AddControl(frame, 10, dcBackground, 1);
  EXPECT_EQ(frame.ControlBlock(), &control);
  EXPECT_TRUE(frame.HasTransparency());
  EXPECT_TRUE(image.HasTransparency());

  // A second control extension made for the same frame does not replace the first, and destroying
  // it leaves the first in place.
  auto second = std::make_unique<TGIFGraphicControlExtension>(frame);
  EXPECT_EQ(frame.ControlBlock(), &control) << "only the first block becomes the control block";
  second.reset();
  EXPECT_EQ(frame.ControlBlock(), &control);

  // Index 5 is past the two-entry local table, so it is logged and replaced by 0.
  control.SetTransparentIndex(5);
  EXPECT_EQ(control.TransparentIndex(), 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid color index"});
  // A colour not in the table is appended as the third entry, index 2, and becomes the transparent
  // one.
  control.SetTransparentColor(RGB(1, 2, 3));
  EXPECT_EQ(control.TransparentIndex(), 2) << "an unknown colour is appended";
  EXPECT_EQ(control.TransparentColor(), RGB(1, 2, 3));
  // The disposal takes 3 bits, so 13 becomes 5. Masking those bits out of the packed byte must
  // leave only the transparency flag set.
  control.SetDisposal(13);
  EXPECT_EQ(control.Disposal(), 5);
  EXPECT_EQ(control.Block()[1] & 0xE3, 0x01) << "other bits untouched";

  // Deleting the control block clears the pointer and the transparency of both the frame and the
  // image.
  frame.Extensions().Delete(0);
  EXPECT_EQ(frame.ControlBlock(), nullptr);
  EXPECT_FALSE(frame.HasTransparency());
  EXPECT_FALSE(image.HasTransparency());
}

TEST(Document, BackgroundIndexIsCheckedAgainstTheGlobalTable) {
  TGIFImage image;
  test::DiagnosticLog log;
  log.Attach(image);
  // With no global entries any background index is accepted.
  image.Header().SetBackgroundIndex(9);
  EXPECT_EQ(image.Header().BackgroundIndex(), 9) << "an empty table checks nothing";
  image.GlobalMap().Append(RGB(1, 1, 1));
  // Index 3 is past the single entry, so it is logged and set to 0. An unknown colour is then
  // appended as index 1.
  image.Header().SetBackgroundIndex(3);
  EXPECT_EQ(image.Header().BackgroundIndex(), 0);
  image.Header().SetBackgroundColor(RGB(5, 5, 5));
  EXPECT_EQ(image.Header().BackgroundIndex(), 1);
  EXPECT_EQ(image.BackgroundColor(), RGB(5, 5, 5));
  EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid color index"});
}

TEST(Document, EffectiveMapPrefersALocalTable) {
  TGIFImage image;
  auto& frame = AddFrame(image, 0, 0, 1, 1, {0});
  // With no tables at all, the local table answers. A non-empty global table wins over an empty
  // local one, and a local table with entries wins again.
  EXPECT_EQ(&frame.EffectiveMap(), &frame.LocalMap());
  image.GlobalMap().Append(RGB(1, 1, 1));
  EXPECT_EQ(&frame.EffectiveMap(), &image.GlobalMap());
  frame.LocalMap().Append(RGB(2, 2, 2));
  EXPECT_EQ(&frame.EffectiveMap(), &frame.LocalMap());
}

// Builds a document that uses a wide range of features so a copy can be compared byte for byte. It
// has a global table, a background index and aspect byte, a looping block, a transparent control
// block, and an interlaced frame with a local table carrying comment, unknown application and
// plain text extensions.
std::unique_ptr<TGIFImage> RichDocument() {
  auto image = std::make_unique<TGIFImage>();
  for (int i = 0; i < 4; ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(i * 60), 0, 0));
  image->Header().SetBackgroundIndex(2);
  image->Header().SetAspectRatio(49);
  auto& first = AddFrame(*image, 0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1});
  auto loop = std::make_unique<TGIFAppExtNSLoop>(first);
  loop->SetRepeatCount(3);
  first.Extensions().Add(std::move(loop));
  AddControl(first, 25, dcBackground, 3);
  auto& second = AddFrame(*image, 1, 1, 2, 2, {5, 4, 3, 2}, 6);
  second.SetInterlaced(true);
  auto comment = std::make_unique<TGIFCommentExtension>(second);
  // The 300-character line is longer than one 255-byte sub-block, so it must be split when
  // written.
  comment->Lines() = {"hello", std::string(300, 'x')};
  second.Extensions().Add(std::move(comment));
  auto unknown = std::make_unique<TGIFUnknownAppExtension>(second);
  unknown->AppIdent() = {'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P'};
  // One short block and one full 255-byte block.
  unknown->Blocks() = {{{1, 2, 3}}, {std::vector<std::uint8_t>(255, 9)}};
  second.Extensions().Add(std::move(unknown));
  auto text = std::make_unique<TGIFTextExtension>(second);
  text->Block()[1] = 7;
  text->Lines() = {"plain"};
  second.Extensions().Add(std::move(text));
  return image;
}

TEST(Document, AssignMakesADeepCopyThatSavesTheSameBytes) {
  auto source = RichDocument();
  const auto expected = test::Save(*source);
  TGIFImage copy;
  std::vector<int> progress;
  // Copying two frames reports progress as 0, 50, 100 and 100, with the copying message each time.
  source->OnProgress = [&](TProgressStage, int percent, const std::string& message) {
    EXPECT_EQ(message, "Copying...");
    progress.push_back(percent);
  };
  source->PaletteMethod = pmOptimized;
  source->DitherStyle = dsStucki;
  // The source's palette bits are set to 5, but the copy keeps its own 8.
  source->SetPaletteBits(5);
  copy.Assign(source.get());
  EXPECT_EQ(progress, (std::vector<int>{0, 50, 100, 100}));
  EXPECT_EQ(copy.PaletteMethod, pmOptimized);
  EXPECT_EQ(copy.DitherStyle, dsStucki);
  EXPECT_EQ(copy.PaletteBits(), 8) << "palette bits are not copied";
  EXPECT_FALSE(copy.OnProgress) << "the listeners are dropped after the copy";
  // The source is destroyed before the copy is saved, so the bytes prove the copy depends on
  // nothing it owned.
  source.reset();
  EXPECT_TRUE(test::BytesEqual(expected, test::Save(copy)));
  ASSERT_NE(copy.Frames()[0].ControlBlock(), nullptr);
  EXPECT_TRUE(copy.Frames()[0].HasTransparency());

  // Assigning null empties the copy and resets its width.
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(copy.Width(), 0);
}

TEST(Document, ACopyKeepsTheBlocksOfAFrameWithoutAPicture) {
  // Blocks after the last picture (a comment, a looping block written
  // last) sit on a frame without one.
  const auto bytes = test::GifBytes()
                         .Header(1, 1)
                         .TinyImage(1)
                         .Raw({0x21, 0xFE, 5})
                         .Text("hello")
                         .Raw({0, 0x21, 0xFF, 11})
                         .Text("NETSCAPE2.0")
                         .Raw({3, 1, 4, 0, 0})
                         .Trailer()
                         .Bytes();
  // The comment and looping block after the last picture sit on a second frame that has no
  // picture.
  auto source = test::Load(bytes);
  ASSERT_EQ(source->Frames().Count(), 2);
  ASSERT_TRUE(source->Frames()[1].IsEmpty());
  const auto expected = test::Save(*source);
  TGIFImage copy;
  copy.Assign(source.get());
  EXPECT_TRUE(test::BytesEqual(expected, test::Save(copy)));
}

TEST(Document, ClearKeepsBackgroundAndAspectBytes) {
  auto image = RichDocument();
  // Clear drops the frames, the table and the size but keeps the background and aspect bytes. With
  // no frames the version is none, so saving throws.
  image->Clear();
  EXPECT_EQ(image->Frames().Count(), 0);
  EXPECT_EQ(image->GlobalMap().Count(), 0);
  EXPECT_EQ(image->Width(), 0);
  EXPECT_EQ(image->Header().BackgroundIndex(), 2);
  EXPECT_EQ(image->Header().AspectRatio(), 49);
  EXPECT_GIF_ERROR(test::Save(*image), "Unsupported GIF version");
}

TEST(Document, FrameListOwnsAndMovesFrames) {
  TGIFImage image;
  auto& a = AddFrame(image, 0, 0, 1, 1, {});
  auto& b = AddFrame(image, 0, 0, 1, 1, {});
  // Move(1, 0) puts b first. Remove hands ownership of a back to the caller, and an index past the
  // end throws.
  image.Frames().Move(1, 0);
  EXPECT_EQ(&image.Frames()[0], &b);
  std::unique_ptr<TGIFSubImage> removed = image.Frames().Remove(a);
  EXPECT_EQ(removed.get(), &a);
  EXPECT_EQ(image.Frames().Count(), 1);
  EXPECT_THROW(image.Frames()[1], std::out_of_range);
}

} // namespace
} // namespace avuz
