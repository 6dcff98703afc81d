/*
 * Bridges the ReferenceGif description with giflib and with the TGIFImage document.
 * EncodeWithGiflib and DecodeWithGiflib run giflib's encoder and slurping decoder over in-memory
 * bytes. Describe and BuildDocument convert between a document and the same description, and
 * RandomAnimation makes varied descriptions to feed through both. Colour tables are padded to
 * power-of-two sizes on every path, so descriptions from giflib and from a document can compare
 * equal with the defaulted ==. Frame pixels travel in row order; interlaced order appears only
 * while lines are handed to giflib.
 */
#include "support/giflib_reference.h"

#include <cstring>
#include <gif_lib.h>
#include <stdexcept>
#include <string>

#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "support/giflib_memory.h"

namespace avuz::test {

namespace {

// Rounds the entry count up to a power of two, at least 2, and fills new entries with black. For 5
// entries (15 bytes) it tries 2 and 4, then stops at 8 since 24 ≥ 15. An empty table yields null,
// so no table is written.
ColorMapObject* MakeMap(const std::vector<std::uint8_t>& rgb) {
  if (rgb.empty())
    return nullptr;
  int size = 2;
  while (size * 3 < int(rgb.size()))
    size *= 2;
  std::vector<GifColorType> colors(std::size_t(size), GifColorType{0, 0, 0});
  std::memcpy(colors.data(), rgb.data(), rgb.size());
  return GifMakeMapObject(size, colors.data());
}

// Copies ColorCount triples from the map's colour array. An absent map gives an empty vector,
// matching a description without a table.
std::vector<std::uint8_t> MapBytes(const ColorMapObject* map) {
  if (!map)
    return {};
  std::vector<std::uint8_t> rgb(std::size_t(map->ColorCount) * 3);
  std::memcpy(rgb.data(), map->Colors, rgb.size());
  return rgb;
}

// Gives the file order of an interlaced frame's rows: the passes start at rows 0, 4, 2 and 1 with
// steps 8, 8, 4 and 2. For height 10 this is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
std::vector<int> InterlacedRows(int height) {
  std::vector<int> rows;
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < height; y += steps[pass])
      rows.push_back(y);
  return rows;
}

// Turns any giflib status other than GIF_OK into an exception naming the step and giflib's error
// text.
void Check(int status, GifFileType* gif, const char* what) {
  if (status != GIF_OK)
    throw std::runtime_error(std::string("giflib ") + what + " failed: " + GifErrorString(gif->Error));
}

// Pads a document's table in bytes the way MakeMap pads entries: 6 doubles until it covers the
// data, so 3 entries (9 bytes) become 12 bytes, or 4 entries.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> rgb) {
  if (rgb.empty())
    return rgb;
  std::size_t size = 6;
  while (size < rgb.size())
    size *= 2;
  rgb.resize(size, 0);
  return rgb;
}

} // namespace

// Prints a summary for failure messages, with table sizes in entries and each frame on its own
// indented line.
std::ostream& operator<<(std::ostream& out, const ReferenceGif& gif) {
  out << gif.width << "x" << gif.height << " bg " << gif.background << " global " << gif.globalMap.size() / 3
      << " loop " << gif.loopCount << " frames " << gif.frames.size();
  for (const auto& frame : gif.frames)
    out << "\n  " << frame.width << "x" << frame.height << "@" << frame.left << "," << frame.top
        << (frame.interlaced ? " interlaced" : "") << " local " << frame.localMap.size() / 3 << " delay "
        << frame.delay << " disposal " << frame.disposal << " transparent " << frame.transparentIndex;
  return out;
}

