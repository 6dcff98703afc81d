/*
 * Keeps the editor's state and logic apart from its widgets: the GIF document, its file name and
 * flags, one row per frame, the property panel's values, the undo history and the previews.
 * Commands and window events come in through DispatchCommand and the handlers. Each is wrapped in
 * Guarded, so an exception becomes an error box, and each ends by refreshing command states and
 * the floating preview. Every change to the document goes through Edit, which snapshots the state
 * before and after, records a step when they differ, then calls DocumentReplaced to bring rows,
 * panel, previews and the saved-size estimate in step. Playback is stopped around each edit and
 * restart, and three single-shot timers defer dropped-file opening, thumbnail making and size
 * measuring.
 */
#include "animation_editor.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <exception>
#include <utility>

#include "gif/animation_edits.h"
#include "gif/document_snapshot.h"
#include "gif/frame_playback.h"
#include "gif/gif_image.h"
#include "file_workers.h"
#include "gif/gif_painter.h"
#include "kept_thumbnails.h"
#include "product_info.h"
#include "program_folder.h"
#include "settings_store.h"
#include "shell_open.h"
#include "user_interface.h"

namespace avuz {

namespace {

// A drop only starts a single-shot timer; a second drop within this time restarts it, so only the
// last dropped file is opened.
constexpr int kDropOpenDelayMilliseconds = 250;
// Long enough that typing a value or stepping a spin box measures once.
constexpr int kSavedSizeDelayMilliseconds = 300;
// Shown behind a transparent first frame when the swatch shows no colour.
constexpr TColor kWindowColor = RGB(255, 255, 255);

// The first folder that exists wins: Images/ beside the program, then the user's pictures folder,
// then home; the result always ends in '/'.
QString InitialFolder() {
  const QString images = ProgramFolder() + "Images/";
  if (QFileInfo(images).isDir())
    return images;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
    return pictures + '/';
  return QDir::homePath() + '/';
}

// The rows stand for the same frames from the same files.
template <typename RowA, typename RowB>
bool SameFrames(const std::vector<RowA>& a, const std::vector<RowB>& b) {
  // The four-iterator std::equal is false when the lengths differ, so adding or removing a row
  // counts as a change of frames.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RowA& x, const RowB& y) { return x.source == y.source; });
}

// Compares only the selected flags, so rows that moved but kept the same selection pattern still
// count as the same selection.
template <typename RowA, typename RowB>
bool SameSelection(const std::vector<RowA>& a, const std::vector<RowB>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RowA& x, const RowB& y) { return x.selected == y.selected; });
}

} // namespace

// The document is installed before anything can read it, and the final UpdateCommandStates
// publishes the first enabled states to the window.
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
  // An interval of 0 runs MakeNextThumbnail on the next pass of the event loop, so thumbnails are
  // made one at a time between other events.
  thumbnailTimer_.setInterval(0);
  connect(&thumbnailTimer_, &QTimer::timeout, this, &TAnimationEditor::MakeNextThumbnail);
  savedSizeTimer_.setSingleShot(true);
  savedSizeTimer_.setInterval(kSavedSizeDelayMilliseconds);
  connect(&savedSizeTimer_, &QTimer::timeout, this, &TAnimationEditor::MeasureSavedSize);
  connect(&savedSize_, &TSavedSizeEstimate::measured, this, &TAnimationEditor::UpdateCommandStates);
  UpdateCommandStates();
}

// playback_ is a member and is destroyed after this body runs; cutting its connections first keeps
// its last signals from reaching the editor's handlers.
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
  // Both flags are false for an empty list, so commands that depend on the first or last row being
  // selected stay disabled with no rows.
  state.firstSelected = !rows_.empty() && rows_.front().selected;
  state.lastSelected = !rows_.empty() && rows_.back().selected;
  state.canUndo = history_.CanUndo();
  state.canRedo = history_.CanRedo();
  state.recentFiles = int(recentFiles_.size());
  return state;
}

