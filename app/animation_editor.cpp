#include "animation_editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <exception>

#include "animation_files.h"
#include "bitmap_image.h"
#include "busy_cursor.h"
#include "command_table.h"
#include "frame_routines.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "product_info.h"
#include "program_folder.h"
#include "shell_open.h"
#include "user_interface.h"

namespace avuz {

namespace {

constexpr int kDropOpenDelayMilliseconds = 250;
constexpr int kDefaultDelay = 100;
constexpr int kDisposalItemCount = 4;
// The spin edit holds two decimals; this keeps 0.29 from truncating to 28.
constexpr double kHundredthsTolerance = 1e-6;
// Shown behind a transparent first frame when the swatch shows no colour.
constexpr TColor kWindowColor = RGB(255, 255, 255);

constexpr TPlayOptions kPreviewPlayOptions =
    poThreaded | poTransparent | poAnimate | poLoop | poDither | poDitherOnPaletteDisplay;

// Commands whose dialogs and engines are not part of the editor yet.
bool Implemented(int tag) {
  switch (tag) {
  case cmdSaveAsFlash:
  case cmdImportAvi:
  case cmdSaveFrames:
  case cmdInsertFrame:
  case cmdPaletteDefaults:
  case cmdFrameSizeDefaults:
  case cmdHtmlCode:
  case cmdOptimize: return false;
  default: return true;
  }
}

QString InitialFolder() {
  const QString images = ProgramFolder() + "Images/";
  if (QFileInfo(images).isDir())
    return images;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
    return pictures + '/';
  return QDir::homePath() + '/';
}

QString RowCaption(int number, const QString& source) { return QString("Frame %1 - %2").arg(number).arg(source); }

QString Renumbered(const QString& caption, int number) {
  return QString::fromStdString(RenumberCaption(caption.toStdString(), number));
}

} // namespace

TAnimationEditor::TAnimationEditor(UserInterface& ui, QObject* parent) : QObject(parent), ui_(ui) {
  SetApplicationTitle(QString("%1 Version %2").arg(kProductName, kProductVersion));
  DefaultPlayOptions |= poDirectCanvas;
  InstallDocument(std::make_unique<TGIFImage>());
  lastFolder_ = InitialFolder();
  timerDelayedFileOpen_.setSingleShot(true);
  timerDelayedFileOpen_.setInterval(kDropOpenDelayMilliseconds);
  connect(&timerDelayedFileOpen_, &QTimer::timeout, this, &TAnimationEditor::timerDelayedFileOpenTimer);
  UpdateCommandStates();
}

TAnimationEditor::~TAnimationEditor() {
  // The copies call back into this editor while they play.
  playbackPicture_.Clear();
  previewWindowPicture_.Clear();
}

QString TAnimationEditor::Title() const {
  return QString("%1 Version %2 - %3").arg(kProductName, kProductVersion, fileName_.isEmpty() ? "[UNTITLED]" : fileName_);
}

int TAnimationEditor::SelectedCount() const {
  return int(std::count_if(rows_.begin(), rows_.end(), [](const TFrameRow& row) { return row.selected; }));
}

int TAnimationEditor::FirstSelected() const {
  auto it = std::find_if(rows_.begin(), rows_.end(), [](const TFrameRow& row) { return row.selected; });
  return it == rows_.end() ? -1 : int(it - rows_.begin());
}

bool TAnimationEditor::CommandAllowed(int tag) const {
  auto it = allowed_.find(tag);
  return it == allowed_.end() || it->second;
}

bool TAnimationEditor::CommandAvailable(int tag) const { return Implemented(tag); }

void TAnimationEditor::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    ShowApplicationError(QString::fromUtf8(error.what()));
  }
}

void TAnimationEditor::ShowApplicationError(const QString& message) {
  ui_.ShowMessage(UserInterface::Icon::Error, "", message);
}

void TAnimationEditor::InstallDocument(std::unique_ptr<TGIFImage> document) {
  document->OnFramePaint = [this](TGIFPainter& painter) { FramePainted(painter); };
  document->OnPlayEnd = [this](TGIFPainter& painter) { PlayEnded(painter); };
  document->OnProgress = [this](TProgressStage stage, int percent, const std::string&) { ShowProgress(stage, percent); };
  document->OnPainterError = [this](std::exception_ptr error) {
    QString message;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      message = QString::fromUtf8(e.what());
    } catch (...) {
      return;
    }
    // Reported from inside the painter's calls: a message box's event loop
    // there would let commands free the picture being drawn.
    QMetaObject::invokeMethod(this, [this, message] { ShowApplicationError(message); }, Qt::QueuedConnection);
  };
  document_ = std::move(document);
}

