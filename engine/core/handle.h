#pragma once
// Generational handles: an index into a slot table plus the generation the slot had when the
// handle was made, and the serial of the world that made it. A handle to something destroyed,
// or from a world that is gone, resolves to nothing and compares equal to none.
#include <cstdint>
#include <limits>

namespace eng {

constexpr uint32_t kNoIndex = std::numeric_limits<uint32_t>::max();

struct SlotId {
  uint32_t index = kNoIndex;
  uint32_t gen = 0;
  uint32_t world = 0;
  bool empty() const { return index == kNoIndex; }
  friend bool operator==(SlotId, SlotId) = default;
};

}  // namespace eng
