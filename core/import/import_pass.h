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

  // Insert Frame: the pictures go, in their order, right after the first
  // selected frame (in front of the first frame with none selected), become
  // the selection, get a delay of one second and, put in front of a
  // transparent frame, its transparent colour. selection mirrors the frames
  // and follows them.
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

// Where Insert Frame puts its pictures: 0 with no frame selected, otherwise
// right after the first selected frame.
int NextInsertPosition(const std::vector<bool>& selection);

} // namespace avuz
