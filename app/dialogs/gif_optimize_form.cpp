/*
 * Runs a three-page wizard that optimizes a copy of a GIF document on a thread-pool worker and
 * shows what it saved. The constructor starts a measuring Job on one copy of the document.
 * Reaching page 3 starts an optimizing Job that holds a reference copy, a working copy and the
 * checked choices. The UI thread never waits: a timer calls PollWork, which reads each job's
 * atomic flags and shows sizes, previews and the playback check as they arrive. Finish moves the
 * working copy and its source frames out for TakeOptimizedCopy. Back and destruction raise stop
 * and drop the job, which the worker's shared_ptr keeps alive until Run returns.
 */
#include "gif_optimize_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <exception>
#include <optional>

#include "bitmap_image.h"
#include "common/cancellation.h"
#include "gif/gif_image.h"
#include "gif/played_timeline.h"
#include "optimize/frame_export.h"
#include "optimize/size_report.h"
#include "optimize/wizard_optimization.h"
#include "user_interface.h"

namespace avuz {

// One piece of work on the worker thread. The UI thread makes the copies
// (reading the document there), then touches nothing but the flags until
// the worker raises them; an abandoned job stops within a frame's work and
// frees its copies.
struct TfrmGifOptimize::Job {
  // The document as it was; measured, and played for the comparison.
  std::unique_ptr<TGIFImage> reference;
  // The copy being optimized; none when only measuring.
  std::unique_ptr<TGIFImage> working;
  // Copied from the check boxes when the job starts, so later clicks do not affect a running job.
  TOptimizationChoices choices;
  // Set from RunOptimization's return value, and moved out by Finish together with working.
  std::vector<int> sourceFrames;

  // Raised only by the UI thread. The worker passes it into the optimization and into the playback
  // comparison.
  std::atomic<bool> stop{false};
  // Sizes and pictures are there (and working may be taken).
  std::atomic<bool> sized{false};
  // Nothing more will be written.
  std::atomic<bool> finished{false};
  // Only the measuring job fills this. The fields from here down are written by the worker before
  // it raises the flags, and the UI reads them only after seeing the flags.
  std::size_t referenceSize = 0;
  std::size_t workingSize = 0;
  QImage before;
  QImage after;
  // Stays empty when the job was stopped or the copy could not be played.
  std::optional<bool> samePlayback;
  // Holds any failure other than cancellation, so PollWork can rethrow it on the UI thread.
  std::exception_ptr error;

  // A job without a working copy only measures the reference. Otherwise it optimizes, measures,
  // takes both previews, raises sized and then compares playback.
  void Run() {
    try {
      if (!working) {
        referenceSize = SavedSize(*reference);
        sized = true;
        finished = true;
        return;
      }
      sourceFrames = avuz::RunOptimization(*working, choices, &stop);
      // Checks stop once more, so a job stopped during optimization is not measured.
      ThrowIfStopped(&stop);
      workingSize = SavedSize(*working);
      // What the comparison plays; working itself may be taken once sized.
      auto played = std::make_unique<TGIFImage>();
      played->Assign(working.get());
      before = FirstFrame(*reference);
      after = FirstFrame(*played);
      // Raised only after both sizes and both pictures are written, so PollWork finds them
      // complete when it sees the flag.
      sized = true;
      try {
        // A stop raised during the comparison discards its answer, leaving samePlayback empty.
        const bool same = PlaysTheSame(*reference, *played, &stop);
        if (!stop)
          samePlayback = same;
      } catch (const std::exception&) {
        // A copy that cannot be played is reported as not checked.
      }
    } catch (const OperationCancelled&) {
      // Nobody waits for the result.
    } catch (...) {
      error = std::current_exception();
    }
    // Reached after success, cancellation or a stored error, so finished is always raised; only
    // the measuring branch returns early, and it raises its own flags.
    finished = true;
  }

