#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace avuz {

class UserInterface;

// Writes an HTML image tag for the animation while the user fills in the
// link, the alternative text and the border, and copies it.
class TfrmGifHTMLCode final : public QDialog {
  Q_OBJECT

public:
  TfrmGifHTMLCode(UserInterface& ui, const QString& fileName, int width, int height, QWidget* parent = nullptr);

  // Rebuilds the tag from the fields; shared by link, hint and border.
  void txtLinkChange();
  void btnCopyClick();
  void btnCancelClick();
  // The up-down control beside the border field; it never goes below 0.
  void udBorderClick(bool up);

  QLineEdit* txtFileName;
  QLineEdit* txtLink;
  QLineEdit* txtHint;
  QLineEdit* txtBorder;
  QToolButton* udBorderUp;
  QToolButton* udBorderDown;
  QPlainTextEdit* txtHTML;
  QPushButton* btnCopy;
  QPushButton* btnCancel;

protected:
  // Up and Down in the border field step it like the up-down control.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  UserInterface& ui_;
  int width_;
  int height_;
  // The up-down control's position.
  int borderPosition_ = 0;
};

} // namespace avuz
