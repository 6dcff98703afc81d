#pragma once

#include <atomic>
#include <stdexcept>

namespace avuz {

// Thrown from a long run over the frames once its stop flag is raised:
// whoever waited for the result has gone, and what the run worked on is
// left half done, fit only to be thrown away.
class OperationCancelled : public std::runtime_error {
public:
  OperationCancelled() : std::runtime_error("The operation was cancelled") {}
};

// Asked once per frame; stop, when given, is raised by another thread.
inline void ThrowIfStopped(const std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed))
    throw OperationCancelled();
}

} // namespace avuz
