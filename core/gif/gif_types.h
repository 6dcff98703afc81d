#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace avuz {

class TGIFImage;
class TGIFSubImage;
class TGIFHeader;

enum TGIFFileVersion : std::uint8_t { fvNone = 0, fv87a = 1, fv89a = 2 };

enum TDisposalCode : std::uint8_t { dcNone = 0, dcKeep = 1, dcBackground = 2, dcPrevious = 3 };

// Tolerated conditions: the sender, a severity (1 is the only one used) and
// the message. Work goes on after a report.
using TGIFDiagnosticEvent =
    std::function<void(const void* sender, int severity, const std::string& message)>;

enum class TProgressStage { psStarting, psRunning, psEnding };

using TGIFProgressEvent =
    std::function<void(TProgressStage stage, int percent, const std::string& message)>;

} // namespace avuz
