/*
 * Builds the GIF animations that optimizer tests run on and compares what gets played.
 * BuildAnimation turns a palette and FramePlans into a TGIFImage: each plan's paint gives palette
 * indices per screen pixel, remapped through the frame's table order, and a delay adds a control
 * block. The private scene builders combine Full, With and Local into cases such as disposals,
 * full tables and extension blocks. OptimizerAnimations names them alongside seeded random
 * documents, and SamePlayback checks played pictures against expected ones in order.
 */
#include "support/optimize_animations.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_text_blocks.h"
#include "support/gif_fixtures.h"
#include "support/giflib_reference.h"

namespace avuz::test {

namespace {

// Compares four bytes per pixel, row by row, and reports the first mismatch with both raw values.
// An empty string means equal size and bytes.
std::string FirstDifference(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (std::memcmp(a.ScanLine(y) + x * 4, b.ScanLine(y) + x * 4, 4) != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel %d,%d: %08x against %08x", x, y, a.RawPixel(x, y), b.RawPixel(x, y));
        return text;
      }
  return "";
}

// The scenes the animations are made of.
int Stripes(int x, int y) { return ((x / 3) + (y / 5)) % 4; }
// A size-by-size square whose index cycles through 4, 5 and 6 along diagonals, so it never shares
// an index with the Stripes background (0 to 3).
int Sprite(int x, int y, int left, int top, int size, int background) {
  if (x >= left && x < left + size && y >= top && y < top + size)
    return 4 + (x - left + y - top) % 3;
  return background;
}

// Covers the whole screen; delay keeps its default -1, so there is no control block.
FramePlan Full(int width, int height, std::function<int(int, int)> paint) {
  FramePlan plan;
  plan.place = {0, 0, width, height};
  plan.paint = std::move(paint);
  return plan;
}

// A delay of 0 or more makes BuildAnimation add a control block carrying this disposal and
// transparent palette index.
FramePlan With(FramePlan plan, int delay, int disposal, int transparent = -1) {
  plan.delay = delay;
  plan.disposal = disposal;
  plan.transparent = transparent;
  return plan;
}

FramePlan Local(FramePlan plan, unsigned order) {
  plan.local = true;
  plan.tableOrder = order;
  return plan;
}

// Frame i puts a 6-pixel sprite at 2 + 3i, 4 + i, so frame 4 sits at 14, 8. Local tables use seed
// i, which leaves frame 0 in palette order.
std::vector<FramePlan> MovingSprite(int width, int height, int frames, bool local, int delay) {
  std::vector<FramePlan> plans;
  for (int i = 0; i < frames; ++i) {
    FramePlan plan = Full(width, height, [i](int x, int y) { return Sprite(x, y, 2 + 3 * i, 4 + i, 6, Stripes(x, y)); });
    if (delay >= 0)
      plan = With(plan, delay, 0);
    plans.push_back(local ? Local(plan, unsigned(i)) : plan);
  }
  return plans;
}

// Inserts at index 0, so a later call on the same frame lands ahead of earlier ones.
template <typename Extension>
Extension& AddExtension(TGIFSubImage& frame) {
  auto extension = std::make_unique<Extension>(frame);
  Extension& added = *extension;
  frame.Extensions().Insert(0, std::move(extension));
  return added;
}

// Disposals 0, 2, 1, 0, with frame 1 transparent on 7. In frame 2 the loop extension ends up
// before the unknown one, since both are inserted at the front.
std::unique_ptr<TGIFImage> WithBlocks() {
  const int w = 24, h = 16;
  auto image = BuildAnimation(w, h, Palette(8), true,
                              {With(Full(w, h, Stripes), 0, 0), With(Full(w, h, Stripes), 0, 2, 7),
                               With(Full(w, h, [](int x, int y) { return Sprite(x, y, 3, 3, 5, Stripes(x, y)); }), 40, 1),
                               With(Full(w, h, [](int x, int y) { return Sprite(x, y, 9, 3, 5, 1); }), 0, 0)});
  TGIFImageList& frames = image->Frames();
  AddExtension<TGIFCommentExtension>(frames[0]).Lines() = {"made by a test"};
  AddExtension<TGIFAppExtNSLoop>(frames[0]).SetRepeatCount(3);
  AddExtension<TGIFTextExtension>(frames[1]).Lines() = {"plain text"};
  auto& unknown = AddExtension<TGIFUnknownAppExtension>(frames[2]);
  unknown.AppIdent() = {'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P'};
  unknown.Blocks().push_back({{1, 2, 3}});
  AddExtension<TGIFAppExtNSLoop>(frames[2]).SetRepeatCount(0);
  return image;
}

// Frame 1 on the global table is not transparent but shows the colour
// that frame 0 uses as its transparent index.
std::unique_ptr<TGIFImage> SharedTransparentIndex() {
  // Frame 0 hides its left half through index 3; frame 1 paints index 3 opaque on its left half
  // and lower right quarter.
  const int w = 20, h = 12;
  return BuildAnimation(w, h, Palette(8), true,
                        {With(Full(w, h, [](int x, int) { return x < 10 ? 3 : 1; }), 10, 1, 3),
                         With(Full(w, h, [](int x, int y) { return x < 10 ? 3 : (y < 6 ? 1 : 3); }), 10, 1),
                         With(Full(w, h, [](int x, int y) { return (x + y) % 2 ? 3 : 1; }), 10, 0)});
}

// Every entry of a table in use, so that no transparent colour can be added.
std::unique_ptr<TGIFImage> FullTables(bool global, bool otherTransparent) {
  // The 32 by 16 pixels of all give 512 values, covering 0 to 255 twice. The upper half of frame 1
  // alone covers all 256 entries. Without global, every frame gets the same table, shuffled with
  // seed 5.
  const int w = 32, h = 16;
  auto all = [](int x, int y) { return (y * 32 + x) % 256; };
  std::vector<FramePlan> frames;
  FramePlan first = Full(w, h, all);
  if (otherTransparent)
    first = With(first, 10, 1, 255);
  frames.push_back(first);
  frames.push_back(Full(w, h, [](int x, int y) { return y < 8 ? (y * 32 + x) % 256 : (x * 7 + y) % 255; }));
  frames.push_back(Full(w, h, all));
  if (!global)
    for (FramePlan& plan : frames)
      plan = Local(plan, 5);
  return BuildAnimation(w, h, Palette(256), global, frames);
}

// Four sprite frames grow their rectangle by 4 in x and 1 in y per step; index 7 outside the
// sprite is transparent and is disposed to background.
std::unique_ptr<TGIFImage> RestoreToBackground() {
  const int w = 30, h = 20;
  std::vector<FramePlan> frames{With(Full(w, h, Stripes), 20, 1)};
  for (int i = 0; i < 4; ++i) {
    FramePlan plan;
    // The sprite sits inside a frame with a transparent border.
    plan.place = {2 + 4 * i, 2 + i, 12 + 4 * i, 12 + i};
    plan.paint = [i](int x, int y) { return Sprite(x, y, 4 + 4 * i, 4 + i, 5, 7); };
    frames.push_back(With(plan, 15, 2, 7));
  }
  // A pause that shows the screen as the last sprite's disposal left it.
  frames.push_back(With(Full(w, h, [](int, int) { return 7; }), 40, 1, 7));
  // Covered completely by the next, opaque frame.
  frames.push_back(With(Full(w, h, [](int x, int y) { return Stripes(y, x); }), 5, 2));
  // Restores what the disposal before it left, which the next frame
  // leaves visible around it.
  frames.push_back(With(Full(w, h, Stripes), 5, 3));
  // The frame has no transparent index, so its index-1 border around the sprite is opaque.
  FramePlan small;
  small.place = {8, 8, 16, 16};
  small.paint = [](int x, int y) { return Sprite(x, y, 10, 10, 4, 1); };
  frames.push_back(With(small, 5, 0));
  return BuildAnimation(w, h, Palette(8), true, frames);
}

// Three disposal-3 overlays that are transparent where (x + y + i) % 5 is 0 are followed by full
// frames with disposals 3, 1, 3, 0. With local, all 8 frames get tables with seeds 1 to 8 and no
// global table is written.
std::unique_ptr<TGIFImage> RestoreToPrevious(bool local) {
  const int w = 30, h = 20;
  std::vector<FramePlan> frames{With(Full(w, h, Stripes), 20, 0)};
  for (int i = 0; i < 3; ++i) {
    FramePlan overlay;
    overlay.place = {3 * i, 2 * i, 3 * i + 10, 2 * i + 8};
    overlay.paint = [i](int x, int y) { return (x + y + i) % 5 == 0 ? 7 : Sprite(x, y, 3 * i + 1, 2 * i + 1, 4, 2); };
    frames.push_back(With(overlay, 10, 3, 7));
  }
  frames.push_back(With(Full(w, h, [](int x, int y) { return Sprite(x, y, 12, 6, 6, Stripes(x, y)); }), 10, 3));
  frames.push_back(With(Full(w, h, [](int x, int y) { return Sprite(x, y, 14, 7, 6, Stripes(x, y)); }), 10, 1));
  frames.push_back(With(Full(w, h, [](int x, int y) { return Sprite(x, y, 14, 7, 6, Stripes(x, y)); }), 10, 3));
  frames.push_back(With(Full(w, h, [](int x, int y) { return Sprite(x, y, 15, 8, 6, Stripes(x, y)); }), 10, 0));
  if (local)
    for (std::size_t i = 0; i < frames.size(); ++i)
      frames[i] = Local(frames[i], unsigned(i + 1));
  return BuildAnimation(w, h, Palette(8, 3), !local, frames);
}

// Repeated pictures, pauses and short delays: frames that become empty.
std::unique_ptr<TGIFImage> RepeatedFrames(int firstDisposal, int firstDelay) {
  const int w = 16, h = 10;
  auto picture = [](int x, int y) { return Sprite(x, y, 4, 2, 5, Stripes(x, y)); };
  std::vector<FramePlan> frames{Full(w, h, picture)};
  if (firstDelay >= 0)
    frames[0] = With(frames[0], firstDelay, firstDisposal);
  frames.push_back(With(Full(w, h, picture), 1, 0));
  frames.push_back(With(Full(w, h, [](int x, int y) { return Sprite(x, y, 1, 1, 5, Stripes(x, y)); }), 50, 3));
  frames.push_back(With(Full(w, h, [](int, int) { return 7; }), 100, 0, 7));
  frames.push_back(With(Full(w, h, [](int x, int y) { return Sprite(x, y, 6, 3, 5, Stripes(x, y)); }), 0, 1));
  frames.push_back(With(Full(w, h, [](int x, int y) { return Sprite(x, y, 6, 3, 5, Stripes(x, y)); }), 65000, 1));
  return BuildAnimation(w, h, Palette(8), true, frames);
}

// Colours repeated inside one table and across tables, offsets,
// interlacing, codes 4 to 7, a transparent first frame.
std::unique_ptr<TGIFImage> Assorted() {
  // Frame 1 is 20 by 14 at 5, 3, with a local table and disposal 5; frame 2 is 20 wide,
  // transparent on 0, with disposal 7, and becomes interlaced after building.
  const int w = 26, h = 18;
  std::vector<TColor> palette = Palette(10, 7);
  palette[8] = palette[2];
  palette[9] = palette[5];
  std::vector<FramePlan> frames;
  FramePlan first = Full(w, h, [](int x, int y) { return x < 4 ? 6 : (x + y) % 10; });
  frames.push_back(With(first, 8, 0, 6));
  FramePlan second;
  second.place = {5, 3, 25, 17};
  second.paint = [](int x, int y) { return (x + y) % 10 == 2 ? 8 : (x + y) % 10; };
  frames.push_back(Local(With(second, 8, 5), 11));
  FramePlan third;
  third.place = {0, 0, 20, 18};
  third.paint = [](int x, int y) { return (x * y) % 7 == 0 ? 9 : (x + y) % 10; };
  frames.push_back(With(third, 8, 7, 0));
  frames.push_back(Local(With(Full(w, h, [](int x, int y) { return (x + y) % 10; }), 8, 0), 13));
  auto image = BuildAnimation(w, h, palette, true, frames);
  image->Frames()[2].SetInterlaced(true);
  return image;
}

} // namespace

::testing::AssertionResult SamePlayback(const std::vector<ShownPicture>& expected,
                                        const std::vector<ShownPicture>& actual, bool timing) {
  // Pairs up to the shorter list are checked before the counts, so a difference in pictures is
  // reported ahead of a length difference.
  for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    if (!SamePicture(expected[i].picture, actual[i].picture))
      return ::testing::AssertionFailure()
             << "picture " << i << " differs: " << FirstDifference(expected[i].picture, actual[i].picture);
    if (timing && expected[i].milliseconds != actual[i].milliseconds)
      return ::testing::AssertionFailure() << "picture " << i << " is shown " << actual[i].milliseconds
                                           << " ms instead of " << expected[i].milliseconds;
  }
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << actual.size() << " pictures shown instead of " << expected.size();
  return ::testing::AssertionSuccess();
}