TColor TAnimationEditor::BackgroundForPlayback() const { return controls_.transparentColor.value_or(kWindowColor); }

// Commands -----------------------------------------------------------------

void TAnimationEditor::DispatchCommand(int tag) {
  Guarded([&] {
    if (CommandEnabled(tag))
      RunCommand(tag);
  });
  UpdateCommandStates();
  RefreshPreviewWindow();
}

void TAnimationEditor::RunCommand(int tag) {
  switch (tag) {
  case cmdNew: NewAnimation(); break;
  case cmdOpen: OpenAnimation(); break;
  case cmdExit: emit closeRequested(); break;
  case cmdSave: SaveAnimation(); break;
  case cmdSaveAs: SaveAnimationAs(); break;
  case cmdRemoveFrame: RemoveFrames(); break;
  case cmdSelectAll: SelectAllFrames(); break;
  case cmdMoveUp: MoveFrame(true); break;
  case cmdMoveDown: MoveFrame(false); break;
  case cmdTogglePreview: TogglePreviewWindow(); break;
  case cmdPlay: StartPlayback(); break;
  case cmdPause: StopPlayback(true); break;
  case cmdFirstFrame: GotoFirstFrame(); break;
  case cmdHelpContents: ShellOpenFile(ui_, HelpFilePath()); break;
  case cmdAbout: ui_.ShowAbout(); break;
  case cmdSupport: ShellOpenFile(ui_, kSupportPage); break;
  default: break;
  }
}

void TAnimationEditor::UpdateCommandStates() {
  const int rows = int(rows_.size());
  const int selected = SelectedCount();
  const bool one = selected == 1;
  allowed_ = {
      {cmdPlay, !playing_ && hasContent_ && rows > 1},
      {cmdPause, playing_ && hasContent_},
      {cmdFirstFrame, playing_ && hasContent_},
      {cmdSave, hasContent_},
      {cmdSaveAs, hasContent_},
      {cmdSaveAsFlash, hasContent_},
      {cmdSaveFrames, hasContent_},
      {cmdHtmlCode, hasContent_ && selected > 0},
      {cmdOptimize, hasContent_ && selected > 0},
      {cmdRemoveFrame, selected > 0},
      {cmdInsertFrame, rows == 0 || selected > 0},
      {cmdMoveUp, one && !rows_.front().selected},
      {cmdMoveDown, one && !rows_.back().selected},
  };
  emit commandStatesChanged();
}

void TAnimationEditor::UpdateTitle() { emit titleChanged(); }

bool TAnimationEditor::ConfirmSaveChanges() {
  if (!modified_)
    return true;
  const QString text = fileName_.isEmpty()
                           ? QString("Would you like to save the changes to the UNTITLED Image ?")
                           : QString("Would you like to save the changes to %1 ?").arg(QFileInfo(fileName_).fileName());
  switch (ui_.AskYesNoCancel("Confirm", text)) {
  case UserInterface::Answer::Yes: return SaveAnimation();
  case UserInterface::Answer::No: return true;
  case UserInterface::Answer::Cancel: break;
  }
  return false;
}

void TAnimationEditor::NewAnimation() {
  if (!ConfirmSaveChanges())
    return;
  ResetDocument();
}

void TAnimationEditor::ResetDocument() {
  StopPlayback(true);
  fileName_.clear();
  UpdateTitle();
  modified_ = false;
  document_->Clear();
  stillImage_ = QImage();
  playbackPicture_.Clear();
  ClearFrameRows();
  SetTransparencyControl(false);
  hasContent_ = false;
  emit previewChanged();
  emit controlsChanged();
}

void TAnimationEditor::OpenAnimation() {
  if (!ConfirmSaveChanges())
    return;
  UserInterface::FileDialog dialog;
  dialog.title = "Open";
  dialog.folder = lastFolder_;
  dialog.filter = "GIF Image (*.gif)";
  const QString path = ui_.AskOpenFileName(dialog);
  if (path.isEmpty())
    return;
  lastFolder_ = QFileInfo(path).absolutePath() + '/';
  OpenAnimationFile(path);
  modified_ = false;
}

