#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include "animation_editor.h"
#include "gif/gif_image.h"
#include "scripted_user_interface.h"
#include "support/animation_recipe.h"

namespace avuz::test {

void WriteGif(TGIFImage& image, const QString& path);
std::unique_ptr<TGIFImage> ReadGif(const QString& path);
QByteArray FileBytes(const QString& path);

// Runs the calls painters hand to the UI thread and Qt's events until the
// condition holds; false after the time-out.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 5000);
// Runs them for a while, whatever happens.
void PumpFor(int milliseconds);

// An editor with a scripted user interface and a folder for files.
class EditorTest : public ::testing::Test {
protected:
  ScriptedUserInterface ui;
  TAnimationEditor editor{ui};
  QTemporaryDir dir;

  QString PathOf(const QString& name) const { return dir.filePath(name); }
  // Writes the animation and opens it through the Open command.
  QString OpenAnimation(const AnimationRecipe& recipe, const QString& name = "walk.gif");
  void Select(std::initializer_list<int> rows);
  std::vector<int> SelectedRows() const;
};

} // namespace avuz::test

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
