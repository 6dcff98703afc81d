/*
 * The document: loading reads header, frames and trailer, first with pixels decoded ahead on
 * worker threads. If that pass meets anything to tolerate, it reads again plainly so the
 * diagnostics are reported. Saving writes the header, then the frames, whose pixels are
 * LZW-encoded in batches that may run ahead on other threads, then the trailer. For the length of
 * a save, savedTableDepth_ and savedGlobalDepth_ fix the table depths that TableDepth answers.
 * Usage counting and index remapping for a colour table visit only the frames that use that table,
 * checking the stop flag between frames.
 */
#include "gif/gif_image.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/cancellation.h"
#include "common/gif_exception.h"
#include "common/stream.h"
#include "common/work_ahead.h"
#include "gif/decoding_ahead.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_painter.h"
#include "raster/picture_limits.h"

namespace avuz {

namespace {

// Frames are encoded in batches of about this many pixels: handing a batch
// to another thread then costs little beside encoding it.
constexpr std::size_t kBatchPixels = std::size_t(1) << 18;

// first and end form a half-open frame range. pixels can be shorter than the range when a frame's
// encoding throws, since that ends the batch.
struct EncodedBatch {
  int first = 0;
  int end = 0;
  std::vector<MemoryStream> pixels; // one per frame tried
  std::exception_ptr error;         // of the last frame tried
};

// Stops at the first failing frame, keeping its partial stream as the last entry together with its
// exception.
void EncodeBatch(TGIFImageList& frames, LzwEncoding encoding, EncodedBatch& batch) {
  for (int i = batch.first; i < batch.end; ++i) {
    batch.pixels.emplace_back();
    try {
      frames[i].EncodePixels(batch.pixels.back(), encoding);
    } catch (...) {
      batch.error = std::current_exception();
      return;
    }
  }
}

// An encoding that failed still leaves the bytes before the failure in the
// stream, as writing straight into it would.
void WriteBatch(TGIFImageList& frames, Stream& stream, const EncodedBatch& batch,
                const std::function<void(int saved)>& progress) {
  // Every tried frame is written, the failed one with its partial bytes, before the exception is
  // rethrown. Progress counts only completed frames.
  for (std::size_t k = 0; k < batch.pixels.size(); ++k) {
    const int i = batch.first + int(k);
    frames[i].SaveToStream(stream, batch.pixels[k].Bytes());
    if (batch.error && k + 1 == batch.pixels.size())
      std::rethrow_exception(batch.error);
    progress(i + 1);
  }
}

// Writes every frame; with more than one batch, the next batches' pixels are
// encoded on other threads while one is written. The bytes are the same.
void SaveFrames(TGIFImageList& frames, Stream& stream, LzwEncoding encoding,
                const std::function<void(int saved)>& progress) {
  const int count = frames.Count();
  // Flags for all frames are packed on this thread before any encoding starts.
  for (int i = 0; i < count; ++i)
    frames[i].PackFlags();
  std::vector<int> starts;
  // Starting at the limit makes frame 0 open the first batch. A batch closes once it holds at
  // least kBatchPixels: five frames of 200000 pixels give starts 0, 2, 4, 5 and three batches.
  std::size_t pixels = kBatchPixels;
  for (int i = 0; i < count; ++i) {
    if (pixels >= kBatchPixels) {
      starts.push_back(i);
      pixels = 0;
    }
    pixels += frames[i].IndicesSize();
  }
  starts.push_back(count);
  // With no frames, starts holds only count, so batches is 0 and nothing is written.
  const auto batches = std::int64_t(starts.size()) - 1;
  auto batchAt = [&](std::int64_t b) { return EncodedBatch{starts[std::size_t(b)], starts[std::size_t(b) + 1], {}, nullptr}; };
  auto encode = [&frames, encoding](EncodedBatch& batch) { EncodeBatch(frames, encoding, batch); };
  // Zero or one batch is encoded and written on this thread.
  if (batches <= 1) {
    for (std::int64_t b = 0; b < batches; ++b) {
      EncodedBatch batch = batchAt(b);
      encode(batch);
      WriteBatch(frames, stream, batch, progress);
    }
    return;
  }
  WorkAhead<EncodedBatch> ahead(0, batches - 1, batchAt, encode);
  for (std::int64_t b = 0; b < batches; ++b)
    WriteBatch(frames, stream, ahead.Next(), progress);
}

// Const: counting must not take a private copy of pixels a copy shares.
void CountFrameUsage(const TGIFSubImage& frame, std::vector<std::uint32_t>& histogram) {
  // A frame without pixel data counts nothing.
  const std::uint8_t* pixel = frame.Indices();
  if (!pixel)
    return;
  for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
    if (pixel[i] < histogram.size())
      ++histogram[pixel[i]];
}

void RemapFrame(TGIFSubImage& frame, std::span<const std::uint8_t> table) {
  if (std::uint8_t* pixel = frame.Indices())
    for (std::size_t i = 0, n = frame.IndicesSize(); i < n; ++i)
      pixel[i] = table[pixel[i]];
  // An index past the table keeps its value, and the setter would refuse it
  // in favour of index 0, making a colour transparent.
  if (frame.HasTransparency() && frame.ControlBlock()) {
    const int index = frame.ControlBlock()->TransparentIndex();
    if (table[std::size_t(index)] != index)
      frame.ControlBlock()->SetTransparentIndex(table[std::size_t(index)]);
  }
}

} // namespace

void TGIFTrailer::SaveToStream(Stream& stream) { stream.WriteByte(Trailer); }

void TGIFTrailer::LoadFromStream(Stream& stream) {
  std::uint8_t byte;
  // End of stream with no trailer byte passes silently; a wrong byte only raises a diagnostic.
  if (stream.ReadByte(byte) && byte != Trailer)
    Diagnose(1, "Invalid Image trailer");
}

void TGIFItem::Diagnose(int severity, const std::string& message) const {
  if (image_)
    image_->Diagnose(this, severity, message);
}

void TGIFGlobalColorMap::Diagnose(int severity, const std::string& message) const {
  header_.Diagnose(severity, message);
}

void TGIFLocalColorMap::Diagnose(int severity, const std::string& message) const {
  frame_.Diagnose(severity, message);
}

TGIFImage::TGIFImage() : header_(this), frames_(this) { Clear(); }

TGIFImage::~TGIFImage() {
  // Nobody listens to a document that is going away.
  OnChange = nullptr;
  OnDiagnostic = nullptr;
  OnProgress = nullptr;
  // Painters are halted, then under the lock each is detached from this image, so a painter that
  // outlives the document holds no pointer to it.
  HaltAllPainters();
  {
    std::lock_guard lock(paintersLock_);
    for (TGIFPainter* painter : painters_)
      painter->image_ = nullptr;
  }
  Clear();
}

void TGIFImage::Clear() {
  // Painters are halted before frames and table are dropped. The header's flags are then repacked
  // for the empty document.
  HaltAllPainters();
  frames_.Clear();
  GlobalMap().Reset();
  header_.SetScreenWidth(0);
  header_.SetScreenHeight(0);
  canvasWidth_ = canvasHeight_ = 0;
  header_.PackFlags();
  PaletteModified();
}

namespace {

const TGIFSubImage* FirstPicture(const TGIFImageList& frames) {
  for (const auto& frame : frames)
    if (frame->Width() > 0 && frame->Height() > 0)
      return frame.get();
  return nullptr;
}

} // namespace

void TGIFImage::SetWidth(int width) {
  // Refuses a width that cuts off any frame's right edge. The header keeps at most 65535.
  for (const auto& frame : frames_)
    if (frame->Left() + frame->Width() > width)
      throw GIFException("Image width too small for contained frames");
  // A non-zero canvasWidth_ comes from EnlargeCanvasForFirstFrame. Setting the width clears it
  // even when the width is unchanged; only an equal width with no enlarged canvas is a no-op with
  // no change event.
  if (width == header_.ScreenWidth() && canvasWidth_ == 0)
    return;
  header_.SetScreenWidth(std::uint16_t(std::min(width, 0xFFFF)));
  canvasWidth_ = 0;
  FreeStillBitmap();
  Changed();
}

void TGIFImage::SetHeight(int height) {
  for (const auto& frame : frames_)
    if (frame->Top() + frame->Height() > height)
      throw GIFException("Image height too small for contained frames");
  if (height == header_.ScreenHeight() && canvasHeight_ == 0)
    return;
  header_.SetScreenHeight(std::uint16_t(std::min(height, 0xFFFF)));
  canvasHeight_ = 0;
  FreeStillBitmap();
  Changed();
}

TGIFFileVersion TGIFImage::FileVersion() const {
  // The highest version any frame requires, stopping at the first fv89a. With no frames it answers
  // fvNone, which the header refuses to save.
  TGIFFileVersion version = fvNone;
  for (const auto& frame : frames_) {
    version = std::max(version, frame->RequiredVersion());
    if (version == fv89a)
      break;
  }
  return version;
}

int TGIFImage::TableDepth() const {
  // During a save it answers the depth fixed at the save's start.
  if (savedTableDepth_)
    return *savedTableDepth_;
  int depth = GlobalMap().Depth();
  // A frame without a picture is written without its table.
  for (const auto& frame : frames_)
    if (!frame->IsEmpty())
      depth = std::max(depth, frame->LocalMap().Depth());
  return depth;
}

bool TGIFImage::HasTransparency() const {
  return std::any_of(frames_.begin(), frames_.end(), [](const auto& frame) {
    return frame->ControlBlock() && frame->ControlBlock()->Transparent();
  });
}

// The frame must be non-null and constructed for this image.
int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
  if (!frame)
    throw GIFException("Object type not supported for operation");
  if (frame->Image() != this)
    throw std::invalid_argument("The frame belongs to another image");
  const int index = frames_.Add(std::move(frame));
  FreeStillBitmap();
  Changed();
  return index;
}

