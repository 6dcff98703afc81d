/*
 * Holds an SWF movie as a list of tag objects and writes it out. The adders append objects and
 * give images and shapes rising character ids. MakeStream serialises the objects into body_,
 * counting frames and the version they need. SaveToStream then puts the header in front, deflating
 * everything after the first eight bytes when compressed. MakeStream must run before saving, since
 * FileLength and the written body both come from body_.
 */
#include "swf/flash_movie.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "swf/zlib_deflate.h"

namespace avuz {

TBasedSWFStream::TBasedSWFStream(double xmin, double ymin, double xmax, double ymax, double fps, bool usePixels)
    : fps_(fps), multiplier_(usePixels ? 20 : 1) {
  // With usePixels, coordinates become twips, so 550 pixels round to 11 000; otherwise they are
  // taken as twips already.
  const auto twips = [this](double value) { return std::int32_t(std::llround(value * multiplier_)); };
  movieRect_ = {twips(xmin), twips(ymin), twips(xmax), twips(ymax)};
}

void TBasedSWFStream::SetCompressed(bool compressed) {
  compressed_ = compressed;
  // Compression needs version 6 or later, so the version is raised here, and SetVersion keeps that
  // floor while compressed.
  if (compressed_)
    version_ = std::max(version_, 6);
}

void TBasedSWFStream::SetVersion(int version) { version_ = compressed_ ? std::max(version, 6) : version; }

std::uint32_t TBasedSWFStream::FileLength() const {
  // The 12 bytes are the signature, version, length, frame rate and frame count; this is the
  // uncompressed length even for a compressed file.
  return std::uint32_t(12 + RectByteCount(movieRect_) + body_.Size());
}

void TBasedSWFStream::SaveToStream(Stream& stream) const {
  MemoryStream head;
  TBitsEngine headBits(head);
  const char* signature = compressed_ ? "CWS" : "FWS";
  headBits.WriteBytes(signature, 3);
  headBits.WriteByte(std::uint8_t(compressed_ ? std::max(version_, 6) : version_));
  headBits.WriteDWord(FileLength());
  MemoryStream rest;
  TBitsEngine restBits(rest);
  WriteRect(restBits, movieRect_);
  // 8.8 fixed point: the whole frames in the high byte.
  const double whole = std::floor(fps_);
  // 12.5 frames per second is written as 12 * 256 + 128 = 3200.
  restBits.WriteWord(std::uint16_t(std::uint16_t(whole) * 256 + std::uint16_t((fps_ - whole) * 256)));
  restBits.WriteWord(frameCount_);
  stream.Write(head.Bytes().data(), head.Bytes().size());
  // Only the 8-byte head stays uncompressed; the rectangle, rate, frame count and body are
  // deflated together.
  if (compressed_) {
    // Straight into the stream: a large movie is not held twice more.
    ZlibDeflater deflater(stream);
    deflater.Write(rest.Bytes());
    deflater.Write(body_.Bytes());
    deflater.Finish();
  } else {
    stream.Write(rest.Bytes().data(), rest.Bytes().size());
    if (!body_.Bytes().empty())
      stream.Write(body_.Bytes().data(), body_.Bytes().size());
  }
}

void TBasedSWFStream::SaveToFile(const std::string& fileName) const {
  WriteFileAtomically(fileName, [this](Stream& file) { SaveToStream(file); });
}

template <typename T>
T& TFlashMovie::Append(std::unique_ptr<T> object) {
  // The reference is taken before the move and stays valid, since the object lives on the heap and
  // is owned by objects_.
  T& result = *object;
  objects_.push_back(std::move(object));
  return result;
}

TFlashImage& TFlashMovie::AddImage() { return AddImage(std::make_unique<TFlashImage>(nullptr)); }

TFlashImage& TFlashMovie::AddImage(std::unique_ptr<TFlashImage> loaded) {
  loaded->SetOwner(this);
  loaded->SetCharacterId(std::uint16_t(nextCharacterId_++));
  return Append(std::move(loaded));
}

TFlashShape& TFlashMovie::AddRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  auto shape = std::make_unique<TFlashShape>(this);
  shape->SetCharacterId(std::uint16_t(nextCharacterId_++));
  shape->UsePixels = Multiplier() == 20;
  shape->MakeRectangle(x1, y1, x2, y2);
  return Append(std::move(shape));
}

TFlashPlaceObject& TFlashMovie::PlaceObject(const TFlashIDObject& character, std::uint16_t depth) {
  return Append(std::make_unique<TFlashPlaceObject>(this, character.GetCharacterId(), depth));
}

void TFlashMovie::RemoveObject(std::uint16_t depth) { Append(std::make_unique<TSWFRemoveObject2>(depth)); }

void TFlashMovie::ShowFrame(int count) {
  for (int i = 0; i < std::max(count, 1); ++i)
    Append(std::make_unique<TSWFShowFrame>());
}

void TFlashMovie::AddEnd() { Append(std::make_unique<TSWFEnd>()); }

void TFlashMovie::MoveBefore(const TBasedSWFObject& object, const TBasedSWFObject& anchor) {
  // Searched from the end, where new objects stand.
  const auto find = [this](const TBasedSWFObject& wanted) {
    auto found = std::find_if(objects_.rbegin(), objects_.rend(), [&](const auto& item) { return item.get() == &wanted; });
    return found == objects_.rend() ? objects_.end() : std::prev(found.base());
  };
  auto from = find(object), to = find(anchor);
  // Nothing moves unless both objects are found and the object stands after the anchor; for A B C,
  // moving C before A gives C A B.
  if (from == objects_.end() || to == objects_.end() || from < to)
    return;
  // Rotate the object down to the anchor's place; the anchor moves up one.
  std::rotate(to, from, from + 1);
}

void TFlashMovie::MakeStream() {
  body_ = MemoryStream();
  // Room for the whole body at once: grown step by step, a body of large
  // bitmaps would be held about twice at its last step.
  std::size_t expected = 2;
  for (const auto& object : objects_) {
    const auto* image = dynamic_cast<const TFlashImage*>(object.get());
    // Images reserve their data plus tag overhead, other tags a fixed allowance, and the starting
    // 2 bytes cover the end tag.
    expected += image ? image->Data().size() + kImageTagOverhead : kTagRoom;
  }
  body_.Reserve(expected);
  TBitsEngine be(body_);
  int required = version_;
  int frames = 0;
  for (const auto& object : objects_) {
    required = std::max(required, object->MinVersion());
    if (auto* placement = dynamic_cast<TFlashPlaceObject*>(object.get()))
      placement->Tag().SWFVersion = required;
    if (dynamic_cast<TSWFShowFrame*>(object.get()))
      ++frames;
    object->WriteToStream(be);
  }
  if (objects_.empty() || !dynamic_cast<TSWFEnd*>(objects_.back().get()))
    be.WriteWord(0);
  be.FlushBits();
  currentFrame_ = frames;
  frameCount_ = std::uint16_t(frames);
  if (required > version_)
    version_ = required;
}

} // namespace avuz
