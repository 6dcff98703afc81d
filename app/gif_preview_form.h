#pragma once

#include <QWidget>

namespace avuz {

class TGifPicture;
class TGifView;

// The floating preview window: the animation playing at its own size, or
// scaled down to what the screen has room for.
class TfrmGifPreview final : public QWidget {
  Q_OBJECT

public:
  explicit TfrmGifPreview(TGifPicture& picture);

  // The picture holds a new copy: the window fits itself to it.
  void PictureChanged();
  TGifView& ImagePreview() const { return *imgPreview_; }
  // The window's inner size for a picture on a screen with this much room.
  static QSize FittedSize(QSize picture, QSize available);

signals:
  void closed();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  TGifView* imgPreview_;
};

} // namespace avuz
