/*
 * A top-level preview window holding one TGifView bound to the given picture, sized to the
 * animation but kept within the screen's available area. PictureChanged recomputes that size
 * through FittedSize and must be called whenever the picture gets a new copy.
 */
#include "gif_preview_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "gif/gif_image.h"
#include "gif_picture.h"
#include "gif_view.h"

namespace avuz {

namespace {

constexpr int kMinimumExtent = 64;
constexpr int kFrameAllowance = 16;
constexpr int kTitleAllowance = 48;

} // namespace

TfrmGifPreview::TfrmGifPreview(TGifPicture& picture)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      imgPreview_(new TGifView(this)) {
  setObjectName("frmGifPreview");
  setWindowTitle("Preview");
  // Closing does not delete the window; closeEvent reports the close through closed instead.
  setAttribute(Qt::WA_DeleteOnClose, false);
  imgPreview_->setObjectName("imgPreview");
  imgPreview_->SetPicture(&picture);
  PictureChanged();
}

QSize TfrmGifPreview::FittedSize(QSize picture, QSize available) {
  QSize window = picture;
  // The title bar and the frame must stay on the screen too.
  const QSize room = (available - QSize(kFrameAllowance, kTitleAllowance)).expandedTo(QSize(1, 1));
  if (window.width() > room.width() || window.height() > room.height())
    window.scale(room, Qt::KeepAspectRatio);
  return window.expandedTo(QSize(kMinimumExtent, kMinimumExtent));
}

void TfrmGifPreview::PictureChanged() {
  const TGIFImage* image = imgPreview_->Picture() ? imgPreview_->Picture()->Graphic() : nullptr;
  // With no graphic, the size is an invalid QSize, which FittedSize turns into the 64x64 minimum.
  const QSize size = image ? QSize(image->Width(), image->Height()) : QSize();
  const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
  // Without any screen, the picture's own size is the room, so the allowances alone shrink it.
  const QSize window = FittedSize(size, shownOn ? shownOn->availableGeometry().size() : size);
  setFixedSize(window);
  imgPreview_->setGeometry(0, 0, window.width(), window.height());
  imgPreview_->update();
}

void TfrmGifPreview::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

} // namespace avuz