void TGIFImage::Assign(const TGIFImage* source) {
  if (source == this)
    return;
  Clear();
  if (!source)
    return;
  // The source's listeners receive the copy's progress and diagnostics. They are dropped again on
  // both success and failure.
  OnProgress = source->OnProgress;
  OnDiagnostic = source->OnDiagnostic;
  int percent = 0;
  try {
    Progress(TProgressStage::psStarting, 0, "Copying...");
    header_.Assign(source->header_);
    canvasWidth_ = source->canvasWidth_;
    canvasHeight_ = source->canvasHeight_;
    PaletteMethod = source->PaletteMethod;
    DitherStyle = source->DitherStyle;
    const int count = source->frames_.Count();
    for (int i = 0; i < count; ++i) {
      auto frame = std::make_unique<TGIFSubImage>(this);
      frame->Assign(&source->frames_[i]);
      AddFrame(std::move(frame));
      // With 3 frames this reports 33, 66 and 100.
      Progress(TProgressStage::psRunning, (i + 1) * 100 / count, "Copying...");
    }
    percent = 100;
  } catch (...) {
    Progress(TProgressStage::psEnding, 0, "Copying...");
    OnProgress = nullptr;
    OnDiagnostic = nullptr;
    throw;
  }
  Progress(TProgressStage::psEnding, percent, "Copying...");
  OnProgress = nullptr;
  OnDiagnostic = nullptr;
}

