#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace avuz::bench {

// A field of the process's status in kilobytes, such as "VmRSS:".
inline long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + field.size(), nullptr, 10);
  return 0;
}

// The process's peak resident memory since it started or since the last
// ResetPeakResident, in kilobytes.
inline long PeakResidentKilobytes() { return StatusKilobytes("VmHWM:"); }
inline long ResidentKilobytes() { return StatusKilobytes("VmRSS:"); }

// Lowers the peak to what is resident now, so that the next peak is that of
// the work measured next.
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace avuz::bench