bool TAnimationEditor::OpenAnimationFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    ui_.ShowMessage(UserInterface::Icon::Error, "File Not Found", "The following file could not be found:\n\n" + path);
    return false;
  }
  // Read into a document of its own: a file that fails half-way leaves the
  // open document as it was.
  auto loaded = std::make_unique<TGIFImage>();
  loaded->OnProgress = document_->OnProgress;
  if (!LoadAnimationFile(ui_, *loaded, path)) {
    ui_.ShowMessage(UserInterface::Icon::Error, "", "Error Loading Image:\n\n" + path);
    return false;
  }
  StopPlayback(true);
  stillImage_ = QImage();
  InstallDocument(std::move(loaded));
  hasContent_ = true;
  fileName_ = path;
  modified_ = false;
  UpdateTitle();

  // The controls show what the file holds; nothing is written back.
  const int loopCount = GetLoopCount(*document_);
  controls_.loopForever = loopCount == 0;
  if (loopCount != 0)
    controls_.playTimes = loopCount;

  RebuildFrameRows();
  if (!rows_.empty())
    SelectRow(0, true);

  // A file with transparency ticks the box without rewriting its frames:
  // their own flags and disposals are what the file plays with.
  const bool transparent = document_->HasTransparency();
  documentTransparent_ = transparent;
  transparencyFlag_ = true;
  SetTransparencyControl(transparent);
  transparencyFlag_ = false;
  emit controlsChanged();
  emit previewChanged();
  return true;
}

bool TAnimationEditor::SaveAnimation() {
  if (playing_)
    StopPlayback(true);
  if (!fileName_.isEmpty())
    return WriteAnimationFile(fileName_);
  return SaveAnimationAs();
}

bool TAnimationEditor::SaveAnimationAs() {
  if (playing_)
    StopPlayback(true);
  UserInterface::FileDialog dialog;
  dialog.title = "Save As";
  dialog.folder = fileName_.isEmpty() ? lastFolder_ : QFileInfo(fileName_).absolutePath();
  dialog.fileName = QFileInfo(fileName_).fileName();
  dialog.filter = "Gif Files (*.gif)";
  dialog.defaultSuffix = "gif";
  const QString path = ui_.AskSaveFileName(dialog);
  if (path.isEmpty())
    return false;
  return WriteAnimationFile(path);
}

bool TAnimationEditor::WriteAnimationFile(const QString& path) {
  NormaliseAnimation(*document_, false, BackgroundForPlayback());
  {
    BusyCursor busy;
    document_->SaveToFile(QFile::encodeName(path).toStdString());
  }
  fileName_ = path;
  modified_ = false;
  UpdateTitle();
  for (int i = 0; i < int(rows_.size()); ++i)
    SelectRow(i, false);
  if (!rows_.empty())
    SelectRow(0, true);
  return true;
}

void TAnimationEditor::SetStatusText(const QString& text, int panel) {
  if (panel < 0 || panel >= kStatusPanelCount)
    return;
  statusTexts_[std::size_t(panel)] = text;
  emit statusChanged();
}

void TAnimationEditor::ShowProgress(TProgressStage stage, int percent) {
  switch (stage) {
  case TProgressStage::psStarting:
    progressVisible_ = true;
    progressPercent_ = 0;
    break;
  case TProgressStage::psRunning: progressPercent_ = std::clamp(percent, 0, 100); break;
  case TProgressStage::psEnding:
    progressVisible_ = false;
    progressPercent_ = 0;
    break;
  }
  emit statusChanged();
}

// Frame rows and properties --------------------------------------------------

void TAnimationEditor::RebuildFrameRows() {
  ClearFrameRows();
  const QString source = QFileInfo(fileName_).fileName();
  for (int i = 0; i < document_->Frames().Count(); ++i) {
    TFrameRow row;
    row.caption = RowCaption(i + 1, source);
    row.sizeText = QString::fromStdString(FrameSizeText(document_->Frames()[i]));
    rows_.push_back(row);
  }
  emit rowsChanged();
}

void TAnimationEditor::ClearFrameRows() {
  rows_.clear();
  emit rowsChanged();
}

