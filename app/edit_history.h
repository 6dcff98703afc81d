#pragma once

#include <QString>
#include <cstddef>
#include <deque>
#include <optional>

namespace avuz {

// The undo and redo steps of one document: each step is a label and the
// states before and after it. State is whatever the editor needs to bring
// back (the document's snapshot, the rows, the switches); the clean point is
// the position of the last save, so "modified" is "not at the clean point".
template <typename State>
class EditHistory {
public:
  struct Step {
    QString label;
    State before;
    State after;
  };

  // Older steps go beyond this many; their memory is freed.
  static constexpr std::size_t kMaxSteps = 1000;

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  QString UndoLabel() const { return CanUndo() ? steps_[position_ - 1].label : QString(); }
  QString RedoLabel() const { return CanRedo() ? steps_[position_].label : QString(); }
  // The state after the last step done, if any: later snapshots share with it.
  const State* Latest() const { return CanUndo() ? &steps_[position_ - 1].after : nullptr; }

  // Drops every step that could be redone. With merge, a step with the same
  // label just done (and not saved since) takes the new after state instead:
  // a value typed digit by digit is one step.
  void Record(QString label, State before, State after, bool merge = false) {
    if (merge && CanUndo() && !CanRedo() && !IsClean() && steps_.back().label == label) {
      steps_.back().after = std::move(after);
      return;
    }
    steps_.erase(steps_.begin() + std::ptrdiff_t(position_), steps_.end());
    if (clean_ && *clean_ > position_)
      clean_.reset();
    steps_.push_back({std::move(label), std::move(before), std::move(after)});
    ++position_;
    if (steps_.size() > kMaxSteps) {
      steps_.pop_front();
      --position_;
      if (clean_)
        clean_ = *clean_ == 0 ? std::nullopt : std::optional<std::size_t>(*clean_ - 1);
    }
  }
  // The state to bring back; the caller checked CanUndo / CanRedo.
  const State& Undo() { return steps_[--position_].before; }
  const State& Redo() { return steps_[position_++].after; }

  // The state the history stands at: after the last step done and before
  // the next one to redo.
  template <typename Visit>
  void ForCurrentState(Visit visit) {
    if (CanUndo())
      visit(steps_[position_ - 1].after);
    if (CanRedo())
      visit(steps_[position_].before);
  }
  const State* Next() const { return CanRedo() ? &steps_[position_].before : nullptr; }

  // Every state kept, before and after each step.
  template <typename Visit>
  void ForEachState(Visit visit) {
    for (Step& step : steps_) {
      visit(step.before);
      visit(step.after);
    }
  }

  void Clear() {
    steps_.clear();
    position_ = 0;
    clean_ = 0;
  }
  void MarkClean() { clean_ = position_; }
  // No saved state can be reached again (a document that was never saved).
  void MarkNothingClean() { clean_.reset(); }
  bool IsClean() const { return clean_ && *clean_ == position_; }

private:
  std::deque<Step> steps_;
  std::size_t position_ = 0;
  std::optional<std::size_t> clean_ = 0;
};

} // namespace avuz
