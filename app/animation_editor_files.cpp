// The editor's file commands: new, open, save, Save As Flash and the import
// of pictures.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <utility>

#include "animation_editor.h"
#include "animation_files.h"
#include "busy_cursor.h"
#include "editor_import_prompts.h"
#include "file_workers.h"
#include "gif/animation_edits.h"
#include "gif/gif_image.h"
#include "import/import_pass.h"
#include "import/new_animation.h"
#include "import_settings.h"
#include "user_interface.h"

namespace avuz {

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
  RememberFolderOf(paths.constFirst());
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
  RememberFolderOf(path);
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
  dialog.folder = SaveFolder();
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
    SaveOnWorker(*document_, QFile::encodeName(path).toStdString());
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
  dialog.folder = SaveFolder();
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

} // namespace avuz
