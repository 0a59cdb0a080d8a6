#pragma once
// Generational handles: an index into a slot table plus the generation the slot had when the
// handle was made, and the serial of the world that made it. A handle to something destroyed,
// or from a world that is gone, resolves to nothing and compares equal to none.
#include <cstdint>
#include <limits>
#include <vector>

namespace eng {

constexpr uint32_t kNoIndex = std::numeric_limits<uint32_t>::max();

struct SlotId {
  uint32_t index = kNoIndex;
  uint32_t gen = 0;
  uint32_t world = 0;
  bool empty() const { return index == kNoIndex; }
  friend bool operator==(SlotId, SlotId) = default;
};

// A slot for a new entry: a freed one when there is one, else a fresh one at the end.
template <class Slots>
uint32_t takeSlot(std::vector<uint32_t>& freed, Slots& slots) {
  if (!freed.empty()) {
    uint32_t i = freed.back();
    freed.pop_back();
    return i;
  }
  slots.emplace_back();
  return static_cast<uint32_t>(slots.size() - 1);
}

}  // namespace eng
