// The editor's frame rows and the property panel that edits the selected
// frames.
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numeric>
#include <optional>
#include <utility>

#include "animation_editor.h"
#include "bitmap_image.h"
#include "busy_cursor.h"
#include "gif/animation_edits.h"
#include "gif/frame_thumbnail.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/transparent_color_pick.h"
#include "settings_store.h"
#include "user_interface.h"

namespace avuz {

namespace {

// In hundredths of a second, the unit DelayText divides by 100: this shows as 1.00 s.
constexpr int kDefaultDelay = 100;

// The disposal combo's items are values 0 to 3; a frame's disposal of 4 or more leaves the combo
// as it was, and a combo index outside this range changes no frame.
constexpr int kDisposalItemCount = 4;

// The spin edit holds two decimals; this keeps 0.29 from truncating to 28.
constexpr double kHundredthsTolerance = 1e-6;

QString FrameSizeText(const TGIFSubImage& frame) { return QString("%1 x %2").arg(frame.Width()).arg(frame.Height()); }

// A frame without a graphic control block shows 0.00 s; a delay of 150 shows 1.50 s.
QString DelayText(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  return QString("%1 s").arg((control ? control->Delay() : 0) / 100.0, 0, 'f', 2);
}

// Passed to FrameThumbnail for each row's picture.
constexpr int kThumbnailExtent = 40;

} // namespace

// One row per frame, each named after the open file; the rows start with no thumbnail, so
// MakeNextThumbnail fills them in one by one.
void TAnimationEditor::RebuildFrameRows() {
  rows_.assign(std::size_t(document_->Frames().Count()), TFrameRow{});
  const QString source = QFileInfo(fileName_).fileName();
  for (TFrameRow& row : rows_)
    row.source = source;
  RefreshRowTexts();
  emit rowsChanged();
}

void TAnimationEditor::RefreshRowTexts() {
  // Starting the timer lets MakeNextThumbnail make any missing thumbnails after the texts are set.
  thumbnailTimer_.start();
  for (int i = 0; i < int(rows_.size()); ++i) {
    TFrameRow& row = rows_[std::size_t(i)];
    row.caption = row.source.isEmpty() ? QString("Frame %1").arg(i + 1)
                                       : QString("Frame %1 - %2").arg(i + 1).arg(row.source);
    // Rows beyond the document's frame count get blank size and delay texts.
    row.sizeText = i < document_->Frames().Count() ? FrameSizeText(document_->Frames()[i]) : QString();
    row.delayText = i < document_->Frames().Count() ? DelayText(document_->Frames()[i]) : QString();
  }
}

// rows_.at throws for a row out of range; an unchanged state returns at once, with no signal and
// no new rendering.
void TAnimationEditor::SelectRow(int row, bool selected) {
  if (rows_.at(std::size_t(row)).selected == selected)
    return;
  rows_[std::size_t(row)].selected = selected;
  emit selectionChanged();
  RowSelectionChanged(row, selected);
}

void TAnimationEditor::lvFilesSelectItem(int row, bool selected) {
  Guarded([&] {
    // Rows from the list view are checked here because SelectRow throws on an index out of range.
    if (row < 0 || row >= int(rows_.size()))
      return;
    SelectRow(row, selected);
  });
}

void TAnimationEditor::lvFilesSelectItems(const std::vector<int>& rows, bool selected) {
  Guarded([&] { SelectRows(rows, selected); });
}

void TAnimationEditor::SelectRows(const std::vector<int>& rows, bool selected) {
  // Only rows whose state really changes are collected, so rows already in that state neither
  // signal nor render.
  std::vector<int> changed;
  for (int row : rows) {
    if (row < 0 || row >= int(rows_.size()) || rows_[std::size_t(row)].selected == selected)
      continue;
    rows_[std::size_t(row)].selected = selected;
    changed.push_back(row);
  }
  if (changed.empty())
    return;
  emit selectionChanged();
  // Only the last row's frame stays on show: rendering each in turn held
  // the window for seconds on a long animation.
  if (selected)
    for (std::size_t i = 0; i + 1 < changed.size(); ++i)
      GiveControlBlock(document_->Frames()[changed[i]]);
  // The other rows are given a control block, as a single selection would give the frame it shows,
  // so ShowMixedValues reads the same values for them.
  RowSelectionChanged(changed.back(), selected);
}

// Without rows the still is cleared; with rows but none selected it is left as it is.
void TAnimationEditor::ShowSelectedFrame() {
  if (rows_.empty())
    stillImage_ = QImage();
  if (const int first = FirstSelected(); first >= 0)
    RowSelectionChanged(first, true);
}

// Each call makes at most one thumbnail: the first row without one. When every row has a picture,
// the timer is not restarted and the chain stops.
void TAnimationEditor::MakeNextThumbnail() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].thumbnail.isNull())
      continue;
    QImage picture;
    try {
      const Bitmap small = FrameThumbnail(document_->Frames()[int(i)], kThumbnailExtent);
      if (!small.Empty()) {
        picture = QImage(small.Width(), small.Height(), QImage::Format_ARGB32);
        // Copied a scanline at a time, 4 bytes per pixel, to match Format_ARGB32.
        for (int y = 0; y < small.Height(); ++y)
          std::memcpy(picture.scanLine(y), small.ScanLine(y), std::size_t(small.Width()) * 4);
      }
    } catch (const std::exception&) {
      // A frame without colours gets an empty picture.
    }
    // A 1 x 1 transparent picture stands for a failed thumbnail, so the row is not tried again on
    // every turn.
    if (picture.isNull()) {
      picture = QImage(1, 1, QImage::Format_ARGB32);
      picture.fill(Qt::transparent);
    }
    rows_[i].thumbnail = picture;
    emit rowChanged(int(i));
    // One per turn of the event loop: the window stays responsive.
    thumbnailTimer_.start();
    return;
  }
}

