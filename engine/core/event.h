#pragma once
// A list of callbacks, raised in the order they subscribed; the one event class of the engine,
// the game and the ad networks. Subscribing hands back a ticket to unsubscribe with. It may be
// raised from another thread than the one that subscribes (a network's worker), and callbacks run
// outside its lock, so one may subscribe or unsubscribe while the list is being raised: one that
// leaves is not called again, one that joins is called from the next raise on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class EventOf {
 public:
  using Ticket = uint64_t;
  using Handler = std::function<void(const Args&...)>;

  Ticket subscribe(Handler callback) {
    std::lock_guard lock(mutex_);
    subs_.push_back({next_, std::make_shared<const Handler>(std::move(callback))});
    return next_++;
  }
  EventOf& operator+=(Handler callback) {
    subscribe(std::move(callback));
    return *this;
  }
  void unsubscribe(Ticket ticket) {
    std::lock_guard lock(mutex_);
    std::erase_if(subs_, [&](const Sub& s) { return s.first == ticket; });
  }
  void raise(const Args&... args) const {
    std::vector<Sub> now;
    {
      std::lock_guard lock(mutex_);
      if (subs_.empty()) return;
      now = subs_;
    }
    for (const Sub& s : now)
      if (subscribed(s.first)) (*s.second)(args...);
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return subs_.size();
  }

 private:
  using Sub = std::pair<Ticket, std::shared_ptr<const Handler>>;
  bool subscribed(Ticket ticket) const {
    std::lock_guard lock(mutex_);
    return std::any_of(subs_.begin(), subs_.end(), [&](const Sub& s) { return s.first == ticket; });
  }

  mutable std::mutex mutex_;
  std::vector<Sub> subs_;
  Ticket next_ = 1;
};

// The game's tool events carry nothing.
using Event = EventOf<>;

}  // namespace eng
