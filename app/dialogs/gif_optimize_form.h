#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace avuz {

class TGIFImage;
class UserInterface;

// The optimization wizard: the user picks colour-table and frame
// optimisations, sees the optimised size, the saving and the download time,
// and takes the optimised copy on Finish. The document is only read: the
// work runs on copies on a worker thread while the window stays live, and
// Cancel or Back abandons the copy being worked on.
class TfrmGifOptimize final : public QDialog {
  Q_OBJECT

public:
  TfrmGifOptimize(UserInterface& ui, const TGIFImage& document, QWidget* parent = nullptr);
  ~TfrmGifOptimize() override;

  int Page() const { return page_; }
  // The measuring or the optimisation is still running, or its results
  // are not shown yet.
  bool Working() const;
  // After Finish: the optimised copy, once.
  std::unique_ptr<TGIFImage> TakeOptimizedCopy();
  // For each frame of the optimized copy, the position of its frame in the
  // document.
  const std::vector<int>& SourceFrames() const { return sourceFrames_; }

  void btnNextClick();
  void btnBackClick();
  void cbBpsChange();

  QWidget* pnlOpt1;
  QWidget* pnlOpt2;
  QWidget* pnlOpt3;
  QCheckBox* chkPaletteSort;
  QCheckBox* chkOptAll;
  QCheckBox* chkRemoveLocal;
  QCheckBox* chkTrim;
  QCheckBox* chkDupPixels;
  QCheckBox* chkNonVisible;
  QLabel* lblCurrSize;
  QLabel* lblOptimizedSize;
  QLabel* lblTotal;
  QLabel* lblDLTime;
  QComboBox* cbBps;
  // The time at the current size, beside the optimised one.
  QLabel* lblCurrDLTime;
  // The first frame before and after, and whether it plays as before.
  QLabel* imgBefore;
  QLabel* imgAfter;
  QLabel* lblPlayback;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnCancel;

private:
  struct Job;

  void ShowPage();
  void RunOptimization();
  void AbandonOptimization();
  void PollWork();
  void ShowResults();
  void SetBusy(bool busy);

  UserInterface& ui_;
  const TGIFImage& document_;
  int page_ = 1;
  std::optional<double> currentSize_;
  std::optional<double> optimizedSize_;
  std::shared_ptr<Job> measuring_;
  std::shared_ptr<Job> optimizing_;
  std::unique_ptr<TGIFImage> result_;
  std::vector<int> sourceFrames_;
  QTimer poll_;
  bool busy_ = false;
  // Where the focus went when Finish was disabled while it had it; it
  // returns to Finish once that is enabled, unless the user moved it.
  QPointer<QWidget> focusLeftByFinish_;
};

} // namespace avuz
