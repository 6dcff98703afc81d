/*
 * Answers how the painter plays a frame by reading and writing its graphic control extensions:
 * disposal, transparency and delay. The setters change every control block the frame holds.
 * PlayedDisposal reads the blocks itself. ShownDelay and TransparentIndexOf go through the frame's
 * ControlBlock.
 */
#include "gif/frame_playback.h"

#include <algorithm>

#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"

namespace avuz {

TDisposalCode PlayedDisposal(const TGIFSubImage& frame) {
  int code = dcKeep;
  // The loop does not stop at the first match, so a later control block's disposal overwrites an
  // earlier one's.
  for (const auto& extension : frame.Extensions())
    if (const auto* control = dynamic_cast<const TGIFGraphicControlExtension*>(extension.get()))
      code = control->Disposal();
  // Codes are compared as int before the cast, so a value of 5 never becomes a TDisposalCode.
  return code <= dcPrevious ? TDisposalCode(code) : dcKeep;
}

void SetPlayedDisposal(TGIFSubImage& frame, TDisposalCode disposal) {
  for (const auto& extension : frame.Extensions())
    if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension.get()))
      control->SetDisposal(disposal);
}

void SetPlayedTransparency(TGIFSubImage& frame, bool transparent, std::optional<int> index) {
  for (const auto& extension : frame.Extensions()) {
    if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension.get())) {
      if (index)
        control->SetTransparentIndex(*index);
      control->SetTransparent(transparent);
    }
  }
}

int ShownDelay(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  // For example, a delay of 1 becomes ShortDelayUnits (10), while a delay of 2 stays 2.
  if (!control || control->Delay() <= 1)
    return ShortDelayUnits;
  return control->Delay();
}

int TransparentIndexOf(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = frame.ControlBlock();
  // The transparency flag alone is not enough: without a control block to name the index, the
  // answer is -1.
  return frame.HasTransparency() && control ? control->TransparentIndex() : -1;
}

bool UsesBackgroundColor(const TGIFImage& image) {
  return std::any_of(image.Frames().begin(), image.Frames().end(), [](const auto& frame) {
    const TDisposalCode disposal = PlayedDisposal(*frame);
    return disposal == dcBackground || disposal == dcPrevious;
  });
}

int ControlBlockCount(const TGIFSubImage& frame) {
  int count = 0;
  // Graphic control extensions are counted one by one. A result above 1 means several blocks, of
  // which PlayedDisposal follows the last.
  for (const auto& extension : frame.Extensions())
    count += dynamic_cast<const TGIFGraphicControlExtension*>(extension.get()) != nullptr;
  return count;
}

} // namespace avuz