void TAnimationEditor::SelectRow(int row, bool selected) {
  if (rows_.at(std::size_t(row)).selected == selected)
    return;
  rows_[std::size_t(row)].selected = selected;
  emit selectionChanged();
  RowSelectionChanged(row, selected);
}

void TAnimationEditor::lvFilesSelectItem(int row, bool selected) {
  Guarded([&] {
    if (row < 0 || row >= int(rows_.size()) || rows_[std::size_t(row)].selected == selected)
      return;
    rows_[std::size_t(row)].selected = selected;
    emit selectionChanged();
    RowSelectionChanged(row, selected);
  });
}

void TAnimationEditor::RowSelectionChanged(int row, bool selected) {
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  if (selected) {
    StopPlayback(true);
    previewCaption_ =
        SelectedCount() < 2 ? QString("Preview - Frame %1").arg(row + 1) : QString("Preview - Multi-Select");
    TGIFSubImage& frame = document_->Frames()[row];
    try {
      // Asking for the mask may render the frame again: the bitmap comes after.
      const Bitmap* mask = frame.HasTransparency() ? frame.TransparencyMask() : nullptr;
      const Bitmap* bitmap = frame.RenderBitmap();
      stillImage_ = !bitmap ? QImage() : mask ? ToQImage(*bitmap, *mask) : ToQImage(*bitmap);
    } catch (const std::exception&) {
      // A frame without any colour table has nothing to show.
      stillImage_ = QImage();
    }
    bool hasControl = false;
    for (const auto& extension : frame.Extensions()) {
      auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension.get());
      if (!control)
        continue;
      hasControl = true;
      SetDelayControl(control->Delay() / 100.0);
      if (control->Disposal() < kDisposalItemCount)
        SetDisposalControl(control->Disposal());
      try {
        controls_.transparentColor = control->TransparentColor();
      } catch (const std::exception&) {
        controls_.transparentColor.reset();
      }
      controls_.transparentIndex = control->TransparentIndex();
    }
    if (!hasControl) {
      // A block that plays as no block does: what the controls show now is
      // what the frame holds, and the animation looks as before.
      SetFrameDisposal(frame, dcNone);
      SetFrameDelay(frame, 0);
      controls_.transparentColor.reset();
      controls_.transparentIndex = 0;
      SetDelayControl(0);
      // Choosing an item from the program runs no change handler.
      controls_.disposalIndex = dcNone;
    }
    emit controlsChanged();
    emit previewChanged();
  } else if (SelectedCount() == 1) {
    // The one row left is shown and edited: show its picture and values.
    RowSelectionChanged(FirstSelected(), true);
    return;
  }
  UpdateCommandStates();
}

void TAnimationEditor::lvFilesMouseDown() {
  allowed_[cmdRemoveFrame] = rows_.size() > 1 && SelectedCount() > 0;
  emit commandStatesChanged();
}

void TAnimationEditor::lvFilesDblClick(int row) {
  if (row < 0 || row >= int(rows_.size()))
    return;
  std::uint8_t& marker = rows_[std::size_t(row)].ownTransparency;
  marker = marker ? 0 : 1;
}

void TAnimationEditor::SetDelayControl(double seconds) {
  delayFlag_ = true;
  spinDelayChange(seconds);
  delayFlag_ = false;
}

void TAnimationEditor::SetDisposalControl(int index) {
  disposalFlag_ = true;
  cboDisposalChange(index);
  disposalFlag_ = false;
}

void TAnimationEditor::SetTransparencyControl(bool checked) {
  if (controls_.imageTransparency == checked)
    return;
  controls_.imageTransparency = checked;
  TransparencyChanged();
}

void TAnimationEditor::EditSelectedFrames(const std::function<void(TGIFSubImage&)>& edit) {
  Guarded([&] {
    const bool wasPlaying = playing_;
    StopPlayback(true);
    modified_ = true;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].selected)
        edit(document_->Frames()[int(i)]);
    RefreshPreviewWindow();
    if (wasPlaying)
      StartPlayback();
  });
}

void TAnimationEditor::spinDelayChange(double seconds) {
  controls_.delaySeconds = std::clamp(seconds, 0.0, kMaxDelaySeconds);
  if (delayFlag_)
    return;
  const int hundredths = int(std::floor(controls_.delaySeconds * 100 + kHundredthsTolerance));
  EditSelectedFrames([hundredths](TGIFSubImage& frame) { SetFrameDelay(frame, hundredths); });
}

