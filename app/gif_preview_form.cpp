#include "gif_preview_form.h"

#include <QCloseEvent>

#include "gif/gif_image.h"
#include "gif_picture.h"
#include "gif_view.h"

namespace avuz {

namespace {

constexpr int kMinimumExtent = 64;

} // namespace

TfrmGifPreview::TfrmGifPreview(TGifPicture& picture)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      imgPreview_(new TGifView(this)) {
  setObjectName("frmGifPreview");
  setWindowTitle("Preview");
  setAttribute(Qt::WA_DeleteOnClose, false);
  imgPreview_->setObjectName("imgPreview");
  imgPreview_->SetPicture(&picture);
  PictureChanged();
}

void TfrmGifPreview::PictureChanged() {
  const TGIFImage* image = imgPreview_->Picture() ? imgPreview_->Picture()->Graphic() : nullptr;
  const QSize size = image ? QSize(image->Width(), image->Height()) : QSize();
  const QSize window = size.expandedTo(QSize(kMinimumExtent, kMinimumExtent));
  setFixedSize(window);
  imgPreview_->setGeometry(0, 0, window.width(), window.height());
  imgPreview_->update();
}

void TfrmGifPreview::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

} // namespace avuz
