#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/stream.h"
#include "swf/flash_objects.h"
#include "swf/swf_records.h"
#include "swf/swf_tags.h"

namespace avuz {

// The SWF file: header fields and the body of tags in memory.
class TBasedSWFStream {
public:
  // The frame rectangle in pixels (multiplied by 20) or twips.
  TBasedSWFStream(double xmin, double ymin, double xmax, double ymax, double fps, bool usePixels);
  virtual ~TBasedSWFStream() = default;

  bool Compressed() const { return compressed_; }
  // Compression needs version 6 at least.
  void SetCompressed(bool compressed);
  int Version() const { return version_; }
  // While compressed, a version below 6 is stored as 6.
  void SetVersion(int version);
  const TSWFRect& MovieRect() const { return movieRect_; }
  double FPS() const { return fps_; }
  std::uint16_t FrameCount() const { return frameCount_; }
  // 20 when the caller gives pixels, 1 for twips.
  int Multiplier() const { return multiplier_; }
  // Length of the uncompressed file: 12 + RECT bytes + body.
  std::uint32_t FileLength() const;
  const MemoryStream& Body() const { return body_; }

  void SaveToStream(Stream& stream) const;
  // The target appears, or is replaced, only once the whole file is written.
  void SaveToFile(const std::string& fileName) const;

protected:
  MemoryStream body_;
  std::uint16_t frameCount_ = 0;
  int version_ = 5;

private:
  bool compressed_ = false;
  TSWFRect movieRect_;
  double fps_;
  int multiplier_;
};

// A movie: an object list turned into tags by MakeStream.
class TFlashMovie final : public TBasedSWFStream {
public:
  using TBasedSWFStream::TBasedSWFStream;

  // A bitmap definition with the next character id.
  TFlashImage& AddImage();
  // The same for a bitmap loaded apart from the movie (on another thread).
  TFlashImage& AddImage(std::unique_ptr<TFlashImage> loaded);
  // A rectangle shape x1, y1 to x2, y2 with the next character id.
  TFlashShape& AddRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  TFlashPlaceObject& PlaceObject(const TFlashIDObject& character, std::uint16_t depth);
  // Takes what stands at the depth off the display list.
  void RemoveObject(std::uint16_t depth);
  // count frame ends; 0 is taken as 1.
  void ShowFrame(int count = 1);
  // Appends the end tag (MakeStream adds one when the list does not end
  // with it).
  void AddEnd();
  // Moves object to the place of anchor when it stands after it.
  void MoveBefore(const TBasedSWFObject& object, const TBasedSWFObject& anchor);
  // Writes every object's tags into the body, counting the frames.
  void MakeStream();

  const std::vector<std::unique_ptr<TBasedSWFObject>>& Objects() const { return objects_; }
  // The id the next character gets (ids start at 1).
  int NextCharacterId() const { return nextCharacterId_; }
  int CurrentFrameNum() const { return currentFrame_; }

private:
  template <typename T>
  T& Append(std::unique_ptr<T> object);

  // A bitmap tag's header and fields before its data; what any other tag
  // of this system takes at most, as a rule.
  static constexpr std::size_t kImageTagOverhead = 14;
  static constexpr std::size_t kTagRoom = 64;

  std::vector<std::unique_ptr<TBasedSWFObject>> objects_;
  int nextCharacterId_ = 1;
  int currentFrame_ = 0;
};

} // namespace avuz
