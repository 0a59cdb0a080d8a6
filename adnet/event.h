#pragma once
// An SDK event: handlers subscribe on the main thread; the network raises it from its own
// thread. Handlers run in subscription order, outside the lock, so one may subscribe another.
#include <functional>
#include <mutex>
#include <vector>

namespace adnet {

template <class Args>
class Event {
 public:
  using Handler = std::function<void(const Args&)>;

  void subscribe(Handler h) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(h));
  }
  Event& operator+=(Handler h) {
    subscribe(std::move(h));
    return *this;
  }
  void raise(const Args& args) const {
    std::vector<Handler> now;
    {
      std::lock_guard lock(mutex_);
      now = handlers_;
    }
    for (auto& h : now) h(args);
  }
  size_t handlerCount() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Handler> handlers_;
};

}  // namespace adnet
