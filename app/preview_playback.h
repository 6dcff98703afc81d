#pragma once

#include <QObject>
#include <QString>

#include "common/color_value.h"
#include "gif_picture.h"

namespace avuz {

class TGIFImage;
class TGIFPainter;

enum class TPreviewWindowState { Absent, Shown, Hidden };

// The two players of the editor: the main preview, which plays a copy of the
// document in place of the still picture, and the floating preview window,
// which always plays the document as it is now. Neither ever draws the
// document itself.
class PreviewPlayback : public QObject {
  Q_OBJECT

public:
  explicit PreviewPlayback(QObject* parent = nullptr);
  ~PreviewPlayback() override;

  bool Playing() const { return playing_; }
  TGifPicture& Picture() { return picture_; }
  // "Playing Frame 3 of 8" while playing, else empty.
  const QString& Caption() const { return caption_; }

  // Plays a copy of the document, tidied for playback with background
  // behind a transparent first frame.
  void Start(const TGIFImage& document, TColor background);
  // Without stopPainter the copy's painter ends by itself.
  void Stop(bool stopPainter = true);

  TPreviewWindowState WindowState() const { return windowState_; }
  TGifPicture& WindowPicture() { return windowPicture_; }
  void ToggleWindow(const TGIFImage& document);
  // The window shows the document's current state.
  void RefreshWindow(const TGIFImage& document);
  void WindowClosed();

  // For the document's painter events, which its copies take over: a frame
  // was painted (or playing stopped), and playing ran out.
  void FramePainted(TGIFPainter& painter);
  void PlayEnded();

signals:
  // Started or stopped.
  void playingChanged();
  void captionChanged();
  void windowChanged();

private:
  bool playing_ = false;
  // Tells a stop queued by the end of a playback from a later playback.
  int generation_ = 0;
  QString caption_;
  TGifPicture picture_;
  TPreviewWindowState windowState_ = TPreviewWindowState::Absent;
  TGifPicture windowPicture_;
};

} // namespace avuz
