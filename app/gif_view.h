#pragma once

#include <QImage>
#include <QWidget>

namespace avuz {

class TGifPicture;

// Shows a picture centred: a still image, or an animation copy whose
// painting starts its painter. The picture is scaled down to fit (never up)
// unless a zoom is set; transparent parts show a checkerboard. A picture
// larger than the view is moved by dragging it or with the mouse wheel.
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

  // The picture's own size.
  QSize PictureSize() const;
  // 0 fits the picture into the view; otherwise the scale, 1 for 100 %.
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  // The scale the picture is shown at now, and where.
  double ShownScale() const;
  QRect PictureRect() const;
  // Moves a picture larger than the view by delta, as far as its edges.
  void PanBy(QPoint delta);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double kMaxZoom = 16;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  static constexpr int kHintExtent = 240;
  static constexpr int kMinimumExtent = 32;
  static constexpr int kCheckerSquare = 8;
  static constexpr int kWheelStep = 48;
  static QBrush Checkerboard();
  // The centred rectangle moved by pan, kept so that no gap shows beside a
  // picture larger than the view.
  QRect ShownRect(QPoint pan) const;
  bool Pannable() const;
  void UpdateCursor();

  QImage image_;
  TGifPicture* picture_ = nullptr;
  double zoom_ = 0;
  // Offset from the centred place, in view pixels.
  QPoint pan_;
  QPoint dragFrom_;
  bool dragging_ = false;
};

} // namespace avuz
