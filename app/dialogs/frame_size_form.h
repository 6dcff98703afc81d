#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace avuz {

// "Frame Size Difference": a picture is larger than the animation.
class TfrmFrameSize final : public QDialog {
  Q_OBJECT

public:
  explicit TfrmFrameSize(QWidget* parent = nullptr);

  QRadioButton* optTrim;
  QRadioButton* optChange;
  QCheckBox* chkDefault;
  QPushButton* btnOk;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* event) override;
};

} // namespace avuz