void TGIFImage::SetPaletteBits(int bits) {
  if (bits < 3 || bits > 8)
    throw GIFException("Invalid Bits Per Pixel value");
  paletteBits_ = bits;
}

void TGIFImage::SaveToStream(Stream& stream, LzwEncoding encoding) {
  Progress(TProgressStage::psStarting, 0, "Saving...");
  // A non-empty frame may need a deeper table than its map, per WrittenTableDepth. Frames that
  // draw on the global table raise the global depth, e.g. from global depth 4 to 6.
  int globalDepth = GlobalMap().Depth();
  int tableDepth = TableDepth();
  for (const auto& frame : frames_) {
    if (frame->IsEmpty())
      continue;
    const int depth = std::max(frame->LocalMap().Depth(), frame->WrittenTableDepth());
    if (frame->LocalMap().Count() == 0 && GlobalMap().Count() > 0)
      globalDepth = std::max(globalDepth, depth);
    tableDepth = std::max(tableDepth, depth);
  }
  savedGlobalDepth_ = globalDepth;
  savedTableDepth_ = tableDepth;
  // Both saved depths are reset on every exit, so TableDepth goes back to computing from the maps.
  try {
    header_.PackFlags();
    header_.SaveToStream(stream);
    const int count = frames_.Count();
    SaveFrames(frames_, stream, encoding,
               [&](int saved) { Progress(TProgressStage::psRunning, saved * 100 / count, "Saving..."); });
    TGIFTrailer(this).SaveToStream(stream);
  } catch (...) {
    savedTableDepth_.reset();
    savedGlobalDepth_.reset();
    Progress(TProgressStage::psEnding, 0, "Saving...");
    throw;
  }
  savedTableDepth_.reset();
  savedGlobalDepth_.reset();
  Progress(TProgressStage::psEnding, 100, "Saving...");
}

