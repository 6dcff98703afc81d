/*
 * Implements the info subcommand. It loads a GIF, gathers its header, screen, colour tables and
 * each frame's placement and extension blocks into one JSON value, and prints that value as
 * indented JSON or as readable text. Describe builds the value, calling DescribeExtension for each
 * block. PrintText and PrintExtension read back the keys Describe writes, so a key renamed in one
 * must be renamed in the others.
 */
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli_options.h"
#include "commands.h"
#include "reader_warnings.h"
#include "gif/gif_app_extensions.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_text_blocks.h"

namespace avuz::cli {

namespace {

using nlohmann::json;

const char* const kInfoHelp =
    "Usage: avuzidar-cli info FILE [--json] [--verbose]\n"
    "Describes a GIF file: signature, logical screen, global colour table, and per\n"
    "frame its placement, colour table, delay, disposal, transparency and extension\n"
    "blocks (looping, comments, plain text, application blocks).\n"
    "  --json     print one JSON object instead of text\n"
    "  --verbose  also print the conditions the reader tolerated\n";

std::string IdentText(const TGIFAppIdent& ident) {
  std::string text;
  for (std::uint8_t byte : ident)
    text += byte >= 0x20 && byte < 0x7F ? char(byte) : '.';
  return text;
}

json DescribeExtension(const TGIFExtension& extension) {
  // Each block is matched by at most one cast, tried in this order; a block matching none is
  // described as "unknown" with its label.
  if (auto* control = dynamic_cast<const TGIFGraphicControlExtension*>(&extension)) {
    return {{"type", "graphic-control"},
            {"delay", control->Delay()},
            {"disposal", control->Disposal()},
            {"transparent", control->Transparent()},
            {"transparent_index", control->TransparentIndex()},
            {"user_input", control->UserInput()}};
  }
  if (auto* comment = dynamic_cast<const TGIFCommentExtension*>(&extension))
    return {{"type", "comment"}, {"lines", comment->Lines()}};
  if (auto* text = dynamic_cast<const TGIFTextExtension*>(&extension)) {
    const auto& block = text->Block();
    // Reads two bytes little-endian: bytes 0x10 and 0x01 at at and at+1 give 272.
    auto word = [&](int at) { return block[std::size_t(at)] | block[std::size_t(at) + 1] << 8; };
    // The grid words are read from offsets 1, 3, 5 and 7 of the block, and the cell sizes and
    // colour indices from single bytes at 9 to 12.
    return {{"type", "plain-text"},
            {"grid", {{"left", word(1)}, {"top", word(3)}, {"width", word(5)}, {"height", word(7)}}},
            {"cell", {{"width", block[9]}, {"height", block[10]}}},
            {"foreground_index", block[11]},
            {"background_index", block[12]},
            {"lines", text->Lines()}};
  }
  if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(&extension)) {
    return {{"type", "loop"},
            {"identifier", IdentText(loop->AppIdent())},
            {"repeat_count", loop->RepeatCount()},
            {"preload_size", loop->PreloadSize()}};
  }
  if (auto* unknown = dynamic_cast<const TGIFUnknownAppExtension*>(&extension)) {
    json sizes = json::array();
    // Only the length of each data sub-block is kept, not its contents.
    for (const TGIFBlock& block : unknown->Blocks())
      sizes.push_back(block.data.size());
    return {{"type", "application"}, {"identifier", IdentText(unknown->AppIdent())}, {"block_sizes", sizes}};
  }
  return {{"type", "unknown"}, {"label", extension.ExtensionLabel()}};
}

json Describe(const TGIFImage& image) {
  const TGIFHeader& header = image.Header();
  json frames = json::array();
  // Stays null when no frame holds a loop block; it is then written as "loop": null, and PrintText
  // reports a single play.
  json loop = nullptr;
  for (const auto& frame : image.Frames()) {
    json extensions = json::array();
    for (const auto& extension : frame->Extensions()) {
      extensions.push_back(DescribeExtension(*extension));
      // loop takes the first loop block in frame order; a later one is listed with its frame but
      // does not replace it.
      if (loop.is_null() && extensions.back()["type"] == "loop")
        loop = extensions.back();
    }
    frames.push_back({{"left", frame->Left()},
                      {"top", frame->Top()},
                      {"width", frame->Width()},
                      {"height", frame->Height()},
                      {"empty", frame->IsEmpty()},
                      {"interlaced", frame->Interlaced()},
                      {"local_color_table", frame->LocalMap().Count()},
                      {"extensions", extensions}});
  }
  // canvas is the image's size and can differ from the logical screen; PrintText mentions it only
  // in that case.
  return {{"signature", header.SignatureRead()},
          {"screen", {{"width", header.ScreenWidth()}, {"height", header.ScreenHeight()}}},
          {"canvas", {{"width", image.Width()}, {"height", image.Height()}}},
          {"background_index", header.BackgroundIndex()},
          {"aspect_ratio", header.AspectRatio()},
          {"global_color_table", image.GlobalMap().Count()},
          {"loop", loop},
          {"frames", frames}};
}

// Blocks of type "unknown" print nothing in the text form and appear only in the JSON.
void PrintExtension(const json& extension) {
  const std::string type = extension["type"];
  if (type == "graphic-control") {
    std::printf("    delay %d/100 s, disposal %d, transparent %s", int(extension["delay"]),
                int(extension["disposal"]), extension["transparent"] ? "yes" : "no");
    if (extension["transparent"])
      std::printf(" (index %d)", int(extension["transparent_index"]));
    // user_input adds a clause; either way the line is ended here.
    std::printf("%s\n", extension["user_input"] ? ", waits for user input" : "");
  } else if (type == "loop") {
    std::printf("    loop block %s: repeat count %d%s\n", extension["identifier"].get<std::string>().c_str(),
                int(extension["repeat_count"]), extension["repeat_count"] == 0 ? " (forever)" : "");
  } else if (type == "comment" || type == "plain-text") {
    std::printf("    %s:\n", type == "comment" ? "comment" : "plain text");
    for (const auto& line : extension["lines"])
      std::printf("      %s\n", line.get<std::string>().c_str());
  } else if (type == "application") {
    std::printf("    application block %s, %zu data sub-blocks\n",
                extension["identifier"].get<std::string>().c_str(), extension["block_sizes"].size());
  }
}

void PrintText(const json& info) {
  std::printf("signature: %s\n", info["signature"].get<std::string>().c_str());
  std::printf("screen: %d x %d, background index %d, aspect byte %d\n", int(info["screen"]["width"]),
              int(info["screen"]["height"]), int(info["background_index"]), int(info["aspect_ratio"]));
  // JSON objects compare by content, so the canvas line appears only when the width or height
  // differs.
  if (info["canvas"] != info["screen"])
    std::printf("canvas: %d x %d, enlarged to hold the first frame\n", int(info["canvas"]["width"]),
                int(info["canvas"]["height"]));
  std::printf("global colour table: %d entries\n", int(info["global_color_table"]));
  if (info["loop"].is_null())
    std::printf("loop: none (plays once)\n");
  else
    std::printf("loop: %s, repeat count %d\n", info["loop"]["identifier"].get<std::string>().c_str(),
                int(info["loop"]["repeat_count"]));
  std::printf("frames: %zu\n", info["frames"].size());
  int index = 0;
  for (const auto& frame : info["frames"]) {
    std::printf("  frame %d: ", index++);
    // An empty frame has no placement to print, but its extensions are still listed after it.
    if (frame["empty"])
      std::printf("no image\n");
    else
      std::printf("%d x %d at %d,%d%s, local colour table %d entries\n", int(frame["width"]),
                  int(frame["height"]), int(frame["left"]), int(frame["top"]),
                  frame["interlaced"] ? ", interlaced" : "", int(frame["local_color_table"]));
    for (const auto& extension : frame["extensions"])
      PrintExtension(extension);
  }
}

} // namespace

int RunInfo(const Args& args) {
  const ParsedArgs parsed = ParseArgs(args, {"--json", "--verbose"});
  if (const std::optional<int> exit = HelpOrUsage(parsed, kInfoHelp, 1))
    return *exit;
  TGIFImage image;
  // --verbose hooks the warnings onto the image before it is read, which is when the reader meets
  // them.
  if (parsed.Has("--verbose"))
    PrintReaderWarnings(image);
  image.LoadFromFile(parsed.positional[0]);
  const json info = Describe(image);
  if (parsed.Has("--json"))
    std::cout << info.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
  else
    PrintText(info);
  return 0;
}

} // namespace avuz::cli