std::vector<std::uint8_t> EncodeWithGiflib(const ReferenceGif& gif) {
  std::vector<std::uint8_t> bytes;
  MemoryCursor cursor{&bytes, 0};
  int error = 0;
  GifFileType* file = EGifOpen(&cursor, WriteToMemory, &error);
  if (!file)
    throw std::runtime_error("giflib EGifOpen failed");
  // Marks the output as GIF89a, the version that carries extension blocks.
  EGifSetGifVersion(file, true);
  ColorMapObject* global = MakeMap(gif.globalMap);
  // Passes a colour resolution of 8 bits; a null global table writes a screen without one.
  Check(EGifPutScreenDesc(file, gif.width, gif.height, 8, gif.background, global), file, "screen");
  GifFreeMapObject(global);
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    const ReferenceFrame& frame = gif.frames[i];
    // The looping block goes only before the first frame and ahead of its control block, the same
    // order in which BuildDocument adds them.
    if (i == 0 && gif.loopCount >= 0) {
      // Holds sub-block id 1 and then the repeat count, low byte first: 300 gives 1, 44, 1.
      const std::uint8_t loop[3] = {1, std::uint8_t(gif.loopCount), std::uint8_t(gif.loopCount >> 8)};
      Check(EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE), file, "leader");
      Check(EGifPutExtensionBlock(file, 11, "NETSCAPE2.0"), file, "block");
      Check(EGifPutExtensionBlock(file, 3, loop), file, "block");
      Check(EGifPutExtensionTrailer(file), file, "trailer");
    }
    // A negative delay means the frame has no control block. The user-input flag is always
    // cleared.
    if (frame.delay >= 0) {
      GraphicsControlBlock control{frame.disposal, false, frame.delay, frame.transparentIndex};
      GifByteType block[4];
      EGifGCBToExtension(&control, block);
      Check(EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, block), file, "control");
    }
    ColorMapObject* local = MakeMap(frame.localMap);
    Check(EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local),
          file, "image");
    GifFreeMapObject(local);
    // Rows default to top-down. An interlaced frame is fed in file order instead, because
    // EGifPutLine writes lines in the order they arrive.
    std::vector<int> rows(std::size_t(frame.height));
    for (int y = 0; y < frame.height; ++y)
      rows[std::size_t(y)] = y;
    if (frame.interlaced)
      rows = InterlacedRows(frame.height);
    for (int y : rows) {
      std::vector<GifPixelType> line(frame.pixels.begin() + std::ptrdiff_t(y) * frame.width,
                                     frame.pixels.begin() + std::ptrdiff_t(y + 1) * frame.width);
      Check(EGifPutLine(file, line.data(), frame.width), file, "line");
    }
  }
  if (EGifCloseFile(file, &error) != GIF_OK)
    throw std::runtime_error("giflib EGifCloseFile failed");
  return bytes;
}

ReferenceGif DecodeWithGiflib(const std::vector<std::uint8_t>& bytes) {
  // The cursor holds a pointer to a mutable vector, so reading goes through a copy of the const
  // input.
  std::vector<std::uint8_t> copy = bytes;
  MemoryCursor cursor{&copy, 0};
  int error = 0;
  GifFileType* file = DGifOpen(&cursor, ReadFromMemory, &error);
  if (!file)
    throw std::runtime_error("giflib DGifOpen failed");
  // The error text is taken before the file is closed.
  if (DGifSlurp(file) != GIF_OK) {
    const std::string reason = GifErrorString(file->Error);
    DGifCloseFile(file, &error);
    throw std::runtime_error("giflib DGifSlurp failed: " + reason);
  }
  ReferenceGif gif;
  gif.width = file->SWidth;
  gif.height = file->SHeight;
  gif.background = file->SBackGroundColor;
  gif.globalMap = MapBytes(file->SColorMap);
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& saved = file->SavedImages[i];
    ReferenceFrame frame;
    frame.left = saved.ImageDesc.Left;
    frame.top = saved.ImageDesc.Top;
    frame.width = saved.ImageDesc.Width;
    frame.height = saved.ImageDesc.Height;
    frame.interlaced = saved.ImageDesc.Interlace;
    frame.localMap = MapBytes(saved.ImageDesc.ColorMap);
    frame.pixels.assign(saved.RasterBits, saved.RasterBits + std::size_t(frame.width) * frame.height);
    GraphicsControlBlock control;
    // Only a frame that carries a graphic control block among its extensions gets these fields;
    // otherwise delay stays -1, as in a description made without one.
    if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) {
      bool hasControl = false;
      for (int e = 0; e < saved.ExtensionBlockCount; ++e)
        hasControl |= saved.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE;
      if (hasControl) {
        frame.delay = control.DelayTime;
        frame.disposal = control.DisposalMode;
        frame.transparentIndex = control.TransparentColor;
      }
    }
    // giflib keeps an application block as its 11-byte identifier followed by its data sub-block,
    // so neighbouring pairs are checked. A match in a later frame overwrites an earlier one.
    for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = saved.ExtensionBlocks[e];
      const ExtensionBlock& data = saved.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount >= 3 && data.Bytes[0] == 1)
        gif.loopCount = data.Bytes[1] | data.Bytes[2] << 8;
    }
    gif.frames.push_back(std::move(frame));
  }
  DGifCloseFile(file, &error);
  return gif;
}

// Reads a document into the same description, padding its tables as giflib does. Only the first
// looping block found across the frames counts, and transparency is -1 when the control block's
// flag is off.
ReferenceGif Describe(const TGIFImage& image) {
  ReferenceGif gif;
  gif.width = image.Width();
  gif.height = image.Height();
  gif.background = image.Header().BackgroundIndex();
  gif.globalMap = Padded({image.GlobalMap().Data(), image.GlobalMap().Data() + image.GlobalMap().Count() * 3});
  for (const auto& frame : image.Frames()) {
    ReferenceFrame described;
    described.left = frame->Left();
    described.top = frame->Top();
    described.width = frame->Width();
    described.height = frame->Height();
    described.interlaced = frame->Interlaced();
    described.localMap =
        Padded({frame->LocalMap().Data(), frame->LocalMap().Data() + frame->LocalMap().Count() * 3});
    if (frame->Indices())
      described.pixels.assign(frame->Indices(), frame->Indices() + frame->IndicesSize());
    for (const auto& extension : frame->Extensions())
      if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extension.get()); loop && gif.loopCount < 0)
        gif.loopCount = loop->RepeatCount();
    if (const TGIFGraphicControlExtension* control = frame->ControlBlock()) {
      described.delay = control->Delay();
      described.disposal = control->Disposal();
      described.transparentIndex = control->Transparent() ? control->TransparentIndex() : -1;
    }
    gif.frames.push_back(std::move(described));
  }
  return gif;
}

