/*
 * Tests for the GIF painter: wait times, loop counts, frames with no area, threaded playback,
 * stopping, errors reaching the owner, the cache of rendered frames, and how frames are composed
 * under the disposal methods. Each test builds a small image with Animation and AddLoop. It then
 * either plays the image on the test's own thread through PlayUnthreaded, which records the frames
 * shown, the waits and the ends, or starts a threaded painter with Draw. A threaded test must keep
 * calling MainThreadQueue::RunPending on its own thread until PainterCount drops to zero, because
 * the painter's events only run there.
 */
#include <chrono>
#include <exception>
#include <gtest/gtest.h>
#include <thread>

#include "common/gif_exception.h"
#include "common/main_thread_queue.h"
#include "gif/animation_frames.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "raster/canvas.h"
#include "support/expect_gif_error.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::AddControl;
using test::AddFrame;

// Frames of one colour each; delays in hundredths, -1 for no control block.
std::unique_ptr<TGIFImage> Animation(const std::vector<int>& delays) {
  // Colour i is RGB(i * 40, 0, 0), and frame i fills its 2x2 area with index i, so frame 2 shows
  // RGB(80, 0, 0).
  auto image = std::make_unique<TGIFImage>();
  for (std::size_t i = 0; i < delays.size(); ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(i * 40), 0, 0));
  for (std::size_t i = 0; i < delays.size(); ++i) {
    auto& frame = AddFrame(*image, 0, 0, 2, 2, std::vector<std::uint8_t>(4, std::uint8_t(i)));
    // A negative delay leaves the frame with no control block, which the wait test relies on.
    if (delays[i] >= 0)
      AddControl(frame, delays[i], dcKeep);
  }
  return image;
}

// The loop extension goes in front of the frame's other extensions, with its count cut to 16 bits.
void AddLoop(TGIFSubImage& frame, int count) {
  auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
  loop->SetRepeatCount(std::uint16_t(count));
  frame.Extensions().Insert(0, std::move(loop));
}

// The frame indices painted in order, the waits passed to OnFrameShown, and the number of
// OnPlayEnd calls.
struct Playback {
  std::vector<int> shown;
  std::vector<int> waits;
  int ends = 0;
};

// Plays on this thread without waiting, as the frames road does, onto a
// canvas of the image's size times scale.
Playback PlayUnthreaded(TGIFImage& image, TPlayOptions options, int stopAfter = 1000, int scale = 1) {
  Playback playback;
  TCanvas canvas;
  canvas.Picture = Bitmap(image.Width() * scale, image.Height() * scale, PixelFormat::Bits32);
  // Once stopAfter frames have been recorded, the next paint stops the painter instead of
  // recording, so shown never grows past stopAfter.
  image.OnFramePaint = [&](TGIFPainter& painter) {
    if (int(playback.shown.size()) == stopAfter)
      painter.Stop();
    else
      playback.shown.push_back(painter.CurrentFrame());
  };
  image.OnPlayEnd = [&](TGIFPainter& painter) {
    EXPECT_EQ(painter.CurrentFrame(), -1);
    ++playback.ends;
  };
  // Execute plays on the calling thread and returns only when playback is over. The painter count
  // being zero afterwards shows the image no longer holds the painter.
  TGIFPainter* painter = image.CreatePainter(nullptr, canvas, options, BoundsOf(canvas.Picture));
  painter->OnFrameShown = [&](TGIFPainter&, int, int wait) { playback.waits.push_back(wait); };
  painter->Execute();
  EXPECT_EQ(image.PainterCount(), 0);
  return playback;
}

TEST(Painter, WaitsAsABrowserDoes) {
  auto image = Animation({-1, 0, 1, 2, 100, 7});
  const Playback playback = PlayUnthreaded(*image, poAnimate);
  // Traced: no block, 0 and 1 hundredths all wait 100 ms; 2 gives 20 ms, 100 gives 1000 ms and 7
  // gives 70 ms.
  EXPECT_EQ(playback.waits, (std::vector<int>{100, 100, 100, 20, 1000, 70}));
  // A PlaySpeed of 200 halves every wait: 100 becomes 50 and 70 becomes 35.
  image->PlaySpeed = 200;
  EXPECT_EQ(PlayUnthreaded(*image, poAnimate).waits, (std::vector<int>{50, 50, 50, 10, 500, 35}));
}