// The setting is stored at once, and the cached composition is reset so the next still is composed
// again.
void TAnimationEditor::ToggleComposedStill() {
  showComposed_ = !showComposed_;
  WriteSettingFlag(kShowComposedValue, showComposed_);
  composedStill_.Reset();
  if (const int first = FirstSelected(); first >= 0)
    RenderStill(first);
  emit previewChanged();
}

QString TAnimationEditor::StillCaption() const {
  // The frame on show, while it is one of the selection.
  const bool shownSelected = stillRow_ >= 0 && stillRow_ < int(rows_.size()) && rows_[std::size_t(stillRow_)].selected;
  // For example, with frame 5 on show and three rows selected, the caption reads "Preview - Frame
  // 5 (3 selected)".
  const int row = shownSelected ? stillRow_ : FirstSelected();
  const int count = SelectedCount();
  return count < 2 ? QString("Preview - Frame %1").arg(row + 1)
                   : QString("Preview - Frame %1 (%2 selected)").arg(row + 1).arg(count);
}

// stillRow_ records which frame is on show, so StillCaption and deselection can keep it while it
// stays selected.
void TAnimationEditor::RenderStill(int row) {
  stillRow_ = row;
  if (showComposed_) {
    // Played on a copy, which shares the pixels: the document keeps no
    // renderings of the frames before.
    const Bitmap composed = composedStill_.Compose(*document_, row);
    stillImage_ = composed.Width() > 0 ? ToQImage(composed) : QImage();
    return;
  }
  TGIFSubImage& frame = document_->Frames()[row];
  try {
    // Asking for the mask may render the frame again: the bitmap comes after.
    const Bitmap* mask = frame.HasTransparency() ? frame.TransparencyMask() : nullptr;
    const Bitmap* bitmap = frame.RenderBitmap();
    stillImage_ = !bitmap ? QImage() : mask ? ToQImage(*bitmap, *mask) : ToQImage(*bitmap);
  } catch (const std::exception&) {
    // A frame without any colour table has nothing to show.
    stillImage_ = QImage();
  }
  // The still holds the picture now; a rendering kept per frame looked at
  // would grow by a screenful with every frame the user clicks through.
  frame.DropBitmap();
}

// The flag keeps the resynced checkbox from running the Transparency edit: TransparencyChanged
// then only signals.
void TAnimationEditor::RowSelectionChanged(int row, bool selected) {
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  if (selected) {
    StopPlayback();
    RenderStill(row);
    stillCaption_ = StillCaption();
    TGIFSubImage& frame = document_->Frames()[row];
    bool hasControl = false;
    // Every graphic control extension of the frame is read; if there are several, the last one's
    // values are what the controls show.
    for (const auto& extension : frame.Extensions()) {
      auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension.get());
      if (!control)
        continue;
      hasControl = true;
      // SetDelayControl sets delayFlag_, so showing the frame's delay records no edit.
      SetDelayControl(control->Delay() / 100.0);
      if (control->Disposal() < kDisposalItemCount)
        SetDisposalControl(control->Disposal());
      try {
        // When the block's transparent colour cannot be read, the control shows no colour.
        controls_.transparentColor = control->TransparentColor();
      } catch (const std::exception&) {
        controls_.transparentColor.reset();
      }
      controls_.transparentIndex = control->TransparentIndex();
    }
    // GiveControlBlock writes disposal dcNone and delay 0 to the frame, and the controls are set
    // to those same values.
    if (!hasControl) {
      GiveControlBlock(frame);
      controls_.transparentColor.reset();
      controls_.transparentIndex = 0;
      SetDelayControl(0);
      // Choosing an item from the program runs no change handler.
      controls_.disposalIndex = dcNone;
    }
    // Run last, so the shared values of all selected frames override what the single frame set.
    ShowMixedValues();
    emit controlsChanged();
    emit previewChanged();
  } else if (SelectedCount() > 0) {
    // The rows left are shown and edited: the picture on show while it is
    // one of them, the caption's count and the values they share.
    const bool shownLeft = stillRow_ >= 0 && stillRow_ < int(rows_.size()) && rows_[std::size_t(stillRow_)].selected;
    // The recursive call with selected true renders, fills the controls and updates the command
    // states, so nothing more is left to do here.
    RowSelectionChanged(shownLeft ? stillRow_ : FirstSelected(), true);
    return;
  }
  UpdateCommandStates();
}

