/*
 * Tests playing the document in the preview. cmdPlay hands the playback picture a copy of the
 * document, and that copy only starts animating once Paint is called. The test then pumps the
 * event loop until the captions collected from previewChanged show the frames advancing. The cases
 * cover pause, finite repeat counts, restarting on a fresh copy, edits made while playing, each
 * trigger that stops playback, the floating preview window, and the pixels that are drawn.
 */
#include <QStringList>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "command_table.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"

namespace avuz {
namespace {

using test::PumpUntil;
using test::Recipe;

class PlaybackTest : public test::EditorTest {
protected:
  void SetUp() override {
    QObject::connect(&editor, &TAnimationEditor::previewChanged, [this] {
      // A caption is kept only if it differs from the last one kept, so counting "Playing Frame 1
      // of 3" entries counts passes through the animation.
      if (captions.isEmpty() || captions.back() != editor.PreviewCaption())
        captions.append(editor.PreviewCaption());
    });
  }

  // What the preview image does when the toolkit paints it.
  void PaintPlayback() { editor.PlaybackPicture().Paint(); }
  // Counts the kept captions that start with the given prefix.
  int CaptionsStartingWith(const QString& prefix) const {
    return int(std::count_if(captions.begin(), captions.end(), [&](const QString& c) { return c.startsWith(prefix); }));
  }

  QStringList captions;
};

TEST_F(PlaybackTest, PlayShowsACopyPlayingAndPauseStopsIt) {
  // Repeat 0 is expected to loop without end, hence poLoop among the copy's options.
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(0));
  editor.DispatchCommand(cmdPlay);
  EXPECT_TRUE(editor.Playing());
  EXPECT_TRUE(editor.PlaybackVisible());
  TGIFImage* copy = editor.PlaybackPicture().Graphic();
  ASSERT_NE(copy, nullptr);
  // The picture plays a separate copy, so the document being edited is not what is animated.
  EXPECT_NE(copy, &editor.Document());
  EXPECT_EQ(copy->PlayOptions(), poThreaded | poTransparent | poAnimate | poLoop | poDither | poDitherOnPaletteDisplay);
  EXPECT_FALSE(editor.CommandEnabled(cmdPlay));
  EXPECT_TRUE(editor.CommandEnabled(cmdPause));

  // Without this paint the copy's painter never starts and no frame captions arrive.
  PaintPlayback();
  // Five distinct captions over three frames means at least one wrap back to frame 1.
  ASSERT_TRUE(PumpUntil([&] { return CaptionsStartingWith("Playing Frame") >= 5; }));
  EXPECT_TRUE(captions.contains("Playing Frame 1 of 3"));
  EXPECT_TRUE(captions.contains("Playing Frame 3 of 3"));
  // Painting touches only the copy; the document itself never gains a painter.
  EXPECT_EQ(editor.Document().PainterCount(), 0);

  editor.DispatchCommand(cmdPause);
  EXPECT_FALSE(editor.Playing());
  EXPECT_FALSE(editor.PlaybackVisible());
  // Pausing releases the copy and returns the caption to the still preview.
  EXPECT_EQ(editor.PlaybackPicture().Graphic(), nullptr);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 1");
  EXPECT_TRUE(editor.CommandEnabled(cmdPlay));
  // The stored delays are never changed by playing.
  for (const auto& frame : editor.Document().Frames())
    EXPECT_EQ(frame->ControlBlock()->Delay(), 2);
}

TEST_F(PlaybackTest, AFiniteCountPlaysItsPassesAndReturnsToTheStill) {
  // A stored 2 plays three times, as a browser does.
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(2));
  editor.DispatchCommand(cmdPlay);
  PaintPlayback();
  // Playback ends by itself once the passes are done.
  ASSERT_TRUE(PumpUntil([&] { return !editor.Playing(); }));
  EXPECT_FALSE(editor.PlaybackVisible());
  // Consecutive duplicates are dropped, so three "Frame 1" entries are three separate passes.
  EXPECT_EQ(CaptionsStartingWith("Playing Frame 1 of 3"), 3);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 1");
  EXPECT_TRUE(editor.CommandEnabled(cmdPlay));
}

