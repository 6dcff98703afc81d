#pragma once

#include <QImage>
#include <QWidget>

namespace avuz {

class TGifPicture;

// Shows a picture centred: a still image, or an animation copy whose
// painting starts its painter.
class TGifView final : public QWidget {
  Q_OBJECT

public:
  explicit TGifView(QWidget* parent = nullptr);
  ~TGifView() override;

  // The still image shown when no animation is attached.
  void SetImage(const QImage& image);
  // Shows the picture's animation; null detaches it.
  void SetPicture(TGifPicture* picture);
  TGifPicture* Picture() const { return picture_; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage image_;
  TGifPicture* picture_ = nullptr;
};

} // namespace avuz
