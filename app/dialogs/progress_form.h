#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace avuz {

// A small modeless window for long operations: what is being worked on, a
// progress bar and Cancel, which the operation polls between steps.
class TfrmProgress final : public QDialog {
  Q_OBJECT

public:
  explicit TfrmProgress(QWidget* parent = nullptr);

  QLabel& FileNameLabel() const { return *lblFileName_; }
  // The step's text in lblFileName; one too long for the window keeps its
  // start and end and shows whole as the tip.
  void SetStepText(const QString& text);
  QProgressBar& ProgressBar() const { return *prgBar_; }
  QLabel& ProgressLabel() const { return *lblProgress_; }
  QPushButton& CancelButton() const { return *btnCancel_; }
  bool Cancelled() const { return cancelled_; }

  void reject() override;

private:
  QLabel* lblFileName_;
  QProgressBar* prgBar_;
  QLabel* lblProgress_;
  QPushButton* btnCancel_;
  bool cancelled_ = false;
};

} // namespace avuz