TEST_F(PlaybackTest, PlayAgainStartsFromTheFirstFrameOnAFreshCopy) {
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(0));
  editor.DispatchCommand(cmdPlay);
  PaintPlayback();
  ASSERT_TRUE(PumpUntil([&] { return captions.contains("Playing Frame 3 of 3"); }));
  editor.DispatchCommand(cmdPause);
  // Clearing the list lets the first caption of the new run be checked on its own.
  captions.clear();
  editor.DispatchCommand(cmdPlay);
  PaintPlayback();
  ASSERT_TRUE(PumpUntil([&] { return CaptionsStartingWith("Playing") > 0; }));
  // The new run starts at frame 1, not where the paused one stopped.
  EXPECT_EQ(captions.filter("Playing").front(), "Playing Frame 1 of 3");
  editor.DispatchCommand(cmdPause);
}

TEST_F(PlaybackTest, AnEditWhilePlayingRestartsOnANewCopyWithTheChange) {
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(0));
  editor.DispatchCommand(cmdPlay);
  PaintPlayback();
  ASSERT_TRUE(PumpUntil([&] { return CaptionsStartingWith("Playing") > 1; }));
  // The running copy has exactly one painter, started by the paint above.
  ASSERT_EQ(editor.PlaybackPicture().Graphic()->PainterCount(), 1);
  // 0.05 seconds is stored as 5 hundredths.
  editor.spinDelayChange(0.05);
  EXPECT_TRUE(editor.Playing());
  TGIFImage* copy = editor.PlaybackPicture().Graphic();
  ASSERT_NE(copy, nullptr);
  // A copy nobody painted yet: the old painter is gone with the old copy.
  EXPECT_EQ(copy->PainterCount(), 0);
  EXPECT_EQ(copy->Frames()[0].ControlBlock()->Delay(), 5);
  EXPECT_TRUE(editor.Modified());
  captions.clear();
  PaintPlayback();
  ASSERT_TRUE(PumpUntil([&] { return CaptionsStartingWith("Playing") > 0; }));
  EXPECT_EQ(captions.filter("Playing").front(), "Playing Frame 1 of 3");
  editor.DispatchCommand(cmdPause);
}

// name becomes the suffix of the generated test name, and action is the step expected to stop
// playback.
struct StopCase {
  const char* name;
  std::function<void(test::EditorTest&, TAnimationEditor&)> action;
};

class PlaybackStopsTest : public PlaybackTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PlaybackStopsTest, StopsPlayback) {
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(0));
  editor.DispatchCommand(cmdPlay);
  PaintPlayback();
  ASSERT_TRUE(PumpUntil([&] { return CaptionsStartingWith("Playing") > 0; }));
  // The test passes itself as the fixture, so an action can reach both the fixture and the editor.
  GetParam().action(*this, editor);
  EXPECT_FALSE(editor.Playing());
  EXPECT_FALSE(editor.PlaybackVisible());
  EXPECT_EQ(editor.PlaybackPicture().Graphic(), nullptr);
}

