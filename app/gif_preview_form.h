#pragma once

#include <QWidget>

namespace avuz {

class TGifPicture;
class TGifView;

// The floating preview window: the animation playing at its own size.
class TfrmGifPreview final : public QWidget {
  Q_OBJECT

public:
  explicit TfrmGifPreview(TGifPicture& picture);

  // The picture holds a new copy: the window fits itself to it.
  void PictureChanged();
  TGifView& ImagePreview() const { return *imgPreview_; }

signals:
  void closed();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  TGifView* imgPreview_;
};

} // namespace avuz
