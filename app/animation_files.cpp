/*
 * Reads and writes whole GIF files for the editor, turning the model's exceptions into a false
 * answer: loading hands the reader's message back in reason, saving shows its own warning box.
 */
#include "animation_files.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

#include "busy_cursor.h"
#include "common/gif_exception.h"
#include "gif/animation_edits.h"
#include "gif/gif_image.h"
#include "user_interface.h"

namespace avuz {

// A path that is no regular file, a folder for instance, fails before the reader runs; only a
// GIFException beeps, and any other exception just fills reason.
bool LoadAnimationFile(UserInterface& ui, TGIFImage& animation, const QString& path, QString& reason) {
  BusyCursor busy;
  if (!QFileInfo(path).isFile()) {
    reason = "The path is not a file.";
    return false;
  }
  try {
    animation.LoadFromFile(QFile::encodeName(path).toStdString());
    return true;
  } catch (const GIFException& error) {
    ui.Beep();
    reason = QString::fromUtf8(error.what());
  } catch (const std::exception& error) {
    reason = QString::fromUtf8(error.what());
  }
  return false;
}

bool SaveAnimationFile(UserInterface& ui, TGIFImage& animation, const QString& path, bool finalSave,
                       bool allowNewFile, TColor background) {
  bool saved = false;
  if (allowNewFile || QFileInfo::exists(path)) {
    BusyCursor busy;
    try {
      NormaliseAnimation(animation, !finalSave, background);
      animation.SaveToFile(QFile::encodeName(path).toStdString());
      saved = true;
    } catch (const std::exception&) {
    }
  }
  // A missing file without allowNewFile gets the same warning box as a failed write.
  if (!saved)
    ui.ShowMessage(UserInterface::Icon::Warning, "", QString("Error saving file! Unable to save %1 to disk.").arg(path));
  return saved;
}

} // namespace avuz