void TAnimationEditor::GiveControlBlock(TGIFSubImage& frame) {
  if (frame.ControlBlock())
    return;
  // A block that plays as no block does: what the controls show is what
  // the frame holds, and the animation looks as before.
  SetFrameDisposal(frame, dcNone);
  SetFrameDelay(frame, 0);
}

// Each selected frame is compared with the one before it; frames without a block count as delay 0
// and dcNone. For example, delays 10, 10 and 20 mark the delay as mixed.
void TAnimationEditor::ShowMixedValues() {
  controls_.delayMixed = false;
  std::optional<int> delay, disposal;
  bool disposalMixed = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].selected)
      continue;
    const TGIFGraphicControlExtension* control = document_->Frames()[int(i)].ControlBlock();
    const int frameDelay = control ? control->Delay() : 0;
    const int frameDisposal = control ? control->Disposal() : int(dcNone);
    controls_.delayMixed |= delay && *delay != frameDelay;
    disposalMixed |= disposal && *disposal != frameDisposal;
    delay = frameDelay;
    disposal = frameDisposal;
  }
  // -1 leaves the combo showing no item; otherwise disposalIndex keeps what the caller set.
  if (disposalMixed)
    controls_.disposalIndex = -1;
}

void TAnimationEditor::lvFilesMouseDown() {
  // Removal is offered only when more than one row exists and some row is selected.
  removeAllowedByPress_ = rows_.size() > 1 && SelectedCount() > 0;
  emit commandStatesChanged();
}

void TAnimationEditor::lvFilesDblClick(int row) {
  if (row < 0 || row >= int(rows_.size()))
    return;
  // A 0/1 marker, read by PickGlobalTransparentColor and passed on for each frame to the
  // document-wide pick.
  std::uint8_t& marker = rows_[std::size_t(row)].ownTransparency;
  marker = marker ? 0 : 1;
}

// With the flag set, spinDelayChange stores the value for display but edits no frame.
void TAnimationEditor::SetDelayControl(double seconds) {
  delayFlag_ = true;
  spinDelayChange(seconds);
  delayFlag_ = false;
}

// With the flag set, cboDisposalChange stores the index but edits no frame.
void TAnimationEditor::SetDisposalControl(int index) {
  disposalFlag_ = true;
  cboDisposalChange(index);
  disposalFlag_ = false;
}

// An unchanged value returns without signalling; callers set transparencyFlag_ around this call so
// the change is only shown, not applied to the frames.
void TAnimationEditor::SetTransparencyControl(bool checked) {
  if (controls_.imageTransparency == checked)
    return;
  controls_.imageTransparency = checked;
  TransparencyChanged();
}

void TAnimationEditor::ShowLoopCount() {
  const int loopCount = GetLoopCount(*document_);
  // A loop count of 0 means forever; playTimes then keeps its last value, so clearing Loop Forever
  // brings it back.
  controls_.loopForever = loopCount == 0;
  if (loopCount != 0)
    controls_.playTimes = loopCount;
}

// All selected frames change in one Edit, so one Undo takes them all back; merge is passed on to
// Edit unchanged.
void TAnimationEditor::EditSelectedFrames(const QString& label, const std::function<void(TGIFSubImage&)>& edit,
                                          EditMerge merge) {
  Guarded([&] {
    Edit(
        label,
        [&] {
          for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].selected)
              edit(document_->Frames()[int(i)]);
        },
        merge);
  });
}

