#include "animation_editor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numeric>
#include <utility>

#include "animation_files.h"
#include "bitmap_image.h"
#include "busy_cursor.h"
#include "gif/animation_edits.h"
#include "gif/document_snapshot.h"
#include "gif/frame_playback.h"
#include "gif/frame_thumbnail.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "gif/transparent_color_pick.h"
#include "import/import_pass.h"
#include "import/new_animation.h"
#include "editor_import_prompts.h"
#include "flash_export_worker.h"
#include "import_settings.h"
#include "kept_thumbnails.h"
#include "optimize/frame_export.h"
#include "product_info.h"
#include "program_folder.h"
#include "settings_store.h"
#include "shell_open.h"
#include "user_interface.h"

namespace avuz {

namespace {

constexpr int kDropOpenDelayMilliseconds = 250;
// Long enough that typing a value or stepping a spin box measures once.
constexpr int kSavedSizeDelayMilliseconds = 300;
constexpr int kDefaultDelay = 100;
constexpr int kDisposalItemCount = 4;
// The spin edit holds two decimals; this keeps 0.29 from truncating to 28.
constexpr double kHundredthsTolerance = 1e-6;
// Shown behind a transparent first frame when the swatch shows no colour.
constexpr TColor kWindowColor = RGB(255, 255, 255);

QString InitialFolder() {
  const QString images = ProgramFolder() + "Images/";
  if (QFileInfo(images).isDir())
    return images;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
    return pictures + '/';
  return QDir::homePath() + '/';
}

QString FrameSizeText(const TGIFSubImage& frame) { return QString("%1 x %2").arg(frame.Width()).arg(frame.Height()); }

QString DelayText(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  return QString("%1 s").arg((control ? control->Delay() : 0) / 100.0, 0, 'f', 2);
}

constexpr int kThumbnailExtent = 40;

// The rows stand for the same frames from the same files.
template <typename RowA, typename RowB>
bool SameFrames(const std::vector<RowA>& a, const std::vector<RowB>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RowA& x, const RowB& y) { return x.source == y.source; });
}

template <typename RowA, typename RowB>
bool SameSelection(const std::vector<RowA>& a, const std::vector<RowB>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RowA& x, const RowB& y) { return x.selected == y.selected; });
}

} // namespace

TAnimationEditor::TAnimationEditor(UserInterface& ui, QObject* parent) : QObject(parent), ui_(ui) {
  SetApplicationTitle(QString("%1 Version %2").arg(kProductName, kProductVersion));
  DefaultPlayOptions |= poDirectCanvas;
  connect(&playback_, &PreviewPlayback::playingChanged, this, &TAnimationEditor::PlaybackChanged);
  connect(&playback_, &PreviewPlayback::captionChanged, this, &TAnimationEditor::previewChanged);
  connect(&playback_, &PreviewPlayback::windowChanged, this, &TAnimationEditor::previewWindowChanged);
  InstallDocument(std::make_unique<TGIFImage>());
  lastFolder_ = InitialFolder();
  recentFiles_ = ReadSettingList(kRecentFilesValue);
  showComposed_ = ReadSettingFlag(kShowComposedValue, false);
  timerDelayedFileOpen_.setSingleShot(true);
  timerDelayedFileOpen_.setInterval(kDropOpenDelayMilliseconds);
  connect(&timerDelayedFileOpen_, &QTimer::timeout, this, &TAnimationEditor::timerDelayedFileOpenTimer);
  thumbnailTimer_.setSingleShot(true);
  thumbnailTimer_.setInterval(0);
  connect(&thumbnailTimer_, &QTimer::timeout, this, &TAnimationEditor::MakeNextThumbnail);
  savedSizeTimer_.setSingleShot(true);
  savedSizeTimer_.setInterval(kSavedSizeDelayMilliseconds);
  connect(&savedSizeTimer_, &QTimer::timeout, this, &TAnimationEditor::MeasureSavedSize);
  connect(&savedSize_, &TSavedSizeEstimate::measured, this, &TAnimationEditor::UpdateCommandStates);
  UpdateCommandStates();
}

TAnimationEditor::~TAnimationEditor() {
  // The playing copies stop with the player; nothing is to be shown then.
  disconnect(&playback_, nullptr, this, nullptr);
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

CommandState TAnimationEditor::CurrentCommandState() const {
  CommandState state;
  state.hasContent = hasContent_;
  state.playing = Playing();
  state.rows = int(rows_.size());
  state.selected = SelectedCount();
  state.firstSelected = !rows_.empty() && rows_.front().selected;
  state.lastSelected = !rows_.empty() && rows_.back().selected;
  state.canUndo = history_.CanUndo();
  state.canRedo = history_.CanRedo();
  state.recentFiles = int(recentFiles_.size());
  return state;
}

bool TAnimationEditor::CommandAllowed(int tag) const {
  if (tag == cmdRemoveFrame && removeAllowedByPress_)
    return *removeAllowedByPress_;
  return FindCommand(tag).Allowed(CurrentCommandState());
}

QString TAnimationEditor::CommandCaption(int tag) const {
  const QString caption = FindCommand(tag).caption;
  if (tag == cmdUndo && history_.CanUndo())
    return caption + ' ' + history_.UndoLabel();
  if (tag == cmdRedo && history_.CanRedo())
    return caption + ' ' + history_.RedoLabel();
  return caption;
}

QString TAnimationEditor::PreviewCaption() const {
  return Playing() && !playback_.Caption().isEmpty() ? playback_.Caption() : stillCaption_;
}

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
  // The playing copies take these over.
  document->OnFramePaint = [this](TGIFPainter& painter) { playback_.FramePainted(painter); };
  document->OnPlayEnd = [this](TGIFPainter&) { playback_.PlayEnded(); };
  document->OnProgress = [this](TProgressStage stage, int percent, const std::string& message) {
    if (importing_)
      SetStatusText(QString::fromStdString(message), 2);
    else
      ShowProgress(stage, percent);
  };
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
  composedStill_.Reset();
  history_.Clear();
}

