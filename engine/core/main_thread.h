#pragma once
// Hand-over of work from other threads (ad network callbacks) to the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  // Safe from any thread.
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }
  // Main thread, start of a frame: runs what was posted, in posting order.
  template <class Guard>
  void drain(Guard&& guard) {
    {
      std::lock_guard lock(mutex_);
      running_.swap(pending_);
    }
    for (auto& w : running_) guard(w);
    running_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_, running_;
};

}  // namespace eng
