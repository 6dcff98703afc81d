/*
 * Implements the dialog that writes chosen frames of an animation as separate GIF, JPEG or BMP
 * files. The list shows the request's captions with its selected rows, the preview beside it shows
 * the composed frame of the current row, and the format buttons switch a stacked panel of that
 * format's options. OK gathers those options, asks for a base file name, asks again about
 * per-frame files that already exist, then exports on a worker while the progress bar advances and
 * the buttons are held. The exporting_ flag, shared with reject, keeps the dialog open until the
 * worker finishes.
 */
#include "dialogs/exporter_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

#include "bitmap_image.h"
#include "busy_cursor.h"
#include "gif/gif_image.h"
#include "optimize/frame_export.h"
#include "run_on_worker.h"

namespace avuz {

namespace {

// These helpers give each option widget the object name it is known by, which findChild and style
// sheets match on.
QRadioButton* Radio(const QString& name, const QString& text, QWidget* parent) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(name);
  return button;
}

QCheckBox* Check(const QString& name, const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

} // namespace

TfrmExporter::TfrmExporter(UserInterface& ui, const UserInterface::ExporterRequest& request, QWidget* parent)
    : QDialog(parent), ui_(ui), request_(request) {
  setObjectName("frmExporter");
  setWindowTitle("Export Images");

  auto* instruction = new QLabel("To export any or all the frames as individual image files simply select the "
                                 "from the list and choose the image format options, then press OK.",
                                 this);
  instruction->setWordWrap(true);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  lbExport = new QListWidget(this);
  lbExport->setObjectName("lbExport");
  lbExport->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbExport->addItems(request_.captions);
  // Rows beyond the list get a null item and are skipped.
  for (int row : request_.selected)
    if (QListWidgetItem* item = lbExport->item(row))
      item->setSelected(true);
  // NoUpdate makes the first selected row current without changing the selection; no preview is
  // drawn yet, because the signals are connected only at the end of the constructor.
  if (!request_.selected.empty())
    lbExport->setCurrentRow(request_.selected.front(), QItemSelectionModel::NoUpdate);

  // Created without a parent: setWidget below reparents the label to the scroll area, which then
  // owns it.
  imgPreview = new QLabel;
  imgPreview->setObjectName("imgPreview");
  sbPreview = new QScrollArea(this);
  sbPreview->setObjectName("sbPreview");
  sbPreview->setAlignment(Qt::AlignCenter);
  sbPreview->setWidget(imgPreview);
  sbPreview->setBackgroundRole(QPalette::Dark);

  // The formats.
  auto* formatBox = new QGroupBox("Export Image(s) as", this);
  optGIF = Radio("optGIF", "&Gif Image (*.gif)", formatBox);
  optJpeg = Radio("optJpeg", "&Jpeg Image (*.jpg)", formatBox);
  optBitmap = Radio("optBitmap", "&Bitmap Image (*.bmp)", formatBox);
  optGIF->setChecked(true);
  // The ids 0, 1 and 2 double as the indices of the stacked panels, which are added below in the
  // same GIF, JPEG, BMP order; optFormatClick passes the id straight to setCurrentIndex.
  auto* formats = new QButtonGroup(this);
  formats->addButton(optGIF, 0);
  formats->addButton(optJpeg, 1);
  formats->addButton(optBitmap, 2);
  auto* formatLayout = new QVBoxLayout(formatBox);
  formatLayout->addWidget(optGIF);
  formatLayout->addWidget(optJpeg);
  formatLayout->addWidget(optBitmap);
  formatLayout->addStretch();

  // GIF options.
  pnlGIF = new QWidget;
  pnlGIF->setObjectName("pnlGIF");
  auto* paletteBox = new QGroupBox("Color Palette", pnlGIF);
  optGIFNetscape = Radio("optGIFNetscape", "&Netscape (216 colors)", paletteBox);
  optGIFGray = Radio("optGIFGray", "G&rayscale (255 shades)", paletteBox);
  // A doubled ampersand shows one literal "&" instead of marking an accelerator.
  optGIFMonochrome = Radio("optGIFMonochrome", "&Monochrome (b&&w)", paletteBox);
  optGIFWindows = Radio("optGIFWindows", "&Windows", paletteBox);
  optGIFWinSys20 = Radio("optGIFWinSys20", "Windows &System (20 colors)", paletteBox);
  optGIFNetscape->setChecked(true);
  cbGIFColors = new QComboBox(paletteBox);
  cbGIFColors->setObjectName("cbGIFColors");
  // The counts are kept as text; Options turns the current one into a number, "64" into 64.
  cbGIFColors->addItems({"256", "128", "64", "32", "16", "8"});
  cbGIFColors->setCurrentIndex(0);
  // The id of the clicked button is stored in gifPaletteChoice_ and later cast to
  // GifPaletteChoice, so each button's id is the value that cast receives.
  auto* palettes = new QButtonGroup(this);
  palettes->addButton(optGIFNetscape, 0);
  palettes->addButton(optGIFGray, 1);
  palettes->addButton(optGIFMonochrome, 2);
  palettes->addButton(optGIFWindows, 3);
  palettes->addButton(optGIFWinSys20, 4);
  auto* windowsRow = new QHBoxLayout;
  windowsRow->addWidget(optGIFWindows);
  windowsRow->addWidget(cbGIFColors);
  windowsRow->addWidget(new QLabel("(colors)", paletteBox));
  windowsRow->addStretch();
  auto* paletteLayout = new QVBoxLayout(paletteBox);
  paletteLayout->setSpacing(2);
  paletteLayout->addWidget(optGIFNetscape);
  paletteLayout->addWidget(optGIFGray);
  paletteLayout->addWidget(optGIFMonochrome);
  paletteLayout->addLayout(windowsRow);
  paletteLayout->addWidget(optGIFWinSys20);
  chkGIFOptimized = Check("chkGIFOptimized", "&Optimized", pnlGIF);
  chkGIFOptimized->setChecked(true);
  auto* gifLayout = new QVBoxLayout(pnlGIF);
  gifLayout->setContentsMargins(0, 0, 0, 0);
  gifLayout->addWidget(paletteBox);
  gifLayout->addWidget(chkGIFOptimized);
  gifLayout->addStretch();

  // JPEG options.
  pnlJPEG = new QWidget;
  pnlJPEG->setObjectName("pnlJPEG");
  auto* displayBox = new QGroupBox("Display", pnlJPEG);
  chkJProgress = Check("chkJProgress", "&Progressive Display", displayBox);
  chkJSmooth = Check("chkJSmooth", "S&moothing", displayBox);
  // Smoothing is offered only with progressive display; chkJProgressClick enables it.
  chkJSmooth->setEnabled(false);
  chkJGrayscale = Check("chkJGrayscale", "G&rayscale", displayBox);
  auto* displayLayout = new QVBoxLayout(displayBox);
  displayLayout->setSpacing(2);
  displayLayout->addWidget(chkJProgress);
  displayLayout->addWidget(chkJSmooth);
  displayLayout->addWidget(chkJGrayscale);
  auto* performanceBox = new QGroupBox("Performance", pnlJPEG);
  optJBestQuality = Radio("optJBestQuality", "Best &Quality", performanceBox);
  optJSpdQuality = Radio("optJSpdQuality", "Best &Speed", performanceBox);
  optJBestQuality->setChecked(true);
  auto* performanceLayout = new QVBoxLayout(performanceBox);
  performanceLayout->setSpacing(2);
  performanceLayout->addWidget(optJBestQuality);
  performanceLayout->addWidget(optJSpdQuality);
  auto* qualityBox = new QGroupBox("&Compresson Quality", pnlJPEG);
  trackbar = new QSlider(Qt::Vertical, qualityBox);
  trackbar->setObjectName("trackbar");
  // Five positions, the middle one by default; JpegQualityForSlider turns the position into the
  // JPEG quality.
  trackbar->setRange(0, 4);
  trackbar->setPageStep(1);
  trackbar->setTickInterval(1);
  trackbar->setTickPosition(QSlider::TicksBothSides);
  // Position 0 sits at the top, beside "Excellent".
  trackbar->setInvertedAppearance(true);
  // Keys and the wheel then move the handle the same way the flipped appearance suggests.
  trackbar->setInvertedControls(true);
  trackbar->setValue(2);
  auto* qualityLabels = new QVBoxLayout;
  qualityLabels->addWidget(new QLabel("Excellent", qualityBox));
  qualityLabels->addStretch();
  qualityLabels->addWidget(new QLabel("Poor", qualityBox));
  auto* qualityLayout = new QHBoxLayout(qualityBox);
  qualityLayout->addWidget(trackbar);
  qualityLayout->addLayout(qualityLabels);
  auto* leftColumn = new QVBoxLayout;
  leftColumn->addWidget(displayBox);
  leftColumn->addWidget(performanceBox);
  leftColumn->addStretch();
  auto* jpegLayout = new QHBoxLayout(pnlJPEG);
  jpegLayout->setContentsMargins(0, 0, 0, 0);
  jpegLayout->addLayout(leftColumn, 1);
  jpegLayout->addWidget(qualityBox);

  // BMP options.
  pnlBitmap = new QWidget;
  pnlBitmap->setObjectName("pnlBitmap");
  chkBMono = Check("chkBMono", "&Monochrome (b&&w)", pnlBitmap);
  auto* bitmapLayout = new QVBoxLayout(pnlBitmap);
  bitmapLayout->setContentsMargins(0, 0, 0, 0);
  bitmapLayout->addWidget(chkBMono);
  bitmapLayout->addStretch();

  panels = new QStackedWidget(this);
  panels->addWidget(pnlGIF);
  panels->addWidget(pnlJPEG);
  panels->addWidget(pnlBitmap);

  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setTextVisible(false);
  // Hidden until an export starts.
  Progress->hide();
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");

  auto* top = new QHBoxLayout;
  top->addWidget(lbExport, 1);
  top->addWidget(sbPreview, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Progress, 1);
  bottom->addStretch();
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(instruction);
  layout->addWidget(line);
  layout->addLayout(top, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(formatBox);
  options->addWidget(panels, 1);
  layout->addLayout(options);
  layout->addLayout(bottom);
  // The designed 426 x 436 with room for this desktop's larger fonts.
  resize(sizeHint().expandedTo(QSize(460, 480)));

  connect(lbExport, &QListWidget::itemClicked, this, &TfrmExporter::lbExportClick);
  // The connection drops currentRowChanged's row argument; lbExportClick reads currentRow itself.
  connect(lbExport, &QListWidget::currentRowChanged, this, &TfrmExporter::lbExportClick);
  // idClicked delivers the button id, which both handlers use as their index.
  connect(formats, &QButtonGroup::idClicked, this, &TfrmExporter::optFormatClick);
  connect(palettes, &QButtonGroup::idClicked, this, &TfrmExporter::optGIFPaletteClick);
  connect(chkJProgress, &QCheckBox::clicked, this, &TfrmExporter::chkJProgressClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmExporter::btnOkClick);
  // reject is overridden below to do nothing while exporting.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmExporter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The constructor's setCurrentRow ran before any connection, so the first show draws the initial
  // preview; later shows do not compose it again.
  if (!previewShown_) {
    previewShown_ = true;
    lbExportClick();
  }
}

void TfrmExporter::lbExportClick() {
  // A press makes a row current and its release clicks it: the frame
  // shown is not composed again (that plays every frame before it).
  const int row = lbExport->currentRow();
  // Returns when nothing is current, there is no document, or the row is already shown.
  if (row < 0 || !request_.document || row == previewRow_)
    return;
  previewRow_ = row;
  // Repaints are held off while the pixmap and the label size change, so the scroll area repaints
  // once.
  sbPreview->setUpdatesEnabled(false);
  // A frame that cannot be shown leaves the preview empty.
  const Bitmap picture = ComposedFrame(*request_.document, row);
  imgPreview->setPixmap(picture.Empty() ? QPixmap() : QPixmap::fromImage(ToQImage(picture)));
  // The label takes the picture's size, so the scroll area shows scroll bars for a frame larger
  // than its view.
  imgPreview->adjustSize();
  sbPreview->setUpdatesEnabled(true);
}

void TfrmExporter::optFormatClick(int tag) { panels->setCurrentIndex(tag); }

void TfrmExporter::optGIFPaletteClick(int tag) { gifPaletteChoice_ = tag; }

void TfrmExporter::chkJProgressClick() {
  // Unchecking Progressive also clears Smoothing, so a disabled Smoothing is never left checked.
  if (!chkJProgress->isChecked())
    chkJSmooth->setChecked(false);
  chkJSmooth->setEnabled(chkJProgress->isChecked());
}

// Falls back to GIF when neither of the other two is checked.
ExportFormat TfrmExporter::Format() const {
  if (optJpeg->isChecked())
    return ExportFormat::Jpeg;
  if (optBitmap->isChecked())
    return ExportFormat::Bitmap;
  return ExportFormat::Gif;
}

FrameExportOptions TfrmExporter::Options() const {
  FrameExportOptions options;
  options.format = Format();
  // The combo's count is passed whatever palette is chosen; with Windows and "64" selected, the
  // call is GifPaletteFor with choice 3 and 64.
  options.gifPalette = GifPaletteFor(GifPaletteChoice(gifPaletteChoice_), cbGIFColors->currentText().toInt());
  options.gifOptimized = chkGIFOptimized->isChecked();
  options.jpeg.quality = JpegQualityForSlider(trackbar->value());
  options.jpeg.grayscale = chkJGrayscale->isChecked();
  options.jpeg.progressive = chkJProgress->isChecked();
  options.bmpMonochrome = chkBMono->isChecked();
  return options;
}

std::vector<int> TfrmExporter::SelectedFrames() const {
  std::vector<int> frames;
  // Scans every row, so the frames come in ascending order whatever order they were selected in.
  for (int row = 0; row < lbExport->count(); ++row)
    if (lbExport->item(row)->isSelected())
      frames.push_back(row);
  return frames;
}

QString TfrmExporter::FilterFor(ExportFormat format) {
  switch (format) {
  case ExportFormat::Jpeg: return "Jpg Images (*.jpg)";
  case ExportFormat::Bitmap: return "Bitmap Images (*.bmp)";
  default: return "GIF Images (*.gif)";
  }
}

std::optional<std::vector<int>> TfrmExporter::FramesToWrite(const std::vector<int>& frames, const QString& path,
                                                           ExportFormat format) {
  // The path goes to the 8-bit file-name encoding that ExportFileName works in, and each generated
  // name is decoded back for QFileInfo.
  const std::string chosen = QFile::encodeName(path).toStdString();
  std::vector<int> fresh;
  QStringList existing;
  for (int frame : frames) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(ExportFileName(chosen, format, frame)));
    if (QFileInfo::exists(name))
      existing.append(QFileInfo(name).fileName());
    else
      fresh.push_back(frame);
  }
  // With no clash, every frame is written without asking.
  if (existing.isEmpty())
    return frames;
  constexpr int kNamesShown = 5;
  // Names at most five files: with seven clashing, the first five are listed and ", ..." follows.
  const QString question =
      existing.size() == 1
          ? QString("%1 already exists. Do you want to replace it?").arg(existing.front())
          : QString("%1 files already exist: %2%3. Do you want to replace them?")
                .arg(existing.size())
                .arg(existing.mid(0, kNamesShown).join(", "), existing.size() > kNamesShown ? ", ..." : "");
  // Yes keeps all frames, and No keeps only those without a file, which may leave none. Any other
  // answer gives nullopt, so the caller writes nothing.
  switch (ui_.AskYesNoCancel("Confirm", question + "\nNo writes only the frames whose files do not exist yet.")) {
  case UserInterface::Answer::Yes: return frames;
  case UserInterface::Answer::No: return fresh;
  default: return std::nullopt;
  }
}