TColor TAnimationEditor::BackgroundForPlayback() const { return controls_.transparentColor.value_or(kWindowColor); }

// Commands -----------------------------------------------------------------

void TAnimationEditor::DispatchCommand(int tag) {
  Guarded([&] {
    if (CommandEnabled(tag))
      FindCommand(tag).run(*this);
  });
  UpdateCommandStates();
  RefreshPreviewWindow();
}

void TAnimationEditor::UpdateCommandStates() {
  removeAllowedByPress_.reset();
  emit commandStatesChanged();
}

void TAnimationEditor::UpdateTitle() { emit titleChanged(); }

void TAnimationEditor::RememberFile(const QString& path) {
  constexpr int kRecentCount = 8;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  recentFiles_.removeAll(absolute);
  recentFiles_.prepend(absolute);
  while (recentFiles_.size() > kRecentCount)
    recentFiles_.removeLast();
  WriteSettingList(kRecentFilesValue, recentFiles_);
  emit recentFilesChanged();
}

void TAnimationEditor::OpenRecentFile(const QString& path) {
  Guarded([&] {
    if (!QFileInfo::exists(path)) {
      // Gone since: it leaves the list, and the user is told as for Open,
      // without first being asked to save changes for nothing.
      recentFiles_.removeAll(path);
      WriteSettingList(kRecentFilesValue, recentFiles_);
      emit recentFilesChanged();
      OpenAnimationFile(path);
      return;
    }
    if (ConfirmSaveChanges())
      OpenAnimationFile(path);
  });
  UpdateCommandStates();
  RefreshPreviewWindow();
}

QString TAnimationEditor::DocumentFacts() const {
  if (!hasContent_)
    return {};
  int hundredths = 0;
  for (const auto& frame : document_->Frames())
    hundredths += ShownDelay(*frame);
  const int loops = GetLoopCount(*document_);
  QString facts = QString("%1 frame%2, %3 x %4, %5 s per pass, %6")
                      .arg(document_->Frames().Count())
                      .arg(document_->Frames().Count() == 1 ? "" : "s")
                      .arg(document_->Width())
                      .arg(document_->Height())
                      .arg(hundredths / 100.0, 0, 'f', 2)
                      .arg(loops == 0 ? QString("loops forever") : QString("plays %1 time%2").arg(loops).arg(loops == 1 ? "" : "s"));
  if (!fileName_.isEmpty() && QFileInfo::exists(fileName_))
    facts += QString(", %1 KB on disk").arg(QFileInfo(fileName_).size() / 1024.0, 0, 'f', 1);
  if (const auto bytes = savedSize_.Bytes(); bytes && modified_)
    facts += QString(", %1 KB if saved now").arg(double(*bytes) / 1024.0, 0, 'f', 1);
  // Short, for the status bar; ReadWarnings tells which.
  if (!readWarnings_.isEmpty())
    facts += ", read with warnings";
  return facts;
}

void TAnimationEditor::UpdateSavedSizeEstimate() {
  if (modified_ && hasContent_) {
    savedSizeTimer_.start();
    return;
  }
  savedSizeTimer_.stop();
  savedSize_.Clear();
}

void TAnimationEditor::MeasureSavedSize() {
  if (!modified_ || !hasContent_)
    return;
  auto copy = std::make_unique<TGIFImage>();
  // Copying is quick and must not flash the progress bar.
  const auto progress = std::exchange(document_->OnProgress, nullptr);
  copy->Assign(document_.get());
  document_->OnProgress = progress;
  // Measured as Save would write it.
  NormaliseAnimation(*copy, false, BackgroundForPlayback());
  savedSize_.Measure(std::move(copy));
  UpdateCommandStates();
}

void TAnimationEditor::ShowHelp() { ShellOpenFile(ui_, HelpFilePath()); }

void TAnimationEditor::ShowAbout() { ui_.ShowAbout(); }

void TAnimationEditor::ShowSupport() { ShellOpenFile(ui_, kSupportPage); }

void TAnimationEditor::ShowHtmlCode() {
  ui_.ShowHtmlCode(QFileInfo(fileName_).fileName(), document_->Width(), document_->Height());
}