// A press in the frames list can decide Remove on its own; the override lasts only until
// UpdateCommandStates clears it.
bool TAnimationEditor::CommandAllowed(int tag) const {
  if (tag == cmdRemoveFrame && removeAllowedByPress_)
    return *removeAllowedByPress_;
  return FindCommand(tag).Allowed(CurrentCommandState());
}

QString TAnimationEditor::CommandCaption(int tag) const {
  const QString caption = FindCommand(tag).caption;
  // For example, after an Optimize step this gives the table's Undo caption followed by
  // "Optimize".
  if (tag == cmdUndo && history_.CanUndo())
    return caption + ' ' + history_.UndoLabel();
  if (tag == cmdRedo && history_.CanRedo())
    return caption + ' ' + history_.RedoLabel();
  return caption;
}

QString TAnimationEditor::PreviewCaption() const {
  // While playing with an empty playback caption, the still's caption is shown instead.
  return Playing() && !playback_.Caption().isEmpty() ? playback_.Caption() : stillCaption_;
}

// Only std::exception is caught; anything else thrown by action passes on to the caller.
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

// The history is cleared because its snapshots describe the document being replaced.
void TAnimationEditor::InstallDocument(std::unique_ptr<TGIFImage> document) {
  // The playing copies take these over.
  document->OnFramePaint = [this](TGIFPainter& painter) { playback_.FramePainted(painter); };
  document->OnPlayEnd = [this](TGIFPainter&) { playback_.PlayEnded(); };
  // During an import the progress message goes to status panel 2 as text; otherwise the stage and
  // percentage drive the progress display.
  document->OnProgress = [this](TProgressStage stage, int percent, const std::string& message) {
    if (importing_)
      SetStatusText(QString::fromStdString(message), 2);
    else
      ShowProgress(stage, percent);
  };
  // Errors that are not std::exception end here without a message.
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

// With no transparent colour chosen, playback draws over white.
TColor TAnimationEditor::BackgroundForPlayback() const { return controls_.transparentColor.value_or(kWindowColor); }

// Commands -----------------------------------------------------------------

void TAnimationEditor::DispatchCommand(int tag) {
  // A disabled or unbuilt command does nothing. The refresh below still runs after a throw,
  // because Guarded has already caught it.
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

void TAnimationEditor::RememberFolderOf(const QString& path) { lastFolder_ = QFileInfo(path).absolutePath() + '/'; }

QString TAnimationEditor::SaveFolder() const {
  return fileName_.isEmpty() ? lastFolder_ : QFileInfo(fileName_).absolutePath();
}

// The path moves to the front without duplicates, and the list is cut to 8. For example, if a file
// already 5th in a full list of 8 is opened again, it is removed and prepended, and the list stays
// at 8.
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

// A missing file still goes to OpenAnimationFile so that it reports the failure. No save prompt is
// shown, and the document is kept.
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
    // The next Open or Insert Frame starts beside it, as after Open.
    if (ConfirmSaveChanges() && OpenAnimationFile(path))
      RememberFolderOf(path);
  });
  UpdateCommandStates();
  RefreshPreviewWindow();
}

// Delays are summed in hundredths of a second. For example, three frames of 10 give 30, shown as
// "0.30 s per pass". A loop count of 0 means endless. Sizes are divided by 1024 and shown to one
// decimal, so 2048 bytes reads "2.0 KB".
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

// Restarting the timer on each edit means a burst of edits is measured once, 300 ms after the
// last. A clean or empty document drops any estimate.
void TAnimationEditor::UpdateSavedSizeEstimate() {
  if (modified_ && hasContent_) {
    savedSizeTimer_.start();
    return;
  }
  savedSizeTimer_.stop();
  savedSize_.Clear();
}

