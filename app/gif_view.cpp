#include "gif_view.h"

#include <QPainter>

#include "bitmap_image.h"
#include "gif/gif_image.h"
#include "gif_picture.h"

namespace avuz {

TGifView::TGifView(QWidget* parent) : QWidget(parent) { setToolTip("Image Preview"); }

TGifView::~TGifView() { SetPicture(nullptr); }

void TGifView::SetImage(const QImage& image) {
  image_ = image;
  updateGeometry();
  update();
}

void TGifView::SetPicture(TGifPicture* picture) {
  if (picture_)
    picture_->OnChange = nullptr;
  picture_ = picture;
  if (picture_) {
    const QColor background = palette().color(QPalette::Base);
    picture_->BackgroundColor = RGB(std::uint8_t(background.red()), std::uint8_t(background.green()),
                                    std::uint8_t(background.blue()));
    picture_->OnChange = [this] { update(); };
  }
  updateGeometry();
  update();
}

QSize TGifView::sizeHint() const {
  if (picture_ && picture_->Graphic())
    return {picture_->Graphic()->Width(), picture_->Graphic()->Height()};
  return image_.isNull() ? QSize(0, 0) : image_.size();
}

void TGifView::paintEvent(QPaintEvent*) {
  QImage shown = image_;
  if (picture_) {
    const Bitmap* canvas = picture_->Paint();
    shown = canvas ? ToQImage(*canvas) : QImage();
  }
  if (shown.isNull())
    return;
  QPainter painter(this);
  painter.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
}

} // namespace avuz