void TAnimationEditor::ExportFrames() {
  UserInterface::ExporterRequest request;
  request.document = document_.get();
  for (int row = 0; row < int(rows_.size()); ++row) {
    request.captions.append(rows_[std::size_t(row)].caption);
    if (rows_[std::size_t(row)].selected)
      request.selected.push_back(row);
  }
  request.folder = fileName_.isEmpty() ? lastFolder_ : QFileInfo(fileName_).absolutePath();
  ui_.ShowExporter(request);
}

void TAnimationEditor::ShowOptimizeWizard() {
  std::unique_ptr<TGIFImage> optimized = ui_.RunOptimizeWizard(*document_);
  if (!optimized)
    return;
  Edit("Optimize", [&] {
    // Through a snapshot: the document keeps its listeners, and the copy's
    // pixels are shared, not copied.
    DocumentSnapshot::Take(*optimized, nullptr)->Restore(*document_);
    const int count = document_->Frames().Count();
    if (count != int(rows_.size())) {
      // Frames went: which row stood for which frame is lost with them.
      const bool oneSource = std::all_of(rows_.begin(), rows_.end(),
                                         [&](const TFrameRow& row) { return row.source == rows_.front().source; });
      const QString source = oneSource && !rows_.empty() ? rows_.front().source : QFileInfo(fileName_).fileName();
      rows_.assign(std::size_t(count), TFrameRow{});
      for (TFrameRow& row : rows_)
        row.source = source;
      if (!rows_.empty())
        rows_.front().selected = true;
    }
    for (TFrameRow& row : rows_)
      row.thumbnail = QImage();
  });
  emit selectionChanged();
}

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
  RunNewAnimationWizard();
}

void TAnimationEditor::RunNewAnimationWizard() {
  const std::optional<UserInterface::NewAnimationChoices> choices = ui_.RunNewAnimationWizard();
  // The pictures, their delay and looping and the transparency are one step:
  // Undo takes the new animation back whole, not part by part.
  Edit("New Animation", [&] {
    if (choices) {
      ImportPictures(choices->images, ImportPlace::Append);
      if (hasContent_)
        ApplyLoopAndDelay(*document_, choices->loopInfinite, choices->loopCount,
                          DelayHundredths(choices->delaySeconds));
    }
    if (!rows_.empty())
      SelectRow(0, true);
    chkAnimationTransClick(true);
  });
  if (hasContent_)
    ShowLoopCount();
  emit controlsChanged();
}

void TAnimationEditor::InsertFrames() {
  UserInterface::FileDialog dialog;
  dialog.title = "Insert Frame";
  dialog.folder = lastFolder_;
  dialog.filter = PictureFileFilter();
  const QStringList paths = ui_.AskOpenFileNames(dialog);
  if (paths.isEmpty())
    return;
  lastFolder_ = QFileInfo(paths.constFirst()).absolutePath() + '/';
  ImportPictures(paths, ImportPlace::AfterSelection);
}

void TAnimationEditor::PicturesDropped(const QStringList& files, int row) {
  Guarded([&] { ImportPictures(files, ImportPlace::AtRow, row); });
  UpdateCommandStates();
  RefreshPreviewWindow();
}