// Copies only the packed bytes of the header and of each frame matched by index, so the frame
// counts must agree.
void TGIFImage::TakePackedFieldsOf(const TGIFImage& savedCopy) {
  if (savedCopy.frames_.Count() != frames_.Count())
    throw std::invalid_argument("A saved copy with other frames");
  header_.packed_ = savedCopy.header_.packed_;
  for (int i = 0; i < frames_.Count(); ++i)
    frames_[i].packed_ = savedCopy.frames_[i].packed_;
}

void TGIFImage::LoadFromStream(Stream& stream) {
  Progress(TProgressStage::psStarting, 0, "Loading...");
  Clear();
  const std::int64_t start = stream.Position();
  try {
    // A stream with fewer than DecodeAheadFrom bytes past start, or one whose ahead pass answers
    // false, is cleared and read again plainly from start.
    if (stream.Size() - start < DecodeAheadFrom || !ReadDecodingAhead(stream)) {
      Clear();
      stream.Seek(start);
      ReadBlocks(stream);
    }
  } catch (...) {
    // The frames read so far stay, but the stream goes back to start.
    EnlargeCanvasForFirstFrame();
    stream.Seek(start);
    Progress(TProgressStage::psEnding, 0, "Loading...");
    // The frames before the error stay, but not on a screen too large.
    RefuseOversizedCanvas();
    Changed();
    throw;
  }
  EnlargeCanvasForFirstFrame();
  Progress(TProgressStage::psEnding, 100, "Loading...");
  RefuseOversizedCanvas();
  Changed();
}

void TGIFImage::ReadBlocks(Stream& stream) {
  // Each pass starts with a fresh allowance.
  unprovedPixelsLeft_ = UnprovedPixelAllowance;
  header_.LoadFromStream(stream);
  frames_.LoadFromStream(stream, *this);
  TGIFTrailer(this).LoadFromStream(stream);
}

// The frames' pixels are decoded on worker threads while the blocks are
// read. Answers false, having reported nothing, where the file has anything
// to tolerate: the plain read then reports it.
bool TGIFImage::ReadDecodingAhead(Stream& stream) {
  // ahead lives in this call. decodingAhead_ points at it only while the blocks are read, because
  // the catch swallows every exception before it is reset.
  TDecodingAhead ahead;
  decodingAhead_ = &ahead;
  try {
    ReadBlocks(stream);
  } catch (...) {
    // The plain read fails the same way, or reads on where this one failed.
    ahead.Abandon();
  }
  decodingAhead_ = nullptr;
  return ahead.Finish();
}

