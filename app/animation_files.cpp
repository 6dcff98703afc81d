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

bool LoadAnimationFile(UserInterface& ui, TGIFImage& animation, const QString& path) {
  bool loaded = false;
  {
    BusyCursor busy;
    if (QFileInfo(path).isFile()) {
      try {
        animation.LoadFromFile(QFile::encodeName(path).toStdString());
        loaded = true;
      } catch (const GIFException&) {
        ui.Beep();
      } catch (const std::exception&) {
      }
    }
  }
  if (!loaded)
    ui.ShowMessage(UserInterface::Icon::Warning, "",
                   QString("Error loading %1! RED Avuzidar does not support the file type or it is a corrupted file.")
                       .arg(path));
  return loaded;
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
  if (!saved)
    ui.ShowMessage(UserInterface::Icon::Warning, "", QString("Error saving file! Unable to save %1 to disk.").arg(path));
  return saved;
}

} // namespace avuz
