#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <mutex>
#include <string>

#include "color/reduce_colors.h"
#include "gif/gif_header.h"
#include "gif/gif_sub_image.h"
#include "gif/gif_types.h"
#include "gif/lzw_encoder.h"
#include "gif/play_options.h"
#include "raster/canvas.h"

namespace avuz {

class TDecodingAhead;
class TGIFPainter;

// The trailer byte that ends a GIF stream.
class TGIFTrailer final : public TGIFItem {
public:
  static constexpr std::uint8_t Trailer = 0x3B;

  explicit TGIFTrailer(TGIFImage* image) : TGIFItem(image) {}

  void SaveToStream(Stream& stream) override;
  // Reads one byte; a missing trailer is accepted, a wrong one reported.
  void LoadFromStream(Stream& stream) override;
};

// The animation document: a logical screen with an optional global colour
// table and an ordered list of frames.
class TGIFImage {
public:
  // A frame needs no more pixels than its data can decode to, apart from
  // this many pixels per load that truncated data leaves at the fill value.
  // Keeps a small hostile file from claiming gigabytes.
  static inline std::uint64_t UnprovedPixelAllowance = std::uint64_t(16) << 20;
  // Files of at least this many bytes have their frames decoded on worker
  // threads while they are read.
  static inline std::int64_t DecodeAheadFrom = std::int64_t(1) << 20;

  TGIFImage();
  ~TGIFImage();
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;

  TGIFImageList& Frames() { return frames_; }
  const TGIFImageList& Frames() const { return frames_; }
  TGIFHeader& Header() { return header_; }
  const TGIFHeader& Header() const { return header_; }
  TGIFGlobalColorMap& GlobalMap() { return header_.GlobalMap(); }
  const TGIFGlobalColorMap& GlobalMap() const { return header_.GlobalMap(); }
  TColor BackgroundColor() const { return header_.BackgroundColor(); }

  void Clear();
  bool IsEmpty() const { return frames_.Count() == 0; }
  // The canvas the animation is shown on: the logical screen, enlarged when
  // a file was read whose first frame reaches beyond it, as browsers show
  // it. Saving writes this size; setting the screen size drops the
  // enlargement.
  int Width() const { return std::max<int>(header_.ScreenWidth(), canvasWidth_); }
  int Height() const { return std::max<int>(header_.ScreenHeight(), canvasHeight_); }
  // Fail when a frame would no longer fit.
  void SetWidth(int width);
  void SetHeight(int height);

  TGIFFileVersion FileVersion() const;
  int TableDepth() const;
  // The global table's depth as written: deep enough for every pixel of the
  // frames that use it (browsers show pixels beyond a table black, and the
  // black padding entries show them the same).
  int WrittenGlobalDepth() const { return savedGlobalDepth_.value_or(GlobalMap().Depth()); }
  bool HasTransparency() const;

  // Takes ownership of the frame; answers its index.
  int AddFrame(std::unique_ptr<TGIFSubImage> frame);
  // A new frame made from the picture (see TGIFSubImage::Assign).
  int AddFrame(Bitmap& picture);
  // The same, keeping an indexed picture itself instead of a copy of it.
  int AddFrame(Bitmap&& picture);
  // A deep copy: header, tables, frames with their extensions. Null clears.
  void Assign(const TGIFImage* source);
  // The picture as the only frame.
  void Assign(Bitmap& picture);

  // How pictures with more colours than a frame holds are reduced.
  TPaletteMethod PaletteMethod = pmNetscape216;
  TDitherStyle DitherStyle = dsNearest;
  int PaletteBits() const { return paletteBits_; }
  void SetPaletteBits(int bits);

  void SaveToStream(Stream& stream, LzwEncoding encoding = LzwEncoding::Standard);
  void LoadFromStream(Stream& stream);
  // Writes a temporary file beside the target and renames it over the
  // target only when the whole file was written.
  void SaveToFile(const std::string& path);
  // Saving packs the header's and the frames' flags as they are written. A
  // copy saved in this document's place (on another thread) hands its flags
  // back, so that this document holds what was written as if saved itself.
  void TakePackedFieldsOf(const TGIFImage& savedCopy);
  void LoadFromFile(const std::string& path);