void TGIFImage::EnlargeCanvasForFirstFrame() {
  const TGIFSubImage* first = FirstPicture(frames_);
  if (!first)
    return;
  // The canvas is the first picture's right and bottom edge, capped at 65535: left 10 with width
  // 100 gives 110. It is set even when smaller than the screen; only a larger one is diagnosed.
  canvasWidth_ = std::min(first->Left() + first->Width(), 0xFFFF);
  canvasHeight_ = std::min(first->Top() + first->Height(), 0xFFFF);
  if (canvasWidth_ > header_.ScreenWidth() || canvasHeight_ > header_.ScreenHeight())
    Diagnose(this, 1, "The first frame reaches beyond the logical screen: the canvas is enlarged to hold it");
}

// Showing, playing and exporting draw on a canvas of the screen's size, so a
// file may claim no larger screen than a picture may have: a few bytes could
// otherwise ask for gigabytes.
void TGIFImage::RefuseOversizedCanvas() {
  const int width = Width(), height = Height();
  // The product is taken in 64 bits so that two large sides cannot overflow int.
  if (width > 0 && height > 0 && std::int64_t(width) * height > kMaxPicturePixels) {
    Clear();
    Changed();
    CheckPictureSize(width, height);
  }
}

void TGIFImage::SaveToFile(const std::string& path) {
  // Streamed to the file: a large animation is not held twice in memory.
  WriteFileAtomically(path, [this](Stream& file) { SaveToStream(file); });
}

void TGIFImage::LoadFromFile(const std::string& path) {
  FileStream file(path, FileStream::Mode::Read);
  LoadFromStream(file);
}

void TGIFImage::Diagnose(const void* sender, int severity, const std::string& message) const {
  // While decoding ahead, any diagnostic abandons that pass instead of being reported; the plain
  // read then reports it.
  if (decodingAhead_) {
    decodingAhead_->Abandon();
    return;
  }
  if (OnDiagnostic)
    OnDiagnostic(sender, severity, message);
}

void TGIFImage::Progress(TProgressStage stage, int percent, const std::string& message) const {
  if (OnProgress)
    OnProgress(stage, percent, message);
}

void TGIFImage::Changed() {
  if (OnChange)
    OnChange();
}

bool TGIFGlobalColorMap::SortByUsage(const std::atomic<bool>* stop) {
  const TGIFImage* image = header_.Image();
  // With no image or no frames, it answers false without touching the table.
  if (!image || image->Frames().Count() == 0)
    return false;
  return TGIFColorMap::SortByUsage(stop);
}

void TGIFGlobalColorMap::CountUsage(std::vector<std::uint32_t>& histogram, const std::atomic<bool>* stop) const {
  if (const TGIFImage* image = header_.Image())
    for (const auto& frame : image->Frames()) {
      ThrowIfStopped(stop);
      // Compared by address, so frames that use their own local table are skipped.
      if (&frame->EffectiveMap() == this)
        CountFrameUsage(*frame, histogram);
    }
}

void TGIFGlobalColorMap::RemapIndices(std::span<const std::uint8_t> table, const std::atomic<bool>* stop) {
  if (TGIFImage* image = header_.Image())
    for (const auto& frame : image->Frames()) {
      // Checked before each frame, so a stop leaves the earlier frames remapped and the later ones
      // not.
      ThrowIfStopped(stop);
      if (&frame->EffectiveMap() == this)
        RemapFrame(*frame, table);
    }
}

void TGIFGlobalColorMap::ContentsChanged() {
  if (TGIFImage* image = header_.Image())
    image->PaletteModified();
}

void TGIFLocalColorMap::CountUsage(std::vector<std::uint32_t>& histogram, const std::atomic<bool>* stop) const {
  // A local table serves a single frame, so the stop flag is checked once.
  ThrowIfStopped(stop);
  CountFrameUsage(frame_, histogram);
}

void TGIFLocalColorMap::RemapIndices(std::span<const std::uint8_t> table, const std::atomic<bool>* stop) {
  ThrowIfStopped(stop);
  RemapFrame(frame_, table);
}

void TGIFLocalColorMap::ContentsChanged() { frame_.ResetFramePalette(); }

} // namespace avuz
