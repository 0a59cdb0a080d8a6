#pragma once
// A list of parameterless callbacks, raised in the order they subscribed. Subscribing hands back
// a ticket to unsubscribe with. A callback may subscribe or unsubscribe while the list is being
// raised: one that leaves is not called again, one that joins is called from the next raise on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

class Event {
 public:
  using Ticket = uint64_t;

  Ticket subscribe(std::function<void()> callback) {
    subs_.push_back({next_, std::move(callback)});
    return next_++;
  }
  void unsubscribe(Ticket ticket) {
    for (size_t i = 0; i < subs_.size(); ++i)
      if (subs_[i].first == ticket) {
        if (raising_ > 0) {
          subs_[i].second = nullptr;  // compacted once the raise is over
          stale_ = true;
        } else {
          subs_.erase(subs_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
      }
  }
  void raise() {
    if (subs_.empty()) return;
    struct Depth {
      Event& e;
      ~Depth() {
        if (--e.raising_ == 0 && e.stale_) {
          std::erase_if(e.subs_, [](auto& s) { return !s.second; });
          e.stale_ = false;
        }
      }
    } depth{*this};
    ++raising_;
    size_t n = subs_.size();
    for (size_t i = 0; i < n; ++i)
      if (subs_[i].second) {
        auto call = subs_[i].second;  // the list may grow, and move, under the call
        call();
      }
  }
  size_t size() const {
    size_t n = 0;
    for (auto& s : subs_) n += s.second != nullptr;
    return n;
  }

 private:
  std::vector<std::pair<Ticket, std::function<void()>>> subs_;
  Ticket next_ = 1;
  int raising_ = 0;
  bool stale_ = false;
};

}  // namespace eng