void TAnimationEditor::ImportPictures(const QStringList& paths, ImportPlace place, int row) {
  std::vector<std::string> files;
  for (const QString& path : paths)
    files.push_back(QFile::encodeName(path).toStdString());
  EditorImportPrompts prompts(ui_);
  prompts.onPictureStarting = [&](int index, int count, const std::string& path) {
    SetStatusText(QString("Converting %1 (%2 of %3)...")
                      .arg(QFileInfo(QFile::decodeName(path.c_str())).fileName())
                      .arg(index + 1)
                      .arg(count),
                  1);
    ShowProgress(index == 0 ? TProgressStage::psStarting : TProgressStage::psRunning, index * 100 / count);
    // The window shows how far the pass has come.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  auto source = [](const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).fileName(); };
  prompts.onFrameAdded = [&](int index, const std::string& path) {
    TFrameRow added;
    added.source = source(path);
    rows_.insert(rows_.begin() + index, added);
  };
  prompts.onAnimationReplaced = [&](const std::string& path) {
    rows_.assign(std::size_t(document_->Frames().Count()), TFrameRow{});
    for (TFrameRow& replaced : rows_)
      replaced.source = source(path);
  };

  BusyCursor busy;
  // The pass reports its own progress per picture; the frames' conversions
  // would show and hide the bar for each one.
  importing_ = true;
  struct EndOfPass {
    TAnimationEditor& editor;
    ~EndOfPass() {
      editor.importing_ = false;
      editor.ShowProgress(TProgressStage::psEnding, 100);
      editor.SetStatusText(" ", 1);
      editor.SetStatusText("", 2);
    }
  } end{*this};
  Edit("Insert Frames", [&] {
    TImportPass pass(*document_, prompts, hasContent_);
    std::vector<bool> selection = Selection();
    switch (place) {
    case ImportPlace::AfterSelection: pass.Insert(files, selection); break;
    case ImportPlace::AtRow: pass.InsertAt(files, row, selection); break;
    case ImportPlace::Append: pass.Append(files); break;
    }
    if (place != ImportPlace::Append)
      for (std::size_t i = 0; i < rows_.size() && i < selection.size(); ++i)
        rows_[i].selected = selection[i];
    // An animated GIF that became the whole animation leaves no row
    // selected: its first frame is shown, as after Open.
    if (!rows_.empty() && FirstSelected() < 0)
      rows_.front().selected = true;
    hasContent_ = !rows_.empty();
  });
  emit selectionChanged();
}

void TAnimationEditor::ShowPaletteDefaults() { AskPaletteDefaults(ui_); }

void TAnimationEditor::ShowFrameSizeDefaults() { AskFrameSizeAction(ui_, true); }

void TAnimationEditor::ResetDocument() {
  StopPlayback();
  fileName_.clear();
  UpdateTitle();
  modified_ = false;
  UpdateSavedSizeEstimate();
  document_->Clear();
  composedStill_.Reset();
  readWarnings_.clear();
  // Before the controls follow: clearing them is no edit of the document.
  hasContent_ = false;
  history_.Clear();
  stillImage_ = QImage();
  rows_.clear();
  emit rowsChanged();
  SetTransparencyControl(false);
  // Nothing of the document before may stay on show.
  controls_ = TPropertyControls{};
  stillCaption_.clear();
  emit previewChanged();
  emit controlsChanged();
  UpdateCommandStates();
}

void TAnimationEditor::OpenAnimation() {
  if (!ConfirmSaveChanges())
    return;
  UserInterface::FileDialog dialog;
  dialog.title = "Open";
  dialog.folder = lastFolder_;
  // Files named otherwise can be GIF files too.
  dialog.filter = "GIF Image (*.gif);;All files (*)";
  const QString path = ui_.AskOpenFileName(dialog);
  if (path.isEmpty())
    return;
  lastFolder_ = QFileInfo(path).absolutePath() + '/';
  // A file that fails to open leaves the document as it was, edits included.
  OpenAnimationFile(path);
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
  // What the reader tolerated, a file cut short above all, stays among the
  // facts of the document until it is saved: saving keeps only what could
  // be read.
  QStringList tolerated;
  loaded->OnDiagnostic = [&tolerated](const void*, int, const std::string& message) {
    if (!tolerated.contains(QString::fromStdString(message)))
      tolerated.push_back(QString::fromStdString(message));
  };
  QString reason;
  if (!LoadAnimationFile(ui_, *loaded, path, reason)) {
    // One box says it all: what the user tried, and why it failed.
    ui_.ShowMessage(UserInterface::Icon::Error, "",
                    QString("Error loading %1! RED Avuzidar does not support the file type or it is a corrupted "
                            "file.\n\nError Loading Image:\n\n%1")
                        .arg(path),
                    reason);
    return false;
  }
  loaded->OnDiagnostic = nullptr;
  StopPlayback();
  stillImage_ = QImage();
  InstallDocument(std::move(loaded));
  hasContent_ = true;
  fileName_ = path;
  modified_ = false;
  UpdateSavedSizeEstimate();
  UpdateTitle();
  RememberFile(path);

  // The controls show what the file holds; nothing is written back.
  ShowLoopCount();
  RebuildFrameRows();
  if (!rows_.empty())
    SelectRow(0, true);

  // A file with transparency ticks the box without rewriting its frames:
  // their own flags and disposals are what the file plays with.
  documentTransparent_ = document_->HasTransparency();
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  emit controlsChanged();
  emit previewChanged();
  readWarnings_ = tolerated.join("; ");
  UpdateCommandStates();
  return true;
}

bool TAnimationEditor::SaveAnimation() {
  StopPlayback();
  if (!fileName_.isEmpty())
    return WriteAnimationFile(fileName_);
  return SaveAnimationAs();
}

bool TAnimationEditor::SaveAnimationAs() {
  StopPlayback();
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
    // A large file takes seconds: the window first repaints where the
    // file dialog was.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    document_->SaveToFile(QFile::encodeName(path).toStdString());
  }
  if (path != fileName_) {
    // The steps kept belong to the file written now: Undo must not send a
    // later Save back to the file saved away from.
    history_.ForEachState([&](EditorState& state) {
      if (state.fileName == fileName_)
        state.fileName = path;
    });
  }
  fileName_ = path;
  modified_ = false;
  readWarnings_.clear();
  UpdateSavedSizeEstimate();
  history_.MarkClean();
  UpdateTitle();
  RememberFile(path);
  for (int i = 0; i < int(rows_.size()); ++i)
    SelectRow(i, false);
  if (!rows_.empty())
    SelectRow(0, true);
  return true;
}

