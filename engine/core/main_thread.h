#pragma once
// Hand-over of work from other threads (ad network callbacks) to the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  // Safe from any thread. Once the queue is closed the work is dropped.
  void post(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    if (closed_) {
      lock.unlock();
      work = nullptr;  // what it holds is released outside the lock
      return;
    }
    pending_.push_back(std::move(work));
  }
  // The world is ending: what is pending and what comes later is dropped.
  void close() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
  // Main thread, start of a frame: runs what was posted, in posting order. The guard must not
  // throw; each item runs even when the one before it failed.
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
  bool closed_ = false;
  std::vector<std::function<void()>> pending_, running_;
};

}  // namespace eng