void TAnimationEditor::cboDisposalChange(int index) {
  controls_.disposalIndex = index;
  if (disposalFlag_)
    return;
  EditSelectedFrames([index](TGIFSubImage& frame) {
    if (index >= 0 && index < kDisposalItemCount)
      SetFrameDisposal(frame, index);
  });
}

void TAnimationEditor::optLoopForeverClick(bool loopForever) {
  controls_.loopForever = loopForever;
  Guarded([&] { LoopChanged(); });
}

void TAnimationEditor::spinPlayTimesChange(int times) {
  controls_.playTimes = std::clamp(times, 1, kMaxPlayCount);
  Guarded([&] { LoopChanged(); });
}

void TAnimationEditor::LoopChanged() {
  const bool wasPlaying = playing_;
  StopPlayback(true);
  const int before = GetLoopCount(*document_);
  SetLoopCount(*document_, controls_.loopForever ? 0 : controls_.playTimes);
  // The count is saved with the file: a change must not be lost on closing.
  if (GetLoopCount(*document_) != before)
    modified_ = true;
  emit controlsChanged();
  RefreshPreviewWindow();
  if (wasPlaying)
    StartPlayback();
}

void TAnimationEditor::chkAnimationTransClick(bool checked) {
  if (controls_.imageTransparency == checked)
    return;
  controls_.imageTransparency = checked;
  Guarded([&] { TransparencyChanged(); });
}

void TAnimationEditor::TransparencyChanged() {
  const bool wasPlaying = playing_;
  StopPlayback(true);
  emit controlsChanged();
  if (transparencyFlag_ || !hasContent_)
    return;
  const bool checked = controls_.imageTransparency;
  for (const auto& frame : document_->Frames()) {
    try {
      if (!frame->ControlBlock())
        SetFrameDelay(*frame, kDefaultDelay);
      frame->ControlBlock()->SetTransparent(checked);
      frame->ControlBlock()->SetDisposal(dcBackground);
      modified_ = true;
    } catch (const std::exception&) {
      // One frame the model refuses does not keep the others unchanged.
    }
  }
  documentTransparent_ = checked;
  RefreshPreviewWindow();
  if (wasPlaying)
    StartPlayback();
}

void TAnimationEditor::RemoveFrames() {
  const int selected = SelectedCount();
  if (selected == 0)
    return;
  if (rows_.size() == 1 || selected == int(rows_.size())) {
    ui_.ShowMessage(UserInterface::Icon::Warning, "Can't Delete Frame", "The image must have at least one frame.");
    return;
  }
  const int next = std::max(FirstSelected() - 1, 0);
  for (int i = int(rows_.size()) - 1; i >= 0; --i) {
    if (!rows_[std::size_t(i)].selected)
      continue;
    document_->Frames().Delete(i);
    rows_.erase(rows_.begin() + i);
  }
  modified_ = true;
  for (int i = 0; i < int(rows_.size()); ++i)
    rows_[std::size_t(i)].caption = Renumbered(rows_[std::size_t(i)].caption, i + 1);
  emit rowsChanged();
  if (next < int(rows_.size()))
    SelectRow(next, true);
  UpdateCommandStates();
}

void TAnimationEditor::MoveFrame(bool up) {
  const int s = FirstSelected();
  const int t = up ? s - 1 : s + 1;
  if (s < 0 || t < 0 || t >= int(rows_.size()))
    return;
  SwapFrames(s, t, *document_);
  TFrameRow& from = rows_[std::size_t(s)];
  TFrameRow& to = rows_[std::size_t(t)];
  std::swap(from.caption, to.caption);
  from.caption = Renumbered(from.caption, s + 1);
  to.caption = Renumbered(to.caption, t + 1);
  std::swap(from.ownTransparency, to.ownTransparency);
  std::swap(from.sizeText, to.sizeText);
  emit rowsChanged();
  SelectRow(s, false);
  SelectRow(t, true);
  modified_ = true;
}

void TAnimationEditor::SelectAllFrames() {
  for (int i = 0; i < int(rows_.size()); ++i)
    SelectRow(i, true);
}

// Preview and playback ---------------------------------------------------------