void TAnimationEditor::SaveAsFlash() {
  StopPlayback();
  UserInterface::FileDialog dialog;
  dialog.title = "Save As Macromedia Flash";
  dialog.folder = fileName_.isEmpty() ? lastFolder_ : QFileInfo(fileName_).absolutePath();
  // The animation's name with ".swf" for its extension; ".swf" untitled.
  QString name = QFileInfo(fileName_).fileName();
  if (const int dot = name.lastIndexOf('.'); dot >= 0)
    name.truncate(dot);
  dialog.fileName = name + ".swf";
  dialog.filter = "Macromedia Flash (*.swf)";
  dialog.defaultSuffix = "swf";
  const QString path = ui_.AskSaveFileName(dialog);
  // Whatever happens, the status panels end as they were before the export.
  struct StatusReset {
    TAnimationEditor& editor;
    ~StatusReset() {
      editor.ShowProgress(TProgressStage::psEnding, 100);
      editor.SetStatusText(" ", 1);
      editor.SetStatusText("", 2);
    }
  };
  {
    StatusReset reset{*this};
    if (path.isEmpty())
      return;
    BusyCursor busy;
    NormaliseAnimation(*document_, false, BackgroundForPlayback());
    SetStatusText("Initializing GIF for Flash Movie conversion, one moment please...", 2);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A long animation takes a while: the status bar shows how far it is.
    ShowProgress(TProgressStage::psStarting, 0);
    ExportFlashOnWorker(*document_, QFile::encodeName(path).toStdString(),
                        [this](int done, int total) { ShowProgress(TProgressStage::psRunning, done * 100 / total); });
  }
  const int loopCount = GetLoopCount(*document_);
  ui_.ShowFlashHtml(document_->Width(), document_->Height(), QFileInfo(path).fileName(), loopCount != 1);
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

// The edit path ----------------------------------------------------------------

TAnimationEditor::EditorState TAnimationEditor::CaptureState(const EditorState* previous) const {
  std::vector<RowState> rows;
  rows.reserve(rows_.size());
  for (const TFrameRow& row : rows_)
    rows.push_back({row.source, row.ownTransparency, row.selected});
  EditorState state{DocumentSnapshot::Take(*document_, previous ? previous->document.get() : nullptr), nullptr,
                    documentTransparent_, fileName_};
  if (previous && *previous->rows == rows)
    state.rows = previous->rows;
  else
    state.rows = std::make_shared<const std::vector<RowState>>(std::move(rows));
  return state;
}

void TAnimationEditor::Edit(const QString& label, const std::function<void()>& change, EditMerge merge) {
  // An edit made within another belongs to the other's step.
  if (editing_) {
    change();
    return;
  }
  const bool wasPlaying = Playing();
  StopPlayback();
  EditorState before = CaptureState(history_.Latest());
  std::exception_ptr failure;
  editing_ = true;
  try {
    change();
  } catch (...) {
    // What changed before the failure is kept, and can be undone.
    failure = std::current_exception();
  }
  editing_ = false;
  EditorState after = CaptureState(&before);
  if (!after.document->SameAs(*before.document) || !SameFrames(*after.rows, *before.rows) ||
      after.documentTransparent != before.documentTransparent || after.fileName != before.fileName) {
    const EditorState* last = history_.Latest();
    const bool merged = merge == EditMerge::Typed && last && SameSelection(*last->rows, rows_);
    // The panel already shows an edit made with it, and a box being typed
    // in must keep its text; frames that moved or went are shown anew.
    const bool panelChanged = !SameFrames(*after.rows, *before.rows) || !SameSelection(*after.rows, *before.rows);
    history_.Record(label, std::move(before), std::move(after), merged);
    modified_ = true;
    DocumentReplaced(panelChanged);
  }
  if (wasPlaying)
    StartPlayback();
  if (failure)
    std::rethrow_exception(failure);
}

void TAnimationEditor::RestoreState(const EditorState& state) {
  const bool wasPlaying = Playing();
  StopPlayback();
  const KeptThumbnails thumbnails(*document_, rows_);
  state.document->Restore(*document_);
  rows_.assign(state.rows->size(), TFrameRow{});
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const RowState& row = (*state.rows)[i];
    rows_[i].source = row.source;
    rows_[i].ownTransparency = row.ownTransparency;
    rows_[i].selected = row.selected;
    if (int(i) < document_->Frames().Count())
      rows_[i].thumbnail = thumbnails.For(document_->Frames()[int(i)]);
  }
  documentTransparent_ = state.documentTransparent;
  hasContent_ = !rows_.empty();
  if (fileName_ != state.fileName) {
    fileName_ = state.fileName;
    UpdateTitle();
  }
  modified_ = !history_.IsClean();
  DocumentReplaced(true);
  if (wasPlaying)
    StartPlayback();
}

void TAnimationEditor::KeepChangesMadeOutsideSteps() {
  const EditorState* current = history_.Latest() ? history_.Latest() : history_.Next();
  if (!current)
    return;
  const auto now = DocumentSnapshot::Take(*document_, current->document.get());
  history_.ForCurrentState([&](EditorState& state) {
    if (!now->SameAs(*state.document))
      state.document = now;
  });
}

void TAnimationEditor::Undo() {
  if (!history_.CanUndo())
    return;
  KeepChangesMadeOutsideSteps();
  RestoreState(history_.Undo());
}

void TAnimationEditor::Redo() {
  if (!history_.CanRedo())
    return;
  KeepChangesMadeOutsideSteps();
  RestoreState(history_.Redo());
}