  // Drawing and playback.
  TPlayOptions PlayOptions() const { return playOptions_; }
  // Stops the draw painter and drops every cached picture and palette.
  void SetPlayOptions(TPlayOptions options);
  // The document's display palette; fails with "No global or local color
  // table defined" when neither the document nor frame 0 has colours.
  Palette GetPalette();
  void SetPalette(const Palette& palette);
  // Frame 0 as the document's still picture, or null for an empty document.
  const Bitmap* StillBitmap();
  // Draws frame 0, or starts (or keeps) the draw painter that plays the
  // animation into rect of canvas.
  void Draw(TCanvas& canvas, const Rect& rect);
  // A painter for canvas, or null when there is nothing to paint; it is
  // registered with the document and reachable through *slot until it ends.
  // Threaded painters start with Resume, others run with Execute.
  TGIFPainter* CreatePainter(TGIFPainter** slot, TCanvas& canvas, TPlayOptions options, const Rect& rect);
  // Stop the draw painter, or every painter, and wait until they are gone.
  void StopPlaying();
  void HaltAllPainters();
  // Stops every painter and keeps new ones from starting (CreatePainter
  // answers null) until the matching ReleasePainters: for operations that
  // change frames in place.
  void HoldPainters();
  void ReleasePainters();
  TGIFPainter* DrawPainter() const { return drawPainter_; }
  int PainterCount();

  // Playback speed in percent.
  int PlaySpeed = 100;
  // Run on the UI thread: before a frame is drawn, and when playing ran out.
  std::function<void(TGIFPainter& sender)> OnFramePaint;
  std::function<void(TGIFPainter& sender)> OnPlayEnd;
  // An error that ended a painter, delivered on the UI thread.
  std::function<void(std::exception_ptr error)> OnPainterError;

  TGIFDiagnosticEvent OnDiagnostic;
  TGIFProgressEvent OnProgress;
  // Fired when the document changes in a way that affects how it looks.
  std::function<void()> OnChange;

  void Diagnose(const void* sender, int severity, const std::string& message) const;
  void Progress(TProgressStage stage, int percent, const std::string& message) const;
  void Changed();
  // The global table's contents changed: cached display palettes are stale.
  void PaletteModified();

  // Pixels a frame being read may claim beyond what its data proves.
  std::uint64_t& UnprovedPixelsLeft() { return unprovedPixelsLeft_; }
  // While a file is read with its frames decoded ahead: the decoding.
  TDecodingAhead* DecodingAhead() const { return decodingAhead_; }

private:
  TGIFHeader header_;
  TGIFImageList frames_;
  int paletteBits_ = 8;
  // The union of the screen and the first frame of the file read; kept
  // through edits, so that moving or trimming that frame leaves the canvas.
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  std::uint64_t unprovedPixelsLeft_ = UnprovedPixelAllowance;
  TDecodingAhead* decodingAhead_ = nullptr;
  // Set while saving: every frame without a local table asks for it, and
  // asking walks all frames.
  std::optional<int> savedTableDepth_;
  std::optional<int> savedGlobalDepth_;
  std::recursive_mutex paintersLock_;
  TPlayOptions playOptions_ = DefaultPlayOptions;
  Palette palette_;
  std::unique_ptr<TCanvas> still_;
  std::vector<TGIFPainter*> painters_;
  TGIFPainter* drawPainter_ = nullptr;
  int painterHolds_ = 0;
  bool drawing_ = false;
  bool paletteQuery_ = false;

  friend class TGIFPainter;
  friend class DocumentSnapshot;
  void ReadBlocks(Stream& stream);
  bool ReadDecodingAhead(Stream& stream);
  void EnlargeCanvasForFirstFrame();
  void RefuseOversizedCanvas();
  void FreeStillBitmap();
  void ResetCaches();
};

} // namespace avuz