void TAnimationEditor::StartPlayback() {
  ++playbackGeneration_;
  playbackVisible_ = true;
  playing_ = true;
  playbackPicture_.Clear();
  playbackPicture_.AssignCopy(*document_);
  if (TGIFImage* copy = playbackPicture_.Graphic()) {
    NormaliseAnimation(*copy, true, BackgroundForPlayback());
    copy->StopPlaying();
    copy->SetPlayOptions(kPreviewPlayOptions);
    copy->OnFramePaint = [this](TGIFPainter& painter) { FramePainted(painter); };
    copy->OnPlayEnd = [this](TGIFPainter& painter) { FramePainted(painter); };
  }
  UpdateCommandStates();
  emit previewChanged();
}

void TAnimationEditor::StopPlayback(bool stopPainter) {
  playbackVisible_ = false;
  playing_ = false;
  if (stopPainter && playbackPicture_.Graphic()) {
    playbackPicture_.Graphic()->StopPlaying();
    playbackPicture_.Clear();
  }
  if (const int first = FirstSelected(); first >= 0)
    previewCaption_ = QString("Preview - Frame %1").arg(first + 1);
  UpdateCommandStates();
  emit previewChanged();
}

void TAnimationEditor::GotoFirstFrame() {
  StopPlayback(true);
  if (!rows_.empty())
    SelectRow(0, true);
}

void TAnimationEditor::FramePainted(TGIFPainter& painter) {
  if (painter.CurrentFrame() < 0) {
    StopPlayback(false);
    return;
  }
  if (playbackVisible_ && painter.Image()) {
    previewCaption_ =
        QString("Playing Frame %1 of %2").arg(painter.CurrentFrame() + 1).arg(painter.Image()->Frames().Count());
    emit previewChanged();
  }
}

void TAnimationEditor::PlayEnded(TGIFPainter&) {
  // Called from the painter's calls, which may run inside drawing the very
  // copy a stop frees: stop once they have returned, unless playback has
  // started again since.
  QMetaObject::invokeMethod(
      this,
      [this, generation = playbackGeneration_] {
        if (generation == playbackGeneration_)
          StopPlayback(true);
      },
      Qt::QueuedConnection);
}

void TAnimationEditor::TogglePreviewWindow() {
  if (previewWindowState_ == TPreviewWindowState::Absent) {
    previewWindowState_ = TPreviewWindowState::Shown;
  } else {
    previewWindowState_ =
        previewWindowState_ == TPreviewWindowState::Shown ? TPreviewWindowState::Hidden : TPreviewWindowState::Shown;
    if (previewWindowState_ == TPreviewWindowState::Hidden)
      previewWindowPicture_.Clear();
  }
  previewWindowPicture_.AssignCopy(*document_);
  emit previewWindowChanged();
}

void TAnimationEditor::RefreshPreviewWindow() {
  if (previewWindowState_ == TPreviewWindowState::Absent)
    return;
  try {
    previewWindowPicture_.Clear();
    previewWindowPicture_.AssignCopy(*document_);
  } catch (const std::exception&) {
    // The floating window shows what it can; editing goes on.
  }
  emit previewWindowChanged();
}

void TAnimationEditor::PreviewWindowClosed() {
  previewWindowPicture_.Clear();
  previewWindowState_ = TPreviewWindowState::Absent;
  emit previewWindowChanged();
}

// Window events ------------------------------------------------------------------

void TAnimationEditor::FilesDropped(const QStringList& files) {
  for (const QString& file : files) {
    if (QFileInfo(file).suffix().toLower() == "gif") {
      pendingDropFile_ = file;
      timerDelayedFileOpen_.start();
      return;
    }
  }
}

void TAnimationEditor::timerDelayedFileOpenTimer() {
  timerDelayedFileOpen_.stop();
  Guarded([&] {
    if (!ConfirmSaveChanges())
      return;
    OpenAnimationFile(pendingDropFile_);
    modified_ = false;
  });
  UpdateCommandStates();
  RefreshPreviewWindow();
}

bool TAnimationEditor::CloseQuery() {
  bool close = false;
  Guarded([&] { close = ConfirmSaveChanges(); });
  UpdateCommandStates();
  return close;
}

void TAnimationEditor::Closing() {
  StopPlayback(true);
  PreviewWindowClosed();
  stillImage_ = QImage();
  emit previewChanged();
}

} // namespace avuz