void TAnimationEditor::DocumentReplaced(bool showPanel) {
  composedStill_.Reset();
  RefreshRowTexts();
  emit rowsChanged();
  if (showPanel) {
    transparencyFlag_ = true;
    SetTransparencyControl(documentTransparent_);
    transparencyFlag_ = false;
    ShowLoopCount();
    ShowSelectedFrame();
    emit controlsChanged();
  } else if (const int first = FirstSelected(); first >= 0) {
    RenderStill(first);
  }
  RefreshPreviewWindow();
  UpdateSavedSizeEstimate();
  UpdateCommandStates();
  emit previewChanged();
}

// Frame rows and properties --------------------------------------------------

void TAnimationEditor::RebuildFrameRows() {
  rows_.assign(std::size_t(document_->Frames().Count()), TFrameRow{});
  const QString source = QFileInfo(fileName_).fileName();
  for (TFrameRow& row : rows_)
    row.source = source;
  RefreshRowTexts();
  emit rowsChanged();
}

void TAnimationEditor::RefreshRowTexts() {
  thumbnailTimer_.start();
  for (int i = 0; i < int(rows_.size()); ++i) {
    TFrameRow& row = rows_[std::size_t(i)];
    row.caption = row.source.isEmpty() ? QString("Frame %1").arg(i + 1)
                                       : QString("Frame %1 - %2").arg(i + 1).arg(row.source);
    row.sizeText = i < document_->Frames().Count() ? FrameSizeText(document_->Frames()[i]) : QString();
    row.delayText = i < document_->Frames().Count() ? DelayText(document_->Frames()[i]) : QString();
  }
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
    if (row < 0 || row >= int(rows_.size()))
      return;
    SelectRow(row, selected);
  });
}

void TAnimationEditor::lvFilesSelectItems(const std::vector<int>& rows, bool selected) {
  Guarded([&] { SelectRows(rows, selected); });
}

void TAnimationEditor::SelectRows(const std::vector<int>& rows, bool selected) {
  std::vector<int> changed;
  for (int row : rows) {
    if (row < 0 || row >= int(rows_.size()) || rows_[std::size_t(row)].selected == selected)
      continue;
    rows_[std::size_t(row)].selected = selected;
    changed.push_back(row);
  }
  if (changed.empty())
    return;
  emit selectionChanged();
  // Only the last row's frame stays on show: rendering each in turn held
  // the window for seconds on a long animation.
  if (selected)
    for (std::size_t i = 0; i + 1 < changed.size(); ++i)
      GiveControlBlock(document_->Frames()[changed[i]]);
  RowSelectionChanged(changed.back(), selected);
}

void TAnimationEditor::ShowSelectedFrame() {
  if (rows_.empty())
    stillImage_ = QImage();
  if (const int first = FirstSelected(); first >= 0)
    RowSelectionChanged(first, true);
}

void TAnimationEditor::MakeNextThumbnail() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].thumbnail.isNull())
      continue;
    QImage picture;
    try {
      const Bitmap small = FrameThumbnail(document_->Frames()[int(i)], kThumbnailExtent);
      if (!small.Empty()) {
        picture = QImage(small.Width(), small.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < small.Height(); ++y)
          std::memcpy(picture.scanLine(y), small.ScanLine(y), std::size_t(small.Width()) * 4);
      }
    } catch (const std::exception&) {
      // A frame without colours gets an empty picture.
    }
    if (picture.isNull()) {
      picture = QImage(1, 1, QImage::Format_ARGB32);
      picture.fill(Qt::transparent);
    }
    rows_[i].thumbnail = picture;
    emit rowChanged(int(i));
    // One per turn of the event loop: the window stays responsive.
    thumbnailTimer_.start();
    return;
  }
}

void TAnimationEditor::ToggleComposedStill() {
  showComposed_ = !showComposed_;
  WriteSettingFlag(kShowComposedValue, showComposed_);
  composedStill_.Reset();
  if (const int first = FirstSelected(); first >= 0)
    RenderStill(first);
  emit previewChanged();
}

QString TAnimationEditor::StillCaption() const {
  // The frame on show, while it is one of the selection.
  const bool shownSelected = stillRow_ >= 0 && stillRow_ < int(rows_.size()) && rows_[std::size_t(stillRow_)].selected;
  const int row = shownSelected ? stillRow_ : FirstSelected();
  const int count = SelectedCount();
  return count < 2 ? QString("Preview - Frame %1").arg(row + 1)
                   : QString("Preview - Frame %1 (%2 selected)").arg(row + 1).arg(count);
}

void TAnimationEditor::RenderStill(int row) {
  stillRow_ = row;
  if (showComposed_) {
    // Played on a copy, which shares the pixels: the document keeps no
    // renderings of the frames before.
    const Bitmap composed = composedStill_.Compose(*document_, row);
    stillImage_ = composed.Width() > 0 ? ToQImage(composed) : QImage();
    return;
  }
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
  // The still holds the picture now; a rendering kept per frame looked at
  // would grow by a screenful with every frame the user clicks through.
  frame.DropBitmap();
}

