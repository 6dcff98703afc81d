#pragma once

#include <QDialog>

#include "user_interface.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace avuz {

class TListBoxHrz;

// "Animation Wizard": loop and delay, the pictures, and a last page that
// confirms; the main window builds the animation from the answers.
class TfrmNewGifWizard final : public QDialog {
  Q_OBJECT

public:
  // The open dialog for the pictures goes through ui.
  explicit TfrmNewGifWizard(UserInterface& ui, QWidget* parent = nullptr);

  // 1 to 3.
  int Page() const { return page_; }
  UserInterface::NewAnimationChoices Choices() const;

  void btnBackClick();
  void btnNextClick();
  void btnCancelClick() { reject(); }
  void optLoopInfiniteClick();
  void btnImageAddClick();
  void btnImageRemoveClick();
  void lbImagesClick();
  void btnMoveUpClick();
  void btnMoveDownClick();

  QWidget* pnlLoop;
  QWidget* pnlImages;
  QWidget* pnlFinish;
  QRadioButton* optLoopInfinite;
  QRadioButton* optLoopPlay;
  QSpinBox* spinLoop;
  QDoubleSpinBox* spinDelay;
  TListBoxHrz* lbImages;
  QToolButton* btnMoveUp;
  QToolButton* btnMoveDown;
  QPushButton* btnImageRemove;
  QPushButton* btnImageAdd;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnCancel;

private:
  void ShowWizardPage();
  void MoveSelected(int step);

  UserInterface& ui_;
  int page_ = 1;
};

} // namespace avuz