// A seeded generator with repeats skipped gives distinct colours, the same for the same seed. A
// larger count only appends colours.
std::vector<TColor> Palette(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<TColor> colors;
  while (int(colors.size()) < count) {
    const TColor color = TColor(random() & 0xFFFFFF);
    if (std::find(colors.begin(), colors.end(), color) == colors.end())
      colors.push_back(color);
  }
  return colors;
}

// order maps a palette index to a table index. Pixels and the transparent index pass through it,
// and a local table stores palette[i] at order[i], so each pixel keeps its colour. Example: with
// order {2,0,1}, index 0 is stored as 2 and table[2] = palette[0].
std::unique_ptr<TGIFImage> BuildAnimation(int width, int height, const std::vector<TColor>& palette,
                                          bool globalTable, const std::vector<FramePlan>& frames) {
  auto image = std::make_unique<TGIFImage>();
  image->Header().SetScreenWidth(std::uint16_t(width));
  image->Header().SetScreenHeight(std::uint16_t(height));
  if (globalTable)
    for (TColor color : palette)
      image->GlobalMap().Append(color);
  for (const FramePlan& plan : frames) {
    std::vector<int> order(palette.size());
    std::iota(order.begin(), order.end(), 0);
    // Global frames ignore tableOrder and keep the identity order.
    if (plan.local && plan.tableOrder != 0)
      std::shuffle(order.begin(), order.end(), std::mt19937(plan.tableOrder));
    const Rect& place = plan.place;
    std::vector<std::uint8_t> pixels;
    for (int y = place.top; y < place.bottom; ++y)
      for (int x = place.left; x < place.right; ++x)
        pixels.push_back(std::uint8_t(order[std::size_t(plan.paint(x, y))]));
    TGIFSubImage& frame = AddFrame(*image, place.left, place.top, place.Width(), place.Height(), pixels);
    if (plan.local) {
      std::vector<TColor> table(palette.size());
      for (std::size_t i = 0; i < palette.size(); ++i)
        table[std::size_t(order[i])] = palette[i];
      for (TColor color : table)
        frame.LocalMap().Append(color);
    }
    if (plan.delay >= 0)
      AddControl(frame, plan.delay, plan.disposal, plan.transparent >= 0 ? order[std::size_t(plan.transparent)] : -1);
  }
  return image;
}

