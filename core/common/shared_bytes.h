#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace avuz {

// A byte buffer that copies share until one of them writes: copies of a
// document (undo steps, playing copies) then cost no pixels. Copies are made
// and written on one thread; other threads only read and release theirs.
class SharedBytes {
public:
  bool empty() const { return !bytes_ || bytes_->empty(); }
  std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
  const std::uint8_t* data() const { return bytes_ ? bytes_->data() : nullptr; }
  // Copies the bytes first while another holder shares them.
  std::uint8_t* MutableData() {
    if (!bytes_)
      return nullptr;
    if (bytes_.use_count() > 1)
      bytes_ = std::make_shared<std::vector<std::uint8_t>>(*bytes_);
    return bytes_->data();
  }
  // A buffer of its own with count bytes of fill.
  void Assign(std::size_t count, std::uint8_t fill) {
    bytes_ = std::make_shared<std::vector<std::uint8_t>>(count, fill);
  }
  // A buffer of its own holding bytes, taken without a copy.
  void Assign(std::vector<std::uint8_t> bytes) {
    bytes_ = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  }
  void Clear() { bytes_.reset(); }
  bool SharesWith(const SharedBytes& other) const { return bytes_ == other.bytes_; }

private:
  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

} // namespace avuz
