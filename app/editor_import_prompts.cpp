/*
 * Answers an import's questions for the editor. Stored palette settings come from the settings
 * store and asked ones from the palette prompt, and the frame-size question becomes an optional
 * trim flag. Failures become warning boxes, and progress events go to callbacks the caller may
 * leave empty.
 */
#include "editor_import_prompts.h"

#include <QFileInfo>
#include <QString>

#include "import_settings.h"
#include "user_interface.h"

namespace avuz {

// The entries are separated by ";;", each a caption followed by its patterns in parentheses, in
// the form Qt's file dialogs read.
QString PictureFileFilter() {
  return "All (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;GIF Image (*.gif);;JPEG Image File (*.jpg);;"
         "JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;Enhanced Metafiles (*.emf);;"
         "All pictures (*.gif *.jpg *.bmp *.jif *.dcx *.ico *.pbm *.pcx *.ljp *.pgm *.pic *.png *.ppm "
         "*.rle *.tga *.tif *.wmf *.wpg *.avi);;All files (*)";
}

PaletteSettings EditorImportPrompts::StoredPalette() { return ReadPaletteSettings(); }

std::optional<PaletteSettings> EditorImportPrompts::AskPalette() { return AskPaletteDefaults(ui_); }

std::optional<bool> EditorImportPrompts::AskFrameSizeTrim() {
  // A question that is not confirmed gives nullopt, so the import can stop; otherwise the result
  // is the trim choice.
  const FrameSizeAction action = AskFrameSizeAction(ui_, false);
  if (!action.ok)
    return std::nullopt;
  return action.trim;
}

void EditorImportPrompts::PictureStarting(int index, int count, const std::string& path) {
  // Each callback is optional; an empty function is skipped.
  if (onPictureStarting)
    onPictureStarting(index, count, path);
}

void EditorImportPrompts::PictureFailed(const std::string& path, PictureFailure failure, const std::string& reason) {
  const QString file = QString::fromStdString(path);
  // An unrecognised file gets a short warning with only its file name and no reason text.
  if (failure == PictureFailure::Unrecognised) {
    ui_.ShowMessage(UserInterface::Icon::Warning, "",
                    QString("%1 is an unrecognized file type!").arg(QFileInfo(file).fileName()));
    return;
  }
  // Also for pictures that fail to decode: the user learns why a file
  // brought no frame.
  ui_.ShowMessage(UserInterface::Icon::Warning, "",
                  QString("Error loading %1! RED Avuzidar does not support the file type or it is a corrupted file.")
                      .arg(file),
                  QString::fromStdString(reason));
}

// Called per frame added, with the frame's index and the path it came from.
void EditorImportPrompts::FrameAdded(int index, const std::string& path) {
  if (onFrameAdded)
    onFrameAdded(index, path);
}

void EditorImportPrompts::AnimationReplaced(const std::string& path) {
  if (onAnimationReplaced)
    onAnimationReplaced(path);
}

} // namespace avuz