void TAnimationEditor::RowSelectionChanged(int row, bool selected) {
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  if (selected) {
    StopPlayback();
    RenderStill(row);
    stillCaption_ = StillCaption();
    TGIFSubImage& frame = document_->Frames()[row];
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
      GiveControlBlock(frame);
      controls_.transparentColor.reset();
      controls_.transparentIndex = 0;
      SetDelayControl(0);
      // Choosing an item from the program runs no change handler.
      controls_.disposalIndex = dcNone;
    }
    ShowMixedValues();
    emit controlsChanged();
    emit previewChanged();
  } else if (SelectedCount() > 0) {
    // The rows left are shown and edited: the picture on show while it is
    // one of them, the caption's count and the values they share.
    const bool shownLeft = stillRow_ >= 0 && stillRow_ < int(rows_.size()) && rows_[std::size_t(stillRow_)].selected;
    RowSelectionChanged(shownLeft ? stillRow_ : FirstSelected(), true);
    return;
  }
  UpdateCommandStates();
}

void TAnimationEditor::GiveControlBlock(TGIFSubImage& frame) {
  if (frame.ControlBlock())
    return;
  // A block that plays as no block does: what the controls show is what
  // the frame holds, and the animation looks as before.
  SetFrameDisposal(frame, dcNone);
  SetFrameDelay(frame, 0);
}

void TAnimationEditor::ShowMixedValues() {
  controls_.delayMixed = false;
  std::optional<int> delay, disposal;
  bool disposalMixed = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].selected)
      continue;
    const TGIFGraphicControlExtension* control = document_->Frames()[int(i)].ControlBlock();
    const int frameDelay = control ? control->Delay() : 0;
    const int frameDisposal = control ? control->Disposal() : int(dcNone);
    controls_.delayMixed |= delay && *delay != frameDelay;
    disposalMixed |= disposal && *disposal != frameDisposal;
    delay = frameDelay;
    disposal = frameDisposal;
  }
  if (disposalMixed)
    controls_.disposalIndex = -1;
}

void TAnimationEditor::lvFilesMouseDown() {
  removeAllowedByPress_ = rows_.size() > 1 && SelectedCount() > 0;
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

void TAnimationEditor::ShowLoopCount() {
  const int loopCount = GetLoopCount(*document_);
  controls_.loopForever = loopCount == 0;
  if (loopCount != 0)
    controls_.playTimes = loopCount;
}

void TAnimationEditor::EditSelectedFrames(const QString& label, const std::function<void(TGIFSubImage&)>& edit,
                                          EditMerge merge) {
  Guarded([&] {
    Edit(
        label,
        [&] {
          for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].selected)
              edit(document_->Frames()[int(i)]);
        },
        merge);
  });
}

void TAnimationEditor::spinDelayChange(double seconds) {
  controls_.delaySeconds = std::clamp(seconds, 0.0, kMaxDelaySeconds);
  if (delayFlag_)
    return;
  controls_.delayMixed = false;
  const int hundredths = int(std::floor(controls_.delaySeconds * 100 + kHundredthsTolerance));
  EditSelectedFrames(
      "Change Delay", [hundredths](TGIFSubImage& frame) { SetFrameDelay(frame, hundredths); }, EditMerge::Typed);
}

