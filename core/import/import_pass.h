#pragma once

#include <string>
#include <vector>

namespace avuz {

class ImportPrompts;
class TGIFImage;

// One pass of picture files into an animation, in the given order: every
// picture becomes a frame, an animated GIF gives all its frames. A file that
// cannot be used is reported to the prompts and the pass goes on.
class TImportPass {
public:
  // hasContent: the animation is one the user already has (opened or built
  // before), not the empty document of a new animation.
  TImportPass(TGIFImage& animation, ImportPrompts& prompts, bool hasContent);

  // Insert Frame: each picture goes after the first selected frame (before
  // the first frame with none selected; see NextInsertPosition), becomes
  // selected, gets a delay of one second and, put in front of a transparent
  // frame, its transparent colour. selection mirrors the frames and follows
  // them.
  void Insert(const std::vector<std::string>& paths, std::vector<bool>& selection);
  // Dropped pictures: the first goes to position (a place in the list or
  // the end), the others after it; they become the selection.
  void InsertAt(const std::vector<std::string>& paths, int position, std::vector<bool>& selection);
  // A new animation: every picture is appended.
  void Append(const std::vector<std::string>& paths);

  bool HasContent() const { return hasContent_; }

private:
  void Run(const std::vector<std::string>& paths, std::vector<bool>* selection, int fixedPosition);
  // An animated GIF: the animation itself when there is none yet, else its
  // frames' pictures appended.
  void TakeAnimatedGif(TGIFImage& file, const std::string& path, std::vector<bool>* selection);

  TGIFImage& animation_;
  ImportPrompts& prompts_;
  bool hasContent_;
};

// Where Insert Frame puts the next picture: 0 with no frame selected,
// otherwise after the first selected frame but at most at the last frame's
// place, which appends.
int NextInsertPosition(const std::vector<bool>& selection);

} // namespace avuz
