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

namespace avuz::test {

// Built by chained setters: Recipe().Frames(2).Repeat(4).
struct AnimationRecipe {
  AnimationRecipe& Frames(int count) { return Set(frames, count); }
  AnimationRecipe& Width(int value) { return Set(width, value); }
  AnimationRecipe& Height(int value) { return Set(height, value); }
  AnimationRecipe& Delays(std::vector<int> values) { return Set(delays, std::move(values)); }
  AnimationRecipe& Repeat(std::optional<int> count) { return Set(repeatCount, count); }
  AnimationRecipe& Transparent(std::vector<int> indices) { return Set(transparentFrames, std::move(indices)); }
  AnimationRecipe& Disposal(int code) { return Set(disposal, code); }

  int frames = 3;
  int width = 4;
  int height = 3;
  // Hundredths per frame; -1 gives the frame no control block.
  std::vector<int> delays;
  // The looping block's stored count on frame 0; none for no block.
  std::optional<int> repeatCount = 0;
  // Frames whose control block marks colour index 0 transparent.
  std::vector<int> transparentFrames;
  int disposal = dcKeep;

private:
  template <typename T, typename V>
  AnimationRecipe& Set(T& field, V&& value) {
    field = std::forward<V>(value);
    return *this;
  }
};

inline AnimationRecipe Recipe() { return {}; }

// Frames of one global colour each, frame i filled with index i.
std::unique_ptr<TGIFImage> MakeAnimation(const AnimationRecipe& recipe);
void WriteGif(TGIFImage& image, const QString& path);
std::unique_ptr<TGIFImage> ReadGif(const QString& path);
QByteArray FileBytes(const QString& path);
// The stored count of frame 0's looping block, none without one.
std::optional<int> StoredRepeatCount(const TGIFImage& image);
int LoopBlockCount(const TGIFImage& image);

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
