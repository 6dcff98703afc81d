/*
 * Turns a list of picture files into frames of one animation, reporting each start, failure and
 * added frame to the prompts and going on with the next file. Run is the loop behind Insert,
 * InsertAt and Append: it checks that the file exists and has a known type, loads it (a GIF with
 * several frames goes to TakeAnimatedGif), settles a size difference, adds the frame and keeps the
 * selection vector the same length as the frame list. hasContent_ decides whether an animated GIF
 * replaces the animation or feeds frames into it, and becomes true once a frame is added.
 */
#include "import/import_pass.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "gif/animation_edits.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "imaging/picture_types.h"
#include "import/frame_import.h"
#include "import/frame_size.h"
#include "import/import_prompts.h"
#include "import/picture_loader.h"

namespace avuz {

namespace {

// In hundredths of a second, as SetFrameDelay takes them: 100 is the one-second delay of inserted
// frames.
constexpr int kInsertedDelay = 100;

// A new first frame in front of a transparent one shows through the same way.
void TakeNeighbourTransparency(TGIFImage& animation) {
  if (animation.Frames().Count() < 2)
    return;
  const TGIFGraphicControlExtension* next = animation.Frames()[1].ControlBlock();
  if (!next || !next->Transparent())
    return;
  TGIFSubImage& first = animation.Frames()[0];
  // SetFrameDelay is relied on to give the frame the control block that the next two lines write
  // into.
  if (!first.ControlBlock())
    SetFrameDelay(first, kInsertedDelay);
  first.ControlBlock()->SetTransparentColor(next->TransparentColor());
  first.ControlBlock()->SetTransparent(true);
}

} // namespace

int NextInsertPosition(const std::vector<bool>& selection) {
  const auto first = std::find(selection.begin(), selection.end(), true);
  // Example: a selection of false, true, true gives 2, right after frame 1; with nothing selected
  // the first frame's place, 0, is returned.
  return first == selection.end() ? 0 : int(first - selection.begin()) + 1;
}

TImportPass::TImportPass(TGIFImage& animation, ImportPrompts& prompts, bool hasContent)
    : animation_(animation), prompts_(prompts), hasContent_(hasContent) {}

void TImportPass::Insert(const std::vector<std::string>& paths, std::vector<bool>& selection) {
  InsertAt(paths, NextInsertPosition(selection), selection);
}

void TImportPass::InsertAt(const std::vector<std::string>& paths, int position, std::vector<bool>& selection) {
  // A position past the end is clamped to the frame count, which appends; Run treats any
  // non-negative position as exact.
  Run(paths, &selection, std::clamp(position, 0, animation_.Frames().Count()));
}

void TImportPass::Append(const std::vector<std::string>& paths) { Run(paths, nullptr, -1); }

void TImportPass::Run(const std::vector<std::string>& paths, std::vector<bool>* selection, int fixedPosition) {
  // Append passes -1, so each picture goes to the current end; an exact position moves on after
  // every added frame.
  const bool exact = fixedPosition >= 0;
  // The new frames become the selection; until one comes, the user's stays.
  bool selectionTaken = false;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    prompts_.PictureStarting(int(i), int(paths.size()), path);
    const int type = PictureTypeIndex(path);
    std::error_code ignored;
    // The error_code overload means a path that cannot be queried counts as missing instead of
    // throwing.
    if (!std::filesystem::exists(path, ignored)) {
      prompts_.PictureFailed(path, PictureFailure::Missing, "");
      continue;
    }
    if (type == kPictureUnrecognised) {
      prompts_.PictureFailed(path, PictureFailure::Unrecognised, "");
      continue;
    }
    Bitmap picture;
    try {
      if (type == kPictureGif) {
        TGIFImage file;
        file.SetPlayOptions(0);
        file.LoadFromFile(path);
        // Only a GIF with two or more frames with pixels is taken whole; a single-frame GIF goes
        // on as a still picture.
        if (HasSeveralFrames(file)) {
          TakeAnimatedGif(file, path, selection);
          continue;
        }
        if (const Bitmap* still = file.StillBitmap())
          picture = *still;
      } else {
        picture = ReadPictureFile(path, type);
      }
    } catch (const std::exception& error) {
      prompts_.PictureFailed(path, PictureFailure::Unreadable, error.what());
      continue;
    }
    if (picture.Empty()) {
      prompts_.PictureFailed(path, PictureFailure::Unreadable, "The file holds no picture");
      continue;
    }

    const int position = exact ? fixedPosition : animation_.Frames().Count();
    int index;
    // With no frames yet the size question is never asked.
    if (animation_.Frames().Count() > 0 && HasSizeDifference(animation_, picture)) {
      const std::optional<bool> trim = prompts_.AskFrameSizeTrim();
      // Cancelling skips only this picture; the loop goes on with the next file.
      if (!trim)
        continue;
      if (*trim) {
        ResolveSizeDifference(animation_, picture, true);
        index = AddBitmapAsFrame(animation_, picture, position, prompts_);
      } else {
        // The palette question comes first: cancelling it must not leave
        // the animation resized for a picture that was not added.
        const std::optional<bool> merge = ChoosePaletteSettings(animation_, picture, prompts_);
        if (!merge)
          continue;
        ResolveSizeDifference(animation_, picture, false);
        index = AddPreparedFrame(animation_, picture, position, *merge);
      }
    } else {
      index = AddBitmapAsFrame(animation_, picture, position, prompts_);
    }
    // -1 means the palette question was cancelled: the selection, position and content flag stay
    // as they were.
    if (index < 0)
      continue;
    hasContent_ = true;
    // Example: three pictures inserted at 2 land at 2, 3 and 4, keeping their order.
    if (exact)
      fixedPosition = index + 1;
    if (selection) {
      // Only Insert and InsertAt pass a selection, so only they get the neighbour's transparency
      // and the one-second delay.
      if (index == 0)
        TakeNeighbourTransparency(animation_);
      SetFrameDelay(animation_.Frames()[index], kInsertedDelay);
      // The user's selection is cleared once, at the first added frame; later frames join the new
      // selection.
      if (!std::exchange(selectionTaken, true))
        selection->assign(selection->size(), false);
      selection->insert(selection->begin() + index, true);
    }
    prompts_.FrameAdded(index, path);
  }
}

void TImportPass::TakeAnimatedGif(TGIFImage& file, const std::string& path, std::vector<bool>* selection) {
  // Without content the file replaces the whole animation, and the selection is rebuilt unselected
  // at the file's frame count.
  if (!hasContent_) {
    animation_.Assign(&file);
    hasContent_ = true;
    if (selection)
      selection->assign(std::size_t(animation_.Frames().Count()), false);
    prompts_.AnimationReplaced(path);
    return;
  }
  for (int i = 0; i < file.Frames().Count(); ++i) {
    const Bitmap* rendered = file.Frames()[i].RenderBitmap();
    if (!rendered)
      continue;
    Bitmap picture = *rendered;
    file.Frames()[i].DropBitmap();
    // The file's frames are always appended at the end, even for Insert, and enter the selection
    // unselected.
    const int index = AddBitmapAsFrame(animation_, picture, animation_.Frames().Count(), prompts_);
    if (index < 0)
      continue;
    if (selection)
      selection->insert(selection->begin() + index, false);
    prompts_.FrameAdded(index, path);
  }
}

} // namespace avuz