void TAnimationEditor::cboDisposalChange(int index) {
  controls_.disposalIndex = index;
  if (disposalFlag_)
    return;
  EditSelectedFrames("Change Disposal", [index](TGIFSubImage& frame) {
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
  // The count is saved with the file: a change must not be lost on closing.
  Edit(
      "Loop Count", [&] { SetLoopCount(*document_, controls_.loopForever ? 0 : controls_.playTimes); },
      EditMerge::Typed);
  emit controlsChanged();
}

void TAnimationEditor::chkAnimationTransClick(bool checked) {
  if (controls_.imageTransparency == checked)
    return;
  controls_.imageTransparency = checked;
  Guarded([&] { TransparencyChanged(); });
}

void TAnimationEditor::TransparencyChanged() {
  emit controlsChanged();
  if (transparencyFlag_ || !hasContent_)
    return;
  const bool checked = controls_.imageTransparency;
  Edit("Transparency", [&] {
    for (const auto& frame : document_->Frames()) {
      try {
        if (!frame->ControlBlock())
          SetFrameDelay(*frame, kDefaultDelay);
        frame->ControlBlock()->SetTransparent(checked);
        frame->ControlBlock()->SetDisposal(dcBackground);
      } catch (const std::exception&) {
        // One frame the model refuses does not keep the others unchanged.
      }
    }
    documentTransparent_ = checked;
    for (TFrameRow& row : rows_)
      row.thumbnail = QImage();
  });
}

void TAnimationEditor::btnSelectTransColorClick() {
  const int first = FirstSelected();
  if (first < 0)
    return;
  Guarded([&] {
    if (first == 0)
      PickGlobalTransparentColor();
    else
      PickFrameTransparentColor();
  });
}

void TAnimationEditor::PickGlobalTransparentColor() {
  if (rows_.empty())
    return;
  const auto pick = ui_.PickTransparentColor(*document_, 0, controls_.transparentIndex,
                                             controls_.transparentColor.value_or(RGB(0, 0, 0)));
  if (!pick)
    return;
  std::vector<bool> ownTransparency;
  for (const TFrameRow& row : rows_)
    ownTransparency.push_back(row.ownTransparency != 0);
  std::vector<int> full;
  {
    BusyCursor busy;
    Edit("Transparent Color", [&] {
      full = avuz::PickGlobalTransparentColor(*document_, pick->color, ownTransparency);
      for (TFrameRow& row : rows_)
        row.thumbnail = QImage();
    });
  }
  controls_.transparentColor = pick->color;
  controls_.transparentIndex = pick->index;
  ShowPickedDisposal();
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  emit controlsChanged();
  if (!full.empty()) {
    QStringList frames;
    for (int frame : full)
      frames.append(QString::number(frame + 1));
    ui_.ShowMessage(UserInterface::Icon::Warning, "Transparent Color",
                    QString("The color tables of these frames have no room for the color; the frames were left as "
                            "they were: %1")
                        .arg(frames.join(", ")));
  }
}

void TAnimationEditor::PickFrameTransparentColor() {
  const int row = FirstSelected();
  if (row < 0)
    return;
  const auto pick = ui_.PickTransparentColor(*document_, row, 0, RGB(0, 0, 0));
  if (!pick)
    return;
  bool picked = false;
  {
    BusyCursor busy;
    Edit("Transparent Color", [&] {
      picked = avuz::PickFrameTransparentColor(document_->Frames()[row], pick->index, pick->color);
      if (picked) {
        rows_[std::size_t(row)].ownTransparency = 1;
        rows_[std::size_t(row)].thumbnail = QImage();
      }
    });
  }
  if (!picked) {
    ui_.ShowMessage(UserInterface::Icon::Warning, "Transparent Color",
                    "The color is not in the frame's color table, and the table has no room for another color.");
    return;
  }
  controls_.transparentColor = pick->color;
  controls_.transparentIndex = document_->Frames()[row].ControlBlock()->TransparentIndex();
  ShowPickedDisposal();
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  emit controlsChanged();
}

void TAnimationEditor::ShowPickedDisposal() {
  const int first = FirstSelected();
  if (first < 0)
    return;
  if (const TGIFGraphicControlExtension* control = document_->Frames()[first].ControlBlock();
      control && control->Disposal() < kDisposalItemCount)
    SetDisposalControl(control->Disposal());
  ShowMixedValues();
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
  Edit("Remove Frames", [&] {
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
      if (!rows_[std::size_t(i)].selected)
        continue;
      DeleteFrame(*document_, i);
      rows_.erase(rows_.begin() + i);
    }
    if (next < int(rows_.size()))
      rows_[std::size_t(next)].selected = true;
  });
  emit selectionChanged();
}

void TAnimationEditor::MoveFrame(bool up) { ReorderSelected(OrderMovingSelection(Selection(), up ? -1 : 1)); }

void TAnimationEditor::MoveSelectedFramesTo(int target) {
  if (SelectedCount() > 0)
    ReorderSelected(OrderMovingSelectionTo(Selection(), std::clamp(target, 0, int(rows_.size()))));
}

std::vector<bool> TAnimationEditor::Selection() const {
  std::vector<bool> selected;
  for (const TFrameRow& row : rows_)
    selected.push_back(row.selected);
  return selected;
}

void TAnimationEditor::ReorderSelected(const std::vector<int>& order) {
  Guarded([&] {
    Edit(SelectedCount() == 1 ? "Move Frame" : "Move Frames", [&] {
      ReorderFrames(*document_, order);
      std::vector<TFrameRow> reordered;
      for (int from : order)
        reordered.push_back(rows_[std::size_t(from)]);
      rows_ = std::move(reordered);
    });
  });
  emit selectionChanged();
}

void TAnimationEditor::SelectAllFrames() {
  std::vector<int> rows(rows_.size());
  std::iota(rows.begin(), rows.end(), 0);
  SelectRows(rows, true);
}

// Preview and playback ---------------------------------------------------------

void TAnimationEditor::StartPlayback() { playback_.Start(*document_, BackgroundForPlayback()); }

void TAnimationEditor::StopPlayback() { playback_.Stop(true); }

void TAnimationEditor::PlaybackChanged() {
  // The caption names the frame the still shows, which need not be the
  // first selected.
  if (!Playing() && FirstSelected() >= 0)
    stillCaption_ = StillCaption();
  UpdateCommandStates();
  emit previewChanged();
}

void TAnimationEditor::GotoFirstFrame() {
  StopPlayback();
  if (!rows_.empty())
    SelectRow(0, true);
}

void TAnimationEditor::TogglePreviewWindow() { playback_.ToggleWindow(*document_); }

void TAnimationEditor::RefreshPreviewWindow() { playback_.RefreshWindow(*document_); }

void TAnimationEditor::PreviewWindowClosed() { playback_.WindowClosed(); }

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
  StopPlayback();
  PreviewWindowClosed();
  stillImage_ = QImage();
  emit previewChanged();
}

} // namespace avuz