  // An empty image or a composed frame of zero width gives a null QImage, which ShowPreview shows
  // as a blank label.
  static QImage FirstFrame(const TGIFImage& image) {
    if (image.IsEmpty())
      return {};
    const Bitmap picture = ComposedFrame(image, 0);
    return picture.Width() > 0 ? ToQImage(picture) : QImage();
  }
};

namespace {

// Wider than the classic 337: the captions must not be clipped in today's fonts.
constexpr int kPageWidth = 417;
constexpr int kPageHeight = 370;
// Three pixels wider than a page, and its height is the page plus kButtonStrip: 370 + 37 = 407.
constexpr int kClientWidth = 420;
constexpr int kButtonStrip = 37;
constexpr int kPreviewWidth = 150;
constexpr int kPreviewHeight = 90;
// How often PollWork checks the jobs while any of them is pending.
constexpr int kPollMilliseconds = 30;
constexpr int kDefaultRate = 1;  // "56.6"

// Rounds to a whole byte and groups digits in the locale's way, e.g. 12345.6 becomes "12,346
// bytes" in English.
QString ByteCountText(double bytes) {
  QLocale locale;
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(std::llround(bytes)) + " bytes";
}

// Five decimals, e.g. 2.5 becomes "2.50000".
QString SecondsText(double seconds) { return QString::asprintf("%4.5f", seconds); }

// Each page sits at the dialog's top-left. Its caption is the first item of its vertical layout,
// and callers add their controls below through page->layout().
QWidget* WizardPage(QWidget* parent, const QString& text) {
  auto* page = new QWidget(parent);
  page->setGeometry(0, 0, kPageWidth, kPageHeight);
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(text, page);
  label->setWordWrap(true);
  layout->addWidget(label);
  return page;
}

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QLabel* PreviewLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedSize(kPreviewWidth, kPreviewHeight);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::StyledPanel);
  return label;
}

// A null picture clears the label. Anything bigger than the label less 4 pixels shrinks with its
// aspect kept, e.g. 292×86 becomes 146×43, and smaller pictures show at their own size.
void ShowPreview(QLabel& label, const QImage& picture) {
  if (picture.isNull()) {
    label.setPixmap({});
    return;
  }
  const QImage fitted = picture.width() > kPreviewWidth - 4 || picture.height() > kPreviewHeight - 4
                            ? picture.scaled(kPreviewWidth - 4, kPreviewHeight - 4, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation)
                            : picture;
  label.setPixmap(QPixmap::fromImage(fitted));
}

} // namespace

