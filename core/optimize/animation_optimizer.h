#pragma once

#include <atomic>
#include <cstdint>

namespace avuz {

class TGIFImage;

// What OptimizeAnimation does; any combination.
enum TOptimizeOption : std::uint8_t {
  osTrimFrames = 1,    // trim transparent borders off frames; drop frames that become empty
  osMergePixels = 2,   // make pixels that repeat the previous frame transparent
  osCleanup = 4,       // drop what has no effect: unused transparency and disposal,
                       // invisible blocks, empty control blocks, empty frames
  osColorMaps = 8,     // sort every colour table by use, dropping unused colours
  osReduceColors = 16, // accepted and without effect
};

using TOptimizeOptions = std::uint8_t;

constexpr TOptimizeOptions AllOptimizeOptions = osTrimFrames | osMergePixels | osCleanup | osColorMaps;

// Makes the animation smaller without changing how it plays. Stops the
// document's painters and keeps new ones from starting while it runs;
// reports progress as "Optimizing...". Throws OperationCancelled, the
// image half optimized, once stop is raised.
void OptimizeAnimation(TGIFImage& image, TOptimizeOptions options, const std::atomic<bool>* stop = nullptr);

} // namespace avuz