TEST(Painter, LoopCountsArePlayedOneMoreTimeThanStored) {
  auto image = Animation({2, 2, 2});
  EXPECT_EQ(PlayUnthreaded(*image, poAnimate | poLoop).shown, (std::vector<int>{0, 1, 2})) << "no block: once";
  AddLoop(image->Frames()[0], 2);
  // A stored count of 2 plays the three frames three times over, with a single end event.
  const Playback twice = PlayUnthreaded(*image, poAnimate | poLoop);
  EXPECT_EQ(twice.shown, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(twice.ends, 1);
  EXPECT_EQ(PlayUnthreaded(*image, poAnimate).shown, (std::vector<int>{0, 1, 2})) << "without poLoop";
  EXPECT_EQ(PlayUnthreaded(*image, poLoop).shown, (std::vector<int>{0})) << "without poAnimate";

  auto five = Animation({2, 2, 2, 2, 2});
  // The block sits on frame 2, so the repeat goes back to frame 2 and not to frame 0: 0..4, then
  // 2, 3, 4 once more.
  AddLoop(five->Frames()[2], 1);
  EXPECT_EQ(PlayUnthreaded(*five, poAnimate | poLoop).shown, (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4}));
}

TEST(Painter, ForeverUntilStoppedAndEmptyFramesArePassedOver) {
  auto image = Animation({2, 2});
  // A count of 0 loops until stopped; stopAfter of 7 stops it after 0,1,0,1,0,1,0.
  AddLoop(image->Frames()[0], 0);
  const Playback forever = PlayUnthreaded(*image, poAnimate | poLoop, 7);
  EXPECT_EQ(forever.shown, (std::vector<int>{0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(forever.ends, 0) << "a stopped painter fires no more events";

  auto gap = Animation({2, 2, 2});
  AddLoop(gap->Frames()[0], 1);
  // A frame of zero size is skipped, so a count of 1 gives two passes over frames 0 and 2 only.
  gap->Frames()[1].SetPlacement(0, 0, 0, 0);
  EXPECT_EQ(PlayUnthreaded(*gap, poAnimate | poLoop).shown, (std::vector<int>{0, 2, 0, 2}));
  for (int i = 0; i < 3; ++i)
    gap->Frames()[i].SetPlacement(0, 0, 0, 0);
  EXPECT_EQ(PlayUnthreaded(*gap, poAnimate | poLoop).shown, std::vector<int>{}) << "nothing to show ends playing";
}

TEST(Painter, ThreadedPlaybackRunsEventsOnTheUiThread) {
  MainThreadQueue& queue = MainThreadQueue::Instance();
  auto image = Animation({1, 2, 3});
  AddLoop(image->Frames()[0], 1);
  std::vector<int> shown;
  bool ended = false;
  // The test's own thread counts as the UI thread, because RunPending is called here.
  const auto ui = std::this_thread::get_id();
  std::chrono::steady_clock::time_point lastPaint, end;
  image->OnFramePaint = [&](TGIFPainter& painter) {
    EXPECT_EQ(std::this_thread::get_id(), ui);
    shown.push_back(painter.CurrentFrame());
    lastPaint = std::chrono::steady_clock::now();
  };
  image->OnPlayEnd = [&](TGIFPainter&) {
    ended = true;
    end = std::chrono::steady_clock::now();
  };
  TCanvas canvas;
  canvas.Picture = Bitmap(2, 2, PixelFormat::Bits32);
  image->SetPlayOptions(poThreaded | poAnimate | poLoop | poDirectCanvas);
  image->Draw(canvas, {0, 0, 2, 2});
  ASSERT_NE(image->DrawPainter(), nullptr);
  // A second Draw into the same rectangle must reuse the running painter.
  image->Draw(canvas, {0, 0, 2, 2});
  EXPECT_EQ(image->PainterCount(), 1) << "drawing again into the same place starts no second painter";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The queue is pumped until the painter is gone, with a 10-second cap so that a stuck painter
  // fails the test instead of hanging it.
  while (image->PainterCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    queue.RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(canvas.Picture.Pixel(0, 0), RGB(80, 0, 0)) << "the last frame stays on the canvas";
  // The last frame's delay of 3 hundredths is 30 ms, which passes between its paint and OnPlayEnd.
  EXPECT_GE(end - lastPaint, std::chrono::milliseconds(30)) << "the last frame is shown its 3 hundredths before the end";
}

TEST(Painter, StoppingWakesAForeverLoopAndFiresNoEnd) {
  // 60000 hundredths is a ten-minute wait for each frame.
  auto image = Animation({60000, 60000});
  AddLoop(image->Frames()[0], 0);
  bool ended = false;
  image->OnPlayEnd = [&](TGIFPainter&) { ended = true; };
  TCanvas canvas;
  canvas.Picture = Bitmap(2, 2, PixelFormat::Bits32);
  image->SetPlayOptions(poThreaded | poAnimate | poLoop | poDirectCanvas);
  image->Draw(canvas, {0, 0, 2, 2});
  // This gives the painter time to start and queue its first paint, which RunPending then delivers
  // before the stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  MainThreadQueue::Instance().RunPending();
  const auto before = std::chrono::steady_clock::now();
  image->StopPlaying();
  // StopPlaying has to return long before the ten-minute frame delay would have run out.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60)) << "the ten-minute wait was cut short";
  EXPECT_EQ(image->PainterCount(), 0);
  EXPECT_FALSE(ended);
}

// One frame, or two frames without poAnimate, are drawn directly and no painter is created.
TEST(Painter, OneFrameOrNoAnimationDrawsWithoutAPainter) {
  auto single = Animation({10});
  TCanvas canvas;
  canvas.Picture = Bitmap(2, 2, PixelFormat::Bits32);
  single->Draw(canvas, {0, 0, 2, 2});
  EXPECT_EQ(single->PainterCount(), 0);
  auto still = Animation({10, 10});
  still->SetPlayOptions(poThreaded | poTransparent);
  still->Draw(canvas, {0, 0, 2, 2});
  EXPECT_EQ(still->PainterCount(), 0);
}

TEST(Painter, AnErrorReachesTheOwnerOnTheUiThread) {
  // A progress listener that refuses: rendering fails inside the painter.
  TGIFImage image;
  image.SetPlayOptions(poThreaded | poAnimate | poDirectCanvas);
  AddFrame(image, 0, 0, 1, 1, {0});
  AddFrame(image, 0, 0, 1, 1, {0});
  // Throwing on the "Rendering..." progress message makes rendering fail inside the painter's
  // thread.
  image.OnProgress = [](TProgressStage, int, const std::string& message) {
    if (message == "Rendering...")
      throw GIFException("Rendering refused");
  };
  std::exception_ptr error;
  // The owner gets the exception as an exception_ptr; it is rethrown below to check its message.
  image.OnPainterError = [&](std::exception_ptr kept) { error = kept; };
  // Scaled: the frames are rendered before they are drawn.
  TCanvas canvas;
  canvas.Picture = Bitmap(2, 2, PixelFormat::Bits32);
  image.Draw(canvas, {0, 0, 2, 2});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (image.PainterCount() > 0 && std::chrono::steady_clock::now() < deadline)
    MainThreadQueue::Instance().RunPending();
  ASSERT_TRUE(error) << "no error reached the owner";
  EXPECT_GIF_ERROR(std::rethrow_exception(error), "Rendering refused");
}

TEST(Painter, ManyPaintersStartAndStopSafely) {
  auto source = Animation({1, 1, 1, 1});
  AddLoop(source->Frames()[0], 0);
  // Mixed disposal methods exercise background and previous restores while many painters run at
  // once.
  source->Frames()[1].ControlBlock()->SetDisposal(dcBackground);
  source->Frames()[2].ControlBlock()->SetDisposal(dcPrevious);
  std::vector<TCanvas> canvases(12);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::unique_ptr<TGIFImage>> copies;
    for (TCanvas& canvas : canvases) {
      canvas.Picture = Bitmap(2, 2, PixelFormat::Bits32);
      auto copy = std::make_unique<TGIFImage>();
      copy->Assign(source.get());
      // Odd rounds draw straight onto the canvas and even rounds do not, so both drawing paths are
      // raced.
      copy->SetPlayOptions(poThreaded | poAnimate | poLoop | poTransparent | (round % 2 ? poDirectCanvas : 0));
      copy->Draw(canvas, {0, 0, 2, 2});
      copies.push_back(std::move(copy));
    }
    for (int step = 0; step < 20; ++step) {
      MainThreadQueue::Instance().RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Half are stopped, the others destroyed while they play.
    for (std::size_t i = 0; i < copies.size(); i += 2)
      copies[i]->StopPlaying();
    copies.clear();
  }
  // This runs whatever is still queued after every image has been destroyed.
  MainThreadQueue::Instance().RunPending();
}

TEST(Painter, KeepsOnlyTheRenderingsOfTheLastFramesDrawn) {
  auto image = Animation(std::vector<int>(6, 5));
  auto rendered = [&] {
    std::vector<bool> rendered;
    for (const auto& frame : image->Frames())
      rendered.push_back(frame->HasRenderedBitmap());
    return rendered;
  };
  // Unscaled onto true colour the frames are drawn from their indices.
  PlayUnthreaded(*image, poAnimate);
  // Played unscaled, no frame keeps a rendered bitmap.
  EXPECT_EQ(rendered(), std::vector<bool>(6, false));

  const std::size_t kept = TGIFPainter::RenderedBytesKept;
  // Room for two 2 x 2 renderings with their masks.
  TGIFPainter::RenderedBytesKept = 2 * (4 + 4 / 8);
  PlayUnthreaded(*image, poAnimate, 1000, 2);
  // The global is restored before the checks, so a failing expectation cannot leave the smaller
  // budget in place for later tests.
  TGIFPainter::RenderedBytesKept = kept;
  EXPECT_EQ(rendered(), (std::vector<bool>{false, false, false, false, true, true}));
}

TEST(Painter, ComposedFramesFollowTheDisposalMethods) {
  // Screen 3×1: red background frame, then a blue pixel restored to the
  // background, then a green pixel restored to what was before.
  TGIFImage image;
  image.GlobalMap().Append(RGB(255, 0, 0));
  image.GlobalMap().Append(RGB(0, 0, 255));
  image.GlobalMap().Append(RGB(0, 255, 0));
  auto& first = AddFrame(image, 0, 0, 2, 1, {0, 0});
  AddControl(first, 5, dcKeep);
  AddControl(AddFrame(image, 1, 0, 1, 1, {1}), 5, dcBackground);
  AddControl(AddFrame(image, 0, 0, 1, 1, {2}), 5, dcPrevious);
  AddControl(AddFrame(image, 2, 0, 1, 1, {1}), 5, dcKeep);
  const auto frames = ComposeAnimationFrames(image, std::nullopt);
  ASSERT_EQ(frames.size(), 4u);
  // A pixel with alpha 0 reads as the none marker, so transparent pixels can be compared with
  // colours.
  auto at = [&](int frame, int x) {
    const Bitmap& picture = frames[std::size_t(frame)].Picture;
    return picture.ScanLine(0)[x * 4 + 3] == 0 ? TColor(0xFFFFFFFF) : picture.Pixel(x, 0);
  };
  constexpr TColor none = 0xFFFFFFFF, red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0);
  // Traced: frame 0 is red, red, none. Frame 1 adds blue at x=1. Frame 1 is restored to
  // background, so x=1 is cleared before green lands at x=0. Frame 2 restores what was before it,
  // which is red, none, none, and then blue lands at x=2.
  const TColor expected[4][3] = {{red, red, none}, {red, blue, none}, {green, none, none}, {red, none, blue}};
  for (int f = 0; f < 4; ++f)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(at(f, x), expected[f][x]) << "frame " << f << " pixel " << x;
  // 5 hundredths give 50 ms.
  EXPECT_EQ(frames[0].DelayMilliseconds, 50);
}

TEST(Painter, AFrameWithSeveralControlBlocksIsDisposedByItsLast) {
  // Screen 2×1: a red pixel with two control blocks, then a blue one beside
  // it. The last block's disposal decides what stays of the red pixel, also
  // when no first block of any frame restores anything.
  constexpr TColor none = 0xFFFFFFFF, red = RGB(255, 0, 0);
  const struct {
    int first, last;
    TColor left;
  } cases[] = {
      {dcKeep, dcBackground, none}, {dcNone, dcPrevious, none}, {dcBackground, dcKeep, red}, {dcPrevious, 5, red}};
  for (const auto& c : cases) {
    TGIFImage image;
    image.GlobalMap().Append(red);
    image.GlobalMap().Append(RGB(0, 0, 255));
    auto& first = AddFrame(image, 0, 0, 1, 1, {0});
    AddControl(first, 5, c.first);
    AddControl(first, 5, c.last);
    AddFrame(image, 1, 0, 1, 1, {1});
    const auto frames = ComposeAnimationFrames(image, std::nullopt);
    ASSERT_EQ(frames.size(), 2u);
    const Bitmap& second = frames[1].Picture;
    EXPECT_EQ(second.ScanLine(0)[3] == 0 ? none : second.Pixel(0, 0), c.left)
        << "blocks " << c.first << " then " << c.last;
    EXPECT_EQ(second.Pixel(1, 0), RGB(0, 0, 255));
  }
}

} // namespace
} // namespace avuz