void TAnimationEditor::spinDelayChange(double seconds) {
  controls_.delaySeconds = std::clamp(seconds, 0.0, kMaxDelaySeconds);
  // While showing a frame's value, only the control is updated.
  if (delayFlag_)
    return;
  controls_.delayMixed = false;
  // For example, 1.5 s gives 150 hundredths.
  const int hundredths = int(std::floor(controls_.delaySeconds * 100 + kHundredthsTolerance));
  EditSelectedFrames(
      "Change Delay", [hundredths](TGIFSubImage& frame) { SetFrameDelay(frame, hundredths); }, EditMerge::Typed);
}

void TAnimationEditor::cboDisposalChange(int index) {
  // Stored even when out of range, such as the -1 of mixed values, which the edit below then
  // applies to no frame.
  controls_.disposalIndex = index;
  if (disposalFlag_)
    return;
  EditSelectedFrames("Change Disposal", [index](TGIFSubImage& frame) {
    if (index >= 0 && index < kDisposalItemCount)
      SetFrameDisposal(frame, index);
  });
}

void TAnimationEditor::optLoopForeverClick(bool loopForever) {
  controls_.loopForever = loopForever;
  Guarded([&] { LoopChanged(); });
}

void TAnimationEditor::spinPlayTimesChange(int times) {
  // Clamped to at least one play; 0 is kept for Loop Forever.
  controls_.playTimes = std::clamp(times, 1, kMaxPlayCount);
  Guarded([&] { LoopChanged(); });
}

void TAnimationEditor::LoopChanged() {
  // The count is saved with the file: a change must not be lost on closing.
  Edit(
      "Loop Count", [&] { SetLoopCount(*document_, controls_.loopForever ? 0 : controls_.playTimes); },
      EditMerge::Typed);
  emit controlsChanged();
}

void TAnimationEditor::chkAnimationTransClick(bool checked) {
  // An unchanged state returns here, so no Transparency edit is recorded.
  if (controls_.imageTransparency == checked)
    return;
  controls_.imageTransparency = checked;
  Guarded([&] { TransparencyChanged(); });
}

void TAnimationEditor::TransparencyChanged() {
  emit controlsChanged();
  // The signal comes first so the checkbox always shows its state, even when the flag or an empty
  // document prevents the edit.
  if (transparencyFlag_ || !hasContent_)
    return;
  const bool checked = controls_.imageTransparency;
  Edit("Transparency", [&] {
    for (const auto& frame : document_->Frames()) {
      try {
        // A frame without a block first gets one with a one-second delay; every frame then takes
        // the checkbox's transparency and background disposal.
        if (!frame->ControlBlock())
          SetFrameDelay(*frame, kDefaultDelay);
        frame->ControlBlock()->SetTransparent(checked);
        frame->ControlBlock()->SetDisposal(dcBackground);
      } catch (const std::exception&) {
        // One frame the model refuses does not keep the others unchanged.
      }
    }
    documentTransparent_ = checked;
    // Cleared thumbnails are made again by MakeNextThumbnail with the new transparency.
    for (TFrameRow& row : rows_)
      row.thumbnail = QImage();
  });
}

void TAnimationEditor::btnSelectTransColorClick() {
  const int first = FirstSelected();
  if (first < 0)
    return;
  Guarded([&] {
    // A selection that starts at the first frame picks one colour for the whole animation; any
    // other picks only for that frame.
    if (first == 0)
      PickGlobalTransparentColor();
    else
      PickFrameTransparentColor();
  });
}

void TAnimationEditor::PickGlobalTransparentColor() {
  if (rows_.empty())
    return;
  // The dialog opens on frame 0 with the current index and colour, or black if no colour is known.
  const auto pick = ui_.PickTransparentColor(*document_, 0, controls_.transparentIndex,
                                             controls_.transparentColor.value_or(RGB(0, 0, 0)));
  if (!pick)
    return;
  std::vector<bool> ownTransparency;
  for (const TFrameRow& row : rows_)
    ownTransparency.push_back(row.ownTransparency != 0);
  std::vector<int> full;
  {
    BusyCursor busy;
    Edit("Transparent Color", [&] {
      // The answer lists the frames whose colour tables had no room for the colour.
      full = avuz::PickGlobalTransparentColor(*document_, pick->color, ownTransparency);
      for (TFrameRow& row : rows_)
        row.thumbnail = QImage();
    });
  }
  controls_.transparentColor = pick->color;
  controls_.transparentIndex = pick->index;
  ShowPickedDisposal();
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  emit controlsChanged();
  if (!full.empty()) {
    QStringList frames;
    // Listed numbered from 1, as in the rows: frames 2 and 5 show as "3, 6".
    for (int frame : full)
      frames.append(QString::number(frame + 1));
    ui_.ShowMessage(UserInterface::Icon::Warning, "Transparent Color",
                    QString("The color tables of these frames have no room for the color; the frames were left as "
                            "they were: %1")
                        .arg(frames.join(", ")));
  }
}

