// Memory while an animation plays: a 768 x 576, 300-frame animation is
// played one pass by the painter, and the growth of the process's resident
// memory is printed beside what keeping a rendering of every frame costs
// (every frame rendered and kept, measured in the same run).
//
//   bench_playback_memory [WIDTH HEIGHT FRAMES]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/stream.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"

namespace {

using namespace avuz;

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

std::vector<std::uint8_t> MakeAnimation(int width, int height, int frames) {
  TGIFImage image;
  image.Header().SetScreenWidth(std::uint16_t(width));
  image.Header().SetScreenHeight(std::uint16_t(height));
  for (int i = 0; i < 256; ++i)
    image.GlobalMap().Append(RGB(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)));
  for (int f = 0; f < frames; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->SetPlacement(0, 0, width, height);
    frame->AllocateIndices();
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = frame->RowAt(y);
      for (int x = 0; x < width; ++x)
        row[x] = std::uint8_t((x / 8 + y / 8 + f) & 0xFF);
    }
    auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
    control->SetDelay(4);
    frame->Extensions().Add(std::move(control));
    image.AddFrame(std::move(frame));
  }
  MemoryStream bytes;
  image.SaveToStream(bytes);
  return bytes.Bytes();
}

std::unique_ptr<TGIFImage> Load(const std::vector<std::uint8_t>& bytes) {
  auto image = std::make_unique<TGIFImage>();
  MemoryStream stream(bytes);
  image->LoadFromStream(stream);
  return image;
}

} // namespace

int main(int argc, char** argv) {
  const int width = argc > 3 ? std::atoi(argv[1]) : 768;
  const int height = argc > 3 ? std::atoi(argv[2]) : 576;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 300;
  const std::vector<std::uint8_t> bytes = MakeAnimation(width, height, frames);
  std::printf("%d x %d x %d frames\n", width, height, frames);

  long peak = 0;
  {
    auto image = Load(bytes);
    TCanvas canvas;
    canvas.Picture = Bitmap(width, height, PixelFormat::Bits32);
    const long before = ResidentKilobytes();
    TGIFPainter* painter = image->CreatePainter(nullptr, canvas, poAnimate | poTransparent, BoundsOf(canvas.Picture));
    painter->OnFrameShown = [&](TGIFPainter&, int, int) { peak = std::max(peak, ResidentKilobytes() - before); };
    painter->Execute();
    std::printf("%-36s %8ld KiB more at most\n", "playing one pass", peak);
  }
  {
    auto image = Load(bytes);
    const long before = ResidentKilobytes();
    for (const auto& frame : image->Frames())
      frame->RenderBitmap();
    std::printf("%-36s %8ld KiB more\n", "a rendering kept for every frame", ResidentKilobytes() - before);
  }
  return 0;
}
