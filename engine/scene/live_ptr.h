#pragma once
// The holder of a live object's components: an owned pointer that counts every change of what it
// holds, so lists of the objects that carry a kind of component can be kept from frame to frame
// and made again only after some object was given or lost one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace eng {

// Changes of any live object's components, in any world, since the program started.
inline std::atomic<uint64_t> componentChanges{0};

template <class T>
class LivePtr : public std::unique_ptr<T> {
  using Base = std::unique_ptr<T>;
  static void changed() { componentChanges.fetch_add(1, std::memory_order_relaxed); }

 public:
  LivePtr() = default;
  LivePtr(Base&& p) noexcept : Base(std::move(p)) {}  // NOLINT: as a unique_ptr converts
  LivePtr(LivePtr&&) noexcept = default;
  LivePtr& operator=(LivePtr&& p) noexcept {
    changed();
    Base::operator=(std::move(p));
    return *this;
  }
  template <class U>
  LivePtr& operator=(std::unique_ptr<U>&& p) noexcept {
    changed();
    Base::operator=(std::move(p));
    return *this;
  }
  LivePtr& operator=(std::nullptr_t) noexcept {
    changed();
    Base::reset();
    return *this;
  }
  void reset(T* p = nullptr) noexcept {
    changed();
    Base::reset(p);
  }
  T* release() noexcept {
    changed();
    return Base::release();
  }
  void swap(LivePtr& o) noexcept {
    changed();
    Base::swap(o);
  }
};

}  // namespace eng
