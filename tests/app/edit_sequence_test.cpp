#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "app_fixtures.h"
#include "command_table.h"
#include "gif/gif_types.h"
#include "settings_store.h"
#include "support/byte_compare.h"
#include "support/gif_fixtures.h"

namespace avuz {
namespace {

using test::Recipe;

// Random runs of the editing commands a user reaches without a file
// dialog (and Insert Frame with a scripted one), then Undo to the start and
// Redo to the end: the document must come back byte for byte, and so must
// every state in between.
class EditSequenceTest : public test::EditorTest, public ::testing::WithParamInterface<unsigned> {
protected:
  void SetUp() override {
    // Pictures go in without a palette question.
    WriteSettingNumber(kPaletteTypeValue, 2);
    WriteSettingFlag(kPaletteDefaultsValue, true);
    test::WriteGif(*test::MakeAnimation(Recipe().Frames(1).Repeat(std::nullopt)), PathOf("one.gif"));
    test::WriteGif(*test::MakeAnimation(Recipe().Frames(2).Delays({7, -1}).Repeat(std::nullopt)), PathOf("two.gif"));
  }
  void TearDown() override {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Velmaro Software", "RED Avuzidar");
    settings.remove(QString("Settings/") + kPaletteTypeValue);
    settings.remove(QString("Settings/") + kPaletteDefaultsValue);
  }

  std::vector<std::uint8_t> Bytes() { return test::Save(editor.Document()); }

  // One random step; returns its name.
  std::string Step(std::mt19937& random) {
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const int rows = int(editor.Rows().size());
    switch (pick(16)) {
    case 0: {
      std::vector<int> selection;
      for (int row = 0; row < rows; ++row)
        if (pick(3) == 0)
          selection.push_back(row);
      if (selection.empty())
        selection.push_back(pick(rows));
      std::vector<int> all(static_cast<std::size_t>(rows));
      for (int row = 0; row < rows; ++row)
        all[std::size_t(row)] = row;
      editor.lvFilesSelectItems(all, false);
      editor.lvFilesSelectItems(selection, true);
      return "select";
    }
    case 1: editor.DispatchCommand(cmdRemoveFrame); return "remove";
    case 2: editor.DispatchCommand(cmdMoveUp); return "up";
    case 3: editor.DispatchCommand(cmdMoveDown); return "down";
    case 4: editor.MoveSelectedFramesTo(pick(rows + 1)); return "drag";
    case 5: editor.spinDelayChange(pick(300) / 100.0); return "delay";
    case 6: editor.cboDisposalChange(pick(4)); return "disposal";
    case 7: editor.optLoopForeverClick(pick(2) == 0); return "loop";
    case 8: editor.spinPlayTimesChange(1 + pick(5)); return "times";
    case 9: editor.chkAnimationTransClick(!editor.Controls().imageTransparency); return "transparency";
    case 10:
      if (!editor.Controls().imageTransparency)
        return "no pick";
      ui.pickAnswers.push_back(UserInterface::TransparentPick{pick(4), RGB(pick(4), 0, 0)});
      editor.btnSelectTransColorClick();
      ui.pickAnswers.clear();
      ui.messages.clear();
      return "pick";
    case 11:
      if (!editor.CommandEnabled(cmdInsertFrame))
        return "no insert";
      ui.openNamesAnswers.push_back({PathOf(pick(2) ? "one.gif" : "two.gif")});
      editor.DispatchCommand(cmdInsertFrame);
      return "insert";
    case 12: editor.DispatchCommand(cmdUndo); return "undo";
    case 13: editor.DispatchCommand(cmdRedo); return "redo";
    case 14:
      ui.saveAnswers.push_back(PathOf("saved.gif"));
      editor.DispatchCommand(cmdSave);
      ui.saveAnswers.clear();
      return "save";
    default: editor.DispatchCommand(cmdSelectAll); return "select all";
    }
  }
};

TEST_P(EditSequenceTest, UndoToTheStartAndRedoToTheEndGiveTheSameBytes) {
  OpenAnimation(Recipe().Frames(5).Delays({10, 20, -1, 40, 50}).Repeat(std::nullopt).Transparent({3}));
  std::mt19937 random(GetParam());
  // Every selection shows its frames first; a frame shown is given a control
  // block that plays as none does, which is no step.
  editor.DispatchCommand(cmdSelectAll);
  const auto start = Bytes();
  std::string steps;
  std::vector<std::vector<std::uint8_t>> seen{start};
  for (int i = 0; i < 250; ++i) {
    steps += Step(random) + ", ";
    seen.push_back(Bytes());
  }
  while (editor.CommandEnabled(cmdRedo))
    editor.DispatchCommand(cmdRedo);
  ASSERT_TRUE(editor.CommandEnabled(cmdUndo)) << steps;
  // Frames shown after the last step count too.
  editor.DispatchCommand(cmdSelectAll);

  const auto end = Bytes();
  seen.push_back(end);
  while (editor.CommandEnabled(cmdUndo))
    editor.DispatchCommand(cmdUndo);
  EXPECT_TRUE(test::BytesEqual(start, Bytes())) << steps;
  // Each step done again is a state seen on the way.
  while (editor.CommandEnabled(cmdRedo)) {
    editor.DispatchCommand(cmdRedo);
    EXPECT_NE(std::find(seen.begin(), seen.end(), Bytes()), seen.end()) << "a state never seen; steps: " << steps;
  }
  EXPECT_TRUE(test::BytesEqual(end, Bytes())) << steps;
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditSequenceTest, ::testing::Range(1u, 9u));

} // namespace
} // namespace avuz