// Pause, selecting a row, Save, closing and New must each end playback and release the copy.
INSTANTIATE_TEST_SUITE_P(
    Triggers, PlaybackStopsTest,
    ::testing::Values(StopCase{"Pause", [](auto&, TAnimationEditor& e) { e.DispatchCommand(cmdPause); }},
                      StopCase{"SelectingARow", [](auto&, TAnimationEditor& e) { e.lvFilesSelectItem(2, true); }},
                      StopCase{"Save", [](auto&, TAnimationEditor& e) { e.DispatchCommand(cmdSave); }},
                      StopCase{"Closing", [](auto&, TAnimationEditor& e) { e.Closing(); }},
                      StopCase{"New", [](auto&, TAnimationEditor& e) { e.DispatchCommand(cmdNew); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, GotoFirstFrameStopsAndSelectsTheFirstRow) {
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(0));
  Select({2});
  editor.DispatchCommand(cmdPlay);
  EXPECT_TRUE(editor.CommandEnabled(cmdFirstFrame));
  // First Frame stays enabled while playing; using it stops playback and adds row 0 to the
  // selection, so row 2 stays selected.
  editor.DispatchCommand(cmdFirstFrame);
  EXPECT_FALSE(editor.Playing());
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(editor.StillImage().size(), QSize(4, 3));
}

TEST_F(PlaybackTest, TheFloatingWindowTogglesAndReloads) {
  OpenAnimation(Recipe().Frames(2));
  // The floating window goes through Absent, Shown, Hidden, Shown and Absent; only closing it
  // drops its picture.
  EXPECT_EQ(editor.PreviewWindowState(), TPreviewWindowState::Absent);
  editor.DispatchCommand(cmdTogglePreview);
  EXPECT_EQ(editor.PreviewWindowState(), TPreviewWindowState::Shown);
  TGIFImage* shown = editor.PreviewWindowPicture().Graphic();
  ASSERT_NE(shown, nullptr);
  // It keeps the play options of a new document.
  EXPECT_TRUE(shown->PlayOptions() & poDirectCanvas);

  // After a delay edit and Select All, the window holds a new picture with the stored 33.
  editor.spinDelayChange(0.33);
  editor.DispatchCommand(cmdSelectAll);
  TGIFImage* refreshed = editor.PreviewWindowPicture().Graphic();
  ASSERT_NE(refreshed, nullptr);
  EXPECT_EQ(refreshed->Frames()[0].ControlBlock()->Delay(), 33);

  editor.DispatchCommand(cmdTogglePreview);
  EXPECT_EQ(editor.PreviewWindowState(), TPreviewWindowState::Hidden);
  // Hiding keeps the window's picture.
  EXPECT_NE(editor.PreviewWindowPicture().Graphic(), nullptr);
  editor.DispatchCommand(cmdTogglePreview);
  EXPECT_EQ(editor.PreviewWindowState(), TPreviewWindowState::Shown);

  editor.PreviewWindowClosed();
  EXPECT_EQ(editor.PreviewWindowState(), TPreviewWindowState::Absent);
  EXPECT_EQ(editor.PreviewWindowPicture().Graphic(), nullptr);
}

TEST_F(PlaybackTest, TheFloatingWindowReportsFramesAndItsEndStopsTheMainPreview) {
  // Without a repeat count the animation plays once, so the floating window's run reaches its end.
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(std::nullopt));
  editor.DispatchCommand(cmdTogglePreview);
  // The main preview plays but is not painted: only the floating window's
  // painter runs.
  editor.DispatchCommand(cmdPlay);
  ASSERT_TRUE(editor.Playing());
  editor.PreviewWindowPicture().Paint();
  // The end of the floating window's run is what stops the main preview here.
  ASSERT_TRUE(PumpUntil([&] { return !editor.Playing(); }));
  EXPECT_TRUE(captions.contains("Playing Frame 1 of 3"));
  EXPECT_TRUE(captions.contains("Playing Frame 3 of 3"));
  EXPECT_EQ(editor.PlaybackPicture().Graphic(), nullptr);
  EXPECT_EQ(editor.PreviewCaption(), "Preview - Frame 1");
  editor.Closing();
  // Closing the editor also removes the floating window.
  EXPECT_EQ(editor.PreviewWindowState(), TPreviewWindowState::Absent);
}

TEST_F(PlaybackTest, TheFloatingWindowEndingWhileTheMainPreviewDrawsIsSafe) {
  // Drawing the main preview for the first time runs the painters' pending
  // calls; here the floating window's end is among them, and the stop it
  // asks for must not free the copy being drawn.
  OpenAnimation(Recipe().Frames(3).Delays({2, 2, 2}).Repeat(std::nullopt));
  editor.DispatchCommand(cmdTogglePreview);
  editor.DispatchCommand(cmdPlay);
  editor.PreviewWindowPicture().Paint();
  ASSERT_TRUE(PumpUntil([&] { return captions.contains("Playing Frame 3 of 3"); }));
  // The last frame's wait passes; its end call now waits for this thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // This first paint of the main picture runs the pending calls, the floating window's end among
  // them.
  editor.PlaybackPicture().Paint();
  // Playback must stop and release the copy while this paint is still using it.
  EXPECT_TRUE(PumpUntil([&] { return !editor.Playing() && !editor.PlaybackPicture().Graphic(); }));
  editor.Closing();
}

TEST_F(PlaybackTest, ThePlaybackPictureDrawsTheAnimation) {
  OpenAnimation(Recipe().Frames(2).Width(3).Height(2).Delays({2, 2}).Repeat(0));
  editor.DispatchCommand(cmdPlay);
  // The canvas has the document's 3x2 size.
  const Bitmap* canvas = editor.PlaybackPicture().Paint();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->Width(), 3);
  EXPECT_EQ(canvas->Height(), 2);
  const TColor first = editor.Document().GlobalMap().ColorAt(0);
  const TColor second = editor.Document().GlobalMap().ColorAt(1);
  bool sawSecond = false;
  // Each pump repaints and watches pixel 1,1 until the second palette colour appears there.
  ASSERT_TRUE(PumpUntil([&] {
    const Bitmap* shown = editor.PlaybackPicture().Paint();
    sawSecond |= shown && shown->Pixel(1, 1) == second;
    return sawSecond;
  }));
  // Seeing the second colour only shows a later frame was drawn because the two palette entries
  // differ.
  EXPECT_NE(first, second);
  editor.DispatchCommand(cmdPause);
}

} // namespace
} // namespace avuz
