/*
 * Records the two notifications as event strings, keeping only the file name of each path, so
 * events read like "added 1 a.png" whatever folder held the file.
 */
#include "recording_prompts.h"

#include <filesystem>

namespace avuz::test {

void RecordingPrompts::FrameAdded(int index, const std::string& path) {
  events.push_back("added " + std::to_string(index) + " " + std::filesystem::path(path).filename().string());
}

void RecordingPrompts::AnimationReplaced(const std::string& path) {
  events.push_back("replaced " + std::filesystem::path(path).filename().string());
}

} // namespace avuz::test