void TfrmExporter::btnOkClick() {
  const std::vector<int> frames = SelectedFrames();
  // With nothing to export, the dialog closes as if the export were done.
  if (frames.empty() || !request_.document) {
    accept();
    return;
  }
  const FrameExportOptions options = Options();
  UserInterface::FileDialog dialog;
  dialog.title = "Save As";
  dialog.folder = request_.folder;
  dialog.filter = FilterFor(options.format);
  // A name typed without an extension gets the one of the chosen format.
  static const char* const kSuffixes[] = {"gif", "jpg", "bmp"};
  // The suffix is looked up by the format's integer value.
  dialog.defaultSuffix = kSuffixes[int(options.format)];
  // The chosen name only names the frames' files; those are asked about.
  dialog.confirmOverwrite = false;
  const QString path = ui_.AskSaveFileName(dialog);
  // A cancelled file dialog leaves the export dialog open for another try.
  if (path.isEmpty())
    return;
  const std::optional<std::vector<int>> written = FramesToWrite(frames, path, options.format);
  // Cancel on the confirmation also returns to the dialog.
  if (!written)
    return;

  FrameExportResult result;
  {
    BusyCursor busy;
    // One step per frame written: 12 frames make a range of 0 to 12.
    Progress->setRange(0, int(written->size()));
    Progress->setValue(0);
    Progress->show();
    result = ExportOnWorker(*written, QFile::encodeName(path).toStdString(), options);
  }
  // All failures share one message, and the dialog closes either way.
  if (!result.failures.empty())
    ui_.ShowMessage(UserInterface::Icon::Information, "", "An error occurred exporting one or more images.");
  accept();
}