// Draws every choice from the given generator, so one seed always reproduces one animation. Tables
// hold 2 << k entries for k from 0 to 7, that is 2 to 256, and a global table appears in three
// cases out of four.
ReferenceGif RandomAnimation(std::mt19937& random) {
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto randomMap = [&](int entries) {
    std::vector<std::uint8_t> rgb(std::size_t(entries) * 3);
    for (auto& byte : rgb)
      byte = std::uint8_t(uniform(0, 255));
    return rgb;
  };
  ReferenceGif gif;
  gif.width = uniform(1, 60);
  gif.height = uniform(1, 60);
  const bool global = uniform(0, 3) != 0;
  if (global)
    gif.globalMap = randomMap(2 << uniform(0, 7));
  // The background indexes into the global table, or is 0 when there is none.
  gif.background = global ? uniform(0, int(gif.globalMap.size() / 3) - 1) : 0;
  // A third of the animations have no looping block; the rest repeat 0 to 65535 times, the range
  // of the 16-bit field.
  gif.loopCount = uniform(0, 2) == 0 ? -1 : uniform(0, 65535);
  const int frames = uniform(1, 5);
  for (int i = 0; i < frames; ++i) {
    ReferenceFrame frame;
    // Frames are sized and placed to lie inside the screen: left goes up to the screen width minus
    // the frame width.
    frame.width = uniform(1, gif.width);
    frame.height = uniform(1, gif.height);
    frame.left = uniform(0, gif.width - frame.width);
    frame.top = uniform(0, gif.height - frame.height);
    frame.interlaced = uniform(0, 2) == 0;
    // A frame without a global table always gets a local one, so colors below is never zero.
    if (!global || uniform(0, 2) == 0)
      frame.localMap = randomMap(2 << uniform(0, 7));
    const int colors = int((frame.localMap.empty() ? gif.globalMap : frame.localMap).size() / 3);
    frame.pixels.resize(std::size_t(frame.width) * frame.height);
    // Flat frames pick a new value on about one pixel in 21, which gives runs; the others are
    // noise.
    const bool flat = uniform(0, 1) == 0;
    int value = uniform(0, colors - 1);
    for (auto& pixel : frame.pixels) {
      if (!flat || uniform(0, 20) == 0)
        value = uniform(0, colors - 1);
      pixel = std::uint8_t(value);
    }
    // Three frames in four get a control block, and half of those get a transparent index.
    if (uniform(0, 3) != 0) {
      frame.delay = uniform(0, 500);
      frame.disposal = uniform(0, 3);
      frame.transparentIndex = uniform(0, 1) ? uniform(0, colors - 1) : -1;
    }
    gif.frames.push_back(std::move(frame));
  }
  // Our writer keeps the interlace flag only on frames without a local table.
  return gif;
}

// Works as the inverse of Describe. Extensions are added looping block first, then control block,
// matching the order EncodeWithGiflib writes them.
std::unique_ptr<TGIFImage> BuildDocument(const ReferenceGif& gif) {
  auto image = std::make_unique<TGIFImage>();
  image->GlobalMap().LoadFromTable(gif.globalMap, int(gif.globalMap.size() / 3));
  image->Header().SetScreenWidth(std::uint16_t(gif.width));
  image->Header().SetScreenHeight(std::uint16_t(gif.height));
  image->Header().SetBackgroundIndex(gif.background);
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    const ReferenceFrame& described = gif.frames[i];
    auto frame = std::make_unique<TGIFSubImage>(image.get());
    // The placement is set before the copy into Indices() below, which writes width × height
    // values.
    frame->SetPlacement(described.left, described.top, described.width, described.height);
    frame->SetInterlaced(described.interlaced);
    frame->LocalMap().LoadFromTable(described.localMap, int(described.localMap.size() / 3));
    std::copy(described.pixels.begin(), described.pixels.end(), frame->Indices());
    if (i == 0 && gif.loopCount >= 0) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>(*frame);
      loop->SetRepeatCount(std::uint16_t(gif.loopCount));
      frame->Extensions().Add(std::move(loop));
    }
    if (described.delay >= 0) {
      auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
      control->SetDelay(std::uint16_t(described.delay));
      control->SetDisposal(described.disposal);
      // The transparent flag is set only for a real index, matching Describe's -1 for a cleared
      // flag.
      if (described.transparentIndex >= 0) {
        control->SetTransparentIndex(described.transparentIndex);
        control->SetTransparent(true);
      }
      frame->Extensions().Add(std::move(control));
    }
    image->AddFrame(std::move(frame));
  }
  return image;
}

} // namespace avuz::test