TfrmGifOptimize::TfrmGifOptimize(UserInterface& ui, const TGIFImage& document, QWidget* parent)
    : QDialog(parent), ui_(ui), document_(document) {
  setWindowTitle("GIF Optimization Wizard");
  setFixedSize(kClientWidth, kPageHeight + kButtonStrip);

  pnlOpt1 = WizardPage(this, "What would you like to do with the animation color palettes?");
  chkPaletteSort = new QCheckBox("&Sort palettes and remove unused entries", pnlOpt1);
  chkOptAll = new QCheckBox("&Optimze all palettes (global and local)", pnlOpt1);
  chkRemoveLocal = new QCheckBox("&Remove local palettes (optimizes to global palette)", pnlOpt1);
  for (QCheckBox* box : {chkPaletteSort, chkOptAll, chkRemoveLocal})
    pnlOpt1->layout()->addWidget(box);
  static_cast<QVBoxLayout*>(pnlOpt1->layout())->addStretch();

  pnlOpt2 = WizardPage(this, "How should the frames be optimized?");
  chkTrim = new QCheckBox("&Trim frames to smallest rectangle needed", pnlOpt2);
  chkDupPixels = new QCheckBox("Remove &duplicate pixels with transparency", pnlOpt2);
  chkNonVisible = new QCheckBox("&Remove all non-visible elements (eg. comments)", pnlOpt2);
  for (QCheckBox* box : {chkTrim, chkDupPixels, chkNonVisible})
    pnlOpt2->layout()->addWidget(box);
  static_cast<QVBoxLayout*>(pnlOpt2->layout())->addStretch();

  pnlOpt3 = WizardPage(this, "Wow! Here are the optimized animation results. If you are satisfied with the results, "
                       "select the finish button to continue.");
  auto* results = static_cast<QVBoxLayout*>(pnlOpt3->layout());
  results->addWidget(BoldLabel("Results", pnlOpt3));
  auto* sizes = new QGridLayout;
  lblCurrSize = new QLabel(pnlOpt3);
  lblOptimizedSize = new QLabel(pnlOpt3);
  lblTotal = new QLabel(pnlOpt3);
  sizes->addWidget(new QLabel("Current Size:", pnlOpt3), 0, 0);
  sizes->addWidget(lblCurrSize, 0, 1);
  sizes->addWidget(new QLabel("Optimzed Size:", pnlOpt3), 1, 0);
  sizes->addWidget(lblOptimizedSize, 1, 1);
  sizes->addWidget(new QLabel("Total Savings:", pnlOpt3), 2, 0);
  sizes->addWidget(lblTotal, 2, 1);
  sizes->setColumnStretch(1, 1);
  results->addLayout(sizes);
  results->addWidget(BoldLabel("Estimated Download Time:", pnlOpt3));
  auto* download = new QHBoxLayout;
  lblDLTime = new QLabel(pnlOpt3);
  cbBps = new QComboBox(pnlOpt3);
  for (const TConnectionRate& rate : ConnectionRates)
    cbBps->addItem(rate.name);
  download->addWidget(lblDLTime);
  download->addWidget(cbBps);
  download->addWidget(new QLabel("modem.", pnlOpt3));
  download->addStretch();
  results->addLayout(download);
  lblCurrDLTime = new QLabel(pnlOpt3);
  results->addWidget(lblCurrDLTime);
  auto* previews = new QGridLayout;
  imgBefore = PreviewLabel(pnlOpt3);
  imgAfter = PreviewLabel(pnlOpt3);
  previews->addWidget(new QLabel("Before:", pnlOpt3), 0, 0);
  previews->addWidget(new QLabel("After:", pnlOpt3), 0, 1);
  previews->addWidget(imgBefore, 1, 0);
  previews->addWidget(imgAfter, 1, 1);
  results->addLayout(previews);
  lblPlayback = new QLabel(pnlOpt3);
  results->addWidget(lblPlayback);
  results->addStretch();

  btnBack = new QPushButton("Back", this);
  btnNext = new QPushButton("Next", this);
  btnCancel = new QPushButton("Cancel", this);
  // Enter cancels unless another button has the focus, which is why ShowPage gives the focus back
  // to Finish.
  btnCancel->setDefault(true);
  // (37 − 25) / 2 centres the 25-pixel buttons in the strip: top 376, left edges 172, 252 and 337.
  const int buttonTop = kPageHeight + (kButtonStrip - 25) / 2;
  btnBack->setGeometry(kClientWidth - 3 * 80 - 8, buttonTop, 75, 25);
  btnNext->setGeometry(kClientWidth - 2 * 80 - 8, buttonTop, 75, 25);
  btnCancel->setGeometry(kClientWidth - 80 - 3, buttonTop, 75, 25);
  connect(btnBack, &QPushButton::clicked, this, &TfrmGifOptimize::btnBackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmGifOptimize::btnNextClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Changing the rate only recomputes the download times from the sizes already known.
  connect(cbBps, &QComboBox::currentIndexChanged, this, &TfrmGifOptimize::cbBpsChange);
  poll_.setInterval(kPollMilliseconds);
  connect(&poll_, &QTimer::timeout, this, &TfrmGifOptimize::PollWork);

  chkPaletteSort->setChecked(true);
  chkOptAll->setChecked(true);
  chkTrim->setChecked(true);
  chkDupPixels->setChecked(true);

  // The current size is measured on a copy while the user reads page 1.
  measuring_ = std::make_shared<Job>();
  measuring_->reference = std::make_unique<TGIFImage>();
  PrepareWorkingCopy(*measuring_->reference, document_);
  // The lambda holds its own share of the job, so dropping measuring_ never frees memory the
  // worker is still using.
  QThreadPool::globalInstance()->start([job = measuring_] { job->Run(); });
  poll_.start();
  lblCurrSize->setText("Measuring...");

  // On an empty document the palette boxes stay enabled. Otherwise they are enabled only when
  // there is a global palette with entries, or when some frame has a local palette with entries.
  if (!document_.IsEmpty()) {
    chkOptAll->setEnabled(document_.GlobalMap().Count() > 0);
    bool local = false;
    for (const auto& frame : document_.Frames())
      local |= frame->LocalMap().Count() > 0;
    chkRemoveLocal->setEnabled(local);
  }
  cbBps->setCurrentIndex(kDefaultRate);
  ShowPage();
}

// Stops both jobs without waiting for them, and SetBusy(false) inside AbandonOptimization restores
// a cursor left busy.
TfrmGifOptimize::~TfrmGifOptimize() {
  if (measuring_)
    measuring_->stop = true;
  AbandonOptimization();
}

// The timer runs while a job's result has not yet been shown.
bool TfrmGifOptimize::Working() const { return poll_.isActive(); }

// Null unless Finish took a measured copy. A second call also returns null, because the first one
// moved the copy out.
std::unique_ptr<TGIFImage> TfrmGifOptimize::TakeOptimizedCopy() { return std::move(result_); }

void TfrmGifOptimize::ShowPage() {
  pnlOpt1->setVisible(page_ == 1);
  pnlOpt2->setVisible(page_ == 2);
  pnlOpt3->setVisible(page_ == 3);
  btnBack->setEnabled(page_ > 1);
  btnNext->setText(page_ == 3 ? "Finish" : "Next");
  // Finish takes the copy only once it is measured.
  const bool enabled = page_ < 3 || document_.IsEmpty() || optimizedSize_.has_value();
  const bool hadFocus = btnNext->hasFocus();
  btnNext->setEnabled(enabled);
  // When disabling Finish takes the focus from it, Qt moves the focus on, and this records where
  // it went. When Finish is enabled again, it gets the focus back if the focus has not moved
  // since.
  if (!enabled && hadFocus) {
    focusLeftByFinish_ = QApplication::focusWidget();
  } else if (enabled && focusLeftByFinish_) {
    // A key meant for Finish must not land on Cancel, the default button.
    if (QApplication::focusWidget() == focusLeftByFinish_)
      btnNext->setFocus();
    focusLeftByFinish_.clear();
  }
}

void TfrmGifOptimize::btnNextClick() {
  if (page_ == 3) {
    // On page 3, Finish is enabled for a non-empty document only once optimizedSize_ is set, which
    // follows sized. For an empty document it accepts without a copy.
    if (optimizing_ && optimizing_->sized) {
      // The playback check is only for the user's eyes; it stops here.
      optimizing_->stop = true;
      // Safe once sized is raised, because the worker then plays only its own copy, played.
      result_ = std::move(optimizing_->working);
      sourceFrames_ = std::move(optimizing_->sourceFrames);
      // Drops only the dialog's share; the worker frees the job when Run returns.
      optimizing_.reset();
      SetBusy(false);
    }
    accept();
    return;
  }
  ++page_;
  // Back from page 3 abandons the job, so each visit optimizes again with the current choices.
  if (page_ == 3)
    RunOptimization();
  ShowPage();
}

void TfrmGifOptimize::btnBackClick() {
  if (page_ <= 1)
    return;
  if (page_ == 3)
    AbandonOptimization();
  --page_;
  ShowPage();
}

void TfrmGifOptimize::RunOptimization() {
  AbandonOptimization();
  // An empty document starts nothing; optimizedSize_ stays empty and Finish remains enabled
  // through IsEmpty.
  if (document_.IsEmpty())
    return;
  auto job = std::make_shared<Job>();
  job->reference = std::make_unique<TGIFImage>();
  PrepareWorkingCopy(*job->reference, document_);
  job->working = std::make_unique<TGIFImage>();
  PrepareWorkingCopy(*job->working, document_);
  job->choices.sortPalettes = chkPaletteSort->isChecked();
  job->choices.optimizeAllPalettes = chkOptAll->isChecked();
  // A disabled box is ignored even if it is checked.
  job->choices.removeLocalPalettes = chkRemoveLocal->isChecked() && chkRemoveLocal->isEnabled();
  job->choices.trimFrames = chkTrim->isChecked();
  job->choices.mergeDuplicatePixels = chkDupPixels->isChecked();
  job->choices.removeNonVisible = chkNonVisible->isChecked();
  optimizing_ = job;
  lblOptimizedSize->setText("Optimizing...");
  SetBusy(true);
  QThreadPool::globalInstance()->start([job] { job->Run(); });
  poll_.start();
}

// Leaves the measuring job and the current-size label alone; only the optimization and its results
// are cleared.
void TfrmGifOptimize::AbandonOptimization() {
  if (optimizing_)
    optimizing_->stop = true;
  optimizing_.reset();
  optimizedSize_.reset();
  lblOptimizedSize->clear();
  lblTotal->clear();
  lblDLTime->clear();
  lblCurrDLTime->clear();
  lblPlayback->clear();
  imgBefore->setPixmap({});
  imgAfter->setPixmap({});
  SetBusy(false);
}

void TfrmGifOptimize::SetBusy(bool busy) {
  // The guard keeps the override cursor's set and restore calls paired, since Qt stacks override
  // cursors.
  if (busy == busy_)
    return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TfrmGifOptimize::PollWork() {
  if (measuring_ && measuring_->finished) {
    // Moving the job out handles its result once and lets the timer's stop test see that measuring
    // is over.
    const std::shared_ptr<Job> job = std::move(measuring_);
    if (job->error) {
      lblCurrSize->setText("Unknown");
    } else {
      currentSize_ = double(job->referenceSize);
      lblCurrSize->setText(ByteCountText(*currentSize_));
    }
    // Fills in the savings if the optimization was sized before the measuring finished.
    ShowResults();
  }
  if (optimizing_ && optimizing_->error && optimizing_->finished) {
    const std::shared_ptr<Job> job = optimizing_;
    AbandonOptimization();
    // A failed optimization sends the user back to the choices page before the message is shown.
    page_ = 2;
    ShowPage();
    try {
      std::rethrow_exception(job->error);
    } catch (const std::exception& error) {
      ui_.ShowMessage(UserInterface::Icon::Error, "", QString::fromUtf8(error.what()));
    }
  } else if (optimizing_ && optimizing_->sized) {
    // Runs once per job. It records the size, clears the busy cursor, shows the previews, and
    // ShowPage then enables Finish.
    if (!optimizedSize_) {
      optimizedSize_ = double(optimizing_->workingSize);
      SetBusy(false);
      ShowResults();
      ShowPreview(*imgBefore, optimizing_->before);
      ShowPreview(*imgAfter, optimizing_->after);
      ShowPage();
    }
    // Updated on each tick until the worker finishes, then left at its final answer.
    lblPlayback->setText(!optimizing_->finished         ? "Checking playback..."
                         : !optimizing_->samePlayback    ? "Playback not checked"
                         : *optimizing_->samePlayback    ? "Playback unchanged"
                                                         : "Playback changed");
  }
  // Stops once everything finished was shown.
  if (!(measuring_ || (optimizing_ && !optimizing_->finished)))
    poll_.stop();
}

// Example: a current size of 10000 and an optimized size of 7500 give |75 − 100| = 25, shown as
// "2,500 bytes (25.0%)". A result no smaller than the current size shows "None".
void TfrmGifOptimize::ShowResults() {
  if (!optimizedSize_)
    return;
  lblOptimizedSize->setText(ByteCountText(*optimizedSize_));
  if (!currentSize_) {
    lblTotal->setText(measuring_ ? "Measuring..." : "Unknown");
  } else if (*optimizedSize_ >= *currentSize_) {
    lblTotal->setText("None");
  } else {
    const double percent = std::fabs(*optimizedSize_ / *currentSize_ * 100 - 100);
    lblTotal->setText(QString("%1 (%2%)").arg(ByteCountText(*currentSize_ - *optimizedSize_),
                                               QString::asprintf("%4.1f", percent)));
  }
  cbBpsChange();
}

void TfrmGifOptimize::cbBpsChange() {
  const int item = cbBps->currentIndex();
  // An empty combo box reports −1, which falls back to the first rate.
  const double rate = ConnectionRates[std::size_t(item < 0 ? 0 : item)].kilobitsPerSecond;
  // Both times use the same rate, so the two lines compare directly.
  lblDLTime->setText(optimizedSize_ ? SecondsText(DownloadSeconds(*optimizedSize_, rate)) + " secs with a" : QString());
  lblCurrDLTime->setText(optimizedSize_ && currentSize_
                             ? QString("(%1 secs before optimizing)").arg(SecondsText(DownloadSeconds(*currentSize_, rate)))
                             : QString());
}

} // namespace avuz
