// Memory while an animation plays: a 768 x 576, 300-frame animation is
// played one pass by the painter, and the growth of the process's resident
// memory is printed beside what keeping a rendering of every frame costs
// (every frame rendered and kept, measured in the same run).
//
//   bench_playback_memory [WIDTH HEIGHT FRAMES]
#include <cstdio>
#include <cstdlib>

#include "bench_animations.h"
#include "common/stream.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"

namespace {

using namespace avuz;

std::vector<std::uint8_t> MakeAnimation(int width, int height, int frames) {
  MemoryStream bytes;
  bench::StripedAnimation(width, height, frames, 8, 4)->SaveToStream(bytes);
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
    const long before = bench::ResidentKilobytes();
    TGIFPainter* painter = image->CreatePainter(nullptr, canvas, poAnimate | poTransparent, BoundsOf(canvas.Picture));
    painter->OnFrameShown = [&](TGIFPainter&, int, int) { peak = std::max(peak, bench::ResidentKilobytes() - before); };
    painter->Execute();
    std::printf("%-36s %8ld KiB more at most\n", "playing one pass", peak);
  }
  {
    auto image = Load(bytes);
    const long before = bench::ResidentKilobytes();
    for (const auto& frame : image->Frames())
      frame->RenderBitmap();
    std::printf("%-36s %8ld KiB more\n", "a rendering kept for every frame", bench::ResidentKilobytes() - before);
  }
  return 0;
}
