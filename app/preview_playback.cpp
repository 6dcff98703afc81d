/*
 * Drives two animation copies. picture_ serves the main preview; Start replaces it, and Stop or
 * the painter's calls end it. windowPicture_ serves the floating window and is recopied on each
 * toggle and refresh. Signals tell the UI when playing, the caption or the window changed.
 */
#include "preview_playback.h"

#include <exception>

#include "gif/animation_edits.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"

namespace avuz {

namespace {

constexpr TPlayOptions kPreviewPlayOptions =
    poThreaded | poTransparent | poAnimate | poLoop | poDither | poDitherOnPaletteDisplay;

} // namespace

PreviewPlayback::PreviewPlayback(QObject* parent) : QObject(parent) {}

PreviewPlayback::~PreviewPlayback() {
  // The copies call back into this object while they play.
  picture_.Clear();
  windowPicture_.Clear();
}

void PreviewPlayback::Start(const TGIFImage& document, TColor background) {
  ++generation_;
  playing_ = true;
  caption_.clear();
  picture_.Clear();
  picture_.AssignCopy(document);
  if (TGIFImage* copy = picture_.Graphic()) {
    NormaliseAnimation(*copy, true, background);
    // Stopped after the tidy-up, so that the copy next plays with the preview options and the
    // handlers set below.
    copy->StopPlaying();
    copy->SetPlayOptions(kPreviewPlayOptions);
    copy->OnFramePaint = [this](TGIFPainter& painter) { FramePainted(painter); };
    // Play end also goes to FramePainted, where a negative current frame ends playback without
    // stopping the painter.
    copy->OnPlayEnd = [this](TGIFPainter& painter) { FramePainted(painter); };
  }
  emit playingChanged();
}

void PreviewPlayback::Stop(bool stopPainter) {
  playing_ = false;
  caption_.clear();
  if (stopPainter && picture_.Graphic()) {
    picture_.Graphic()->StopPlaying();
    picture_.Clear();
  }
  emit playingChanged();
}

void PreviewPlayback::FramePainted(TGIFPainter& painter) {
  // A negative current frame means the painter has stopped; playback ends, and the copy is left to
  // its painter.
  if (painter.CurrentFrame() < 0) {
    Stop(false);
    return;
  }
  if (playing_ && painter.Image()) {
    caption_ = QString("Playing Frame %1 of %2").arg(painter.CurrentFrame() + 1).arg(painter.Image()->Frames().Count());
    emit captionChanged();
  }
}

void PreviewPlayback::PlayEnded() {
  // Called from the painter's calls, which may run inside drawing the very
  // copy a stop frees: stop once they have returned, unless playback has
  // started again since.
  QMetaObject::invokeMethod(
      this,
      [this, generation = generation_] {
        if (generation == generation_)
          Stop(true);
      },
      Qt::QueuedConnection);
}

void PreviewPlayback::ToggleWindow(const TGIFImage& document) {
  if (windowState_ == TPreviewWindowState::Absent) {
    windowState_ = TPreviewWindowState::Shown;
  } else {
    // Shown and Hidden alternate; in either state the window then gets a fresh copy of the
    // document.
    windowState_ = windowState_ == TPreviewWindowState::Shown ? TPreviewWindowState::Hidden : TPreviewWindowState::Shown;
    if (windowState_ == TPreviewWindowState::Hidden)
      windowPicture_.Clear();
  }
  windowPicture_.AssignCopy(document);
  emit windowChanged();
}

void PreviewPlayback::RefreshWindow(const TGIFImage& document) {
  if (windowState_ == TPreviewWindowState::Absent)
    return;
  try {
    // Cleared first, so a failing copy leaves the window empty rather than showing an older state.
    windowPicture_.Clear();
    windowPicture_.AssignCopy(document);
  } catch (const std::exception&) {
    // The floating window shows what it can; editing goes on.
  }
  emit windowChanged();
}

void PreviewPlayback::WindowClosed() {
  windowPicture_.Clear();
  windowState_ = TPreviewWindowState::Absent;
  emit windowChanged();
}

} // namespace avuz
