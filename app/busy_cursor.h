#pragma once

namespace avuz {

// Shows the busy cursor for its lifetime, restored however the scope ends.
class BusyCursor {
public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace avuz