void TAnimationEditor::PickFrameTransparentColor() {
  const int row = FirstSelected();
  if (row < 0)
    return;
  const auto pick = ui_.PickTransparentColor(*document_, row, 0, RGB(0, 0, 0));
  if (!pick)
    return;
  bool picked = false;
  {
    BusyCursor busy;
    Edit("Transparent Color", [&] {
      // On success the row is marked as having its own transparency, and its thumbnail is cleared
      // so it is made again.
      picked = avuz::PickFrameTransparentColor(document_->Frames()[row], pick->index, pick->color);
      if (picked) {
        rows_[std::size_t(row)].ownTransparency = 1;
        rows_[std::size_t(row)].thumbnail = QImage();
      }
    });
  }
  if (!picked) {
    ui_.ShowMessage(UserInterface::Icon::Warning, "Transparent Color",
                    "The color is not in the frame's color table, and the table has no room for another color.");
    return;
  }
  controls_.transparentColor = pick->color;
  // The index is read back from the frame's block rather than taken from the pick.
  controls_.transparentIndex = document_->Frames()[row].ControlBlock()->TransparentIndex();
  ShowPickedDisposal();
  transparencyFlag_ = true;
  SetTransparencyControl(documentTransparent_);
  transparencyFlag_ = false;
  emit controlsChanged();
}

// Shows the first selected frame's disposal after a pick, then the values the selection shares.
void TAnimationEditor::ShowPickedDisposal() {
  const int first = FirstSelected();
  if (first < 0)
    return;
  if (const TGIFGraphicControlExtension* control = document_->Frames()[first].ControlBlock();
      control && control->Disposal() < kDisposalItemCount)
    SetDisposalControl(control->Disposal());
  ShowMixedValues();
}

void TAnimationEditor::RemoveFrames() {
  const int selected = SelectedCount();
  if (selected == 0)
    return;
  // At least one frame must remain.
  if (rows_.size() == 1 || selected == int(rows_.size())) {
    ui_.ShowMessage(UserInterface::Icon::Warning, "Can't Delete Frame", "The image must have at least one frame.");
    return;
  }
  // The row before the first selected one, or row 0. With rows 3 and 5 selected, row 2 is selected
  // afterwards and keeps its index, as only later rows are removed.
  const int next = std::max(FirstSelected() - 1, 0);
  Edit("Remove Frames", [&] {
    // Removed from the last row to the first, so each index still refers to the same frame as the
    // document and rows shrink.
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
      if (!rows_[std::size_t(i)].selected)
        continue;
      DeleteFrame(*document_, i);
      rows_.erase(rows_.begin() + i);
    }
    if (next < int(rows_.size()))
      rows_[std::size_t(next)].selected = true;
  });
  emit selectionChanged();
}

// -1 moves the selection up one place, +1 moves it down one place.
void TAnimationEditor::MoveFrame(bool up) { ReorderSelected(OrderMovingSelection(Selection(), up ? -1 : 1)); }

void TAnimationEditor::MoveSelectedFramesTo(int target) {
  // The target may equal the row count, which is the place after the last row.
  if (SelectedCount() > 0)
    ReorderSelected(OrderMovingSelectionTo(Selection(), std::clamp(target, 0, int(rows_.size()))));
}

std::vector<bool> TAnimationEditor::Selection() const {
  std::vector<bool> selected;
  for (const TFrameRow& row : rows_)
    selected.push_back(row.selected);
  return selected;
}

// order[i] is the old index of the frame at new position i; the rows move with their frames, so
// selection, sources and thumbnails stay with them.
void TAnimationEditor::ReorderSelected(const std::vector<int>& order) {
  Guarded([&] {
    Edit(SelectedCount() == 1 ? "Move Frame" : "Move Frames", [&] {
      ReorderFrames(*document_, order);
      std::vector<TFrameRow> reordered;
      for (int from : order)
        reordered.push_back(rows_[std::size_t(from)]);
      rows_ = std::move(reordered);
    });
  });
  emit selectionChanged();
}

// Passing through SelectRows renders only the last frame instead of every frame in turn.
void TAnimationEditor::SelectAllFrames() {
  std::vector<int> rows(rows_.size());
  std::iota(rows.begin(), rows.end(), 0);
  SelectRows(rows, true);
}

} // namespace avuz