// Checked again because the document may have been saved or emptied while the timer ran.
void TAnimationEditor::MeasureSavedSize() {
  if (!modified_ || !hasContent_)
    return;
  // The copy is normalised instead of the document, so measuring never changes what is being
  // edited.
  std::unique_ptr<TGIFImage> copy = QuietCopy(*document_);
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

// The exporter gets every row's caption and the indices of the selected rows, in row order.
void TAnimationEditor::ExportFrames() {
  UserInterface::ExporterRequest request;
  request.document = document_.get();
  for (int row = 0; row < int(rows_.size()); ++row) {
    request.captions.append(rows_[std::size_t(row)].caption);
    if (rows_[std::size_t(row)].selected)
      request.selected.push_back(row);
  }
  request.folder = SaveFolder();
  ui_.ShowExporter(request);
}

// A result with no image means the wizard was cancelled, and nothing changes.
void TAnimationEditor::ShowOptimizeWizard() {
  UserInterface::OptimizedAnimation optimized = ui_.RunOptimizeWizard(*document_);
  if (!optimized.image)
    return;
  Edit("Optimize", [&] {
    // Through a snapshot: the document keeps its listeners, and the copy's
    // pixels are shared, not copied.
    DocumentSnapshot::Take(*optimized.image, nullptr)->Restore(*document_);
    // Each row follows its frame, with its source, its own transparency and
    // its selection; the rows of the frames dropped go.
    const std::vector<int>& sources = optimized.sourceFrames;
    // sourceFrames maps each new frame to the row it came from. For example, {0, 2} from three
    // rows keeps rows 0 and 2. A missing or out-of-range index gives a fresh row sourced from the
    // open file's name.
    std::vector<TFrameRow> rows(std::size_t(document_->Frames().Count()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int source = i < sources.size() ? sources[i] : -1;
      if (source >= 0 && source < int(rows_.size()))
        rows[i] = rows_[std::size_t(source)];
      else
        rows[i].source = QFileInfo(fileName_).fileName();
    }
    rows_ = std::move(rows);
    // At least one row stays selected, so the panel always has a frame to show.
    if (!rows_.empty() && std::none_of(rows_.begin(), rows_.end(), [](const TFrameRow& row) { return row.selected; }))
      rows_.front().selected = true;
    // Thumbnails are cleared so they are made again from the optimized pixels.
    for (TFrameRow& row : rows_)
      row.thumbnail = QImage();
  });
  // Emitted after Edit has recorded the step, because the selection may have moved with the rows.
  emit selectionChanged();
}

// The edit path ----------------------------------------------------------------

TAnimationEditor::EditorState TAnimationEditor::CaptureState(const EditorState* previous) const {
  // The snapshot is taken against the previous one. An unchanged row list reuses the previous
  // shared vector, so a run of steps that touch only pixels keeps a single copy of the rows.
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

// A nested call runs its change directly: the outer Edit's before and after snapshots already
// cover it.
void TAnimationEditor::Edit(const QString& label, const std::function<void()>& change, EditMerge merge) {
  // An edit made within another belongs to the other's step.
  if (editing_) {
    change();
    return;
  }
  const bool wasPlaying = Playing();
  StopPlayback();
  // The baseline is taken against the newest recorded state, so the snapshots can share what did
  // not change.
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
  // Only the document, the frames' sources, the transparency switch and the file name make a step.
  // A change of selection alone records nothing and does not mark the document modified.
  if (!after.document->SameAs(*before.document) || !SameFrames(*after.rows, *before.rows) ||
      after.documentTransparent != before.documentTransparent || after.fileName != before.fileName) {
    const EditorState* last = history_.Latest();
    // Merging is only asked for by Typed edits. It also needs the latest step's selection to match
    // the current rows, so retyping a value after selecting other frames starts a new step.
    const bool merged = merge == EditMerge::Typed && last && SameSelection(*last->rows, rows_);
    // The panel already shows an edit made with it, and a box being typed
    // in must keep its text; frames that moved or went are shown anew.
    const bool panelChanged = !SameFrames(*after.rows, *before.rows) || !SameSelection(*after.rows, *before.rows);
    history_.Record(label, std::move(before), std::move(after), merged);
    modified_ = true;
    DocumentReplaced(panelChanged);
  }
  // Playback resumes even when change threw, and the exception is passed on only after the history
  // and views are back in step.
  if (wasPlaying)
    StartPlayback();
  if (failure)
    std::rethrow_exception(failure);
}

void TAnimationEditor::RestoreState(const EditorState& state) {
  const bool wasPlaying = Playing();
  StopPlayback();
  // The current thumbnails are kept by frame before the restore, so frames that come back reuse
  // their pictures instead of waiting for new ones.
  const KeptThumbnails thumbnails(*document_, rows_);
  state.document->Restore(*document_);
  rows_.assign(state.rows->size(), TFrameRow{});
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const RowState& row = (*state.rows)[i];
    rows_[i].source = row.source;
    rows_[i].ownTransparency = row.ownTransparency;
    rows_[i].selected = row.selected;
    // Rows past the document's frame count keep a null thumbnail, to be made later.
    if (int(i) < document_->Frames().Count())
      rows_[i].thumbnail = thumbnails.For(document_->Frames()[int(i)]);
  }
  documentTransparent_ = state.documentTransparent;
  hasContent_ = !rows_.empty();
  if (fileName_ != state.fileName) {
    fileName_ = state.fileName;
    UpdateTitle();
  }
  // Modified follows the history: undoing back to the saved step clears it.
  modified_ = !history_.IsClean();
  DocumentReplaced(true);
  if (wasPlaying)
    StartPlayback();
}

void TAnimationEditor::KeepChangesMadeOutsideSteps() {
  // With nothing to undo there is no latest state, and the next state stands for the document as
  // it is now.
  const EditorState* current = history_.Latest() ? history_.Latest() : history_.Next();
  if (!current)
    return;
  const auto now = DocumentSnapshot::Take(*document_, current->document.get());
  history_.ForCurrentState([&](EditorState& state) {
    // The stored snapshot is replaced only when the document differs, so untouched states keep
    // sharing their data.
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

// The composed-still cursor follows the old frames, so it is dropped before anything is drawn.
void TAnimationEditor::DocumentReplaced(bool showPanel) {
  composedStill_.Reset();
  RefreshRowTexts();
  emit rowsChanged();
  if (showPanel) {
    // The flag makes the box's change handler ignore this value, which the program sets itself.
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

// Preview and playback ---------------------------------------------------------

void TAnimationEditor::StartPlayback() { playback_.Start(*document_, BackgroundForPlayback()); }

// Called before every edit and restore, so no playing copy is drawing while the document changes.
void TAnimationEditor::StopPlayback() { playback_.Stop(true); }

// Runs on each start and stop. The still's caption is refreshed only when stopped with a
// selection.
void TAnimationEditor::PlaybackChanged() {
  // The caption names the frame the still shows, which need not be the
  // first selected.
  if (!Playing() && FirstSelected() >= 0)
    stillCaption_ = StillCaption();
  UpdateCommandStates();
  emit previewChanged();
}

// Playback stops even when there are no rows to select.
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
  // Only the first file with a gif suffix counts, in any letter case; other files in the same drop
  // are ignored.
  for (const QString& file : files) {
    if (QFileInfo(file).suffix().toLower() == "gif") {
      pendingDropFile_ = file;
      timerDelayedFileOpen_.start();
      return;
    }
  }
}

// The save prompt runs here, after the drop has finished, rather than inside the drop event.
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

// If ConfirmSaveChanges throws, close stays false and the window stays open.
bool TAnimationEditor::CloseQuery() {
  bool close = false;
  Guarded([&] { close = ConfirmSaveChanges(); });
  UpdateCommandStates();
  return close;
}

// The still image is released and previewChanged is emitted, so the window no longer shows a
// picture after this.
void TAnimationEditor::Closing() {
  StopPlayback();
  PreviewWindowClosed();
  stillImage_ = QImage();
  emit previewChanged();
}

} // namespace avuz
