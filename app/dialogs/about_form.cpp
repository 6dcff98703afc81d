/*
 * Builds the About dialog: the product icon, a bold heading with name and version, a wrapped
 * description that names the Qt version, and an OK button, in a window fixed to its layout's size.
 */
#include "dialogs/about_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "product_info.h"

namespace avuz {

namespace {

constexpr int kBodyWidth = 280;

} // namespace

TfrmAboutRedAvuzidar::TfrmAboutRedAvuzidar(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAboutRedAvuzidar");
  setWindowTitle(QString("About %1").arg(kProductName));

  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(":/avuzidar/avuzidar.png").pixmap(64, 64));
  icon->setAlignment(Qt::AlignTop);

  auto* heading = new QLabel(QString("%1 %2").arg(kProductName, kProductVersion), this);
  heading->setObjectName("lblHeading");
  QFont font = heading->font();
  font.setBold(true);
  // Scales the inherited size: a 9-point font becomes 12.6 points.
  font.setPointSizeF(font.pointSizeF() * 1.4);
  heading->setFont(font);

  // QT_VERSION_STR is a string literal, so the version is joined to the text at compile time.
  auto* body = new QLabel(
      "An editor for animated GIF images for web pages: arrange frames, set each frame's delay and disposal, "
      "the loop count and transparency, watch the animation play and save it as a GIF file.\n\n"
      "Built with Qt " QT_VERSION_STR ".",
      this);
  body->setWordWrap(true);
  // A wrapped label gets the height its lines need only at a known width.
  body->setFixedWidth(kBodyWidth);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addWidget(heading);
  text->addWidget(body);
  text->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  // Stretch 1 gives the text column any extra width beside the icon.
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // The dialog takes its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace avuz
