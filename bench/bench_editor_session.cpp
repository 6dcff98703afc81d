// A session with a large animation, command by command: the editor opens
// the file, lets the list make its thumbnails, then selects, edits the
// delay and disposal of every frame, undoes and redoes, moves, drags and
// removes blocks of frames, plays, and saves. Prints the time each step
// takes on the window's thread and the resident memory after it. With
// --save-only the file is opened and saved again untouched (its bytes must
// be those `avuzidar-cli resave` writes).
//
//   bench_editor_session IN.gif OUT.gif [--save-only]
#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

#include "animation_editor.h"
#include "bench_animations.h"
#include "bench_user_interface.h"
#include "command_table.h"
#include "gif/gif_image.h"

using namespace avuz;

namespace {

void Step(const char* name, const std::function<void()>& action) {
  const auto started = std::chrono::steady_clock::now();
  action();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%-30s %8.3f s  %8ld KiB\n", name, seconds, bench::ResidentKilobytes());
  std::fflush(stdout);
}

std::vector<int> Range(int first, int end) {
  std::vector<int> rows(std::size_t(std::max(0, end - first)));
  std::iota(rows.begin(), rows.end(), first);
  return rows;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_editor_session IN.gif OUT.gif [--save-only]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::BenchUserInterface ui;
  ui.file = QString::fromLocal8Bit(argv[1]);
  ui.save = QString::fromLocal8Bit(argv[2]);
  TAnimationEditor editor(ui);
  auto settle = [&] {
    auto pending = [&] {
      return std::any_of(editor.Rows().begin(), editor.Rows().end(),
                         [](const TFrameRow& row) { return row.thumbnail.isNull(); });
    };
    while (pending())
      QCoreApplication::processEvents();
  };
  auto click = [&](int row) {
    editor.lvFilesSelectItems(Range(0, int(editor.Rows().size())), false);
    editor.lvFilesSelectItem(row, true);
  };

  Step("open", [&] { editor.DispatchCommand(cmdOpen); });
  const int frames = editor.Document().Frames().Count();
  if (frames < 12) {
    std::fprintf(stderr, "the animation did not open or has fewer than 12 frames\n");
    return 1;
  }
  Step("thumbnails made", settle);
  if (argc > 3 && std::strcmp(argv[3], "--save-only") == 0) {
    Step("save as", [&] { editor.DispatchCommand(cmdSaveAs); });
    return 0;
  }
  Step("composed still on", [&] { editor.DispatchCommand(cmdShowComposed); });
  Step("click last row (composed)", [&] { click(frames - 1); });
  Step("composed still off", [&] { editor.DispatchCommand(cmdShowComposed); });
  Step("select all", [&] { editor.DispatchCommand(cmdSelectAll); });
  Step("delay of all", [&] { editor.spinDelayChange(0.07); });
  Step("disposal of all", [&] { editor.cboDisposalChange(2); });
  Step("undo", [&] { editor.DispatchCommand(cmdUndo); });
  Step("undo", [&] { editor.DispatchCommand(cmdUndo); });
  Step("redo", [&] { editor.DispatchCommand(cmdRedo); });
  Step("click row 5", [&] { click(5); });
  Step("shift-click last row", [&] { editor.lvFilesSelectItems(Range(6, frames), true); });
  Step("click row 5", [&] { click(5); });
  Step("move down", [&] { editor.DispatchCommand(cmdMoveDown); });
  Step("move up", [&] { editor.DispatchCommand(cmdMoveUp); });
  Step("select rows 10 to half", [&] { editor.lvFilesSelectItems(Range(10, frames / 2), true); });
  Step("move block down", [&] { editor.DispatchCommand(cmdMoveDown); });
  Step("drag block to row 2", [&] { editor.MoveSelectedFramesTo(2); });
  Step("remove block", [&] { editor.DispatchCommand(cmdRemoveFrame); });
  Step("undo remove", [&] { editor.DispatchCommand(cmdUndo); });
  Step("redo remove", [&] { editor.DispatchCommand(cmdRedo); });
  Step("undo remove", [&] { editor.DispatchCommand(cmdUndo); });
  Step("thumbnails made", settle);
  Step("play", [&] { editor.DispatchCommand(cmdPlay); });
  Step("pause", [&] { editor.DispatchCommand(cmdPause); });
  Step("save as", [&] { editor.DispatchCommand(cmdSaveAs); });
  Step("delay of all", [&] {
    editor.DispatchCommand(cmdSelectAll);
    editor.spinDelayChange(0.05);
  });
  Step("save", [&] { editor.DispatchCommand(cmdSave); });
  return 0;
}
