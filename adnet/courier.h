#pragma once
// A network's worker thread. Work is scheduled for a time on the run clock; the main thread
// advances the clock once a frame and waits while the worker delivers everything due by then,
// so callbacks come from the worker thread yet a headless run repeats to the frame.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adnet {

class Courier {
 public:
  // In lockstep (the default) `advance` waits for the worker, so a run repeats to the frame.
  // Without it the worker delivers while the game runs on, as a real network does.
  explicit Courier(bool lockstep = true);
  ~Courier();
  Courier(const Courier&) = delete;
  Courier& operator=(const Courier&) = delete;

  // Any thread. Work due at the same time runs in the order it was scheduled.
  void at(double due, std::function<void()> work);
  // Main thread: the worker runs all work due by `now` (and work that it schedules for by then).
  void advance(double now);
  // Main thread: waits until the worker has delivered what was due at the last advance.
  void settle();
  // The last time advanced to.
  double now() const;
  std::thread::id workerId() const { return thread_.get_id(); }
  size_t pending() const;
  // Main thread: the worker finishes the piece of work it is in and ends; what is still queued is
  // dropped here, so nothing the work captured is touched once this returns.
  void stop();

 private:
  struct Item {
    double due;
    uint64_t seq;
    std::function<void()> work;
  };
  void run();
  // Runs the work due by now_, the lock released around each piece.
  void deliverDue(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<Item> items_;  // a heap, earliest first
  uint64_t nextSeq_ = 0;
  double now_ = 0;
  uint64_t asked_ = 0, answered_ = 0;
  bool stop_ = false;
  const bool lockstep_;
  std::thread thread_;
};

}  // namespace adnet
