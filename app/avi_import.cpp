// The editor's Import AVI command.
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <memory>

#include "animation_editor.h"
#include "animation_files.h"
#include "common/gif_exception.h"
#include "gif/document_snapshot.h"
#include "gif/gif_image.h"
#include "user_interface.h"
#include "video/avi_to_gif.h"

namespace avuz {

namespace {

// The conversion's steps shown in the progress window.
class WindowProgress final : public TAviProgress {
public:
  explicit WindowProgress(UserInterface::ProgressWindow& window) : window_(window) {}
  void Report(const std::string& text) override { window_.SetText(QString::fromStdString(text)); }
  void SetMaximum(int maximum) override { window_.SetMaximum(maximum); }
  void Step() override { window_.Step(); }
  bool Cancelled() override { return window_.Cancelled(); }

private:
  UserInterface::ProgressWindow& window_;
};

// The arrow with the hourglass while the import runs, however it ends.
class StartingCursor {
public:
  StartingCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
  ~StartingCursor() { QGuiApplication::restoreOverrideCursor(); }
  StartingCursor(const StartingCursor&) = delete;
  StartingCursor& operator=(const StartingCursor&) = delete;
};

} // namespace

void TAnimationEditor::ImportAvi() {
  UserInterface::FileDialog dialog;
  dialog.title = "Import AVI";
  dialog.folder = lastFolder_;
  dialog.filter = "AVI Animations (*.avi)";
  const QString path = ui_.AskOpenFileName(dialog);
  if (path.isEmpty())
    return;
  RememberFolderOf(path);
  ImportAviFile(path);
}

void TAnimationEditor::ImportAviFile(const QString& path) {
  StopPlayback();
  // The limit applies to the file that is read: another extension is read
  // as ".avi".
  const QFileInfo picked(path);
  const QString aviPath = QFile::decodeName(AviFileName(QFile::encodeName(path).toStdString()).c_str());
  if (QFileInfo(aviPath).size() >= kAviImportSizeLimit) {
    ui_.ShowMessage(UserInterface::Icon::Information, "",
                    "AVI File Import is limited to files that are less than 500KB.");
    return;
  }
  const QString preparing = QString("Preparing %1 for AVI to GIF import...").arg(picked.fileName());
  SetStatusText(preparing, 2);

  auto converted = std::make_unique<TGIFImage>();
  converted->OnProgress = [this](TProgressStage stage, int percent, const std::string&) { ShowProgress(stage, percent); };
  bool cancelled = false;
  try {
    // The status panel is cleared however the import ends.
    struct StatusReset {
      TAnimationEditor& editor;
      ~StatusReset() { editor.SetStatusText("", 2); }
    } reset{*this};
    StartingCursor cursor;
    std::unique_ptr<UserInterface::ProgressWindow> window = ui_.ShowProgressWindow(preparing);
    WindowProgress progress(*window);
    ConvertAviToGif(*converted, QFile::encodeName(path).toStdString(), progress);
    cancelled = window->Cancelled();
    if (!cancelled) {
      if (converted->IsEmpty()) {
        ui_.ShowMessage(UserInterface::Icon::Error, "", QString("Error importing %1 to GIF.").arg(path));
      } else {
        SetStatusText("Reading and updating GIF animation window, one moment please...", 2);
        InstallImportedAnimation(*converted);
      }
    }
  } catch (const GIFException& error) {
    // The video reader's words do not say which file it was.
    ui_.ShowMessage(UserInterface::Icon::Error, "", QString::fromUtf8(error.what()), path);
    return;
  }
  if (cancelled)
    ui_.ShowMessage(UserInterface::Icon::Information, "", "AVI import was cancelled by the user.");
  else
    SetStatusText(" ", 1);
}

void TAnimationEditor::InstallImportedAnimation(TGIFImage& converted) {
  // The animation goes through a GIF file and is read back as Open reads
  // one, so that it is exactly what saving it will write. Nothing reads the
  // file afterwards: it goes.
  QTemporaryFile file(QDir(QDir::tempPath()).filePath("~GAXXXXXX.gif"));
  if (!file.open()) {
    ui_.ShowMessage(UserInterface::Icon::Warning, "",
                    QString("Error saving file! Unable to save %1 to disk.").arg(file.fileTemplate()));
    return;
  }
  file.close();
  if (!SaveAnimationFile(ui_, converted, file.fileName(), true, true, BackgroundForPlayback()))
    return;
  // The file holds the frames now: memory keeps one copy of a long video,
  // the one read back.
  converted.Clear();
  auto loaded = std::make_unique<TGIFImage>();
  QString reason;
  if (!LoadAnimationFile(ui_, *loaded, file.fileName(), reason)) {
    ShowApplicationError(reason);
    return;
  }
  Edit("Import AVI", [&] {
    DocumentSnapshot::Take(*loaded, nullptr)->Restore(*document_);
    fileName_.clear();
    RebuildFrameRows();
    if (!rows_.empty())
      SelectRow(0, true);
    documentTransparent_ = document_->HasTransparency();
    hasContent_ = true;
  });
  UpdateTitle();
}

} // namespace avuz