FrameExportResult TfrmExporter::ExportOnWorker(const std::vector<int>& frames, const std::string& chosenName,
                                               const FrameExportOptions& options) {
  // Hundreds of large frames take many seconds: the window goes on painting
  // and answering meanwhile, its buttons held until the files are written.
  // The worker reads a copy, which shares the pixels.
  TGIFImage document;
  document.Assign(request_.document);
  // Set first, so that Escape and Cancel are ignored through reject until the export ends.
  exporting_ = true;
  btnOk->setEnabled(false);
  btnCancel->setEnabled(false);
  FrameExportResult result;
  std::exception_ptr error;
  try {
    // The worker builds the result, which is read only after RunOnWorker returns; the progress
    // callback reaches the bar only by handing the update to post, for the caller to run.
    RunOnWorker([&](const PostToCaller& post) {
      result = ExportFrames(document, frames, chosenName, options, [this, &post](int done, int) {
        // done is captured by value because the posted update may run after the callback has
        // returned.
        post([this, done] { Progress->setValue(done); });
      });
    });
  } catch (...) {
    // Caught so that the buttons and the flag are restored before the exception is rethrown;
    // otherwise the dialog could no longer be closed.
    error = std::current_exception();
  }
  btnOk->setEnabled(true);
  btnCancel->setEnabled(true);
  exporting_ = false;
  if (error)
    std::rethrow_exception(error);
  return result;
}

void TfrmExporter::reject() {
  // While the worker writes, requests to close are ignored, so the dialog stays until the export
  // ends.
  if (!exporting_)
    QDialog::reject();
}

} // namespace avuz
