/*
 * Shows a still QImage, or, once a TGifPicture is attached, whatever the picture's Paint returns
 * at each paint event. Placement comes from ShownScale and ShownRect: the picture is centred and
 * then moved by pan_, which PanBy, dragging and the wheel change within the clamp. UpdateCursor
 * shows an open hand whenever the shown picture is larger than the view.
 */
#include "gif_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "bitmap_image.h"
#include "gif/gif_image.h"
#include "gif_picture.h"

namespace avuz {

TGifView::TGifView(QWidget* parent) : QWidget(parent) { setToolTip("Image Preview"); }

// Detaching clears the picture's OnChange, which would otherwise call update on a destroyed
// widget.
TGifView::~TGifView() { SetPicture(nullptr); }

void TGifView::SetImage(const QImage& image) {
  image_ = image;
  updateGeometry();
  UpdateCursor();
  update();
}

void TGifView::SetPicture(TGifPicture* picture) {
  if (picture_)
    picture_->OnChange = nullptr;
  picture_ = picture;
  if (picture_) {
    // The picture's canvas is filled with the view's base colour, so areas the animation leaves
    // undrawn match the widget.
    const QColor background = palette().color(QPalette::Base);
    picture_->BackgroundColor = RGB(std::uint8_t(background.red()), std::uint8_t(background.green()),
                                    std::uint8_t(background.blue()));
    picture_->OnChange = [this] { update(); };
  }
  updateGeometry();
  UpdateCursor();
  update();
}

QSize TGifView::PictureSize() const {
  if (picture_ && picture_->Graphic())
    return {picture_->Graphic()->Width(), picture_->Graphic()->Height()};
  return image_.isNull() ? QSize(0, 0) : image_.size();
}

// The panels around keep their size whatever is shown: large pictures are
// scaled down instead.
QSize TGifView::sizeHint() const { return QSize(kHintExtent, kHintExtent); }

QSize TGifView::minimumSizeHint() const { return QSize(kMinimumExtent, kMinimumExtent); }

void TGifView::SetZoom(double zoom) {
  // Negative zooms become 0, meaning fit; values above kMaxZoom are capped at 16.
  zoom_ = std::clamp(zoom, 0.0, kMaxZoom);
  pan_ = QPoint();
  UpdateCursor();
  update();
}

double TGifView::ShownScale() const {
  const QSize size = PictureSize();
  if (size.isEmpty())
    return 1;
  if (zoom_ > 0)
    return zoom_;
  // Example: a 400x200 picture in a 200x200 view gives min(0.5, 1.0) = 0.5; a picture smaller than
  // the view stays at 1.
  const double fit = std::min(double(width()) / size.width(), double(height()) / size.height());
  return std::min(fit, 1.0);
}

QRect TGifView::PictureRect() const { return ShownRect(pan_); }

QRect TGifView::ShownRect(QPoint pan) const {
  const QSize size = PictureSize();
  const double scale = ShownScale();
  // Rounded to the nearest pixel and kept at least 1x1, so a picture scaled far down stays
  // visible.
  const QSize shown(std::max(1, int(size.width() * scale + 0.5)), std::max(1, int(size.height() * scale + 0.5)));
  const auto place = [](int view, int extent, int offset) {
    const int centred = (view - extent) / 2;
    // Along an axis where the picture is larger than the view, its place is clamped between view -
    // extent and 0, so no gap shows; a smaller picture stays centred and the offset is ignored.
    // Example: view 200 and extent 500 give centred -150, and an offset of +200 clamps to 0.
    return extent > view ? std::clamp(centred + offset, view - extent, 0) : centred;
  };
  return QRect(QPoint(place(width(), shown.width(), pan.x()), place(height(), shown.height(), pan.y())), shown);
}

bool TGifView::Pannable() const {
  const QRect shown = ShownRect({});
  return shown.width() > width() || shown.height() > height();
}

void TGifView::PanBy(QPoint delta) {
  const QRect centred = ShownRect({});
  const QRect moved = ShownRect(pan_ + delta);
  // Stores only the offset the clamp allowed, so pan_ never drifts beyond the picture's edges
  // however far a drag goes.
  pan_ = moved.topLeft() - centred.topLeft();
  update();
}

void TGifView::UpdateCursor() {
  if (dragging_)
    return;
  if (Pannable())
    setCursor(Qt::OpenHandCursor);
  else
    unsetCursor();
}

void TGifView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Re-derives pan_ from the clamped place at the new size, dropping any part of the offset the
  // new size no longer allows.
  pan_ = PictureRect().topLeft() - ShownRect({}).topLeft();
  UpdateCursor();
}

void TGifView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !Pannable()) {
    QWidget::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  dragFrom_ = event->position().toPoint();
  setCursor(Qt::ClosedHandCursor);
}

void TGifView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  PanBy(at - dragFrom_);
  dragFrom_ = at;
}

void TGifView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  UpdateCursor();
}

void TGifView::wheelEvent(QWheelEvent* event) {
  if (!Pannable()) {
    // Ignored so that the wheel event reaches the parent when there is nothing to pan.
    event->ignore();
    return;
  }
  // Shift turns the wheel sideways, as in scrolled views.
  QPoint steps = event->angleDelta() * kWheelStep / QWheelEvent::DefaultDeltasPerStep;
  if (event->modifiers() & Qt::ShiftModifier && steps.x() == 0)
    steps = QPoint(steps.y(), 0);
  PanBy(steps);
}

void TGifView::paintEvent(QPaintEvent*) {
  QImage shown = image_;
  if (picture_) {
    // Painting the picture draws its current frame; a null canvas shows nothing, not the still
    // image.
    const Bitmap* canvas = picture_->Paint();
    shown = canvas ? ToQImage(*canvas) : QImage();
  }
  if (shown.isNull())
    return;
  QPainter painter(this);
  const QRect target = PictureRect();
  if (shown.hasAlphaChannel())
    painter.fillRect(target, Checkerboard());
  // Scaled down smoothly; scaled up, every pixel stays a sharp square.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, ShownScale() < 1);
  painter.drawImage(target, shown);
}

QBrush TGifView::Checkerboard() {
  static const QBrush brush = [] {
    QPixmap tile(2 * kCheckerSquare, 2 * kCheckerSquare);
    tile.fill(QColor(0xFF, 0xFF, 0xFF));
    QPainter painter(&tile);
    const QColor grey(0xCC, 0xCC, 0xCC);
    painter.fillRect(0, 0, kCheckerSquare, kCheckerSquare, grey);
    painter.fillRect(kCheckerSquare, kCheckerSquare, kCheckerSquare, kCheckerSquare, grey);
    return QBrush(tile);
  }();
  return brush;
}

} // namespace avuz
