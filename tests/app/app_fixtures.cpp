#include "app_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <thread>

#include "command_table.h"
#include "common/main_thread_queue.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "support/gif_fixtures.h"

namespace avuz::test {

std::unique_ptr<TGIFImage> MakeAnimation(const AnimationRecipe& recipe) {
  auto image = std::make_unique<TGIFImage>();
  image->SetWidth(recipe.width);
  image->SetHeight(recipe.height);
  for (int i = 0; i < std::max(recipe.frames, 2); ++i)
    image->GlobalMap().Append(RGB(std::uint8_t(40 + i * 50), std::uint8_t(200 - i * 30), std::uint8_t(i * 20)));
  for (int i = 0; i < recipe.frames; ++i) {
    auto& frame = AddFrame(*image, 0, 0, recipe.width, recipe.height,
                           std::vector<std::uint8_t>(std::size_t(recipe.width * recipe.height), std::uint8_t(i)));
    const int delay = i < int(recipe.delays.size()) ? recipe.delays[std::size_t(i)] : 10;
    if (delay < 0)
      continue;
    const bool transparent =
        std::find(recipe.transparentFrames.begin(), recipe.transparentFrames.end(), i) != recipe.transparentFrames.end();
    AddControl(frame, delay, recipe.disposal, transparent ? 0 : -1);
  }
  if (recipe.repeatCount && recipe.frames > 0) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(image->Frames()[0]);
    loop->SetRepeatCount(std::uint16_t(*recipe.repeatCount));
    image->Frames()[0].Extensions().Insert(0, std::move(loop));
  }
  return image;
}

void WriteGif(TGIFImage& image, const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const std::vector<std::uint8_t> bytes = Save(image);
  file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

std::unique_ptr<TGIFImage> ReadGif(const QString& path) {
  auto image = std::make_unique<TGIFImage>();
  image->LoadFromFile(QFile::encodeName(path).toStdString());
  return image;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<int> StoredRepeatCount(const TGIFImage& image) {
  std::optional<int> count;
  if (image.IsEmpty())
    return count;
  for (const auto& extension : image.Frames()[0].Extensions())
    if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extension.get()))
      count = loop->RepeatCount();
  return count;
}

int LoopBlockCount(const TGIFImage& image) {
  int count = 0;
  for (const auto& frame : image.Frames())
    for (const auto& extension : frame->Extensions())
      count += dynamic_cast<const TGIFAppExtNSLoop*>(extension.get()) != nullptr;
  return count;
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMilliseconds)
      return false;
    MainThreadQueue::Instance().RunPending();
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

QString EditorTest::OpenAnimation(const AnimationRecipe& recipe, const QString& name) {
  const QString path = PathOf(name);
  WriteGif(*MakeAnimation(recipe), path);
  ui.openAnswers.push_back(path);
  editor.DispatchCommand(cmdOpen);
  return path;
}

void EditorTest::Select(std::initializer_list<int> rows) {
  for (int i = 0; i < int(editor.Rows().size()); ++i)
    if (editor.Rows()[std::size_t(i)].selected)
      editor.lvFilesSelectItem(i, false);
  for (int row : rows)
    editor.lvFilesSelectItem(row, true);
}

std::vector<int> EditorTest::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < int(editor.Rows().size()); ++i)
    if (editor.Rows()[std::size_t(i)].selected)
      rows.push_back(i);
  return rows;
}

} // namespace avuz::test