// Each entry builds a fresh image when called. Random entries seed their own generator with 1 to
// 12.
std::vector<NamedAnimation> OptimizerAnimations() {
  std::vector<NamedAnimation> animations{
      {"sprite_global_no_control", [] { return BuildAnimation(40, 30, Palette(8), true, MovingSprite(40, 30, 5, false, -1)); }},
      {"sprite_global_delays", [] { return BuildAnimation(40, 30, Palette(8), true, MovingSprite(40, 30, 4, false, 7)); }},
      {"sprite_local_tables", [] { return BuildAnimation(40, 30, Palette(8), false, MovingSprite(40, 30, 5, true, 12)); }},
      {"blocks", WithBlocks},
      {"shared_transparent_index", SharedTransparentIndex},
      {"full_global_table", [] { return FullTables(true, false); }},
      {"full_global_table_shared", [] { return FullTables(true, true); }},
      {"full_local_tables", [] { return FullTables(false, false); }},
      {"restore_background", RestoreToBackground},
      {"restore_previous_global", [] { return RestoreToPrevious(false); }},
      {"restore_previous_local", [] { return RestoreToPrevious(true); }},
      {"repeated_no_control", [] { return RepeatedFrames(0, -1); }},
      {"repeated_keep", [] { return RepeatedFrames(1, 30); }},
      {"repeated_after_background", [] { return RepeatedFrames(2, 30); }},
      {"repeated_after_previous", [] { return RepeatedFrames(3, 0); }},
      {"assorted", Assorted},
  };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    animations.push_back({"random_" + std::to_string(seed), [seed] {
                            std::mt19937 random(seed);
                            return BuildDocument(RandomAnimation(random));
                          }});
  }
  return animations;
}

} // namespace avuz::test
